/*
 * Fills the model lists, countries, athlete tables and record tables from ini files read through
 * data_pack, or takes the two normal athlete tables from "players.dat" when that file passes its
 * checks. Models and countries come first, because their counts size the tables and bound the
 * random draws. Bad counts in the ini files end the program through data_error, while a refused
 * "players.dat" only leads to building the tables afresh. The results are globals that own their
 * memory, and the loaders release the old contents before filling them again.
 */
#include "game/athlete_db.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/debug_log.h"
#include "engine/files/inifile.h"
#include "engine/files/pack.h"
#include "game/archives.h"
#include "platform/files.h"
#include "platform/random.h"

// Entries below the matching count own a text from new_text; the rest stay null.
char* models_men[kMaxModels] = {};
char* models_women[kMaxModels] = {};
char* models_men_heavy[kMaxModels] = {};
char* models_women_heavy[kMaxModels] = {};
int32_t models_men_count = 0, models_women_count = 0, models_men_heavy_count = 0, models_women_heavy_count = 0;

// Rows are grouped by country: athlete i of country c, both from 0, is row c *
// athletes_per_country + i. With 5 athletes a country, athlete 2 of country 3 is row 17.
athlete_record* athletes_men = nullptr;
athlete_record* athletes_women = nullptr;
athlete_record* athletes_men_heavy = nullptr;
athlete_record* athletes_women_heavy = nullptr;
// There is one count per sex, set with the normal table; a heavy table, when built, has the same
// number of rows.
int32_t athletes_men_count = 0, athletes_women_count = 0;

