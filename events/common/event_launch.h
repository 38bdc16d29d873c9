// Entering and leaving an event: pon_prueba launches current_event from a
// menu screen, RetornaPrueba books its result from the event's last Loop and
// chooses the next screen. Beside them the event table (the Init of each
// event number, filled by the event modules), the split-screen series table
// and the values the attempt events take from the competition.
#pragma once
#include <cstdint>

#include "engine/core/shell.h"
#include "events/common/ceremony.h"  // the ceremonies RetornaPrueba installs
#include "events/common/series_boxes.h"

inline constexpr int kEventTableSize = 31;

// The Init of each event number 0..30; null until its module registers it
// (register_event_modules, events/event_modules.h). The women's 3000 m (32)
// runs the Init of 15.
extern screen_init_fn event_inits[kEventTableSize];

// The two families: races (0..4, 13..26 and 32) and attempt-based events
// (5..12, 27..30).
bool event_is_race(int event);
bool event_is_attempt(int event);
// The loading picture of an event for a sex; null outside the table.
const char* loading_picture(int event, int sex);

// The split-screen series: 30 entries {event, kind}; kind 1 both players race
// at once, kind 2 they take turns. The two-player pages paint their boxes in
// this order.
int split_event_count();
int split_event_number(int entry);   // -1 outside the table
bool split_event_is_race(int entry);

extern float bar_heights[3];      // cm, ascending
extern int32_t start_weights[3];  // kg
extern int32_t medal_code;        // 1 gold, 2 silver, 3 bronze, 4 silver/bronze that opened, 5 gold that opened
extern int32_t podium_places[3];  // competitor of places 1..3, -1 when nobody holds it

// The three best computer attempt marks (competitors 1..n_play-1), each +0.01.
void cpu_best_heights(float* first, float* second, float* third);
// The same over whole kilograms, +2, with equal values raised apart.
void cpu_best_weights(int32_t* first, int32_t* second, int32_t* third);

// True when the event's module has registered its Init (32, the women's
// 3000 m, runs the Init of 15).
bool event_available(int event);

// Launches current_event; `back` is the Init of the screen to return to.
void pon_prueba(screen_init_fn back);
// Books the event's result and installs the next screen; called by the
// event's last Loop, which then returns 0.
void RetornaPrueba();

// The ranking of the attempt-based events: place 1 + the number of
// competitors with a better best attempt; equal bests ordered by the lower
// competitor index. Writes e[i].place for i < n.
void rank_attempt_competitors(int n);
// The same rule on n bests: the place of competitor i. The standings
// between attempts and the results screen rank through it too.
int best_place(const float* best, int n, int i);

// The next screen after an event, with the menu session reopened first:
// the rate goes to 60 and `next` runs once the menu session is open again.
// The session is reopened only after the event's End has freed its objects,
// so they go back to the renderer that issued them.
void reopen_menu_then(screen_init_fn next);
// The screen that reopen_menu_then will run once the menu is open again;
// null when no reopening is pending.
screen_init_fn screen_after_menu();

// The screens that follow an event are the front end's: it registers them at
// start-up, the field results (after an attempt event) and the race results.
void register_results_screens(screen_init_fn field_results, screen_init_fn race_results);
// The results screen of an event number (field or race results); the screen
// the event returns to while none is registered.
screen_init_fn results_screen(int event);
