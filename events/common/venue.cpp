/*
 * Picks and loads the place of an event, ties each competitor to an athlete record and dresses the
 * rival teams. choose_venue takes the venue from the event and the mode, set_venue takes it as a
 * number; both leave it in g_estadio and then load it, zero the race clock and bind the athletes.
 * The loaded objects are owned by the globals here until free_venue or the next load.
 * pon_equipamiento writes the records that the bound pointers refer to and loads nothing of the
 * venue.
 */
#include "events/common/venue.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/core/debug_log.h"
#include "engine/core/object3d.h"
#include "engine/files/inifile.h"
#include "engine/files/pack.h"
#include "engine/render/geometry.h"
#include "engine/scene/complex2.h"
#include "engine/scene/map2d.h"
#include "game/competition.h"
#include "events/common/event_camera.h"
#include "game/game_state.h"
#include "events/common/hud.h"
#include "events/common/event_state.h"
#include "game/athlete_db.h"
#include "game/career.h"
#include "game/config.h"
#include "game/archives.h"
#include "platform/random.h"

int32_t g_estadio = 0;
const char* const venue_files[kVenues] = {"eentrena.dat", "estadio.dat",  "estadio2.dat", "estadio3.dat",
                                          "estadio4.dat", "estadio5.dat", "estadio6.dat", "estadio7.dat",
                                          "estadio8.dat", "estadio9.dat", "piscina.dat",  "ehaltero.dat",
                                          "earco.dat",    "eplato.dat",   "epreci.dat"};
complex2* sky_dome = nullptr;
map2d* venue_map = nullptr;
map2d* venue_shadows = nullptr;
pack* scoreboard_pack = nullptr;
athlete_record* competitor_athletes[8] = {};
int32_t competition_extras = 0;

namespace {

// Indexed by country number less one, so the order must stay that of country_names.
const char* const k_skin_codes[10] = {"esp", "ale", "bra", "cub", "usa", "fra", "gbr", "ken", "ita", "jap"};

// The venue of a kind for the current event (-1: athletics).
int fixed_venue(int event) {
    if (event >= 19 && event <= 26) return 10;
    if (event == 27) return 11;
    // Events 28 to 30 map onto venues 12 to 14: event 29 gives 12 + 1 = 13, "eplato.dat".
    if (event >= 28 && event <= 30) return 12 + (event - 28);
    return -1;
}

void reset_race_clock() {
    race_time = 0.0f;
    race_minutes = race_seconds = race_hundredths = 0;
}

void bind_competitors() {
    const bool attempt = (current_event >= 5 && current_event <= 12) || (current_event >= 27 && current_event <= 30);
    // With two players in an attempt event, slot 0 stands for whoever has the turn: team 0 while
    // bTurno is false, team 1 while it is true. The other seven pointers keep what they held.
    if (split_mode && attempt) {
        competitor_athletes[0] = &MiVPartida.e[bTurno ? 1 : 0].p[0];
        return;
    }
    // Competitor i is the same numbered athlete of team i: event 14 gives group 4, so slot 3
    // points at e[3].p[4].
    const int group = event_kit_group(current_event);
    for (int i = 0; i < 8; ++i) competitor_athletes[i] = &MiVPartida.e[i].p[group];
}

// A country number from a record, brought into 1..10.
int country_number(int n) { return n >= 1 && n <= 10 ? n : 1; }

// section is a country number from 1 to 10; it names the ini section and, less one, indexes
// country_names for the fallback.
void copy_name(char* dst, size_t size, inifile& names, int section, int number) {
    char s[8], k[16];
    std::snprintf(s, sizeof s, "%d", section);
    std::snprintf(k, sizeof k, "NOMBRE%d", number);
    const char* v = names.get_string(s, k);
    // A missing name gives the country's name; a long one is cut to fit.
    if (!v || !v[0]) v = country_names[section - 1] ? country_names[section - 1] : "";
    copy_text(dst, size, v);
}

}  // namespace

// Events without a test here, such as 0 to 4, share athlete 0. Event 32 belongs with the distance
// races 13 to 16.
int event_kit_group(int e) {
    if (e >= 19 && e <= 26) return 1;
    if (e == 5 || e == 6) return 2;
    if (e == 7 || e == 8) return 3;
    if ((e >= 13 && e <= 16) || e == 32) return 4;
    if (e >= 9 && e <= 12) return 5;
    if (e == 17 || e == 18) return 6;
    if (e == 27) return 7;
    if (e == 29) return 8;
    if (e == 30) return 9;
    if (e == 28) return 10;
    return 0;
}

