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

// The carousel around (CAROUSEL_X, CAROUSEL_Y): the ball within
// CAROUSEL_BALL_RADIUS of the centre, the two arrows beside it within an
// ellipse CAROUSEL_ARROW_RADIUS wide and that divided by CAROUSEL_SQUASH
// high. The page takes the mouse by these and the data set paints the ball
// and the arrows a little inside them.
enum : int { CAROUSEL_X = 328, CAROUSEL_Y = 251, CAROUSEL_BALL_RADIUS = 104, CAROUSEL_ARROW_RADIUS = 159 };
inline constexpr double CAROUSEL_SQUASH = 1.6666666;
// The squared distance from the centre in the arrows' ellipse (the
// vertical offset stretched, cut to whole pixels).
constexpr int carousel_ellipse_distance2(int dx, int dy) {
    const int dyp = static_cast<int>(dy * CAROUSEL_SQUASH);
    return dx * dx + dyp * dyp;
}
// Where the carousel's lit pictures lie (their top-left corners) and their
// sizes.
struct carousel_picture {
    int x, y, w, h;
};
inline constexpr carousel_picture carousel_left{163, 150, 166, 202}, carousel_right{328, 149, 166, 202},
    carousel_ball{228, 150, 200, 202};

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
