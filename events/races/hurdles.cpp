// The hurdles on the race skeleton: their row, the hurdle grid, the jumps,
// hits and knock-downs, the players' input, the replay record and the
// network receiver.
#include "events/races/hurdles.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/debug_log.h"
#include "engine/core/shell.h"
#include "engine/core/sys.h"
#include "engine/files/pack.h"
#include "engine/input/input.h"
#include "engine/net/network.h"
#include "engine/scene/complex2.h"
#include "engine/scene/path.h"
#include "events/common/effort.h"
#include "events/common/hud.h"
#include "events/common/event_launch.h"
#include "events/common/event_state.h"
#include "events/common/le_fields.h"
#include "events/common/net_events.h"
#include "events/races/race_net.h"
#include "events/common/sound_banks.h"
#include "events/common/venue.h"
#include "game/competition.h"
#include "game/config.h"
#include "game/game_state.h"
#include "platform/random.h"

// Plugs the two hurdle events into the shared race skeleton: make_row builds the table of hooks,
// and the skeleton calls back through it. Initialising lays out a standing and a knocked model for
// each hurdle and derives a plane from each position. While a runner is in state 8, humans are
// tested for hits and then read for a jump, and computer runners jump by distance band; jumps,
// hits and falls return to state 8 at set clip frames. Knock-downs swap hurdle_model to the fallen
// model, which the distance tests, replay and network receiver share.
race_module_state vallas;

complex2* hurdle_upright[kHurdles][kHurdleColumns] = {};
complex2* hurdle_knocked[kHurdles][kHurdleColumns] = {};
// Points at whichever of the two models currently stands for the hurdle, so it owns nothing;
// end_extra deletes the pair through the two arrays above.
complex2* hurdle_model[kHurdles][kHurdleColumns] = {};
int32_t hurdle_down[kHurdles][kHurdleColumns] = {};
float hurdle_normal_x[kHurdles][kHurdleColumns] = {};
float hurdle_normal_y[kHurdles][kHurdleColumns] = {};
float hurdle_normal_z[kHurdles][kHurdleColumns] = {};
float hurdle_plane_d[kHurdles][kHurdleColumns] = {};
// Index of the next hurdle for each runner, not a plain count: it starts at 0 and stays at 9 once
// the last hurdle is behind.
int32_t hurdles_passed[kRunners] = {};
int32_t hit_hurdle[kRunners] = {};
// Permission to jump. It is 0 until a human has spent one frame in state 8, and is cleared again
// beyond the last hurdle.
int32_t jump_enabled_p1 = 0, jump_enabled_p2 = 0;
// Steps of 25 units along the lane's path before each hurdle of the longer race: 180 steps give
// 4500 units to the first, then 140 more steps give 3500 to the next.
const int32_t hurdle_path_steps[kHurdles] = {180, 320, 460, 600, 740, 880, 1020, 1160, 1300, 1440};

// Indexed by event, then x or z, then slot. The x values of the short race are the men's;
// slide_target adds 1000 for the women.
const float hurdle_start_blocks[2][2][kRunners] = {
    {{-8757.078125f, -8757.078125f, -8757.078125f, -8757.078125f, -8757.078125f, -8757.078125f, -8757.078125f,
      -8757.078125f},
     {-4401.61474609375f, -4525.4130859375f, -4282.73974609375f, -4653.126953125f, -4160.109375f,
      -4775.400390625f, -4037.0732421875f, -4896.96923828125f}},
    {{4423.56640625f, 5078.2060546875f, 3712.079345703125f, 5642.42626953125f, 2972.44091796875f,
      6133.1474609375f, 2217.288818359375f, 6528.36328125f},
     {-3783.38671875f, -3459.3505859375f, -3990.87939453125f, -3047.248046875f, -4081.883056640625f,
      -2580.963134765625f, -4034.710205078125f, -2085.5400390625f}},
};

namespace {

int default_random() { return plat::random15(); }

}  // namespace

// Every random draw in the hits goes through this pointer, so another generator can be put in its
// place.
int (*vallas_random)() = default_random;

vallas_frame g_frames_vallas[kReplayFrames];