void choose_venue() {
    event_paused = 0;
    pla_one = 0;
    pla_two = 1;
    const int fixed = fixed_venue(current_event);
    // Modes other than 0 and 1 pass through both branches and keep the n_play and g_estadio set
    // earlier.
    if (event_mode == 1) {
        n_play = participants;
        competition_extras = 1;
        iFigurantes = 1;
        if (fixed >= 0) {
            g_estadio = fixed;
        } else {
            switch (hidden_flags[7]) {
            // Gives 1 to 9, so the draw stays among the "estadio" archives and cannot land on the
            // training ground, 0.
            case 0: g_estadio = plat::random15() % 9 + 1; break;
            case 1: g_estadio = 1; break;
            case 2: g_estadio = 8; break;
            case 3: g_estadio = 9; break;
            default: g_estadio = 3; break;
            }
        }
    } else if (event_mode == 0) {
        n_play = 1;
        competition_extras = 0;
        iFigurantes = 0;
        g_estadio = fixed >= 0 ? fixed : 0;
    }
    // competitor_athletes has eight entries and loops elsewhere run up to n_play, so the count is
    // held to 1..8.
    if (n_play < 1) n_play = 1;
    if (n_play > 8) n_play = 8;
    debug_log("Estadio %d", g_estadio);
    load_venue();
    reset_race_clock();
    bind_competitors();
}

void set_venue(int venue) {
    n_play = participants < 1 ? 1 : participants > 8 ? 8 : participants;
    event_paused = 0;
    competition_extras = 1;
    // A number outside the table becomes stadium 1 before load_venue uses it as an index.
    g_estadio = venue >= 0 && venue < kVenues ? venue : 1;
    load_venue();
    reset_race_clock();
    bind_competitors();
}

void load_venue() {
    if (g_estadio < 0 || g_estadio >= kVenues) {
        debug_log("Estadio %d fuera de 0..14: se toma 1", g_estadio);
        g_estadio = 1;
    }
    // This archive closes when the function returns, whereas scoreboard_pack stays open for the
    // event. Nothing built here may go on reading from the venue archive later.
    auto venue = std::make_unique<pack>(venue_files[g_estadio]);
    // Each old object is deleted before its successor is made, so loading twice in a row is
    // allowed; deleting a null pointer does nothing.
    delete scoreboard_pack;
    scoreboard_pack = new pack("marcador.dat");
    delete sky_dome;
    sky_dome = new complex2("cupula.o3d", venue.get(), 9);
    sky_dome->set_flag(MESH_NO_ZBUFFER);
    delete venue_map;
    venue_map = new map2d("interior.map", venue.get(), 100);
    delete venue_shadows;
    // Needed because cfg_stadium may be off: the pointer would otherwise still refer to the
    // deleted layer.
    venue_shadows = nullptr;
    if (cfg_stadium) {
        venue_shadows = new map2d("sombras.map", venue.get(), 100);
        venue_shadows->set_flag(MESH_NO_ZBUFFER);
    }
    load_tv_cameras(venue.get());
}

// Every pointer is set to null after its delete, so a second call, or a later load_venue, does not
// delete the same object again.
void free_venue() {
    delete sky_dome;
    sky_dome = nullptr;
    delete scoreboard_pack;
    scoreboard_pack = nullptr;
    delete venue_shadows;
    venue_shadows = nullptr;
    delete venue_map;
    venue_map = nullptr;
    Read_Configuracion();
}

