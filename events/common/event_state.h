// The state of the running event that the framework's services (speed input
// and effort, the HUD's clock, the venue, the sounds) read and the event
// modules write: the slots of the human competitors, the runners' speeds and
// key alternation, the race clock, and whether the computer performs the
// current attempt. One event runs at a time.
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
extern int32_t g_cpu_plays;      // set while the computer performs the current attempt