namespace {

race_state_t& R = race_state;

constexpr float kMenLastHurdle = 899.453125f, kWomenLastHurdle = 1259.125f;
constexpr float kQuarterTurn = 1.57075f;
// Starting frames of the idle clip, picked by slot modulo 4 so that neighbours do not move in
// step. The two tables differ for slots 1 and 5: 532 at the first placing, 60 after a reset.
const float k_init_idle[4] = {0, 532, 150, 272};
const float k_reset_idle[4] = {0, 60, 150, 272};

bool short_race() { return current_event == 3; }
bool women() { return team_sex == 1; }
bool men_short() { return short_race() && !women(); }
// An invalid slot falls back to lane 1, so the column derived from it still lies inside the grid.
int lane_of(int slot) { return slot >= 0 && slot < kRunners ? lane_order[slot] : 1; }

// The signed distance of a slot's body to the plane of hurdle n of column c.
float plane_distance(int slot, int n, int c) {
    // Negative before the hurdle and positive beyond it. A missing body or model gives 1e9, which
    // is outside the hit range and the jump bands but counts as passed in vallas_CountHurdles.
    const complex2* b = R.runner_body[slot];
    const complex2* h = hurdle_model[n][c];
    if (!b || !h) return 1e9f;
    return (b->z - h->z) * hurdle_normal_z[n][c] + (b->y - h->y) * hurdle_normal_y[n][c] +
           (b->x - h->x) * hurdle_normal_x[n][c];
}

// ---- the row's hooks ----

const char* const k_archives[2] = {"110v.dat", "400v.dat"};
const char* const k_path_patterns[2] = {"cam100-%d.o3d", "cam400-%d.o3d"};
const char* const k_clips[15] = {"estatico.o3d", "antesala.o3d", "correr.o3d", "llegada.o3d", "prep1.o3d",
                                 "saltov.o3d",   "trops.o3d",    "hostiav.o3d", "tropv.o3d",  "final1.o3d",
                                 "final2.o3d",   "final3.o3d",   "finalv.o3d",  "finald.o3d", "anda.o3d"};

// The index is the event number minus 3. Women share the men's tuning key in the short race, while
// their title and start camera differ.
const char* tuning_key(int e) { return e == 1 ? "400MV" : "110MV"; }
const char* title_key(int e) { return e == 1 ? "400MV" : (women() ? "100V" : "110V"); }
int start_camera(int e) { return e == 1 ? 12 : (women() ? 9 : 19); }

void set_visible2(complex2* a, complex2* b, int on) {
    if (a) a->set_visible(on);
    if (b) b->set_visible(on);
}

// Runs at init and at each reset. Setting the scale back to 1 matters because vallas_UpdateSpeeds
// stretches the bodies with speed.
void place_slot(int i, bool at_init) {
    if (i < 0 || i >= kRunners) return;
    path* lp = race_runner_path(i);
    complex2* body = R.runner_body[i];
    if (!lp || !body) return;
    float x0, y0, z0, x1, y1, z1;
    lp->get_point(0, &x0, &y0, &z0);
    lp->get_point(1, &x1, &y1, &z1);
    // The men's short race starts 1000 units behind the path's first point, so a path point at
    // -7757 puts the runner at -8757. The body, shadow and short-race blocks all use this shifted
    // x.
    const float bx = men_short() ? x0 - 1000.0f : x0;
    body->set_position(bx, body->y, z0);
    body->set_scale(1, 1, 1);
    body->look_at(x1, y1, z1, 1.0f);
    if (complex2* s = R.runner_shadow[i]) {
        s->set_scale(1, 1, 1);
        s->set_position(bx, s->y, z0);
        s->set_rotation(0, body->angle_y, 0);
    }
    if (complex2* b = R.block_models[i]) {
        if (short_race())
            b->set_position(bx, 0, z0);
        else
            b->set_position(x0, 0, z0 + 5.0f);
        // The blocks must be turned towards the path before the move, since the 88 units are taken
        // along their heading.
        b->look_at(x1, 0, z1, 1.0f);
        b->move(88.0f);
        b->set_visible(1);
    }
    if (competition_extras && R.assistant_body[i]) {
        complex2* a = R.assistant_body[i];
        complex2* as = R.assistant_shadow[i];
        if (short_race()) {
            // Both offsets leave the assistant 450 units behind the runner, because the men's
            // runner already stands 1000 back: 1450 - 1000 = 450.
            a->set_position(x0 - (women() ? 450.0f : 1450.0f), y0, z0);
            a->set_rotation(0, 1.5708f, 0);
        } else {
            // In the longer race the assistant stands near the end of the lane's path and faces
            // the start. The index is capped at key 497, or at the last key of a shorter path.
            const int k = lp->key_count() > 497 ? 497 : lp->key_count() - 1;
            float ax, ay, az;
            lp->get_point(k, &ax, &ay, &az);
            a->set_position(ax, 0, az);
            a->look_at(bx, 0, z0, 1.0f);
        }
        if (as) {
            as->set_position(a->x, a->y, a->z);
            as->set_rotation(a->angle_x, a->angle_y, a->angle_z);
        }
        set_visible2(a, as, iFigurantes ? 1 : 0);
    }
    race_set_row(i, 4, (at_init ? k_init_idle : k_reset_idle)[i % 4], 1.0f);
}

void slide_target(int slot, float* x, float* z) {
    const int e = short_race() ? 0 : 1;
    *x = hurdle_start_blocks[e][0][slot] + (short_race() && women() ? 1000.0f : 0.0f);
    *z = hurdle_start_blocks[e][1][slot];
}

// The angle is reduced by whole turns to keep it bounded. The second dial moves only in split
// mode.
void turn_dial(int slot) {
    if (slot == pla_one) R.dial_angle_p1 = std::fmod(R.dial_angle_p1 - R.g_ini_vel_velocimetro, 6.2832f);
    else if (slot == pla_two && split_mode) R.dial_angle_p2 = std::fmod(R.dial_angle_p2 - R.g_ini_vel_velocimetro, 6.2832f);
}

// Leaving state 8 is what carries a runner over: human_running, which holds the hit test, is not
// run in the jump state.
void jump(int slot) {
    race_set_row(slot, HR_JUMP, 0, 1.0f);
    vallas.runner_state[slot] = HS_JUMP;
}

bool hit_sounds() { return event_mode == 1 || network_game; }

// A human runner in state 8: the hit test and what it brings, the input,
// the jump flag.
void human_running(int slot) {
    int n = 0;
    // The hit test must come before the input: in the short race it also clears the jump
    // permission past the last hurdle, and the end of this function sets it again for the next
    // frame.
    const int hit = short_race() ? vallas_HitHurdleShort(slot, &n) : vallas_HitHurdle400(slot, &n);
    if (hit) {
        hit_hurdle[slot] = n;
        // A fall needs a remainder of 0 to 9, ten in a hundred, and one of the first six hurdles;
        // hurdles 6 to 9 always give a stumble. The number is drawn whichever hurdle it is.
        if (vallas_random() % 100 > 9 || n > 5) {
            race_set_row(slot, HR_HIT, 5, 1.0f);
            vallas.runner_state[slot] = HS_HIT;
            if (hit_sounds()) {
                for (int k = 17; k <= 20; ++k) race_stop(race_samples[k]);
                race_play(race_samples[vallas_random() % 100 > 49 ? 18 : 17]);
            }
        } else {
            race_set_row(slot, HR_FALL, 0, 1.0f);
            vallas.runner_state[slot] = HS_FALL;
            if (hit_sounds()) race_play(race_samples[vallas_random() % 100 > 49 ? 20 : 19]);
        }
        vallas_KnockDown(n, vallas_column(slot));
        // Just the runner and hurdle are sent. The receiver works out the column from its own
        // lane_order, so the lanes must agree on all machines for the same hurdle to fall.
        if (network_game) net_send_hurdle_hit(slot, n);
    }
    if (!g_cpu_plays || slot == pla_two) {
        if (slot == pla_one) vallas_PlayerInput1();
        else vallas_PlayerInput2();
    }
    // Set after the input has been read, so a jump key already held on the first running frame
    // after a reset does nothing until the next frame.
    if (slot == pla_one) jump_enabled_p1 = 1;
    else jump_enabled_p2 = 1;
}

// States 7 and 8: input, dials and the speed step counter.
void running_frame(int slot, int state) {
    const bool human = race_is_human(slot);
    if (state == 7) {
        if (human) {
            race_human_speed_input(slot);
            turn_dial(slot);
        }
        if (slot == pla_one) ++vallas.speed_step_counter;
        return;
    }
    if (human) {
        human_running(slot);
        turn_dial(slot);
        if (slot == pla_one) ++vallas.speed_step_counter;
    } else {
        const int band = short_race() ? vallas_JumpWindowShort(slot) : vallas_JumpWindow400(slot);
        // Computer runners take off as soon as they are in band 2 and never go through the hit
        // test, so they knock nothing down here.
        if (band == 2) jump(slot);
        if (slot == pla_one && !g_cpu_plays) ++vallas.speed_step_counter;
    }
}

void back_to_running(int slot, float loss) {
    race_set_row(slot, HR_RUN, 0, 1.0f);
    vallas.runner_state[slot] = HS_RUNNING;
    runner_speed[slot] -= loss;
    if (runner_speed[slot] < 0) runner_speed[slot] = 0;
}

// States 14, 15 and 16.
void extra_state(int slot) {
    const int st = vallas.runner_state[slot];
    // Other states may be passed in and must leave here, since the clock below would otherwise be
    // advanced for them too.
    if (st != HS_JUMP && st != HS_HIT && st != HS_FALL) return;
    const bool human = race_is_human(slot);
    if (st == HS_JUMP) {
        if (human) turn_dial(slot);
        if (slot == pla_one && human) ++vallas.speed_step_counter;
    } else if (st == HS_HIT) {
        if (slot == pla_one || (slot == pla_two && split_mode)) turn_dial(slot);
        if (slot == pla_one || (slot == pla_two && split_mode)) ++vallas.speed_step_counter;
    }
    if (!g_foul) split_race_clock();
    // The clip frame alone ends these states: 12 for a jump, 24 for a hit, 76 for a fall.
    // Shortening a clip below its limit would leave the runner stuck in that state.
    const float f = race_frame(slot);
    if (st == HS_JUMP && f >= 12) back_to_running(slot, 0);
    else if (st == HS_HIT && f >= 24) back_to_running(slot, 0.2f);
    else if (st == HS_FALL && f >= 76) back_to_running(slot, 0.5f);
}

void clear_grid() {
    for (int n = 0; n < kHurdles; ++n)
        for (int c = 0; c < kHurdleColumns; ++c) hurdle_upright[n][c] = hurdle_knocked[n][c] = hurdle_model[n][c] = nullptr;
}

// The 160 hurdle models, placed, the upright ones shown.
void init_extra() {
    if (R.cones_model && !(short_race() && women())) R.cones_model->set_position(R.cones_model->x - 1000.0f, R.cones_model->y, R.cones_model->z);
    pack* p = vallas.archive;
    for (int n = 0; n < kHurdles; ++n)
        for (int c = 0; c < kHurdleColumns; ++c) {
            complex2* up = new complex2("valla.o3d", p, 10);
            complex2* down = new complex2("vallpaf.o3d", p, 10);
            hurdle_upright[n][c] = up;
            hurdle_knocked[n][c] = down;
            if (short_race()) {
                // Column 0 lies at z = -4895 and column 7 at 861 - 4895 = -4034. Lane 1 uses
                // column 7 here, the reverse of the longer race.
                const float x = vallas_short_x(n), z = 123.0f * static_cast<float>(c) - 4895.0f;
                up->set_position(x, 10, z);
                down->set_position(x, 10, z);
                up->set_rotation(0, 0, 0);
                down->set_rotation(0, 0, 0);
            } else {
                // vallas_PlaceHurdles moves whatever hurdle_model points at, so the pointer is
                // lent to the fallen model first and then to the standing one. Both end at the
                // same spot, and a knock-down does not shift the hurdle.
                hurdle_model[n][c] = down;
                vallas_PlaceHurdles(n, c);
                hurdle_model[n][c] = up;
                vallas_PlaceHurdles(n, c);
            }
            hurdle_model[n][c] = up;
            down->set_visible(0);
            down->set_speed(0);
            down->set_frame(0);
            up->set_speed(0);
            hurdle_down[n][c] = 0;
        }
    for (int i = 0; i < kRunners; ++i) hurdles_passed[i] = hit_hurdle[i] = 0;
    // Must follow the placing, because the normals are read from the final angles of the models.
    vallas_ComputeHurdlePlanes();
    jump_enabled_p1 = jump_enabled_p2 = 0;
}

void end_extra() {
    for (int n = 0; n < kHurdles; ++n)
        for (int c = 0; c < kHurdleColumns; ++c) {
            delete hurdle_upright[n][c];
            delete hurdle_knocked[n][c];
        }
    // The pointers are cleared after the deletes because the distance test and the replay code
    // check them for null before use.
    clear_grid();
}

void after_update() {
    // A fallen hurdle plays its clip once: vallas_KnockDown starts it at speed 1 and it is frozen
    // here from frame 24 on.
    for (int n = 0; n < kHurdles; ++n)
        for (int c = 0; c < kHurdleColumns; ++c)
            if (hurdle_down[n][c] && hurdle_model[n][c] && hurdle_model[n][c]->frame >= 24.0f)
                hurdle_model[n][c]->set_speed(0);
    vallas_CountHurdles();
}

void on_race_start() { std::memset(hurdle_down, 0, sizeof hurdle_down); }

void reset_extra() {
    jump_enabled_p1 = jump_enabled_p2 = 0;
    vallas_LoadIni();
}

// Built during static initialisation, so it takes addresses and constants only. vallas_codec is
// defined further down, but its address is already valid.
race_module make_row() {
    race_module m{};
    m.state = &vallas;
    m.log_name = "vallas";
    m.first_event = 3;
    m.event_count = 2;
    m.archives = k_archives;
    m.path_patterns = k_path_patterns;
    m.paths_by_lane = true;
    m.clips = k_clips;
    m.clip_count = 15;
    m.row_finish = HR_FINISH;
    m.row_idle = 4;
    m.row_winner = HR_WINNER;
    m.row_others = HR_OTHERS;
    m.row_walk = HR_WALK;
    m.row_reaction = HR_REACTION;
    // The same 0.85 is written out in both speed functions below; the values have to stay equal.
    m.stride_offset = 0.85f;
    m.false_start_state = HS_FALSE_START;
    m.false_start_end = 2650.0f;
    m.clock_with_rest = true;
    m.camera_f10 = false;
    m.uses_tutorial = false;
    m.career_scaling = false;
    m.tutorial_box = nullptr;
    m.presentation_always = true;
    m.assistants_in_competition_only = true;
    m.extra_figures[0] = "variado3.o3d";
    m.extra_figures[1] = nullptr;
    m.bar_x_p1 = 17;
    m.bar_x_p2 = 602;
    m.codec = &vallas_codec;
    m.tuning_key = tuning_key;
    m.title_key = title_key;
    m.start_camera = start_camera;
    m.place_slot = place_slot;
    m.slide_target = slide_target;
    m.running_frame = running_frame;
    m.extra_state = extra_state;
    m.init_extra = init_extra;
    m.end_extra = end_extra;
    m.after_update = after_update;
    m.on_race_start = on_race_start;
    m.reset_extra = reset_extra;
    m.update_speeds = vallas_UpdateSpeeds;
    m.save_replay = vallas_SaveReplay;
    return m;
}

const race_module k_hurdles_row = make_row();

}  // namespace

