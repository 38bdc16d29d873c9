// The hurdles: the 110 m hurdles of the men and the 100 m hurdles of the
// women (event 3) and the 400 m hurdles (event 4), the second module on the
// race skeleton: the sprint with ten hurdles on every lane, the jumps, the
// knock-downs, the stumbles and the falls.
#pragma once
#include <cstddef>
#include <cstdint>

#include "events/races/race_core.h"
#include "events/races/race_replay.h"

class complex2;

inline constexpr int kHurdles = 10;
inline constexpr int kHurdleColumns = 8;

// The hurdler's states beyond the sprint's 2 to 8.
enum hurdles_runner_state : int32_t {
    HS_RUNNING = 8,
    HS_JUMP = 14,         // over a hurdle, row 5
    HS_HIT = 15,          // stumbling, row 6 from frame 5
    HS_FALL = 16,         // fallen, row 7
    HS_FALSE_START = 19,  // the sprint's 14
};

// Rows of the hurdler's clips.
enum hurdles_row : int32_t {
    HR_RUN = 2,
    HR_FINISH = 3,
    HR_JUMP = 5,
    HR_HIT = 6,
    HR_FALL = 7,
    HR_WINNER = 12,
    HR_OTHERS = 13,
    HR_WALK = 14,
    HR_REACTION = 15,
};

extern race_module_state vallas;

// The grid, hurdle-major: [hurdle n][column c].
extern complex2* hurdle_upright[kHurdles][kHurdleColumns];
extern complex2* hurdle_knocked[kHurdles][kHurdleColumns];
extern complex2* hurdle_model[kHurdles][kHurdleColumns];
extern int32_t hurdle_down[kHurdles][kHurdleColumns];
extern float hurdle_normal_x[kHurdles][kHurdleColumns];
extern float hurdle_normal_y[kHurdles][kHurdleColumns];
extern float hurdle_normal_z[kHurdles][kHurdleColumns];
extern float hurdle_plane_d[kHurdles][kHurdleColumns];
extern int32_t hurdles_passed[kRunners];  // the next hurdle faced, 0..9
extern int32_t hit_hurdle[kRunners];
extern int32_t jump_enabled_p1, jump_enabled_p2;
extern const int32_t hurdle_path_steps[kHurdles];
// Block positions by slot: [event 3 or 4][x or z][slot]; the women's are
// 1000 further along x than event 3's.
extern const float hurdle_start_blocks[2][2][kRunners];
// The draws of the hit (fall or stumble, which sound); tests replace it.
extern int (*vallas_random)();

// The x of hurdle n of the short race for the running sex.
float vallas_short_x(int n);
// The column of a slot's hurdles in the hit test and the knock-down.
int vallas_column(int slot);

int Initvallas();
void register_hurdles_module();
int Loopvallas();
int Loopvallas_server();
int Loopvallas_client();
void Endvallas();
void vallas_ResetRace();
void vallas_LoadIni();
void vallas_UpdateRace();
void vallas_UpdateSpeeds();
void vallas_UpdateSpeeds_server();

void vallas_PlaceHurdles(int n, int c);
void vallas_ComputeHurdlePlanes();
void vallas_CountHurdles();
void vallas_PeekRunnerPosition(int slot, int frames, float* x, float* z);

int vallas_HitHurdleShort(int slot, int* hurdle);
int vallas_HitHurdle400(int slot, int* hurdle);
int vallas_JumpWindowShort(int slot);
int vallas_JumpWindow400(int slot);
void vallas_PlayerInput1();
void vallas_PlayerInput2();
// Hurdle n of column c goes down: the lying model replaces the standing one
// and plays its fall from frame 0.
void vallas_KnockDown(int n, int c);

// The network receiver of the hurdles (type 14 here, the others as the races').
void rec_info_vallas(const uint8_t* message, size_t size);

// ---- the replay record: the sprint's, then the hurdles ----

struct vallas_frame {
    velocidad_frame base;
    int16_t hurdle_frame[kHurdles][kHurdleColumns];  // the lying model's frame when down, else 0
    int16_t hurdle_down[kHurdles][kHurdleColumns];
};
static_assert(sizeof(vallas_frame) == 448, "the hurdles' frame record is 448 bytes");
inline constexpr size_t kVallasFrameBytes = 448;

extern vallas_frame g_frames_vallas[kReplayFrames];
extern const race_replay_codec vallas_codec;
void vallas_SaveReplay();
