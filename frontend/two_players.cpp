/*
 * Takes two players from the choice of split screen or network to a series of split-screen events.
 * The mode page leads to Init_Split, where countries, names, team and events are chosen;
 * start_series then prepares the competition. Init_SplitEvents and its Loop form a screen without
 * widgets that launches one event per visit and is entered again after each. The ticks in
 * series_events are its list of work, with g_launches and bTurno telling how far an event has got.
 * When no tick is left, or the game was aborted, control goes back to the setup page.
 */
#include "frontend/two_players.h"

#include <cstdio>
#include <cstring>

#include "engine/core/debug_log.h"
#include "engine/draw2d/bmpfont.h"
#include "engine/draw2d/font_tables.h"
#include "engine/files/inifile.h"
#include "engine/files/pack.h"
#include "engine/menu/menu.h"
#include "engine/menu/widgets.h"
#include "engine/menu/window.h"
#include "events/common/event_launch.h"
#include "events/common/venue.h"
#include "frontend/generation.h"
#include "frontend/main_menu.h"
#include "frontend/menu_page.h"
#include "frontend/multiplayer.h"
#include "game/competition.h"
#include "game/game_state.h"

// 0 is split screen and 1 is the network game; Init_ModoJuego turns any other value into 0.
int32_t two_player_kind = 0;
// The editable labels are created on these buffers, and start_series copies them into the
// athletes' names.
char split_player_names[2][SPLIT_NAME_SIZE] = {"Player 1", "Player 2"};
// One entry per box, nonzero when ticked. The box buttons toggle it through a pointer, and
// Loop_SplitEvents zeroes an entry when its event needs no further launch.
int32_t series_events[SERIES_BOXES] = {};
// May be null: the mode page then logs a message and stays open when the network game is asked
// for.
screen_init_fn multiplayer_page = Init_Multiplayer;

namespace {

const char* const kTrack = "musica\\menus.mp3";
const char* const kModePage = "manager\\selectp.dat";
const char* const kSplitPage = "manager\\split.dat";
constexpr int kAnchorLeft = 4, kAnchorCentre = 8;
constexpr int kCountries = 10;

page_widgets g_widgets;
two_player_view g_mode;
split_view g_split;

// The split page's own state.
int32_t g_kept_figures = 0;     // iFigurantes when the page was opened
bool g_keep_setup = false;      // back from the help or the options: the setup as it was
// Launches per box in the current series, used to stop a turns event after two.
int g_launches[SERIES_BOXES] = {};
char g_codes[2][8] = {};
char g_sex_words[2][32] = {};
char g_sex_text[32] = "";
// Both fonts are owned here: made in Init_Split and deleted in End_Split, after the labels that
// use them.
font* g_font_names = nullptr;
font* g_font_sex = nullptr;

// Installed by the series screen, which has nothing to free. Without it g_screen_end would still
// point to the End of an earlier screen.
void no_end() {}

void show_kind() {
    if (g_mode.split_picture) g_mode.split_picture->set_state(two_player_kind == 0 ? ST_SELECTED : ST_NORMAL);
    if (g_mode.network_picture) g_mode.network_picture->set_state(two_player_kind == 1 ? ST_SELECTED : ST_NORMAL);
}

// Gives an empty string for an index out of range or a null entry, so the formatting in
// show_split_texts always gets a valid pointer.
const char* initials_of(int country) {
    const char* c = country >= 0 && country < kMaxCountries ? country_initials[country] : nullptr;
    return c ? c : "";
}

// Refills the label buffers from the globals. Initials longer than seven characters are cut, and
// any team_sex other than 1 shows the men's word.
void show_split_texts() {
    std::snprintf(g_codes[0], sizeof g_codes[0], "%s", initials_of(team_country));
    std::snprintf(g_codes[1], sizeof g_codes[1], "%s", initials_of(team_country_p2));
    std::snprintf(g_sex_text, sizeof g_sex_text, "%s", g_sex_words[team_sex == 1 ? 1 : 0]);
}

// One step of a player's country, 0..9 around, past the other player's.
int32_t step_country(int32_t own, int32_t other, int step) {
    int32_t c = own;
    // With player 1 on 0 and player 2 on 1, a step of +1 first lands on 1, which is taken, and
    // goes on to 2. With the other player on 9, a step of -1 from 0 gives 9 and then 8. The second
    // test ends the walk if it gets back to its start.
    do {
        c = (c + step + kCountries) % kCountries;
    } while (c == other && c != own);
    return c;
}

// Prepares a series from the setup page's choices. The competition is generated first, because the
// names are then written over its athletes.
void start_series() {
    split_mode = 1;
    Arcade_Genera_Partida();
    juego_abortado = 0;
    for (int t = 0; t < 2; ++t) {
        team_record& team = MiVPartida.e[t];
        std::snprintf(team.p[0].name, sizeof team.p[0].name, "%s", split_player_names[t]);
        // Athletes 1 to 13 become copies of athlete 0, so the player's name stands whichever of
        // them an event uses. The name must be in place before this loop.
        for (int k = 1; k < 14; ++k) team.p[k] = team.p[0];
    }
    for (int& n : g_launches) n = 0;
    debug_log("Split: empieza la serie (%s, %s)", split_player_names[0], split_player_names[1]);
}

}  // namespace

