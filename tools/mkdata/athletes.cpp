// The athlete database the start-up builds from "data.dat": countries, body
// model lists, the countries' base statistics, athletes' names and skins,
// and the four record tables. Every name here is invented.
#include <cstdio>
#include <string>

#include "game/data_keys.h"
#include "tools/kit/ini_writer.h"
#include "tools/kit/registry.h"
#include "tools/mkdata/countries.h"

namespace {

using kit::Bytes;
using kit::IniWriter;

using mkdata::kCountries;
using mkdata::kCountryTable;
using mkdata::kSkinsPerCountry;

constexpr int kAthletesPerCountry = 14;

// Statistics on the events' 0..100 scale, in the order of k_stat_keys, one row
// per country (men, then women). A computer runner's top speed is base plus
// a random part below the spread, so base + spread stays under 100; strength,
// jump and the strength spread stay under 100 together, which keeps the
// computers' heights below the world record.
struct CountryStats {
    int men[kStatCount];
    int women[kStatCount];
};
const CountryStats kStats[kCountries] = {
    // B_: FUE VEL REF SAL LAN COR RES FOR  E_: FUE VEL COR CON FAT
    {{36, 84, 85, 38, 36, 84, 72, 62, 14, 8, 8, 8, 12}, {32, 82, 85, 37, 32, 82, 72, 60, 13, 8, 8, 8, 12}},  // ESP
    {{44, 82, 84, 36, 45, 82, 66, 70, 16, 7, 7, 7, 10}, {40, 80, 84, 35, 41, 80, 66, 68, 15, 7, 7, 7, 10}},  // ALE
    {{36, 86, 86, 41, 34, 85, 64, 60, 14, 8, 8, 8, 12}, {32, 84, 86, 40, 30, 83, 64, 58, 13, 8, 8, 8, 12}},  // BRA
    {{40, 88, 87, 44, 38, 87, 60, 64, 15, 9, 9, 8, 12}, {36, 86, 87, 43, 34, 85, 60, 62, 14, 9, 9, 8, 12}},  // CUB
    {{40, 89, 88, 44, 40, 88, 62, 66, 14, 9, 9, 9, 11}, {36, 87, 88, 43, 36, 86, 62, 64, 13, 9, 9, 9, 11}},  // USA
    {{38, 85, 85, 39, 37, 84, 66, 62, 14, 8, 8, 8, 12}, {34, 83, 85, 38, 33, 82, 66, 60, 13, 8, 8, 8, 12}},  // FRA
    {{38, 84, 84, 38, 38, 84, 70, 63, 14, 8, 8, 7, 11}, {34, 82, 84, 37, 34, 82, 70, 61, 13, 8, 8, 7, 11}},  // GBR
    {{32, 83, 83, 34, 30, 86, 90, 58, 12, 8, 10, 7, 8}, {28, 81, 83, 33, 28, 84, 90, 56, 11, 8, 10, 7, 8}},  // KEN
    {{38, 84, 85, 38, 38, 83, 68, 62, 14, 8, 8, 8, 12}, {34, 82, 85, 37, 34, 81, 68, 60, 13, 8, 8, 8, 12}},  // ITA
    {{35, 82, 86, 35, 34, 82, 74, 60, 13, 7, 7, 6, 10}, {31, 80, 86, 34, 30, 80, 74, 58, 12, 7, 7, 6, 10}},  // JAP
};

// Invented athletes in each country's style: sixteen surnames, the men take
// the first fourteen and the women the last fourteen, each with an initial.
struct CountryNames {
    const char* surnames[16];
    const char* men_initials;    // 14 letters
    const char* women_initials;  // 14 letters
};
const CountryNames kNames[kCountries] = {
    {{"Garrido", "Montalvo", "Arriaga", "Olmedo", "Ferran", "Cuesta", "Barroso", "Lozano", "Quintana", "Serrat",
      "Villena", "Roldan", "Pardo", "Espinar", "Tobar", "Marcos"},
     "JAMRPLDFSCEVIT", "ALMCRPIESNBTGV"},
    {{"Brenner", "Kaltenbach", "Wiesner", "Hollmann", "Drechsler", "Pfeiffer", "Langheim", "Vogtland", "Rauscher",
      "Eberhardt", "Stolzer", "Winkler", "Haberl", "Kessler", "Mahrt", "Ostwald"},
     "KJTMFSDHLUBWRA", "ASKMJBCHEGLNUR"},
    {{"Nogueira", "Cavalcanti", "Figueira", "Rezende", "Moraes", "Quaresma", "Amaral", "Siqueira", "Valadares",
      "Brandao", "Prado", "Furtado", "Leme", "Toledo", "Barcelar", "Pimentel"},
     "RJAFMCTLGPEDVS", "AMLJCRTFBGPEVS"},
    {{"Mesa", "Orozco", "Valdivia", "Carbonell", "Baluja", "Cisneros", "Ledesma", "Hechavarria", "Sotolongo",
      "Duvergel", "Caballero", "Portuondo", "Guevarez", "Almeida", "Bencomo", "Echemendia"},
     "YRAOLDJEMRKIVP", "YDMLAIOZRNEBGK"},
    {{"Whitfield", "Caldwell", "Brennan", "Hollis", "Maddox", "Prescott", "Langford", "Tolliver", "Beckett",
      "Garrison", "Holloway", "Redding", "Sutton", "Carver", "Dawson", "Whitaker"},
     "DMJTKBRACLGWSE", "ATKMJSLDBCRNEV"},
    {{"Marchand", "Duplessis", "Carpentier", "Vasseur", "Delorme", "Fontaine", "Giraudet", "Perrin", "Chevalier",
      "Renaud", "Tessier", "Aubry", "Lemaitre", "Brossard", "Cazenave", "Fauconnier"},
     "JPLMAYTCRSGBEN", "CMAELSIJNVDOBR"},
    {{"Ashworth", "Pembroke", "Whitmore", "Hargreaves", "Cartwright", "Fairbairn", "Lockwood", "Thackeray",
      "Bramwell", "Kendrick", "Penrose", "Oakley", "Marsden", "Holbrook", "Sutcliffe", "Dunmore"},
     "OJCTRGHSAWBDLM", "EHCSLJAKRVPGMN"},
    {{"Chebet", "Kiprono", "Kipchumba", "Rotich", "Cheruiyot", "Kimutai", "Korir", "Kiplagat", "Langat", "Kosgei",
      "Biwott", "Sang", "Tanui", "Kirwa", "Jepkemboi", "Chepngeno"},
     "KWJDPESNRAMBGT", "FMJNEVLGPHCAIB"},
    {{"Bellandi", "Castellari", "Ferrante", "Mancuso", "Orsolini", "Pellegrino", "Santoro", "Tedeschi", "Valsecchi",
      "Morandi", "Cattaneo", "Lombardo", "Fabbri", "Guidotti", "Zanardo", "Rinaldini"},
     "MLGAFSRDPCETVN", "GFASCLIMERBVDT"},
    {{"Moriyama", "Takeuchi", "Hasegawa", "Nishida", "Okamura", "Sakaguchi", "Fujiwara", "Ishikawa", "Yamane",
      "Tanabe", "Kuroda", "Matsuda", "Hoshino", "Uchida", "Shimazu", "Kawabata"},
     "TKHSYRMDNIGAEJ", "AYMKHNRSETCMIJ"},
};

std::string athlete_name(int country, int athlete, bool women) {
    const CountryNames& n = kNames[country];
    const char initial = (women ? n.women_initials : n.men_initials)[athlete];
    return std::string(1, initial) + ". " + n.surnames[women ? athlete + 2 : athlete];
}

Bytes make_countries() {
    IniWriter w;
    w.section("GLOBAL").key("N_PAISES", kCountries).key("N_JUGADORES", kAthletesPerCountry);
    for (int k = 1; k <= kCountries; ++k) w.key("PAIS" + std::to_string(k), kit::cp1252(kCountryTable[k - 1].name));
    for (int k = 1; k <= kCountries; ++k) w.key("INICIALES" + std::to_string(k), kCountryTable[k - 1].code);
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

Bytes make_base_records(bool women) {
    IniWriter w;
    for (int c = 0; c < kCountries; ++c) {
        w.section(std::to_string(c + 1));
        const int* v = women ? kStats[c].women : kStats[c].men;
        for (int s = 0; s < kStatCount; ++s) w.key(k_stat_keys[s], v[s]);
    }
    return w.bytes();
}

Bytes make_names(bool women) {
    IniWriter w;
    for (int c = 0; c < kCountries; ++c) {
        w.section(std::to_string(c + 1));
        for (int i = 0; i < kAthletesPerCountry; ++i)
            w.key("NOMBRE" + std::to_string(i + 1), athlete_name(c, i, women));
    }
    return w.bytes();
}

// Skins per country: members of "models\skins.dat".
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

// World record marks by event number (the sections are the game's
// k_mark_sections): races in seconds, written as minutes, seconds and
// hundredths (event_is_timed); the rest in metres, kilograms or points.
struct Record {
    double men_world, women_world;
};

const Record kRecords[kEventCount] = {
    {9.84, 10.62},   {19.40, 21.50},   {43.50, 48.10},   {12.95, 12.40},  {46.90, 52.70},  {8.80, 7.45},
    {17.95, 15.30},  {2.43, 2.08},     {6.10, 4.50},     {23.00, 22.10},  {97.50, 80.00},  {73.80, 76.00},
    {86.50, 72.00},  {101.50, 113.50}, {207.00, 231.00}, {481.00, 505.00}, {775.00, 870.00}, {37.50, 41.50},
    {175.00, 196.00}, {21.90, 24.80},  {48.10, 54.00},   {24.90, 28.20},  {53.80, 60.00},  {27.20, 30.90},
    {60.10, 66.50},  {23.40, 26.00},   {52.10, 57.80},   {260, 185},      {88, 86},        {44, 42},
    {88, 85},
};

void put_time(IniWriter& w, long hundredths) {
    w.key("MIN", static_cast<int>(hundredths / 6000))
        .key("SEG", static_cast<int>(hundredths / 100 % 60))
        .key("DEC", static_cast<int>(hundredths % 100));
}

void put_distance(IniWriter& w, double mark) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", mark);
    w.key("DIS", buf);
}

Bytes make_records(bool women, bool olympic) {
    IniWriter w;
    for (int e = 0; e < kEventCount; ++e) {
        const Record& r = kRecords[e];
        double mark = women ? r.women_world : r.men_world;
        w.section(k_mark_sections[e]);
        if (event_is_timed(e)) {
            // Olympic records stand a little slower than the world's.
            put_time(w, static_cast<long>(mark * 100 + 0.5) + (olympic ? static_cast<long>(mark * 0.4 + 2) : 0));
        } else {
            put_distance(w, olympic ? mark * 0.985 : mark);
        }
    }
    return w.bytes();
}

// Minimum (qualifying) marks: races 6.5 % slower than the world record,
// distances, weights and scores 10 % below it; the men's 100 m is 10.50 s.
Bytes make_minimum_marks(bool women) {
    IniWriter w;
    for (int e = 0; e < kEventCount; ++e) {
        const Record& r = kRecords[e];
        const double mark = women ? r.women_world : r.men_world;
        w.section(k_mark_sections[e]);
        if (event_is_timed(e)) {
            long hundredths = static_cast<long>(mark * 100 * 1.065 + 0.5);
            if (!women && e == 0) hundredths = 1050;  // the 100 m
            put_time(w, hundredths);
        } else {
            put_distance(w, mark * 0.90);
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
    {"manager\\base.dat", "marcatio.ini", [] { return make_minimum_marks(false); }},
    {"manager\\base.dat", "marcatia.ini", [] { return make_minimum_marks(true); }},
});

}  // namespace
