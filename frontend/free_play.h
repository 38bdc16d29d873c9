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

// Where an athlete picture stands on the page, by country.
struct free_play_spot {
    int x, y;
};
inline constexpr free_play_spot free_play_men[FREE_PLAY_COUNTRIES] = {
    {480, 64}, {553, 64}, {528, 92}, {568, 124}, {484, 119}, {523, 148}, {477, 171}, {559, 176}, {517, 199}, {568, 229}};
inline constexpr free_play_spot free_play_women[FREE_PLAY_COUNTRIES] = {
    {24, 270}, {92, 267}, {67, 300}, {109, 329}, {24, 321}, {63, 352}, {17, 374}, {99, 381}, {56, 400}, {112, 427}};
// The hover margins of the athlete pictures: the active rectangle is the
// picture shrunk by these on each side.
enum : int { ATHLETE_MARGIN_X = 14, ATHLETE_MARGIN_Y = 8 };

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
const free_play2_view& free_play2_widgets();
int32_t free_play_launch_flag();
