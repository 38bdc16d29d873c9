/*
 * Runs the pole vault's attempts on the shared attempt skeleton and the bar jumps' helpers.
 * pertiga_Step works through the states: set-up (0), height choice and run (2), plant and swing
 * (3, 4), rise (5) and clearance (6), with a branch to the refusal (9) when the power does not
 * reach the bar. The athlete's clip frame times most of these changes, and the poles, mats and
 * camera are switched to match. g_pole names the pole pair in use, so pole_speed and place_pole
 * must follow the swap they belong to. capture and apply record and restore the scene for the
 * replay.
 */
#include "events/attempts/pole_vault.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/debug_log.h"
#include "engine/core/sys.h"
#include "engine/files/pack.h"
#include "engine/input/input.h"
#include "engine/scene/complex2.h"
#include "engine/sound/sound.h"
#include "events/attempts/attempt_event.h"
#include "events/attempts/attempt_routines.h"
#include "events/attempts/attempt_state.h"
#include "events/attempts/bar_jumps.h"
#include "events/attempts/runway_jumps.h"
#include "events/common/event_camera.h"
#include "events/common/event_launch.h"
#include "events/common/le_fields.h"
#include "events/common/radar.h"
#include "events/common/sound_banks.h"
#include "events/common/venue.h"
#include "events/races/race_state.h"
#include "game/competition.h"
#include "game/game_state.h"