// ---------------------------------------------------------------- grid

float vallas_short_x(int n) {
    return women() ? 850.0f * static_cast<float>(n) - 6390.875f : 914.0f * static_cast<float>(n) - 7326.546875f;
}

// The two layouts number columns in opposite directions: lane 3 is column 5 in the short race and
// column 2 in the longer one.
int vallas_column(int slot) {
    const int L = lane_of(slot);
    return short_race() ? 8 - L : L - 1;
}

void vallas_PlaceHurdles(int n, int c) {
    if (n < 0 || n >= kHurdles || c < 0 || c >= kHurdleColumns) return;
    complex2* m = hurdle_model[n][c];
    path* lp = R.lane_path[c];
    if (!m || !lp) return;
    float px, py, pz;
    lp->get_point(0, &px, &py, &pz);
    m->set_position(px, 0, pz);
    // The last two hurdles get fixed positions instead of a walk along the path. Column 0, lane 1,
    // lands at z = 861 - 4895 = -4034, and the two lie 3500 units apart, like the walked ones.
    if (n == 8 || n == 9) {
        m->set_position(n == 8 ? -5195.0f : -1695.0f, 10, static_cast<float>(7 - c) * 123.0f - 4895.0f);
        return;
    }
    int k = 0;
    const int last = lp->key_count() - 1;
    for (int s = 0; s < hurdle_path_steps[n]; ++s) {
        float qx, qy, qz;
        lp->get_point(k, &px, &py, &pz);
        lp->get_point(k + 1 <= last ? k + 1 : last, &qx, &qy, &qz);
        float tx = px, tz = pz;
        // The product turns zero or negative once the model has reached or passed key k along the
        // segment. It then aims at the next key and advances k; at the end of the path it keeps
        // aiming at the last key.
        if ((px - m->x) * (qx - px) + (pz - m->z) * (qz - pz) <= 0) {
            tx = qx;
            tz = qz;
            if (k + 1 <= last) ++k;
        }
        m->look_at(tx, m->y, tz, 1.0f);
        m->move(25.0f);
        // The quarter turn sets the hurdle across the running direction. It comes after the move,
        // which needs the path heading, and the next step aims the model afresh before moving
        // again.
        m->set_rotation(0, m->angle_y - kQuarterTurn, 0);
        m->set_position(m->x, 10, m->z);
    }
}

