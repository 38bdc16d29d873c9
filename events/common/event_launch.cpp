/*
 * Carries the game from a menu screen into an event and back. pon_prueba closes the menu session,
 * looks up the event's Init, lets the computer competitors perform in advance and prepares the
 * loading picture and fonts; RetornaPrueba later undoes that setup and books marks, medals and
 * records in MiVPartida. The two halves share current_event, return_screen and g_screen_init, and
 * a screen change is made by storing the next Init in g_screen_init, not by calling it. Returns to
 * the menus go through reopen_menu_then, because pon_prueba ended the menu session, while the
 * record and podium ceremonies are installed directly.
 */
#include "events/common/event_launch.h"

#include <cstring>

#include "engine/core/debug_log.h"
#include "engine/core/sys.h"
#include "engine/draw2d/font_tables.h"
#include "engine/scene/pipeline.h"
#include "events/common/event_state.h"
#include "events/common/catalogue.h"
#include "events/common/ceremony.h"
#include "game/competition.h"
#include "events/common/cpu_sim.h"
#include "game/game_state.h"
#include "events/common/menu_session.h"
#include "events/common/replay_file.h"
#include "game/config.h"
#include "game/archives.h"

screen_init_fn event_inits[kEventTableSize] = {};

// Filled by simulate_before_event for events 7 and 8: in a competition from the three best
// computer marks, otherwise with three copies of the event's minimum mark.
float bar_heights[3] = {};
int32_t start_weights[3] = {};
// book_medal leaves this unchanged when it gives no new medal, so the value of an earlier event
// can still be here.
int32_t medal_code = 0;
int32_t podium_places[3] = {-1, -1, -1};

