// The distance races on the race skeleton: the row and its hooks, the pace,
// resistance and stride of the humans, the lanes, the laps and the bell, the
// computers' pacing and lane rules, the three bars and the replay record.
#include "events/races/fondo.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/core/debug_log.h"
#include "engine/core/shell.h"
#include "engine/core/sys.h"
#include "engine/files/inifile.h"
#include "engine/files/pack.h"
#include "engine/input/input.h"
#include "engine/net/network.h"
#include "engine/scene/complex2.h"
#include "engine/scene/path.h"
#include "events/common/effort.h"
#include "events/common/event_launch.h"
#include "events/common/event_state.h"
#include "events/common/hud.h"
#include "events/common/net_events.h"
#include "events/common/sound_banks.h"
#include "events/common/venue.h"
#include "events/races/race_net.h"
#include "events/races/race_replay.h"
#include "events/races/sprint.h"
#include "game/competition.h"
#include "events/common/radar.h"
#include "events/common/replay_file.h"
#include "platform/files.h"
#include "game/career.h"
#include "game/config.h"
#include "game/game_state.h"
#include "platform/random.h"

// The rows built by make_row point at this state, so the race core and the functions here read and
// write the same runner states and race phase.
race_module_state fondo;

// Lanes count from 1, while R.lane_path counts from 0. path_point is a key on the path of the
// current lane, so the two must change together.
int32_t runner_lane[kRunners] = {};
int32_t path_point[kRunners] = {};
// 0 keeps a runner in his lane. It is 0 at the start of the 800 m and becomes 1 at his break
// point; in the other distances it is 1 from the start.
int32_t lane_change_ok[kRunners] = {};
int32_t laps_done[kRunners] = {};
int32_t walk_cycles[kRunners] = {};
int32_t bell_rung = 0;
// Path keys, indexed by runner slot and not by lane.
const int32_t lane_break_point[kRunners] = {110, 105, 97, 89, 81, 74, 67, 60};
// A computer runner drifts inwards while his lane number is above this, which spreads the field
// over lanes 1 and 2.
const int32_t cpu_target_lane[kRunners] = {1, 2, 1, 2, 1, 2, 1, 2};
float cruise_speed[kRunners] = {}, kick_speed[kRunners] = {};
// Stride stays within 0..1 and sets how fast a human moves; resistance stays within
// 0..resistance_max and is what a high pace uses up.
float stride_p1 = 0, stride_p2 = 0, resistance_p1 = 0, resistance_p2 = 0, resistance_max = 0;
float bump_timer = 0;
// Limits of the pace as a fraction of max_velocidad, compared in fondo_Effort.
float zone_upper = 0, zone_lower = 0;
float factor_res_down = 0, factor_res_up = 0, factor_stride_down = 0, factor_stride_up = 0;
float distance_run = 0;
char distance_text[32] = {};
char lap_time_text[32] = {};
complex2* obstacle_model[kBarriers] = {};
float obstacle_normal[kBarriers][3] = {};
// Number of the next barrier on this lap, 0 to 3, or 4 once all are behind the runner.
int32_t obstacles_passed[kRunners] = {};
int32_t jump_armed_p1 = 0, jump_armed_p2 = 0;