void vallas_ComputeHurdlePlanes() {
    for (int n = 0; n < kHurdles; ++n)
        for (int c = 0; c < kHurdleColumns; ++c) {
            const complex2* m = hurdle_model[n][c];
            if (!m) continue;
            const float h = m->angle_y;
            // An angle of 0 gives the normal (1, 0, 0), so in the short race the distance is just
            // the difference in x.
            hurdle_normal_x[n][c] = std::cos(h);
            hurdle_normal_y[n][c] = 0;
            hurdle_normal_z[n][c] = std::sin(h);
            hurdle_plane_d[n][c] = -(m->x * std::cos(h) + m->z * std::sin(h));
        }
}

void vallas_CountHurdles() {
    for (int i = 0; i < n_play && i < kRunners; ++i) {
        int& next = hurdles_passed[i];
        if (next < 0 || next > 9) next = next < 0 ? 0 : 9;
        // This is the longer race's column rule. It also serves the short race, where the hurdles
        // of a row share the same x and angle and so give the same distance in any column.
        const int c = lane_of(i) - 1;
        if (plane_distance(i, next, c) > 0) ++next;
        // Beyond the last hurdle the index goes to 10 and back to 9 on each call, which clears the
        // jump permission again after human_running has set it.
        if (next >= kHurdles) {
            if (!g_cpu_plays) {
                if (i == pla_one) jump_enabled_p1 = 0;
                if (split_mode && i == pla_two) jump_enabled_p2 = 0;
            }
            next = 9;
        }
    }
}