namespace {

constexpr const char* kModelsFile = "models.ini";
constexpr const char* kCountriesFile = "paises.ini";
constexpr const char* kPlayersFile = "players.dat";
// Sizes include the final zero, so a country code keeps at most 3 characters.
constexpr size_t kModelName = 32, kSkinName = 32, kCountryName = 16, kCountryCode = 4;

// Ties an ini section to the list and count it fills, so that loading and freeing walk the same
// table.
struct model_list {
    const char* section;
    char** names;
    int32_t* count;
};
const model_list k_model_lists[] = {
    {"HOMBRES", models_men, &models_men_count},
    {"MUJERES", models_women, &models_women_count},
    {"HOMBRES_GORDOS", models_men_heavy, &models_men_heavy_count},
    {"MUJERES_GORDAS", models_women_heavy, &models_women_heavy_count},
};

// The files of one sex.
struct sex_files {
    const char* stats;
    const char* names;
    const char* skins;
    char** models;
    const int32_t* model_count;
    // It needs no count beside it: only entry 0 is used, and load_model_lists insists on at least
    // one model per section.
    char** heavy_models;
    athlete_record** table;
    athlete_record** heavy_table;
    int32_t* table_count;
};
// The men come first, so their table takes its random draws before the women's.
const sex_files k_sexes[2] = {
    {"hombres.ini", "hnombres.ini", "hskins.ini", models_men, &models_men_count, models_men_heavy, &athletes_men,
     &athletes_men_heavy, &athletes_men_count},
    {"mujeres.ini", "mnombres.ini", "mskins.ini", models_women, &models_women_count, models_women_heavy,
     &athletes_women, &athletes_women_heavy, &athletes_women_count},
};

// The buffer always has the full given size, whatever the text's length, and the caller owns it;
// free_texts releases it with delete[].
char* new_text(size_t size, const char* text) {
    char* b = new char[size];
    copy_text(b, size, text);
    return b;
}

// Nulling the entries lets this run again on the same list, since delete[] on null does nothing.
void free_texts(char** list, int n) {
    for (int i = 0; i < n; ++i) {
        delete[] list[i];
        list[i] = nullptr;
    }
}

void free_model_lists() {
    for (const model_list& l : k_model_lists) {
        // Goes over the whole capacity and not just the count, as unused entries are null.
        free_texts(l.names, kMaxModels);
        *l.count = 0;
    }
}

void free_countries() {
    free_texts(country_names, kMaxCountries);
    free_texts(country_initials, kMaxCountries);
    country_count = 0;
    athletes_per_country = 0;
}

// build_table overwrites the table pointers without freeing them, so this has to run before a
// rebuild.
void free_athlete_tables() {
    for (const sex_files& f : k_sexes) {
        delete[] *f.table;
        *f.table = nullptr;
        delete[] *f.heavy_table;
        *f.heavy_table = nullptr;
        *f.table_count = 0;
    }
}

// Countries are indexed from 0 in memory but their ini sections start at 1: index 0 reads section
// "1".
std::string section_of(int country_index) { return std::to_string(country_index + 1); }

// A country's skin names; the count was checked before any draw.
std::vector<std::string> skin_list(inifile& skins, int country) {
    const std::string s = section_of(country);
    const int n = skins.get_int(s.c_str(), "N_SKINS");
    std::vector<std::string> list;
    for (int k = 1; k <= n && k <= kMaxSkins; ++k) {
        char buf[kSkinName];
        // Names longer than 31 characters are cut here.
        copy_text(buf, sizeof buf, skins.get_string(s.c_str(), ("PIEL" + std::to_string(k)).c_str()));
        list.emplace_back(buf);
    }
    return list;
}

// Every country's skin count must be usable and give enough distinct
// pairs of model and skin for its athletes; checked before any draw.
void check_skins(const sex_files& f, inifile& skins) {
    for (int c = 0; c < country_count; ++c) {
        const int n = skins.get_int(section_of(c).c_str(), "N_SKINS");
        if (n < 1 || n > kMaxSkins)
            data_error("%s: pais %d: N_SKINS %d fuera de 1..%d", "%s: country %d: N_SKINS %d outside 1..%d", f.skins, c + 1, n, kMaxSkins);
        // Athletes of one country must not share a model and skin pair. With 3 skins and 4 models
        // there are 12 pairs, enough for 12 athletes but not for 13; without this check the draw
        // in build_table could run out of pairs.
        if (static_cast<long>(n) * *f.model_count < athletes_per_country)
            data_error("%s: pais %d: %d pieles x %d modelos no bastan para %d atletas",
                       "%s: country %d: %d skins x %d models are too few for %d athletes", f.skins, c + 1, n,
                       *f.model_count, athletes_per_country);
    }
}

void athlete_from(athlete_record& a, const athlete_record& base, int country, const char* name, const char* model,
                  const std::string& skin) {
    // The base record brings the country's initials and statistics. It must be copied first, as it
    // would wipe the fields set below.
    a = base;
    a.nPais = static_cast<uint8_t>(country + 1);
    copy_text(a.name, sizeof a.name, name);
    copy_text(a.model, sizeof a.model, model);
    copy_text(a.skin, sizeof a.skin, skin.c_str());
}

// One athlete table of a sex: the normal one with the draw of a model and a
// skin per athlete, or the heavy one in the first heavy model and skin.
void build_table(const sex_files& f, bool heavy) {
    // Needs the countries and models loaded, and check_skins passed: the draws below divide by the
    // model and skin counts.
    const std::vector<athlete_record> base = country_base_records(f.stats);
    inifile names(f.names, data_pack);
    inifile skins(f.skins, data_pack);
    const size_t total = static_cast<size_t>(country_count) * static_cast<size_t>(athletes_per_country);
    // The trailing parentheses zero the records. The global takes ownership at once, before the
    // rows are filled.
    athlete_record* table = new athlete_record[total]();
    *(heavy ? f.heavy_table : f.table) = table;
    for (int c = 0; c < country_count; ++c) {
        const std::vector<std::string> list = skin_list(skins, c);
        const int n_skins = static_cast<int>(list.size());
        std::vector<int> used;
        const std::string sec = section_of(c);
        for (int i = 0; i < athletes_per_country; ++i) {
            // The heavy table never enters the loop, so it keeps model 0 and skin 0 and uses up no
            // random numbers.
            int m = 0, s = 0;
            // Enough pairs exist (checked); the bound only guards against a
            // generator that would never reach one.
            for (long tries = 0; !heavy; ++tries) {
                if (tries > 1000000) data_error("%s: pais %d: no queda pareja de modelo y piel", "%s: country %d: no model and skin pair left", f.skins, c + 1);
                m = plat::random15() % *f.model_count;
                s = plat::random15() % n_skins;
                bool seen = false;
                // A pair is packed into one number: model 2 with skin 5 gives 517. Pairs stay
                // distinct as long as skin indexes are below 256.
                for (int u : used) seen = seen || u == m * 256 + s;
                if (!seen) break;
            }
            // The list starts empty for each country, so a pair may appear again in another one.
            used.push_back(m * 256 + s);
            const char* name = names.get_string(sec.c_str(), ("NOMBRE" + std::to_string(i + 1)).c_str());
            athlete_from(table[c * athletes_per_country + i], base[c], c, name,
                         heavy ? f.heavy_models[0] : f.models[m], n_skins ? list[s] : std::string());
        }
    }
    if (!heavy) *f.table_count = static_cast<int32_t>(total);
}

// Puts the bytes together lowest first, whatever the machine's own order or the pointer's
// alignment: 44, 1, 0, 0 gives 300.
uint32_t read_u32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

bool terminated(const char* field, size_t size) { return std::memchr(field, '\0', size) != nullptr; }

// Why a record of "players.dat" is refused, or null.
const char* bad_record(const athlete_record& a) {
    if (!terminated(a.name, sizeof a.name) || !terminated(a.initials, sizeof a.initials) ||
        !terminated(a.model, sizeof a.model) || !terminated(a.skin, sizeof a.skin))
        return "texto sin terminar";
    // The limit is the loaded country count, so load_countries has to come before any record is
    // judged.
    if (a.nPais < 1 || a.nPais > country_count) return "pais fuera de rango";
    return nullptr;
}

// Returns LoadDatFile's failure value, so a check can log and leave in one statement.
int refuse_players(const char* why) {
    debug_log("LoadDatFile: %s rechazado (%s)", kPlayersFile, why);
    return 0;
}

}  // namespace

