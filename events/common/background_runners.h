// A few athletes jogging round the 400 m track behind the jump events.
#pragma once
#include <cstdint>

class animlib;
class complex2;
class path;

inline constexpr int kMaxBackgroundRunners = 8;

extern int32_t background_runner_count;
extern animlib* background_runner_anims;  // 0 standing, 1 running
extern complex2* background_runner_models[kMaxBackgroundRunners];
extern path* background_runner_paths[kMaxBackgroundRunners];

// count is brought into 0..8.
void create_background_runners(int count);
// One key for all runners: each steers on towards it along its own lane.
void scatter_background_runners();
void update_background_runners();
void free_background_runners();
// The key a draw puts a runner on: the draw taken modulo the path's keys
// (0 on a path without keys).
int runner_start_key(int draw, int key_count);