void vallas_PeekRunnerPosition(int slot, int frames, float* x, float* z) {
    if (slot < 0 || slot >= kRunners || !R.runner_body[slot]) return;
    race_peek_position(R.runner_body[slot], frames, x, z);
}

// ---------------------------------------------------------------- hits and bands

int vallas_HitHurdleShort(int slot, int* hurdle) {
    // Checks both players whichever slot is asked about. From the last hurdle's x onwards the jump
    // key is ignored.
    if (!g_cpu_plays) {
        const float last = women() ? kWomenLastHurdle : kMenLastHurdle;
        if (pla_one >= 0 && pla_one < kRunners && R.runner_body[pla_one] && R.runner_body[pla_one]->x >= last)
            jump_enabled_p1 = 0;
        if (split_mode && pla_two >= 0 && pla_two < kRunners && R.runner_body[pla_two] &&
            R.runner_body[pla_two]->x >= last)
            jump_enabled_p2 = 0;
    }
    if (slot < 0 || slot >= kRunners || !R.runner_body[slot]) return 0;
    const float x = R.runner_body[slot]->x;
    for (int n = 0; n < kHurdles; ++n) {
        const float h = vallas_short_x(n);
        // The hurdle is found from x alone, not from hurdles_passed. For men, hurdle 1 is at
        // -6412.5, so it is hit between about -6462.5 and -6362.5.
        if (h - 50.0f <= x && x <= h + 50.0f) {
            if (hurdle) *hurdle = n;
            return 1;
        }
    }
    return 0;
}

