/*
 * Runs the triple jump as a state machine on top of the shared runway and attempt code. The run-up
 * hands over at state 6, the take-off at 7 leads to the hop (8), step (10) and jump (13), and a
 * foul goes through 16 and 15. In each phase the player's angle and power become a factor that
 * scales the athlete's clip in the next flight, and his final x gives the mark. The hooks in
 * k_triple_jump load, place, record and replay the scene, so capture and apply must agree on the
 * record layout.
 */
#include "events/attempts/triple_jump.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/debug_log.h"
#include "engine/core/sys.h"
#include "engine/files/pack.h"
#include "engine/scene/bitmap3d.h"
#include "engine/scene/complex2.h"
#include "engine/sound/sound.h"
#include "events/attempts/attempt_event.h"
#include "events/attempts/attempt_routines.h"
#include "events/attempts/attempt_state.h"
#include "events/attempts/runway_jumps.h"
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
#include "platform/random.h"

namespace tripsaltol {

// They start at 0.35, the lowest value phase_factor returns.
float g_hop_factor = 0.35f, g_step_factor = 0.35f, g_jump_factor = 0.35f;
// Set when the player lets go during a phase; the angle then stays fixed until the next phase
// clears it.
int32_t g_step_armed = 0;
Bitmap3d* g_hop_splash = nullptr;
Bitmap3d* g_step_splash = nullptr;

namespace {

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

// Keeps the landing from being booked again on later frames of the clip; place() clears it for the
// next attempt.
bool g_landed = false;
int g_last_sound_frame = -1;  // a clip frame's sound plays once

const char* const k_athlete_clips[] = {"antesal.o3d", "antesal.o3d", "antesal.o3d", "carrera.o3d",
                                       "ciclo.o3d",   "salto.o3d",   "saltomal.o3d"};
const char* const k_judge_clips[] = {"fajuez.o3d", "fajuez.o3d", "fajuez.o3d", "faan.o3d", "okan.o3d"};

// Carries the event's measures and its meter and setup functions to the shared runway code. The
// values are positional, so their order must follow runway_spec.
const runway::runway_spec k_runway = {
    kBoard, kStartDistance, 100, 47, kFoulLine, 0.0f, kTroughEdge, 10, "long15-7.o3d", 5, 16, TripSaltoL_PowerMeter,
    TripSaltoL_Inicializa,
};

void set_angle(float a) {
    g_angulo = a;
    // The factor is half of 57.2956, so the text shows half the angle in degrees, cut to a whole
    // number: an angle of 1.0 reads 28.
    std::snprintf(g_angle_text, sizeof g_angle_text, "%02d", static_cast<int>(std::trunc(g_angulo * 28.6478f)));
}

void show_splash(Bitmap3d* s) {
    if (!s) return;
    const complex2& a = *g_scene.athlete;
    // Placed 50 further along x than the athlete, at ground height, and restarted from its first
    // image so that it can be reused.
    s->set_position(a.x + 50, 0, a.z);
    s->set_visible(1);
    s->set_frame(0);
    s->speed = 0.4f;
}

void hide_spent(Bitmap3d* s) {
    // The clip has 18 images, 0 to 17, so anything past 17 means it has played through.
    if (s && s->frame > 17) s->set_visible(0);
}

void hide_spent_splashes() {
    hide_spent(runway::g_splash);
    hide_spent(g_hop_splash);
    hide_spent(g_step_splash);
}

void judge_rests() {
    // Holds the judge and his shadow at the end of the gesture instead of letting the clip run on.
    if (g_scene.judge && g_scene.judge->frame >= 99) g_scene.judge->set_speed(0);
    if (g_scene.judge_shadow && g_scene.judge_shadow->frame >= 99) g_scene.judge_shadow->set_speed(0);
}

// A foul: the foul word, picture and marker, the red flag; the athlete
// brakes from frame 13 of the clip he is on.
void commit_foul() {
    runway::mark_foul();
    if (g_radar) g_radar->show(0);
    // State 16 lets the current clip reach frame 13 before the fall begins.
    g_attempt_state = 16;
}

// Step arming and the angle of the next phase (states 8 and 10).
void phase_angle() {
    // Once armed, further presses in the same phase are ignored. A player who keeps holding is not
    // armed, and the phase simply takes the angle reached when it ends.
    if (g_cpu_plays || g_step_armed) return;
    const bool held = runway::angle_input();
    if (!held && g_angulo != g_ini_ang_init)
        g_step_armed = 1;
    else if (held)
        runway::raise_angle();
}

bool sound_frame(int f, int at) {
    // The clip can stay on one whole frame for several calls, so the last frame sounded is
    // remembered. If the clip jumps over the frame, the sound is left out.
    if (f != at || g_last_sound_frame == at) return false;
    g_last_sound_frame = at;
    return true;
}

void state_zone() {
    complex2& a = *g_scene.athlete;
    if (g_scene.meter_running) TripSaltoL_PowerMeter();
    if (g_cpu_plays) {
        // The computer takes off by position alone and gets a full factor of 1.0, with no angle
        // involved. A positive g_cpu_ajuste moves its take-off earlier.
        if (a.x > kDemoTakeOff - g_cpu_ajuste) {
            g_hop_factor = 1.0f;
            if (g_radar) g_radar->show(0);
            g_attempt_state = 7;
        }
        return;
    }
    const bool held = runway::angle_input();
    if (held) runway::raise_angle();
    // Tested before the release, so letting go on the very frame that crosses the board is still a
    // foul.
    if (a.x > kBoard) {
        commit_foul();  // past the board without a hop
    } else if (!held && g_angulo != g_ini_ang_init) {
        // The hop has the smallest weight, 0.7, against 0.85 for the step and 1.0 for the jump.
        g_hop_factor = phase_factor(g_angulo, g_fuerza, 0.7f);
        g_joy_angle = 0;
        if (g_radar) g_radar->show(0);
        g_attempt_state = 7;
    }
}

void state_hop_take_off() {
    set_both(4);
    // The angle must return exactly to its starting value. Otherwise phase_angle would take the
    // hop's leftover angle for a new release and arm the step at once.
    set_angle(g_ini_ang_init);
    g_step_armed = 0;
    g_last_sound_frame = -1;
    if (g_estadio > 0) {
        play(jump_common_samples[1]);
        stop(jump_common_samples[2]);
    }
    // A foul must return before the state is set to 8 below, or state 16 would be overwritten.
    if (!g_cpu_plays && g_scene.athlete->x > kFoulLine) {
        commit_foul();
        return;
    }
    judge_anim(3);
    g_attempt_state = 8;
}

void state_hop() {
    complex2& a = *g_scene.athlete;
    const int f = static_cast<int>(a.frame);
    phase_angle();
    if (f <= 47) runway::show_distance(a.x - kBoard);
    if (sound_frame(f, 12)) {
        if (!g_foul && g_estadio > 0) play(jump_samples[3]);
        play(jump_common_samples[4]);
    }
    // A second look at the foul line, with the clip a few frames on. The valid marker waits for
    // this check to pass.
    if (f == 7) {
        if (!g_cpu_plays && a.x > kFoulLine) {
            commit_foul();
            return;
        }
        if (!g_foul) set_marker(g_scene.bmp_valid);
    }
    if (f > 47) {
        a.set_scale(1, 1, 1);
        a.set_speed(1.0f);
        g_scene.twin->set_speed(1.0f);
        // Read from the angle before it is reset two lines down. The reset then gives the
        // following phase a clean start.
        g_step_factor = g_cpu_plays ? 1.0f : phase_factor(g_angulo, g_fuerza, 0.85f);
        g_step_armed = 0;
        set_angle(g_ini_ang_init);
        show_splash(g_hop_splash);
        g_attempt_state = 10;
    } else if (f >= 10) {
        // Frames 10 to 47 are stretched along x and z and left alone in height. This scale is how
        // the player's angle and power reach the distance covered.
        a.set_scale(g_hop_factor, 1, g_hop_factor);
    }
}

void state_step() {
    complex2& a = *g_scene.athlete;
    const int f = static_cast<int>(a.frame);
    phase_angle();
    if (f <= 84) runway::show_distance(a.x - kBoard);
    if (sound_frame(f, 50) && !g_foul) play(jump_common_samples[4]);
    hide_spent(g_hop_splash);
    // No new clip was started for the step, so the frame numbers carry on from the hop: it ends at
    // 84 and its scaled part begins at 57.
    if (f > 84) {
        a.set_scale(1, 1, 1);
        a.set_speed(1.0f);
        g_scene.twin->set_speed(1.0f);
        // Takes the angle gathered during the step. No later phase reads the angle, so it is not
        // reset here.
        g_jump_factor = g_cpu_plays ? 1.0f : phase_factor(g_angulo, g_fuerza, 1.0f);
        show_splash(g_step_splash);
        g_attempt_state = 13;
    } else if (f >= 57) {
        a.set_scale(g_step_factor, 1, g_step_factor);
    }
}

void state_jump() {
    complex2& a = *g_scene.athlete;
    const int f = static_cast<int>(a.frame);
    hide_spent_splashes();
    judge_rests();
    if (f <= 127) runway::show_distance(a.x - kBoard);
    if (sound_frame(f, 85) && !g_foul) play(jump_common_samples[4]);
    if (sound_frame(f, 90) && !g_foul) play(jump_common_samples[5]);
    // Tested before the landing branch, which would also accept these frames and keep the attempt
    // from ending.
    if (f >= 250) {
        attempt_action_end();
        return;
    }
    if (f >= 128) {
        // The branch holds from frame 128 to 249, but the mark must be booked once. At the first
        // pass the athlete's x is the landing point.
        if (!g_landed) {
            g_landed = true;
            TripSaltoL_Landing();
        }
        a.set_scale(1, 1, 1);
        a.set_speed(1.0f);
        g_scene.twin->set_speed(1.0f);
        if (!g_camera_locked) g_camera_mode = 15;
    } else if (f >= 94) {
        a.set_scale(g_jump_factor, 1, g_jump_factor);
    }
}

void state_foul_fall() {
    const int f = static_cast<int>(g_scene.athlete->frame);
    hide_spent_splashes();
    if (sound_frame(f, 12) && g_estadio > 0) {
        stop(jump_common_samples[2]);
        // Gives 4 to 9, and 9 is folded into 8, so slot 8 comes up twice as often as each of the
        // others.
        int n = plat::random15() % 6 + 4;
        if (n == 9) n = 8;
        play(jump_samples[n]);
    }
    judge_rests();
    if (f >= 79) {
        g_scene.athlete->set_speed(0);
        attempt_action_end();
    }
}

void state_foul_wait() {
    complex2& a = *g_scene.athlete;
    if (a.frame >= 13) {
        a.set_scale(1, 1, 1);
        set_both(5);
        // The hop and the fall both have a sound at frame 12. Without this reset, a foul after the
        // hop's sound would fall in silence.
        g_last_sound_frame = -1;
        g_attempt_state = 15;
    }
}

}  // namespace

// ---------------------------------------------------------------- rules

float phase_factor(float angle, float power, float weight) {
    // Angle 0.7854, power 1.0 and weight 0.7 give about 0.495; half that power gives 0.247 and is
    // lifted to 0.35. The separate finite test is needed because NaN is not below 0.35. There is
    // no upper limit.
    const float f = std::sin(angle) * power * weight;
    return f < 0.35f || !std::isfinite(f) ? 0.35f : f;
}

float mark_from(float x, bool foul) {
    if (foul) return 0;
    // Centimetres past the board become metres, so a landing 1523 beyond it is 15.23.
    const float m = (x - kBoard) * 0.01f;
    return m > 0 ? m : 0;  // a landing behind the board books nothing
}

int crowd_sample(float distance_cm) { return runway::crowd_sample(k_runway, distance_cm); }

float trough_window(float x) { return runway::trough_window(k_runway, x); }

// The same frame windows as the hop, step and jump states, so a change there belongs here too.
// With frame 60 it returns step, and in the gaps, such as frame 50, it returns 1.
float scale_at(int frame, float hop, float step, float jump) {
    if (frame >= 10 && frame <= 47) return hop;
    if (frame >= 57 && frame <= 84) return step;
    if (frame >= 94 && frame <= 127) return jump;
    return 1.0f;
}

// The order of these calls is the record format, and read_frame must follow it field by field. The
// zero after mark_visible is a filler.
void write_frame(const TripSaltoL_frame& f, uint8_t* out) {
    uint8_t* p = out;
    put16(p, f.anim);
    put16(p, f.frame);
    putf(p, f.x);
    putf(p, f.z);
    for (int k = 0; k < 3; ++k) {
        put16(p, f.splash[k].visible);
        put16(p, f.splash[k].frame);
        putf(p, f.splash[k].x);
        putf(p, f.splash[k].z);
    }
    put16(p, f.mark_visible);
    put16(p, 0);
    putf(p, f.mark_x);
    putf(p, f.mark_z);
}

TripSaltoL_frame read_frame(const uint8_t* in) {
    const uint8_t* p = in;
    TripSaltoL_frame f{};
    f.anim = get16(p);
    f.frame = get16(p);
    f.x = getf(p);
    f.z = getf(p);
    for (int k = 0; k < 3; ++k) {
        f.splash[k].visible = get16(p);
        f.splash[k].frame = get16(p);
        f.splash[k].x = getf(p);
        f.splash[k].z = getf(p);
    }
    f.mark_visible = get16(p);
    // Read even though nothing uses it, so that the pointer moves on to the mark's position.
    f.unused = get16(p);
    f.mark_x = getf(p);
    f.mark_z = getf(p);
    return f;
}

// ---------------------------------------------------------------- hooks

namespace {

Bitmap3d* small_splash() {
    // Both splashes are built through this one table. The second call writes the same names again,
    // so pointers from the first still read correctly.
    static char names[18][16];
    bitmap3d_frame list[19];
    for (int k = 0; k < 18; ++k) {
        std::snprintf(names[k], sizeof names[k], "arena%02d.bmp", k + 2);
        list[k] = {names[k], g_scene.event_pack, 256};
    }
    list[18] = {nullptr, nullptr, 0};
    Bitmap3d* s = new Bitmap3d(96, 96, list, 64);
    s->set_speed(0.4f);
    s->set_visible(0);
    sys->add_object(s);
    return s;
}

void load_scenery() {
    runway::load_scenery(k_runway);
    g_hop_splash = small_splash();
    g_step_splash = small_splash();
}

void free_scenery() {
    runway::free_scenery();
    // Covers the two splashes created here; the landing splash belongs to the runway code.
    for (Bitmap3d** b : {&g_hop_splash, &g_step_splash})
        if (*b) {
            sys->remove_object(*b);
            delete *b;
            *b = nullptr;
        }
}

void place() {
    runway::place(k_runway);
    if (g_hop_splash) g_hop_splash->set_visible(0);
    if (g_step_splash) g_step_splash->set_visible(0);
    g_landed = false;
    // Cleared along with the landing flag, so a sound frame remembered from the last attempt
    // cannot silence the same frame in this one.
    g_last_sound_frame = -1;
    g_step_armed = 0;
    g_hop_factor = g_step_factor = g_jump_factor = 0.35f;
    g_cpu_ajuste = 0;
    cam_rail_shift = 0;
    debug_log("TripSaltoL_Inicializa OK");
}

// This numbering is also the order of the splashes in a record, so changing it would mix them up
// in stored replays.
Bitmap3d* splash_of(int k) { return k == 0 ? runway::g_splash : k == 1 ? g_hop_splash : g_step_splash; }

void capture(uint8_t* out) {
    // Starts zeroed, so a splash or trough that does not exist is stored as hidden at the origin.
    TripSaltoL_frame f{};
    const complex2& a = *g_scene.athlete;
    f.anim = static_cast<int16_t>(a.current_anim);
    // The fraction is dropped, so playback steps through whole clip frames.
    f.frame = static_cast<int16_t>(a.frame);
    f.x = a.x;
    f.z = a.z;
    for (int k = 0; k < 3; ++k)
        if (const Bitmap3d* s = splash_of(k)) {
            f.splash[k].visible = static_cast<int16_t>(s->visible ? 1 : 0);
            f.splash[k].frame = static_cast<int16_t>(s->frame);
            f.splash[k].x = s->x;
            f.splash[k].z = s->z;
        }
    if (runway::g_trough) {
        f.mark_visible = static_cast<int16_t>(runway::g_trough->visible ? 1 : 0);
        f.mark_x = runway::g_trough->x;
        f.mark_z = runway::g_trough->z;
    }
    write_frame(f, out);
}

void apply(const uint8_t* in) {
    const TripSaltoL_frame f = read_frame(in);
    complex2& a = *g_scene.athlete;
    // A clip number outside 0 to 5 falls back to 1, because a record's content is not known to fit
    // the clips.
    const int anim = f.anim < 0 || f.anim > 5 ? 1 : f.anim;
    if (a.current_anim != anim) {
        a.set_anim(anim, 0);
        g_scene.twin->set_anim(anim, 0);
    }
    // Stopped so that the records alone move the athlete through the clip.
    a.set_speed(0);
    a.set_frame(static_cast<float>(f.frame < 0 ? 0 : f.frame));
    a.x = f.x;
    a.z = f.z;
    for (int k = 0; k < 3; ++k)
        if (Bitmap3d* s = splash_of(k)) {
            s->set_visible(f.splash[k].visible ? 1 : 0);
            // An image number outside the splash's own clip is ignored and the current image
            // stays.
            if (f.splash[k].frame >= 0 && f.splash[k].frame < s->frame_count) s->set_frame(f.splash[k].frame);
            s->speed = 0;
            s->x = f.splash[k].x;
            s->z = f.splash[k].z;
        }
    if (Bitmap3d* t = runway::g_trough) {
        t->set_visible(f.mark_visible ? 1 : 0);
        t->x = f.mark_x;
        t->z = f.mark_z;
        t->y = 3.0f;
        // The window width is not stored; it is worked out again from the mark's x, and a result
        // of zero or less leaves the old window in place.
        const float w = trough_window(f.mark_x - 50.0f);
        if (f.mark_visible && w > 0) t->set_window(0, 0, w, 1);
    }
}

bool valid(const uint8_t* in, int) {
    // Checks the positions alone. Clip and image numbers are handled when apply uses them.
    const TripSaltoL_frame f = read_frame(in);
    for (float v : {f.x, f.z, f.mark_x, f.mark_z})
        if (!replay_value_sane(v)) return false;
    for (int k = 0; k < 3; ++k)
        if (!replay_value_sane(f.splash[k].x) || !replay_value_sane(f.splash[k].z)) return false;
    return true;
}

void viewer_extras(int viewer) {
    for (int k = 0; k < 3; ++k)
        if (Bitmap3d* s = splash_of(k)) s->speed = viewer ? 0 : 0.4f;
}

attempt_event make_row() {
    // Filled by position, so the order must match attempt_event. The 7 and 5 after the clip lists
    // are their lengths and change with them.
    attempt_event e = {
        "TripSaltoL", 6, "trilong.dat", "TRIPLE", "TRIPLEJUMP", 1, kRecordSize, kCap, 1, 6, 130.0f, 350.0f, 0, 1,
        "%.2fm", 51, k_athlete_clips, 7, k_judge_clips, 5,
        load_scenery, free_scenery, place, TripSaltoL_Step, capture, apply, valid, viewer_extras,
    };
    // States 14 and 17 are the two that TripSaltoL_Step handles together, where just the splashes
    // and the judge finish moving.
    e.over_state = 14;
    e.reaction_state = 17;
    e.record_first_frame = 1;
    e.women_fast_sample = 5;
    e.tutorial_section = "SALTO";
    e.demo_dial = 1;
    return e;
}
const attempt_event k_triple_jump = make_row();

}  // namespace

// ---------------------------------------------------------------- the states

void TripSaltoL_Step() {
    // A true result means the run-up has dealt with this frame, and the states below are not
    // reached.
    if (runway::run_up_step(k_runway)) return;
    switch (g_attempt_state) {
    case 6:
        state_zone();
        // The take-off runs in the same call as the release, so no frame passes between them and
        // the foul check uses the position where the player let go.
        if (g_attempt_state == 7) state_hop_take_off();
        break;
    case 7:
        state_hop_take_off();
        break;
    case 8:
        state_hop();
        break;
    case 10:
        state_step();
        break;
    case 13:
        state_jump();
        break;
    case 14:
    case 17:
        hide_spent_splashes();
        judge_rests();
        break;
    case 15:
        state_foul_fall();
        break;
    case 16:
        state_foul_wait();
        break;
    default:
        break;
    }
}

void TripSaltoL_Landing() {
    complex2& a = *g_scene.athlete;
    const float d = a.x - kBoard;
    const float m = mark_from(a.x, g_foul != 0);
    // my_mark gives a reference to the current competitor's result, so this assignment stores it.
    if (!tutorial_mode) my_mark() = m;  // the demonstration books nothing
    debug_log("nuevo valor puesto :%f", static_cast<double>(m));
    runway::landing_show(k_runway, d);
    // A jump past the board shows its mark unless it was a foul. One that ends at or behind the
    // board is shown with the foul picture, text and marker, and its mark is 0.
    if (d > 0) {
        if (!g_foul) {
            char t[24];
            format_mark(t, sizeof t, "%.2fm", m);
            std::snprintf(g_attempt_label, sizeof g_attempt_label, "%s", t);
            std::snprintf(attempt_text(g_attempt), 16, "%.15s", t);
            update_small_scoreboard(g_event_title, g_attempt_label);
        }
    } else {
        if (g_scene.spr_foul >= 0) sys->show_sprite(g_scene.spr_foul, 1);
        std::snprintf(g_attempt_label, sizeof g_attempt_label, "%s", g_foul_text);
        std::snprintf(attempt_text(g_attempt), 16, "%.15s", g_foul_text);
        update_small_scoreboard(g_event_title, g_attempt_label);
        set_marker(g_scene.bmp_invalid);
    }
}

// Handed to the runway code through k_runway, and called again by state_zone so the meter keeps
// moving up to the take-off.
void TripSaltoL_PowerMeter() {
    update_power_meter();
    debug_log("valores: bturno %d icontrol %d use_teclado %d ", bTurno, iControl, use_teclado);
}

// ---------------------------------------------------------------- entry points

int InitTripSaltoL() {
    debug_log("INITT iControl:%d", iControl);
    // The row gives the attempt code its hooks and constants. The loop and end calls pass no row,
    // so this must run before them.
    return attempt_init(k_triple_jump);
}
int LoopTripSaltoL() { return attempt_loop(); }
void EndTripSaltoL() {
    attempt_end();
    debug_log("ENDTR iControl:%d", iControl);
}
void TripSaltoL_LoadIni() { attempt_load_ini(); }
void TripSaltoL_Inicializa() { attempt_setup(); }
void TripSaltoL_ResultsTable() { attempt_results_table(); }
void TripSaltoL_HudPanels() { attempt_hud_panels(); }
void TripSaltoL_TitlePanel() { attempt_title_panel(); }
void TripSaltoL_SaveReplay() { attempt_save_replay(); }

// Makes the event reachable through slot 6 of event_inits, so it has to run before that slot is
// used.
void register_triple_jump_module() { event_inits[6] = InitTripSaltoL; }

}  // namespace tripsaltol