namespace {

race_state_t& R = race_state;

constexpr float kBlockReach = 130.0f;
// Runners take these by slot modulo 4, so neighbours do not idle in step.
const float k_idle_frames[4] = {0, 60, 150, 272};
// Crossings of the finish line needed, not full laps. The 5000 m starts 200 m before the line, so
// 13 crossings are 200 + 12 * 400 = 5000 m.
const int k_laps[4] = {2, 4, 8, 13};

const char* const k_archives[4] = {"800m.dat", "1500m.dat", "3000mo.dat", "5000m.dat"};
const char* const k_path_patterns[4] = {"cam800-%d.o3d", "ca1500-%d.o3d", "ca3000-%d.o3d", "ca5000-%d.o3d"};
const char* const k_clips[14] = {"estatico.o3d", "antesala.o3d", "correr.o3d", "llegada.o3d", "prep1.o3d",
                                 "correr2.o3d",  "final1.o3d",   "final2.o3d", "final3.o3d",  "finalv.o3d",
                                 "finald.o3d",   "anda.o3d",     "saltoo.o3d", "hostiao.o3d"};
bool steeple() { return current_event == 15; }

float dt() { return static_cast<float>(g_frame_delta); }
bool women_3000() { return current_event == 32; }
int lap_time_ms = 0;
float lap_started_at = 0;
int32_t recording_lap = 0;
int32_t prev_mouse_dx = 0;

// The three bars of each human: pace, resistance, stride.
int32_t bar_full = -1;
int32_t bar_bmp[2][3] = {{-1, -1, -1}, {-1, -1, -1}};
int32_t bar_sprite[2][3] = {{-1, -1, -1}, {-1, -1, -1}};
int32_t label_sprite[2][3] = {{-1, -1, -1}, {-1, -1, -1}};
int32_t distance_item = -1, lap_item = -1;
const int k_bar_pos[2][3][2] = {{{599, 238}, {25, 237}, {25, 57}}, {{279, 238}, {345, 237}, {345, 57}}};

const char* tuning_key(int e) {
    static const char* const k[4] = {"800M", "1500M", "3000MO", "5000M"};
    return k[e >= 0 && e < 4 ? e : 0];
}
// Event 32 shares the steeplechase's table index, so it must be told apart before tuning_key or it
// would carry the wrong title.
const char* title_key(int e) {
    if (women_3000()) return "3000M";
    return tuning_key(e);
}
int start_camera(int e) { return e == 0 ? 12 : (e == 1 ? 36 : 0); }

path* lane_of_path(int slot) {
    const int L = runner_lane[slot];
    return L >= 1 && L <= kRunners ? R.lane_path[L - 1] : nullptr;
}

bool human(int slot) { return race_is_human(slot); }
bool jump_held(int slot);
// Any slot other than pla_one yields player two's value, so callers must make sure the slot is a
// human's first.
float& stride_of(int slot) { return slot == pla_one ? stride_p1 : stride_p2; }
float& resistance_of(int slot) { return slot == pla_one ? resistance_p1 : resistance_p2; }

void place_slot(int i, bool at_init) {
    (void)at_init;
    if (i < 0 || i >= kRunners) return;
    path* lp = lane_of_path(i);
    complex2* body = R.runner_body[i];
    if (!lp || !body) return;
    float x0, y0, z0, x1, y1, z1;
    lp->get_point(0, &x0, &y0, &z0);
    lp->get_point(1, &x1, &y1, &z1);
    body->set_position(x0, body->y, z0);
    body->set_scale(1, 1, 1);
    // The heading is set before the shift of 450 units, and the shadow copies place and angle
    // after it, so that it lies under the final position.
    body->look_at(x1, y1, z1, 1.0f);
    body->move(-450.0f);
    if (complex2* s = R.runner_shadow[i]) {
        s->set_scale(1, 1, 1);
        s->set_position(body->x, s->y, body->z);
        s->set_rotation(0, body->angle_y, 0);
    }
    path_point[i] = 0;
    race_set_row(i, FR_IDLE, k_idle_frames[i % 4], 1.0f);
}

// Pace reaches the body as its x and z scale, with the height left at 1. Callers add 0.5: a stride
// of 0.4 arrives as 0.9, and a stride of 0 still moves him at 0.5.
void scale_runner(int i, float s) {
    if (R.runner_body[i]) R.runner_body[i]->set_scale(s, 1.0f, s);
    if (R.runner_shadow[i]) R.runner_shadow[i]->set_scale(s, 1.0f, s);
}

void start_running(int i) {
    fondo.runner_state[i] = FS_RUNNING;
    // A runner with one crossing left goes straight into the kick clip; in the 800 m that is from
    // 1 crossing on.
    const int row = laps_done[i] >= fondo_lap_count() - 1 ? FR_KICK : FR_RUN;
    if (network_game) {
        // on the network the run blends in over 5 frames
        for (complex2* m : {R.runner_body[i], R.runner_shadow[i]})
            if (m) m->set_anim(row, 5);
    } else {
        race_set_row(i, row, 0, 1.0f);
    }
    race_set_speed(i, 1.0f);
}

// A human in state 6: the pace builds before the gun; after it he leaves
// once his stride is no longer 0, or 2000 ms after the gun.
void set_human(int i) {
    if (i == pla_one) fondo_PlayerInput1();
    else fondo_PlayerInput2();
    if (fondo.race_phase != PH_RUNNING) return;
    R.runner_timer[i] -= dt();
    if (stride_of(i) != 0.0f || R.runner_timer[i] <= 0) {
        MiVPartida.e[i].start_reaction = 0;
        fondo.runner_state[i] = RS_DRIVE;
        R.runner_timer[i] = 0;
        race_set_speed(i, 1.0f);
    }
}

// Overtaking comes first: a computer with somebody close ahead moves one lane out if that lane is
// free. Otherwise, once the wait is over, it moves back towards its target lane.
void computer_lanes(int i) {
    if (R.runner_timer[i] > 0) R.runner_timer[i] -= dt();
    if (fondo_FindBlockingRunner(i, 0)) {
        if (runner_lane[i] < 8 && fondo_FindBlockingRunner(i, 3) == 0) {
            // Opened for this one call and then restored, so that a computer in the 800 m can pass
            // a runner before its break point without gaining the right to cut in.
            const int keep = lane_change_ok[i];
            lane_change_ok[i] = 1;
            fondo_ChangeLane(i, +1);
            lane_change_ok[i] = keep;
            // Waits 1500 ms before moving back in, so that it does not swing between two lanes
            // while passing.
            R.runner_timer[i] = 1500.0f;
        }
        return;
    }
    if (lane_change_ok[i] && R.runner_timer[i] <= 0 && runner_lane[i] > cpu_target_lane[i] &&
        fondo_FindBlockingRunner(i, 2) == 0) {
        fondo_ChangeLane(i, -1);
        R.runner_timer[i] = 1500.0f;
    }
}

// States 7 and 8.
void running_frame(int slot, int state) {
    // RS_DRIVE lasts a single call here: the runner is switched to the run and the rest waits for
    // the next frame.
    if (state == RS_DRIVE) {
        start_running(slot);
        return;
    }
    if (human(slot)) {
        int k = 0;
        // Being inside the barrier's window while still running means a fall, and this is tested
        // before the jump key. The player must therefore take off before the window; in FS_JUMP
        // this test is not reached.
        if (steeple() && fondo_PlayerJumpWindow(slot, &k)) {
            debug_log("fondo: el corredor %d cae en el obstaculo %d", slot, k);
            race_set_row(slot, FR_FALL, 0, 1.0f);
            fondo.runner_state[slot] = FS_FALL;
            if (slot == pla_one) ++fondo.speed_step_counter;
            return;
        }
        if (slot == pla_one) {
            // Set on the first running frame and kept for the race. Until then jump_held ignores
            // the button.
            jump_armed_p1 = 1;
            fondo_PlayerInput1();
        } else {
            jump_armed_p2 = 1;
            fondo_PlayerInput2();
        }
        if (steeple() && jump_held(slot)) {
            race_set_row(slot, FR_JUMP, 0, 1.0f);
            fondo.runner_state[slot] = FS_JUMP;
        }
    } else {
        computer_lanes(slot);
        int k = 0;
        float x = 0;
        // Result 2 is the take-off zone; with 1 or 0 the computer goes on running. The state is
        // read again because it must still be a plain run.
        if (steeple() && fondo.runner_state[slot] == FS_RUNNING && fondo_CpuJumpWindow(slot, &k, &x) == 2) {
            race_set_row(slot, FR_JUMP, 0, 1.0f);
            fondo.runner_state[slot] = FS_JUMP;
        }
    }
    if (slot == pla_one) ++fondo.speed_step_counter;
    if (!g_foul) split_race_clock();
}

// States 15 and 16: back to the run at frame 12 of the jump, 114 of the fall
// (67 on the network).
void extra_state(int slot) {
    const int st = fondo.runner_state[slot];
    if (st != FS_JUMP && st != FS_FALL) return;
    if (slot == pla_one) ++fondo.speed_step_counter;
    if (!g_foul) split_race_clock();
    if (race_frame(slot) >= (st == FS_JUMP ? 12.0f : (network_game ? 67.0f : 114.0f))) {
        fondo.runner_state[slot] = FS_RUNNING;
        race_set_row(slot, FR_RUN, 0, 1.0f);
    }
}

void after_update() {
    if (steeple()) fondo_CountObstacles();
}

void hide_sprite(int32_t s) {
    if (sys && s >= 0) show_picture(s, 0);
}

void init_extra() {
    load_distance_sounds();
    // The pointers are cleared without a delete, so end_extra must have run after the previous
    // race.
    for (int b = 0; b < kBarriers; ++b) obstacle_model[b] = nullptr;
    if (steeple()) {
        for (int b = 0; b < kBarriers; ++b) obstacle_model[b] = new complex2("obstacul.o3d", fondo.archive, 10);
        fondo_PlaceObstacles();
    }
    // Starts at 3, so before the first crossing of the line just the last barrier is looked for;
    // crossing then sets it to 0 for a full lap.
    for (int32_t& o : obstacles_passed) o = 3;
    jump_armed_p1 = jump_armed_p2 = 0;
    bell_rung = 0;
    recording_lap = 0;
    lap_time_ms = 0;
    lap_started_at = 0;
    distance_run = 0;
    bump_timer = 0;
    prev_mouse_dx = 0;
    std::snprintf(distance_text, sizeof distance_text, "0 m");
    std::snprintf(lap_time_text, sizeof lap_time_text, "00:00:00 ");
    for (auto& row : bar_bmp)
        for (int32_t& b : row) b = -1;
    for (auto& row : bar_sprite)
        for (int32_t& b : row) b = -1;
    for (auto& row : label_sprite)
        for (int32_t& b : row) b = -1;
    bar_full = -1;
    distance_item = lap_item = -1;
    // Sounds and barriers above are wanted in a replay too, texts and bars are not. Their ids stay
    // at -1, which makes fondo_DrawBars return at once.
    if (!sys || replay_mode) return;
    if (!split_mode) {
        distance_item = sys->add_text(500, 412, distance_text, 2, 0);
        lap_item = sys->add_text(500, 444, lap_time_text, 2, 0);
    }
    if (g_cpu_plays) return;
    bar_full = sys->load_bmp("bbarra.bmp", fondo.archive, 0);
    static const char* const kLabels[3] = {"britmo.bmp", "bresis.bmp", "bveloc.bmp"};
    for (int p = 0; p < (split_mode ? 2 : 1); ++p)
        for (int b = 0; b < 3; ++b) {
            const int x = k_bar_pos[p][b][0], y = k_bar_pos[p][b][1];
            const int label = sys->load_bmp(kLabels[b], fondo.archive, 0);
            if (label >= 0) label_sprite[p][b] = sys->add_sprite(label, x - 21, y - 8, 0);
            // Every bar gets a bitmap of its own, since each is filled to a different level; the
            // full bar they are filled from is shared.
            bar_bmp[p][b] = sys->load_bmp("bnegro.bmp", fondo.archive, 0);
            if (bar_bmp[p][b] >= 0) bar_sprite[p][b] = sys->add_sprite(bar_bmp[p][b], x, y, 0);
        }
}

void end_extra() {
    free_distance_sounds();
    for (complex2*& b : obstacle_model) {
        delete b;
        b = nullptr;
    }
    for (auto& row : bar_bmp)
        for (int32_t& b : row) b = -1;
    for (auto& row : bar_sprite)
        for (int32_t& b : row) b = -1;
    for (auto& row : label_sprite)
        for (int32_t& b : row) b = -1;
    // With -1 here, a late fondo_DrawBars does nothing.
    bar_full = -1;
    distance_item = lap_item = -1;
}

void on_race_start() {
    // the sprint's single speed bar is not shown here
    hide_sprite(R.bar_sprite_p1);
    hide_sprite(R.bar_sprite_p2);
}

// ---- replay ----

velocidad_frame g_frames_fondo[kReplayFrames];

int slots() { return n_play < 0 ? 0 : (n_play > kRunners ? kRunners : n_play); }

void fondo_record(int frame) {
    if (frame < 0 || frame >= kReplayFrames) return;
    velocidad_frame& f = g_frames_fondo[frame];
    for (int i = 0; i < slots(); ++i) race_pose_store(i, &f.row[i], &f.frame[i], &f.x[i], &f.z[i], &f.heading[i]);
}

void fondo_play(int frame) {
    if (frame < 0 || frame >= kReplayFrames) return;
    const velocidad_frame& f = g_frames_fondo[frame];
    for (int i = 0; i < slots(); ++i) race_pose_apply(i, f.row[i], f.frame[i], f.x[i], f.z[i], f.heading[i]);
}

void fondo_encode(int frame, uint8_t* out) {
    if (frame < 0 || frame >= kReplayFrames) return;
    race_base_encode(g_frames_fondo[frame], out);
}

bool fondo_decode(const uint8_t* in, int frame) {
    if (frame < 0 || frame >= kReplayFrames) return false;
    // Decoded into a local frame first, so data that race_base_decode rejects leaves the stored
    // frame as it was.
    velocidad_frame f{};
    if (!race_base_decode(in, f)) return false;
    g_frames_fondo[frame] = f;
    return true;
}

const race_replay_codec fondo_codec = {static_cast<int32_t>(kVelocidadFrameBytes), fondo_record, fondo_play,
                                       fondo_encode, fondo_decode};

void fondo_SaveReplay() {
    // The codec has to be selected before saving, as race_replay_save is not told which race it
    // stores.
    race_replay_use(&fondo_codec);
    race_replay_save();
}

// What the core books for a runner's arrival: minutes in the time and the
// lane he finished in (a client's arrival on the host too).
void arrival_rules_of(int i, arrival_rules* rules) {
    rules->photo_finish_possible = false;
    rules->record_possible = !g_cpu_plays && !split_mode && !network_game;
    rules->event_id = current_event;
    // The women's 3000 m keeps its records under 15, while event_id still says 32.
    rules->record_event = women_3000() ? 15 : current_event;
    rules->winner_row = FR_WINNER;
    rules->others_row = FR_OTHERS;
    rules->lane = i >= 0 && i < kRunners ? runner_lane[i] : 0;
    rules->time_with_minutes = true;
}

race_module make_row() {
    race_module m{};
    m.state = &fondo;
    m.log_name = "fondo";
    m.first_event = 13;
    m.event_count = 4;
    m.archives = k_archives;
    m.path_patterns = k_path_patterns;
    m.paths_by_lane = true;
    m.clips = k_clips;
    // The last two clips of k_clips, the jump and the fall, are left to the steeplechase row.
    // row_reaction is the row right after the loaded clips, so it must move with this count.
    m.clip_count = 12;
    m.row_finish = FR_FINISH;
    m.row_idle = FR_IDLE;
    m.row_winner = FR_WINNER;
    m.row_others = FR_OTHERS;
    m.row_walk = FR_WALK;
    m.row_reaction = 12;
    m.stride_offset = 0.5f;
    m.false_start_state = 14;
    m.false_start_end = 2650.0f;
    m.clock_with_rest = true;
    m.camera_f10 = false;
    m.uses_tutorial = false;
    m.career_scaling = false;
    m.tutorial_box = "FONDO";
    m.presentation_always = true;
    m.assistants_in_competition_only = true;
    m.extra_figures[0] = "variado4.o3d";
    m.extra_figures[1] = "variado5.o3d";
    m.bar_x_p1 = 17;
    m.bar_x_p2 = 602;
    m.codec = &fondo_codec;
    m.tuning_key = tuning_key;
    m.title_key = title_key;
    m.start_camera = start_camera;
    m.place_slot = place_slot;
    m.slide_target = nullptr;
    m.running_frame = running_frame;
    m.extra_state = extra_state;
    m.init_extra = init_extra;
    m.end_extra = end_extra;
    m.after_update = after_update;
    m.on_race_start = on_race_start;
    m.reset_extra = nullptr;
    m.update_speeds = fondo_UpdateSpeeds;
    m.save_replay = fondo_SaveReplay;
    m.walk_end_frame = kWalkEndFrame;
    m.set_pose_frame = kSetPoseFrame;
    m.no_false_starts = true;
    m.no_blocks = true;
    m.own_effort = true;
    m.reaction_at_end = true;
    m.clock_with_minutes = true;
    m.no_ambient = true;
    m.set_human = set_human;
    m.update = fondo_UpdateRace;
    m.draw_bars = fondo_DrawBars;
    m.alias_event = 32;  // the women's 3000 m: the steeplechase's files, no barrier
    m.alias_index = 2;
    m.arrival_rules_of = arrival_rules_of;
    return m;
}

const race_module k_distance_row = make_row();
// The steeplechase: two more clips, the reaction after them.
race_module make_steeple_row() {
    race_module m = make_row();
    m.clip_count = 14;
    m.row_reaction = 14;
    return m;
}
const race_module k_steeple_row = make_steeple_row();

// The arrival of a runner: booked by the core with minutes in the time and
// the lane he finished in.
void arrive(int i) {
    arrival_rules rules;
    arrival_rules_of(i, &rules);
    const int place = race_take_arrival(i, rules);
    // Place 0 means the core did not book the arrival; the runner then keeps his state and
    // animation.
    if (!place) return;
    debug_log("fondo: llega el corredor %d en el puesto %d (calle %d)", i, place, runner_lane[i]);
    // Extra walking cycles after the finish, so that early finishers walk on longer: the winner
    // gets 7, the eighth 0.
    walk_cycles[i] = 8 - place;
    fondo.runner_state[i] = FS_FINISHED;
    race_set_row(i, FR_FINISH, 0, 1.0f);
    // The race closes when as many arrivals are counted as there are runners.
    if (R.step_count == n_play) fondo.race_phase = PH_FINISHED;
}

void crossing(int i) {
    // Counted before anything else, so L already includes this crossing and L == last - 1 marks
    // the start of the final lap.
    const int L = ++laps_done[i];
    obstacles_passed[i] = 0;
    debug_log("fondo: corredor %d, vuelta %d", i, L);
    const int last = fondo_lap_count();
    if (i == pla_one) {
        const float now = static_cast<float>(race_time);
        lap_time_ms = static_cast<int>(now - lap_started_at);
        lap_started_at = now;
        // Hundredths of a second: 65430 ms become 6543, shown as 01:05:43 (6543 / 6000 = 1, 65 %
        // 60 = 5, remainder 43).
        const int cs = lap_time_ms / 10;
        std::snprintf(lap_time_text, sizeof lap_time_text, "%02d:%02d:%d ", cs / 6000 % 100, cs / 100 % 60, cs % 100);
    }
    if (L == last - 1) {
        if (i == pla_one) {
            g_recording = 1;
            recording_lap = 1;
        }
        race_set_row(i, FR_KICK, static_cast<float>(plat::random15() % 9), 1.0f);
        // A new acceleration for the computer's final lap. With b_correr 50, a draw of 10 and
        // impulse_scale 1 it is (10 + 50) * 0.01 = 0.6. The test for e_correr >= 1 avoids a modulo
        // by zero.
        if (!human(i)) R.runner_accel[i] = (static_cast<float>(competitor_athletes[i] && competitor_athletes[i]->e_correr >= 1
                                                                   ? plat::random15() % static_cast<int>(competitor_athletes[i]->e_correr)
                                                                   : 0) +
                                             (competitor_athletes[i] ? competitor_athletes[i]->b_correr : 50.0f)) *
                                            R.impulse_scale * 0.01f;
        // Rung for the first runner to enter his final lap, whoever he is, and not again in this
        // race.
        if (!bell_rung) {
            bell_rung = 1;
            if (event_mode == 1 || network_game) race_play(distance_samples[plat::random15() % 2 ? 14 : 13]);
            race_play(distance_common_samples[3]);
        }
    } else if (L >= last) {
        arrive(i);
    }
}

}  // namespace

