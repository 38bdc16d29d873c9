/*
 * Defines the career's global state and its date arithmetic, in which days_between builds on
 * day_number and February has 28 days in every year.
 */
#include "game/career.h"

const int32_t month_lengths[kMonths] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

career_block career = {};
char manager_name[64] = "";
int32_t athlete_msgs[kStackSize] = {};
int32_t doctor_msgs[kStackSize] = {};
int32_t trainer_msgs[kStackSize] = {};
int32_t manager_msgs[kStackSize] = {};
int32_t athlete_msgs_count = 0;
int32_t doctor_msgs_top = 0;
int32_t trainer_msgs_top = 0;
int32_t manager_msgs_top = 0;

int32_t day_number(const int32_t d[3]) {
    int32_t n = 365 * d[DATE_YEAR] + d[DATE_DAY];
    for (int m = 0; m < d[DATE_MONTH] - 1 && m < kMonths; ++m) n += month_lengths[m];
    return n;
}

int32_t days_between(const int32_t a[3], const int32_t b[3]) {
    // The second % lifts a negative remainder into 0..99: from year 99 to 0 gives 1, so 31
    // December 99 to 1 January 0 is 365 + 1 - 365 = 1 day.
    int32_t years = ((b[DATE_YEAR] - a[DATE_YEAR]) % 100 + 100) % 100;
    if (years >= 50) years -= 100;
    const int32_t ya[3] = {a[0], a[1], 0};
    const int32_t yb[3] = {b[0], b[1], 0};
    return 365 * years + day_number(yb) - day_number(ya);
}
