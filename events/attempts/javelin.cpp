/*
 * Plays a javelin attempt as states stepped by jabalina_Step: setup (0), run-up (2), power meter
 * (3), release (4), flight (5), judge (6) and rest (7). The athlete's clip frame moves the states
 * on up to the throw; from there g_clock drives the javelin along its arc until it sticks in and
 * its quiver ends. The javelin exists as three model pairs, in hand, flying and resting, and a
 * change of phase shows another pair. The row k_javelin gives the hooks to the attempt skeleton,
 * so InitJabalina must come before the other entry points.
 */
#include "events/attempts/javelin.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/debug_log.h"
#include "engine/core/sys.h"
#include "engine/files/pack.h"
#include "engine/scene/anim.h"
#include "engine/scene/bitmap3d.h"
#include "engine/scene/camera.h"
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

namespace jabalina {

int32_t g_released = 0;
int32_t g_angle_done = 0;
int32_t g_landed = 0;
float g_distance = 0;
float g_speed = 0;
float g_elevation = 0;

// Height of the grip above the ground when the tip touches it. A level javelin gives 0 and a pitch
// of 30 degrees half of kTip; the sign of the pitch does not matter.
float grip_floor(float pitch) { return std::fabs(kTip * std::sin(pitch)); }

// Over at kQuiverEnd or at the clip's last frame, whichever comes first: a 40-frame clip ends at
// 39 at the latest. A frame that is no number or a clip under two frames counts as over, or the
// attempt would go on waiting.
bool quiver_over(float frame, float frame_count) {
    if (!std::isfinite(frame) || !(frame_count >= 2)) return true;
    return frame >= kQuiverEnd || frame >= frame_count - 1;
}

namespace {

using le_fields::get16;
using le_fields::get32;
using le_fields::getf;
using le_fields::put16;
using le_fields::put32;
using le_fields::putf;

throw_core::throw_implement g_javelin;  // in hand, flying, and stuck in the grass
complex2* g_area = nullptr;
complex2* g_figures[2] = {};
Bitmap3d* g_splash[2] = {};
int g_cabeza = -1, g_manod = -1;
float g_tilt = 0;
float g_x0 = 0, g_y0 = 0, g_z0 = 0;
// Time since the throw, then since the landing; the arc takes it times 0.001.
float g_clock = 0;
int g_falling = 0;
// Set by the throw and cleared by attempt_over(), which shows a mark only while it is set.
int g_thrown = 0;

// The base, then animations 0 and 1 (1 the whole throw), one clip.
const char* const k_athlete_clips[] = {"jabalint.o3d", "jabalint.o3d", "jabalint.o3d"};

void show_mark() { show_attempt_mark(); }

// The throw, at the throw frame whatever the input did.
void the_throw() {
    // Swaps the hand's javelin for the flying one at the hand's place, restarts the clock and
    // works out the speed and elevation of a fair throw. The foul branch at the end replaces both.
    complex2& a = *g_scene.athlete;
    throw_core::play_sample(throw_common_samples[5]);
    // Stands in for the hand's offset when the model has no MANOD: 180 above the athlete's
    // position.
    float ox = 0, oy = 180, oz = 0;
    if (g_manod >= 0) a.get_subobj_world(g_manod, a.frame, &ox, &oy, &oz);
    const float rx = a.x + throw_core::sane(ox), ry = a.y + throw_core::sane(oy), rz = a.z + throw_core::sane(oz);
    g_javelin.show_flying();
    for (complex2* o : {g_javelin.flying.model, g_javelin.flying.shadow})
        if (o) {
            o->set_position(rx, ry, rz);
            o->set_speed(0);
            o->set_rotation(0, a.angle_y, 0);
        }
    g_javelin.sync_shadows();
    g_clock = 0;
    g_distance = 0;
    g_landed = 0;
    g_falling = 0;
    g_elevation = g_angulo;
    g_speed = throw_core::throw_speed(g_fuerza, false, kFoulShare, kFairBase);
    g_tilt = a.angle_x;
    g_x0 = rx, g_y0 = ry, g_z0 = rz;
    g_attempt_state = 5;
    if (g_camera1) cam_script[0] = g_camera1->x, cam_script[1] = g_camera1->y, cam_script[2] = g_camera1->z;
    cam_focus = {a.x, a.y, a.z};
    g_camera_mode = 32;
    g_thrown = 1;
    // Without an accepted release by the throw frame the throw is a foul, yet the javelin still
    // flies, with the fixed foul elevation and the foul speed.
    if (g_released) {
        throw_core::release_cheer(kCheerShare, false);
        throw_core::throw_fair_marker();
    } else {
        throw_core::throw_foul(g_foul_text);
        g_elevation = throw_core::kFoulElevation;
        g_speed = throw_core::throw_speed(g_fuerza, true, kFoulShare);
    }
}

// Ends the arc: g_landed sends jabalina_Flight to its quiver branch, and the resting pair takes
// over the flying javelin's place and angles and plays its clip from frame 0.
void stick_in(complex2& j) {
    const float pitch = j.angle_x;
    if (Bitmap3d* b = g_splash[0]) {
        b->set_position(j.x + kPuffAhead * std::sin(pitch), 0, j.z);
        b->set_visible(1);
        b->set_frame(0);
    }
    g_landed = 1;
    g_clock = 0;
    cam_landing_x = j.x;
    cam_landing_z = j.z;
    // shown first: a hidden object does not advance its frame
    g_javelin.show_resting();
    for (complex2* o : {g_javelin.resting.model, g_javelin.resting.shadow})
        if (o) {
            o->x = j.x, o->y = j.y, o->z = j.z;
            o->angle_x = j.angle_x, o->angle_y = j.angle_y, o->angle_z = j.angle_z;
            o->set_frame(0);
            o->set_speed(1.0f);
        }
}

bool quiver_over() {
    const complex2* s = g_javelin.resting.model;
    // The qualifier is needed: inside the unnamed namespace the overload without arguments hides
    // the one that takes the frame. Without a model there is nothing to wait for.
    return !s || jabalina::quiver_over(s->frame, s->frame_count());
}

void quiver_done() {
    g_attempt_state = 6;
    g_recording = 0;
    throw_core::g_judge.timer = 0;
    for (complex2* o : {g_javelin.resting.model, g_javelin.resting.shadow})
        if (o) o->set_speed(0);
    debug_log("vale nuevo mivpart:%f con intento :%d:",
              static_cast<double>(throw_core::throw_mark(g_distance, g_foul != 0, kMarkPlus)), g_attempt);
    // The judge comes out only for a fair throw of at least kJudgeFrom, with iFigurantes set and
    // outside the tutorial. The mark is then left to judge_measure in state 6; otherwise it is
    // shown at once.
    if (g_distance >= kJudgeFrom && !g_foul && iFigurantes && !tutorial_mode) {
        throw_core::judge_at_landing(300, 200);
    } else {
        throw_core::judge_hide();
        show_mark();
    }
    throw_core::landing_sample(g_distance, kLandingBeyond);
}

// ---------------------------------------------------------------- hooks

void load_scenery() {
    pack* p = g_scene.event_pack;
    g_javelin.resting.model = new complex2("clavada.o3d", p, 10);
    g_javelin.resting.shadow = new complex2("clavada.o3d", p, 129);
    g_javelin.flying.model = new complex2("jabalina.o3d", p, 10);
    g_javelin.flying.shadow = new complex2("jabalina.o3d", p, 129);
    g_javelin.in_hand.model = new complex2("jabalin3.o3d", p, 10);
    g_javelin.in_hand.shadow = new complex2("jabalin3.o3d", p, 129);
    g_javelin.add_to_scene();
    g_javelin.show_in_hand();
    g_area = new complex2("lanzja.o3d", p, 10);
    sys->add_object(g_area);
    throw_core::load_splashes(p, g_splash);
    const char* const figures[2] = {"pistjaba.o3d", "pistjab2.o3d"};
    throw_core::load_figures(figures, 2, g_figures);
}

void prepare_anims() {
    if (!g_scene.athlete_anims) return;
    g_scene.athlete_anims->zero_root(0);
    g_scene.athlete_anims->zero_root(1);
}

void free_scenery() {
    g_javelin.free_all();
    throw_core::free_objects({&g_area, &g_figures[0], &g_figures[1]});
    throw_core::free_objects({&g_splash[0], &g_splash[1]});
    // The indexes go with the models: -1 makes the next place() look them up again and attach the
    // new hand javelin. While g_manod is valid, later attempts do not attach it a second time.
    g_cabeza = g_manod = -1;
}

void place() {
    complex2& a = *g_scene.athlete;
    if (g_cabeza < 0) g_cabeza = a.get_subobj_index("CABEZA");
    if (g_manod < 0) {
        g_manod = a.get_subobj_index("MANOD");
        a.attach(g_javelin.in_hand.model, "MANOD");
        a.attach(g_javelin.in_hand.shadow, "MANOD");
    }
    debug_log("LANZ. jabalina");
    g_released = 0;
    g_angle_done = 0;
    g_landed = 0;
    g_thrown = 0;
    g_foul = 0;
    g_joy_angle = 0;
    // The start moves back as the clip's root motion is scaled up: a scale of 1 gives x = -9230,
    // and 1.1 gives -9634.4.
    a.set_position(2014.0f - a.root_motion_scale * 4044.0f - 7200.0f, 0, kStartZ);
    a.set_rotation(0, 1.5708f, 0);
    a.last_motion_frame = -1;
    for (complex2* o : {g_javelin.flying.model, g_javelin.flying.shadow})
        if (o) {
            o->set_position(a.x + kWaitDx, 0, kWaitZ);
            o->set_rotation(0, 1.5708f, 0);
            o->set_speed(1.0f);
            o->root_motion_scale = 1;
        }
    for (complex2* o : {g_javelin.resting.model, g_javelin.resting.shadow})
        if (o) {
            o->set_frame(0);
            o->set_speed(0);
        }
    g_javelin.show_in_hand();
    g_javelin.sync_shadows();
    throw_core::clear_splashes(g_splash, 2);
    throw_core::camera_reset();
    g_camera_mode = 37;
    throw_core::judge_ready();
    debug_log("jabalina_Inicializa END");
}

complex2* camera_target() {
    if (g_camera_mode == 43 && g_scene.judge) return g_scene.judge;
    complex2* f = g_javelin.flying.model;
    // In flight the camera stays with the athlete until kTargetFrame, then goes to the flying
    // javelin, and to the resting model once it has landed.
    if (f && (g_attempt_state == 6 || (g_attempt_state == 5 && g_scene.athlete && g_scene.athlete->frame >= kTargetFrame)))
        return g_landed && g_javelin.resting.model ? g_javelin.resting.model : f;
    return g_scene.athlete;
}

// A foul or an attempt without a throw shows no mark here. The clips then go back to frame 0 and
// the javelin returns to the hand.
void attempt_over() {
    if (!g_foul && g_thrown) show_mark();
    g_camera_mode = 31;
    for (complex2* o : {g_javelin.resting.model, g_javelin.resting.shadow})
        if (o) o->set_frame(0);
    for (complex2* o : {g_javelin.flying.model, g_javelin.flying.shadow})
        if (o) {
            o->set_frame(0);
            o->root_motion_scale = 1;
        }
    for (complex2* o : {g_scene.athlete, g_scene.twin})
        if (o) o->set_frame(0);
    g_javelin.show_in_hand();
    g_thrown = 0;
}

// 0 is the flying pair, 1 the one in the hand and 2 the resting one; 1 also stands for none
// visible. pair_of() and apply() rely on the same numbers.
int which_shown() {
    if (g_javelin.flying_shown) return 0;
    if (g_javelin.in_hand.model && g_javelin.in_hand.model->visible) return 1;
    if (g_javelin.resting.model && g_javelin.resting.model->visible) return 2;
    return 1;
}

throw_core::implement_pair* pair_of(int which) {
    return which == 0 ? &g_javelin.flying : which == 2 ? &g_javelin.resting : &g_javelin.in_hand;
}

void capture(uint8_t* out) {
    jabalina_frame f{};
    const complex2& a = *g_scene.athlete;
    f.anim = static_cast<int16_t>(a.current_anim);
    f.frame = static_cast<int16_t>(a.frame);
    f.x = a.x, f.z = a.z;
    f.heading = a.angle_y;
    f.state = g_attempt_state;
    f.camera = g_camera_mode;
    f.which = which_shown();
    if (const complex2* j = pair_of(f.which)->model) {
        f.jav_x = j->x, f.jav_y = j->y, f.jav_z = j->z;
        f.jav_rx = j->angle_x, f.jav_ry = j->angle_y, f.jav_rz = j->angle_z;
        f.jav_frame = j->frame;
    }
    f.jav_anim = -1;
    f.cam_x = cam_script[0], f.cam_y = cam_script[1], f.cam_z = cam_script[2];
    write_frame(f, out);
}

bool camera_of_event(int mode) { return mode == 21 || mode == 31 || mode == 32 || mode == 37 || mode == 43; }

void apply(const uint8_t* in) {
    const jabalina_frame f = read_frame(in);
    throw_core::apply_athlete(f.anim, f.frame, f.x, f.z, 0);
    complex2& a = *g_scene.athlete;
    a.angle_y = throw_core::sane(f.heading);
    debug_log("hemos puesto como frame:%d %f", static_cast<int>(f.frame), static_cast<double>(a.frame));
    g_attempt_state = f.state;
    g_camera_mode = camera_of_event(f.camera) ? f.camera : 31;
    cam_script[0] = throw_core::sane(f.cam_x);
    cam_script[1] = throw_core::sane(f.cam_y);
    cam_script[2] = throw_core::sane(f.cam_z);
    const int which = f.which < 0 || f.which > 2 ? 1 : f.which;
    if (which == 0)
        g_javelin.show_flying();
    else if (which == 2)
        g_javelin.show_resting();
    else
        g_javelin.show_in_hand();
    if (which == 1) return;  // the hand holds it
    throw_core::implement_pair* p = pair_of(which);
    for (complex2* o : {p->model, p->shadow}) {
        if (!o) continue;
        o->set_speed(0);
        o->set_frame(throw_core::clamp_frame(f.jav_frame, *o));
        o->set_position(throw_core::sane(f.jav_x), throw_core::sane(f.jav_y), throw_core::sane(f.jav_z));
        o->set_rotation(throw_core::sane(f.jav_rx), throw_core::sane(f.jav_ry), throw_core::sane(f.jav_rz));
    }
}

// One float that fails replay_value_sane refuses the whole record. The camera and the javelin's
// number are not tested here, since apply() replaces unknown ones.
bool valid(const uint8_t* in, int) {
    const jabalina_frame f = read_frame(in);
    for (float v : {f.x, f.z, f.heading, f.jav_x, f.jav_y, f.jav_z, f.jav_rx, f.jav_ry, f.jav_rz, f.jav_frame, f.cam_x,
                    f.cam_y, f.cam_z})
        if (!replay_value_sane(v)) return false;
    return true;
}

void viewer_extras(int viewer) {
    // The records hold nothing of the judge, so a replay has no place to put him.
    if (viewer && !g_live) throw_core::judge_hide();
}

// The values follow the order of attempt_event's fields. The 10 is also the slot in event_inits,
// and 72 is the record's size as write_frame lays it out.
const attempt_event k_javelin = {
    "jabalina", 10, "jabalina.dat", "JAVALINA", "JABALINA", 2, 72, kCap, -1, 2, 130.0f, 0.0f, 0, 0, "%.2fm", 51,
    k_athlete_clips, 3, nullptr, 0,
    load_scenery, free_scenery, place, jabalina_Step, capture, apply, valid, viewer_extras,
    &k_throw_family, "LONGJUMP", 0, 1, 0, 1, nullptr, prepare_anims, camera_target, attempt_over,
};

}  // namespace

complex2* hand_javelin() { return g_javelin.in_hand.model; }
complex2* flying_javelin() { return g_javelin.flying.model; }
complex2* stuck_javelin() { return g_javelin.resting.model; }
complex2* flying_shadow() { return g_javelin.flying.shadow; }

// ---------------------------------------------------------------- records

void write_frame(const jabalina_frame& f, uint8_t* out) {
    // This order is the replay format and must match read_frame: two fields of 2 bytes and
    // seventeen of 4 make the 72 bytes that out must hold.
    uint8_t* p = out;
    put16(p, f.anim);
    put16(p, f.frame);
    putf(p, f.x);
    putf(p, f.z);
    putf(p, f.heading);
    put32(p, f.state);
    put32(p, f.camera);
    for (float v : {f.jav_x, f.jav_y, f.jav_z, f.jav_rx, f.jav_ry, f.jav_rz, f.jav_frame}) putf(p, v);
    put32(p, f.jav_anim);
    put32(p, f.which);
    for (float v : {f.cam_x, f.cam_y, f.cam_z}) putf(p, v);
}

jabalina_frame read_frame(const uint8_t* in) {
    const uint8_t* p = in;
    jabalina_frame f{};
    f.anim = get16(p);
    f.frame = get16(p);
    f.x = getf(p);
    f.z = getf(p);
    f.heading = getf(p);
    f.state = get32(p);
    f.camera = get32(p);
    f.jav_x = getf(p);
    f.jav_y = getf(p);
    f.jav_z = getf(p);
    f.jav_rx = getf(p);
    f.jav_ry = getf(p);
    f.jav_rz = getf(p);
    f.jav_frame = getf(p);
    f.jav_anim = get32(p);
    f.which = get32(p);
    f.cam_x = getf(p);
    f.cam_y = getf(p);
    f.cam_z = getf(p);
    return f;
}

// ---------------------------------------------------------------- the states

void jabalina_Release() {
    // The first accepted release is final: later steps of state 4 do not ask for input again.
    if (g_angle_done) return;
    if (throw_core::throw_release_input(kMouseCap)) {
        g_angle_done = 1;
        g_released = 1;
    }
}

// Moves the flying javelin along the arc until it lands, then waits for the quiver to end. The
// place is worked out from the whole time since the throw, so errors do not add up from step to
// step.
void jabalina_Flight() {
    complex2* j = g_javelin.flying.model;
    if (!j) return;
    const complex2& a = *g_scene.athlete;
    if (!g_landed) {
        // A clock of 500 gives t = 0.5, and a speed of 2800 gives v = 28.
        const float t = g_clock * 0.001f, v = g_speed * 0.01f;
        const throw_core::arc_point arc = throw_core::flight_arc(t, v, g_elevation, g_y0);
        throw_core::arc_position(g_x0, g_z0, kDirection, 1.57f, arc.d, g_tilt, &j->x, &j->z);
        // Measured over the ground from the athlete, not from the release point: 3000 along x and
        // 400 along z give about 3027.
        g_distance = std::sqrt((j->z - a.z) * (j->z - a.z) + (j->x - a.x) * (j->x - a.x));
        cam_landing_x = j->x;
        cam_landing_z = j->z;
        // Booked on each step of the arc, so the landing step leaves the final value.
        throw_core::book_mark(g_distance, g_foul != 0, kMarkPlus);
        g_falling = arc.up < arc.down ? 1 : 0;
        j->angle_x = throw_core::follow_tilt(arc.up, arc.down, v, g_elevation, 1);
        // The floor depends on the pitch, so it must come after follow_tilt. It is applied only
        // while falling: a javelin still rising below it is left alone.
        const float g = grip_floor(j->angle_x);
        const float y = arc.height;
        // a height that is no number has come down
        if (!std::isfinite(y))
            j->y = g;
        else
            j->y = g_falling && y < g ? g : y;
        g_javelin.sync_shadows();
        // With a floor of 60, a step that falls to 35 has been lifted to 60 and lands, since 60 <=
        // 61. A height that is no number has its own test because g_falling may be 0 then.
        if ((g_falling && j->y <= g + 1) || !std::isfinite(y)) stick_in(*j);
    } else if (quiver_over()) {
        quiver_done();
    }
    g_clock += g_frame_delta;
    throw_core::hide_splashes(g_splash, 2);
    g_javelin.sync_shadows();
}

void jabalina_Step() {
    complex2& a = *g_scene.athlete;
    switch (g_attempt_state) {
    case 0:
        if (g_estadio > 0)
            throw_core::play_sample(throw_common_samples[0]);
        else
            throw_core::play_sample(throw_common_samples[1], 1);
        if (g_camera1) g_camera1->set_pos(a.x, g_camera1->y, a.z);
        g_foul = 0;
        // Later attempts need jabalina_Inicializa() to bring the athlete and the javelin back to
        // the start; on the first only the camera is set here.
        if (g_attempt == 1)
            g_camera_mode = 37;
        else
            jabalina_Inicializa();
        if (!tutorial_mode && g_attempt >= 1 && g_attempt <= 3) {
            show_picture(g_scene.spr_attempt[g_attempt - 1], 1);
            if (g_estadio > 0) throw_core::play_sample(throw_samples[g_attempt - 1]);
        }
        g_needle_angle = 0;
        g_attempt_state = 2;
        break;
    case 2:
        g_javelin.sync_shadows();
        if (static_cast<int>(a.frame) == kCutFrame) g_camera_mode = 31;
        if (a.frame >= kRunEnd) {
            if (g_estadio > 0) throw_core::play_sample(throw_common_samples[1], 1);
            for (complex2* o : {g_scene.athlete, g_scene.twin, g_javelin.flying.model, g_javelin.flying.shadow})
                if (o) o->set_speed(1.0f);
            for (int k = 0; k < 3; ++k) show_picture(g_scene.spr_attempt[k], 0);
            g_attempt_state = 3;
        }
        break;
    case 3:
        update_power_meter();
        if (a.frame >= kPowerEnd) {
            if (g_radar) g_radar->show(0);
            g_attempt_state = 4;
        }
        break;
    case 4:
        // The input is read before the throw test, so a release on the very step of the throw
        // still counts.
        jabalina_Release();
        if (a.frame >= kThrowFrame) the_throw();
        break;
    case 5:
        // Moving the athlete on to the next frame and stopping him makes this test fail from then
        // on, so the cut to camera 21 happens once.
        if (static_cast<int>(a.frame) == kFollowFrame) {
            a.set_frame(kFollowFrame + 1);
            a.set_speed(0);
            if (g_scene.twin) g_scene.twin->set_speed(0);
            g_camera_mode = 21;
        }
        jabalina_Flight();
        break;
    case 6:
        g_recording = 0;
        throw_core::hide_splashes(g_splash, 2);
        throw_core::judge_measure(kJudgeStop, g_event->reaction_slot, g_event->reaction_variant, show_mark);
        break;
    case 7:
        g_recording = 0;
        throw_core::hide_splashes(g_splash, 2);
        break;
    default:
        break;
    }
    // Comes after the state's own code, so the judge is given the javelin that is shown at the end
    // of this step.
    throw_core::judge_follow(g_javelin.shown());
}

// ---------------------------------------------------------------- entry points

int InitJabalina() {
    debug_log("InitJabalina INIT");
    const int r = attempt_init(k_javelin);
    debug_log("InitJabalina END");
    debug_log("go on!");
    return r;
}
int Loopjabalina() { return attempt_loop(); }
void Endjabalina() { attempt_end(); }
void jabalina_LoadIni() { attempt_load_ini(); }
void jabalina_Inicializa() { attempt_setup(); }
void jabalina_ResultsTable() { attempt_results_table(); }
void jabalina_HudPanels() { attempt_hud_panels(); }
void jabalina_TitlePanel() { attempt_title_panel(); }
void jabalina_SaveReplay() { attempt_save_replay(); }

void register_javelin_module() { event_inits[10] = InitJabalina; }

}  // namespace jabalina
