/*
 * Fills the global competition record for the sex and country picked earlier, drawing the rest at
 * random. Base stats, names and skins come from one set of ini files per sex. Each team then
 * copies its country's base record and varies name, skin and model per athlete. Minimum marks and
 * event states follow once the teams are done. Everything is written straight into MiVPartida, so
 * the previous competition is gone as soon as the record is cleared.
 */
#include "frontend/generation.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/debug_log.h"
#include "engine/files/inifile.h"
#include "engine/files/pack.h"
#include "engine/scene/complex2.h"
#include "events/common/catalogue.h"
#include "game/competition.h"
#include "game/game_state.h"
#include "game/athlete_db.h"
#include "frontend/startup.h"
#include "platform/random.h"

namespace {

// Generation picks among the first twelve skins and models only.
constexpr int kPick = 12;

// An empty list gives an empty name, which also keeps the modulo from dividing by zero. A draw
// past the end wraps: with 5 models, s = 11 takes entry 1.
const char* model_at(char* const* list, int count, int s) {
    if (count <= 0) return "";
    if (count > kMaxModels) count = kMaxModels;
    return list[s % count];
}

}  // namespace

void Arcade_Genera_Partida() {
    debug_log("Arcade_Genera_Partida INIT");
    // The start-up refuses such a data set; a competition of fewer teams
    // cannot be made, so the game ends here too rather than play on with
    // the previous one.
    if (country_count < kTeamCount)
        data_error("Arcade_Genera_Partida: %d paises, hacen falta %d",
                   "the data has %d countries, a competition needs %d", country_count, kTeamCount);
    std::memset(&MiVPartida, 0, sizeof MiVPartida);
    const bool women = team_sex == 1;
    const char* const stats_file = women ? "mujeres.ini" : "hombres.ini";
    const char* const names_file = women ? "mnombres.ini" : "hnombres.ini";
    const char* const skins_file = women ? "mskins.ini" : "hskins.ini";
    char* const* models = women ? models_women : models_men;
    char* const* heavy = women ? models_women_heavy : models_men_heavy;
    const int models_count = women ? models_women_count : models_men_count;
    const int heavy_count = women ? models_women_heavy_count : models_men_heavy_count;

    {
        // A local vector, so the raised stats below touch this competition only. The indices are
        // 0-based: 1 to 7 are the second to eighth countries.
        std::vector<athlete_record> base = country_base_records(stats_file);
        inifile names(names_file, data_pack);
        inifile skins(skins_file, data_pack);
        if (hidden_flags[0])
            for (int c = 1; c <= 7; ++c)
                for (int k = 0; k < 7; ++k) set_athlete_stat(base[c], k, 10.0f);

        const int first = checked_country_index(team_country, "team_country");
        const int second = split_mode ? checked_country_index(team_country_p2, "team_country_p2") : 0;
        std::vector<bool> used(static_cast<size_t>(country_count), false);
        // The redraw ends because fewer than kTeamCount countries are used at this point and the
        // check above guarantees at least that many.
        for (int j = 0; j < kTeamCount; ++j) {
            int c;
            do c = plat::random15() % country_count;
            while (used[c]);
            // The players' countries replace the draw, and only the final c is marked used below;
            // the discarded draw stays available to later teams.
            if (j == 0) c = first;
            if (j == 1 && split_mode) c = second;
            team_record& t = MiVPartida.e[j];
            copy_text(t.name, sizeof t.name, country_names[c]);
            copy_text(t.initials, sizeof t.initials, country_initials[c]);
            t.points = 0;
            const std::string sec = std::to_string(c + 1);
            const int n_skins = skins.get_int(sec.c_str(), "N_SKINS");
            for (int i = 0; i < kTeamAthletes; ++i) {
                athlete_record& a = t.p[i];
                a = base[c];
                // Set after the copy of the base record, which would overwrite it. Country numbers
                // are 1-based here and in the ini sections: c = 0 is section "1".
                a.nPais = static_cast<uint8_t>(c + 1);
                copy_text(a.name, sizeof a.name, names.get_string(sec.c_str(), ("NOMBRE" + std::to_string(i + 1)).c_str()));
                const int r = plat::random15() % kPick;
                // With 5 skins, r = 11 gives 11 % 5 + 1 = 2, so key PIEL2. A country without a
                // skin count falls back to PIEL1.
                const int k = n_skins <= 0 ? 1 : r % n_skins + 1;
                copy_text(a.skin, sizeof a.skin, skins.get_string(sec.c_str(), ("PIEL" + std::to_string(k)).c_str()));
                const int s = plat::random15() % kPick;
                // Athletes 5 and 7 throw and lift: the heavy build.
                const bool big = i == 5 || i == 7;
                copy_text(a.model, sizeof a.model, big ? model_at(heavy, heavy_count, s) : model_at(models, models_count, s));
            }
            used[c] = true;
        }
    }

    {
        pack base("manager\\base.dat");
        inifile marks(women ? "marcatia.ini" : "marcatio.ini", &base);
        for (int e = 0; e < kEventCount; ++e) MiVPartida.min_marks[e] = read_mark(marks, e);
    }

    for (int g = 0; g < event_group_count(); ++g)
        for (int i = 0; i < event_group_size(g); ++i) {
            const int e = event_group_member(g, i);
            MiVPartida.best_marks[e] = 0.0f;
            MiVPartida.event_qualified[e] = 0;
            MiVPartida.event_open[e] = 0;
        }
    // A second pass, after every group has been cleared, so that no clearing can close an event
    // opened here.
    for (int g = 0; g < event_group_count(); ++g) MiVPartida.event_open[event_group_member(g, 0)] = 1;
    debug_log("Arcade_Genera_Partida END");
}
