// The field-event results screen: one row per place with the place, the
// athlete, the country and the three attempts. One machine: the places
// already booked; split screen: player one's turn keeps the marks, player
// two's merges and ranks; network: the marks of every human, ranked here.
#pragma once
#include <cstddef>

enum : int { FIELD_RESULT_ROWS = 8, FIELD_RESULT_COLUMNS = 6 };

int Init_ResSaltos();
int Loop_ResSaltos();
void End_ResSaltos();
// Its help popup, back to the screen.
int Init_ResSaltosHelp();
int Loop_ResSaltosHelp();
void End_ResSaltosHelp();

// Network: places by the received marks (each competitor counted once).
void rank_results();
// Network: ranks, then fills the rows from the received marks (the place
// column stays).
void coloca_tabla_res();
// The text of one mark of an event on one machine or in a network game.
void res_mark_text(char* out, size_t size, int event, float mark, bool network, const char* nulo);

// Split screen: player one's marks, kept from the end of player one's turn
// until player two's is merged with them.
extern float res_player_one_marks[3];

// For tests: the rows of the table last shown (they stay after the End)
// and the widgets of the open screen (null while closed).
class label;
class button;
struct res_row {
    int used = 0;
    int green = 0;  // the player's team
    int competitor = -1;
    char place[4] = {};
    char name[32] = {};
    char country[4] = {};
    char marks[3][12] = {};
};
struct field_results_view {
    res_row rows[FIELD_RESULT_ROWS];
    int filled = 0;  // network: every human's marks are in and ranked
    // Each row's labels: place, name, country and the three marks.
    label* cells[FIELD_RESULT_ROWS][FIELD_RESULT_COLUMNS] = {};
    button* help = nullptr;
    button* next = nullptr;
};
const field_results_view& field_results_widgets();