int vallas_HitHurdle400(int slot, int* hurdle) {
    if (slot < 0 || slot >= kRunners) return 0;
    const bool p1 = slot == pla_one && !g_cpu_plays;
    const bool p2 = slot == pla_two && split_mode;
    if (!p1 && !p2) return 0;
    const int next = hurdles_passed[slot] < 9 ? (hurdles_passed[slot] < 0 ? 0 : hurdles_passed[slot]) : 9;
    const float d = plane_distance(slot, next, lane_of(slot) - 1);
    if (next == 9 && d > 0) return 0;  // past the last hurdle: nothing ahead to hit
    // Hits reach 100 units either side of the plane. As band 1 refuses a jump from 200 to 240, a
    // human who waits for the hurdle has roughly 200 down to 100 to take off.
    if (std::fabs(d) < 100.0f) {
        if (hurdle) *hurdle = next;
        debug_log("Colision con la valla :%d para el jugador:%d", next, slot);
        return 1;
    }
    return 0;
}

int vallas_JumpWindowShort(int slot) {
    if (slot < 0 || slot >= kRunners || !R.runner_body[slot]) return 0;
    const float x = R.runner_body[slot]->x;
    for (int n = 0; n < kHurdles; ++n) {
        const float h = vallas_short_x(n);
        // Hurdles are 850 or 914 apart, so at most one lies within 750 ahead.
        if (!(std::fabs(x - h) < 750.0f && x < h)) continue;
        const float D = h - x;
        // At 150 units the answer is 2, jump now; at 205 or at 60 it is 1; at 300 it is 0, as no
        // further hurdle is in range.
        if (D <= 80.0f || (D >= 200.0f && D <= 210.0f)) return 1;
        if (D < 200.0f) return 2;
    }
    return 0;
}

int vallas_JumpWindow400(int slot) {
    if (slot < 0 || slot >= kRunners || !R.runner_body[slot]) return 0;
    const int next = hurdles_passed[slot] < 9 ? (hurdles_passed[slot] < 0 ? 0 : hurdles_passed[slot]) : 9;
    const float d = plane_distance(slot, next, lane_of(slot) - 1);
    if (next == 9 && d > 0) return 0;  // past the last hurdle
    // The distance is negative on the approach, hence the absolute value. At 150 units the answer
    // is 2, at 220 it is 1 and at 300 it is 0.
    const float m = std::fabs(d);
    if (m <= 80.0f || (m >= 200.0f && m <= 240.0f)) return 1;
    if (m < 200.0f) return 2;
    return 0;
}

namespace {

bool ctrl_held() { return g_input && (g_input->controls & CTL_CTRL) != 0; }
bool stick_down() { return g_input && g_input->joystick_present && g_input->joy_down; }

void try_jump(int slot) {
    const int band = short_race() ? vallas_JumpWindowShort(slot) : vallas_JumpWindow400(slot);
    // Band 1, too close or just short of the take-off zone, refuses the jump. Band 0 allows it, so
    // a human may jump with no hurdle near.
    if (band != 1) jump(slot);
}

}  // namespace

void vallas_PlayerInput1() {
    const int slot = pla_one;
    if (slot < 0 || slot >= kRunners) return;
    bool jump_held;
    if (use_teclado)
        jump_held = key_map_held(cfg_keys_one[4]) || stick_down();
    else if (iControl)
        jump_held = key_map_held(cfg_keys_one[3]) || (g_input && g_input->joy_press1);
    else
        jump_held = ctrl_held();
    // The speed keys are read before the jump, so a press in the take-off frame still counts.
    speed_press_player1(vallas.race_phase, 13, R.dial_p1);
    // a press in the very frame of a hit still jumps (from the hit's state)
    if (jump_enabled_p1 && jump_held) try_jump(slot);
}

void vallas_PlayerInput2() {
    const int slot = pla_two;
    if (slot < 0 || slot >= kRunners) return;
    bool jump_held;
    // Outside use_teclado the players swap controls: with iControl the first has key 3 or the
    // stick's button and the second has Ctrl; without it the first has Ctrl and the second key 3.
    if (use_teclado)
        jump_held = key_map_held(cfg_keys_two[4]);
    else if (iControl)
        jump_held = ctrl_held();
    else
        jump_held = key_map_held(cfg_keys_one[3]);
    speed_press_player2(vallas.race_phase, 13, R.dial_p2);
    if (jump_enabled_p2 && jump_held) try_jump(slot);
}