int fondo_lap_count() {
    const int e = race_event_index();
    return k_laps[e >= 0 && e < 4 ? e : 0];
}

// Applies to humans in fondo_ChangeLane; computers may use all eight lanes.
int fondo_outer_lane_limit() { return current_event == 15 || current_event == 32 ? 4 : 8; }

// ---- effort ----

void fondo_Effort(float& p, float& r, float& s, int state) {
    // p is the pace, r the resistance, s the stride. Above the upper zone resistance is spent and
    // stride grows; below the lower zone resistance recovers and stride shrinks; between them both
    // hold. With max_velocidad 10 and zone_upper 0.8, a pace of 9 gives 0.9 and spends. The steps
    // are per call, not per ms.
    const float frac = max_velocidad > 0 ? p / max_velocidad : 0.0f;
    if (frac > zone_upper) {
        r -= factor_res_down;
        // Tested after the subtraction, so the step that empties the resistance no longer
        // lengthens the stride.
        if (r > 0) s += factor_stride_up;
    } else if (frac < zone_lower) {
        r += factor_res_up;
        s -= factor_stride_down;
    }
    if (r > resistance_max) r = resistance_max;
    // Before the run the pace does not decay, so what was built up before the gun is kept.
    if (state == RS_DRIVE || state == FS_RUNNING) {
        p -= effort_decay;
        if (p < 0) p = 0;
    }
    if (r <= 0) {
        r = 0;
        // An exhausted runner loses stride on each call, whatever his pace: from 1 down to 0 takes
        // 200 calls.
        s -= 0.005f;
    }
    if (s > 1) s = 1;
    if (s < 0) s = 0;
}

