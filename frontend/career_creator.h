// The athlete creator, the first page of a career: sex, country, specialty,
// the athlete's name and the creator points spread over seven rows. Its go
// button starts the career.
#pragma once
#include <cstdint>

class bar;
class button;
class label;

inline constexpr int kCreatorRows = 7;  // strength, speed, acceleration, jump, endurance, reflexes, fatigue

extern float creator_points_left;
extern float creator_spent[kCreatorRows];
// The specialty bonus shown on each row (only strength, acceleration, jump
// and endurance ever carry one).
extern float creator_bonus[kCreatorRows];

// A new career: every value from "manager.ini", the month names, empty
// message stacks, day 1 of month 1 of year 0, the ten teams' points and the
// pending medal cleared.
void init_new_career();

int Init_Creador();
int Loop_Creador();
void End_Creador();
void refresh_creator_page();

int Init_CreadorHelp();
int Loop_CreadorHelp();
void End_CreadorHelp();

// The page's widgets, for the tests.
struct creator_view {
    button* help = nullptr;
    button* options = nullptr;
    button* menu = nullptr;
    button* home = nullptr;
    button* go = nullptr;
    button* picture_a[10] = {};
    button* picture_b[10] = {};
    bar* bars[kCreatorRows] = {};
    button* minus[kCreatorRows] = {};
    button* plus[kCreatorRows] = {};
    label* points = nullptr;
    label* specialty = nullptr;
    label* sex = nullptr;
    label* name = nullptr;
    button* country_previous = nullptr;
    button* country_next = nullptr;
    button* specialty_next = nullptr;
    button* specialty_previous = nullptr;
    button* men = nullptr;
    button* women = nullptr;
};
const creator_view& creator_widgets();