// Cuts the text to fit and zeroes the rest of the field; null counts as an empty text. With size
// 4, "SPAIN" becomes "SPA" and a zero. Size 0 leaves early because size - 1 would wrap round.
void copy_text(char* dst, size_t size, const char* text) {
    if (size == 0) return;
    if (!text) text = "";
    size_t n = std::strlen(text);
    if (n > size - 1) n = size - 1;
    std::memcpy(dst, text, n);
    std::memset(dst + n, 0, size - n);
}

// Does not return, and callers rely on that by carrying on without a check of their own. Both
// formats are filled from the same arguments, so they must take the same types in the same order.
void data_error(const char* log_format, const char* stderr_format, ...) {
    char logged[512], said[512];
    va_list ap, again;
    va_start(ap, stderr_format);
    // An argument list can be walked only once, so the second format needs its own copy.
    va_copy(again, ap);
    std::vsnprintf(said, sizeof said, stderr_format, ap);
    std::vsnprintf(logged, sizeof logged, log_format, again);
    va_end(again);
    va_end(ap);
    // The finished text goes through "%s" because a percent sign in it would otherwise be read as
    // a format.
    debug_log("%s", logged);
    std::fprintf(stderr, "velmora: %s\n", said);
    std::exit(1);
}

// Gives one record per country with only initials and statistics set; athlete_from adds the rest.
// The countries must be loaded, since their count sizes the result.
std::vector<athlete_record> country_base_records(const char* stats_file) {
    std::vector<athlete_record> base(static_cast<size_t>(country_count), athlete_record{});
    inifile ini(stats_file, data_pack);
    for (int c = 0; c < country_count; ++c) {
        copy_text(base[c].initials, sizeof base[c].initials, country_initials[c]);
        const std::string s = section_of(c);
        for (int k = 0; k < kStatCount; ++k)
            set_athlete_stat(base[c], k, static_cast<float>(ini.get_int(s.c_str(), k_stat_keys[k])));
    }
    return base;
}

float read_mark(inifile& ini, int event) {
    const char* s = k_mark_sections[event];
    if (!event_is_timed(event)) return ini.get_float(s, "DIS");
    const float min = ini.get_float(s, "MIN"), sec = ini.get_float(s, "SEG"), dec = ini.get_float(s, "DEC");
    // A time comes out in milliseconds, with DEC in hundredths: MIN 1, SEG 43, DEC 50 gives 500 +
    // 43000 + 60000 = 103500.
    return (dec * 10.0f + sec * 1000.0f) + min * 60000.0f;
}

void load_model_lists() {
    free_model_lists();
    inifile ini(kModelsFile, data_pack);
    for (const model_list& l : k_model_lists) {
        const int n = ini.get_int(l.section, "N_MODELS");
        // The upper limit is the capacity of the arrays. The lower one keeps the draw from
        // dividing by zero and gives the heavy tables their entry 0.
        if (n < 1 || n > kMaxModels)
            data_error("%s: [%s] N_MODELS %d fuera de 1..%d", "%s: [%s] N_MODELS %d outside 1..%d", kModelsFile, l.section, n, kMaxModels);
        for (int k = 1; k <= n; ++k)
            l.names[k - 1] = new_text(kModelName, ini.get_string(l.section, ("MODEL" + std::to_string(k)).c_str()));
        *l.count = n;
    }
}

void load_countries() {
    free_countries();
    inifile ini(kCountriesFile, data_pack);
    const int n = ini.get_int("GLOBAL", "N_PAISES");
    const int per = ini.get_int("GLOBAL", "N_JUGADORES");
    if (n < 1 || n > kMaxCountries) data_error("%s: N_PAISES %d fuera de 1..%d", "%s: N_PAISES %d outside 1..%d", kCountriesFile, n, kMaxCountries);
    if (per < 1 || per > kMaxAthletesPerCountry)
        data_error("%s: N_JUGADORES %d fuera de 1..%d", "%s: N_JUGADORES %d outside 1..%d", kCountriesFile, per, kMaxAthletesPerCountry);
    // Keys count from 1 and slots from 0, so PAIS1 and INICIALES1 go to slot 0.
    for (int k = 1; k <= n; ++k) {
        const std::string i = std::to_string(k);
        country_names[k - 1] = new_text(kCountryName, ini.get_string("GLOBAL", ("PAIS" + i).c_str()));
        country_initials[k - 1] = new_text(kCountryCode, ini.get_string("GLOBAL", ("INICIALES" + i).c_str()));
    }
    country_count = n;
    athletes_per_country = per;
}