void fondo_TapKeys1(bool first, bool second) {
    const int slot = pla_one;
    if (slot < 0 || slot >= kRunners) return;
    float& p = runner_speed[slot];
    // The two keys must alternate, with tap_armed_p1 remembering whose turn it is: first, first,
    // second gives two gains, not three. At full pace the first key does not arm, so the second
    // has no effect until the pace has dropped.
    if (first && !tap_armed_p1 && p < max_velocidad) {
        p += tap_gain;
        tap_armed_p1 = 1;
    } else if (second && tap_armed_p1) {
        p += tap_gain;
        tap_armed_p1 = 0;
    }
    if (p > max_velocidad) p = max_velocidad;
}

namespace {

void tap_keys2(bool first, bool second) {
    const int slot = pla_two;
    if (slot < 0 || slot >= kRunners) return;
    float& p = runner_speed[slot];
    // Same alternation as for player one, with a separate flag so that the two players' taps do
    // not mix.
    if (first && !tap_armed_p2 && p < max_velocidad) {
        p += tap_gain;
        tap_armed_p2 = 1;
    } else if (second && tap_armed_p2) {
        p += tap_gain;
        tap_armed_p2 = 0;
    }
    if (p > max_velocidad) p = max_velocidad;
}

// A blocked human's stride is held at the blocker's.
void cap_behind(int slot) {
    const int b = fondo_FindBlockingRunner(slot, 0);
    if (!b) return;
    // fondo_FindBlockingRunner returns the slot plus one, which leaves 0 free for nobody.
    const int j = b - 1;
    // Compares like with like: a human's speed comes from his stride, a computer's from
    // runner_speed, and fondo_UpdateSpeeds scales them from these same values.
    const float cap = human(j) ? stride_of(j) : runner_speed[j];
    float& s = stride_of(slot);
    if (s > cap) {
        s = cap;
        fondo_UpdateSpeeds();
    }
}

void shout(int sample) {
    // At most one shout per 5000 ms, shared by both players.
    if (bump_timer > 0 || !venue_map) return;
    race_play(distance_samples[sample]);
    bump_timer = 5000.0f;
}

void lane_keys(int slot, bool in, bool out) {
    if (fondo.runner_state[slot] != FS_RUNNING) return;
    // A shout needs both a refused change and a runner in the way; a refusal because of the lane
    // limits or a closed lane stays silent.
    if (in && !fondo_ChangeLane(slot, -1) && fondo_FindBlockingRunner(slot, 2)) shout(9);
    if (out && !fondo_ChangeLane(slot, +1) && fondo_FindBlockingRunner(slot, 0)) shout(8);
}

void timed_press(int slot, bool held, const radar* dial) {
    if (!held) return;
    float& p = runner_speed[slot];
    // Runs every frame while the button is held, so holding it beyond the green zone keeps
    // lowering the pace. A missing dial counts as outside the zone.
    if (dial && dial->in_green_zone() && p < max_velocidad) {
        p += green_press_gain;
        if (p > max_velocidad) p = max_velocidad;
    } else {
        p -= red_press_loss;
        if (p < 0) p = 0;
    }
}

void player_input(int slot) {
    const int state = fondo.runner_state[slot];
    const bool one = slot == pla_one;
    // Counted down in player one's turn alone, otherwise two players would halve the waiting time.
    if (one && bump_timer > 0) bump_timer -= dt();
    if (use_teclado) {
        const int32_t* keys = one ? cfg_keys_one : cfg_keys_two;
        if (one) fondo_TapKeys1(key_map_pressed(keys[2]), key_map_pressed(keys[3]));
        else tap_keys2(key_map_pressed(keys[2]), key_map_pressed(keys[3]));
        lane_keys(slot, key_map_pressed(keys[0]), key_map_pressed(keys[1]));
    } else {
        // the timed button against the dial: player 2 plays on player one's key
        const bool held = one ? (g_input && (g_input->controls & CTL_SHIFT) != 0) : key_map_held(cfg_keys_one[2]);
        timed_press(slot, held, one ? R.dial_p1 : R.dial_p2);
        if (one && g_input) {
            const int dx = g_input->mouse_dx;
            lane_keys(slot, dx < -50, dx > 50);
        }
        if (one) {
            // The dial turns faster as the stride grows, so a good runner has less time to hit the
            // green zone. 6.2832 is a full turn.
            R.dial_angle_p1 = std::fmod(R.dial_angle_p1 - (stride_p1 * 0.1f + R.g_ini_vel_velocimetro), 6.2832f);
        } else {
            R.dial_angle_p2 = std::fmod(R.dial_angle_p2 - (stride_p2 * 0.1f + R.g_ini_vel_velocimetro), 6.2832f);
        }
    }
    fondo_Effort(runner_speed[slot], resistance_of(slot), stride_of(slot), state);
    // After the effort step, so that the stride just gained cannot carry him past the runner
    // ahead.
    if (state == FS_RUNNING) cap_behind(slot);
}

}  // namespace