const two_player_view& two_player_widgets() { return g_mode; }
const split_view& split_widgets() { return g_split; }
// A box number outside the table counts as never launched.
int series_launches(int box) { return box >= 0 && box < SERIES_BOXES ? g_launches[box] : 0; }

// ---- the two-player mode page -------------------------------------------------------------

int Init_ModoJuego() {
    debug_log("Init_ModoJuego");
    begin_page(kTrack);
    g_screen_loop = Loop_ModoJuego;
    g_screen_end = End_ModoJuego;
    // A valid earlier choice is kept, so the page returns from help or options with the same
    // picture lit.
    if (two_player_kind != 1) two_player_kind = 0;
    {
        page_archive page(kModePage);
        pack& a = page.archive();
        page_picture(g_widgets, a, "base.bmp", 0, 0, true);
        // Both pictures are created as selected, and show_kind then leaves only the one for the
        // current kind visible.
        const int lit_only = WS_DRAW_ONLY_SET | WS_NO_MOUSE;
        g_mode.split_picture = g_widgets.add(new button(lit_only, 104, 198, ST_SELECTED, "sscreen.bmp", &a));
        page.tooltip(g_mode.split_picture, "OPC_LEFT");
        g_mode.network_picture = g_widgets.add(new button(lit_only, 371, 198, ST_SELECTED, "mplayer.bmp", &a));
        page.tooltip(g_mode.network_picture, "OPC_RIGHT");
        show_kind();
        g_mode.left = page_icon_button(g_widgets, a, "izq.bmp", 173, 305);
        page.tooltip(g_mode.left, "OPC_LEFT");
        g_mode.right = page_icon_button(g_widgets, a, "der.bmp", 337, 305);
        page.tooltip(g_mode.right, "OPC_RIGHT");
        g_mode.help = page_icon_button(g_widgets, a, "ico1.bmp", 371, 426);
        page.tooltip(g_mode.help, "OPC_AYUDA");
        g_mode.options = page_icon_button(g_widgets, a, "ico2.bmp", 409, 426);
        page.tooltip(g_mode.options, "OPC_OPCIONES");
        g_mode.exit = page_icon_button(g_widgets, a, "ico3.bmp", 462, 426);
        page.tooltip(g_mode.exit, "OPC_SALIDA");
        g_mode.next = page_icon_button(g_widgets, a, "ico5.bmp", 579, 426);
        page.tooltip(g_mode.next, "OPC_PSIGUIENTE");
    }
    GShowScreen();
    return 1;
}