namespace {

// The screens after an event, as the front end registered them.
screen_init_fn g_field_results = nullptr;
screen_init_fn g_race_results = nullptr;

// Indexed by event number, so the order must match event_inits. Event 32 lies beyond the table,
// and loading_picture handles it along with the pictures that differ by sex.
const char* const k_pictures[kEventTableSize] = {
    "pant100.bmp",  "pant200m.bmp", "pant400.bmp",  "pant110v.bmp", "pant400v.bmp", "pantlong.bmp",
    "panttrip.bmp", "pantalt.bmp",  "pantpert.bmp", "pantpeso.bmp", "pantjava.bmp", "pantdisc.bmp",
    "pantmart.bmp", "pant800.bmp",  "pant1500.bmp", "pant30-O.bmp", "pant5000.bmp", "pantrev1.bmp",
    "pantrev2.bmp", "pant50nl.bmp", "pant10nl.bmp", "pant50ne.bmp", "pant10ne.bmp", "pant50nb.bmp",
    "pant10nb.bmp", "pant50nm.bmp", "pant10nm.bmp", "panthalt.bmp", "pantarco.bmp", "pantplat.bmp",
    "pantprec.bmp"};

constexpr int k_split_count = kSeriesBoxCount;

// The six event fonts: handle, file, table, spacing, scaled.
struct font_spec {
    const char* file;
    const char* table;
    int spacing;
    bool scaled;
};
// An entry's position is the font handle that pon_prueba expects back from the loader, so
// reordering the rows changes which font a number selects. Entry 5 is the bitmap of entry 4 loaded
// unscaled; update_small_scoreboard writes with it.
const font_spec k_fonts[6] = {
    {"swi16mw.bmp", k_font_table_a, -2, true}, {"swi16ma.bmp", k_font_table_b, -2, true},
    {"hf16mw.bmp", k_font_table_b, -2, true},  {"fontang.bmp", k_font_table_digits, 2, true},
    {"hf12.bmp", k_font_table_b, -2, true},    {"hf12.bmp", k_font_table_b, -2, false}};

// Set by reopen_menu_then and consumed by reopen_menu_screen.
screen_init_fn g_after_menu = nullptr;

// A one-time intermediate screen: it reopens the menu session and then runs the waiting Init. Both
// pointers are cleared before next is called, so that a screen which next installs in
// g_screen_init is not wiped afterwards. With nothing waiting it returns 0.
int reopen_menu_screen() {
    GOpenMenu();
    screen_init_fn next = g_after_menu;
    g_after_menu = nullptr;
    g_screen_init = nullptr;
    return next ? next() : 0;
}

// Attempts live in results[1] to results[3]; results[0] holds the race result and is left out.
// Starting from zero means a competitor with no valid attempt gets 0.
float best_attempt(const team_record& t) {
    float b = 0.0f;
    for (int k = 1; k <= 3; ++k)
        if (t.results[k] > b) b = t.results[k];
    return b;
}

// The search for the next event to open: in the current event's group, from
// its place on, the first event still closed is opened.
bool open_next_event(int event) {
    // Starts at the event's own place, so closed events earlier in the group are passed over. In a
    // group 5, 6, 7 with only 7 closed, a call for 6 opens 7 and a call for 7 does the same. The
    // result is false when nothing from there on is closed or the event belongs to no group.
    for (int g = 0; g < event_group_count(); ++g) {
        const int n = event_group_size(g);
        for (int i = 0; i < n; ++i) {
            if (event_group_member(g, i) != event) continue;
            for (int j = i; j < n; ++j) {
                const int e = event_group_member(g, j);
                if (MiVPartida.event_open[e] == 0) {
                    MiVPartida.event_open[e] = 1;
                    debug_log("Abre la prueba %d", e);
                    return true;
                }
            }
            return false;
        }
    }
    return false;
}

// Medals of the player's place in a competition; true when the podium is due.
bool book_medal(int event, int place) {
    // Three counters, for gold, silver and bronze. The first-medal test has to be taken before any
    // of them is raised, since it decides whether a further event opens.
    int32_t* m = MiVPartida.medals[event];
    const bool first_medal = m[0] == 0 && m[1] == 0 && m[2] == 0;
    bool podium = false;
    if (place == 1) {
        // A gold already held ends the booking here: no second count, no podium and no change to
        // medal_code.
        if (m[0] != 0) return false;
        podium = true;
        medal_code = 1;
        if (first_medal) {
            medal_code = 5;
            // A first gold opens up to two events: the first call marks one as open, so the second
            // call finds the one after it. Code 5 needs just the first call to succeed; if it
            // fails, the code falls back to 1.
            const bool opened = open_next_event(event);
            open_next_event(event);
            if (!opened) medal_code = 1;
        }
        ++m[0];
    } else if (place == 2 || place == 3) {
        // Place 2 maps to m[1] and place 3 to m[2]. A first medal of this kind opens at most one
        // event, giving code 4, or the plain place number when there was none to open. The
        // function still returns false, as the podium is for a new gold.
        int32_t& count = m[place - 1];
        if (count != 0) return false;
        medal_code = place;
        if (first_medal) {
            medal_code = 4;
            if (!open_next_event(event)) medal_code = place;
        }
        ++count;
    }
    debug_log("Medalla: prueba %d puesto %d codigo %d", event, place, static_cast<int>(medal_code));
    return podium;
}

// Inverts the place fields into competitor indices, so the ranking must be complete before the
// call. With places 2, 1, 4, 3 for competitors 0 to 3 the result is 1, 0, 3.
void fill_podium_places() {
    for (int32_t& p : podium_places) p = -1;
    for (int i = 0; i < n_play && i < kTeamCount; ++i) {
        const int32_t place = MiVPartida.e[i].place;
        if (place >= 1 && place <= 3) podium_places[place - 1] = i;
    }
}

// Produces the computer competitors' marks before the event starts. On the second player's turn of
// a split series the simulation is skipped, which leaves the marks of the first turn in place; bar
// heights and starting weights are still worked out again from them. Races fall through to the
// default and simulate nothing here.
void simulate_before_event(int event) {
    const bool second_turn = split_mode && bTurno == 1;
    switch (event) {
    case 5:
        debug_log("bTurno %d", bTurno);
        [[fallthrough]];
    case 6:
        if (!second_turn) simulate_cpu_jumps(current_event, 0);
        break;
    case 7:
    case 8: {
        // The places of the simulation cover the competitors of this event.
        n_play = participants;
        if (!second_turn) simulate_cpu_heights(current_event, 0);
        float first = 0, second = 0, third = 0;
        if (event_mode == 1) {
            cpu_best_heights(&first, &second, &third);
            // The order is turned round because the bars must ascend while cpu_best_heights
            // returns the best first. Marks of 2.30, 2.20 and 2.10 come back as 2.31, 2.21 and
            // 2.11 and become bars of 211, 221 and 231.
            bar_heights[0] = third * 100.0f;
            bar_heights[1] = second * 100.0f;
            bar_heights[2] = first * 100.0f;
        } else {
            for (float& h : bar_heights) h = MiVPartida.min_marks[event] * 100.0f;
        }
        break;
    }
    case 9:
    case 10:
    case 11:
    case 12:
        if (!second_turn) simulate_cpu_throws(current_event, 0);
        break;
    case 27: {
        // As for the heights, n_play must be set first: cpu_best_weights reads it to know how many
        // competitors to examine.
        n_play = participants;
        if (!second_turn) simulate_cpu_scores(current_event, 0);
        int32_t first = 0, second = 0, third = 0;
        if (event_mode == 1) {
            cpu_best_weights(&first, &second, &third);
            start_weights[0] = third;
            start_weights[1] = second;
            start_weights[2] = first;
        } else {
            for (int32_t& w : start_weights) w = static_cast<int32_t>(MiVPartida.min_marks[27]);
        }
        break;
    }
    case 28:
    case 29:
    case 30:
        if (!second_turn) simulate_cpu_scores(current_event, 0);
        break;
    default:
        break;
    }
}

}  // namespace

