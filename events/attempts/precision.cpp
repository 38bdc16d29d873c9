/*
 * Runs the precision shooting attempt as a state machine on g_attempt_state, timed by the frame of
 * the athlete's clip. tiroprecision_Step lets the clip raise the rifle, fills the power meter
 * once, then goes round aim (5), shot (6) and booking until the third hit sends it to state 7 and
 * the end of the attempt. g_shot carries the shot index, the stop point and the hole coordinates
 * between those stages. The table k_precision hands the hooks to the attempt skeleton, which the
 * thin public functions at the end call. Replays pass through capture and apply, which pack the
 * same state into a fixed record.
 */
#include "events/attempts/precision.h"

#include <cmath>
#include <cstdio>

#include "engine/core/debug_log.h"
#include "engine/core/pump.h"
#include "engine/core/sys.h"
#include "engine/files/pack.h"
#include "engine/render/renderer.h"
#include "engine/scene/anim.h"
#include "engine/scene/bitmap3d.h"
#include "engine/scene/complex2.h"
#include "engine/sound/sound.h"
#include "events/attempts/attempt_event.h"
#include "events/attempts/attempt_routines.h"
#include "events/attempts/attempt_state.h"
#include "events/attempts/shooting.h"
#include "events/common/event_camera.h"
#include "events/common/event_launch.h"
#include "events/common/hud.h"
#include "events/common/le_fields.h"
#include "events/common/radar.h"
#include "game/archives.h"
#include "game/competition.h"
#include "game/game_state.h"

