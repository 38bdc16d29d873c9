// The athlete database built at start-up: the body model lists, the athlete
// tables by country and sex, and (in game/competition.h) the
// countries and the four record tables. The athlete tables come from
// "players.dat" when that file is present and valid, otherwise from the ini
// files of "data.dat"; the rest always comes from the ini files.
#pragma once
#include <cstdint>
#include <vector>

#include "game/competition.h"

class inifile;

inline constexpr int kMaxModels = 32;             // names per model list
inline constexpr int kMaxSkins = 32;              // skins per country
inline constexpr int kMaxAthletesPerCountry = 63; // pairs the draw remembers
inline constexpr int kMinCountries = 10;          // a competition has ten teams

// Body model archives per sex and build (32-byte buffers), with their counts.
extern char* models_men[kMaxModels];
extern char* models_women[kMaxModels];
extern char* models_men_heavy[kMaxModels];
extern char* models_women_heavy[kMaxModels];
extern int32_t models_men_count, models_women_count, models_men_heavy_count, models_women_heavy_count;

// Athlete i of country c at c * athletes_per_country + i. The heavy tables
// (the same athletes in the first heavy model) exist only when the tables
// were built from the ini files.
extern athlete_record* athletes_men;
extern athlete_record* athletes_women;
extern athlete_record* athletes_men_heavy;
extern athlete_record* athletes_women_heavy;
extern int32_t athletes_men_count, athletes_women_count;

// Everything from the ini files of data_pack: model lists, countries, athlete
// tables (with the random draw of models and skins), record tables.
void CreateDatFile();
// The athlete tables from "players.dat": 1 when the file was read, 0 when it
// is missing or refused (nothing of it is kept then). Needs the countries.
int LoadDatFile();
// Frees whatever of the database was built.
void FreeDatFile();
// One record table (31 marks by event number) from an ini member of data_pack.
void load_record_table(const char* member, float out[kEventCount]);

// The start-up's database step: model lists and countries, checked; then
// the athlete tables of "players.dat" and the records, or, without a valid
// "players.dat", CreateDatFile.
void init_athlete_database();

// The parts of CreateDatFile, in its order.
void load_model_lists();       // "models.ini"
void load_countries();         // "paises.ini"
void build_athlete_tables();   // base records, names, skins, the draw, heavy tables
void load_record_tables();     // the four record files

// One record per country: its code and the 13 statistics of its section
// (the country number) of a statistics file of data_pack.
std::vector<athlete_record> country_base_records(const char* stats_file);

// k_mark_sections and event_is_timed are in game/data_keys.h.
// A mark of a record or minimum-mark file: a time in milliseconds or the "DIS" value.
float read_mark(inifile& ini, int event);

// Bad game data: logs the line, says it on stderr and ends the program with exit code 1.
// The log's sentence and stderr's (in English) take the same arguments.
[[noreturn]] void data_error(const char* log_format, const char* stderr_format, ...)
    __attribute__((format(printf, 2, 3)));

// Copies text into a fixed buffer of `size` bytes: cut to fit, always
// terminated; null copies as an empty text.
void copy_text(char* dst, size_t size, const char* text);
