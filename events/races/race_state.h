// The runner state of the races that the event framework's input, network and
// clock routines read and write. The race modules own it; they come later and
// use these globals as they are.
#pragma once
#include <cstdint>

extern int32_t pla_one;          // competitor and runner slot of the first human
extern int32_t pla_two;          // ... of the second human
extern float runner_speed[8];    // current speed of each runner slot (units per frame)
extern float max_velocidad;      // speed cap of the human runners
extern int32_t use_teclado;      // key alternation chosen for this event
extern int32_t tap_armed_p1, tap_armed_p2;          // latches of key alternation
extern int32_t release_guard_p1, release_guard_p2;  // set at every race start
extern float race_time;          // ms since the start of the race