namespace pertiga {

namespace {

using le_fields::get16;
using le_fields::get32;
using le_fields::getf;
using le_fields::put16;
using le_fields::put32;
using le_fields::putf;
using runway::play;
using runway::stop;

const bars::bar_spec k_bar = {kBarX, 10, 10, 450, 635, 320, 490};
constexpr float kBarZ = 4905.0f;
// Pitch of the finished turn over the bar, in radians; add_pitch stops here, and frame 421 sets it
// outright.
constexpr float kMaxPitch = 4.4506f;

struct pole_pair {
    complex2* body = nullptr;
    complex2* shadow = nullptr;
};
// Pair 0 is carried up to the release, pair 1 replaces it on a refusal, and pairs 2 and 3 are the
// loose poles that follow pairs 0 and 1. load_scenery creates all four and free_scenery deletes
// them.
pole_pair g_poles[4];
int g_pole = 0;  // the current pair
complex2* g_bar = nullptr;
complex2* g_uprights = nullptr;
complex2* g_mat = nullptr;          // "colchon.o3d"
complex2* g_mat_refused = nullptr;  // "colchon2.o3d"
int g_prompt_text = -1;
// Set once the player has used the arch input; without it a human knocks the bar at frame 393.
int32_t g_arched = 0;
int32_t g_landed = 0;
int32_t g_planted = 0;   // the plant test was made in this attempt
int32_t g_released = 0;  // the pole was let go

const char* const k_pole_files[4] = {"pertiga.o3d", "error.o3d", "animaper.o3d", "aniperma.o3d"};
const char* const k_athlete_clips[] = {"animatio.o3d", "animatio.o3d", "autoani.o3d", "anitioma.o3d"};
const char* const k_judge_clips[] = {"fajuez.o3d", "faan.o3d", "okan.o3d"};

void set_bar(float y) {
    if (g_bar) g_bar->y = y;
    if (g_uprights) g_uprights->y = y;
}
float bar_y() { return g_bar ? g_bar->y : bars::g_height; }

// 0: the vaulting mat, 1: the mat of a refusal.
void show_mat(int which, float frame, float speed) {
    complex2* on = which ? g_mat_refused : g_mat;
    complex2* off = which ? g_mat : g_mat_refused;
    if (on) {
        on->set_visible(1);
        on->set_frame(frame);
        on->set_speed(speed);
    }
    if (off) {
        off->set_visible(0);
        off->set_speed(0);
    }
}

complex2* pole() { return g_poles[g_pole].body; }

void pole_speed(float s) {
    for (complex2* o : {g_poles[g_pole].body, g_poles[g_pole].shadow})
        if (o) o->set_speed(s);
}

void both_speed(float s) {
    g_scene.athlete->set_speed(s);
    g_scene.twin->set_speed(s);
    pole_speed(s);
}

void swap_to(int pair, float frame) {
    if (pair < 0 || pair > 3) return;
    // pertiga_SwapModels gives the new pair the athlete's position and the old pole's frame; the
    // frame is then overwritten here, and callers with a loose pole go on to place_pole.
    pertiga_SwapModels(g_poles[pair].body, g_poles[pair].shadow);
    for (complex2* o : {g_poles[pair].body, g_poles[pair].shadow})
        if (o) o->set_frame(frame);
}

void place_pole(float x, float y, float z) {
    for (complex2* o : {g_poles[g_pole].body, g_poles[g_pole].shadow})
        if (o) o->set_position(x, y, z);
}

// Poles 0 and 1 in the left hand (once each: a set-up after the release
// hands them back).
void attach_poles() {
    complex2& a = *g_scene.athlete;
    for (int k = 0; k < 2; ++k)
        for (complex2* o : {g_poles[k].body, g_poles[k].shadow})
            if (o) {
                a.detach(o);
                a.attach(o, "MANOI");
            }
}

bool human() { return !g_cpu_plays; }

using bars::pitch;
using bars::set_pitch;
void add_pitch(float step) { set_pitch(std::fmin(kMaxPitch, pitch() + (std::isfinite(step) ? step : 0.0f))); }

void knock() {
    bars::g_bar_knocked = 1;
    g_foul = 1;
    // The rest of the turn is spread evenly over the frames left up to 419, so a vaulter who hits
    // the bar still turns all the way over.
    bars::g_arch_step = arch_step(pitch(), static_cast<int>(g_scene.athlete->frame));
}

void arch_control(int f) {
    // After a foul the turn runs on by g_arch_step, and the computer's vaulter gets his turn after
    // frame 400, so neither reads the input.
    if (g_foul || !human()) return;
    if (bars::arch_input()) {
        runway::raise_angle();
        g_arched = 1;
    }
    set_pitch(g_angulo);
    (void)f;
}

void state_setup() {
    bars::start_sound();
    pertiga_Inicializa();
    both_speed(1.0f);
    set_bar(bars::g_height);
    bars::show_height(bars::g_height);
    if (g_attempt >= 1 && g_attempt <= 3 && g_scene.spr_attempt[g_attempt - 1] >= 0)
        sys->show_sprite(g_scene.spr_attempt[g_attempt - 1], 1);
    if (g_estadio > 0 && g_attempt >= 1 && g_attempt <= 3) play(jump_samples[g_attempt - 1]);
    if (!bars::g_choice_open) g_camera_mode = 38;
    g_needle_angle = 0;
    g_attempt_state = 2;
}

void state_choice_and_run() {
    complex2& a = *g_scene.athlete;
    // While the height is being chosen, athlete and pole stand still and the bar follows the
    // choice; the return holds the attempt in state 2.
    if (bars::g_choice_open) {
        both_speed(0);
        g_camera_mode = 58;
        bars::choice_frame(k_bar);
        set_bar(bars::g_height);
        return;
    }
    both_speed(1.0f);
    g_camera_mode = 38;
    if (a.frame >= 172) {
        g_camera_mode = 33;
        g_attempt_state = 3;
    }
}

void plant() {
    complex2& a = *g_scene.athlete;
    g_planted = 1;
    g_camera_mode = 34;
    a.set_scale(1, 1, 1);
    // With team_sex 1 and power 0.5 the reach is 550: a bar at 550 is attempted, one at 560 is
    // refused. The power is final here, because state 4 stops updating the meter at frame 345.
    const float r = reach(g_fuerza, team_sex);
    debug_log("pertiga alcance %f altura %f", static_cast<double>(r), static_cast<double>(bar_y()));
    if (r >= bar_y()) {
        show_mat(0, 345, 1.0f);
        return;
    }
    g_foul = 1;
    const float f = a.frame;
    // Animation 2 takes over at the frame the first clip had reached, so athlete and twin change
    // clips without going back to the start.
    a.set_anim(2, 0);
    a.set_frame(f);
    g_scene.twin->set_anim(2, 0);
    g_scene.twin->set_frame(f);
    swap_to(1, 345);
    pole_speed(1.0f);
    g_attempt_state = 9;
    bars::show_verdict();
    show_mat(1, 345, 1.0f);
    if (g_estadio > 0) {
        play(jump_common_samples[1]);
        stop(jump_common_samples[2]);
        play(jump_samples[std::rand() % 2 ? 6 : 7]);
    }
}

void release() {
    complex2& a = *g_scene.athlete;
    g_released = 1;
    debug_log("PUNTO2");
    play(jump_common_samples[5]);
    // Detach first: swap_to changes g_pole, and the pair left in the hand could then no longer be
    // found through it.
    a.detach(g_poles[g_pole].body);
    a.detach(g_poles[g_pole].shadow);
    swap_to(2, 378);
    // The loose pole plays from a fixed place on the field. The swap has just put it at the
    // athlete's position, so this must come after.
    place_pole(-3357.32f, 5, 4883.8647f);
    pole_speed(1.0f);
}

void state_plant_and_swing() {
    const int f = static_cast<int>(g_scene.athlete->frame);
    if (f < 345) update_jump_power_meter();
    if (f >= 345 && !g_planted) {
        plant();
        // A refusal has already set state 9 and swapped the pole, so the release must not follow.
        if (g_attempt_state == 9) return;
    }
    if (f >= 378 && !g_released) release();
    if (f >= 388) {
        if (g_estadio > 0) play(jump_common_samples[1]);
        stop(jump_common_samples[2]);
        g_attempt_state = 5;
    }
}

void state_rise() {
    const int f = static_cast<int>(g_scene.athlete->frame);
    if (f >= 382) arch_control(f);
    // A player who has not arched by frame 393 takes the bar down even without touching it.
    if (f == 393 && !g_arched && !bars::g_bar_knocked && human()) knock();
    if (bars::g_bar_knocked) set_bar(bars::bar_fall(bar_y(), 10, 110));
    if (!g_foul && human() && pertiga_BarContact()) knock();
    // arch_control does nothing after a foul, so the turn is carried on from here.
    if (g_foul) add_pitch(bars::g_arch_step);
    if (f >= 394) {
        g_camera_mode = 35;
        g_attempt_state = 6;
    }
}

void state_clearance() {
    complex2& a = *g_scene.athlete;
    const int f = static_cast<int>(a.frame);
    bars::foul_sound();
    if (f < 400) arch_control(f);
    // At frame 400 the player's control ends and what is left of the turn is split into 19 steps;
    // from a pitch of 1.0 that is 3.45 / 19, about 0.18 a frame. The computer's vaulter makes his
    // whole turn this way.
    if (f == 400 && !g_foul) bars::g_arch_step = arch_step(pitch(), 400);
    if (f > 400 && !g_foul && !g_landed) add_pitch(bars::g_arch_step);
    if (!g_foul && human() && pertiga_BarContact()) knock();
    else if (g_foul && !g_landed) add_pitch(bars::g_arch_step);
    if (bars::g_bar_knocked) set_bar(bars::bar_fall(bar_y(), 10, 110));
    if (f > 420) {
        g_landed = 1;
        set_pitch(0);
    }
    if (f == 421) {
        // The block above has just set the pitch to 0; this overrides it, so frame 421 alone shows
        // the full turn and later frames stay at 0.
        set_pitch(kMaxPitch);
        if (!g_foul && g_estadio > 0) play(jump_samples[20]);
    }
    if (f >= 474) {
        pole_speed(0);
        if (g_mat) g_mat->set_speed(0);
        if (g_mat_refused) g_mat_refused->set_speed(0);
    }
    if (f >= kEndFrame) {
        a.set_speed(0);
        g_scene.twin->set_speed(0);
        // A knocked bar must have dropped to 125 or lower before the attempt is booked; until then
        // the athlete waits on his last frame.
        if (!bars::g_bar_knocked || bar_y() <= 125) {
            bars::book_mark();
            attempt_action_end();
        }
    }
    if (g_attempt_state == 6) bars::show_verdict();
}

void state_refused() {
    complex2& a = *g_scene.athlete;
    const int f = static_cast<int>(a.frame);
    // The test on g_pole makes the change happen once although later frames keep passing the first
    // test. Pole 3 is loose and gets its own fixed place.
    if (f >= 390 && g_pole != 3) {
        swap_to(3, 390);
        place_pole(-3310.4036f, 5, 4882.825f);
        pole_speed(1.0f);
    }
    if (f >= 471) {
        a.set_speed(0);
        g_scene.twin->set_speed(0);
        pole_speed(0);
        bars::book_mark();
        attempt_action_end();
    }
}

void load_scenery() {
    pack* p = g_scene.event_pack;
    g_bar = new complex2("liston.o3d", p, 10);
    g_uprights = new complex2("soporte.o3d", p, 10);
    g_mat = new complex2("colchon.o3d", p, 10);
    g_mat_refused = new complex2("colchon2.o3d", p, 10);
    for (complex2* o : {g_bar, g_uprights}) o->set_position(kBarX, 0, kBarZ);
    for (complex2* o : {g_mat, g_mat_refused}) {
        o->set_position(-4214.542f, 0, 4905.294f);
        o->set_rotation(0, -1.5708f, 0);
        o->set_speed(0);
    }
    g_mat_refused->set_visible(0);
    for (complex2* o : {g_bar, g_uprights, g_mat, g_mat_refused}) sys->add_object(o);
    for (int k = 0; k < 4; ++k) {
        g_poles[k].body = new complex2(k_pole_files[k], p, 10);
        g_poles[k].shadow = new complex2(k_pole_files[k], p, 129);
        g_poles[k].shadow->set_flag(64);
        for (complex2* o : {g_poles[k].body, g_poles[k].shadow}) {
            o->clear_root_motion();
            o->root_motion_scale = 1;
            o->set_visible(0);
            o->set_speed(0);
            sys->add_object(o);
        }
    }
    g_pole = 0;
    g_prompt_text = sys->add_text(328, 230, bars::g_prompt, 1, 8);
    bars::load_figures("pistper.o3d");
}

void free_scenery() {
    bars::free_figures();
    for (pole_pair& pp : g_poles)
        for (complex2** o : {&pp.body, &pp.shadow})
            if (*o) {
                // The athlete may still hold these poles, so they are taken off him before the
                // delete; he himself may already be gone.
                if (g_scene.athlete) g_scene.athlete->detach(*o);
                sys->remove_object(*o);
                delete *o;
                *o = nullptr;
            }
    for (complex2** o : {&g_bar, &g_uprights, &g_mat, &g_mat_refused})
        if (*o) {
            sys->remove_object(*o);
            delete *o;
            *o = nullptr;
        }
    g_pole = 0;
    g_prompt_text = -1;
}

void place() {
    complex2& a = *g_scene.athlete;
    stop(jump_samples[20]);
    g_arched = g_landed = g_planted = g_released = 0;
    if (bars::reset_attempt(k_bar)) {
        g_camera_mode = 58;
    } else {
        g_camera_mode = 38;
    }
    a.set_anim(0, 0);
    a.set_frame(0);
    g_scene.twin->set_anim(0, 0);
    g_scene.twin->set_frame(0);
    a.set_position(517.665f, 5, 4882.294f);
    a.set_rotation(0, 4.7123f, 0);
    a.set_scale(1, 1, 1);
    a.last_motion_frame = -1;
    attach_poles();
    // The order matters: swap_to puts pair 0 at the athlete's position, and place_pole then moves
    // it to its own z, 23 to the side of him.
    swap_to(0, 0);
    place_pole(517.665f, 5, 4905.294f);
    show_mat(0, 0, 0);
    g_angulo = 0;
    std::snprintf(g_angle_text, sizeof g_angle_text, "00");
    debug_log("posicionesant:%f %f %f", static_cast<double>(a.x), static_cast<double>(a.y), static_cast<double>(a.z));
    cam_script[0] = 0.43877676f;
    cam_script[1] = 107.0f;
    cam_script[2] = 0.0f;
    cam_rail = {0, 150, 0};
    cam_rail_count = 0;
    if (g_radar) {
        g_radar->set_angle(3.1415f);
        g_radar->set_offset(3.1415f);
    }
    bars::find_parts(a);
    set_bar(bars::g_height);
    debug_log("pertiga_Inicializa OK");
}

// The pole's shadow copies the pole, the pole moves after the athlete, the
// dial lies on the ground.
void frame_end() {
    complex2* b = g_poles[g_pole].body;
    complex2* s = g_poles[g_pole].shadow;
    if (b && s) {
        s->x = b->x, s->y = b->y, s->z = b->z;
        s->angle_x = b->angle_x, s->angle_y = b->angle_y, s->angle_z = b->angle_z;
        s->set_frame(b->frame);
    }
    // With g_live off the pole is not moved, so it stays where apply put it.
    if (b && g_live) b->move(0);
    if (g_radar && g_scene.athlete) g_radar->set_position(g_scene.athlete->x, 8, g_scene.athlete->z);
}

void capture(uint8_t* out) {
    const complex2& a = *g_scene.athlete;
    const complex2* p = pole();
    pertiga_frame f{};
    f.anim = static_cast<int16_t>(a.current_anim);
    f.frame = static_cast<int16_t>(a.frame);
    f.x = a.x, f.y = a.y, f.z = a.z;
    f.pitch = a.angle_x;
    f.state = g_attempt_state;
    f.camera = g_camera_mode;
    f.bar_y = bar_y();
    f.pole = g_pole;
    f.pole_anim = 0;
    f.pole_frame = static_cast<int16_t>(p ? p->frame : 0);
    f.pole_x = p ? p->x : 0, f.pole_y = p ? p->y : 0, f.pole_z = p ? p->z : 0;
    const bool refused = g_mat_refused && g_mat_refused->visible;
    f.mat_refused = refused ? 1 : 0;
    const complex2* m = refused ? g_mat_refused : g_mat;
    f.mat_frame = m ? m->frame : 0;
    write_frame(f, out);
}

using bars::sane;

bool known_camera(int32_t c) { return c == 33 || c == 34 || c == 35 || c == 38 || c == 58; }

void apply(const uint8_t* in) {
    const pertiga_frame f = read_frame(in);
    complex2& a = *g_scene.athlete;
    // The list has one name more than there are animation rows, so four names allow rows 0 to 2;
    // row 2 is the refusal.
    const int rows = static_cast<int>(sizeof k_athlete_clips / sizeof k_athlete_clips[0]) - 1;
    const int row = f.anim >= 0 && f.anim < rows ? f.anim : 0;
    if (a.current_anim != row) {
        a.set_anim(row, 0);
        g_scene.twin->set_anim(row, 0);
    }
    a.set_speed(0);
    a.set_frame(static_cast<float>(f.frame < 0 ? 0 : f.frame));
    a.x = sane(f.x), a.y = sane(f.y), a.z = sane(f.z);
    const float p = sane(f.pitch);
    set_pitch(std::fabs(p) <= 6.2832f ? p : 0.0f);
    // States 1 and 8 have no case in pertiga_Step, so they are not taken from a record.
    if (f.state >= 0 && f.state <= 9 && f.state != 1 && f.state != 8) g_attempt_state = f.state;
    if (known_camera(f.camera)) g_camera_mode = f.camera;
    set_bar(sane(f.bar_y));
    const int pair = f.pole >= 0 && f.pole <= 3 ? f.pole : 0;
    // Swap before the loop: the loop works on g_pole, and its set_position overrides the athlete's
    // position given by the swap.
    if (pair != g_pole) pertiga_SwapModels(g_poles[pair].body, g_poles[pair].shadow);
    for (complex2* o : {g_poles[g_pole].body, g_poles[g_pole].shadow})
        if (o) {
            o->set_speed(0);
            o->set_frame(static_cast<float>(f.pole_frame < 0 ? 0 : f.pole_frame));
            o->set_position(sane(f.pole_x), sane(f.pole_y), sane(f.pole_z));
        }
    const float mf = sane(f.mat_frame);
    show_mat(f.mat_refused == 1 ? 1 : 0, mf < 0 ? 0 : mf, 0);
}

attempt_event make_row() {
    attempt_event e = {
        "pertiga", 8, "pertiga.dat", "PERTIGA", "PERTIGA", 0, kRecordSize, kCap, 1, 0, 0.0f, 0.0f, 0, 1,
        "%.2fm", 51, k_athlete_clips, 4, k_judge_clips, 3,
        load_scenery, free_scenery, place, pertiga_Step, capture, apply, bars::any_record, bars::no_extras,
    };
    bars::fill_row(e);
    e.step_rows = 3;
    e.clap_below = 5;
    e.after_camera = 38;
    e.after_camera_cpu = 38;
    e.frame_end = frame_end;
    return e;
}
const attempt_event k_pole_vault = make_row();

}  // namespace

// Height reached, in the bar's units: power 0.5 gives 1.1 x 500 = 550 for sex 1 and 1.0 x 634 =
// 634 otherwise; a power of 1 gives 800 and 951.
float reach(float power, int sex) { return sex == 1 ? (power + 0.6f) * 500.0f : (power + 0.5f) * 634.0f; }

// Pitch to add per frame so that the turn is complete at frame 419: from 1.0 at frame 409, 3.45 /
// 10 is about 0.35. The constant for frame 400 is 1/19, the same as the division would give. From
// 419 on, all that is left is returned at once, which also avoids a division by zero.
float arch_step(float p, int frame) {
    if (!std::isfinite(p)) p = 0;
    const float left = 4.4505997f - p;
    if (frame == 400) return left * 0.05263158f;
    if (frame >= 419) return left;
    return left / static_cast<float>(419 - frame);
}

int current_pole() { return g_pole; }
complex2* pole_body(int pair) { return pair >= 0 && pair < 4 ? g_poles[pair].body : nullptr; }
complex2* pole_shadow(int pair) { return pair >= 0 && pair < 4 ? g_poles[pair].shadow : nullptr; }

void write_frame(const pertiga_frame& f, uint8_t* out) {
    uint8_t* p = out;
    put16(p, f.anim);
    put16(p, f.frame);
    putf(p, f.x);
    putf(p, f.y);
    putf(p, f.z);
    putf(p, f.pitch);
    put32(p, f.state);
    put32(p, f.camera);
    putf(p, f.bar_y);
    put32(p, f.pole);
    put16(p, f.pole_anim);
    put16(p, f.pole_frame);
    putf(p, f.pole_x);
    putf(p, f.pole_y);
    putf(p, f.pole_z);
    putf(p, f.mat_frame);
    put32(p, f.mat_refused);
}

pertiga_frame read_frame(const uint8_t* in) {
    const uint8_t* p = in;
    pertiga_frame f{};
    f.anim = get16(p);
    f.frame = get16(p);
    f.x = getf(p);
    f.y = getf(p);
    f.z = getf(p);
    f.pitch = getf(p);
    f.state = get32(p);
    f.camera = get32(p);
    f.bar_y = getf(p);
    f.pole = get32(p);
    f.pole_anim = get16(p);
    f.pole_frame = get16(p);
    f.pole_x = getf(p);
    f.pole_y = getf(p);
    f.pole_z = getf(p);
    f.mat_frame = getf(p);
    f.mat_refused = get32(p);
    return f;
}

// Makes the given pair current and shows it in place of the old one. It starts at the athlete's
// position and rotation and at the old pole's frame. The pair's number is found by comparing the
// body, so a null body, or one outside the four pairs, leaves g_pole unchanged.
void pertiga_SwapModels(complex2* body, complex2* shadow) {
    const complex2* a = g_scene.athlete;
    const complex2* old = g_poles[g_pole].body;
    const float frame = old ? old->frame : 0;
    for (complex2* o : {body, shadow})
        if (o) {
            if (a) {
                o->set_position(a->x, a->y, a->z);
                o->set_rotation(a->angle_x, a->angle_y, a->angle_z);
            }
            o->root_motion_scale = 1;
            o->set_frame(frame);
        }
    // The old pair is hidden before the new one is shown, so swapping a pair with itself leaves it
    // visible.
    if (g_poles[g_pole].body) g_poles[g_pole].body->set_visible(0);
    if (cfg_shadows && g_poles[g_pole].shadow) g_poles[g_pole].shadow->set_visible(0);
    for (int k = 0; k < 4; ++k)
        if (g_poles[k].body == body && body) g_pole = k;
    if (body) body->set_visible(1);
    if (cfg_shadows && shadow) shadow->set_visible(1);
}

void pertiga_Step() {
    switch (g_attempt_state) {
    case 0:
        state_setup();
        break;
    case 2:
        state_choice_and_run();
        break;
    // State 3 lasts a single frame: it puts the attempt's sprite away between the run and the
    // plant, and still updates the meter so that the frame counts towards the power.
    case 3:
        if (g_estadio > 0) play(jump_common_samples[1]);
        update_jump_power_meter();
        if (g_attempt >= 1 && g_attempt <= 3 && g_scene.spr_attempt[g_attempt - 1] >= 0)
            sys->show_sprite(g_scene.spr_attempt[g_attempt - 1], 0);
        g_attempt_state = 4;
        break;
    case 4:
        state_plant_and_swing();
        break;
    case 5:
        state_rise();
        break;
    case 6:
        state_clearance();
        break;
    case 7:
        g_recording = 0;
        break;
    case 9:
        state_refused();
        break;
    default:
        break;
    }
}

// The bar's present height is used, not the chosen one, so contact is tested where the bar really
// is.
int pertiga_BarContact() { return bars::athlete_contact(k_bar, *g_scene.athlete, bar_y()); }

int Initpertiga() {
    // Old bar and pole state is cleared before attempt_init, which receives the hooks that use it.
    bars::reset();
    g_pole = 0;
    return attempt_init(k_pole_vault);
}
int Looppertiga() { return attempt_loop(); }
void Endpertiga() { attempt_end(); }
void pertiga_LoadIni() { attempt_load_ini(); }
void pertiga_Inicializa() { attempt_setup(); }
void pertiga_ResultsTable() { attempt_results_table(); }
void pertiga_HudPanels() { attempt_hud_panels(); }
void pertiga_TitlePanel() { attempt_title_panel(); }
void pertiga_SaveReplay() { attempt_save_replay(); }

void register_pole_vault_module() { event_inits[8] = Initpertiga; }

}  // namespace pertiga
