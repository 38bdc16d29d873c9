/*
 * Runs archery as a table of hooks, k_archery, which Inittiroarco hands to the shared attempt
 * skeleton. tiroarco_Step drives g_attempt_state from the draw (2 to 4) through the aim (5) to the
 * shot (6): take_shot fixes the stop point, state_shot lets the arrow go, and flight_frame moves
 * it until book_hit scores it. end_of_arrow then returns to state 3 for the next arrow or closes
 * the attempt after the third. g_arrow and g_current_arrow carry the shot between frames, and
 * g_prev_frame lets a step notice a clip frame that was passed.
 */
#include "events/attempts/archery.h"

#include <cmath>
#include <cstdio>

#include "engine/core/debug_log.h"
#include "engine/core/pump.h"
#include "engine/core/sys.h"
#include "engine/files/pack.h"
#include "engine/scene/anim.h"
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
#include "events/common/venue.h"
#include "game/archives.h"
#include "game/competition.h"
#include "game/game_state.h"
#include "platform/random.h"

namespace tiroarco {

arrow_state g_arrow;
int32_t g_current_arrow = 0;

namespace {

using le_fields::get16;
using le_fields::get32;
using le_fields::getf;
using le_fields::put16;
using le_fields::put32;
using le_fields::putf;

const char* const k_clips[] = {"tiro.o3d", "tiro.o3d", "tiro.o3d"};

complex2* g_arrows[3] = {};
complex2* g_held = nullptr;
int g_bow_sound = -1, g_crowd_sound = -1, g_hit_sound = -1;
float g_prev_frame = 0;

using shooting::play;
using shooting::set_speeds;

bool demo() { return tutorial_mode != 0; }

// Called again by frame_start while live, so any drift in the model's position is undone and the
// archer stays on the mark.
void place_archer() {
    complex2* a = g_scene.athlete;
    if (!a) return;
    a->x = kArcherX * a->scale_x;
    a->y = 0;
    a->z = kArcherZ;
    a->angle_y = kHeading;
}

// Keeps the held arrow in step with the archer: speed 0 stops it advancing by itself and its frame
// is copied from the archer's. A shorter arrow clip holds its last frame, so with 100 frames the
// archer's frame 156 gives 99.
void follow_held() {
    complex2* a = g_scene.athlete;
    if (!g_held || !a) return;
    g_held->x = a->x, g_held->y = a->y, g_held->z = a->z;
    g_held->angle_y = kHeading;
    g_held->set_speed(0);
    const float n = g_held->frame_count();
    g_held->set_frame(n > 1 && a->frame > n - 1 ? n - 1 : a->frame);
}

void show_dial_for_draw() {
    // The dial serves a human player outside keyboard mode; the demonstration shows it although
    // the computer plays.
    if (g_radar) g_radar->show((!g_cpu_plays && use_teclado == 0) || demo() ? 1 : 0);
}

// Crossing a frame of the clip since the previous frame.
bool crossed(float f, int at) { return g_prev_frame < static_cast<float>(at) && f >= static_cast<float>(at); }

void book_hit() {
    const int points = tiroarco_RingScore(g_arrow.stop_x, g_arrow.stop_y);
    play(g_hit_sound);
    g_arrow.hit = 1;
    g_arrow.hit_ms = 0;
    // Stays set until take_shot resets g_arrow. It lets state_shot finish the follow-through and
    // keeps the same arrow from being released twice.
    g_arrow.scored = 1;
    shooting::show_hit(g_arrow.shot, g_arrow.stop_x, g_arrow.stop_y);
    shooting::add_points(points);
    debug_log("Flecha %d intento %d: %d puntos, total %d", g_arrow.shot + 1, g_attempt, points,
              points_of(MiVPartida.e[shooting::me()].results[g_attempt]));
}

void flight_frame() {
    if (g_arrow.hit) {
        g_arrow.hit_ms += static_cast<int32_t>(g_frame_delta);
        // The pause after a hit lasts until hit_ms reaches 3500. Clearing flying together with hit
        // keeps the landed arrow from moving on.
        if (g_arrow.hit_ms > 3499) g_arrow.flying = g_arrow.hit = 0;
        return;
    }
    if (!g_arrow.flying) return;
    complex2* m = arrow_model(g_arrow.shot);
    if (!m) return;
    if (fly(m->x, m->y, m->z, g_arrow.drop, g_arrow.side)) book_hit();
}

void end_of_arrow() {
    complex2& a = *g_scene.athlete;
    ++g_current_arrow;
    if (g_current_arrow < 3) {
        if (!g_camera_locked) g_camera_mode = 50;
        // Back to state 3, not 2: with the clip at frame 0 the next step calls begin_power at
        // once, without the wait for frame 60 that the first arrow has.
        g_attempt_state = 3;
        set_speeds(1.0f);
        a.set_frame(0);
        if (g_scene.twin) g_scene.twin->set_frame(0);
        g_prev_frame = 0;
        g_fuerza = 0;
        show_dial_for_draw();
        if (g_held) g_held->set_visible(1);
        shooting::show_markers(0);
        return;
    }
    set_speeds(0);
    if (!g_camera_locked) g_camera_mode = 51;
    g_current_arrow = 0;
    // The total must be formed first, because attempt_action_end may read the results at once for
    // the standings or the reaction.
    shooting::form_total(g_attempt);
    attempt_action_end();
    a.set_frame(0);
    if (g_scene.twin) g_scene.twin->set_frame(0);
}

void state_shot() {
    complex2& a = *g_scene.athlete;
    const float f = a.frame;
    const float count = a.frame_count();
    if (crossed(f, kCameraFrame) && !g_camera_locked) g_camera_mode = 52;
    // The last two frames count as the end: in a clip of 240 frames, last holds from frame 238 on.
    const bool last = count > 2 && f >= count - 2;
    // a clip too short for the release lets the arrow go at its end
    if (!g_arrow.flying && !g_arrow.scored && (crossed(f, kRelease) || last)) {
        play(g_bow_sound);
        g_arrow.flying = 1;
        g_arrow.hit = 0;
    }
    flight_frame();
    // With the clip held at its end, last stays true, so the step in which book_hit sets scored
    // goes straight on to end_of_arrow.
    if (last) {
        if (!g_arrow.scored) {
            a.set_speed(0);  // the arrow has not landed yet: the follow-through waits
            if (g_scene.twin) g_scene.twin->set_speed(0);
            return;
        }
        end_of_arrow();
    }
}

void take_shot() {
    complex2* m = arrow_model(g_current_arrow);
    if (m) {
        m->x = kArrowX, m->y = kArrowY, m->z = kArrowZ;
        m->set_visible(1);
    }
    if (g_held) g_held->set_visible(0);
    if (g_radar) g_radar->show(0);
    set_speeds(1.0f);
    // Starting from a fresh state clears flying, hit and scored of the arrow before; otherwise
    // state_shot would take the new arrow for one already landed.
    g_arrow = arrow_state{};
    g_arrow.shot = g_current_arrow;
    g_arrow.stop_x = shooting::g_aim.x;
    g_arrow.stop_y = shooting::g_aim.y;
    g_arrow.drop = drop_of(g_arrow.stop_y);
    g_arrow.side = side_of(g_arrow.stop_x);
    g_attempt_state = 6;
}

// ---- hooks ----

void load_scenery() {
    pack* p = g_scene.event_pack;
    for (complex2*& m : g_arrows) {
        m = new complex2("flecha.o3d", p, 14);
        m->set_visible(0);
        sys->add_object(m);
    }
    g_held = new complex2("flechani.o3d", p, 10);
    g_held->angle_y = kHeading;
    sys->add_object(g_held);
    shooting::load_pictures(p);
    if (g_sound) {
        g_bow_sound = g_sound->load("arco.wav", sounds_pack);
        g_crowd_sound = g_sound->load("publico1.wav", sounds_pack);
        g_hit_sound = g_sound->load("flecha.wav", sounds_pack);
        if (event_mode == 1 && g_crowd_sound >= 0) g_sound->play(g_crowd_sound, 1);
    }
}

// Each model leaves sys before it is deleted, and its pointer goes back to null, which is what
// follow_held, capture and apply test for.
void free_scenery() {
    for (complex2*& m : g_arrows) {
        if (m) sys->remove_object(m);
        delete m;
        m = nullptr;
    }
    if (g_held) sys->remove_object(g_held);
    delete g_held;
    g_held = nullptr;
    shooting::free_pictures();
    shooting::unload_sounds({&g_bow_sound, &g_crowd_sound, &g_hit_sound});
}

void place() {
    shooting::show_markers(0);
    shooting::hide_hits();
    for (complex2* m : g_arrows)
        if (m) m->set_visible(0);
    if (g_held) g_held->set_visible(1);
    g_current_arrow = 0;
    g_arrow = arrow_state{};
    g_prev_frame = 0;
    if (demo()) {
        const athlete_record* a = competitor_athletes[0];
        if (a) {
            const int n = std::isfinite(a->e_fuerza) ? static_cast<int>(a->e_fuerza) : 0;
            const float r = n > 0 ? static_cast<float>(plat::random15() % n) : 0;
            // Replaces the power computer_values drew from b_lanzamiento, using b_salto instead.
            // With b_fuerza 40, b_salto 30, r 10 and a maximum of 30, the result is 80 * 30 * 0.01
            // = 24. An n of 0 leaves out the random part, since the modulus needs a positive n.
            g_cpu_fuerza = (a->b_fuerza + a->b_salto + r) * g_ini_max_fuerza_cpu * 0.01f;
            if (!std::isfinite(g_cpu_fuerza)) g_cpu_fuerza = 0;
        }
    }
    if (!g_camera_locked) g_camera_mode = 50;
    place_archer();
    follow_held();
    set_speeds(1.0f);
    if (g_live) show_dial_for_draw();
}

void frame_start() {
    if (!g_live || !g_scene.athlete) return;
    place_archer();
    // the reaction plays its own figures in the archer's spot
    g_scene.athlete->set_visible(g_attempt_state == 9 ? 0 : 1);
}

void capture(uint8_t* out) {
    tiroarco_frame f{};
    shooting::capture_pose(f);
    f.arrow = g_current_arrow;
    for (int k = 0; k < 3; ++k)
        if (g_arrows[k]) {
            f.arrows[k][0] = g_arrows[k]->x, f.arrows[k][1] = g_arrows[k]->y, f.arrows[k][2] = g_arrows[k]->z;
            f.arrow_visible[k] = g_arrows[k]->visible ? 1 : 0;
        }
    if (g_held) {
        f.held_x = g_held->x, f.held_y = g_held->y, f.held_z = g_held->z;
        f.held_anim = static_cast<int16_t>(g_held->current_anim < 0 ? 0 : g_held->current_anim);
        // The fraction is dropped, so a replay shows the held arrow at whole clip frames.
        f.held_frame = static_cast<int16_t>(g_held->frame);
        f.held_visible = g_held->visible ? 1 : 0;
    }
    write_frame(f, out);
}

using shooting::sane;

// Reverses capture, but with limits, since the record may come from a replay file: the arrow index
// is held to 0..2 and the held arrow's frame to its clip. Speed 0 leaves the frame entirely to the
// record.
void apply(const uint8_t* in) {
    const tiroarco_frame f = read_frame(in);
    shooting::apply_pose(f);
    g_current_arrow = f.arrow < 0 ? 0 : f.arrow > 2 ? 2 : f.arrow;
    for (int k = 0; k < 3; ++k)
        if (g_arrows[k]) {
            g_arrows[k]->x = sane(f.arrows[k][0]);
            g_arrows[k]->y = sane(f.arrows[k][1]);
            g_arrows[k]->z = sane(f.arrows[k][2]);
            g_arrows[k]->set_visible(f.arrow_visible[k] ? 1 : 0);
        }
    if (g_held) {
        g_held->x = sane(f.held_x), g_held->y = sane(f.held_y), g_held->z = sane(f.held_z);
        g_held->set_speed(0);
        const float hn = g_held->frame_count();
        const float hf = f.held_frame < 0 ? 0 : static_cast<float>(f.held_frame);
        g_held->set_frame(hn > 1 && hf > hn - 1 ? hn - 1 : hf);
        g_held->set_visible(f.held_visible ? 1 : 0);
    }
}


// Runs after the skeleton has chosen its own camera for the next attempt, so camera 50 wins unless
// the player has locked one.
void attempt_over() {
    if (!g_camera_locked) g_camera_mode = 50;
}

// Filled by position, so the values must keep the order of attempt_event's fields. k_family_value
// entries take the value of k_range_family, and kRecordSize must match what write_frame puts out.
const attempt_event k_archery = {
    "tiroarco", 28, "arco.dat", "LONGITUD", "TIROARCO", 1, kRecordSize, kCap, 1, 2, 170.0f, 30.0f, 0, 2,
    "%d Puntos", 51, k_clips, 3, nullptr, 0,
    load_scenery, free_scenery, place, tiroarco_Step, capture, apply, shooting::any_record, shooting::viewer_extras,
    &k_range_family, nullptr, 1, 0, 1, 0, "TIROARCO", shooting::prepare_anims, nullptr, attempt_over,
    k_family_value, k_family_value, 0, -1, 1, 0, k_family_value, "0 Puntos", 1, 7, nullptr,
    k_family_value, k_family_value, k_family_value, 50, 50, 0,
    1, 198, 160, 0, 0, 1, 0, tiroarco_PlayerStanding, frame_start,
};

}  // namespace

complex2* arrow_model(int k) { return k < 0 || k > 2 ? nullptr : g_arrows[k]; }
complex2* held_arrow() { return g_held; }

// Spreads 99 steps of the stop point over 113 units: y 350 gives -62.5 and y 449 gives 50.5. fly
// subtracts the result from 128, so the end heights are 190.5 and 77.5.
float drop_of(int y) { return static_cast<float>(y - 350) * 113.0f / 99.0f - 62.5f; }
float side_of(int x) { return static_cast<float>(x - 515) * 113.0f / 99.0f - 56.5f; }

// Arrival is judged by x alone. From kArrowX the arrow makes 34 steps of 200 to 4783.015, and the
// 35th puts it exactly on kFaceX. Meanwhile y falls by at most 2 and z grows by at most 5 a step
// towards their end values; an end height above the arrow is taken in one step.
bool fly(float& x, float& y, float& z, float drop, float side) {
    if (x <= kFaceX - 200.0f)
        x += 200.0f;
    else
        x = kFaceX;
    const float ty = 128.0f - drop;
    y = ty + 2.0f > y ? ty : y - 2.0f;
    const float tz = 504.5f - side;
    z = tz - 5.0f >= z ? z + 5.0f : tz;
    return x >= kFaceX;
}

// The put calls advance p, so the order here is the record's layout and read_frame must keep the
// same one. After the pose come 4 bytes of arrow index, 36 of positions, 12 of visibility and 20
// for the held arrow: 72, which leaves 24 of the 96 for the pose.
void write_frame(const tiroarco_frame& f, uint8_t* out) {
    uint8_t* p = out;
    shooting::put_pose(p, f);
    put32(p, f.arrow);
    for (const auto& a : f.arrows)
        for (float v : a) putf(p, v);
    for (int32_t v : f.arrow_visible) put32(p, v);
    putf(p, f.held_x), putf(p, f.held_y), putf(p, f.held_z);
    put16(p, f.held_anim);
    put16(p, f.held_frame);
    put32(p, f.held_visible);
}

tiroarco_frame read_frame(const uint8_t* in) {
    const uint8_t* p = in;
    tiroarco_frame f;
    shooting::get_pose(p, f);
    f.arrow = get32(p);
    for (auto& a : f.arrows)
        for (float& v : a) v = getf(p);
    for (int32_t& v : f.arrow_visible) v = get32(p);
    f.held_x = getf(p), f.held_y = getf(p), f.held_z = getf(p);
    f.held_anim = get16(p);
    f.held_frame = get16(p);
    f.held_visible = get32(p);
    return f;
}

void tiroarco_Step() {
    complex2& a = *g_scene.athlete;
    const float f = a.frame;
    switch (g_attempt_state) {
    case 0:
        shooting::begin_attempt(!demo());
        break;
    case 2:
        if (f >= kDrawEnd) {
            g_attempt_state = 3;
            g_prev_frame = f;
            follow_held();
            return;
        }
        break;
    case 3:
        shooting::begin_power();
        break;
    case 4:
        update_power_meter();
        if (f >= kFullDraw) {
            set_speeds(0);
            shooting::g_aim.shot = g_current_arrow;
            // The computer's power was settled beforehand, while a human's is what the meter holds
            // when the clip reaches full draw.
            shooting::start_aim(g_cpu_plays ? g_cpu_fuerza : g_fuerza, g_ini_max_fuerza);
            g_attempt_state = 5;
        }
        break;
    case 5:
        if (tiroarco_Aim() == 0) take_shot();
        break;
    case 6:
        state_shot();
        break;
    default:
        flight_frame();  // the last arrow's hit pause runs on
        break;
    }
    // Read again instead of reusing f, because end_of_arrow may have set the clip back to 0 during
    // this step.
    g_prev_frame = a.frame;
    follow_held();
}

int Inittiroarco() {
    const int r = attempt_init(k_archery);
    // attempt_init leaves the scene empty when it refuses a replay; without an athlete no event
    // was set up and the results are left alone.
    if (g_scene.athlete) shooting::clear_results();
    return r;
}
int Looptiroarco() { return attempt_loop(); }
void Endtiroarco() { attempt_end(); }
void tiroarco_LoadIni() { attempt_load_ini(); }
void tiroarco_Inicializa() { attempt_setup(); }
void tiroarco_HudPanels() { attempt_hud_panels(); }
void tiroarco_TitlePanel() { attempt_title_panel(); }
void tiroarco_SaveReplay() { attempt_save_replay(); }

void register_archery_module() { event_inits[28] = Inittiroarco; }

}  // namespace tiroarco
