// The competition state shared by the front end and the events: one athlete,
// one team, the whole competition (`MiVPartida`), the game settings carried
// with it, the record tables and the country tables. The layouts are the
// bytes of save slots, replay files and network messages: little-endian,
// no padding, sizes fixed below.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/core/shell.h"
#include "game/data_keys.h"  // kEventCount, kStatCount, k_stat_keys

inline constexpr int kTeamCount = 10;          // teams of a competition
inline constexpr int kTeamAthletes = 14;       // athletes of a team
inline constexpr int kMaxCountries = 32;       // entries of the country tables

// One athlete (188 bytes).
struct athlete_record {
    uint8_t nPais;       // country number, 1-based
    char name[64];
    char initials[4];    // three-letter country code
    char model[32];      // body model archive
    char skin[35];       // skin bitmap
    float b_fuerza;
    float b_velocidad;
    float b_reflejos;
    float b_salto;
    float b_lanzamiento;
    float b_correr;
    float b_resistencia;
    float b_fortaleza;
    float e_fuerza;
    float e_velocidad;
    float e_correr;
    float e_concentracion;
    float e_fatiga;
};
static_assert(sizeof(athlete_record) == 188);
static_assert(offsetof(athlete_record, nPais) == 0);
static_assert(offsetof(athlete_record, name) == 1);
static_assert(offsetof(athlete_record, initials) == 65);
static_assert(offsetof(athlete_record, model) == 69);
static_assert(offsetof(athlete_record, skin) == 101);
static_assert(offsetof(athlete_record, b_fuerza) == 136);
static_assert(offsetof(athlete_record, b_velocidad) == 140);
static_assert(offsetof(athlete_record, b_reflejos) == 144);
static_assert(offsetof(athlete_record, b_salto) == 148);
static_assert(offsetof(athlete_record, b_lanzamiento) == 152);
static_assert(offsetof(athlete_record, b_correr) == 156);
static_assert(offsetof(athlete_record, b_resistencia) == 160);
static_assert(offsetof(athlete_record, b_fortaleza) == 164);
static_assert(offsetof(athlete_record, e_fuerza) == 168);
static_assert(offsetof(athlete_record, e_velocidad) == 172);
static_assert(offsetof(athlete_record, e_correr) == 176);
static_assert(offsetof(athlete_record, e_concentracion) == 180);
static_assert(offsetof(athlete_record, e_fatiga) == 184);

// The 13 statistics in the order of their ini keys (k_stat_keys).
float athlete_stat(const athlete_record& a, int i);  // statistic i in key order
void set_athlete_stat(athlete_record& a, int i, float value);

// One team of a competition (2,708 bytes).
struct team_record {
    int32_t points;
    int32_t total;           // points of the combined-events competition under way
    int32_t event_points;    // points of the combined event just run
    int32_t place;           // final position in the current event (1 = first)
    int32_t lane;            // lane of the team's runner in the current race
    float results[4];        // [0] race result, [1]..[3] attempts 1..3
    float start_reaction;    // the runner's start reaction
    char name[32];
    char initials[4];
    athlete_record p[kTeamAthletes];
};
static_assert(sizeof(team_record) == 2708);
static_assert(offsetof(team_record, points) == 0);
static_assert(offsetof(team_record, place) == 12);
static_assert(offsetof(team_record, lane) == 16);
static_assert(offsetof(team_record, results) == 20);
static_assert(offsetof(team_record, start_reaction) == 36);
static_assert(offsetof(team_record, name) == 40);
static_assert(offsetof(team_record, initials) == 72);
static_assert(offsetof(team_record, p) == 76);

// The competition (28,320 bytes): per-event tables by event number, then the teams.
struct competition_state {
    float world_records[kEventCount];     // copy of the men's world records
    float olympic_records[kEventCount];   // copy of the men's olympic records
    int32_t event_open[kEventCount];
    int32_t event_qualified[kEventCount];
    int32_t unused[kEventCount];
    float min_marks[kEventCount];
    float best_marks[kEventCount];
    int32_t medals[kEventCount][3];       // gold, silver, bronze
    team_record e[kTeamCount];            // e[0] is the player's team
};
static_assert(sizeof(competition_state) == 28320);
static_assert(offsetof(competition_state, world_records) == 0);
static_assert(offsetof(competition_state, olympic_records) == 124);
static_assert(offsetof(competition_state, event_open) == 248);
static_assert(offsetof(competition_state, event_qualified) == 372);
static_assert(offsetof(competition_state, unused) == 496);
static_assert(offsetof(competition_state, min_marks) == 620);
static_assert(offsetof(competition_state, best_marks) == 744);
static_assert(offsetof(competition_state, medals) == 868);
static_assert(offsetof(competition_state, e) == 1240);

extern competition_state MiVPartida;

// Game settings carried in the competition block with MiVPartida.
extern int32_t handicap;       // arcade difficulty 0..2
extern int32_t team_sex;       // 0 men, 1 women
extern int32_t team_country;   // the player's country index
extern int32_t team_country_p2;  // player two's country index in split screen

// Record tables by event number: race times in milliseconds, other marks in
// the event's unit. Loaded at start-up; raised by the events.
extern float world_records_men[kEventCount];
extern float world_records_women[kEventCount];
extern float olympic_records_men[kEventCount];
extern float olympic_records_women[kEventCount];

// The countries, by index 0..country_count-1: display name (16-byte buffer)
// and three-letter code (4-byte buffer); null where no country is.
extern int32_t country_count;
extern int32_t athletes_per_country;
extern char* country_names[kMaxCountries];
extern char* country_initials[kMaxCountries];

// A country index read from a save slot, a replay or a menu: an index outside
// the country tables is logged (with `what`) and taken as 0.
int32_t checked_country_index(int32_t index, const char* what);
