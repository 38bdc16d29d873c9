/*
 * Plays the hammer throw as a state machine and records it for replays. k_hammer hands the shared
 * attempt code a set of hooks, and martillo_Step moves g_attempt_state from 0 to 2 (wait for the
 * turns), 3 (power), 4 (release window), 5 (flight) and 6 (landed, judge measuring). The hammer is
 * two models, one in the hand and one flying, and release() swaps them and fixes the start of the
 * arc that martillo_Flight then evaluates against g_clock. capture and apply turn the same globals
 * into a fixed-size record and back, so a change to the state must be matched in both.
 */
#include "events/attempts/hammer.h"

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

namespace martillo {

// Set to 1 just before a player's release and cleared by place(); release() reads it to tell a
// player's throw from a forced one.
int32_t g_released = 0;
// Once 1, martillo_Flight stops moving the hammer in x and z while its height still follows the
// arc, so it drops where it met the net.
int32_t g_net = 0;
int32_t g_landed = 0;
float g_distance = 0;
float g_direction = 1.5708f;
float g_speed = 0;
float g_elevation = 0;

namespace {

using le_fields::get16;
using le_fields::get32;
using le_fields::getf;
using le_fields::put16;
using le_fields::put32;
using le_fields::putf;

// Owns the in-hand and flying models and their shadows, filled by load_scenery and emptied by
// free_scenery.
throw_core::throw_implement g_hammer;
animlib* g_hand_anims = nullptr;
animlib* g_flying_anims = nullptr;
complex2* g_cage = nullptr;
complex2* g_figure = nullptr;
Bitmap3d* g_splash[2] = {};
Bitmap3d* g_arrow = nullptr;
// Subobject indices in the athlete model, -1 until place() looks them up. free_scenery sets them
// back to -1 so that a newly loaded athlete is searched again.
int g_cabeza = -1, g_manod = -1;
float g_dir_x = 0, g_dir_z = 0;
float g_tilt = 0;
float g_x0 = 0, g_y0 = 0, g_z0 = 0;
// Milliseconds since the release; martillo_Flight multiplies by 0.001 to get seconds.
float g_clock = 0;
int g_falling = 0;
// Tells attempt_over that a throw took place, so an attempt that ends without one shows no mark.
int g_thrown = 0;

// The base first, then animations 0 (standing) and 1 (the whole throw).
const char* const k_athlete_clips[] = {"lanzamie.o3d", "lanzamie.o3d", "lanzamit.o3d"};
const char* const k_hand_clips[] = {"martillo.o3d", "martillo.o3d", "martillt.o3d"};
// Animation 0 is the clip in flight, which release() starts; animation 1 is the landing clip,
// which land() starts.
const char* const k_flying_clips[] = {"martcaes.o3d", "martcaes.o3d", "martcae.o3d"};

void show_mark() { show_attempt_mark(); }

// Takes the heading from the CABEZA subobject at the athlete's current frame. If the subobject was
// not found, the previous direction stays.
void update_direction() {
    complex2& a = *g_scene.athlete;
    if (g_cabeza >= 0) g_direction = a.get_subobj_heading(g_cabeza, a.frame, &g_dir_x, &g_dir_z);
}

void set_flying(float speed) {
    for (complex2* o : {g_hammer.flying.model, g_hammer.flying.shadow})
        if (o) o->set_speed(speed);
}

// The release: the player's (flag 1) or the forced one at the window's end.
void release(bool forced) {
    complex2& a = *g_scene.athlete;
    // The heading must be current before the sector test below, and the flight keeps using this
    // value until the landing.
    update_direction();
    throw_core::play_sample(throw_common_samples[5]);
    float rx, ry, rz;
    // The hand's position becomes both the flying model's first position and the origin of the
    // arc, so the swap of models shows no jump.
    throw_core::hand_point(a, g_manod, &rx, &ry, &rz);
    g_hammer.show_flying();
    complex2* f = g_hammer.flying.model;
    if (f) {
        f->set_anim(0, 0);
        f->set_frame(0);
        f->set_speed(1.0f);
        f->set_position(rx, ry, rz);
        f->set_rotation(0, a.angle_y, 0);
    }
    g_hammer.sync_shadows();
    // Only a forced release hides the arrow here; after a player's release it stays until
    // attempt_over or place() hides it.
    if (forced && g_arrow) g_arrow->set_visible(0);
    g_clock = 0;
    g_distance = 0;
    g_falling = 0;
    g_landed = 0;
    g_elevation = g_angulo;
    g_speed = throw_core::throw_speed(g_fuerza, false, kFoulShare);
    // The tilt and the start point are copied because the athlete goes on moving through the
    // follow-through while the arc is computed from these values.
    g_tilt = a.angle_x;
    g_x0 = rx, g_y0 = ry, g_z0 = rz;
    cam_focus = {a.x, a.y, a.z};
    g_attempt_state = 5;
    g_camera_mode = 26;
    g_thrown = 1;
    // both bounds held as doubles, for the forced release too
    const bool fair = g_released && throw_core::sector_fair(g_direction, false);
    // A forced release never sets g_released, so it is a foul even when the heading lies inside
    // the sector.
    if (fair) {
        throw_core::release_cheer(kCheerShare, true);
        throw_core::throw_fair_marker();
    } else {
        throw_core::throw_foul(g_foul_text);
        // A foul discards the player's angle and speed set above: the elevation becomes a constant
        // and the speed is worked out again with the foul flag.
        g_elevation = throw_core::kFoulElevation;
        g_speed = throw_core::throw_speed(g_fuerza, true, kFoulShare);
    }
}

// Ends the flight. The only caller, martillo_Flight, has already returned if the flying model is
// null, so s can be used unchecked. Moving to state 6 keeps this from running twice for one throw.
void land() {
    complex2* s = g_hammer.flying.model;
    for (complex2* o : {g_hammer.flying.model, g_hammer.flying.shadow})
        if (o) {
            o->set_anim(1, 0);
            o->set_frame(0);
            o->set_speed(1.0f);
        }
    if (Bitmap3d* b = g_splash[0]) {
        b->set_position(s->x, 0, s->z);
        b->set_visible(1);
        b->set_frame(0);
    }
    g_landed = 1;
    g_attempt_state = 6;
    // The judge's timer has to start from zero before state 6 begins calling judge_measure.
    throw_core::g_judge.timer = 0;
    debug_log("vale nuevo mivpart:%f con intento :%d:", static_cast<double>(throw_core::throw_mark(g_distance, g_foul != 0)),
              g_attempt);
    // the judge walks out to any long throw, fair or not
    if (g_distance >= kJudgeFrom && !tutorial_mode)
        throw_core::judge_at_landing(-300, -200);
    else
        throw_core::judge_hide();
    throw_core::landing_sample(g_distance, kLandingBeyond);
}

// The flying hammer's clip: still at its frame 69, the recording ends at the
// landing clip's frame 10.
void flying_clip() {
    complex2* f = g_hammer.flying.model;
    if (!f) return;
    const int fr = static_cast<int>(f->frame);
    // The frame is truncated, so 69.4 counts as 69. This test does not ask for g_landed: a flight
    // clip that gets this far is stilled too, and land() sets the speed back to 1.
    if (fr == kLandingStill) set_flying(0);
    if (g_landed && fr == kRecordStop) g_recording = 0;
    // a short clip never reaches the frames above: its last frame does as well
    if (g_landed && fr >= f->frame_count() - 1) {
        set_flying(0);
        g_recording = 0;
    }
}

// Stops the athlete at the end of the follow-through. Stepping to kFollowFrame + 1 makes the test
// fail on later calls, so the stop happens once. The camera changes only during the flight, which
// leaves alone whatever mode is in use after the landing.
void hold_follow_through() {
    complex2& a = *g_scene.athlete;
    if (static_cast<int>(a.frame) == kFollowFrame) {
        a.set_frame(kFollowFrame + 1);
        a.set_speed(0);
        if (g_scene.twin) g_scene.twin->set_speed(0);
        if (g_attempt_state == 5) g_camera_mode = 21;
    }
}

// ---------------------------------------------------------------- hooks

void load_scenery() {
    pack* p = g_scene.event_pack;
    g_hand_anims = new animlib();
    g_hand_anims->load_base(k_hand_clips[0], p);
    // The loop starts at 1 because entry 0 was the base; entries 1 and 2 become animations 0 and
    // 1.
    for (int i = 1; i < 3; ++i) g_hand_anims->add_anim(k_hand_clips[i], p, 1);
    g_flying_anims = new animlib();
    g_flying_anims->load_base(k_flying_clips[0], p);
    for (int i = 1; i < 3; ++i) g_flying_anims->add_anim(k_flying_clips[i], p, 1);
    g_flying_anims->root_to_deltas(1);
    g_cage = new complex2("lanzdis.o3d", p, 10);
    sys->add_object(g_cage);
    g_hammer.in_hand.shadow = new complex2("martillo.o3d", p, 129);
    g_hammer.flying.shadow = new complex2("martcaes.o3d", p, 10);
    g_hammer.in_hand.model = new complex2("martillo.o3d", p, 10);
    g_hammer.flying.model = new complex2("martcaes.o3d", p, 10);
    for (complex2* o : {g_hammer.in_hand.model, g_hammer.in_hand.shadow}) {
        o->set_animlib(g_hand_anims);
        o->set_anim(0, 0);
    }
    for (complex2* o : {g_hammer.flying.model, g_hammer.flying.shadow}) {
        o->set_animlib(g_flying_anims);
        o->set_anim(0, 0);
    }
    g_hammer.add_to_scene();
    g_hammer.show_in_hand();
    throw_core::load_splashes(p, g_splash);
    g_arrow = throw_core::load_arrow(p);
    const char* const figure = "pistmart.o3d";
    throw_core::load_figures(&figure, 1, &g_figure);
}

void free_scenery() {
    // The models go before the animation libraries they were given. Clearing the library pointers
    // afterwards makes a second delete harmless.
    g_hammer.free_all();
    throw_core::free_objects({&g_cage, &g_figure});
    throw_core::free_objects({&g_splash[0], &g_splash[1], &g_arrow});
    delete g_hand_anims;
    delete g_flying_anims;
    g_hand_anims = g_flying_anims = nullptr;
    g_cabeza = g_manod = -1;
}

// Puts the athlete, the hammer and the flags back to the start of an attempt. The speeds are first
// set to 0 and end at 1, so the clips are running when it returns.
void place() {
    complex2& a = *g_scene.athlete;
    if (g_cabeza < 0) g_cabeza = a.get_subobj_index("CABEZA");
    if (g_manod < 0) g_manod = a.get_subobj_index("MANOD");
    debug_log("LANZ. martillo");
    g_released = 0;
    g_thrown = 0;
    g_net = 0;
    g_landed = 0;
    g_foul = 0;
    g_joy_angle = 0;
    g_camera_mode = 25;
    for (complex2* o : {g_scene.athlete, g_scene.twin})
        if (o) o->set_speed(0);
    for (complex2* o : {g_hammer.in_hand.model, g_hammer.in_hand.shadow})
        if (o) {
            o->set_anim(0, 0);
            o->set_speed(0);
        }
    // The start depends on the root motion scale so that x plus 4044 times the scale is the same
    // for every athlete: scale 1 gives -6520, scale 0.5 gives -4498, and both add up to -2476.
    a.set_position(2014.0f - a.root_motion_scale * 4044.0f - 4490.0f, 0, kStartZ);
    a.set_rotation(0, 1.5708f, 0);
    a.last_motion_frame = -1;
    if (complex2* h = g_hammer.in_hand.model) {
        // The hammer shares the athlete's origin and heading; its own clip, played in step with
        // the athlete's, keeps it in the hands.
        h->set_position(a.x, a.y, a.z);
        h->set_rotation(0, 1.5708f, 0);
    }
    for (complex2* o : {g_hammer.flying.model, g_hammer.flying.shadow})
        if (o) {
            o->set_anim(0, 0);
            o->set_speed(0);
        }
    for (complex2* o : {g_scene.athlete, g_scene.twin, g_hammer.in_hand.model, g_hammer.in_hand.shadow})
        if (o) o->set_speed(1.0f);
    g_hammer.show_in_hand();
    g_hammer.sync_shadows();
    throw_core::clear_splashes(g_splash, 2);
    if (g_arrow) g_arrow->set_visible(0);
    throw_core::camera_reset();
    throw_core::judge_ready();
}

complex2* camera_target() {
    // The judge is followed only in live play. Otherwise the flying hammer is the target in states
    // 5 and 6, and the athlete at all other times.
    if (g_camera_mode == 43 && g_scene.judge && g_live) return g_scene.judge;
    if ((g_attempt_state == 5 || g_attempt_state == 6) && g_hammer.flying.model) return g_hammer.flying.model;
    return g_scene.athlete;
}

void attempt_over() {
    if (!g_foul && g_thrown) show_mark();
    g_camera_mode = 25;
    throw_core::clear_splashes(g_splash, 2);
    if (g_arrow) g_arrow->set_visible(0);
    set_flying(0);
    for (complex2* o : {g_scene.athlete, g_scene.twin, g_hammer.in_hand.model, g_hammer.in_hand.shadow})
        if (o) o->set_frame(0);
    // place() computes the athlete's start from this scale, so a value left over here would shift
    // the next start.
    for (complex2* o : {g_scene.athlete, g_hammer.flying.model, g_hammer.in_hand.model, g_hammer.in_hand.shadow})
        if (o) o->root_motion_scale = 1;
    for (complex2* o : {g_hammer.in_hand.model, g_hammer.in_hand.shadow})
        if (o) o->set_speed(0);
    g_hammer.show_in_hand();
    g_thrown = 0;
}

// Packs the current frame into a record. If no hammer is shown its fields stay zero.
void capture(uint8_t* out) {
    martillo_frame f{};
    const complex2& a = *g_scene.athlete;
    f.anim = static_cast<int16_t>(a.current_anim);
    f.frame = static_cast<int16_t>(a.frame);
    f.x = a.x, f.z = a.z;
    f.state = g_attempt_state;
    // The judge's view, 43, is stored as 21, because apply accepts only the modes in
    // camera_of_event and would turn 43 into 25.
    f.camera = g_camera_mode == 43 ? 21 : g_camera_mode;
    const complex2* h = g_hammer.shown();
    f.which = g_hammer.flying_shown ? 1 : 0;
    if (h) {
        f.hammer_x = h->x, f.hammer_y = h->y, f.hammer_z = h->z;
        f.hammer_rx = h->angle_x, f.hammer_ry = h->angle_y, f.hammer_rz = h->angle_z;
        f.hammer_frame = h->frame;
        f.hammer_anim = h->current_anim;
    }
    f.cam_x = cam_script[0], f.cam_z = cam_script[2];
    f.landing_x = cam_landing_x, f.landing_z = cam_landing_z;
    write_frame(f, out);
}

// The modes this event sets itself: 25 at the start, 26 at the release and 21 after the
// follow-through.
bool camera_of_event(int mode) { return mode == 21 || mode == 25 || mode == 26; }

// Rebuilds the scene from a record. The numbers may come from a file, so floats pass through
// sane(), and the camera mode, the hammer's animation and its frame are brought into range before
// use.
void apply(const uint8_t* in) {
    const martillo_frame f = read_frame(in);
    throw_core::apply_athlete(f.anim, f.frame, f.x, f.z, 0);
    g_attempt_state = f.state;
    g_camera_mode = camera_of_event(f.camera) ? f.camera : 25;
    cam_script[0] = throw_core::sane(f.cam_x);
    cam_script[2] = throw_core::sane(f.cam_z);
    cam_landing_x = throw_core::sane(f.landing_x);
    cam_landing_z = throw_core::sane(f.landing_z);
    const bool flying = f.which == 1;
    if (flying)
        g_hammer.show_flying();
    else
        g_hammer.show_in_hand();
    complex2* h = flying ? g_hammer.flying.model : g_hammer.in_hand.model;
    complex2* hs = flying ? g_hammer.flying.shadow : g_hammer.in_hand.shadow;
    if (flying) debug_log("pasa7b");
    const animlib* lib = flying ? g_flying_anims : g_hand_anims;
    for (complex2* o : {h, hs}) {
        if (!o) continue;
        const int hc = lib ? lib->anim_count() : 2;
        // With two animations, 0 and 1 are kept, while -1 or 5 becomes 1.
        const int ha = f.hammer_anim < 0 || f.hammer_anim >= hc ? 1 : f.hammer_anim;
        if (o->current_anim != ha) o->set_anim(ha, 0);
        // Speed 0 leaves the record alone to choose the frame, so the clip does not run on between
        // records.
        o->set_speed(0);
        o->set_frame(throw_core::clamp_frame(f.hammer_frame, *o));
        o->set_position(throw_core::sane(f.hammer_x), throw_core::sane(f.hammer_y), throw_core::sane(f.hammer_z));
        o->set_rotation(throw_core::sane(f.hammer_rx), throw_core::sane(f.hammer_ry), throw_core::sane(f.hammer_rz));
    }
    if (flying) debug_log("pasa8b");
}

// Refuses a record if one of its floats is out of bounds. The integers are not examined here.
bool valid(const uint8_t* in, int) {
    const martillo_frame f = read_frame(in);
    for (float v : {f.x, f.z, f.hammer_x, f.hammer_y, f.hammer_z, f.hammer_rx, f.hammer_ry, f.hammer_rz, f.hammer_frame,
                    f.cam_x, f.cam_z, f.landing_x, f.landing_z})
        if (!replay_value_sane(v)) return false;
    return true;
}

void viewer_extras(int viewer) {
    if (viewer && !g_live) {
        throw_core::judge_hide();
        if (g_arrow) g_arrow->set_visible(0);
    }
}

void prepare_anims() {}

// The fields are filled by position, so their order must follow attempt_event. The 72 is the
// number of bytes write_frame produces, and 12 is also the slot used in register_hammer_module.
const attempt_event k_hammer = {
    "martillo", 12, "martillo.dat", "MARTILLO", "MARTILLO", 2, 72, kCap, -1, 2, 130.0f, 0.0f, 0, 0, "%.2fm", 51,
    k_athlete_clips, 3, nullptr, 0,
    load_scenery, free_scenery, place, martillo_Step, capture, apply, valid, viewer_extras,
    &k_throw_family, "LONGJUMP", 1, 1, 0, 1, nullptr, prepare_anims, camera_target, attempt_over,
};

}  // namespace

// These four hand out pointers still owned by g_hammer, so callers must not keep them past
// free_scenery.
complex2* hand_hammer() { return g_hammer.in_hand.model; }
complex2* flying_hammer() { return g_hammer.flying.model; }
complex2* hand_shadow() { return g_hammer.in_hand.shadow; }
complex2* flying_shadow() { return g_hammer.flying.shadow; }

// ---------------------------------------------------------------- records

void write_frame(const martillo_frame& f, uint8_t* out) {
    // Writes 72 bytes: two 16-bit values, then seventeen 32-bit ones. The state begins at byte 12,
    // the hammer's floats at 20, its animation at 48 and the camera's at 56. The order must stay
    // the same as in read_frame, or old replays read wrongly.
    uint8_t* p = out;
    put16(p, f.anim);
    put16(p, f.frame);
    putf(p, f.x);
    putf(p, f.z);
    put32(p, f.state);
    put32(p, f.camera);
    for (float v : {f.hammer_x, f.hammer_y, f.hammer_z, f.hammer_rx, f.hammer_ry, f.hammer_rz, f.hammer_frame}) putf(p, v);
    put32(p, f.hammer_anim);
    put32(p, f.which);
    for (float v : {f.cam_x, f.cam_z, f.landing_x, f.landing_z}) putf(p, v);
}

martillo_frame read_frame(const uint8_t* in) {
    // One statement per field, because each read moves p on and the order of the reads decides
    // which bytes a field gets.
    const uint8_t* p = in;
    martillo_frame f{};
    f.anim = get16(p);
    f.frame = get16(p);
    f.x = getf(p);
    f.z = getf(p);
    f.state = get32(p);
    f.camera = get32(p);
    f.hammer_x = getf(p);
    f.hammer_y = getf(p);
    f.hammer_z = getf(p);
    f.hammer_rx = getf(p);
    f.hammer_ry = getf(p);
    f.hammer_rz = getf(p);
    f.hammer_frame = getf(p);
    f.hammer_anim = get32(p);
    f.which = get32(p);
    f.cam_x = getf(p);
    f.cam_z = getf(p);
    f.landing_x = getf(p);
    f.landing_z = getf(p);
    return f;
}

// ---------------------------------------------------------------- the states

void martillo_Release() {
    if (throw_core::throw_release_input()) {
        // Must be set before release(), which decides between fair and foul from it.
        g_released = 1;
        debug_log("ivelocidad es:%f", static_cast<double>(g_fuerza));
        release(false);
    }
}

// Works out the position afresh from the time since release instead of adding up steps, so uneven
// frames do not bend the arc. The clock moves on near the end, so the first call draws the hammer
// at time 0.
void martillo_Flight() {
    complex2* s = g_hammer.flying.model;
    if (!s) return;
    const complex2& a = *g_scene.athlete;
    const float t = g_clock * 0.001f, v = g_speed * 0.01f;
    const throw_core::arc_point arc = throw_core::flight_arc(t, v, g_elevation, g_y0);
    if (!g_net) throw_core::arc_position(g_x0, g_z0, g_direction, 1.57f, arc.d, g_tilt, &s->x, &s->z);
    s->angle_y = std::fmod(s->angle_y + kSpin, 6.283f);
    // Ground distance from the athlete's current position, height left out: 300 in x and 400 in z
    // give 500.
    g_distance = std::sqrt((s->z - a.z) * (s->z - a.z) + (s->x - a.x) * (s->x - a.x));
    cam_landing_x = s->x;
    cam_landing_z = s->z;
    // Booked on every flight frame, so the last call before land() leaves the final mark.
    throw_core::book_mark(g_distance, g_foul != 0);
    g_falling = arc.up < arc.down ? 1 : 0;
    s->angle_x = throw_core::follow_tilt(arc.up, arc.down, v, g_elevation, 0);
    // the head rests on the grass at the floor; a height that is no number has landed
    const float h = arc.height;
    s->y = std::isfinite(h) && h > kFloor ? h : kFloor;
    g_hammer.sync_shadows();
    g_clock += g_frame_delta;
    throw_core::hide_splashes(g_splash, 2);
    // Being at the floor is not enough, since the hammer could start there while still rising; it
    // must also be falling. A height that is not finite was put on the floor above and lands at
    // once, which keeps the flight from running forever.
    if (s->y <= kFloor && (g_falling || !std::isfinite(h))) land();
}

// Call once a frame. Each case does its work and then may set the next state, which takes effect
// on the following call.
void martillo_Step() {
    complex2& a = *g_scene.athlete;
    switch (g_attempt_state) {
    case 0:
        if (g_estadio > 0)
            throw_core::play_sample(throw_common_samples[0]);
        else
            throw_core::play_sample(throw_common_samples[1], 1);
        for (complex2* o : {g_scene.athlete, g_scene.twin}) {
            o->set_anim(1, 0);
            o->set_frame(0);
        }
        g_net = 0;
        g_foul = 0;
        if (g_arrow) g_arrow->set_visible(0);
        if (g_attempt == 1) {
            for (complex2* o : {g_scene.athlete, g_scene.twin, g_hammer.in_hand.model, g_hammer.in_hand.shadow})
                if (o) o->set_speed(1.0f);
            g_camera_mode = 25;
        } else {
            // Attempts other than the first go through the full setup, and the throw clip is then
            // started again from frame 0 whatever the setup left playing.
            martillo_Inicializa();
            for (complex2* o : {g_scene.athlete, g_scene.twin}) {
                o->set_anim(1, 0);
                o->set_frame(0);
            }
        }
        if (!tutorial_mode && g_attempt >= 1 && g_attempt <= 3) {
            show_picture(g_scene.spr_attempt[g_attempt - 1], 1);
            if (g_estadio > 0) throw_core::play_sample(throw_samples[g_attempt - 1]);
        }
        g_needle_angle = 0;
        g_attempt_state = 2;
        break;
    case 2:
        for (complex2* o : {g_hammer.in_hand.model, g_hammer.in_hand.shadow})
            if (o) {
                // Only the change of clip copies the athlete's frame; from then on both run at
                // speed 1 and stay together.
                if (o->current_anim != 1) {
                    o->set_anim(1, 0);
                    o->set_frame(a.frame);
                }
                o->set_speed(1.0f);
            }
        for (complex2* o : {g_scene.athlete, g_scene.twin})
            if (o) o->set_speed(1.0f);
        g_hammer.sync_shadows();
        // Frames advance by fractions and can step over an exact value, hence >= here and in the
        // two states that follow.
        if (a.frame >= kTurnsStart) {
            if (g_estadio > 0) throw_core::play_sample(throw_common_samples[1], 1);
            g_camera_mode = 25;
            for (int k = 0; k < 3; ++k) show_picture(g_scene.spr_attempt[k], 0);
            g_attempt_state = 3;
        }
        break;
    case 3:
        update_power_meter();
        g_hammer.sync_shadows();
        if (a.frame >= kPowerEnd) {
            if (g_radar) g_radar->show(0);
            if (g_arrow) g_arrow->set_visible(1);
            g_attempt_state = 4;
        }
        break;
    case 4:
        g_hammer.sync_shadows();
        update_direction();
        if (g_arrow) {
            // Stands the arrow 120 units from the athlete along the heading; z is subtracted
            // because the heading's z runs opposite to the world's.
            g_arrow->set_position(a.x + g_dir_x * 120, 5, a.z - g_dir_z * 120);
            g_arrow->angle_x = -1.5708f, g_arrow->angle_y = 0, g_arrow->angle_z = g_direction - 3.1415f;
        }
        martillo_Release();
        // The state is tested again because martillo_Release may just have thrown and moved it to
        // 5; without the test the forced release would throw a second time.
        if (g_attempt_state == 4 && a.frame >= kReleaseFrame) release(true);
        break;
    case 5:
        hold_follow_through();
        martillo_Flight();
        flying_clip();
        // martillo_Flight may have landed the hammer in this same call, so the state is tested
        // again. Only fouls can meet the net, and the sample plays on the first hit alone, as
        // g_net is still 0 then.
        if (g_attempt_state == 5 && g_foul && throw_core::net_hit(g_distance, g_direction, kNetBeyond)) {
            if (!g_net) throw_core::play_sample(throw_common_samples[2]);
            g_net = 1;
        }
        break;
    case 6:
    case 7:
        hold_follow_through();
        throw_core::hide_splashes(g_splash, 2);
        flying_clip();
        g_hammer.sync_shadows();
        // State 7 keeps the clips and splashes going but no longer runs the judge's measuring.
        if (g_attempt_state == 6)
            throw_core::judge_measure(kJudgeStop, g_event->reaction_slot, g_event->reaction_variant, show_mark);
        break;
    default:
        break;
    }
    throw_core::judge_follow(g_hammer.shown());
}

// ---------------------------------------------------------------- entry points

int Initmartillo() { return attempt_init(k_hammer); }
// Only Initmartillo names k_hammer; the wrappers below pass no event, so they rely on it having
// run first.
int Loopmartillo() { return attempt_loop(); }
void Endmartillo() { attempt_end(); }
void martillo_LoadIni() { attempt_load_ini(); }
void martillo_Inicializa() { attempt_setup(); }
void martillo_ResultsTable() { attempt_results_table(); }
void martillo_HudPanels() { attempt_hud_panels(); }
void martillo_TitlePanel() { attempt_title_panel(); }
void martillo_SaveReplay() { attempt_save_replay(); }

void register_hammer_module() { event_inits[12] = Initmartillo; }

}  // namespace martillo