// Both sexes are checked before either table is built, so bad skin counts for the women also stop
// the run before the first draw.
void build_athlete_tables() {
    free_athlete_tables();
    for (const sex_files& f : k_sexes) {
        inifile skins(f.skins, data_pack);
        check_skins(f, skins);
    }
    for (const sex_files& f : k_sexes) build_table(f, false);
    for (const sex_files& f : k_sexes) build_table(f, true);
}

void load_record_table(const char* member, float out[kEventCount]) {
    inifile ini(member, data_pack);
    for (int e = 0; e < kEventCount; ++e) out[e] = read_mark(ini, e);
}

void load_record_tables() {
    load_record_table("hwreco.ini", world_records_men);
    load_record_table("mwreco.ini", world_records_women);
    load_record_table("horeco.ini", olympic_records_men);
    load_record_table("moreco.ini", olympic_records_women);
}

// Writes no file: it rebuilds the whole database in memory. The tables need the counts from the
// two loads before them.
void CreateDatFile() {
    debug_log("CreateDatFile INIT");
    load_model_lists();
    load_countries();
    build_athlete_tables();
    load_record_tables();
    debug_log("CreateDatFile END");
}

// Returns 1 when the file's tables are in use and 0 otherwise. The old tables are gone either way,
// and the heavy ones are not filled here. The layout is a 4-byte mark, the men's and women's
// counts at 4 and 8, then from byte 12 the men's records followed by the women's.
int LoadDatFile() {
    free_athlete_tables();
    std::vector<uint8_t> file;
    if (!plat::read_file(kPlayersFile, file)) return 0;  // the normal case
    if (file.size() < 12) return refuse_players("cabecera corta");
    if (std::memcmp(file.data(), "DAT\0", 4) != 0) return refuse_players("marca");
    const uint32_t men = read_u32(file.data() + 4), women = read_u32(file.data() + 8);
    const uint64_t expected = static_cast<uint64_t>(country_count) * static_cast<uint64_t>(athletes_per_country);
    if (men == 0 || women == 0) return refuse_players("cuenta 0");
    // Matching the ini counts also keeps a wild number in the file from reaching the allocations
    // below.
    if (men != expected || women != expected) return refuse_players("cuentas distintas de paises x atletas");
    // The sum is done in 64 bits so that large counts cannot wrap; bytes beyond the last record
    // are ignored.
    if (file.size() < 12 + sizeof(athlete_record) * (static_cast<uint64_t>(men) + women))
        return refuse_players("fichero corto");
    // Until both tables pass, these own the memory, so a refusal frees it and leaves the globals
    // null.
    std::unique_ptr<athlete_record[]> m(new athlete_record[men]), w(new athlete_record[women]);
    // Records are copied byte for byte, so changing the layout of athlete_record also changes the
    // file format.
    std::memcpy(m.get(), file.data() + 12, sizeof(athlete_record) * men);
    std::memcpy(w.get(), file.data() + 12 + sizeof(athlete_record) * men, sizeof(athlete_record) * women);
    for (uint32_t i = 0; i < men; ++i)
        if (const char* why = bad_record(m[i])) return refuse_players(why);
    for (uint32_t i = 0; i < women; ++i)
        if (const char* why = bad_record(w[i])) return refuse_players(why);
    athletes_men = m.release();
    athletes_women = w.release();
    athletes_men_count = static_cast<int32_t>(men);
    athletes_women_count = static_cast<int32_t>(women);
    debug_log("LoadDatFile: %s leido (%u + %u atletas)", kPlayersFile, men, women);
    return 1;
}

void FreeDatFile() {
    free_athlete_tables();
    free_countries();
    free_model_lists();
}

// Models and countries are loaded first because LoadDatFile compares the file with the country and
// athlete counts.
void init_athlete_database() {
    load_model_lists();
    load_countries();
    if (country_count < kMinCountries)
        data_error("%s: N_PAISES %d: una competicion necesita %d paises",
                   "%s: N_PAISES %d: a competition needs %d countries", kCountriesFile, country_count,
                   kMinCountries);
    // Without a valid "players.dat", the whole database from the ini files.
    if (!LoadDatFile()) {
        // This loads models and countries a second time, which works because both loaders free the
        // old lists first. It also reads the record tables, hence the early return.
        CreateDatFile();
        return;
    }
    load_record_tables();
}
