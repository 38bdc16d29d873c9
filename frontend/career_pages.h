// The career pages around the day clock: the athletes hub, the manager's
// calendar, the doctors and the trainer, their help popups and their
// advisers' message popups (which share the help popups' Loop).
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/core/shell.h"

class bar;
class button;
class label;
class gauge;

int Init_Atletas();
int Loop_Atletas();
void End_Atletas();
void refresh_athlete_marks();

int Init_Manager();
int Loop_Manager();
void End_Manager();
void refresh_manager_calendar();

int Init_Medicos();
int Loop_Medicos();
void End_Medicos();

int Init_Entrenador();
int Loop_Entrenador();
void End_Entrenador();

int Init_AtletasHelp();
int Loop_AtletasHelp();
void End_AtletasHelp();
int Init_ManagerHelp();
int Loop_ManagerHelp();
void End_ManagerHelp();
int Init_MedicosHelp();
int Loop_MedicosHelp();
void End_MedicosHelp();
int Init_EntrenadorHelp();
int Loop_EntrenadorHelp();
void End_EntrenadorHelp();

int Init_AtletasMsg();
void End_AtletasMsg();
int Init_ManagerMsg();
void End_ManagerMsg();
int Init_MedicosMsg();
void End_MedicosMsg();
int Init_EntrenadorMsg();
void End_EntrenadorMsg();

// A race mark in milliseconds as the athletes page shows it: minutes and
// seconds for `long_race` or a time of a minute or more, else seconds and
// hundredths.
void race_mark_text(int32_t ms, bool long_race, char* out, size_t size);

// ---- what the pages show, for their callers and tests ----------------------------------

enum : int { ATHLETE_ROWS = 10, ATHLETE_BARS = 12 };
struct athletes_view {
    bar* bars[ATHLETE_BARS] = {};
    button* ticks[ATHLETE_ROWS] = {};
    label* best[ATHLETE_ROWS] = {};
    label* minimum[ATHLETE_ROWS] = {};
    label* medals[3] = {};
    const char* best_text[ATHLETE_ROWS] = {};
    const char* min_text[ATHLETE_ROWS] = {};
    const char* medal_text[3] = {};
    const char* background = "";
};
const athletes_view& athletes_widgets();

struct manager_view {
    int month_state[12] = {};
    button* months[12][3] = {};  // the three looks of each month cell
    button* toggles[4] = {};
    label* dates[4] = {};
    label* names[4] = {};
    label* levels[4] = {};
    const char* date_text[4] = {};
    const char* name_text[4] = {};
    const char* level_text[4] = {};
    const char* advice = "";
    const char* month_name = "";
};
const manager_view& manager_widgets();
// The joined lines of section "E<n>" of texts into out (n = 0: empty).
class inifile;
void load_level_text(int n, inifile& texts, char* out, size_t size);
// The advice: the format with its first "%d" taken by r, its second by q
// and its first "%s" by word; "%%" is a percent sign and any other "%"
// sequence is kept as it stands. Cut to size - 1 characters.
void fill_advice(const char* format, int r, int q, const char* word, char* out, size_t size);
// The manager's advice for q qualified events of r required with the days
// to go: empty when nothing is required; the word only when the whole
// weeks left are fewer than the events missing.
void manager_advice(int q, int r, int days_to_next, const char* format, const char* word, char* out, size_t size);

struct doctors_view {
    label* levels[7] = {};
    bar* care[7] = {};
    button* plus[7] = {};
    button* minus[7] = {};
    const char* level_text[7] = {};
    const char* diagnosis = "";
    const char* points = "";
};
const doctors_view& doctors_widgets();

extern int32_t training_chosen;
extern int32_t today_marker_pos;  // the smoothed today-marker position
struct trainer_view {
    bar* plan[7] = {};
    button* plus[7] = {};
    button* minus[7] = {};
    button* events[10] = {};
    int event_of[10] = {};
    int event_count = 0;
    button* start = nullptr;
    button* end = nullptr;
    button* today = nullptr;
    gauge* window = nullptr;
    bool drag_start = false, drag_end = false;
    const char* background = "";
    const char* points = "";
};
const trainer_view& trainer_widgets();