// The arrows just change the choice and keep the page open; the next button or Enter acts on it.
int Loop_ModoJuego() {
    gloopmenu();
    if (clicked(g_mode.left)) {
        two_player_kind = 0;
        show_kind();
        debug_log("Dos jugadores: pantalla partida");
    }
    if (clicked(g_mode.right)) {
        two_player_kind = 1;
        show_kind();
        debug_log("Dos jugadores: en red");
    }
    if (clicked(g_mode.help)) {
        g_screen_init = Init_ModoJuegoHelp;
        return 0;
    }
    if (clicked(g_mode.options)) {
        open_options_page(Init_ModoJuego);
        return 0;
    }
    if (clicked(g_mode.exit)) {
        g_screen_init = Init_MainMenu;
        return 0;
    }
    if (clicked(g_mode.next) || key_pressed(KEY_ENTER)) {
        if (two_player_kind == 0) {
            g_screen_init = Init_Split;
            return 0;
        }
        if (multiplayer_page) {
            g_screen_init = multiplayer_page;
            return 0;
        }
        debug_log("Dos jugadores: el juego en red no esta disponible");
        // Staying on the page is the answer to a null multiplayer_page, so g_screen_init is left
        // alone.
        return 1;
    }
    if (key_pressed(KEY_F1)) {
        g_screen_init = Init_ModoJuegoHelp;
        return 0;
    }
    if (key_pressed(KEY_ESC)) {
        g_screen_init = Init_MainMenu;
        return 0;
    }
    return 1;
}

void End_ModoJuego() {
    end_page();
    g_widgets.clear();
    // Nulls the pointers to the widgets just cleared; show_kind tests the two pictures for null.
    g_mode = two_player_view{};
    debug_log("End_ModoJuego");
}

int Init_ModoJuegoHelp() {
    const int r = help_popup_init(kModePage, Init_ModoJuego);
    g_screen_loop = Loop_ModoJuegoHelp;
    g_screen_end = End_ModoJuegoHelp;
    return r;
}
int Loop_ModoJuegoHelp() { return help_popup_loop(); }
void End_ModoJuegoHelp() { help_popup_end(); }

// ---- the split-screen setup page ----------------------------------------------------------

