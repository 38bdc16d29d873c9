// What a loaded career needs before the pages index by its values.
#include <cstring>

#include "engine/core/debug_log.h"
#include "game/career.h"

namespace {

// Moves an out-of-range value to the nearer bound, both bounds being allowed, and logs the old
// value before overwriting it.
void clamp_field(int32_t& v, int32_t lo, int32_t hi, const char* what) {
    if (v >= lo && v <= hi) return;
    const int32_t c = v < lo ? lo : hi;
    debug_log("Carrera: %s %d fuera de %d..%d, se toma %d", what, v, lo, hi, c);
    v = c;
}

// Taking the array by reference makes N the buffer's real size, so the search for a zero stays
// inside it. Without a zero, the last character is given up for one.
template <size_t N>
void terminate(char (&text)[N], const char* what) {
    if (std::memchr(text, 0, N)) return;
    text[N - 1] = 0;
    debug_log("Carrera: %s sin terminar, se corta", what);
}

}  // namespace

void career_check_loaded() {
    career_block& c = career;
    terminate(c.manager_name, "manager_name");
    terminate(c.next_name, "next_name");
    clamp_field(c.athlete_msgs_count, 0, kCareerStack, "athlete_msgs_count");
    clamp_field(c.doctor_msgs_top, 0, kCareerStack, "doctor_msgs_top");
    clamp_field(c.trainer_msgs_top, 0, kCareerStack, "trainer_msgs_top");
    clamp_field(c.manager_msgs_top, 0, kCareerStack, "manager_msgs_top");
    clamp_field(c.career_class, 0, 2, "class");
    clamp_field(c.specialty, 0, 3, "specialty");
    clamp_field(c.skin_number, 1, 2, "skin_number");
    // Months of a date run from 1, while shown_month is an index from 0, hence the two ranges.
    clamp_field(c.today[1], 1, 12, "month");
    clamp_field(c.shown_month, 0, 11, "shown_month");
    for (int32_t& s : c.region_state) clamp_field(s, 0, 4, "region_state");
    for (int32_t& s : c.region_prev) clamp_field(s, 0, 4, "region_prev");
    for (int32_t& n : c.month_count) clamp_field(n, 0, 4, "month_count");
    // -1 is kept as the empty slot and 11 is a month's last calendar entry: -5 becomes -1, 12
    // becomes 11.
    for (auto& m : c.month_slots)
        for (int32_t& s : m) clamp_field(s, -1, 11, "month_slots");
    for (auto& m : c.entered)
        for (int32_t& e : m) clamp_field(e, 0, 1, "entered");
}

void PonCompeticiones() { debug_log("PonCompeticiones"); }
