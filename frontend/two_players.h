// Two players: the mode page (split screen or network), the split-screen
// setup page and the series that plays the ticked events one after the
// other, races side by side, the other events by turns.
#pragma once
#include <cstdint>

#include "engine/core/shell.h"

enum : int { SERIES_BOXES = 30, SPLIT_NAME_SIZE = 33 };

extern int32_t two_player_kind;                        // 0 split screen, 1 network; kept between visits
extern char split_player_names[2][SPLIT_NAME_SIZE];    // player one's and player two's names
extern int32_t series_events[SERIES_BOXES];            // 1: box i is in the series

// Where the setup pages put check box i (columns of ten).
constexpr int series_box_x(int box) { return box / 10 == 0 ? 8 : box / 10 == 1 ? 118 : 229; }
constexpr int series_box_y(int box) { return 227 + 20 * (box % 10); }

// The two-player mode page.
int Init_ModoJuego();
int Loop_ModoJuego();
void End_ModoJuego();
int Init_ModoJuegoHelp();
int Loop_ModoJuegoHelp();
void End_ModoJuegoHelp();

// The split-screen setup page.
int Init_Split();
int Loop_Split();
void End_Split();
int Init_SplitHelp();
int Loop_SplitHelp();
void End_SplitHelp();

// The split-screen series: the screen every series event returns to.
int Init_SplitEvents();
int Loop_SplitEvents();

// The network lobby (Init_Multiplayer; tests put a stand-in).
extern screen_init_fn multiplayer_page;

// For tests: the widgets of the open pages (null while closed).
class button;
class label;
struct two_player_view {
    button* help = nullptr;
    button* options = nullptr;
    button* exit = nullptr;
    button* next = nullptr;
    button* split_picture = nullptr;
    button* network_picture = nullptr;
    button* left = nullptr;
    button* right = nullptr;
};
struct split_view {
    button* help = nullptr;
    button* options = nullptr;
    button* exit = nullptr;
    button* next = nullptr;
    button* country_left[2] = {};
    button* country_right[2] = {};
    button* men = nullptr;
    button* women = nullptr;
    button* box[SERIES_BOXES] = {};
    label* name[2] = {};
    label* code[2] = {};
    label* sex = nullptr;
};
const two_player_view& two_player_widgets();
const split_view& split_widgets();
// How many times the running series has launched each box.
int series_launches(int box);