int Init_Split() {
    debug_log("Init_Split");
    // Races set iFigurantes to 0 during a series, so the value is remembered here and put back by
    // Loop_SplitEvents.
    g_kept_figures = iFigurantes;
    // Any entry other than a return from help or options starts from the defaults, including the
    // one after a finished series: no boxes ticked, countries 0 and 1, and the standard names.
    if (!g_keep_setup) {
        for (int32_t& b : series_events) b = 0;
        team_country = 0;
        team_country_p2 = 1;
        std::snprintf(split_player_names[0], SPLIT_NAME_SIZE, "%s", "Player 1");
        std::snprintf(split_player_names[1], SPLIT_NAME_SIZE, "%s", "Player 2");
    }
    // The flag counts for one entry only; Loop_Split must raise it again before each detour.
    g_keep_setup = false;
    bTurno = 0;
    if (team_sex != 1) team_sex = 0;
    begin_page(kTrack);
    g_screen_loop = Loop_Split;
    g_screen_end = End_Split;
    {
        page_archive page(kSplitPage);
        pack& a = page.archive();
        g_font_names = new font("arialb.bmp", &a, k_font_table_menu, 0);
        g_font_sex = new font("swis11.bmp", &a, k_font_table_menu, 0);
        page_picture(g_widgets, a, "base.bmp", 0, 0, true);
        g_split.help = page_icon_button(g_widgets, a, "ico1.bmp", 371, 427);
        page.tooltip(g_split.help, "OPC_AYUDA");
        g_split.options = page_icon_button(g_widgets, a, "ico2.bmp", 409, 427);
        page.tooltip(g_split.options, "OPC_OPCIONES");
        g_split.exit = page_icon_button(g_widgets, a, "ico3.bmp", 463, 427);
        page.tooltip(g_split.exit, "OPC_SALIDA");
        g_split.next = page_icon_button(g_widgets, a, "ico5.bmp", 580, 427);
        page.tooltip(g_split.next, "OPC_PSIGUIENTE");
        const int arrow_y[2] = {255, 330};
        const char* const country_tip[2] = {"OPC_PAIS1", "OPC_PAIS2"};
        for (int p = 0; p < 2; ++p) {
            g_split.country_left[p] = page_icon_button(g_widgets, a, "izqp.bmp", 563, arrow_y[p]);
            page.tooltip(g_split.country_left[p], country_tip[p]);
            g_split.country_right[p] = page_icon_button(g_widgets, a, "derp.bmp", 599, arrow_y[p]);
            page.tooltip(g_split.country_right[p], country_tip[p]);
        }
        g_split.men = page_icon_button(g_widgets, a, "izqp.bmp", 28, 178);
        page.tooltip(g_split.men, "OPC_INTEGRANTES");
        g_split.women = page_icon_button(g_widgets, a, "derp.bmp", 64, 178);
        page.tooltip(g_split.women, "OPC_INTEGRANTES");
        for (int i = 0; i < SERIES_BOXES; ++i) {
            button* b = g_widgets.add(
                new button(WS_DRAW_ONLY_SET, series_box_x(i), series_box_y(i), ST_PRESSED, "v.bmp", &a));
            // The tick is stored in series_events and not just in the button, so it survives when
            // the page is torn down for help.
            b->set_toggle(&series_events[i]);
            if (i < 18) page.tooltip(b, "OPC_PRESENTAR");
            g_split.box[i] = b;
        }
        const int name_y[2] = {256, 331}, code_y[2] = {259, 334};
        const char* const name_tip[2] = {"OPC_NOMBRE1", "OPC_NOMBRE2"};
        for (int p = 0; p < 2; ++p) {
            g_split.name[p] = g_widgets.add(new label(WS_EDITABLE, 362, name_y[p], 124, 24, split_player_names[p],
                                                      g_font_names, kAnchorLeft, -1));
            page.tooltip(g_split.name[p], name_tip[p]);
            g_split.code[p] =
                g_widgets.add(new label(0, 516, code_y[p], 36, 25, g_codes[p], g_font_names, kAnchorCentre, -1));
        }
        inifile& t = page.texts();
        // These texts come from the page's reader, which closes with the block, so they are
        // copied; a missing one becomes an empty string.
        const char* men = t.get_string("INTEGRANTES", "HOMBRES");
        const char* women = t.get_string("INTEGRANTES", "MUJERES");
        std::snprintf(g_sex_words[0], sizeof g_sex_words[0], "%s", men ? men : "");
        std::snprintf(g_sex_words[1], sizeof g_sex_words[1], "%s", women ? women : "");
        // Has to follow the copying of the two words, since it picks the team text from them.
        show_split_texts();
        g_split.sex = g_widgets.add(new label(0, 115, 181, 97, 13, g_sex_text, g_font_sex, kAnchorCentre, -1));
        page.tooltip(g_split.sex, "OPC_INTEGRANTES");
    }
    GShowScreen();
    return 1;
}

int Loop_Split() {
    gloopmenu();
    bool changed = false;
    for (int p = 0; p < 2; ++p) {
        // own refers to the global itself, so the step changes it directly. other is read anew for
        // each player: player 2's step already sees a country player 1 changed in the same pass.
        int32_t& own = p == 0 ? team_country : team_country_p2;
        const int32_t other = p == 0 ? team_country_p2 : team_country;
        // Tests the left arrow with -1 and then the right one with +1.
        for (int dir = -1; dir <= 1; dir += 2) {
            if (!clicked(dir < 0 ? g_split.country_left[p] : g_split.country_right[p])) continue;
            own = step_country(own, other, dir);
            changed = true;
        }
    }
    if (clicked(g_split.men)) team_sex = 0, changed = true;
    if (clicked(g_split.women)) team_sex = 1, changed = true;
    if (changed) {
        show_split_texts();
        debug_log("Split: paises %d %d sexo %d", team_country, team_country_p2, team_sex);
    }
    if (clicked(g_split.help)) {
        // Without this the return through Init_Split would wipe the names, countries and ticks.
        // Exit and Esc don't set it, so their next visit starts afresh.
        g_keep_setup = true;
        g_screen_init = Init_SplitHelp;
        return 0;
    }
    if (clicked(g_split.options)) {
        g_keep_setup = true;
        open_options_page(Init_Split);
        return 0;
    }
    if (clicked(g_split.exit)) {
        g_screen_init = Init_MainMenu;
        return 0;
    }
    if (clicked(g_split.next)) {
        // Runs while the page is still open; End_Split follows. A series with no box ticked isn't
        // refused here: Loop_SplitEvents finds nothing to launch and goes back to the setup page.
        start_series();
        g_screen_init = Init_SplitEvents;
        return 0;
    }
    if (key_pressed(KEY_F1)) {
        g_keep_setup = true;
        g_screen_init = Init_SplitHelp;
        return 0;
    }
    if (key_pressed(KEY_ESC)) {
        g_screen_init = Init_ModoJuego;
        return 0;
    }
    return 1;
}