bool event_is_race(int e) { return (e >= 0 && e <= 4) || (e >= 13 && e <= 26) || e == 32; }
bool event_is_attempt(int e) { return (e >= 5 && e <= 12) || (e >= 27 && e <= 30); }

// Event 32 has to be tested before the range check, which would otherwise reject it.
const char* loading_picture(int event, int sex) {
    if (event == 32) return "pant3000.bmp";
    if (event < 0 || event >= kEventTableSize) return nullptr;
    if (event == 3 && sex == 1) return "pant100v.bmp";
    if (event == 15 && sex == 1) return "pant3000.bmp";
    return k_pictures[event];
}

int split_event_count() { return k_split_count; }
int split_event_number(int entry) { return entry >= 0 && entry < k_split_count ? series_box_events[entry].event : -1; }
bool split_event_is_race(int entry) { return entry >= 0 && entry < k_split_count && series_box_events[entry].kind == 1; }

void cpu_best_heights(float* first, float* second, float* third) {
    debug_log("N players es:%d", n_play);
    // Slot 0 belongs to the player and stays at zero, as do the slots beyond n_play, so neither
    // can win against a real mark.
    float v[8] = {};
    const int n = n_play < 8 ? n_play : 8;
    for (int i = 1; i < n; ++i) {
        v[i] = best_attempt(MiVPartida.e[i]);
        debug_log("los mejores son ahora :%f", static_cast<double>(v[i]));
    }
    float out[3];
    // Takes the maximum three times, zeroing the winner after each pass so the next pass finds the
    // runner-up. Equal marks both count: 2.30, 2.25 and 2.30 give 2.30, 2.30 and 2.25 before the
    // addition. When no positive mark is left the pass yields 0, so that output ends as 0.01.
    for (float& o : out) {
        int best = 0;
        for (int i = 1; i < 8; ++i)
            if (v[i] > v[best]) best = i;
        o = v[best];
        v[best] = 0.0f;
    }
    *first = out[0] + 0.01f;
    *second = out[1] + 0.01f;
    *third = out[2] + 0.01f;
    debug_log("valores rop:%f %f %f", static_cast<double>(*first), static_cast<double>(*second),
              static_cast<double>(*third));
}

void cpu_best_weights(int32_t* first, int32_t* second, int32_t* third) {
    int32_t v[8] = {};
    const int n = n_play < 8 ? n_play : 8;
    for (int i = 1; i < n; ++i)
        for (int k = 1; k <= 3; ++k) {
            // The cast drops any fraction, so 182.5 counts as 182 before the final addition.
            const int32_t w = static_cast<int32_t>(MiVPartida.e[i].results[k]);
            if (w > v[i]) v[i] = w;
        }
    int32_t out[3];
    for (int32_t& o : out) {
        int best = 0;
        for (int i = 1; i < 8; ++i)
            if (v[i] > v[best]) best = i;
        o = v[best];
        v[best] = 0;
    }
    *first = out[0] + 2;
    *second = out[1] + 2;
    *third = out[2] + 2;
    if (*second == *first) ++*second;
    if (*third == *second) ++*third;
}

// Ties go to the lower index, so places are distinct and run from 1 to n. For bests 2.1, 2.3 and
// 2.3, competitor 1 is first, competitor 2 second and competitor 0 third.
int best_place(const float* best, int n, int i) {
    int place = 1;
    for (int j = 0; j < n; ++j)
        if (best[j] > best[i] || (best[j] == best[i] && j < i)) ++place;
    return place;
}

void rank_attempt_competitors(int n) {
    if (n > kTeamCount) n = kTeamCount;
    float best[kTeamCount] = {};
    // The bests are gathered in full before any place is computed, because a place depends on all
    // of them. The player is competitor 0 and therefore wins a tie.
    for (int i = 0; i < n; ++i) best[i] = best_attempt(MiVPartida.e[i]);
    for (int i = 0; i < n; ++i) {
        const int place = best_place(best, n, i);
        MiVPartida.e[i].place = place;
        debug_log("competidor %d valor %f puesto %d", i, static_cast<double>(best[i]), place);
    }
}

