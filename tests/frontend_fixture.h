// A small athlete data set as loose files of "data\" (and "manager\base\")
// in a scratch game directory, for the database and generation tests.
#pragma once
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "datakit_util.h"
#include "game/data_keys.h"
#include "tools/kit/ini_writer.h"

namespace frontend_test {

struct DataSpec {
    int countries = 2;
    int athletes = 4;
    int models = 2;        // per normal list
    int skins = 2;         // N_SKINS of every country
    std::string long_name;  // when set, the name of country 1
    // Per-country overrides: skin count of one country (-2 = as skins).
    int odd_country = -1, odd_skins = -2;
    bool drop_name = false;  // "NOMBRE2" of country 1 missing
};

// The statistics keys are the game's own (k_stat_keys).

// Statistic k of country c (0-based): distinct for every country and key.
inline int stat_value(int c, int k, bool women) { return 10 + c * 3 + k + (women ? 1 : 0); }

inline std::string country_code(int c) { return std::string("C") + static_cast<char>('A' + c / 10) + static_cast<char>('0' + c % 10); }

inline void write_data_set(const testutil::ScratchDirs& dirs, const DataSpec& d) {
    kit::IniWriter models;
    for (const char* sec : {"HOMBRES", "MUJERES"}) {
        models.section(sec).key("N_MODELS", d.models);
        for (int m = 1; m <= d.models; ++m) models.key("MODEL" + std::to_string(m), std::string(sec) + std::to_string(m));
    }
    models.section("HOMBRES_GORDOS").key("N_MODELS", 1).key("MODEL1", "hgordo");
    models.section("MUJERES_GORDAS").key("N_MODELS", 1).key("MODEL1", "mgorda");
    dirs.put("data/models.ini", models.text());

    kit::IniWriter countries;
    countries.section("GLOBAL").key("N_PAISES", d.countries).key("N_JUGADORES", d.athletes);
    for (int c = 0; c < d.countries; ++c) {
        const std::string n = std::to_string(c + 1);
        countries.key("PAIS" + n, c == 0 && !d.long_name.empty() ? d.long_name : "PAIS " + n);
        countries.key("INICIALES" + n, country_code(c));
    }
    dirs.put("data/paises.ini", countries.text());

    for (int women = 0; women < 2; ++women) {
        kit::IniWriter stats, names, skins;
        for (int c = 0; c < d.countries; ++c) {
            const std::string sec = std::to_string(c + 1);
            stats.section(sec);
            for (int k = 0; k < 13; ++k) stats.key(k_stat_keys[k], stat_value(c, k, women));
            names.section(sec);
            for (int i = 1; i <= 14 && i <= (d.athletes > 14 ? d.athletes : 14); ++i) {
                if (d.drop_name && c == 0 && i == 2) continue;
                names.key("NOMBRE" + std::to_string(i), (women ? "W" : "M") + sec + "-" + std::to_string(i));
            }
            const int n = c == d.odd_country && d.odd_skins != -2 ? d.odd_skins : d.skins;
            skins.section(sec);
            if (n != -1) skins.key("N_SKINS", n);
            for (int s = 1; s <= (n > 0 ? n : 1); ++s)
                skins.key("PIEL" + std::to_string(s), (women ? "m" : "h") + sec + "_" + std::to_string(s));
        }
        dirs.put(women ? "data/mujeres.ini" : "data/hombres.ini", stats.text());
        dirs.put(women ? "data/mnombres.ini" : "data/hnombres.ini", names.text());
        dirs.put(women ? "data/mskins.ini" : "data/hskins.ini", skins.text());
    }

    kit::IniWriter records;
    records.section("100M").key("MIN", 0).key("SEG", 9).key("DEC", 79);
    records.section("LONGITUD").key("DIS", "8.95");
    records.section("ALTURA").key("DIS", "2.45");  // "200M" left out: all three keys missing
    for (const char* f : {"hwreco.ini", "mwreco.ini", "horeco.ini", "moreco.ini"}) dirs.put(std::string("data/") + f, records.text());
    kit::IniWriter marks;
    marks.section("100M").key("MIN", 0).key("SEG", 10).key("DEC", 50);
    dirs.put("manager/base/marcatio.ini", marks.text());
    dirs.put("manager/base/marcatia.ini", marks.text());
}

// For death tests of bad data: runs f, which must end the program; a
// watchdog turns a hang into exit code 99 and a return into exit code 0.
inline void run_with_watchdog(const std::function<void()>& f) {
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::seconds(20));
        std::_Exit(99);
    }).detach();
    f();
    std::exit(0);
}

}  // namespace frontend_test
