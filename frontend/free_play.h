// Free play (main-menu mode 2): the athlete page, where a click on one of
// twenty athletes picks the player's country and sex and builds a new
// competition, and the event page, where the arrows step through the 31
// events and going on launches the shown event in qualification mode. The
// event comes back to the event page with the same event shown.
#pragma once
#include <cstdint>

#include "engine/core/shell.h"

enum : int { FREE_PLAY_COUNTRIES = 10, FREE_PLAY_EVENTS = 31 };

int Init_FreePlay();
int Loop_FreePlay();
void End_FreePlay();
int Init_FreePlay2();
int Loop_FreePlay2();
void End_FreePlay2();

int Init_FreePlayHelp();
int Loop_FreePlayHelp();
void End_FreePlayHelp();
int Init_FreePlay2Help();
int Loop_FreePlay2Help();
void End_FreePlay2Help();

// Where an athlete picture stands on the page, by country. Every picture
// lies wholly on the page (the lowest woman ends at y 480).
struct free_play_spot {
    int x, y;
};
enum : int { ATHLETE_W = 64, ATHLETE_H = 96 };
inline constexpr free_play_spot free_play_men[FREE_PLAY_COUNTRIES] = {
    {480, 64}, {553, 64}, {528, 92}, {568, 124}, {484, 119}, {523, 148}, {477, 171}, {559, 176}, {517, 199}, {568, 229}};
inline constexpr free_play_spot free_play_women[FREE_PLAY_COUNTRIES] = {
    {24, 227}, {92, 224}, {67, 257}, {109, 286}, {24, 278}, {63, 309}, {17, 331}, {99, 338}, {56, 357}, {112, 384}};
// The hover margins of the athlete pictures: the active rectangle is the
// picture shrunk by these on each side.
enum : int { ATHLETE_MARGIN_X = 14, ATHLETE_MARGIN_Y = 8 };

// One athlete of the page: a country and a sex (0 man, 1 woman).
struct free_play_athlete {
    int country, sex;
};
constexpr free_play_spot free_play_spot_of(free_play_athlete a) {
    return a.sex ? free_play_women[a.country] : free_play_men[a.country];
}
enum : int { FREE_PLAY_ATHLETES = 2 * FREE_PLAY_COUNTRIES };
// The athletes back to front, as the page paints them: the lower a figure
// stands, the nearer it is (ties keep country order, the man first). The
// page's background and its lit pictures both follow this order, and the
// mouse takes the nearest figure.
struct free_play_order {
    free_play_athlete at[FREE_PLAY_ATHLETES];
};
constexpr free_play_order free_play_drawing_order() {
    free_play_order o{};
    int n = 0;
    for (int c = 0; c < FREE_PLAY_COUNTRIES; ++c) {
        o.at[n++] = {c, 0};
        o.at[n++] = {c, 1};
    }
    // A stable insertion sort by the picture's y.
    for (int i = 1; i < n; ++i)
        for (int j = i; j > 0 && free_play_spot_of(o.at[j - 1]).y > free_play_spot_of(o.at[j]).y; --j) {
            const free_play_athlete t = o.at[j - 1];
            o.at[j - 1] = o.at[j];
            o.at[j] = t;
        }
    return o;
}

// The picture member ("opc%d.bmp" number) of an event for a sex: event + 1,
// with the women's hurdles (32) and 3000 m (33) pictures for events 3 and 15.
int free_play_picture_number(int event, int sex);

// For tests: the widgets of the open pages (null while closed) and the
// event page's launch flag.
class button;
struct free_play_view {
    button* help = nullptr;
    button* options = nullptr;
    button* exit = nullptr;
    button* man[FREE_PLAY_COUNTRIES] = {};
    button* woman[FREE_PLAY_COUNTRIES] = {};
};
struct free_play2_view {
    button* help = nullptr;
    button* options = nullptr;
    button* exit = nullptr;
    button* previous_page = nullptr;
    button* next_page = nullptr;
    button* left = nullptr;
    button* right = nullptr;
    button* picture[FREE_PLAY_EVENTS] = {};
    int picture_number[FREE_PLAY_EVENTS] = {};  // the member each picture shows
};
const free_play_view& free_play_widgets();
// The athlete under the page point (x, y) as the open athlete page takes the
// mouse: the nearest figure drawn there within its active rectangle, else
// the nearest whose active rectangle holds the point; {-1, -1} for none.
free_play_athlete free_play_athlete_at(int x, int y);
const free_play2_view& free_play2_widgets();
int32_t free_play_launch_flag();
