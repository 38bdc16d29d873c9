#include "events/races/race_state.h"

int32_t pla_one = 0;
int32_t pla_two = 1;
float runner_speed[8] = {};
float max_velocidad = 1.0f;
int32_t use_teclado = 0;
int32_t tap_armed_p1 = 0, tap_armed_p2 = 0;
int32_t release_guard_p1 = 0, release_guard_p2 = 0;
float race_time = 0.0f;

race_state_t race_state;

const int32_t lane_order[kRunners] = {4, 5, 3, 6, 2, 7, 1, 8};

const int32_t presentation_order[kRunners][kRunners] = {
    {0},
    {0, 1},
    {2, 0, 1},
    {2, 0, 1, 3},
    {4, 2, 0, 1, 3},
    {4, 2, 0, 1, 3, 5},
    {6, 4, 2, 0, 1, 3, 5},
    {6, 4, 2, 0, 1, 3, 5, 7},
};
