// Small services of the events' HUD: the loading bar over the loading
// picture, the race clock, the small scoreboard on the venue's video board,
// and a splitter of whole milliseconds.
#pragma once
#include <cstddef>
#include <cstdint>

extern int32_t loading_bar_sprite;
extern int32_t race_minutes, race_seconds, race_hundredths, race_rest;
extern int32_t small_scoreboard_tick;

inline constexpr int kLoadingBarX = 221, kLoadingBarY = 381, kLoadingBarLength = 198;

void open_loading_bar();
// Shows the bar filled to `fraction` (0..1) at once; returns the flip's result.
int draw_loading_bar(float fraction);
void close_loading_bar();

// race_time into minutes, seconds, hundredths and the rest.
void split_race_clock();
// "%02d.%02d.%02d" of a time in ms into buf (size bytes, always terminated);
// returns the characters written (as snprintf, cut to fit).
int format_race_time(char* buf, size_t size, float ms);
// Whole milliseconds; any out may be null.
void split_time(int32_t ms, int32_t* minutes, int32_t* seconds, int32_t* hundredths, int32_t* rest);

// Every fifth call: the back buffer into the board texture "marcp.bmp" and
// the two lines (either may be null) in font 5.
void update_small_scoreboard(const char* line1, const char* line2);

// A sprite shown (on 1) or hidden; nothing for -1 or without a display.
void show_picture(int32_t sprite, int on);
// A float as an int, truncated toward zero; NaN is 0 and a value beyond the
// int range takes the nearest end (a cast would be undefined there).
int32_t int_of(float v);
