/*
 * Runs the discus throw as a state machine driven once a frame by disco_Step. g_attempt_state goes
 * from set-up (0) through the entry (2), the power meter (3) and the aim (4) to the flight (5) and
 * the disc at rest (6). release freezes the power, angle and hand position into launch values,
 * disco_Flight moves the disc from them through two bounces and a final roll, and lie_still ends
 * the flight. The k_discus table hands the hooks to the shared attempt routines, and capture and
 * apply carry the same scene through a replay record.
 */
#include "events/attempts/discus.h"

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

namespace disco {

// Set when the player releases in time. It stays 0 on a forced release, which makes a human's
// throw a foul.
int32_t g_released = 0;
// Stage of the flight: 0 is the throw itself, 1 and 2 are the shorter hops, 3 is the disc tipping
// over to lie flat.
int32_t g_bounce = 0;
// Set once a foul throw reaches the net; from then on the disc keeps falling but no longer
// travels.
int32_t g_net = 0;
float g_distance = 0;
float g_direction = 1.5708f;

namespace {

using le_fields::getf;
using le_fields::putf;

using le_fields::get32;
using le_fields::put32;

throw_core::throw_implement g_disc;
complex2* g_cage = nullptr;
complex2* g_figure = nullptr;
Bitmap3d* g_splash[2] = {};
Bitmap3d* g_arrow = nullptr;
int g_cabeza = -1, g_manod = -1;
float g_dir_x = 0, g_dir_z = 0;
float g_elevation = 0, g_speed = 0, g_tilt = 0;
// Start point of the current arc: the hand at release, then the latest landing point.
float g_x0 = 0, g_y0 = 0, g_z0 = 0;
// Milliseconds since the current arc began, set back to 0 at the release and at the first three
// landings.
float g_clock = 0;
int g_falling = 0;
float g_clear = 0;
// The flat position the disc tips towards: 1 stands for angle 0 or a full turn, 0 for half a turn.
// g_roll_dir is the sign of that movement.
int g_roll_target = 1;
float g_roll_dir = 1;
// Lets attempt_over tell a released throw from an attempt that ended without one.
int g_thrown = 0;

// The base first, then animations 0 and 1 (1 the whole throw).
const char* const k_athlete_clips[] = {"discot.o3d", "discot.o3d", "discot.o3d"};

// fmod keeps the sign, so a negative angle stays negative. 6.4 becomes about 0.117.
float wrap(float a) { return std::fmod(a, 6.283f); }

void show_mark() { show_attempt_mark(); }

void update_direction() {
    complex2& a = *g_scene.athlete;
    // Without the head part the previous direction and its components are kept.
    if (g_cabeza >= 0) g_direction = a.get_subobj_heading(g_cabeza, a.frame, &g_dir_x, &g_dir_z);
}

// The release: the player's (flag 1) or the forced one at the release frame.
void release(bool forced) {
    // The direction and the hand point are read from the athlete's present pose, then the flying
    // model takes over from the one in the hand. The hand point becomes both the disc's position
    // and the origin of its arc.
    complex2& a = *g_scene.athlete;
    update_direction();
    throw_core::play_sample(throw_common_samples[5]);
    float rx, ry, rz;
    throw_core::hand_point(a, g_manod, &rx, &ry, &rz);
    g_disc.show_flying();
    complex2* f = g_disc.flying.model;
    f->set_position(rx, ry, rz);
    f->set_rotation(0, a.angle_y, 0);
    g_disc.sync_shadows();
    if (forced && g_arrow) g_arrow->set_visible(0);
    // Copied so that later changes to g_angulo cannot bend a throw already in the air.
    g_elevation = g_angulo;
    g_clock = 0;
    g_distance = 0;
    g_bounce = 0;
    g_falling = 0;
    g_clear = 0;
    g_speed = throw_core::throw_speed(g_fuerza, false, kFoulShare);
    g_tilt = a.angle_x;
    g_x0 = rx, g_y0 = ry, g_z0 = rz;
    cam_focus = {a.x, a.y, a.z};
    // Leaving state 4 here is what stops disco_Step from forcing a second release in the same
    // frame.
    g_attempt_state = 5;
    if (!g_camera_locked) g_camera_mode = 26;
    g_thrown = 1;
    // The computer's demonstration is judged by its direction alone.
    const bool judged = g_released || g_cpu_plays;
    // A human who did not release in time is judged unfair whatever the direction, since place
    // cleared g_released. The computer's throw arrives here forced and can still be fair.
    const bool fair = judged && throw_core::sector_fair(g_direction, forced);
    if (fair) {
        throw_core::release_cheer(kCheerShare, true);
        throw_core::throw_fair_marker();
    } else {
        throw_core::throw_foul(g_foul_text);
        // A foul discards the player's angle and recomputes the speed with the foul flag set,
        // replacing the values stored above.
        g_elevation = throw_core::kFoulElevation;
        g_speed = throw_core::throw_speed(g_fuerza, true, kFoulShare);
    }
}

// Called with true when the disc has tipped flat, and with false when it was already flat and
// there was nothing to tip. The second case hides the judge and leaves the mark to attempt_over.
void lie_still(bool with_judge) {
    g_attempt_state = 6;
    g_recording = 0;
    throw_core::g_judge.timer = 0;
    // Gives spin_down its starting angle; it counts up from here.
    if (g_disc.flying.model) g_disc.flying.model->angle_y = 0;
    debug_log("vale nuevo mivpart:%f con intento :%d:", static_cast<double>(throw_core::throw_mark(g_distance, g_foul != 0)),
              g_attempt);
    if (!with_judge) {
        g_clear = 0;
        throw_core::judge_hide();
        return;
    }
    throw_core::landing_sample(g_distance, kLandingBeyond);
    // The judge walks out for a valid throw that is long enough, outside the tutorial and with
    // figures on. In that case the mark is not shown here, because judge_measure receives
    // show_mark in state 6. Otherwise it appears at once.
    if (g_distance >= kJudgeFrom && !g_foul && !tutorial_mode && iFigurantes) {
        throw_core::judge_at_landing(-300, -200);
    } else {
        throw_core::judge_hide();
        show_mark();
    }
}

// The disc lies flat and turns about its axis until it stops.
void spin_down() {
    complex2* d = g_disc.flying.model;
    // The angle grows until it reaches kLieStill, after which the disc stays still.
    if (d && d->angle_y < kLieStill) d->angle_y = wrap(d->angle_y + kRollStep);
    g_disc.sync_shadows();
}

// ---------------------------------------------------------------- hooks

void load_scenery() {
    pack* p = g_scene.event_pack;
    g_cage = new complex2("lanzdis.o3d", p, 10);
    sys->add_object(g_cage);
    // There are two pairs of model and shadow. The in-hand pair is attached to the athlete in
    // place, while the flying pair is positioned freely, so a release just swaps which pair is
    // shown.
    g_disc.in_hand.shadow = new complex2("disco3.o3d", p, 129);
    g_disc.flying.shadow = new complex2("disco2.o3d", p, 10);
    g_disc.in_hand.model = new complex2("disco3.o3d", p, 10);
    g_disc.flying.model = new complex2("disco2.o3d", p, 10);
    g_disc.flying_shadow_y = -3;
    g_disc.add_to_scene();
    g_disc.show_in_hand();
    throw_core::load_splashes(p, g_splash);
    g_arrow = throw_core::load_arrow(p);
    const char* const figure = "redtios.o3d";
    throw_core::load_figures(&figure, 1, &g_figure);
}

void prepare_anims() {}

void free_scenery() {
    g_disc.free_all();
    throw_core::free_objects({&g_cage, &g_figure});
    throw_core::free_objects({&g_splash[0], &g_splash[1], &g_arrow});
    // Clearing the indices makes the next place look the parts up again and attach the newly
    // loaded disc to the hand.
    g_cabeza = g_manod = -1;
}

void place() {
    complex2& a = *g_scene.athlete;
    if (g_cabeza < 0) g_cabeza = a.get_subobj_index("CABEZA");
    // The index doubles as a flag that the disc is already attached, so later attempts do not
    // attach it again.
    if (g_manod < 0) {
        g_manod = a.get_subobj_index("MANOD");
        a.attach(g_disc.in_hand.model, "MANOD");
        a.attach(g_disc.in_hand.shadow, "MANOD");
    }
    g_released = 0;
    g_thrown = 0;
    g_net = 0;
    g_foul = 0;
    g_joy_angle = 0;
    if (!g_camera_locked) g_camera_mode = 25;
    // The start depends on how far the root motion will carry the athlete: a scale of 1 gives x
    // -6500, and a scale of 0.5 gives -4478.
    a.set_position(2014.0f - a.root_motion_scale * 4044.0f - 4490.0f + 20.0f, 0, kStartZ);
    a.set_rotation(0, 1.5708f, 0);
    a.last_motion_frame = -1;
    if (g_disc.in_hand.model) {
        g_disc.in_hand.model->set_position(a.x - 0.2f, 0, a.z);
        g_disc.in_hand.model->set_rotation(0, 1.5708f, 0);
    }
    g_disc.show_in_hand();
    throw_core::clear_splashes(g_splash, 2);
    if (g_arrow) g_arrow->set_visible(0);
    throw_core::camera_reset();
    throw_core::judge_ready();
}

// Camera mode 43 puts the judge first, ahead of the disc. Without a judge or a flying disc the
// choice falls through to the athlete.
complex2* camera_target() {
    if (g_camera_mode == 43 && g_scene.judge) return g_scene.judge;
    if ((g_attempt_state == 5 || g_attempt_state == 6) && g_disc.flying.model) return g_disc.flying.model;
    return g_scene.athlete;
}

void attempt_over() {
    // A foul keeps its own text. g_thrown is cleared at the end, so a repeated call does not show
    // the mark again.
    if (!g_foul && g_thrown) show_mark();
    if (!g_camera_locked) g_camera_mode = 25;
    for (complex2* o : {g_disc.in_hand.model, g_disc.in_hand.shadow, g_scene.athlete, g_scene.twin})
        if (o) o->set_frame(0);
    // place reads this scale for the starting x, so it returns to 1 before the next attempt.
    g_scene.athlete->root_motion_scale = 1;
    g_disc.show_in_hand();
    for (complex2* o : {g_disc.in_hand.model, g_disc.in_hand.shadow})
        if (o) o->set_speed(0);
    if (g_arrow) g_arrow->set_visible(0);
    g_thrown = 0;
}

void capture(uint8_t* out) {
    // Zero-filled, so the disc fields stay 0 when no disc is shown.
    disco_frame f{};
    const complex2& a = *g_scene.athlete;
    f.anim = a.current_anim;
    f.frame = a.frame;
    f.x = a.x, f.z = a.z;
    f.state = g_attempt_state;
    f.camera = g_camera_mode;
    const complex2* d = g_disc.shown();
    // Tells apply which of the two models the recorded position belongs to.
    f.which = g_disc.flying_shown ? 1 : 0;
    if (d) {
        f.disc_x = d->x, f.disc_y = d->y, f.disc_z = d->z;
        f.disc_rx = d->angle_x, f.disc_ry = d->angle_y, f.disc_rz = d->angle_z;
        f.disc_frame = d->frame;
        f.disc_anim = d->current_anim;
    }
    write_frame(f, out);
}

bool camera_of_event(int mode) { return mode == 21 || mode == 25 || mode == 26 || mode == 43 || mode == 64; }

void apply(const uint8_t* in) {
    const disco_frame f = read_frame(in);
    throw_core::apply_athlete(f.anim, f.frame, f.x, f.z, 1);
    g_attempt_state = f.state;
    // A recorded camera mode this event does not use is replaced by 25.
    g_camera_mode = camera_of_event(f.camera) ? f.camera : 25;
    if (f.which == 1) {
        g_disc.show_flying();
        complex2* d = g_disc.flying.model;
        d->set_position(throw_core::sane(f.disc_x), throw_core::sane(f.disc_y), throw_core::sane(f.disc_z));
        d->set_rotation(throw_core::sane(f.disc_rx), throw_core::sane(f.disc_ry), throw_core::sane(f.disc_rz));
    } else {
        // The in-hand disc needs no recorded position, because it is attached to the athlete's
        // hand.
        g_disc.show_in_hand();
    }
    g_disc.sync_shadows();
}

bool valid(const uint8_t* in, int) {
    const disco_frame f = read_frame(in);
    // These are the floats that apply uses. disc_frame is recorded but not applied, so it is not
    // tested.
    for (float v : {f.frame, f.x, f.z, f.disc_x, f.disc_y, f.disc_z, f.disc_rx, f.disc_ry, f.disc_rz})
        if (!replay_value_sane(v)) return false;
    return true;
}

void viewer_extras(int viewer) {
    if (viewer && !g_live) {
        // The judge and the arrow are not part of the record, so a viewer outside live play hides
        // them.
        throw_core::judge_hide();
        if (g_arrow) g_arrow->set_visible(0);
    }
}

// Filled by position: the order must follow the fields of attempt_event, and a field inserted
// there shifts the values here.
const attempt_event k_discus = {
    "disco", 11, "disco.dat", "DISCO", "DISCO", 2, 60, kCap, -1, 2, 130.0f, 0.0f, 0, 0, "%.2fm", 51,
    k_athlete_clips, 3, nullptr, 0,
    load_scenery, free_scenery, place, disco_Step, capture, apply, valid, viewer_extras,
    &k_throw_family, "LONGJUMP", 0, 0, 1, 0, "LANZAMIENTO", prepare_anims, camera_target, attempt_over,
};

}  // namespace

complex2* hand_disc() { return g_disc.in_hand.model; }
complex2* flying_disc() { return g_disc.flying.model; }
complex2* hand_shadow() { return g_disc.in_hand.shadow; }
complex2* flying_shadow() { return g_disc.flying.shadow; }

// ---------------------------------------------------------------- records

void write_frame(const disco_frame& f, uint8_t* out) {
    // Fifteen 32-bit fields, 60 bytes in all, so out needs that much room. The order is the
    // format: a change here must be made in read_frame too.
    uint8_t* p = out;
    put32(p, f.anim);
    putf(p, f.frame);
    putf(p, f.x);
    putf(p, f.z);
    put32(p, f.state);
    put32(p, f.camera);
    for (float v : {f.disc_x, f.disc_y, f.disc_z, f.disc_rx, f.disc_ry, f.disc_rz, f.disc_frame}) putf(p, v);
    put32(p, f.disc_anim);
    put32(p, f.which);
}

// Takes the values as stored, in the order write_frame used. Checking them is left to valid and
// apply.
disco_frame read_frame(const uint8_t* in) {
    const uint8_t* p = in;
    disco_frame f{};
    f.anim = get32(p);
    f.frame = getf(p);
    f.x = getf(p);
    f.z = getf(p);
    f.state = get32(p);
    f.camera = get32(p);
    f.disc_x = getf(p);
    f.disc_y = getf(p);
    f.disc_z = getf(p);
    f.disc_rx = getf(p);
    f.disc_ry = getf(p);
    f.disc_rz = getf(p);
    f.disc_frame = getf(p);
    f.disc_anim = get32(p);
    f.which = get32(p);
    return f;
}

// ---------------------------------------------------------------- the states

void disco_Release() {
    // The computer does not release here. Its angle is refreshed each frame until disco_Step
    // forces the release at kReleaseFrame.
    if (g_cpu_plays) {
        g_angulo = g_cpu_angulo;
        return;
    }
    if (throw_core::throw_release_input()) {
        g_released = 1;
        release(false);
    }
}

// Evaluates the arc at the current clock, moves and tilts the disc, then advances the clock and
// tests for a landing. Up to the third landing the arc sets the height; after it only the tilt
// changes, until the disc is flat.
void disco_Flight() {
    complex2* s = g_disc.flying.model;
    if (!s) return;
    const complex2& a = *g_scene.athlete;
    const float t = g_clock * 0.001f, v = g_speed * 0.01f;
    const throw_core::arc_point arc = throw_core::flight_arc(t, v, g_elevation, g_y0);
    if (g_bounce < 3) {
        s->y -= arc.d * std::sin(g_tilt);
        // Skipped once the net is hit, so x and z freeze while the height below still follows the
        // arc.
        if (!g_net) throw_core::arc_position(g_x0, g_z0, g_direction, 1.57f, arc.d, g_tilt, &s->x, &s->z);
    }
    s->angle_y = wrap(s->angle_y + kSpin);
    if (g_bounce == 0) {
        cam_landing_x = s->x;
        cam_landing_z = s->z;
        // Distance is measured on the ground from the athlete and booked in each frame of the
        // first flight. It stops changing at the first landing, so bounces do not lengthen the
        // mark.
        g_distance = std::sqrt((s->z - a.z) * (s->z - a.z) + (s->x - a.x) * (s->x - a.x));
        throw_core::book_mark(g_distance, g_foul != 0);
    } else if (g_bounce < 3) {
        s->angle_x = wrap(s->angle_x + kRollStep);
        s->angle_y = wrap(s->angle_y + kRollStep);
    } else if (s->angle_x != 0) {
        // Tips the disc by one step and snaps it to exactly 0 or half a turn once it passes its
        // target, so it does not rock past flat.
        s->angle_x += g_roll_dir * kRollStep;
        if (g_roll_target == 1) {
            if (s->angle_x < 0 || s->angle_x > 6.283f) {
                s->angle_x = 0;
                lie_still(true);
            }
        } else if ((g_roll_dir > 0 && s->angle_x > 3.1415f) || (g_roll_dir < 0 && s->angle_x < 3.1415f)) {
            s->angle_x = 3.1415f;
            lie_still(true);
        }
    }
    g_falling = arc.up < arc.down ? 1 : 0;
    if (g_bounce == 0) s->angle_x = throw_core::follow_tilt(arc.up, arc.down, v, g_elevation, 0);
    float h = arc.height;
    if (g_bounce < 3) {
        if (g_falling) {
            // A tilted disc needs more room: flat gives 0 and standing on edge gives kClearance.
            // On the way down the height is held at this clearance plus 2, which is also the value
            // the landing test below looks for.
            g_clear = std::fabs(std::sin(s->angle_x) * kClearance);
            if (h < g_clear + 2) h = g_clear + 2;
        }
        s->y = std::isfinite(h) ? h : g_clear + 2;  // a height that is no number has landed
    }
    g_disc.sync_shadows();
    g_clock += g_frame_delta;
    throw_core::hide_splashes(g_splash, 2);
    // lie_still may have ended the flight above with a tilt of 0. Going on would reach the last
    // branch below and call it again without the judge, hiding him.
    if (g_attempt_state != 5) return;
    const bool down = !std::isfinite(arc.height) || g_clear + 2 >= s->y;
    if (down && g_falling) {
        // The landing point becomes the origin of the next arc.
        g_x0 = s->x, g_y0 = s->y, g_z0 = s->z;
        if (g_bounce == 0 || g_bounce == 1) {
            Bitmap3d* b = g_splash[g_bounce];
            if (b) {
                b->set_position(s->x, 0, s->z);
                b->set_visible(1);
                b->set_frame(0);
            }
            g_clock = 0;
            // The first landing keeps a quarter of the speed and the second 15 percent of that:
            // 2000 becomes 500, then 75.
            g_speed *= g_bounce == 0 ? 0.25f : 0.15f;
            ++g_bounce;
        } else if (g_bounce == 2) {
            const float tilt = s->angle_x;
            // Picks the nearer flat position and the way to it. A tilt of 5 goes up to a full
            // turn, 4 down to half a turn, 2 up to half a turn and 1 down to 0.
            if (tilt > 4.71225f) g_roll_target = 1, g_roll_dir = 1;
            else if (tilt > 3.1415f) g_roll_target = 0, g_roll_dir = -1;
            else if (tilt > 1.57075f) g_roll_target = 0, g_roll_dir = 1;
            else g_roll_target = 1, g_roll_dir = -1;
            g_clock = 0;
            g_bounce = 3;
        } else if (s->angle_x == 0) {
            // A disc with no tilt skips the tipping code, so this is its way out of the flight.
            lie_still(false);
        }
    }
}

void disco_Step() {
    complex2& a = *g_scene.athlete;
    switch (g_attempt_state) {
    case 0:
        if (g_estadio > 0)
            throw_core::play_sample(throw_common_samples[0]);
        else
            throw_core::play_sample(throw_common_samples[1], 1);
        cam_follow_x = -1.0f;
        cam_follow_heading = 0;
        g_net = 0;
        g_foul = 0;
        if (g_arrow) g_arrow->set_visible(0);
        // The first attempt just sets its models moving; later ones go through the shared set-up
        // again.
        if (g_attempt == 1) {
            for (complex2* o : {g_scene.athlete, g_scene.twin, g_disc.in_hand.model, g_disc.in_hand.shadow})
                if (o) o->set_speed(1.0f);
            if (!g_camera_locked) g_camera_mode = 25;
        } else {
            disco_Inicializa();
        }
        // The attempt number is checked because it indexes the pictures and the samples.
        if (!tutorial_mode && g_attempt >= 1 && g_attempt <= 3) {
            show_picture(g_scene.spr_attempt[g_attempt - 1], 1);
            if (g_estadio > 0) throw_core::play_sample(throw_samples[g_attempt - 1]);
        }
        g_needle_angle = 0;
        g_attempt_state = 2;
        break;
    case 2:
        g_disc.sync_shadows();
        if (a.frame >= kEntryEnd) {
            if (g_estadio > 0) throw_core::play_sample(throw_common_samples[1], 1);
            if (!g_camera_locked) g_camera_mode = 25;
            for (int k = 0; k < 3; ++k) show_picture(g_scene.spr_attempt[k], 0);
            g_attempt_state = 3;
        }
        break;
    case 3:
        // Power can change in this state alone; leaving it at kTurnsEnd fixes what the throw will
        // use.
        update_power_meter();
        if (a.frame >= kTurnsEnd) {
            if (g_radar) g_radar->show(0);
            if (g_arrow) g_arrow->set_visible(1);
            g_attempt_state = 4;
        }
        break;
    case 4:
        update_direction();
        if (g_arrow) {
            // The arrow lies 120 units from the athlete along the aim. A direction of 1.5708 turns
            // it by about -1.5707.
            g_arrow->set_position(a.x + g_dir_x * 120, 5, a.z - g_dir_z * 120);
            g_arrow->angle_x = -1.5708f, g_arrow->angle_y = 0, g_arrow->angle_z = g_direction - 3.1415f;
        }
        disco_Release();
        // The state is tested again because disco_Release may just have released the disc.
        if (g_attempt_state == 4 && a.frame >= kReleaseFrame) release(true);
        break;
    case 5:
        // Moving one frame past kFollowFrame makes this match once, so the athlete stops and the
        // camera switches a single time. State 6 uses >= and catches an animation that stepped
        // over the frame.
        if (static_cast<int>(a.frame) == kFollowFrame) {
            a.set_frame(kFollowFrame + 1);
            a.set_speed(0);
            if (g_scene.twin) g_scene.twin->set_speed(0);
            if (!g_camera_locked) g_camera_mode = 21;
        }
        disco_Flight();
        // Only a foul can meet the net, and the state is tested because disco_Flight may have just
        // ended. The sound plays at the first hit, before g_net is set.
        if (g_attempt_state == 5 && g_foul && throw_core::net_hit(g_distance, g_direction, kNetBeyond)) {
            if (!g_net) throw_core::play_sample(throw_common_samples[2]);
            g_net = 1;
        }
        break;
    case 6:
    case 7:
        if (g_attempt_state == 6) g_recording = 0;
        throw_core::hide_splashes(g_splash, 2);
        if (static_cast<int>(a.frame) >= kFollowFrame && a.speed != 0) {
            a.set_frame(kFollowFrame + 1);
            a.set_speed(0);
        }
        spin_down();
        // State 7 keeps the disc turning to its rest but no longer runs the judge.
        if (g_attempt_state == 6)
            throw_core::judge_measure(kJudgeStop, g_event->reaction_slot, g_event->reaction_variant, show_mark);
        break;
    default:
        break;
    }
    throw_core::judge_follow(g_disc.shown());
}

// ---------------------------------------------------------------- entry points

int InitDisco() { return attempt_init(k_discus); }
int Loopdisco() { return attempt_loop(); }
void Enddisco() { attempt_end(); }
void disco_LoadIni() { attempt_load_ini(); }
void disco_Inicializa() { attempt_setup(); }
void disco_ResultsTable() { attempt_results_table(); }
void disco_HudPanels() { attempt_hud_panels(); }
void disco_TitlePanel() { attempt_title_panel(); }
void disco_SaveReplay() { attempt_save_replay(); }

// Until this has run, slot 11 of the event table does not lead to InitDisco.
void register_discus_module() { event_inits[11] = InitDisco; }

}  // namespace disco
