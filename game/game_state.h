// The game settings and mode flags the menus set before an event starts, and
// the configuration values the events read.
#pragma once
#include <cstdint>

#include "engine/core/shell.h"

// Game settings and mode flags.
extern int32_t game_mode;       // 0 arcade, 1 career, 4 tutorial, 7 replays
extern int32_t event_mode;      // 0 qualification, 1 competition
extern int32_t current_event;   // event number (32: the women's 3000 m while it runs)
extern int32_t n_play;          // competitors of the running event
extern int32_t split_mode;      // 1: split-screen two-player series
extern int32_t bTurno;          // 1: player two's turn
extern int32_t network_game;
extern int32_t replay_mode;     // 1: the event plays replay file replay_number
extern int32_t replay_number;
extern int32_t tutorial_mode;
extern int32_t g_auto_replay;   // 1: the event shows its saved replay at once
extern int32_t event_aborted;   // the player left the event with Esc
extern int32_t juego_abortado;  // the network or split series was abandoned
extern int32_t small_scoreboard_on;
// The Init of the screen an event returns to.
extern screen_init_fn return_screen;

// Configuration values ("setup.ini") the events read.
extern int32_t iControl;        // 0 mouse, 1 keyboard
extern int32_t cfg_keys_one[5]; // scan codes: right, left, action 1, action 2, action 3
extern int32_t cfg_keys_two[5];
extern int32_t iFigurantes;     // extra figures on
extern int32_t cfg_furniture;   // stadium furniture on
extern int32_t cfg_stadium;     // the venue's shadow layer on
extern int32_t cfg_shadows;     // athletes' planar shadows on
extern float cfg_shadow_level;  // distance of the race athletes' shadow model
extern float cfg_levels[3];     // distances of the second, third and fourth model levels

// A key map entry (a scan code from "setup.ini"). Codes outside 1..255
// (-1 for a missing key, or a hand-edited value) name no key: they are never
// held and never pressed.
bool key_map_held(int32_t code);
bool key_map_pressed(int32_t code);  // held now and not in the previous frame
