/*
 * Runs the long jump's attempts as a state machine on the shared attempt skeleton. k_long_jump
 * hands the skeleton this event's hooks, and SaltoL_Step advances one frame: the shared run-up
 * first, then the angle (6), the take-off (7), and either the flight (8) or the fall after a foul
 * (10). The power and angle gathered before the board become g_jump_factor, which scales the
 * flight clip, and the athlete's x at clip frame 50 gives the mark. capture and apply turn the
 * scene into 36-byte records and back for the replay.
 */
#include "events/attempts/long_jump.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/debug_log.h"
#include "engine/core/sys.h"
#include "engine/files/pack.h"
#include "engine/input/input.h"
#include "engine/scene/bitmap3d.h"
#include "engine/scene/complex2.h"
#include "engine/sound/sound.h"
#include "events/attempts/attempt_event.h"
#include "events/attempts/attempt_routines.h"
#include "events/attempts/attempt_state.h"
#include "events/attempts/runway_jumps.h"
#include "events/common/le_fields.h"
#include "game/competition.h"
#include "events/common/event_camera.h"
#include "events/common/event_launch.h"
#include "game/game_state.h"
#include "events/common/hud.h"
#include "events/common/radar.h"
#include "events/common/reaction.h"
#include "events/common/sound_banks.h"
#include "events/common/venue.h"
#include "events/races/race_state.h"
#include "platform/random.h"

