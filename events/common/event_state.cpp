/*
 * Defines the running event's shared state and its starting values, with humans in slots 0 and 1.
 */
#include "events/common/event_state.h"

int32_t pla_one = 0;
int32_t pla_two = 1;
float runner_speed[8] = {};
float max_velocidad = 1.0f;
int32_t use_teclado = 0;
int32_t tap_armed_p1 = 0, tap_armed_p2 = 0;
int32_t release_guard_p1 = 0, release_guard_p2 = 0;
float race_time = 0.0f;
int32_t g_cpu_plays = 0;