// Clears the widgets before deleting the fonts, whose pointers the labels hold. It also runs
// between start_series and the first event, so it must leave the series' state alone.
void End_Split() {
    juego_abortado = 0;
    end_page();
    g_widgets.clear();
    g_split = split_view{};
    delete g_font_names;
    delete g_font_sex;
    g_font_names = g_font_sex = nullptr;
    debug_log("End_Split");
}

int Init_SplitHelp() {
    const int r = help_popup_init(kSplitPage, Init_Split);
    g_screen_loop = Loop_SplitHelp;
    g_screen_end = End_SplitHelp;
    return r;
}
int Loop_SplitHelp() { return help_popup_loop(); }
void End_SplitHelp() { help_popup_end(); }

// ---- the split-screen series --------------------------------------------------------------

int Init_SplitEvents() {
    // Entered at the start of a series and again after each event. It resets nothing, because the
    // progress is in the globals.
    g_screen_loop = Loop_SplitEvents;
    g_screen_end = no_end;
    return 1;
}

int Loop_SplitEvents() {
    // Each visit scans from the first box, and finished ones are already 0. An abort ends the loop
    // before another event is chosen.
    for (int i = 0; i < SERIES_BOXES && !juego_abortado; ++i) {
        if (!series_events[i]) continue;
        const int event = series_box_events[i].event;
        const bool race = series_box_events[i].kind == 1;
        // An event that is not in the game, or a turns event started twice
        // already, is passed over: its turn would never come round.
        if (!event_available(event) || (!race && g_launches[i] >= 2)) {
            debug_log("Split: la casilla %d (prueba %d) se salta", i, event);
            series_events[i] = 0;
            continue;
        }
        current_event = event;
        if (race) {
            // A race is launched once for both players, so its box is cleared before the launch.
            // The first competitor slot is pointed at the first team's athlete.
            competitor_athletes[0] = &MiVPartida.e[0].p[0];
            iFigurantes = 0;
            series_events[i] = 0;
        } else {
            iFigurantes = g_kept_figures;
            // A turns event keeps its tick while bTurno is 0, so the next visit launches it again;
            // the launch made with bTurno at 1 clears it. This loop doesn't change bTurno during
            // the series. If it were still 0 after two launches, the count in g_launches would
            // make the third visit skip the box.
            if (bTurno == 1) series_events[i] = 0;
        }
        ++g_launches[i];
        debug_log("Split: casilla %d prueba %d bTurno %d", i, event, bTurno);
        event_mode = 1;
        pon_prueba(Init_SplitEvents);
        const float m = MiVPartida.min_marks[event] * 100.0f;
        // Set after pon_prueba, because the launch fills in bar heights of its own. A minimum mark
        // of 2.0 gives m = 200 and heights of 180, 190 and 200.
        bar_heights[0] = m - 20.0f;
        bar_heights[1] = m - 10.0f;
        bar_heights[2] = m;
        return 0;
    }
    // Reached when no tick is left or the game was aborted. Split mode, the turn and the kept
    // iFigurantes are restored before Init_Split reads that value again; ticks left by an abort
    // are dropped there.
    split_mode = 0;
    bTurno = 0;
    iFigurantes = g_kept_figures;
    debug_log("Split: fin de la serie");
    g_screen_init = Init_Split;
    return 0;
}