void vallas_KnockDown(int n, int c) {
    if (n < 0 || n >= kHurdles || c < 0 || c >= kHurdleColumns) return;
    if (hurdle_upright[n][c]) hurdle_upright[n][c]->set_visible(0);
    complex2* k = hurdle_knocked[n][c];
    if (k) {
        k->set_visible(1);
        k->set_frame(0);
        k->set_speed(1.0f);
    }
    // From here on the distance tests, the freeze in after_update and the replay work on the
    // fallen model. If it is missing, the hidden standing one stays in use.
    hurdle_model[n][c] = k ? k : hurdle_upright[n][c];
    hurdle_down[n][c] = 1;
}

// ---------------------------------------------------------------- speeds

void vallas_UpdateSpeeds() {
    for (int i = 0; i < n_play && i < kRunners; ++i) {
        const bool human = !g_cpu_plays && (i == pla_one || (split_mode && i == pla_two));
        if (!human) {
            // Computer runners gain a fixed amount each call up to their cap: 0.98 plus 0.05 with
            // a cap of 1.0 gives 1.0. Human speed is left to the run keys.
            runner_speed[i] += R.runner_accel[i];
            if (runner_speed[i] > R.runner_max_speed[i]) runner_speed[i] = R.runner_max_speed[i];
        }
        // The stride follows speed by stretching the body in x and z but not in height; a speed of
        // 0.15 gives the natural size.
        const float s = runner_speed[i] + 0.85f;
        if (R.runner_body[i]) R.runner_body[i]->set_scale(s, 1.0f, s);
    }
}

// Every slot no remote human plays is stepped here, this machine's own too
// when the computer runs it; a remote human keeps the stride its queue gives.
void vallas_UpdateSpeeds_server() {
    for (int i = 0; i < n_play && i < kRunners; ++i) {
        const bool own_human = i == pla_one && !g_cpu_plays;
        const bool remote_human = i != pla_one && net_humans[i] != 0;
        if (!own_human && !remote_human) {
            runner_speed[i] += R.runner_accel[i];
            if (runner_speed[i] > R.runner_max_speed[i]) runner_speed[i] = R.runner_max_speed[i];
        }
        // Returns to the loop before the scale is set, so this machine does not overwrite a remote
        // runner's stride.
        if (remote_human) continue;
        const float s = runner_speed[i] + 0.85f;
        if (R.runner_body[i]) R.runner_body[i]->set_scale(s, 1.0f, s);
    }
}

// ---------------------------------------------------------------- entry points

void vallas_LoadIni() {
    // Called again at every reset through reset_extra, so the tuning is reloaded for each race.
    race_tuning t;
    t.event_key = tuning_key(race_event_index());
    t.tutorial_forces_cpu = false;
    t.career_scaling = false;
    race_load_tuning(vallas.archive, t);
}

int Initvallas() {
    const int r = race_module_init(k_hurdles_row);
    // The loops are replaced only if the skeleton installed its own. If it left other screen
    // functions in place, they are kept.
    if (g_screen_end == race_module_end || g_screen_loop == race_module_loop) {
        if (network_game)
            g_screen_loop = g_network && g_network->host ? Loopvallas_server : Loopvallas_client;
        else
            g_screen_loop = Loopvallas;
        g_screen_end = Endvallas;
    }
    return r;
}

int Loopvallas() { return race_module_loop(); }
// The network loops are the race loop itself: the skeleton follows the
// machine's role (host or client) in every step.
int Loopvallas_server() { return Loopvallas(); }
int Loopvallas_client() { return Loopvallas(); }
void Endvallas() { race_module_end(); }
void vallas_ResetRace() { race_module_reset(); }
void vallas_UpdateRace() { race_module_update(); }

void register_hurdles_module() {
    event_inits[3] = Initvallas;
    event_inits[4] = Initvallas;
    net_register_event_receiver(3, rec_info_vallas);
    net_register_event_receiver(4, rec_info_vallas);
}

// ---------------------------------------------------------------- network

namespace {

// A knock-down another machine saw: its own runner's hurdle goes down here
// too, with no sound and no change of the runner's state.
void hurdle_hit(const uint8_t* message, size_t size, int sender) {
    // Both numbers come from the message and are checked before vallas_column or the grid uses
    // them.
    const int32_t runner = net_read_i32(message, size, 8);
    const int32_t hurdle = net_read_i32(message, size, 12);
    if (runner < 0 || runner >= n_play || runner >= kRunners) return net_refuse(message, size, "corredor fuera de rango");
    if (hurdle < 0 || hurdle >= kHurdles) return net_refuse(message, size, "valla fuera de rango");
    // a machine knocks down only its own runner's hurdles
    if (runner != sender) return net_refuse(message, size, "corredor distinto del remitente");
    debug_log("vallas: red, valla %d derribada por el corredor %d (columna %d)", hurdle, runner,
              vallas_column(runner));
    vallas_KnockDown(hurdle, vallas_column(runner));
}

}  // namespace

