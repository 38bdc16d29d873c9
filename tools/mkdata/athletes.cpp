// The athlete database the start-up builds from "data.dat": countries, body
// model lists, the countries' base statistics, athletes' names and skins,
// and the four record tables. Every name here is invented.
#include <cstdio>
#include <string>

#include "tools/kit/ini_writer.h"
#include "tools/kit/registry.h"

namespace {

using kit::Bytes;
using kit::IniWriter;

constexpr int kCountries = 10;
constexpr int kAthletesPerCountry = 6;
constexpr int kSkinsPerCountry = 4;

struct Country {
    const char* name;  // at most 15 characters
    const char* code;
    // Strength, speed, reflexes, jump, throw, running, endurance, toughness.
    int base[8];
};

const Country kCountryTable[kCountries] = {
    {"ALEMANIA", "GER", {62, 58, 60, 58, 64, 57, 60, 62}},
    {"BRASIL", "BRA", {56, 62, 61, 63, 54, 60, 58, 57}},
    {"CUBA", "CUB", {60, 63, 62, 66, 58, 61, 55, 58}},
    {"ESPAÑA", "ESP", {57, 59, 60, 59, 57, 60, 62, 59}},
    {"FRANCIA", "FRA", {58, 60, 60, 61, 58, 59, 59, 58}},
    {"ITALIA", "ITA", {58, 59, 61, 60, 59, 58, 59, 59}},
    {"JAPON", "JPN", {55, 58, 64, 57, 56, 60, 61, 58}},
    {"KENIA", "KEN", {52, 60, 58, 56, 50, 66, 68, 60}},
    {"REINO UNIDO", "GBR", {59, 61, 60, 60, 59, 60, 60, 59}},
    {"USA", "USA", {63, 66, 62, 64, 62, 62, 57, 60}},
};

const char* const kStatKeys[13] = {"B_FUERZA",  "B_VELOCIDAD", "B_REFLEJOS",     "B_SALTO",   "B_LANZAMIENTO",
                                   "B_CORRER",  "B_RESISTENCIA", "B_FORTALEZA",  "E_FUERZA",  "E_VELOCIDAD",
                                   "E_CORRER",  "E_CONCENTRACION", "E_FATIGA"};

Bytes make_countries() {
    IniWriter w;
    w.section("GLOBAL").key("N_PAISES", kCountries).key("N_JUGADORES", kAthletesPerCountry);
    for (int k = 1; k <= kCountries; ++k) {
        w.key("PAIS" + std::to_string(k), kit::cp1252(kCountryTable[k - 1].name));
        w.key("INICIALES" + std::to_string(k), kCountryTable[k - 1].code);
    }
    return w.bytes();
}

// Body archives of the athletes, per sex and build.
Bytes make_models() {
    IniWriter w;
    const struct {
        const char* section;
        const char* models[2];
        int count;
    } lists[] = {
        {"HOMBRES", {"models\\hombre1.dat", "models\\hombre2.dat"}, 2},
        {"MUJERES", {"models\\mujer1.dat", "models\\mujer2.dat"}, 2},
        {"HOMBRES_GORDOS", {"models\\hgordo.dat", nullptr}, 1},
        {"MUJERES_GORDAS", {"models\\mgorda.dat", nullptr}, 1},
    };
    for (const auto& l : lists) {
        w.section(l.section).key("N_MODELS", l.count);
        for (int n = 0; n < l.count; ++n) w.key("MODEL" + std::to_string(n + 1), l.models[n]);
    }
    return w.bytes();
}

// Base statistics per country: the base values, then spreads (e_*), women a
// little below the men in strength and speed.
Bytes make_base_records(bool women) {
    IniWriter w;
    for (int c = 0; c < kCountries; ++c) {
        w.section(std::to_string(c + 1));
        const int* b = kCountryTable[c].base;
        for (int s = 0; s < 8; ++s) {
            int v = b[s] - (women && (s == 0 || s == 1 || s == 4) ? 4 : 0);
            w.key(kStatKeys[s], v);
        }
        const int spread[5] = {12 + c % 3, 10 + c % 4, 10 + (c + 1) % 3, 8 + c % 5, 6 + c % 3};
        for (int s = 0; s < 5; ++s) w.key(kStatKeys[8 + s], spread[s]);
    }
    return w.bytes();
}

// Invented names from syllables, the same every run.
std::string invented_name(int country, int athlete, bool women) {
    static const char* const first_m[] = {"Aren", "Boris", "Ciro", "Dario", "Emil", "Fabio", "Goran", "Hugo",
                                          "Ivo", "Joel", "Kai", "Lino", "Milo", "Nico", "Otto", "Pavel"};
    static const char* const first_w[] = {"Alba", "Berta", "Cora", "Dina", "Elsa", "Flor", "Gala", "Hana",
                                          "Ines", "Jana", "Kira", "Lia", "Mara", "Nora", "Olga", "Pia"};
    static const char* const syl_a[] = {"Bar", "Cal", "Dor", "Fen", "Gar", "Hol", "Ker", "Lum", "Mor", "Nal",
                                        "Per", "Ros", "Sal", "Tor", "Val", "Zen"};
    static const char* const syl_b[] = {"dan", "ero", "ini", "ova", "sen", "ton", "ura", "vik"};
    unsigned h = static_cast<unsigned>(country * 37 + athlete * 11 + (women ? 5 : 0));
    const char* const* firsts = women ? first_w : first_m;
    std::string name(1, firsts[(h * 7 + 3) % 16][0]);
    name += ". ";
    name += syl_a[(h * 5 + country) % 16];
    name += syl_b[(h + athlete * 3) % 8];
    return name;
}

Bytes make_names(bool women) {
    IniWriter w;
    for (int c = 0; c < kCountries; ++c) {
        w.section(std::to_string(c + 1));
        for (int i = 0; i < kAthletesPerCountry; ++i)
            w.key("NOMBRE" + std::to_string(i + 1), invented_name(c, i, women));
    }
    return w.bytes();
}

// Skins per country: members of "MODELS\SKINS.DAT".
Bytes make_skins(bool women) {
    IniWriter w;
    for (int c = 0; c < kCountries; ++c) {
        w.section(std::to_string(c + 1)).key("N_SKINS", kSkinsPerCountry);
        for (int s = 0; s < kSkinsPerCountry; ++s) {
            char name[32];
            std::snprintf(name, sizeof name, "%c%02d_%d.bmp", women ? 'm' : 'h', c + 1, s + 1);
            w.key("PIEL" + std::to_string(s + 1), name);
        }
    }
    return w.bytes();
}

// Record marks by event: races as minutes, seconds and hundredths, the rest
// in metres, kilograms or points.
struct Record {
    const char* section;
    bool race;
    double men_world, women_world;  // races: seconds
};

const Record kRecords[] = {
    {"100M", true, 9.84, 10.62},       {"200M", true, 19.40, 21.50},     {"400M", true, 43.50, 48.10},
    {"110MV", true, 12.95, 12.40},     {"400MV", true, 46.90, 52.70},    {"LONGITUD", false, 8.80, 7.45},
    {"TRIPLE", false, 17.95, 15.30},   {"ALTURA", false, 2.43, 2.08},    {"PERTIGA", false, 6.10, 4.50},
    {"PESO", false, 23.00, 22.10},     {"JAVALINA", false, 97.50, 80.00}, {"DISCO", false, 73.80, 76.00},
    {"MARTILLO", false, 86.50, 72.00}, {"800M", true, 101.50, 113.50},   {"1500M", true, 207.00, 231.00},
    {"3000MO", true, 481.00, 505.00},  {"5000M", true, 775.00, 870.00},  {"REL100M", true, 37.50, 41.50},
    {"REL400M", true, 175.00, 196.00}, {"50ML", true, 21.90, 24.80},     {"100ML", true, 48.10, 54.00},
    {"50ME", true, 24.90, 28.20},      {"100ME", true, 53.80, 60.00},    {"50MB", true, 27.20, 30.90},
    {"100MB", true, 60.10, 66.50},     {"50MM", true, 23.40, 26.00},     {"100MM", true, 52.10, 57.80},
    {"HALTEROFILIA", false, 260, 185}, {"TIROARCO", false, 690, 680},     {"TIROPLATO", false, 125, 98},
    {"TIROPRECISION", false, 595, 395},
};

Bytes make_records(bool women, bool olympic) {
    IniWriter w;
    for (const Record& r : kRecords) {
        double mark = women ? r.women_world : r.men_world;
        w.section(r.section);
        if (r.race) {
            // Olympic records stand a little slower than the world's.
            long hundredths = static_cast<long>(mark * 100 + 0.5) + (olympic ? static_cast<long>(mark * 0.4 + 2) : 0);
            w.key("MIN", static_cast<int>(hundredths / 6000))
                .key("SEG", static_cast<int>(hundredths / 100 % 60))
                .key("DEC", static_cast<int>(hundredths % 100));
        } else {
            double m = olympic ? mark * 0.985 : mark;
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.2f", m);
            w.key("DIS", buf);
        }
    }
    return w.bytes();
}

const kit::Table athletes_table({
    {"data.dat", "paises.ini", make_countries},
    {"data.dat", "models.ini", make_models},
    {"data.dat", "hombres.ini", [] { return make_base_records(false); }},
    {"data.dat", "mujeres.ini", [] { return make_base_records(true); }},
    {"data.dat", "hnombres.ini", [] { return make_names(false); }},
    {"data.dat", "mnombres.ini", [] { return make_names(true); }},
    {"data.dat", "hskins.ini", [] { return make_skins(false); }},
    {"data.dat", "mskins.ini", [] { return make_skins(true); }},
    {"data.dat", "hwreco.ini", [] { return make_records(false, false); }},
    {"data.dat", "mwreco.ini", [] { return make_records(true, false); }},
    {"data.dat", "horeco.ini", [] { return make_records(false, true); }},
    {"data.dat", "moreco.ini", [] { return make_records(true, true); }},
});

}  // namespace
