// The field-event results screen: one row per place with the place, the
// athlete, the country and the three attempts. One machine: the places
// already booked; split screen: player one's turn keeps the marks, player
// two's merges and ranks; network: the marks of every human, ranked here.
#pragma once
#include <cstddef>

struct res_row {
    int used = 0;
    int green = 0;       // the player's team
    int competitor = -1;
    char place[4] = {};
    char name[32] = {};
    char country[4] = {};
    char marks[3][12] = {};
};
extern res_row res_rows[8];
extern int res_table_filled;
extern float res_player_one_marks[3];

int Init_ResSaltos();
int Loop_ResSaltos();
void End_ResSaltos();
// Network: places by the received marks (each competitor counted once).
void rank_results();
void coloca_tabla_res();
// Its help popup, back to the screen.
int Init_ResSaltosHelp();
int Loop_ResSaltosHelp();
void End_ResSaltosHelp();
// The text of one mark of an event on one machine or in a network game.
void res_mark_text(char* out, size_t size, int event, float mark, bool network, const char* nulo);
