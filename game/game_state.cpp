/*
 * Holds the game's shared settings and mode flags as plain globals, and tests configured keys
 * against the current and previous keyboard arrays of the input module.
 */
#include "game/game_state.h"

#include "engine/input/input.h"

int32_t game_mode = 0;
int32_t event_mode = 0;
int32_t current_event = 0;
int32_t n_play = 0;
int32_t split_mode = 0;
int32_t bTurno = 0;
int32_t network_game = 0;
int32_t replay_mode = 0;
int32_t replay_number = 0;
int32_t tutorial_mode = 0;
int32_t g_auto_replay = 0;
int32_t event_aborted = 0;
int32_t juego_abortado = 0;
int32_t small_scoreboard_on = 0;
screen_init_fn return_screen = nullptr;

// Values before the first read of "setup.ini".
int32_t iControl = 0;
int32_t cfg_keys_one[5] = {};
int32_t cfg_keys_two[5] = {};
int32_t iFigurantes = 1;
int32_t cfg_furniture = 1;
int32_t cfg_stadium = 1;
int32_t cfg_shadows = 0;
float cfg_shadow_level = 0.0f;
float cfg_levels[3] = {};

// The range test comes first, so a code such as -1 or 300 is rejected before it can index g_keys.
bool key_map_held(int32_t code) { return code >= 1 && code <= 255 && g_keys[code] != 0; }

bool key_map_pressed(int32_t code) { return key_map_held(code) && g_keys_prev[code] == 0; }