// Installs the intermediate screen and returns at once; the menu session is still closed when this
// function ends.
void reopen_menu_then(screen_init_fn next) {
    debug_log("Pone frames a 0");
    if (sys) sys->set_fps(60);
    g_after_menu = next;
    g_screen_init = reopen_menu_screen;
}

// Testing g_screen_init as well keeps a leftover g_after_menu from being reported once another
// screen has been installed over the reopening.
screen_init_fn screen_after_menu() { return g_screen_init == reopen_menu_screen ? g_after_menu : nullptr; }

void register_results_screens(screen_init_fn field_results, screen_init_fn race_results) {
    g_field_results = field_results;
    g_race_results = race_results;
}

// Events that are not attempt-based take the race screen. With no screen registered the player
// goes back to return_screen instead of being left without a next screen.
screen_init_fn results_screen(int event) {
    screen_init_fn s = event_is_attempt(event) ? g_field_results : g_race_results;
    if (s) return s;
    debug_log("results_screen: ninguna pantalla de resultados registrada; se vuelve al menu");
    return return_screen;
}

// ---------------------------------------------------------------- pon_prueba

bool event_available(int event) {
    if (event == 32) event = 15;
    return event >= 0 && event < kEventTableSize && event_inits[event] != nullptr;
}

void pon_prueba(screen_init_fn back) {
    // Stored before anything can fail, since the path for a missing event returns through it.
    return_screen = back;
    GEndMenu();
    event_aborted = 0;
    g_cpu_plays = 0;

    int event = current_event;
    // The local event keeps the table index 15 while current_event becomes 32, so the Init and
    // simulation are chosen by 15 and the picture by 32. RetornaPrueba turns 32 back into 15.
    if (event == 15 && team_sex == 1) current_event = 32;
    if (event == 32) event = 15;  // the women's 3000 m, run by the Init of 15
    screen_init_fn init = event >= 0 && event < kEventTableSize ? event_inits[event] : nullptr;
    if (!init) {
        debug_log("pon_prueba: la prueba %d no existe", current_event);
        reopen_menu_then(return_screen);
        return;
    }
    // Installed, not called: the picture, the simulation and the fonts below are prepared before
    // the Init runs.
    g_screen_init = init;
    const char* picture = loading_picture(current_event, team_sex);
    // Without a display or language pack the handle is -1 and the picture is skipped, but the
    // event is still launched.
    const int bmp = sys && language_pack ? sys->load_bmp(picture, language_pack, 0) : -1;
    simulate_before_event(event);

    // The player's record for this event starts empty.
    team_record& me = MiVPartida.e[0];
    // Cleared after the simulation, so nothing it may have put in the player's slot survives.
    me.place = 0;
    me.lane = 0;
    for (float& r : me.results) r = 0.0f;

    if (bmp >= 0 && sys) {
        // Both pages show the picture; the loading bar is drawn over it.
        sys->set_background(bmp);
        sys->draw_background();
        sys->present();
        sys->draw_background();
        sys->clear_background();
        // The picture is already on both pages, so its bitmap can be released before the event
        // loads its own.
        sys->unload_all_bmp();
    }
    // The event's frames start on a cleared page: where no geometry is drawn
    // the loading picture would otherwise stay. The Init's loading bar is
    // drawn before the first clear. The menus keep their pages (RetornaPrueba).
    if (sys) sys->clearing_enabled = 1;
    if (sys) sys->set_fps(30);
    debug_log("Carga los fuentes");
    // Handles must come out as 0 to 5, because drawing code names fonts by number and
    // RetornaPrueba unloads those six. A mismatch is logged but does not stop the launch.
    for (int i = 0; i < 6 && sys; ++i) {
        const font_spec& f = k_fonts[i];
        const int h = f.scaled ? sys->load_font(f.file, data_pack, f.table, f.spacing)
                               : sys->load_font_unscaled(f.file, data_pack, f.table, f.spacing);
        debug_log("fnt %d", h);
        if (h != i) debug_log("pon_prueba: la fuente %s tiene el handle %d y no %d", f.file, h, i);
    }
    debug_log("Fin pon prueba");
}

// ---------------------------------------------------------------- RetornaPrueba