namespace tiroprecision {

shot_state g_shot;

namespace {

using le_fields::get16;
using le_fields::get32;
using le_fields::getf;
using le_fields::put16;
using le_fields::put32;
using le_fields::putf;

const char* const k_clips[] = {"tiro.o3d", "tiro.o3d", "tiro.o3d"};

complex2* g_target = nullptr;
Bitmap3d* g_smoke = nullptr;
int g_hole_bitmap = -1;
int g_shot_sound = -1, g_crowd_sound = -1, g_reload_sound = -1;
// The athlete's frame at the end of the previous step, which crossed compares with the current
// one.
float g_prev_frame = 0;

using shooting::me;
using shooting::play;
using shooting::set_frames;
using shooting::set_speeds;

// True on the one step in which the clip passes frame `at`. Frames need not land on whole numbers:
// with at = 32, going from 31.6 to 32.2 gives true, and the next step starts from 32.2 and gives
// false, so a sound fires once.
bool crossed(float f, int at) { return g_prev_frame < static_cast<float>(at) && f >= static_cast<float>(at); }

void show_dial() {
    if (g_radar) g_radar->show(!g_cpu_plays && use_teclado == 0 ? 1 : 0);
}

// The puff goes out once its last frame has played.
void smoke_frame() {
    if (g_smoke && g_smoke->visible && g_smoke->frame > 17.0f) g_smoke->set_visible(0);
}

// The markers back at their start with the attempt's step.
void start_aim() {
    // The step is written after the shared call, so the value kept in g_shot wins over whatever
    // that call leaves there. This matters for the CPU player, whose step came from g_cpu_fuerza
    // while the call is given g_fuerza.
    shooting::g_aim.shot = g_shot.shot;
    shooting::start_aim(g_fuerza, g_ini_max_fuerza);
    shooting::g_aim.step = g_shot.step;
}

// Speed 0 holds the clip in the aiming pose until a shot is taken. The step is worked out here
// once per attempt and must be set before start_aim copies it; book_hit reuses it for shots two
// and three.
void enter_aim() {
    if (!g_camera_locked) g_camera_mode = 53;
    set_speeds(0);
    if (g_radar) g_radar->show(0);
    g_shot.step = shooting::aim_step(g_cpu_plays ? g_cpu_fuerza : g_fuerza, g_ini_max_fuerza);
    start_aim();
    g_attempt_state = 5;
}

// Freezes the markers' stop point and turns it into face coordinates, then lets the clip run on to
// kHit, where book_hit scores it. The hole keeps whole numbers: a stop at x = 560 gives a side of
// 116.36, stored as 116.
void take_shot() {
    const complex2& a = *g_scene.athlete;
    play(g_shot_sound);
    if (g_smoke) {
        g_smoke->set_position(a.x + 90.0f, 200.0f, a.z);
        g_smoke->set_visible(1);
        g_smoke->set_frame(0);
        g_smoke->speed = 0.4f;
    }
    set_speeds(1.0f);
    g_shot.stop_x = shooting::g_aim.x;
    g_shot.stop_y = shooting::g_aim.y;
    g_shot.side = side_of(g_shot.stop_x);
    g_shot.drop = drop_of(g_shot.stop_y);
    // Keeps the row inside holes[3]; g_shot.shot itself reaches 3 after the last shot.
    const int k = g_shot.shot < 0 ? 0 : g_shot.shot > 2 ? 2 : g_shot.shot;
    g_shot.holes[k][0] = static_cast<int>(g_shot.side);
    g_shot.holes[k][1] = static_cast<int>(g_shot.drop);
    g_attempt_state = 6;
}

// Scores with the raw stop point but paints with the truncated side and drop, the same numbers the
// replay stores. k is taken before the shot counter moves, so the log, the hit picture and the
// hole all refer to the shot just fired.
void book_hit() {
    const int k = g_shot.shot < 0 ? 0 : g_shot.shot > 2 ? 2 : g_shot.shot;
    const int points = tiroarco_RingScore(g_shot.stop_x, g_shot.stop_y);
    shooting::show_hit(k, g_shot.stop_x, g_shot.stop_y);
    shooting::add_points(points);
    paint_hole(g_shot.holes[k][0], g_shot.holes[k][1]);
    debug_log("Disparo %d intento %d: %d puntos, total %d", k + 1, g_attempt, points,
              points_of(MiVPartida.e[me()].results[g_attempt]));
    ++g_shot.shot;
    // The counter goes 0 to 1 and 1 to 2 with a return to the aim; 2 to 3 lets the clip play out
    // in state 7 and totals the attempt.
    if (g_shot.shot >= 3) {
        g_attempt_state = 7;
        set_speeds(1.0f);
        shooting::form_total(g_attempt);
        return;
    }
    // the next shot from the aim, with the same power
    set_speeds(0);
    // The rewind from 156 to 135 is needed: state 6 books a hit as soon as the frame is at least
    // 156, so without it the next shot would be booked on the step after it was fired.
    set_frames(static_cast<float>(kBackOnAim));
    start_aim();
    g_attempt_state = 5;
}

// Setting ended stops state 7 from running this again and makes over_ready accept the key.
void end_of_attempt() {
    if (!g_camera_locked) g_camera_mode = 54;
    g_shot.shot = 0;
    g_shot.ended = 1;
    attempt_action_end();
    set_frames(0);
    set_speeds(0);
}

// ---- hooks ----

void load_scenery() {
    pack* p = g_scene.event_pack;
    g_target = new complex2("diana.o3d", p, 14);
    sys->add_object(g_target);
    // Static, because list holds pointers to these strings and they must outlive the call.
    static char names[18][16];
    bitmap3d_frame list[19];
    for (int k = 0; k < 18; ++k) {
        std::snprintf(names[k], sizeof names[k], "arena%02d.bmp", k + 2);
        list[k] = {names[k], p, 256};
    }
    // The constructor is given no count, so this null entry marks the end of the 18 pictures.
    list[18] = {nullptr, nullptr, 0};
    g_smoke = new Bitmap3d(80, 80, list, 64);
    g_smoke->set_speed(0.4f);
    g_smoke->set_visible(0);
    sys->add_object(g_smoke);
    // If the picture is missing, g_hole_bitmap stays -1 and paint_hole does nothing, while scoring
    // goes on as usual.
    if (p && p->member_size("bala.bmp") > 0)
        g_hole_bitmap = sys->load_bmp("bala.bmp", p, 0);
    else
        debug_log("falta bala.bmp");
    shooting::load_pictures(p);
    if (g_sound) {
        g_shot_sound = g_sound->load("tiro.wav", sounds_pack);
        g_crowd_sound = g_sound->load("publico1.wav", sounds_pack);
        g_reload_sound = g_sound->load("recarga.wav", sounds_pack);
        if (event_mode == 1 && g_crowd_sound >= 0) g_sound->play(g_crowd_sound, 1);
    }
}

// Each object leaves the system's list before it is deleted, and handles return to null or -1, so
// a second call finds nothing to release.
void free_scenery() {
    if (g_target) sys->remove_object(g_target);
    delete g_target;
    g_target = nullptr;
    if (g_smoke) sys->remove_object(g_smoke);
    delete g_smoke;
    g_smoke = nullptr;
    if (g_hole_bitmap >= 0 && sys) sys->unload_bmp(g_hole_bitmap);
    g_hole_bitmap = -1;
    shooting::free_pictures();
    shooting::unload_sounds({&g_shot_sound, &g_crowd_sound, &g_reload_sound});
}

void place() {
    shooting::show_markers(0);
    shooting::hide_hits();
    if (g_smoke) g_smoke->set_visible(0);
    // A new attempt clears shot, holes and the ended flag but carries the last step over. Holes
    // already painted on the texture are not touched.
    const shot_state kept = g_shot;
    g_shot = shot_state{};
    g_shot.step = kept.step;
    // Back to 0 so that the reload sound can fire again when the new attempt's clip passes frame
    // 32.
    g_prev_frame = 0;
    if (!g_camera_locked) g_camera_mode = 55;
    complex2* a = g_scene.athlete;
    if (a) {
        a->x = kShooterX * a->scale_x;
        a->y = kShooterY;
        a->z = kShooterZ;
        a->angle_y = kHeading;
    }
    set_speeds(1.0f);
    if (g_live) show_dial();
}

// `out` is read before it is written, so it must already hold a record or zeroed bytes. Smoke
// fields also keep their old values when there is no puff.
void capture(uint8_t* out) {
    tiroprecision_frame f = read_frame(out);  // the holes of other shots keep what the buffer held
    shooting::capture_pose(f);
    if (g_smoke) {
        f.smoke_visible = g_smoke->visible ? 1 : 0;
        f.smoke_frame = static_cast<int16_t>(g_smoke->frame);
        f.smoke_x = g_smoke->x, f.smoke_y = g_smoke->y, f.smoke_z = g_smoke->z;
    }
    f.shot = g_shot.shot;
    // A hole is recorded only while its shot is under way. The range test guards the index, since
    // the counter stands at 3 during state 7.
    if (g_attempt_state == 6 && g_shot.shot >= 0 && g_shot.shot <= 2) {
        f.holes[g_shot.shot][0] = g_shot.holes[g_shot.shot][0];
        f.holes[g_shot.shot][1] = g_shot.holes[g_shot.shot][1];
    }
    write_frame(f, out);
}

using shooting::sane;

// Treats the record as unchecked input: the smoke frame is held to 0..17, the shot to 0..2, and
// positions go through sane. A recorded shot of 3, written during state 7, therefore becomes 2.
void apply(const uint8_t* in) {
    const tiroprecision_frame f = read_frame(in);
    shooting::apply_pose(f);
    if (g_smoke) {
        g_smoke->set_visible(f.smoke_visible == 1 ? 1 : 0);
        // The puff must not advance by itself here; each record supplies its frame.
        g_smoke->speed = 0;
        g_smoke->set_frame(f.smoke_frame < 0 ? 0 : f.smoke_frame > 17 ? 17 : f.smoke_frame);
        g_smoke->set_position(sane(f.smoke_x), sane(f.smoke_y), sane(f.smoke_z));
    }
    g_shot.shot = f.shot < 0 ? 0 : f.shot > 2 ? 2 : f.shot;
    // Matches capture, which stores the hole in state 6. Successive frames of one shot repaint the
    // same square.
    if (g_attempt_state == 6) paint_hole(f.holes[g_shot.shot][0], f.holes[g_shot.shot][1]);
}


void attempt_over() {
    if (!g_camera_locked) g_camera_mode = 55;
}

// The key ends the attempt only once the rifle is down.
int over_ready() { return g_shot.ended; }

// The initialiser is positional, so entries must follow the field order of attempt_event; two
// swapped entries of the same type would still compile.
const attempt_event k_precision = {
    "tiroprecision", 30, "precisi.dat", "LONGITUD", "TIROPRECISION", 1, kRecordSize, kCap, 1, 2, 170.0f, 30.0f, 0,
    2, "%d Puntos", 51, k_clips, 3, nullptr, 0,
    load_scenery, free_scenery, place, tiroprecision_Step, capture, apply, shooting::any_record, shooting::viewer_extras,
    &k_range_family, nullptr, 1, 0, 1, 0, nullptr, shooting::prepare_anims, nullptr, attempt_over,
    k_family_value, k_family_value, 0, -1, 1, 0, k_family_value, "0 Puntos", 1, 7, nullptr,
    k_family_value, k_family_value, k_family_value, 55, 55, 0,
    1, 198, 160, 0, 0, 1, 0, tiroarco_PlayerStanding, nullptr, over_ready,
};

}  // namespace

complex2* target_model() { return g_target; }
Bitmap3d* smoke() { return g_smoke; }

// Here and in drop_of, 99 screen units span the 256 units of the face: x = 515 gives 0 and x = 614
// gives 256, as do y = 350 and y = 449. Points outside give negative values or values above 256.
float side_of(int x) { return static_cast<float>(x - 515) * 256.0f / 99.0f; }
float drop_of(int y) { return static_cast<float>(y - 350) * 256.0f / 99.0f; }

// Scales from the 256 layout to the real texture. Side 116 and drop 128 give {116, 122, 8} at
// width 256 and {58, 61, 4} at width 128; on very small textures the size is held at 1.
hole_rect hole_at(int side, int drop, int width) {
    // far outside the face nothing can land on it; keeps the sums in range
    const auto clamp = [](int v) { return v < -64 ? -64 : v > 320 ? 320 : v; };
    const int w = width < 1 ? 1 : width;
    const int x = clamp(side), y = clamp(drop) - 6;
    const int size = 8 * w / 256;
    return {x * w / 256, y * w / 256, size < 1 ? 1 : size};
}

void paint_hole(int side, int drop) {
    if (!sys || g_hole_bitmap < 0) return;
    // A first estimate from the texture divisor, kept if the lock below fails. The lock serves
    // just to read the loaded row length and is released before the bitmap is copied in.
    int width = 256 / (sys->get_renderer() ? sys->get_renderer()->texture_divisor : 1);
    if (renderer* r = sys->get_renderer()) {
        int row = 0, rows = 0;
        if (r->lock_texture(kFaceTexture, &row, &rows)) {
            width = row;
            r->unlock_texture(kFaceTexture);
        }
    }
    const hole_rect h = hole_at(side, drop, width);
    sys->bmp_to_texture(kFaceTexture, h.x, h.y, h.size, h.size, "bala.bmp");
}

// Field order must mirror read_frame. The pose takes 24 bytes, the smoke 16, the shot 4 and the
// holes 24, which makes kRecordSize, 68.
void write_frame(const tiroprecision_frame& f, uint8_t* out) {
    uint8_t* p = out;
    shooting::put_pose(p, f);
    put16(p, f.smoke_visible);
    put16(p, f.smoke_frame);
    putf(p, f.smoke_x), putf(p, f.smoke_y), putf(p, f.smoke_z);
    put32(p, f.shot);
    for (const auto& h : f.holes) put32(p, h[0]), put32(p, h[1]);
}

tiroprecision_frame read_frame(const uint8_t* in) {
    const uint8_t* p = in;
    tiroprecision_frame f;
    shooting::get_pose(p, f);
    f.smoke_visible = get16(p);
    f.smoke_frame = get16(p);
    f.smoke_x = getf(p), f.smoke_y = getf(p), f.smoke_z = getf(p);
    f.shot = get32(p);
    for (auto& h : f.holes) h[0] = get32(p), h[1] = get32(p);
    return f;
}

void tiroprecision_Step() {
    complex2& a = *g_scene.athlete;
    const float f = a.frame;
    switch (g_attempt_state) {
    case 0:
        shooting::begin_attempt(1);
        break;
    case 2:
        if (crossed(f, kReload)) play(g_reload_sound);
        // Leaves state 2 at frame 40; begin_power then runs on the next step.
        if (f >= kRaised) {
            g_attempt_state = 3;
            g_prev_frame = f;
            return;
        }
        break;
    case 3:
        shooting::begin_power();
        break;
    case 4:
        update_power_meter();
        // The clip ends the power phase: at frame 136 the aim begins with whatever power has been
        // reached.
        if (f >= kAimed) enter_aim();
        break;
    case 5:
        smoke_frame();
        if (tiroarco_Aim() == 0) take_shot();
        break;
    case 6:
        smoke_frame();
        if (f >= kHit) book_hit();
        break;
    case 7:
        smoke_frame();
        if (!g_shot.ended) {
            // Frames count from 0, so n - 1 is the last: a clip of 200 ends the attempt at 199. A
            // clip of fewer than two frames has nothing to wait for and ends it at once.
            const float n = a.frame_count();
            if (n < 2 || f >= n - 1) end_of_attempt();
        }
        break;
    default:
        break;
    }
    // Read again instead of using f, because book_hit or end_of_attempt may have moved the clip
    // during this step.
    g_prev_frame = a.frame;
}

int Inittiroprecision() {
    // Unlike place, this resets the step as well, to its default of 9.
    g_shot = shot_state{};
    const int r = attempt_init(k_precision);
    if (g_scene.athlete) shooting::clear_results();
    return r;
}
int Looptiroprecision() { return attempt_loop(); }
void Endtiroprecision() {
    debug_log("Endtiroprecision INIT");
    attempt_end();
}
void tiroprecision_LoadIni() { attempt_load_ini(); }
void tiroprecision_Inicializa() { attempt_setup(); }
void tiroprecision_HudPanels() { attempt_hud_panels(); }
void tiroprecision_TitlePanel() { attempt_title_panel(); }
void tiroprecision_SaveReplay() { attempt_save_replay(); }

// The slot must match the event number 30 in k_precision.
void register_precision_module() { event_inits[30] = Inittiroprecision; }

}  // namespace tiroprecision