namespace {
bool jump_held(int slot) {
    const bool one = slot == pla_one;
    if (one ? !jump_armed_p1 : !jump_armed_p2) return false;
    if (use_teclado) return key_map_held((one ? cfg_keys_one : cfg_keys_two)[4]);
    return g_input && (g_input->mouse_buttons & 2) != 0;
}
}  // namespace

void fondo_PlayerInput1() {
    if (pla_one < 0 || pla_one >= kRunners) return;
    player_input(pla_one);
}

void fondo_PlayerInput2() {
    if (!split_mode || pla_two < 0 || pla_two >= kRunners) return;
    player_input(pla_two);
}

// ---- lanes ----

int fondo_FindBlockingRunner(int r, int kind) {
    // kind 0 looks ahead in the runner's own lane, 2 in the next lane in, 3 in the next lane out.
    // A lane outside 1..8 also gives 0, so a caller cannot take 0 as proof that the lane exists.
    if (r < 0 || r >= kRunners || !R.runner_body[r]) return 0;
    const int lane = runner_lane[r] + (kind == 2 ? -1 : (kind == 3 ? 1 : 0));
    if (lane < 1 || lane > kRunners) return 0;
    const complex2* b = R.runner_body[r];
    // Unit vector of the running direction on the ground: angle 0 points along -z.
    const float hx = -std::sin(b->angle_y), hz = -std::cos(b->angle_y);
    for (int j = 0; j < n_play && j < kRunners; ++j) {
        if (j == r || runner_lane[j] != lane || !R.runner_body[j]) continue;
        // Runners past the finish no longer hold anybody up.
        if (fondo.runner_state[j] == FS_FINISHED) continue;
        const complex2* o = R.runner_body[j];
        const float dx = o->x - b->x, dz = o->z - b->z;
        // Squares are compared to avoid a root. An offset of 50 and 120 gives 16900, exactly 130
        // squared, and no longer blocks.
        if (dx * dx + dz * dz >= kBlockReach * kBlockReach) continue;
        // A product of 0 or less means beside or behind, which does not matter in the own lane.
        // For a neighbouring lane such runners still count, since a change would run into them.
        if (kind == 0 && dx * hx + dz * hz <= 0) continue;
        return j + 1;
    }
    return 0;
}

