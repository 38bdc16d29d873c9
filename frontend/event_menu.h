// The hub of an arcade competition: the event menu (one open event at a
// time with its minimum and best marks and medals, the modality), its three
// popups (help, the medal table of all 31 events, the one-time medal
// message) and the pre-event summary that launches the event and comes
// back here through the results screens.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/core/shell.h"

enum : int { EVENT_MENU_EVENTS = 31, PAGE_WORD_SIZE = 16, MARK_TEXT_SIZE = 32, MESSAGE_TEXT_SIZE = 512 };

// 1: the next entry of the event menu starts in qualification (set by the
// team menu's End and the event menu's previous-page icon).
extern int32_t event_mode_reset;

// The event menu's texts, bound by the summary's labels too: they outlive
// the event menu's End.
extern char event_mode_text[PAGE_WORD_SIZE];
extern char min_mark_text[MARK_TEXT_SIZE];
extern char best_mark_text[MARK_TEXT_SIZE];

// Copies src (null: empty) into out of `size` bytes; a longer text is cut
// with a log line naming `what`. Returns the length copied.
size_t copy_page_text(char* out, size_t size, const char* src, const char* what);

// A mark as the event menu shows it: a race's milliseconds as "%02d.%02d"
// or "%02d:%02d.%02d", weightlifting "%d Kg", the shooting events
// "%d Puntos", every other event "%.2f m".
void format_mark(int event, float value, char* out, size_t size);

int Init_PruebaMenu();
int Loop_PruebaMenu();
void End_PruebaMenu();
void refresh_event_menu();

// The popups over the event menu share one Loop.
int Init_PruebaMenuHelp();
void End_PruebaMenuHelp();
int Init_Medallero();
void End_Medallero();
int Init_PruebaMenuMsg();
void End_PruebaMenuMsg();
int Loop_PruebaMenuHelp();

// The pre-event summary.
int Init_Correct();
int Loop_Correct();
void End_Correct();
int Init_CorrectHelp();
int Loop_CorrectHelp();
void End_CorrectHelp();

// For tests: the widgets of the open pages (null while closed).
class button;
class label;
struct event_menu_view {
    button* help = nullptr;
    button* options = nullptr;
    button* exit = nullptr;
    button* previous_page = nullptr;
    button* next_page = nullptr;
    button* qualify = nullptr;
    button* compete = nullptr;
    button* medal_table = nullptr;
    button* previous_event = nullptr;
    button* next_event = nullptr;
    button* picture[EVENT_MENU_EVENTS] = {};
    int picture_number[EVENT_MENU_EVENTS] = {};
    button* closed = nullptr;
    label* medal_label[3] = {};  // gold, silver, bronze
};
struct medal_table_view {
    label* count[EVENT_MENU_EVENTS][3] = {};
};
struct summary_view {
    button* help = nullptr;
    button* options = nullptr;
    button* exit = nullptr;
    button* previous_page = nullptr;
    button* next_page = nullptr;
    label* mode = nullptr;
    label* country = nullptr;
    label* event = nullptr;
    label* mark = nullptr;
};
const event_menu_view& event_menu_widgets();
const medal_table_view& medal_table_widgets();
const summary_view& summary_widgets();
const char* medal_count_text(int medal);        // the event menu's three counts
const char* medal_table_text(int event, int medal);
const char* medal_message_text();               // the open message popup's text
const char* summary_text(int row);              // 0 modality, 1 country, 2 event, 3 mark
bool event_menu_closed_shown();
int32_t summary_launch_flag();