// Works on athlete 0 of each team and copies him over the other athletes at the end. Team 0 is the
// player's: its country decides the rivals' country in a local competition, and its skin is set in
// each of the three kinds.
void pon_equipamiento(int kind) {
    debug_log("pon_equipamiento INIT");
    team_record* e = MiVPartida.e;
    const int country = country_number(e[0].p[0].nPais);
    const char* code = k_skin_codes[country - 1];
    const char sex = team_sex == 1 ? 'm' : 'h';
    inifile names(team_sex == 1 ? "mnombres.ini" : "hnombres.ini", data_pack);
    // Skin variants the local rivals draw from. Countries 8 and 10 overwrite the first two entries
    // and cut the count to 2, so the remaining entries are not drawn for them.
    int variants[4] = {1, 4, 5, 8};
    int variant_count = 4;
    if (country == 8) {
        variants[0] = 3;
        variants[1] = 6;
        variant_count = 2;
    } else if (country == 10) {
        variants[0] = 2;
        variants[1] = 7;
        variant_count = 2;
    }
    const char* cname = country_names[country - 1] ? country_names[country - 1] : "";
    const char* cinit = country_initials[country - 1] ? country_initials[country - 1] : "";
    // With sex 'h', code "esp" and number 1, the local format gives "mhesp_11.BMP" and the
    // national one "mhesp_01.BMP".
    auto set_skin = [](athlete_record& a, const char* fmt, char s, const char* c, int n) {
        char buf[40];
        std::snprintf(buf, sizeof buf, fmt, s, c, n);
        copy_text(a.skin, sizeof a.skin, buf);
    };
    const int own_skin = career.skin_number == 2 ? 2 : 1;
    if (kind == 0) {
        debug_log("Competicion Local!!!");
        const int r = plat::random15() % 8;
        // A random start in 1..8 that then steps on and wraps, so the seven rivals get seven
        // different name numbers. With r = 5 they are 7, 8, 1, 2, 3, 4, 5.
        int number = (r + 1) % 8 + 1;
        for (int t = 1; t <= 7; ++t) {
            copy_text(e[t].name, sizeof e[t].name, cname);
            copy_text(e[t].initials, sizeof e[t].initials, cinit);
            e[t].p[0].nPais = static_cast<uint8_t>(country);
            copy_text(e[t].p[0].initials, sizeof e[t].p[0].initials, cinit);
            copy_name(e[t].p[0].name, sizeof e[t].p[0].name, names, country, number);
            number = number % 8 + 1;
            debug_log("pon_equipamiento P2");
        }
        const int s = plat::random15() % 10;
        for (int j = 1; j <= 7; ++j) {
            const int v = variants[plat::random15() % variant_count];
            // Same idea over ten clubs: s = 8 gives rivals 1, 2 and 3 the clubs 9, 10 and 1, and
            // no club comes twice among seven rivals.
            const int club = (s + j - 1) % 10 + 1;
            char buf[16];
            std::snprintf(buf, sizeof buf, "%c%02d%02d.BMP", sex, v, club);
            copy_text(e[j].p[0].skin, sizeof e[j].p[0].skin, buf);
            debug_log("Contrincante Local %d Nombre %s(%s) piel %s", j, e[j].p[0].name, e[j].p[0].initials, buf);
        }
        set_skin(e[0].p[0], "m%c%s_1%d.BMP", sex, code, own_skin);
        debug_log("Jugador Local piel %s", e[0].p[0].skin);
    } else if (kind == 1) {
        debug_log("Competicion Nacional!!!");
        int c = plat::random15() % 8;
        for (int t = 1; t <= 7; ++t) {
            c = (c + 1) % 8;
            if (c == country - 1) continue;  // the team keeps what it held
            debug_log("pon_equipamiento P3");
            e[t].p[0].nPais = static_cast<uint8_t>(c + 1);
            copy_text(e[t].name, sizeof e[t].name, country_names[c] ? country_names[c] : "");
            copy_text(e[t].initials, sizeof e[t].initials, country_initials[c] ? country_initials[c] : "");
            copy_text(e[t].p[0].initials, sizeof e[t].p[0].initials, country_initials[c] ? country_initials[c] : "");
            debug_log("pon_equipamiento P4");
            copy_name(e[t].p[0].name, sizeof e[t].p[0].name, names, c + 1, plat::random15() % 8 + 1);
            set_skin(e[t].p[0], "m%c%s_0%d.BMP", sex, k_skin_codes[c], plat::random15() % 2 + 1);
            debug_log("pon_equipamiento P5.a");
            c = (c + 1) % 10;
        }
        debug_log("pon_equipamiento P6");
        set_skin(e[0].p[0], "m%c%s_0%d.BMP", sex, code, own_skin);
        debug_log("Jugador Nacional piel %s", e[0].p[0].skin);
    } else {
        debug_log("MiVPartida.e[0].p[0].nPais %d", country - 1);
        set_skin(e[0].p[0], "m%c%s_1%d.BMP", sex, code, own_skin);
        debug_log("Jugador Entrenandose con piel %s", e[0].p[0].skin);
    }
    debug_log("pon_equipamiento P9");
    debug_log("pon_equipamiento P10");
    // event_kit_group may pick any athlete of a team, so all of them must be the one prepared
    // above. This overwrites whatever athletes 1 and up held, in training too.
    for (int t = 0; t < 8; ++t)
        for (int k = 1; k < kTeamAthletes; ++k) e[t].p[k] = e[t].p[0];
    debug_log("pon_equipamiento END");
}
