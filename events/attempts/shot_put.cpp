/*
 * Runs the shot put as a set of hooks and a state machine for the shared attempt code. lpeso_Step
 * takes an attempt from its start (0) through stance (2), glide (3) and drive (4) to the flight
 * (5) and the measuring (6). In the drive lpeso_Release notes the player's input, and at the put
 * frame the_put swaps the shot in the hand for the flying one and fixes the start values that
 * lpeso_Flight then follows through its bounces. g_shot holds both shots and their shadows, and
 * only one of the two is taken as shown. For replays, capture and apply turn the same state into a
 * fixed record and back.
 */
#include "events/attempts/shot_put.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/debug_log.h"
#include "engine/core/sys.h"
#include "engine/files/pack.h"
#include "engine/scene/anim.h"
#include "engine/scene/bitmap3d.h"
#include "engine/scene/complex2.h"
#include "engine/sound/sound.h"
#include "events/attempts/attempt_event.h"
#include "events/attempts/attempt_routines.h"
#include "events/attempts/attempt_state.h"
#include "events/attempts/throw_core.h"
#include "events/common/event_camera.h"
#include "events/common/event_launch.h"
#include "events/common/hud.h"
#include "events/common/le_fields.h"
#include "events/common/radar.h"
#include "events/common/sound_banks.h"
#include "events/common/venue.h"
#include "events/races/race_state.h"
#include "game/competition.h"
#include "game/game_state.h"

