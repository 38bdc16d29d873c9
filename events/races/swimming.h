// The pool races: 50 and 100 m freestyle, backstroke, breaststroke and
// butterfly (events 19 to 26) on the race skeleton. The swimmers step onto
// the blocks and dive (the backstrokers start in the water), swim their
// stroke, turn at the far wall in the 100 m and are timed at the touch;
// the human swimmers must breathe when the breath sign shows.
#pragma once
#include <cstddef>
#include <cstdint>

#include "events/races/race_core.h"
#include "events/races/race_replay.h"
#include "events/races/race_state.h"

class Bitmap3d;

inline constexpr float kStartWall = 1290.0f;
inline constexpr float kFarWall = -3695.788f;
inline constexpr float kFirstHeading = 4.7124f;   // towards -x
inline constexpr float kReturnHeading = 1.5708f;  // towards +x
inline constexpr float kSplashHeight = 270.0f;    // the water's surface
inline constexpr float kFoamHeight = 283.0f;

// Rows of the swimmer's clips.
enum swim_row : int32_t {
    SR_STATIC = 0,
    SR_STROKE = 1,
    SR_DECK = 2,
    SR_TURN = 3,
    SR_ARRIVAL = 4,
    SR_START = 5,
    SR_WINNER = 9,
    SR_OTHERS = 10,
    SR_WALK = 11,
    SR_REACTION = 12,
};

struct stroke_tuning {
    float step_up_frame, set_frame, dive_sound_frame, dive_end_frame;
    float stroke_sound_frame, turn_distance, arrival_distance, touch_frame;
};

// The module's own state.
struct swim_module {
    race_module_state race;
    int32_t swim_two_lengths = 0;
    stroke_tuning tuning{};
    int32_t swimmer_lap[kRunners] = {};
    float lane_start_z[kRunners] = {};
    int32_t dive_sample[kRunners] = {};
    int32_t stroke_sample[kRunners] = {};
    Bitmap3d* dive_splash[kRunners] = {};
    Bitmap3d* wake[kRunners] = {};
    Bitmap3d* foam[kRunners] = {};
    Bitmap3d* turn_splash[kRunners] = {};
    Bitmap3d* finish_splash[kRunners] = {};
    int32_t dive_splash_done[kRunners] = {};
    uint32_t breath_timer_p1 = 0, breath_timer_p2 = 0;
    int32_t breath_due_p1 = 0, breath_due_p2 = 0;
    int32_t breath_bitmap = -1, breath_sprite_p1 = -1, breath_sprite_p2 = -1;
};
extern swim_module natacion;

// The tuning of an event (19 to 26; others read as 19).
stroke_tuning swim_tuning_for(int event);
bool swim_backstroke();  // the running event is 21 or 22

int Initnatacion();
void register_swimming_module();
int Loopnatacion();
int Loopnatacion_server();
int Loopnatacion_client();
// The network receiver of the pool races (the races' types only).
void rec_info_natacion(const uint8_t* message, size_t size);
void Endnatacion();
void natacion_LoadIni();
void natacion_ResetRace();

void natacion_SetSwimAnim(int slot, int row, int blend);
void natacion_UpdateRace();
void natacion_UpdateSpeeds();
void natacion_UpdateSplashes();
// The breathing of the human swimmers in one frame (state 8).
void natacion_Breathe(int slot);
// The photo-finish still in the pool: every swimmer where and as it was
// at the winner's touch, seen along the finishing wall.
void natacion_PhotoFinish();
// The stroke sound of a swimmer in state 8.
void natacion_StrokeSound(int slot);

// The pool's replay record: the base record, then the five splash films of
// every swimmer (dive, wake, foam, turn, finish): frame, visible flag,
// position and angles. 1408 bytes in the file.
inline constexpr int kSwimFilms = 5;
struct natacion_frame {
    velocidad_frame base;
    float film_frame[kSwimFilms][kRunners];
    int32_t film_visible[kSwimFilms][kRunners];
    float film_pos[kSwimFilms][kRunners][3];
    float film_angles[kSwimFilms][kRunners][3];
};
static_assert(sizeof(natacion_frame) == 1408, "the pool's frame record is 1408 bytes");
inline constexpr size_t kNatacionFrameBytes = 1408;
extern natacion_frame g_frames_natacion[kReplayFrames];
extern const race_replay_codec natacion_codec;
// Writes the won race as a replay file (the title always with minutes).
void natacion_SaveReplay();
