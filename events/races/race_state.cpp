/*
 * Holds the one race record and the tables for a slot's lane and the presentation order.
 */
#include "events/races/race_state.h"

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
