/*
 * Plays a high jump attempt as states stepped by altura_Step: setup (0), height choice and run-up
 * (2), power meter (3 and 4), flight (6) and rest (7). The athlete's clip frame is the clock:
 * frame 234 ends the run-up and 353 starts the flight, in which fixed frames set the clearance,
 * the arch and the mat. The power becomes a height that is compared with the bar, and contact
 * knocks the bar down. The row k_high_jump hands these functions to the attempt skeleton, so
 * Initaltura must run before the other entry points.
 */
#include "events/attempts/high_jump.h"

#include <cmath>
#include <cstdio>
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

namespace altura {

namespace {

using le_fields::get16;
using le_fields::get32;
using le_fields::getf;
using le_fields::put16;
using le_fields::put32;
using le_fields::putf;
using runway::play;
using runway::stop;

const bars::bar_spec k_bar = {kBarX, 10, 15, 190, 268, 140, 230};

complex2* g_bar = nullptr;
complex2* g_uprights = nullptr;
complex2* g_mat_anim = nullptr;
complex2* g_mat = nullptr;
int g_prompt_text = -1;
// Height the player's jump can clear, in centimetres; 0 from place() until frame 357 of the
// flight.
float g_clearance = 0;
float g_landing_lift = 0;

const char* const k_athlete_clips[] = {"altura.o3d", "altura.o3d", "autoani.o3d"};
const char* const k_judge_clips[] = {"fajuez.o3d", "faan.o3d", "okan.o3d"};

void set_bar(float y) {
    if (g_bar) g_bar->y = y;
    if (g_uprights) g_uprights->y = y;
}

void show_mats(bool animated, float frame) {
    if (g_mat_anim) {
        g_mat_anim->set_visible(animated ? 1 : 0);
        g_mat_anim->set_frame(frame);
    }
    if (g_mat) g_mat->set_visible(animated ? 0 : 1);
}

bool human() { return !g_cpu_plays; }

void state_setup() {
    bars::start_sound();
    altura_Inicializa();
    g_scene.athlete->set_speed(1.0f);
    g_scene.twin->set_speed(1.0f);
    const float h = tutorial_mode ? 200.0f : bars::g_height;
    // place() puts the bar at g_height, so the tutorial's fixed 200 must be set after
    // altura_Inicializa.
    set_bar(h);
    bars::show_height(h);
    if (!tutorial_mode) {
        if (g_attempt >= 1 && g_attempt <= 3 && g_scene.spr_attempt[g_attempt - 1] >= 0)
            sys->show_sprite(g_scene.spr_attempt[g_attempt - 1], 1);
        if (g_estadio > 0) play(jump_samples[g_attempt - 1]);
    }
    g_needle_angle = 0;
    cnt_frame = 0;
    g_attempt_state = 2;
}

// While the height choice is open the athlete and his twin are held still. Once it closes, both
// run at speed 1 until frame 234.
void state_choice_and_run() {
    complex2& a = *g_scene.athlete;
    if (bars::g_choice_open) {
        a.set_speed(0);
        g_scene.twin->set_speed(0);
        g_camera_mode = 57;
        if (bars::choice_frame(k_bar)) set_bar(bars::g_height);
        else set_bar(bars::g_height);
        return;
    }
    a.set_speed(1.0f);
    g_scene.twin->set_speed(1.0f);
    g_camera_mode = g_cpu_plays ? 45 : 44;
    if (a.frame >= 234) {
        g_camera_mode = 42;
        g_attempt_state = 3;
    }
}

using bars::pitch;
using bars::set_pitch;

// Clearance, arch and bar contact are worked out only for a player; the computer's athlete just
// plays his clip and shares the mat and the ending.
void state_flight() {
    complex2& a = *g_scene.athlete;
    const int f = static_cast<int>(a.frame);
    const float bar_y = g_bar ? g_bar->y : bars::g_height;
    bars::foul_sound();
    // The meter closed at frame 347, so the power is final. The athlete is stretched by clearance
    // / 220: 238 cm gives a scale of about 1.08, 168 cm about 0.76. A clearance below the bar is a
    // foul even without contact.
    if (f == 357 && human()) {
        g_clearance = clearance(g_fuerza);
        a.set_scale(1, g_clearance * 0.0045454544f, 1);
        if (g_clearance < bar_y) g_foul = 1;
        play(jump_common_samples[5]);
    }
    // Contact counts once. A jump already fouled for being too low may still knock the bar, but
    // one fouled for another reason with enough clearance may not.
    if (human() && !bars::g_bar_knocked && altura_BarContact() && (!g_foul || g_clearance < bar_y)) {
        bars::g_bar_knocked = 1;
        g_foul = 1;
        bars::g_arch_step = (2.3562f - pitch()) / static_cast<float>(158 - f);
    }
    if (human() && !g_foul && f < 378) {
        if (bars::arch_input()) runway::raise_angle();
        set_pitch(g_angulo);
    }
    if (f == 368 && human() && !g_foul) bars::g_arch_step = (2.3562f - pitch()) * 0.06666667f;
    if (f > 383 && human()) set_pitch(0);
    // Measures one body part at clip frame 199 twice, at scale 1 and at the flight's stretch, and
    // keeps a third of the height difference: 90 against 96 gives -2. The second set_scale also
    // restores the stretch, so it must stay.
    if (f == 368 && human()) {
        float x1, y1, z1, x2, y2, z2;
        const float sy = a.scale_y;
        const int base = bars::g_parts[0];
        if (base >= 0) {
            a.set_scale(1, 1, 1);
            a.get_subobj_world(base, 199, &x1, &y1, &z1);
            a.set_scale(1, sy, 1);
            a.get_subobj_world(base, 199, &x2, &y2, &z2);
            g_landing_lift = (y1 - y2) * 0.33333334f;
            if (!std::isfinite(g_landing_lift)) g_landing_lift = 0;
        }
    }
    if (f > 385 && human()) a.y += g_landing_lift;
    // Comes after the player's pitch is set: on a fair jump frames 369 to 377 show g_angulo plus
    // one step, and only from 378 do the steps add up, to 2.3562 (135 degrees) at most. From a
    // pitch of 0.9 a step is about 0.097.
    if (f > 368 && f < 384 && human()) set_pitch(std::fmin(2.3562f, pitch() + bars::g_arch_step));
    if (bars::g_bar_knocked && g_bar) set_bar(bars::bar_fall(g_bar->y, 8, 68));
    // The mat starts once: the speed and visibility tests fail as soon as it runs, even if frame
    // 382 lasts several steps.
    if (f == 382 && g_mat_anim && g_mat_anim->speed == 0 && !g_mat_anim->visible) {
        show_mats(true, 0);
        g_mat_anim->set_speed(1.0f);
        if (!g_foul && g_estadio > 0) play(jump_samples[20]);
    }
    if (f >= 424) {
        a.set_speed(0);
        g_scene.twin->set_speed(0);
        // A knocked bar must have come down to 68 before the mark is booked, so the attempt can
        // outlast the clip.
        if (!bars::g_bar_knocked || (g_bar && g_bar->y <= 68)) {
            bars::book_mark();
            attempt_action_end();
        }
    }
    if (g_attempt_state == 6) bars::show_verdict();
}

void load_scenery() {
    pack* p = g_scene.event_pack;
    g_bar = new complex2("liston.o3d", p, 10);
    g_uprights = new complex2("soporte.o3d", p, 10);
    g_mat_anim = new complex2("Colchani.o3d", p, 10);
    g_mat = new complex2("Colchon.o3d", p, 10);
    for (complex2* o : {g_bar, g_uprights, g_mat_anim, g_mat}) sys->add_object(o);
    g_prompt_text = sys->add_text(328, 230, bars::g_prompt, 1, 8);
    bars::load_figures("pistal.o3d");
}

void free_scenery() {
    bars::free_figures();
    for (complex2** o : {&g_bar, &g_uprights, &g_mat_anim, &g_mat})
        if (*o) {
            sys->remove_object(*o);
            delete *o;
            *o = nullptr;
        }
    g_prompt_text = -1;
}

void place() {
    complex2& a = *g_scene.athlete;
    g_clearance = 0;
    g_landing_lift = 0;
    stop(jump_samples[20]);
    // A true result is treated as an open height choice: no recording, and the camera mode that
    // state_choice_and_run keeps during the choice.
    if (bars::reset_attempt(k_bar)) {
        g_recording = 0;
        g_camera_mode = 57;
    } else {
        g_camera_mode = g_cpu_plays || tutorial_mode ? 45 : 44;
    }
    a.set_position(5409.13f, 0, 893.6f);
    a.set_rotation(0, 4.7124f, 0);
    // Undoes the stretch the last flight gave the athlete.
    a.set_scale(1, 1, 1);
    a.last_motion_frame = -1;
    const int row = g_cpu_plays ? 1 : 0;
    a.set_anim(row, 0);
    a.set_frame(0);
    g_scene.twin->set_anim(row, 0);
    g_scene.twin->set_frame(0);
    g_angulo = 0;
    std::snprintf(g_angle_text, sizeof g_angle_text, "00");
    if (g_mat_anim) {
        g_mat_anim->set_speed(0);
        show_mats(false, 0);
    }
    cam_script[0] = 0.43877676f;
    cam_script[1] = 107.0f;
    cam_script[2] = 0.0f;
    bars::find_parts(a);
    set_bar(bars::g_height);
    debug_log("altura_Inicializa OK");
}

void capture(uint8_t* out) {
    const complex2& a = *g_scene.athlete;
    altura_frame f{};
    f.anim = static_cast<int16_t>(a.current_anim);
    f.frame = static_cast<int16_t>(a.frame);
    f.x = a.x, f.z = a.z, f.y = a.y;
    f.state = g_attempt_state;
    f.camera = g_camera_mode;
    f.bar_y = g_bar ? g_bar->y : 0;
    f.mat_frame = g_mat_anim ? g_mat_anim->frame : 0;
    f.mat_shown = g_mat_anim && g_mat_anim->visible ? 1 : 0;
    write_frame(f, out);
}

using bars::sane;

// Poses the scene from one record, with speeds at 0 so that the recorded frames hold. An unknown
// row or a negative frame becomes 0, while a state outside 0 to 7 or a camera not listed leaves
// the present one.
void apply(const uint8_t* in) {
    const altura_frame f = read_frame(in);
    complex2& a = *g_scene.athlete;
    const int row = f.anim == 1 || f.anim == 0 ? f.anim : 0;
    if (a.current_anim != row) {
        a.set_anim(row, 0);
        g_scene.twin->set_anim(row, 0);
    }
    a.set_speed(0);
    a.set_frame(static_cast<float>(f.frame < 0 ? 0 : f.frame));
    a.x = sane(f.x), a.z = sane(f.z), a.y = sane(f.y);
    if (f.state >= 0 && f.state <= 7) g_attempt_state = f.state;
    if (f.camera == 42 || f.camera == 44 || f.camera == 45 || f.camera == 57) g_camera_mode = f.camera;
    set_bar(sane(f.bar_y));
    const float mf = sane(f.mat_frame);
    show_mats(f.mat_shown == 1, mf < 0 ? 0 : mf);
    if (g_mat_anim) g_mat_anim->set_speed(0);
}

attempt_event make_row() {
    attempt_event e = {
        "altura", 7, "altura.dat", "altura", "ALTURA", 0, kRecordSize, kCap, 1, 0, 0.0f, 0.0f, 0, 1,
        "%.2fm", 51, k_athlete_clips, 3, k_judge_clips, 3,
        load_scenery, free_scenery, place, altura_Step, capture, apply, bars::any_record, bars::no_extras,
    };
    bars::fill_row(e);
    e.step_rows = 1;
    e.after_camera = 44;
    e.after_camera_cpu = 45;
    e.dial_on_ground = 1;
    e.tutorial_section = "SALTO2";
    return e;
}
const attempt_event k_high_jump = make_row();

}  // namespace

// Power 0 gives 168 cm and 0.25 gives 238 cm; a bar at 200 cm needs about 0.115.
float clearance(float power) { return (power + 0.6f) * 280.0f; }

// This order is the replay format and must match read_frame. Two fields of 2 bytes and eight of 4
// make 36, so out needs room for kRecordSize bytes.
void write_frame(const altura_frame& f, uint8_t* out) {
    uint8_t* p = out;
    put16(p, f.anim);
    put16(p, f.frame);
    putf(p, f.x);
    putf(p, f.z);
    putf(p, f.y);
    put32(p, f.state);
    put32(p, f.camera);
    putf(p, f.bar_y);
    putf(p, f.mat_frame);
    put32(p, f.mat_shown);
}

altura_frame read_frame(const uint8_t* in) {
    const uint8_t* p = in;
    altura_frame f{};
    f.anim = get16(p);
    f.frame = get16(p);
    f.x = getf(p);
    f.z = getf(p);
    f.y = getf(p);
    f.state = get32(p);
    f.camera = get32(p);
    f.bar_y = getf(p);
    f.mat_frame = getf(p);
    f.mat_shown = get32(p);
    return f;
}

void altura_Step() {
    complex2& a = *g_scene.athlete;
    switch (g_attempt_state) {
    case 0:
        state_setup();
        break;
    case 2:
        state_choice_and_run();
        break;
    case 3:
        if (g_estadio > 0) play(jump_common_samples[1]);
        update_jump_power_meter();
        if (g_attempt >= 1 && g_attempt <= 3 && g_scene.spr_attempt[g_attempt - 1] >= 0)
            sys->show_sprite(g_scene.spr_attempt[g_attempt - 1], 0);
        g_attempt_state = 4;
        break;
    case 4:
        // The meter closes at frame 347, so the last frames before the flight no longer feed it.
        if (a.frame < 347) update_jump_power_meter();
        if (a.frame >= 353) {
            if (g_estadio > 0) play(jump_common_samples[1]);
            stop(jump_common_samples[2]);
            g_attempt_state = 6;
        }
        break;
    case 6:
        state_flight();
        break;
    case 7:
        g_recording = 0;
        // The mat started at clip frame 382, so it is only near its frame 42 when the jump ends at
        // 424; it plays on in this state and is frozen at 58.
        if (g_mat_anim && static_cast<int>(g_mat_anim->frame) == 58) g_mat_anim->set_speed(0);
        break;
    default:
        break;
    }
}

// Tests against the bar model's own height, which in the tutorial is 200 and not g_height.
int altura_BarContact() {
    const float bar_y = g_bar ? g_bar->y : bars::g_height;
    return bars::athlete_contact(k_bar, *g_scene.athlete, bar_y);
}

int Initaltura() {
    bars::reset();
    return attempt_init(k_high_jump);
}
int Loopaltura() { return attempt_loop(); }
void Endaltura() { attempt_end(); }
void altura_LoadIni() { attempt_load_ini(); }
void altura_Inicializa() { attempt_setup(); }
void altura_ResultsTable() { attempt_results_table(); }
void altura_HudPanels() { attempt_hud_panels(); }
void altura_TitlePanel() { attempt_title_panel(); }
void altura_SaveReplay() { attempt_save_replay(); }

void register_high_jump_module() { event_inits[7] = Initaltura; }

}  // namespace altura
