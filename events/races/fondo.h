// The distance races: the 800, 1500 and 5000 m, the 3000 m steeplechase's
// track and the women's 3000 m (event 32, run by the Init of 15), on the
// race skeleton: the pace set by the run keys, the resistance and the
// stride it builds or drains, lane changes, laps, the bell and the kick.
#pragma once
#include <cstddef>
#include <cstdint>

#include "events/races/race_core.h"
#include "events/races/race_state.h"

class complex2;

// The distance runner's states beyond the skeleton's 2 to 8.
enum fondo_runner_state : int32_t {
    FS_RUNNING = 8,
    FS_FINISHED = 9,  // past the line: slowing, walking, the finish pose
    FS_JUMP = 15,     // over a barrier, row 12
    FS_FALL = 16,     // fallen over one, row 13
};

// Rows of the distance clips.
enum fondo_row : int32_t {
    FR_START = 1,
    FR_RUN = 2,
    FR_FINISH = 3,
    FR_IDLE = 4,
    FR_KICK = 5,
    FR_WINNER = 9,
    FR_OTHERS = 10,
    FR_WALK = 11,
    FR_JUMP = 12,  // the steeplechase only
    FR_FALL = 13,
};

inline constexpr float kSetPoseFrame = 268.0f;
inline constexpr float kWalkEndFrame = 157.0f;
inline constexpr int kLaneKeys = 499;  // the lane-change search reads keys 0..498

extern race_module_state fondo;

extern int32_t runner_lane[kRunners];     // 1..8, where the runner runs now
extern int32_t path_point[kRunners];      // its own key on its lane's path
extern int32_t lane_change_ok[kRunners];  // the 800 m: past the first bend
extern int32_t laps_done[kRunners];
extern int32_t walk_cycles[kRunners];
extern int32_t bell_rung;
extern const int32_t lane_break_point[kRunners];
extern const int32_t cpu_target_lane[kRunners];
extern float cruise_speed[kRunners], kick_speed[kRunners];
extern float stride_p1, stride_p2, resistance_p1, resistance_p2, resistance_max;
extern float bump_timer;
extern float zone_upper, zone_lower;           // of the pace, 0..1 of the cap
extern float factor_res_down, factor_res_up;   // resistance drained / recovered a frame
extern float factor_stride_down, factor_stride_up;
extern float distance_run;                     // metres run by player 1
extern char distance_text[32];
extern char lap_time_text[32];

// The steeplechase's four barriers (event 15 only; null otherwise).
inline constexpr int kBarriers = 4;
extern complex2* obstacle_model[kBarriers];
extern float obstacle_normal[kBarriers][3];
extern int32_t obstacles_passed[kRunners];  // 0..4, 3 at the start
extern int32_t jump_armed_p1, jump_armed_p2;
void fondo_PlaceObstacles();
void fondo_CountObstacles();
// 1 when a human is inside the window of its next barrier (written to *k).
int fondo_PlayerJumpWindow(int r, int* k);
// 0 not yet, 1 inside the near or far band, 2 jump now.
int fondo_CpuJumpWindow(int r, int* k, float* x);

// Laps of the module's events (13 .. 16) and its index 0..3.
int fondo_lap_count();
int fondo_outer_lane_limit();

int Initfondo();
void register_distance_module();
int Loopfondo();
int Loopfondo_server();
int Loopfondo_client();
void Endfondo();
void fondo_LoadIni();
void fondo_UpdateRace();
void fondo_UpdateSpeeds();
// The effort rules of one human for one frame (the pace p, resistance r,
// stride s by reference), in the order: above the upper zone, below the
// lower, the decay (states 7 and 8), the empty resistance.
void fondo_Effort(float& pace, float& resistance, float& stride, int state);
void fondo_PlayerInput1();
void fondo_PlayerInput2();
// The alternation of the run keys: the full gain per press, held at the cap.
void fondo_TapKeys1(bool first, bool second);
// 0, or the blocking runner + 1: kind 0 the runner's own lane ahead, 2 the
// lane inside it, 3 the lane outside it, within 130.
int fondo_FindBlockingRunner(int r, int kind);
// One lane in (-1) or out (+1); false when refused.
bool fondo_ChangeLane(int r, int dir);
void fondo_DrawBars();

// The network receiver of the distance races (type 16 here, the others as
// the races'); the women's 3000 m takes the steeplechase's entry.
void rec_info_fondo(const uint8_t* message, size_t size);
