// The arcade team menu (main-menu mode 0): the player's country, the
// handicap and the men's or the women's team. Going on to the event menu
// builds a new competition and reloads the record tables, except right after
// an arcade game was loaded, whose competition is kept.
#pragma once
#include <cstdint>

#include "engine/core/shell.h"

enum : int { TEAM_MENU_COUNTRIES = 10, TEAM_MENU_BARS = 4 };

int Init_TeamMenu();
int Loop_TeamMenu();
void End_TeamMenu();
// The labels, the selected flag and name and the four bars from the settings.
void refresh_team_menu();

int Init_TeamMenuHelp();
int Loop_TeamMenuHelp();
void End_TeamMenuHelp();

// For tests: the widgets of the open page (null while it is closed) and
// the two label texts.
class button;
class bar;
class label;
struct team_menu_view {
    button* help = nullptr;
    button* options = nullptr;
    button* exit = nullptr;
    button* next_page = nullptr;
    button* handicap_down = nullptr;
    button* handicap_up = nullptr;
    button* men = nullptr;
    button* women = nullptr;
    button* previous_country = nullptr;
    button* next_country = nullptr;
    bar* bars[TEAM_MENU_BARS] = {};
    button* flag[TEAM_MENU_COUNTRIES] = {};
    button* name[TEAM_MENU_COUNTRIES] = {};
    label* handicap_label = nullptr;
    label* members_label = nullptr;
};
const team_menu_view& team_menu_widgets();
const char* team_menu_handicap_text();
const char* team_menu_members_text();