void rec_info_vallas(const uint8_t* message, size_t size) {
    // The skeleton's receiver handles the shared messages; hurdle_hit is handed over for the one
    // kind that is particular to this race.
    race_net_module_receive(message, size, MSG_HURDLE_HIT, hurdle_hit);
}

// ---------------------------------------------------------------- replay

namespace {

// Keeps the replay loops inside the runner arrays whatever n_play holds.
int slots() { return n_play < 0 ? 0 : (n_play > kRunners ? kRunners : n_play); }

void vallas_record(int frame) {
    if (frame < 0 || frame >= kReplayFrames) return;
    vallas_frame& f = g_frames_vallas[frame];
    for (int i = 0; i < slots(); ++i)
        race_pose_store(i, &f.base.row[i], &f.base.frame[i], &f.base.x[i], &f.base.z[i], &f.base.heading[i]);
    for (int n = 0; n < kHurdles; ++n)
        for (int c = 0; c < kHurdleColumns; ++c) {
            // Standing hurdles are stored as 0, 0. For fallen ones the fraction of the clip frame
            // is dropped, so 12.7 is kept as 12.
            f.hurdle_down[n][c] = static_cast<int16_t>(hurdle_down[n][c] ? 1 : 0);
            f.hurdle_frame[n][c] =
                hurdle_down[n][c] && hurdle_model[n][c] ? static_cast<int16_t>(hurdle_model[n][c]->frame) : 0;
        }
}

void vallas_play(int frame) {
    if (frame < 0 || frame >= kReplayFrames) return;
    const vallas_frame& f = g_frames_vallas[frame];
    for (int i = 0; i < slots(); ++i)
        race_pose_apply(i, f.base.row[i], f.base.frame[i], f.base.x[i], f.base.z[i], f.base.heading[i]);
    for (int n = 0; n < kHurdles; ++n)
        for (int c = 0; c < kHurdleColumns; ++c) {
            complex2* up = hurdle_upright[n][c];
            complex2* down = hurdle_knocked[n][c];
            const bool is_down = f.hurdle_down[n][c] == 1;
            if (up) up->set_visible(is_down ? 0 : 1);
            if (down) down->set_visible(is_down ? 1 : 0);
            // Rebuilt from the stored flag, so playing backwards or jumping between frames also
            // stands hurdles up again. Speed is set to 0 because each recorded frame supplies the
            // clip position.
            hurdle_model[n][c] = is_down ? down : up;
            if (hurdle_model[n][c]) {
                hurdle_model[n][c]->set_frame(static_cast<float>(f.hurdle_frame[n][c]));
                hurdle_model[n][c]->set_speed(0);
            }
        }
}

void vallas_encode(int frame, uint8_t* out) {
    if (frame < 0 || frame >= kReplayFrames) return;
    const vallas_frame& f = g_frames_vallas[frame];
    race_base_encode(f.base, out);
    // The order is fixed: the shared runner part, then the clip frames of the whole grid, then its
    // flags, 16 bits each. vallas_decode reads in the same order, so the two must change together.
    uint8_t* p = out + kVelocidadFrameBytes;
    for (int n = 0; n < kHurdles; ++n)
        for (int c = 0; c < kHurdleColumns; ++c) le_fields::put16(p, f.hurdle_frame[n][c]);
    for (int n = 0; n < kHurdles; ++n)
        for (int c = 0; c < kHurdleColumns; ++c) le_fields::put16(p, f.hurdle_down[n][c]);
}

bool vallas_decode(const uint8_t* in, int frame) {
    if (frame < 0 || frame >= kReplayFrames) return false;
    // Decoded into a local copy and stored only when every value has passed: clip frames not
    // negative, flags 0 or 1. A refused record leaves the earlier frame untouched.
    vallas_frame f{};
    if (!race_base_decode(in, f.base)) return false;
    const uint8_t* p = in + kVelocidadFrameBytes;
    for (int n = 0; n < kHurdles; ++n)
        for (int c = 0; c < kHurdleColumns; ++c) {
            f.hurdle_frame[n][c] = le_fields::get16(p);
            if (f.hurdle_frame[n][c] < 0) return false;
        }
    for (int n = 0; n < kHurdles; ++n)
        for (int c = 0; c < kHurdleColumns; ++c) {
            f.hurdle_down[n][c] = le_fields::get16(p);
            if (f.hurdle_down[n][c] != 0 && f.hurdle_down[n][c] != 1) return false;
        }
    g_frames_vallas[frame] = f;
    return true;
}

}  // namespace

// The byte count has to match what vallas_encode writes, so a new field in the record means
// changing the size as well.
const race_replay_codec vallas_codec = {static_cast<int32_t>(kVallasFrameBytes), vallas_record, vallas_play,
                                        vallas_encode, vallas_decode};

void vallas_SaveReplay() {
    // The codec must be selected before the save, which is given no other sign of the record
    // format.
    race_replay_use(&vallas_codec);
    race_replay_save();
}