namespace lpeso {

// Set by lpeso_Release during the drive and read by the_put, where 0 makes the throw a foul. place
// clears it.
int32_t g_released = 0;
int32_t g_bounce = 0;
// Holds a fouled shot's ground position still while its height and bounces run on.
int32_t g_stopped = 0;
// Ground distance from the athlete to the shot, updated until the first touch and kept through the
// later bounces.
float g_distance = 0;
float g_speed = 0;
float g_elevation = 0;

namespace {

using le_fields::get16;
using le_fields::getf;
using le_fields::put16;
using le_fields::putf;

using le_fields::get32;
using le_fields::put32;

throw_core::throw_implement g_shot;
animlib* g_shot_anims = nullptr;
complex2* g_circle = nullptr;
complex2* g_figures[2] = {};
Bitmap3d* g_splash[2] = {};
// Part indices in the athlete's model, -1 until place looks them up.
int g_cabeza = -1, g_manod = -1;
float g_direction = kDirection;
float g_tilt = 0;
// Start point of the current arc: the hand at the put, then each touch of the ground.
float g_x0 = 0, g_y0 = 0, g_z0 = 0;
float g_clock = 0;
int g_falling = 0;
// 1 from the put until the attempt is over, so attempt_over writes no mark for an attempt in which
// the shot never left the hand.
int g_put = 0;

// The base first, then animations 0..3 (1 the stance, 2 the glide, 3 the drive).
const char* const k_athlete_clips[] = {"posicion.o3d", "posicion.o3d", "posicion.o3d", "preparar.o3d", "lanzar.o3d"};
// Runs parallel to the athlete's list, because set_all gives one clip number to both; adding a
// clip to one list means adding it to the other.
const char* const k_shot_clips[] = {"bola.o3d", "bolaposi.o3d", "bolaposi.o3d", "bolaprep.o3d", "bolalanz.o3d"};

// The athlete, the twin and the shot in the hand with its shadow take an animation.
void set_all(int anim) {
    // All four restart at frame 0 with the same speed, which keeps the shot in step with the hand.
    for (complex2* o : {g_scene.athlete, g_scene.twin, g_shot.in_hand.model, g_shot.in_hand.shadow})
        if (o) {
            o->set_anim(anim, 0);
            o->set_frame(0);
            o->set_speed(1.0f);
        }
}

// Formats the distance as a fair mark, so callers must rule out a foul first. The text is cut to
// 15 characters to fit the 16-byte attempt text with its ending zero.
void show_mark() {
    char t[24];
    throw_core::mark_text(t, sizeof t, throw_core::throw_mark(g_distance, false));
    std::snprintf(attempt_text(g_attempt), 16, "%.15s", t);
    update_small_scoreboard(g_event_title, attempt_text(g_attempt));
}

// Called once per attempt, when the drive reaches kPutFrame. The hand's position is read first and
// becomes both the flying shot's position and the origin of the arc, so the shot leaves from where
// it was last seen. State 5 then keeps this from running again.
void the_put() {
    complex2& a = *g_scene.athlete;
    complex2* hand = g_shot.in_hand.model;
    if (hand) hand->set_speed(0);
    float rx, ry, rz;
    throw_core::hand_point(a, g_manod, &rx, &ry, &rz);
    throw_core::play_sample(throw_common_samples[5]);
    g_shot.show_flying();
    complex2* f = g_shot.flying.model;
    f->set_position(rx, ry, rz);
    f->set_rotation(0, a.angle_y, 0);
    g_shot.sync_shadows();
    g_x0 = rx, g_y0 = ry, g_z0 = rz;
    g_clock = 0;
    g_elevation = g_angulo;
    g_distance = 0;
    g_bounce = 0;
    g_falling = 0;
    g_speed = throw_core::throw_speed(g_fuerza, false, kFoulShare);
    g_tilt = a.angle_x;
    cam_focus = {a.x, a.y, a.z};
    g_attempt_state = 5;
    g_camera_mode = 28;
    g_direction = kDirection;
    g_put = 1;
    // The fair speed and the player's angle are already set above; a throw without release input
    // replaces both with the foul values.
    if (g_released) {
        throw_core::release_cheer(kCheerShare, false);
        throw_core::throw_fair_marker();
    } else {
        throw_core::throw_foul(g_foul_text);
        g_elevation = throw_core::kFoulElevation;
        g_speed = throw_core::throw_speed(g_fuerza, true, kFoulShare);
    }
}

// Ends the flight after the last bounce and stops the recording. A fair throw of at least
// kJudgeFrom, with iFigurantes on, sends the judge to the landing point, and the mark waits for
// him: judge_measure receives show_mark in state 6. Otherwise a fair mark is shown at once, and a
// foul shows none here.
void lie_still() {
    debug_log("vale nuevo mivpart:%f con intento :%d:", static_cast<double>(throw_core::throw_mark(g_distance, g_foul != 0)),
              g_attempt);
    g_attempt_state = 6;
    g_recording = 0;
    throw_core::g_judge.timer = 0;
    throw_core::landing_sample(g_distance, kLandingBeyond);
    if (g_distance >= kJudgeFrom && !g_foul && iFigurantes) {
        throw_core::judge_at_landing(-300, -200);
    } else {
        throw_core::judge_hide();
        if (!g_foul) show_mark();
    }
}

// ---------------------------------------------------------------- hooks

void load_scenery() {
    pack* p = g_scene.event_pack;
    g_shot_anims = new animlib();
    g_shot_anims->load_base(k_shot_clips[0], p);
    // The base file comes first, then four clips that take numbers 0 to 3, the numbers set_all and
    // place use.
    for (int i = 1; i < 5; ++i) g_shot_anims->add_anim(k_shot_clips[i], p, 1);
    g_shot.in_hand.shadow = new complex2("bola.o3d", p, 129);
    g_shot.in_hand.model = new complex2("bola.o3d", p, 10);
    // Both models in the hand share this one library, which this file owns; the flying shot is
    // given none.
    g_shot.in_hand.model->set_animlib(g_shot_anims);
    g_shot.in_hand.shadow->set_animlib(g_shot_anims);
    g_shot.flying.model = new complex2("bola.o3d", p, 10);
    g_shot.flying.shadow = new complex2("bola.o3d", p, 10);
    g_shot.hand_shadow = 0;
    g_shot.add_to_scene();
    g_shot.show_in_hand();  // the flying shot waits, hidden, for the put
    g_circle = new complex2("lanzpes.o3d", p, 10);
    sys->add_object(g_circle);
    throw_core::load_splashes(p, g_splash);
    const char* const figures[2] = {"pistpeso.o3d", "pistpes2.o3d"};
    throw_core::load_figures(figures, 2, g_figures);
}

// Leaves the clips' root movement as loaded; place sets root_motion_scale to 1 to go with it.
void prepare_anims() {}

void free_scenery() {
    // The models go before the library they were given, so none is left pointing at a deleted one.
    g_shot.free_all();
    throw_core::free_objects({&g_circle, &g_figures[0], &g_figures[1]});
    throw_core::free_objects({&g_splash[0], &g_splash[1]});
    delete g_shot_anims;
    g_shot_anims = nullptr;
    // A later load may bring another athlete model, so the part indices must be looked up again.
    g_cabeza = g_manod = -1;
}

// Puts everything back at the start of an attempt. It needs load_scenery to have run, since the
// athlete and the shot in the hand are used without a check.
void place() {
    complex2& a = *g_scene.athlete;
    if (g_cabeza < 0) g_cabeza = a.get_subobj_index("CABEZA");
    if (g_manod < 0) g_manod = a.get_subobj_index("MANOD");
    g_released = 0;
    g_put = 0;
    g_stopped = 0;
    g_foul = 0;
    g_joy_angle = 0;
    for (complex2* o : {g_shot.in_hand.model, g_shot.in_hand.shadow})
        if (o) {
            o->set_anim(1, 0);
            o->set_frame(0);
        }
    // The shot gets the athlete's position, heading and motion settings, because its clips are
    // played beside his and both must start from the same origin.
    for (complex2* o : {&a, g_shot.in_hand.model}) {
        o->set_position(kStartX, 0, kStartZ);
        o->set_rotation(0, kHeading, 0);
        o->root_motion_scale = 1;
        o->last_motion_frame = -1;
    }
    for (complex2* o : {g_scene.athlete, g_scene.twin, g_shot.in_hand.model, g_shot.in_hand.shadow})
        if (o) o->set_speed(1.0f);
    g_shot.show_in_hand();
    throw_core::clear_splashes(g_splash, 2);
    throw_core::camera_reset();
    if (!g_camera_locked) g_camera_mode = 27;
    cam_zoom_step = 0;
    cam_zoom = 0;
    if (g_radar) {
        g_radar->set_angle(0.5584889f);
        g_radar->set_offset(0.5584889f);
    }
    throw_core::judge_reset();
    lpeso_SyncShadows();
}

// The judge's camera is tested first, since it is used while the state still points to the flying
// shot.
complex2* camera_target() {
    if (g_camera_mode == 43 && g_scene.judge) return g_scene.judge;
    if ((g_attempt_state == 5 || g_attempt_state == 6) && g_shot.flying.model) return g_shot.flying.model;
    return g_scene.athlete;
}

// Clearing g_put at the end means a second call writes no mark.
void attempt_over() {
    if (!g_foul && g_put) show_mark();
    if (!g_camera_locked) g_camera_mode = 27;
    g_shot.show_in_hand();
    for (complex2* o : {g_shot.in_hand.model, g_shot.in_hand.shadow, g_scene.athlete, g_scene.twin})
        if (o) o->set_frame(0);
    g_scene.athlete->root_motion_scale = 1;
    if (g_shot.in_hand.model) g_shot.in_hand.model->root_motion_scale = 1;
    g_put = 0;
}

void capture(uint8_t* out) {
    lpeso_frame f{};
    const complex2& a = *g_scene.athlete;
    f.anim = static_cast<int16_t>(a.current_anim);
    f.frame = static_cast<int16_t>(a.frame);
    f.x = a.x, f.z = a.z, f.heading = a.angle_y;
    f.state = g_attempt_state;
    f.camera = g_camera_mode;
    // Only the shown shot is recorded; which is 0 for the flying one and 1 for the one in the
    // hand.
    const complex2* s = g_shot.shown();
    f.which = g_shot.flying_shown ? 0 : 1;
    if (s) {
        f.shot_x = s->x, f.shot_y = s->y, f.shot_z = s->z;
        f.shot_frame = s->frame;
        f.shot_anim = s->current_anim;
    }
    write_frame(f, out);
}

bool camera_of_event(int mode) { return (mode >= 27 && mode <= 30) || mode == 43 || mode == 64; }

void apply(const uint8_t* in) {
    const lpeso_frame f = read_frame(in);
    throw_core::apply_athlete(f.anim, f.frame, f.x, f.z, 1, 4);
    complex2& a = *g_scene.athlete;
    a.angle_y = throw_core::sane(f.heading);
    g_attempt_state = f.state;
    // A camera this event does not use becomes 27, the one an attempt starts with.
    g_camera_mode = camera_of_event(f.camera) ? f.camera : 27;
    const float sx = throw_core::sane(f.shot_x), sy = throw_core::sane(f.shot_y), sz = throw_core::sane(f.shot_z);
    if (f.which == 0) {
        g_shot.show_flying();
        g_shot.flying.model->set_position(sx, sy, sz);
    } else {
        g_shot.show_in_hand();
        const int shot_count = g_shot_anims ? g_shot_anims->anim_count() : 4;
        // Clip numbers outside 1 to count - 1 become 1: with four clips, 3 is kept while 0 and 4
        // are replaced.
        const int sa = f.shot_anim < 1 || f.shot_anim >= shot_count ? 1 : f.shot_anim;
        for (complex2* o : {g_shot.in_hand.model, g_shot.in_hand.shadow})
            if (o) {
                // The clip is changed only when it differs, and before the frame is limited,
                // because clamp_frame is given the model with its current clip. Speed 0 leaves the
                // movement to the records.
                if (o->current_anim != sa) o->set_anim(sa, 0);
                o->set_speed(0);
                o->set_frame(throw_core::clamp_frame(f.shot_frame, *o));
                o->set_position(sx, sy, sz);
            }
    }
    g_shot.sync_shadows();
}

// One bad float rejects the whole record. The whole-number fields are not tested here; apply
// replaces an unusable camera or shot clip, and any which other than 0 means the hand.
bool valid(const uint8_t* in, int) {
    const lpeso_frame f = read_frame(in);
    for (float v : {f.x, f.z, f.heading, f.shot_x, f.shot_y, f.shot_z, f.shot_frame})
        if (!replay_value_sane(v)) return false;
    return true;
}

void viewer_extras(int viewer) {
    if (viewer && !g_live) throw_core::judge_hide();
}

// The entries are matched by position, so two neighbours of the same type can be swapped without a
// compile error. The 5 after k_athlete_clips must stay the length of that list.
const attempt_event k_shot_put = {
    "lpeso", 9, "lanzpeso.dat", "PESO", "PESO", 2, 48, kCap, -1, 4, 130.0f, 0.0f, 0, 1, "%.2fm", 51,
    k_athlete_clips, 5, nullptr, 0,
    load_scenery, free_scenery, place, lpeso_Step, capture, apply, valid, viewer_extras,
    &k_throw_family, "LONGJUMP", 1, 1, 1, 0, "LANZAMIENTO", prepare_anims, camera_target, attempt_over,
};

}  // namespace

// These four lend out pointers that g_shot still owns; they are not to be kept past free_scenery.
complex2* hand_shot() { return g_shot.in_hand.model; }
complex2* flying_shot() { return g_shot.flying.model; }
complex2* hand_shadow() { return g_shot.in_hand.shadow; }
complex2* flying_shadow() { return g_shot.flying.shadow; }

// ---------------------------------------------------------------- records

void write_frame(const lpeso_frame& f, uint8_t* out) {
    uint8_t* p = out;
    put16(p, f.anim);
    put16(p, f.frame);
    putf(p, f.x);
    putf(p, f.z);
    putf(p, f.heading);
    put32(p, f.state);
    put32(p, f.camera);
    putf(p, f.shot_x);
    putf(p, f.shot_y);
    putf(p, f.shot_z);
    putf(p, f.shot_frame);
    put32(p, f.shot_anim);
    put32(p, f.which);
}

lpeso_frame read_frame(const uint8_t* in) {
    const uint8_t* p = in;
    lpeso_frame f{};
    f.anim = get16(p);
    f.frame = get16(p);
    f.x = getf(p);
    f.z = getf(p);
    f.heading = getf(p);
    f.state = get32(p);
    f.camera = get32(p);
    f.shot_x = getf(p);
    f.shot_y = getf(p);
    f.shot_z = getf(p);
    f.shot_frame = getf(p);
    f.shot_anim = get32(p);
    f.which = get32(p);
    return f;
}

// ---------------------------------------------------------------- the states

void lpeso_Release() {
    if (g_released) return;
    if (throw_core::throw_release_input()) g_released = 1;
}

void lpeso_SyncShadows() { g_shot.sync_shadows(); }

void lpeso_Flight() {
    complex2* s = g_shot.flying.model;
    if (!s) return;
    // The clock is scaled by a thousandth and the speed by a hundredth before they enter the arc.
    const float t = g_clock * 0.001f, v = g_speed * 0.01f;
    const throw_core::arc_point arc = throw_core::flight_arc(t, v, g_elevation, g_y0);
    s->y -= arc.d * std::sin(g_tilt);
    // The ground position is worked out from the arc's origin and the distance along it, not added
    // up frame by frame, so frame length does not build up an error.
    if (!g_stopped) throw_core::arc_position(g_x0, g_z0, g_direction, kDirectionOffset, arc.d, g_tilt, &s->x, &s->z);
    lpeso_SyncShadows();
    const complex2& a = *g_scene.athlete;
    // Distance, mark and the camera's landing point follow the shot until it first touches down.
    // The touching frame is still measured, because g_bounce rises further below; later bounces
    // add nothing to the mark.
    if (g_bounce == 0) {
        cam_landing_x = s->x;
        cam_landing_z = s->z;
        g_distance = std::sqrt((s->z - a.z) * (s->z - a.z) + (s->x - a.x) * (s->x - a.x));
        throw_core::book_mark(g_distance, g_foul != 0);
        if (!g_foul) {
            char text[24];
            throw_core::mark_text(text, sizeof text, throw_core::throw_mark(g_distance, false));
            std::snprintf(attempt_text(g_attempt), 16, "%.15s", text);
            update_small_scoreboard(g_event_title, attempt_text(g_attempt));
        }
    }
    g_falling = arc.up < arc.down ? 1 : 0;
    const float h = arc.height > 0 ? arc.height : 0;
    // An infinite or missing height becomes 0, so the shot is on the ground rather than lost.
    s->y = std::isfinite(h) ? h : 0;
    g_clock += g_frame_delta;
    throw_core::hide_splashes(g_splash, 2);
    // The falling test matters because each new arc starts at a height of 2 or less; without it
    // the rising shot would count as touching again at once.
    if (s->y <= 2 && g_falling) {
        g_x0 = s->x, g_y0 = s->y, g_z0 = s->z;
        const float dx = kCircleX - s->x, dy = kCircleY - s->y, dz = kCircleZ - s->z;
        cam_zoom_limit = std::sqrt(dx * dx + dy * dy + dz * dz);
        // One hundredth of the way to the circle per step, so a distance of 2000 gives steps of
        // 20.
        cam_zoom_step = cam_zoom_limit * 0.01f;
        debug_log("distancia final:%f", static_cast<double>(cam_zoom_limit));
        if (!g_camera_locked) g_camera_mode = 30;
        // There are two splashes, so only the first two touches get one.
        if (g_bounce < 2 && g_splash[g_bounce]) {
            Bitmap3d* b = g_splash[g_bounce];
            b->set_position(s->x, 0, s->z);
            b->set_visible(1);
            b->set_frame(0);
        }
        // The first three touches each start a new, slower arc from the ground, with the clock at
        // 0 so that it begins at its own start. The fourth finds g_bounce at 3 and ends the
        // flight.
        if (g_bounce < 3) {
            g_clock = 0;
            ++g_bounce;
            g_speed *= kBounceKeep;
        } else {
            lie_still();
        }
    }
}

// Runs one frame of the current state. Clip ends are tested with >= because the frame is a
// fraction and may step over the exact value.
void lpeso_Step() {
    complex2& a = *g_scene.athlete;
    switch (g_attempt_state) {
    case 0:
        if (g_estadio > 0)
            throw_core::play_sample(throw_common_samples[0]);
        else
            throw_core::play_sample(throw_common_samples[1], 1);
        cam_follow_x = -1.0f;
        cam_follow_heading = 0;
        cnt_frame = 0;
        g_stopped = 0;
        g_foul = 0;
        // The first attempt only sets the speeds and the camera; later ones go through
        // lpeso_Inicializa.
        if (g_attempt == 1) {
            for (complex2* o : {g_scene.athlete, g_scene.twin, g_shot.in_hand.model, g_shot.in_hand.shadow})
                if (o) o->set_speed(1.0f);
            if (!g_camera_locked) g_camera_mode = 27;
        } else {
            lpeso_Inicializa();
        }
        if (g_attempt >= 1 && g_attempt <= 3) show_picture(g_scene.spr_attempt[g_attempt - 1], 1);
        if (g_estadio > 0 && g_attempt >= 1 && g_attempt <= 3) throw_core::play_sample(throw_samples[g_attempt - 1]);
        g_needle_angle = 0;
        g_attempt_state = 2;
        break;
    case 2:
        lpeso_SyncShadows();
        if (a.frame >= kStanceEnd) {
            // With g_estadio at 0 this sample was already started in state 0.
            if (g_estadio > 0) throw_core::play_sample(throw_common_samples[1], 1);
            set_all(2);
            for (int k = 0; k < 3; ++k) show_picture(g_scene.spr_attempt[k], 0);
            g_attempt_state = 3;
        }
        break;
    case 3:
        update_power_meter();
        if (a.frame >= kGlideEnd) {
            if (g_radar) g_radar->show(0);
            set_all(3);
            g_attempt_state = 4;
        }
        break;
    case 4: {
        float ox = 0, oz = 0;
        if (g_cabeza >= 0) g_direction = a.get_subobj_heading(g_cabeza, a.frame, &ox, &oz);
        // Read before the put test, since the_put decides between fair and foul from the result.
        lpeso_Release();
        if (a.frame >= kPutFrame) the_put();
        break;
    }
    case 5:
        // Stepping back to 52 at speed 0 holds the final pose and makes the test fail on the
        // following frames, so the camera is switched once.
        if (static_cast<int>(a.frame) == 53) {
            a.set_frame(52);
            a.set_speed(0);
            if (g_scene.twin) g_scene.twin->set_speed(0);
            if (!g_camera_locked) g_camera_mode = 29;
        }
        lpeso_Flight();
        // The state is tested again because lpeso_Flight may just have ended the flight. A fouled
        // shot that is low and far enough stops moving along the ground from the next frame on.
        if (g_attempt_state == 5 && g_foul && g_shot.flying.model && g_shot.flying.model->y < kStopHeight &&
            g_distance > kStopDistance)
            g_stopped = 1;
        break;
    case 6:
        g_recording = 0;
        throw_core::hide_splashes(g_splash, 2);
        // Called each frame of this state; show_mark is handed over so that the mark can appear
        // when the measuring reaches it.
        throw_core::judge_measure(kJudgeStop, g_event->reaction_slot, g_event->reaction_variant, show_mark);
        break;
    default:
        break;
    }
    // Done in every state; null tells the judge code that no shot is in flight.
    throw_core::judge_follow(g_shot.flying_shown ? g_shot.flying.model : nullptr);
}

// ---------------------------------------------------------------- entry points

int InitPeso() { return attempt_init(k_shot_put); }
int Looplpeso() { return attempt_loop(); }
void Endlpeso() { attempt_end(); }
void lpeso_LoadIni() { attempt_load_ini(); }
void lpeso_Inicializa() { attempt_setup(); }
void lpeso_ResultsTable() { attempt_results_table(); }
void lpeso_HudPanels() { attempt_hud_panels(); }
void lpeso_TitlePanel() { attempt_title_panel(); }
void lpeso_SaveReplay() { attempt_save_replay(); }

// Makes the event reachable through entry 9 of event_inits; until this runs, that entry does not
// lead here.
void register_shot_put_module() { event_inits[9] = InitPeso; }

}  // namespace lpeso
