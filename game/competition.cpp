/*
 * Defines the competition's shared tables and reaches an athlete's statistics by number; an index
 * outside the statistics reads as 0 or writes nothing.
 */
#include "game/competition.h"

#include <cstring>

#include "engine/core/debug_log.h"

namespace {
// The 13 floats must stay adjacent and in key order: statistic 12 lies at 136 + 4 * 12 = 184,
// e_fatiga.
constexpr size_t kStatsOffset = offsetof(athlete_record, b_fuerza);
}

float athlete_stat(const athlete_record& a, int i) {
    float v = 0.0f;
    if (i >= 0 && i < kStatCount) std::memcpy(&v, reinterpret_cast<const char*>(&a) + kStatsOffset + 4 * i, 4);
    return v;
}

void set_athlete_stat(athlete_record& a, int i, float value) {
    if (i >= 0 && i < kStatCount) std::memcpy(reinterpret_cast<char*>(&a) + kStatsOffset + 4 * i, &value, 4);
}

competition_state MiVPartida = {};

int32_t handicap = 0;
int32_t team_sex = 0;
int32_t team_country = 0;
int32_t team_country_p2 = 0;

float world_records_men[kEventCount] = {};
float world_records_women[kEventCount] = {};
float olympic_records_men[kEventCount] = {};
float olympic_records_women[kEventCount] = {};

int32_t country_count = 0;
int32_t athletes_per_country = 0;
char* country_names[kMaxCountries] = {};
char* country_initials[kMaxCountries] = {};

// While country_count is 0 even index 0 fails the test, so the 0 returned names a real country
// only once the tables are filled.
int32_t checked_country_index(int32_t index, const char* what) {
    if (index >= 0 && index < country_count) return index;
    debug_log("%s %d fuera de rango: se toma 0", what, index);
    return 0;
}
