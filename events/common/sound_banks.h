// The sample banks of the event families: each an array of the family's own
// samples and one of common samples of "sonidos\samples.dat", as slots of
// g_sound (-1 where a sample could not be loaded).
#pragma once
#include <cstdint>

inline constexpr int kThrowSamples = 11, kJumpSamples = 21, kRaceSamples = 24, kDistanceSamples = 18;
inline constexpr int kThrowCommon = 6, kJumpCommon = 6, kRaceCommon = 6, kDistanceCommon = 4;

extern int32_t throw_samples[kThrowSamples], throw_common_samples[kThrowCommon];
extern int32_t jump_samples[kJumpSamples], jump_common_samples[kJumpCommon];
extern int32_t race_samples[kRaceSamples], race_common_samples[kRaceCommon];
extern int32_t distance_samples[kDistanceSamples], distance_common_samples[kDistanceCommon];

void load_throw_sounds();
void load_jump_sounds();
void load_race_sounds();
void load_distance_sounds();
void free_throw_sounds();
void free_jump_sounds();
void free_race_sounds();
void free_distance_sounds();

// Once per frame in the short races: now and then a crowd call.
void play_random_ambient();
// Whether a draw r of rand() mod 1500 plays the call (1351..1354).
bool ambient_draw_plays(int r);

// The banks as tables (the data set and the tests walk them).
struct sound_bank {
    const char* archive;
    const char* const* own;
    int own_count;
    const char* const* common;
    int common_count;
};
extern const sound_bank k_throw_bank, k_jump_bank, k_race_bank, k_distance_bank;
