// The main menu: a carousel of the eight game modes, the exit button and the
// hidden words typed on the keyboard.
#pragma once
#include <cstdint>

#include "engine/core/shell.h"

enum : int { GAME_MODES = 8, PORTRAITS = 8 };

// game_mode (game/game_state.h) is the mode shown in the carousel
// and, once entered, the mode the game runs in (0 arcade, 1 career, 2 free
// play, 3 two players, 4 tutorial, 5 credits, 6 configuration, 7 replays).

// The page of each mode; null while that page is not in the game, and the
// ball then leaves the player on the main menu.
extern screen_init_fn main_menu_pages[GAME_MODES];

int Init_MainMenu();
int Loop_MainMenu();
void End_MainMenu();

// Carousel zones under the cursor.
enum class carousel_zone { none, ball, left, right };
carousel_zone carousel_zone_at(int x, int y);

// For tests: the widgets of the open page (null when it is closed).
class button;
struct main_menu_view {
    button* left = nullptr;
    button* right = nullptr;
    button* ball = nullptr;
    button* exit = nullptr;
    button* caption[GAME_MODES] = {};
    button* picture[GAME_MODES] = {};
    button* portrait[PORTRAITS] = {};
};
const main_menu_view& main_menu_widgets();
