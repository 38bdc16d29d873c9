// The career state block: the athlete, the season's calendar and clock, the
// body regions and the advisers' message stacks. Plain globals, zero at
// program start; a new career or a loaded career body fills them. The
// events read the attributes while a career game runs (game_mode 1).
//
// The struct is not a file layout: the save slots write the career body
// field by field.
#pragma once
#include <cstddef>
#include <cstdint>

// A date: day 1..31, month 1..12, year 0..99.
enum : int { DATE_DAY = 0, DATE_MONTH = 1, DATE_YEAR = 2 };

inline constexpr int kMonths = 12;
inline constexpr int kMonthEntries = 12;   // competitions per month
inline constexpr int kMonthSlots = 4;      // competitions of one class per month
inline constexpr int kEnteredFlags = 16;   // entry flags per month
inline constexpr int kRegions = 7;         // body regions
inline constexpr int kPlanRows = 7;        // six attributes and the seventh bar
inline constexpr int kStackSize = 100;     // codes per message stack
inline constexpr int kStackLast = kStackSize - 1;

extern const int32_t month_lengths[kMonths];

// One competition of the season.
struct calendar_entry {
    char name[68];
    int32_t day;
    int32_t month;      // 1..12
    int32_t year;
    int32_t klass;      // 0..2
    int32_t min_events; // qualified combined events required
};
static_assert(sizeof(calendar_entry) == 88);

// Effectiveness and wear-ratio groups, and the plan rows.
enum : int { GROUP_FUERZA = 0, GROUP_VELOCIDAD, GROUP_ACELERACION, GROUP_SALTO, GROUP_RESISTENCIA };
enum : int { PLAN_STRENGTH = 0, PLAN_SPEED, PLAN_ACCELERATION, PLAN_JUMP, PLAN_ENDURANCE, PLAN_REFLEXES, PLAN_ALL };
// The point pools and their caps in `points`.
enum : int { POOL_CREATOR = 0, CAP_CREATOR, POOL_PLAN, CAP_PLAN, POOL_CARE, CAP_CARE };
// The entries of `bonus`.
enum : int { BONUS_VELOCIDAD = 0, BONUS_FONDO, BONUS_LANZAMIENTO, BONUS_SALTO, BONUS_ABRIRPRUEBA,
             BONUS_MEDALLAORO, BONUS_MEDALLAOTRAS };
// The entries of `fatigue_step`.
enum : int { FATIGUE_COMPETITION = 0, FATIGUE_TRAINING = 1 };

struct career_block {
    int32_t today[3];
    int32_t next_date[3];      // 0/0/0: no competition entered ahead
    int32_t next_class;
    int32_t next_min;
    char next_name[65];
    int32_t last_date[3];
    int32_t days_to_next;
    int32_t clock_speed;       // 0 paused, 1 normal, 2 double
    int32_t day_ms;
    float day_length;          // frame ms per career day
    int32_t competition_day;
    int32_t to_doctors;
    int32_t trained;
    int32_t injured;
    int32_t doctor_status;     // 1 fit, 2 injured, 3 tired
    int32_t athlete_class;     // 0, 1, 2: "C", "B", "A"
    int32_t class_points[2];   // promotion to class 1, to class 2
    float strength, speed, acceleration, jump, endurance, reflexes;  // 10..100
    float fatigue;             // 5..100
    float effectiveness[5];
    float plan[kPlanRows];
    float plan_factor[kPlanRows];
    float care[kRegions];
    float joints[kRegions];
    float wear_ratio[5];
    int32_t region_state[kRegions];
    int32_t region_prev[kRegions];
    float checkup_days;
    int32_t checkup_countdown;
    int32_t days_since_checkup;
    float points[6];
    float bonus[7];
    float fatigue_step[2];
    int32_t peak_low, peak_high;
    int32_t in_peak;
    int32_t best_qualified;
    int32_t specialty;         // 0..3
    int32_t skin_number;       // 1 or 2: the player's own skin file
    calendar_entry calendar[kMonths][kMonthEntries];
    int32_t month_entries[kMonths];
    int32_t month_count[kMonths];
    int32_t month_slots[kMonths][kMonthSlots];  // calendar indices, -1 empty
    int32_t entered[kMonths][kEnteredFlags];
    char month_names[kMonths][32];
    char month_name[32];
    int32_t shown_month;
    char today_text[3][3];
    char next_text[3][3];
    char count_text[4][4];
    uint8_t spare_a[40];
    uint8_t spare_b[40];
    uint8_t spare_c[28];
};
static_assert(sizeof(career_block::next_name) == 65);
static_assert(sizeof(career_block::month_names) == 12 * 32);
static_assert(sizeof(career_block::calendar) == 12 * 12 * 88);
static_assert(sizeof(career_block::entered) == 12 * 16 * 4);
static_assert(sizeof(career_block::month_slots) == 12 * 4 * 4);
static_assert(sizeof(career_block::today_text) == 9 && sizeof(career_block::count_text) == 16);
static_assert(sizeof(career_block::spare_a) == 40 && sizeof(career_block::spare_b) == 40 &&
              sizeof(career_block::spare_c) == 28);

extern career_block career;

// The player's name.
extern char manager_name[64];

// The advisers' message stacks and their sizes.
extern int32_t athlete_msgs[kStackSize];
extern int32_t doctor_msgs[kStackSize];
extern int32_t trainer_msgs[kStackSize];
extern int32_t manager_msgs[kStackSize];
extern int32_t athlete_msgs_count;
extern int32_t doctor_msgs_top;
extern int32_t trainer_msgs_top;
extern int32_t manager_msgs_top;

// Days from date a to date b (negative when b is earlier). Years count
// modulo 100 within -50..49, so December of year 99 reaches January of year 0.
int32_t days_between(const int32_t a[3], const int32_t b[3]);
// The day number of a date within its century (no leap years).
int32_t day_number(const int32_t d[3]);
// Year y + 1 on the hundred-year dial (99 -> 0).
inline int32_t next_year(int32_t y) { return (y + 1) % 100; }
