/*
 * Drives the parts of a runway jump that do not depend on which jump it is, taking the numbers
 * that differ from a runway_spec. load_scenery builds the objects, place resets athlete and flags
 * for an attempt, and run_up_step then advances g_attempt_state from the walk-in to the zone
 * before the board. From state 6 on the calling jump is in charge and uses the angle, foul and
 * distance helpers, with landing_show for the touchdown. g_foul links them: once mark_foul sets
 * it, the distance text and the crowd's reaction are held back until place clears it.
 */
#include "events/attempts/runway_jumps.h"

#include <cmath>
#include <cstdio>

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
#include "events/common/event_camera.h"
#include "events/common/radar.h"
#include "events/common/sound_banks.h"
#include "events/common/venue.h"
#include "events/races/race_state.h"
#include "game/competition.h"
#include "game/game_state.h"
#include "platform/random.h"

namespace runway {

complex2* g_board = nullptr;
Bitmap3d* g_zone = nullptr;
Bitmap3d* g_trough = nullptr;
Bitmap3d* g_splash = nullptr;

namespace {
complex2* g_figures[2] = {};
}

// A slot of -1 means no sample was loaded; it is ignored here and in stop, so callers need not
// test.
void play(int slot, int loop) {
    if (g_sound && slot >= 0) g_sound->play(slot, loop);
}
void stop(int slot) {
    if (g_sound && slot >= 0) g_sound->stop(slot);
}

// Starts the athlete's clip from frame 0, which the frame tests of run_up_step rely on.
// last_motion_frame goes to -1 along with it, as in place, so no frame of the old clip is carried
// over.
void set_both(int anim) {
    g_scene.athlete->set_anim(anim, 0);
    g_scene.athlete->set_frame(0);
    g_scene.athlete->set_speed(1.0f);
    g_scene.athlete->last_motion_frame = -1;
    g_scene.twin->set_anim(anim, 0);
    g_scene.twin->set_speed(1.0f);
}

void judge_anim(int anim) {
    if (!g_scene.judge) return;
    g_scene.judge->set_anim(anim, 0);
    g_scene.judge->set_frame(0);
    g_scene.judge->set_speed(1.0f);
    if (g_scene.judge_shadow) g_scene.judge_shadow->set_anim(anim, 0);
}

void set_marker(int bitmap) {
    // Attempts 1 to 3 map to markers 0 to 2; anything outside is held to the nearest one.
    const int k = g_attempt < 1 ? 0 : g_attempt > 3 ? 2 : g_attempt - 1;
    if (g_scene.spr_marker[k] >= 0 && bitmap >= 0) sys->set_sprite_bmp(g_scene.spr_marker[k], bitmap);
}

// Hands out a reference so that callers can write without checks. With no valid player or attempt
// it refers to a shared dummy, whose content means nothing. The entry is picked from pla_one and
// g_attempt at the time of the call, so don't keep the reference across a change of either.
float& my_mark() {
    static float none = 0;
    if (pla_one < 0 || pla_one >= kTeamCount || g_attempt < 1 || g_attempt > 3) return none;
    return MiVPartida.e[pla_one].results[g_attempt];
}

// Zeroes the mark as well as showing the foul. Call it before landing_show and show_distance,
// since both test g_foul; otherwise a distance could replace the foul text.
void mark_foul() {
    std::snprintf(attempt_text(g_attempt), 16, "%.15s", g_foul_text);
    if (g_scene.spr_foul >= 0) sys->show_sprite(g_scene.spr_foul, 1);
    g_foul = 1;
    my_mark() = 0;
    set_marker(g_scene.bmp_invalid);
    judge_anim(2);
}

bool angle_input() {
    if (use_teclado == 0) {
        const bool held = iControl == 0 ? (g_input && (g_input->controls & CTL_CTRL)) : key_map_held(cfg_keys_one[3]);
        if (held) {
            // In this mode holding the control also stops the meter, and the dial is hidden if it
            // was still running.
            if (g_scene.meter_running && g_radar) g_radar->show(0);
            g_scene.meter_running = 0;
        }
        return held;
    }
    if (bTurno) return key_map_held(cfg_keys_two[4]);
    const bool joy = g_input && g_input->joystick_present && g_input->joy_down;
    // Once the joystick button has been used, the latch makes it the sole source until place
    // clears it, so letting go of the button counts as a release even if the key is down.
    if (joy) g_joy_angle = 1;
    if (g_joy_angle) return joy;
    return key_map_held(cfg_keys_one[4]) || joy;
}

void raise_angle() {
    g_angulo += g_ini_ang_velocidad;
    if (g_angulo > 6.2832f) g_angulo = 6.2832f;
    std::snprintf(g_angle_text, sizeof g_angle_text, "%02d", static_cast<int>(std::trunc(g_angulo * 28.6478f)));
}

void show_distance(float d) {
    // Written as !(d > 0) so that a NaN is turned away along with zero and negative distances.
    if (g_foul || !(d > 0)) return;
    char t[24];
    format_mark(t, sizeof t, "%.2fm", d * 0.01f);
    std::snprintf(attempt_text(g_attempt), 16, "%.15s", t);
}

// Whole metres, less the spec's offset, choose an index into jump_samples. With an offset of 4, a
// jump of 750 cm gives 7 - 4 = 3 and sample 10; below 1 gives 14, and 7 or more gives 15.
int crowd_sample(const runway_spec& s, float distance_cm) {
    const int m = static_cast<int>(std::trunc(distance_cm * 0.01f)) - s.crowd_offset;
    if (m < 1) return 14;
    switch (m) {
    case 1: return 11;
    case 2: return 9;
    case 3: return 10;
    case 4: return 12;
    case 5:
    case 6: return 16;
    default: return 15;
    }
}

// The share of the trough picture to show, over its width of 192: 96 units past the edge gives
// 0.5, 250 gives 1. At or before the edge, or for a NaN, it is 0 and landing_show leaves the
// trough hidden.
float trough_window(const runway_spec& s, float x) {
    if (!(x + s.trough_offset > s.trough_edge)) return 0;
    const float f = (x + s.trough_offset - s.trough_edge) / 192.0f;
    return f > 1.0f ? 1.0f : f;
}

void load_scenery(const runway_spec& s) {
    pack* p = g_scene.event_pack;
    g_board = new complex2("liston.o3d", p, 10);
    g_board->set_flag(2);
    g_board->set_position(s.board, 1.0f, -5495.438f);
    sys->add_object(g_board);
    // The painted zone is as long as g_ini_len_jump, the same distance that ends the run-up in
    // state 5, so picture and rule agree. The 1000 stands in when the setting is not positive.
    g_zone = new Bitmap3d(180, g_ini_len_jump > 0 ? g_ini_len_jump : 1000.0f, "cuadro.bmp", p, 256, 2056);
    g_zone->set_flags(128);
    g_zone->angle_x = -1.5708f, g_zone->angle_y = 0, g_zone->angle_z = -1.5708f;
    g_zone->set_position(s.board, 3.0f, -5494.0f);
    sys->add_object(g_zone);
    g_trough = new Bitmap3d(192, 128, "marca.bmp", p, 4352, 2112);
    g_trough->set_flags(128);
    g_trough->angle_x = -1.5708f, g_trough->angle_y = 0, g_trough->angle_z = 3.1416f;
    g_trough->set_visible(0);
    sys->add_object(g_trough);
    // Static so that the strings outlive the call; list points at them and ends with a null entry
    // in place of a count.
    static char names[18][16];
    bitmap3d_frame list[19];
    for (int k = 0; k < 18; ++k) {
        std::snprintf(names[k], sizeof names[k], "arena%02d.bmp", k + 2);
        list[k] = {names[k], p, 256};
    }
    list[18] = {nullptr, nullptr, 0};
    g_splash = new Bitmap3d(192, 192, list, 64);
    g_splash->set_speed(0.4f);
    g_splash->set_visible(0);
    sys->add_object(g_splash);
    if (cfg_furniture) {
        g_scene.furniture = new complex2(s.furniture, p, 10);
        sys->add_object(g_scene.furniture);
    }
    if (iFigurantes) {
        // The pack lives only in this block, so both models are built inside it. One of six
        // figures is drawn at random; a file that is not in the pack is logged and its pointer
        // stays null.
        pack figures("figurant.dat");
        char name[16];
        std::snprintf(name, sizeof name, "figuand%d.o3d", plat::random15() % 6);
        const char* files[2] = {name, "pistsalt.o3d"};
        for (int i = 0; i < 2; ++i)
            if (figures.member_size(files[i]) > 0) {
                g_figures[i] = new complex2(files[i], &figures, 10);
                sys->add_object(g_figures[i]);
            } else {
                debug_log("sin figurantes %s", files[i]);
            }
    }
}

void free_scenery() {
    // Pointers to the globals, so that the loop can null the globals themselves and a repeated
    // call does nothing.
    complex2** models[3] = {&g_board, &g_figures[0], &g_figures[1]};
    for (complex2** m : models)
        if (*m) {
            sys->remove_object(*m);
            delete *m;
            *m = nullptr;
        }
    Bitmap3d** boards[3] = {&g_zone, &g_trough, &g_splash};
    for (Bitmap3d** b : boards)
        if (*b) {
            sys->remove_object(*b);
            delete *b;
            *b = nullptr;
        }
}

void place(const runway_spec& s) {
    complex2& a = *g_scene.athlete;
    const float k = a.root_motion_scale;
    // The start moves back with the athlete's motion scale: for a start_distance of 4000, a scale
    // of 1.05 puts it 4200 before the board.
    a.set_position(s.board - k * s.start_distance, 0, -5496.0f);
    a.set_rotation(0, 1.5708f, 0);
    a.set_scale(1, 1, 1);
    a.last_motion_frame = -1;
    if (g_scene.judge) g_scene.judge->set_position(s.board, 0, -5300.438f);
    if (g_trough) g_trough->set_visible(0);
    if (g_splash) g_splash->set_visible(0);
    g_scene.meter_running = 0;
    g_joy_angle = 0;
    g_foul = 0;
    // the rail of camera modes 13 and 5: on the stands' side of the walk-in, 2 m up
    cam_rail = {a.x + 350.0f, 200.0f, -5850.0f};
    // The rail point above is taken from a.x, so it has to follow set_position.
    cam_rail_count = 0;
}

// Handles one step and returns true if the state was one of its own. The step that sets state 6
// still returns true, so the jump's own code takes over on the next call.
bool run_up_step(const runway_spec& s) {
    complex2& a = *g_scene.athlete;
    switch (g_attempt_state) {
    case 0:
        if (!tutorial_mode) {
            if (g_estadio == 0)
                play(jump_common_samples[1], 1);
            else
                play(jump_common_samples[0]);
        }
        cnt_frame = 0;
        // The first attempt needs nothing but the clips set going; later ones go through the
        // jump's own set-up.
        if (g_attempt == 1) {
            a.set_speed(1.0f);
            g_scene.twin->set_speed(1.0f);
        } else if (s.inicializa) {
            s.inicializa();
        }
        if (!tutorial_mode) {
            if (g_attempt >= 1 && g_attempt <= 3 && g_scene.spr_attempt[g_attempt - 1] >= 0)
                sys->show_sprite(g_scene.spr_attempt[g_attempt - 1], 1);
            if (g_estadio > 0) play(jump_samples[g_attempt - 1]);
        }
        g_needle_angle = 0;
        g_attempt_state = 2;
        return true;
    case 2:
        // Both figures are frozen at the end of the walk-in; set_both gets them moving again in
        // state 3.
        if (a.frame >= s.walk_end) {
            a.set_speed(0);
            g_scene.twin->set_speed(0);
            if (!g_camera_locked) g_camera_mode = 5;
            g_attempt_state = 3;
        }
        return true;
    case 3:
        if (g_estadio > 0) play(jump_common_samples[1]);
        s.meter();
        // State 3 lasts a single step. Restarting the clip here matters because state 4 compares
        // a.frame with strides_end, and the frame would otherwise still stand at walk_end or
        // beyond.
        set_both(2);
        for (int k = 0; k < 3; ++k)
            if (g_scene.spr_attempt[k] >= 0) sys->show_sprite(g_scene.spr_attempt[k], 0);
        g_attempt_state = 4;
        return true;
    case 4:
        s.meter();
        if (a.frame >= s.strides_end) {
            set_both(3);
            g_attempt_state = 5;
        }
        return true;
    case 5:
        s.meter();
        // The zone starts g_ini_len_jump before the board: with 1000, this turns true once the
        // athlete is less than 1000 from it. The meter flag set here is the one angle_input
        // clears.
        if (a.x > s.board - g_ini_len_jump) {
            g_scene.meter_running = 1;
            g_attempt_state = 6;
        }
        return true;
    default:
        return false;
    }
}

// Uses the athlete's position as it stands, so call it once the landing spot is final. The splash
// and the trough both sit 50 units further along the runway than the athlete.
void landing_show(const runway_spec& s, float d) {
    complex2& a = *g_scene.athlete;
    if (g_splash) {
        g_splash->set_position(a.x + 50, 0, a.z);
        g_splash->set_visible(1);
        g_splash->set_frame(0);
        g_splash->speed = 0.4f;
    }
    if (g_estadio > 0 && !g_foul) play(jump_samples[crowd_sample(s, d)]);
    const float w = trough_window(s, a.x);
    if (w > 0 && g_trough) {
        g_trough->set_position(a.x + 50, 3.0f, a.z);
        // Shows just the part of the picture that lies beyond the edge, so a landing close to it
        // gets a narrow strip.
        g_trough->set_window(0, 0, w, 1);
        g_trough->set_visible(1);
        play(g_scene.sand_sound);
    }
    // Written again from the final g_angulo, which keeps the text right even if raise_angle did
    // not run in this attempt.
    std::snprintf(g_angle_text, sizeof g_angle_text, "%02d", static_cast<int>(std::trunc(g_angulo * 28.6478f)));
}

}  // namespace runway