bool fondo_ChangeLane(int r, int dir) {
    if (r < 0 || r >= kRunners || !R.runner_body[r]) return false;
    // dir is -1 for inwards and +1 for outwards. The refusals all come before anything is written,
    // so false means that lane and key are unchanged.
    const int lane = runner_lane[r] + dir;
    if (lane < 1 || lane > kRunners) return false;
    if (!lane_change_ok[r]) return false;
    if (dir < 0 && fondo_FindBlockingRunner(r, 2)) return false;
    if (dir > 0 && (lane > fondo_outer_lane_limit() && human(r))) return false;
    if (dir > 0 && fondo_FindBlockingRunner(r, 3)) return false;
    path* lp = R.lane_path[lane - 1];
    if (!lp || lp->key_count() <= 0) return false;
    const complex2* b = R.runner_body[r];
    // Finds the key of the new lane nearest to the body, since keys of different lanes need not
    // lie side by side.
    float best = 1e7f;
    int key = 0;
    const int n = lp->key_count() < kLaneKeys ? lp->key_count() : kLaneKeys;
    for (int k = 0; k < n; ++k) {
        float x, y, z;
        lp->get_point(k, &x, &y, &z);
        const float d = std::sqrt((x - b->x) * (x - b->x) + (y - b->y) * (y - b->y) + (z - b->z) * (z - b->z));
        if (d < best) {
            best = d;
            key = k;
        }
    }
    runner_lane[r] = lane;
    // Aims nine keys beyond the nearest, so that he crosses at a shallow angle and does not turn
    // sharply or go back. The modulo wraps at the end of the path: with 120 keys, 115 becomes 4.
    path_point[r] = (key + 9) % lp->key_count();
    debug_log("fondo: corredor %d a la calle %d (punto %d)", r, lane, path_point[r]);
    if (network_game) net_send_lane_change(r, lane, path_point[r]);
    fondo_UpdateSpeeds();
    return true;
}

namespace {

// A lane change another machine made: only the machine that drives the
// runner (its human's, or the host for a computer) moves it, into a real
// lane; the key is brought onto the lane's path. The runner is re-steered.
void lane_change(const uint8_t* message, size_t size, int sender) {
    const int32_t r = net_read_i32(message, size, 8);
    const int32_t lane = net_read_i32(message, size, 12);
    int32_t key = net_read_i32(message, size, 16);
    if (r < 0 || r >= n_play || r >= kRunners) return net_refuse(message, size, "corredor fuera de rango");
    if (r == pla_one) return net_refuse(message, size, "el corredor es de esta maquina");
    if (sender != (net_humans[r] ? r : 0)) return net_refuse(message, size, "no lo lleva el remitente");
    if (lane < 1 || lane > kRunners) return net_refuse(message, size, "calle fuera de 1..8");
    const path* lp = R.lane_path[lane - 1];
    const int keys = lp ? lp->key_count() : 0;
    if (keys <= 0) return net_refuse(message, size, "calle sin camino");
    // The sender's key is held to this path's range, 0 to keys - 1, because follow_key and
    // get_point will use it.
    if (key < 0) key = 0;
    if (key >= keys) key = keys - 1;
    // Written directly, not through fondo_ChangeLane, which would send the change out again.
    runner_lane[r] = lane;
    path_point[r] = key;
    debug_log("fondo: red, corredor %d a la calle %d (punto %d)", r, lane, key);
}

}  // namespace

void rec_info_fondo(const uint8_t* message, size_t size) {
    race_net_module_receive(message, size, MSG_LANE_CHANGE, lane_change);
}

// ---- bars ----

void fondo_DrawBars() {
    if (g_cpu_plays || bar_full < 0) return;
    for (int p = 0; p < (split_mode ? 2 : 1); ++p) {
        const int slot = p == 0 ? pla_one : pla_two;
        if (slot < 0 || slot >= kRunners) continue;
        // The pace has to be divided by its maximum for the bar; the stride is already a fraction,
        // and the resistance is passed as stored.
        const float pace = max_velocidad > 0 ? runner_speed[slot] / max_velocidad : 0.0f;
        draw_fill_bar(bar_bmp[p][0], bar_full, pace);
        draw_fill_bar(bar_bmp[p][1], bar_full, p == 0 ? resistance_p1 : resistance_p2);
        draw_fill_bar(bar_bmp[p][2], bar_full, p == 0 ? stride_p1 : stride_p2);
    }
}

// ---- race ----

void fondo_UpdateSpeeds() {
    for (int i = 0; i < n_play && i < kRunners; ++i) {
        if (human(i)) {
            // A human's runner_speed is his pace and does not move him; his stride does. For a
            // computer runner_speed is the speed itself.
            scale_runner(i, stride_of(i) + 0.5f);
            continue;
        }
        if (fondo.runner_state[i] < RS_DRIVE) continue;
        const float target = laps_done[i] >= fondo_lap_count() - 1 ? kick_speed[i] : cruise_speed[i];
        if (runner_speed[i] < target) {
            // Speeds up by one step per call and is cut at the target: 0.65 with a step of 0.1 and
            // a target of 0.7 ends at 0.7. Above the target it drops at once.
            runner_speed[i] += R.runner_accel[i];
            if (runner_speed[i] > target) runner_speed[i] = target;
        } else if (runner_speed[i] > target) {
            runner_speed[i] = target;
        }
        scale_runner(i, runner_speed[i] + 0.5f);
    }
}