void RetornaPrueba() {
    // Undoes the display setup first, on every path, then books the result. The order of the exits
    // matters: invalid events and modes 4 and 7 leave before anything is booked, a new record goes
    // before the podium, and the results screen is the default.
    debug_log("RetornaPrueba INIT");
    if (sys) sys->clearing_enabled = 0;
    if (g_pipeline1 && sys)
        g_pipeline1->set_clip(0.0f, 0.0f, 1.0f, static_cast<float>(sys->width), static_cast<float>(sys->height), 1.0f);
    // From here on marks, medals and records of the women's 3000 m are kept under index 15.
    if (current_event == 32) current_event = 15;
    debug_log("RetornaPrueba P1");
    if (sys)
        for (int f = 5; f >= 0; --f) sys->unload_font(f);

    const int event = current_event;
    if (event < 0 || event >= kEventCount) {
        debug_log("RetornaPrueba: la prueba %d no existe; no se anota nada", event);
        reopen_menu_then(return_screen);
        return;
    }
    // Neither mode books a result. Mode 7 must first put back the state it replaced.
    if (game_mode == 4 || game_mode == 7) {
        if (game_mode == 7) restore_state_after_replay();
        reopen_menu_then(return_screen);
        debug_log("RetornaPrueba END0");
        return;
    }
    debug_log("RetornaPrueba P2");
    team_record& me = MiVPartida.e[0];
    float* wr = team_sex == 1 ? world_records_women : world_records_men;
    bool podium = false;

    if (event_is_race(event)) {
        // Must run once per event, since a second pass would scale the results again. It comes
        // before the abort test, so an aborted race is scaled too.
        for (int t = 0; t < 8; ++t) MiVPartida.e[t].results[0] *= 0.1f;
        if (event_aborted) {
            reopen_menu_then(return_screen);
            debug_log("RetornaPrueba END1");
            return;
        }
        debug_log("Calcula velocidades");
        const float time = me.results[0];
        // In races a lower value is better, so a stored 0 has to mean "no mark yet"; otherwise no
        // time could ever beat it.
        if (time < MiVPartida.best_marks[event] || MiVPartida.best_marks[event] == 0.0f)
            MiVPartida.best_marks[event] = time;
        if (event_mode == 0 && time <= MiVPartida.min_marks[event]) MiVPartida.event_qualified[event] = 1;
        if (event_mode == 1) podium = book_medal(event, me.place);
        // A record needs first place as well as the time, and equalling the old time is enough.
        // The medal is already booked at this point, but this exit does not install the podium.
        if ((game_mode == 0 || game_mode == 1) && event_mode == 1 && time <= wr[event] && me.place == 1) {
            wr[event] = time;
            g_screen_init = Init_Record;
            return;
        }
    } else {
        // In split mode an aborted attempt event goes on to be booked with the attempts made so
        // far.
        if (event_aborted && !split_mode) {
            reopen_menu_then(return_screen);
            return;
        }
        debug_log("Calcula lanzamientos");
        for (int k = 1; k <= 3; ++k)
            if (me.results[k] > MiVPartida.best_marks[event]) MiVPartida.best_marks[event] = me.results[k];
        if (event_mode == 0) {
            // There is no ranking in this mode, so the place is fixed. With a minimum of 8.00, a
            // mark of 7.999 qualifies and 7.998 does not.
            me.place = 1;
            // A mark 0.001 below the minimum still qualifies (a small allowance
            // for the float sum).
            for (int k = 1; k <= 3; ++k)
                if (me.results[k] + 0.001f >= MiVPartida.min_marks[event] - 0.0001f)
                    MiVPartida.event_qualified[event] = 1;
        } else if (event_mode == 1) {
            // book_medal reads the player's place, so the ranking must come first.
            rank_attempt_competitors(n_play);
            podium = book_medal(event, me.place);
        }
        // Events 28 to 30 keep no world record here. Unlike in the races, equalling the record is
        // not enough.
        if (event < 28 && (game_mode == 0 || game_mode == 1) && event_mode == 1) {
            // The record is the best attempt above it, not the first one.
            const float best = best_attempt(me);
            if (best > wr[event] && me.place == 1) {
                wr[event] = best;
                g_screen_init = Init_Record;
                return;
            }
        }
    }

    if ((game_mode == 0 || game_mode == 1) && podium && event_mode == 1) {
        // Race places were set during the event; attempt places come from the ranking, and
        // repeating it on unchanged results gives the same places.
        if (event_is_attempt(event)) rank_attempt_competitors(n_play);
        fill_podium_places();
        g_screen_init = Initpodium;
        return;
    }
    reopen_menu_then(results_screen(event));
    debug_log("RetornaPrueba END");
}
