// The race results screen after every race: one row per place with the
// place, lane, athlete, country code, time and, for the races started from
// blocks or the pool's edge, the start reaction as a percentage and a bar.
// The player's team is shown in green. Leaving goes back to the screen the
// event was launched from; in a network game only the host closes it and
// every machine leaves together.
#pragma once
#include <cstddef>

enum : int { RACE_RESULT_ROWS = 8 };

int Init_ResCarreras();
int Loop_ResCarreras();
void End_ResCarreras();
int Init_ResCarrerasHelp();
int Loop_ResCarrerasHelp();
void End_ResCarrerasHelp();

// "%02d:%02d.%02d" (minutes, seconds, hundredths) of a time in milliseconds,
// or "%02d.%02d" under a minute; the time is first cut to whole milliseconds.
void race_time_text(float ms, char* out, size_t size);
// The start reaction as a percentage: 100 - (reaction in ms x 0.1, cut).
// Not clamped: a slow start shows below 0, a start before the gun above 100.
int reaction_percent(float start_reaction_ms);
// Events that show the reaction column: the sprints, hurdles and swimming.
bool race_shows_reaction(int event);

// For tests: the widgets of the open screen (null while closed or for an
// empty row) and the texts shown.
class label;
class bar;
class button;
struct race_result_row {
    int competitor = -1;  // -1: no one holds this place
    int colour = 0;       // of its texts, 0xRRGGBB
    label* place = nullptr;
    label* lane = nullptr;
    label* name = nullptr;
    label* country = nullptr;
    label* time = nullptr;
    label* reaction = nullptr;
    bar* reaction_bar = nullptr;
    char place_text[8] = "";
    char lane_text[8] = "";
    char name_text[64] = "";
    char country_text[8] = "";
    char time_text[16] = "";
    char reaction_text[16] = "";
};
struct race_results_view {
    race_result_row rows[RACE_RESULT_ROWS];
    int row_count = 0;
    button* help = nullptr;
    button* next = nullptr;
};
const race_results_view& race_results_widgets();