void fondo_UpdateRace() {
    for (int i = 0; i < n_play && i < kRunners; ++i) {
        complex2* b = R.runner_body[i];
        // A runner that race_net_move_remote has handled skips all that follows, including the lap
        // count.
        if (!b || race_net_move_remote(i)) continue;
        const int row = b->current_anim;
        // In these animations he goes straight on and is no longer steered along the lane.
        const bool straight = row == FR_FINISH || row == FR_WALK || row == FR_WINNER || row == FR_OTHERS;
        path* lp = lane_of_path(i);
        const int st = fondo.runner_state[i];
        if (!straight && lp && st >= RS_WALK_IN) {
            const int k = lp->follow_key(&path_point[i], b->x, b->y, b->z);
            float tx, ty, tz;
            lp->get_point(k, &tx, &ty, &tz);
            // His own height is passed, so the body turns without tilting.
            b->look_at(tx, b->y, tz, 1.0f);
            // In the 800 m a runner may leave his lane from his own break key on: slot 0 at key
            // 110, slot 7 at key 60.
            if (race_event_index() == 0 && st == FS_RUNNING && k == lane_break_point[i]) lane_change_ok[i] = 1;
        }
        // Kept from before the move, because a crossing is found by comparing the distances to the
        // line before and after it. The limit on z leaves out the far side of the track, where the
        // same x is passed again.
        const float x0 = b->x;
        b->move(0);
        if (st == FS_RUNNING && fondo.race_phase == PH_RUNNING && b->z < -280.0f &&
            race_line_crossed(kFinishX - x0, kFinishX - b->x))
            crossing(i);
        if (fondo.runner_state[i] == FS_FINISHED) {
            const int now = b->current_anim;
            if (now == FR_FINISH && b->frame >= 95) {
                race_set_row(i, FR_WALK, 0, 1.0f);
            } else if (now == FR_WALK && b->frame == 29.0f) {
                // The walk has already played once when this is first reached, so 7 remaining
                // cycles make eight in all before the closing pose.
                if (walk_cycles[i] > 0) {
                    --walk_cycles[i];
                    race_set_row(i, FR_WALK, 0, 1.0f);
                } else {
                    race_set_row(i, R.runner_finish_anim[i], 0, 1.0f);
                }
            } else if ((now == FR_WINNER || now == FR_OTHERS) && b->frame >= 355) {
                race_set_speed(i, 0);
            }
        }
        // Last, so that the shadow follows the position and animation just set.
        race_sync_shadow(i);
    }
    // Only player 1's last lap is recorded: nothing before it, and from it
    // on the core's recorder, which stops at the first closing frame.
    if (!recording_lap) g_recording = 0;
    if (pla_one >= 0 && pla_one < kRunners) {
        const int e = race_event_index();
        static const float kStart[4] = {-0.0f, 100.0f, 200.0f, 200.0f};
        const int laps = laps_done[pla_one] < 0 ? 0 : laps_done[pla_one];
        // Updated at crossings, not continuously. In the 5000 m the third crossing shows 200 + 400
        // * 2 = 1000 m; in the 800 m the first shows 400 m. Before the first crossing it is 0,
        // which also covers a count of -1.
        const float m = laps == 0 ? 0 : kStart[e] + 400.0f * static_cast<float>(e == 0 ? laps : laps - 1);
        distance_run = m;
        std::snprintf(distance_text, sizeof distance_text, "%d m", static_cast<int>(m));
    }
    if (!R.runner_arrived[pla_one])
        std::snprintf(R.scoreboard_clock_text, sizeof R.scoreboard_clock_text, "%02d.%02d.%02d", race_minutes % 100,
                      race_seconds % 100, race_hundredths % 100);
    else
        std::snprintf(R.scoreboard_clock_text, sizeof R.scoreboard_clock_text, "%.11s", R.arrival_time_text[0]);
    update_small_scoreboard(g_event_title, R.scoreboard_clock_text);
}

// ---- entry points ----

void fondo_LoadIni() {
    race_tuning t;
    t.event_key = tuning_key(race_event_index());
    t.tutorial_forces_cpu = false;
    // Off because the career factors are applied further down; both together would scale the
    // values twice.
    t.career_scaling = false;
    race_load_tuning(fondo.archive, t);
    inifile ini("basicos.ini", fondo.archive);
    const float cruise = ini.get_float("BASE", "VELOCIDAD_CRUCERO");
    zone_upper = ini.get_float("BASE", "ZONA_RITMO_SUP");
    zone_lower = ini.get_float("BASE", "ZONA_RITMO_INF");
    factor_res_down = ini.get_float("BASE", "FACTOR_BAJ_RES");
    factor_res_up = ini.get_float("BASE", "FACTOR_SUB_RES");
    factor_stride_down = ini.get_float("BASE", "FACTOR_BAJ_VEL");
    factor_stride_up = ini.get_float("BASE", "FACTOR_SUB_VEL");
    resistance_max = stamina > 0 ? stamina : 1.0f;
    for (int i = 0; i < kRunners; ++i) {
        // Taken from the values race_load_tuning has just set, so it must follow that call.
        // Cruising is a fraction of the kick speed.
        kick_speed[i] = R.runner_max_speed[i];
        cruise_speed[i] = R.runner_max_speed[i] * cruise;
    }
    if (game_mode == 1 && career.speed > 0 && career.endurance > 0) {
        // a career: the athlete's speed scales the pace and the gains (not
        // the impulse), his endurance the resistance
        const float f = career.speed * 0.01f;
        // A speed of 80 gives f = 0.8. The maximum and the gains shrink alike, so a weaker athlete
        // fills the pace bar in as many taps but runs against scaled limits.
        max_velocidad *= f;
        R.cpu_speed_scale *= f;
        tap_gain *= f;
        green_press_gain *= f;
        red_press_loss *= f;
        effort_decay *= f;
        for (int i = 0; i < kRunners; ++i) {
            kick_speed[i] *= f;
            cruise_speed[i] *= f;
        }
        resistance_max *= career.endurance * 0.01f;
    }
    stride_p1 = stride_p2 = 0;
    // After the career factors, so that the race starts with exactly a full resistance.
    resistance_p1 = resistance_p2 = resistance_max;
}

namespace {
// The event a replay file was recorded in, or -1 when it cannot be read.
int replay_file_event(int number) {
    char name[32];
    replay_name(number, name, sizeof name);
    std::vector<uint8_t> data;
    if (!plat::read_file(name, data) || data.size() < kReplayHeaderBytes) return -1;
    // The event number is stored with the lowest byte first: 15, 0, 0, 0 reads as 15. The size
    // test above guarantees that the header is there.
    return static_cast<int>(static_cast<uint32_t>(data[52]) | static_cast<uint32_t>(data[53]) << 8 |
                            static_cast<uint32_t>(data[54]) << 16 | static_cast<uint32_t>(data[55]) << 24);
}
}  // namespace