namespace saltol {

// Horizontal scale of the flight clip, set by take_off and used from clip frame 10 to 49; 0.35 is
// also the floor in jump_factor.
float g_jump_factor = 0.35f;
int32_t& g_meter_running = g_scene.meter_running;
int32_t g_angle_button = 0;
Bitmap3d*& g_splash = runway::g_splash;
Bitmap3d*& g_trough = runway::g_trough;

namespace {

// Set by the first step that sees clip frame 50, so the landing is booked once even if the clip
// stays on that frame for several steps. place clears it for the next attempt.
bool g_landed = false;

const char* const k_athlete_clips[] = {"antesal.o3d", "antesal.o3d", "antesal.o3d", "carrera.o3d",
                                       "ciclo.o3d",   "salto.o3d",   "saltonul.o3d"};
const char* const k_judge_clips[] = {"fajuez.o3d", "fajuez.o3d", "fajuez.o3d", "faan.o3d", "okan.o3d"};

// ---- little-endian fields ----
using le_fields::get16;
using le_fields::getf;
using le_fields::put16;
using le_fields::putf;

using runway::judge_anim;
using runway::my_mark;
using runway::play;
using runway::set_both;
using runway::set_marker;
using runway::stop;

const runway::runway_spec k_runway = {
    kBoard, kStartDistance, 112, 88, kFoulLine, 154.0f, kPitEdge, 0, "long678.o3d", 5, 10, update_power_meter,
    SaltoL_Inicializa,
};

void commit_foul() {
    runway::mark_foul();
    set_both(5);
    g_attempt_state = 10;
}

// The angle input of state 6; true while it is held.
bool angle_input() {
    const bool held = runway::angle_input();
    if (use_teclado == 0) g_angle_button = held ? 1 : 0;
    return held;
}

void raise_angle() { runway::raise_angle(); }

// Clears the foul flag and leaves the state at 7; SaltoL_Step sees that and runs state_take_off in
// the same frame, so the foul test uses the x at which the athlete left the ground.
void take_off(float factor) {
    g_jump_factor = factor;
    g_joy_angle = 0;
    g_foul = 0;
    if (g_radar) g_radar->show(0);
    g_attempt_state = 7;
}

void state_take_off() {
    set_both(4);
    if (g_estadio > 0) {
        play(jump_common_samples[1]);
        stop(jump_common_samples[2]);
    }
    // An overrun starts beyond 2014, which is past the foul line at 1976.28, so it always ends
    // here as a foul. A release at x = 1970 passes, one at 1980 does not.
    if (is_foul(g_scene.athlete->x)) {
        commit_foul();
        return;
    }
    set_marker(g_scene.bmp_valid);
    judge_anim(3);
    g_attempt_state = 8;
}

void state_flight() {
    complex2& a = *g_scene.athlete;
    if (g_scene.judge && g_scene.judge->frame >= 99) g_scene.judge->set_speed(0);
    if (g_splash && g_splash->frame > 17) g_splash->set_visible(0);
    const int f = static_cast<int>(a.frame);
    // Up to clip frame 49 the attempt's text follows the distance so far: x = 2514 is 500 past the
    // board, or 5 metres. Nothing is written until the athlete is past the board.
    if (f <= 49) {
        const float d = a.x - kBoard;
        if (!g_foul && d > 0) {
            char t[24];
            format_mark(t, sizeof t, "%.2fm", d * 0.01f);
            std::snprintf(attempt_text(g_attempt), 16, "%.15s", t);
        }
    }
    // The line is tested a second time at clip frame 7, so a jump that was valid at the take-off
    // can still turn into a foul.
    if (f == 7 && is_foul(a.x)) {
        commit_foul();
        return;
    }
    if (f == 12) {
        if (!g_foul && g_estadio > 0) play(jump_samples[3]);
        play(jump_common_samples[4]);
    }
    if (f >= 124) {
        attempt_action_end();
        return;
    }
    if (f > 49) {
        if (f == 50 && !g_landed) {
            g_landed = true;
            SaltoL_Landing();
        }
        a.set_scale(1, 1, 1);
        a.set_speed(1.0f);
        g_scene.twin->set_speed(1.0f);
        if (!g_camera_locked) g_camera_mode = 15;
    } else if (f > 9) {
        a.set_scale(g_jump_factor, 1, g_jump_factor);
    }
}

void state_foul_fall() {
    complex2& a = *g_scene.athlete;
    if (g_splash && g_splash->frame > 17) g_splash->set_visible(0);
    const int f = static_cast<int>(a.frame);
    // Remembers the attempt whose cry was played, so a clip that stays on frame 12 for several
    // steps cries once; any other frame resets it.
    static int last_cry = -1;
    if (f == 12 && last_cry != g_attempt) {
        last_cry = g_attempt;
        if (g_estadio > 0) {
            // The remainder gives 4 to 9 and 9 is folded onto 8, so samples 4 to 8 can play and 8
            // comes up about twice as often: a random 11 gives 5 + 4 = 9, hence 8.
            int n = plat::random15() % 6 + 4;
            if (n == 9) n = 8;
            play(jump_samples[n]);
        }
    }
    if (f != 12) last_cry = -1;
    if (g_scene.judge && g_scene.judge->frame >= 99) g_scene.judge->set_speed(0);
    if (f >= 79) attempt_action_end();
}

}  // namespace

// ---------------------------------------------------------------- rules

float jump_factor(float angle, float power) {
    // sin(0.79) x 0.9 is about 0.64 and is kept; sin(0.3) x 1.0 is about 0.30 and becomes 0.35.
    // The finite test also turns a NaN, which the comparison alone would let through, into 0.35.
    const float f = std::sin(angle) * power;
    return f < 0.35f || !std::isfinite(f) ? 0.35f : f;
}

bool is_foul(float x) { return x > kFoulLine; }

float mark_from(float x, bool foul) {
    if (foul) return 0;
    const float m = (x - kBoard) * 0.01f;
    return m > 0 ? m : 0;  // a landing behind the board books nothing
}

int crowd_sample(float distance_cm) { return runway::crowd_sample(k_runway, distance_cm); }

float trough_window(float x) { return runway::trough_window(k_runway, x); }

int angle_display(float angle) { return static_cast<int>(std::trunc(angle * 28.6478f)); }

// The order and widths must match read_frame call for call. The spare field is written as 0
// whatever f.unused holds, so equal scenes give equal records.
void write_frame(const SaltoL_frame& f, uint8_t* out) {
    uint8_t* p = out;
    put16(p, f.anim);
    put16(p, f.frame);
    putf(p, f.x);
    putf(p, f.z);
    put16(p, f.splash_visible);
    put16(p, f.splash_frame);
    putf(p, f.splash_x);
    putf(p, f.splash_z);
    put16(p, f.mark_visible);
    put16(p, 0);
    putf(p, f.mark_x);
    putf(p, f.mark_z);
}

SaltoL_frame read_frame(const uint8_t* in) {
    const uint8_t* p = in;
    SaltoL_frame f{};
    f.anim = get16(p);
    f.frame = get16(p);
    f.x = getf(p);
    f.z = getf(p);
    f.splash_visible = get16(p);
    f.splash_frame = get16(p);
    f.splash_x = getf(p);
    f.splash_z = getf(p);
    f.mark_visible = get16(p);
    f.unused = get16(p);
    f.mark_x = getf(p);
    f.mark_z = getf(p);
    return f;
}

// ---------------------------------------------------------------- hooks

namespace {

void load_scenery() { runway::load_scenery(k_runway); }

void free_scenery() { runway::free_scenery(); }

void place() {
    runway::place(k_runway);
    g_landed = false;
}

// Clip frames are cut to whole numbers. A missing splash or trough leaves its fields at 0 from the
// initialiser, which apply reads as hidden.
void capture(uint8_t* out) {
    SaltoL_frame f{};
    const complex2& a = *g_scene.athlete;
    f.anim = static_cast<int16_t>(a.current_anim);
    f.frame = static_cast<int16_t>(a.frame);
    f.x = a.x;
    f.z = a.z;
    if (g_splash) {
        f.splash_visible = static_cast<int16_t>(g_splash->visible ? 1 : 0);
        f.splash_frame = static_cast<int16_t>(g_splash->frame);
        f.splash_x = g_splash->x;
        f.splash_z = g_splash->z;
    }
    if (g_trough) {
        f.mark_visible = static_cast<int16_t>(g_trough->visible ? 1 : 0);
        f.mark_x = g_trough->x;
        f.mark_z = g_trough->z;
    }
    write_frame(f, out);
}

void apply(const uint8_t* in) {
    const SaltoL_frame f = read_frame(in);
    complex2& a = *g_scene.athlete;
    const int anim = f.anim < 0 || f.anim > 5 ? 1 : f.anim;
    if (a.current_anim != anim) {
        a.set_anim(anim, 0);
        g_scene.twin->set_anim(anim, 0);
    }
    a.set_speed(0);
    a.set_frame(static_cast<float>(f.frame < 0 ? 0 : f.frame));
    a.x = f.x;
    a.z = f.z;
    if (g_splash) {
        g_splash->set_visible(f.splash_visible ? 1 : 0);
        if (f.splash_frame >= 0 && f.splash_frame < g_splash->frame_count) g_splash->set_frame(f.splash_frame);
        g_splash->speed = 0;
        g_splash->x = f.splash_x;
        g_splash->z = f.splash_z;
    }
    if (g_trough) {
        g_trough->set_visible(f.mark_visible ? 1 : 0);
        g_trough->x = f.mark_x;
        g_trough->z = f.mark_z;
        g_trough->y = 3.0f;
        // the trough's window follows from where the landing was (the mark's x is x + 50)
        const float w = trough_window(f.mark_x - 50.0f);
        if (f.mark_visible && w > 0) g_trough->set_window(0, 0, w, 1);
    }
}

// A record of a file is played only when every position in it is one
// (the shared frame-record rule).
bool valid(const uint8_t* in, int) {
    const SaltoL_frame f = read_frame(in);
    for (float v : {f.x, f.z, f.splash_x, f.splash_z, f.mark_x, f.mark_z})
        if (!replay_value_sane(v)) return false;
    return true;
}

// While the viewer runs, apply sets the splash frame, so its own animation is stopped; leaving the
// viewer gives it back its speed of 0.4.
void viewer_extras(int viewer) {
    if (viewer && g_splash) g_splash->speed = 0;
    if (!viewer && g_splash) g_splash->speed = 0.4f;
}

const attempt_event k_long_jump = {
    "SaltoL", 5, "longjump.dat", "LONGITUD", "LONGJUMP", 1, 36, kCap, 1, 6, 130.0f, 0.0f, 0, 1, "%.2fm", 51,
    k_athlete_clips, 7, k_judge_clips, 5,
    load_scenery, free_scenery, place, SaltoL_Step, capture, apply, valid, viewer_extras,
};

}  // namespace

// ---------------------------------------------------------------- the states

void SaltoL_Step() {
    complex2& a = *g_scene.athlete;
    // The shared run-up gets the first look at each frame; when it returns true the frame is done
    // and the states below are not reached.
    if (runway::run_up_step(k_runway)) return;
    switch (g_attempt_state) {
    case 6: {
        if (g_meter_running) update_power_meter();
        const bool held = angle_input();
        if (held) raise_angle();
        // The board is checked before the release, so running past it takes off with the minimum
        // factor whatever angle was reached.
        if (a.x > kBoard) {
            take_off(0.35f);  // an overrun: the foul test follows
        } else if (!held && g_angulo != g_ini_ang_init) {
            // Letting go takes off only once the angle has left its initial value; before that, an
            // input not yet held must not start the jump.
            take_off(jump_factor(g_angulo, g_fuerza));
        }
        if (g_attempt_state == 7) state_take_off();
        break;
    }
    case 7:
        state_take_off();
        break;
    case 8:
        state_flight();
        break;
    case 10:
        state_foul_fall();
        break;
    default:
        break;
    }
}

void SaltoL_Landing() {
    complex2& a = *g_scene.athlete;
    // d is the raw distance and m the mark that counts: a landing at x = 2000 has d = -14 and m =
    // 0, and takes the branch that writes the foul text even when g_foul is 0.
    const float d = a.x - kBoard;
    const float m = mark_from(a.x, g_foul != 0);
    my_mark() = m;
    debug_log("vale nuevo mivpart:%f con intento :%d:", static_cast<double>(m), g_attempt);
    runway::landing_show(k_runway, d);
    if (d > 0) {
        char t[24];
        format_mark(t, sizeof t, "%.2fm", d * 0.01f);
        std::snprintf(g_attempt_label, sizeof g_attempt_label, "%s", t);
        if (!g_foul) {
            std::snprintf(attempt_text(g_attempt), 16, "%.15s", t);
            update_small_scoreboard(g_event_title, attempt_text(g_attempt));
        }
    } else {
        if (g_scene.spr_foul >= 0) sys->show_sprite(g_scene.spr_foul, 1);
        std::snprintf(attempt_text(g_attempt), 16, "%.15s", g_foul_text);
        update_small_scoreboard(g_event_title, attempt_text(g_attempt));
        set_marker(g_scene.bmp_invalid);
    }
}

// ---------------------------------------------------------------- entry points

int InitSaltoL() { return attempt_init(k_long_jump); }
// These take no event argument and work on the row given to attempt_init, so InitSaltoL must have
// run first.
int LoopSaltoL() { return attempt_loop(); }
void EndSaltoL() { attempt_end(); }
void SaltoL_LoadIni() { attempt_load_ini(); }
void SaltoL_Inicializa() { attempt_setup(); }
void SaltoL_ResultsTable() { attempt_results_table(); }
void SaltoL_HudPanels() { attempt_hud_panels(); }
void SaltoL_TitlePanel() { attempt_title_panel(); }
void SaltoL_SaveReplay() { attempt_save_replay(); }

void register_long_jump_module() { event_inits[5] = InitSaltoL; }

}  // namespace saltol