int Initfondo() {
    // A steeplechase replay watched in a woman's game: the launch made the
    // event the women's 3000 m, but the file's barriers belong to 15.
    if (replay_mode && current_event == 32 && replay_file_event(replay_number) == 15) {
        debug_log("Initfondo: la repeticion %d es de la prueba 15 y se ve como la 15", static_cast<int>(replay_number));
        current_event = 15;
    }
    debug_log("Initfondo: prueba %d", static_cast<int>(current_event));
    // the lanes and laps before the runners are placed
    const bool is800 = current_event == 13;
    for (int i = 0; i < kRunners; ++i) {
        // In the 800 m slot 6 starts one crossing behind: his first one brings him to 0 and does
        // not count as a lap.
        laps_done[i] = is800 && i == 6 ? -1 : 0;
        walk_cycles[i] = 0;
        lane_change_ok[i] = is800 ? 0 : 1;
        runner_lane[i] = lane_order[i];
        path_point[i] = 0;
    }
    const int r = race_module_init(current_event == 15 ? k_steeple_row : k_distance_row);
    // The core's loop being installed shows that the race was set up; otherwise the screen
    // pointers are left alone and no tuning is read from fondo.archive.
    if (g_screen_loop == race_module_loop) {
        if (network_game)
            g_screen_loop = g_network && g_network->host ? Loopfondo_server : Loopfondo_client;
        else
            g_screen_loop = Loopfondo;
        g_screen_end = Endfondo;
        fondo_LoadIni();
        // every runner starts in state 2 with its timer, in every mode
        for (int i = 0; i < n_play && i < kRunners; ++i) {
            if (!race_is_human(i)) continue;
            // Humans begin at half pace. This has to follow fondo_LoadIni, which sets
            // max_velocidad and puts the stride to 0.
            runner_speed[i] = max_velocidad * 0.5f;
            scale_runner(i, 0.5f + stride_of(i));
        }
    }
    return r;
}

int Loopfondo() { return race_module_loop(); }
// The network loops are the race loop itself, which follows the machine's role.
int Loopfondo_server() { return Loopfondo(); }
int Loopfondo_client() { return Loopfondo(); }
void Endfondo() { race_module_end(); }

void register_distance_module() {
    event_inits[13] = Initfondo;
    event_inits[14] = Initfondo;
    event_inits[15] = Initfondo;  // and the women's 3000 m, event 32
    event_inits[16] = Initfondo;
    for (int e = 13; e <= 16; ++e) net_register_event_receiver(e, rec_info_fondo);
}

// ---- steeplechase ----

namespace {
// Each row starts with x, z and the turn about the vertical axis in radians, where 0.7854 is 45
// degrees; fondo_PlaceObstacles adds the height of 10.
const float k_barrier_place[kBarriers][4] = {{5098.44f, -3119.95f, -0.7854f, 0},
                                             {5098.21f, 2577.54f, 0.7854f, 0},
                                             {-4911.91f, 3721.84f, 1.5708f, 0},
                                             {-4911.72f, -4287.32f, 1.5708f, 0}};
// Unit vectors pointing in the running direction, so a runner who is past the barrier has a
// positive distance.
const float k_barrier_normal[kBarriers][3] = {{0.7071f, 0, 0.7071f}, {-0.7071f, 0, 0.7071f}, {-1, 0, 0}, {1, 0, 0}};

float plane_distance(int r, int k) {
    const complex2* b = R.runner_body[r];
    const complex2* o = obstacle_model[k];
    // A missing body or barrier counts as very far past the plane.
    if (!b || !o) return 1e9f;
    // For barrier 2, at x = -4911.91 with normal -1, a runner at x = -4950 gets +38.09: he has
    // passed it.
    return (b->x - o->x) * obstacle_normal[k][0] + (b->y - o->y) * obstacle_normal[k][1] +
           (b->z - o->z) * obstacle_normal[k][2];
}
}  // namespace

void fondo_PlaceObstacles() {
    for (int k = 0; k < kBarriers; ++k) {
        for (int c = 0; c < 3; ++c) obstacle_normal[k][c] = k_barrier_normal[k][c];
        complex2* m = obstacle_model[k];
        if (!m) continue;
        m->set_rotation(0, k_barrier_place[k][2], 0);
        m->set_position(k_barrier_place[k][0], 10, k_barrier_place[k][1]);
    }
}

void fondo_CountObstacles() {
    for (int i = 0; i < n_play && i < kRunners; ++i) {
        int& k = obstacles_passed[i];
        if (k < 0) k = 0;
        // Barriers count strictly in order, at most one per runner and call. At 4 the count waits
        // until crossing resets it at the finish line.
        if (k < kBarriers && plane_distance(i, k) > 0) ++k;
    }
}

int fondo_PlayerJumpWindow(int r, int* out) {
    if (r < 0 || r >= kRunners || !steeple() || !R.runner_body[r]) return 0;
    if (!((r == pla_one && !g_cpu_plays) || (r == pla_two && split_mode))) return 0;
    int k = obstacles_passed[r];
    // With all four passed, the last barrier is the one still tested.
    if (k >= kBarriers) k = 3;
    if (k < 0) k = 0;
    bool inside;
    // Barriers 0 and 1 stand at an angle to the axes, so the distance to their plane is used, 130
    // units to either side. Barriers 2 and 3 lie across x at nearly the same value, so one strip
    // of 25 units around -4911.91 serves both.
    if (k <= 1) {
        const complex2* b = R.runner_body[r];
        const complex2* o = obstacle_model[k];
        if (!o) return 0;
        inside = std::fabs((b->z - o->z) * obstacle_normal[k][2] + (b->x - o->x) * obstacle_normal[k][0]) < 130.0f;
    } else {
        const float x = R.runner_body[r]->x;
        inside = x >= -4936.91f && x <= -4886.91f;
    }
    if (!inside) return 0;
    if (out) *out = k;
    return 1;
}

int fondo_CpuJumpWindow(int r, int* out, float* out_x) {
    if (r < 0 || r >= kRunners || !steeple() || !R.runner_body[r]) return 0;
    int k = obstacles_passed[r];
    if (k < 0) k = 0;
    if (k <= 1) {
        if (!obstacle_model[k]) return 0;
        const float d = std::fabs(plane_distance(r, k));
        // Distances up to 80 and from 200 to 240 give 1, between 80 and 200 they give 2, the rest
        // 0. So 220 gives 1, 150 gives 2 and 300 gives 0; running_frame jumps on 2.
        if (d <= 80.0f || (d >= 200.0f && d <= 240.0f)) {
            if (out) *out = k;
            if (out_x) *out_x = obstacle_model[k]->x;
            return 1;
        }
        return d < 200.0f ? 2 : 0;
    }
    if (k >= kBarriers) k = 3;
    const float x = R.runner_body[r]->x;
    // 150 units to either side of x = -4911.91, much wider than the player's strip, so the
    // computer takes off well before the barrier.
    if (x >= -5061.91f && x <= -4761.91f) {
        if (out) *out = k;
        if (out_x) *out_x = obstacle_model[k] ? obstacle_model[k]->x : k_barrier_place[k][0];
        return 2;
    }
    return 0;
}
