/*
 * Runs the arcade team page, where the player picks a country, a handicap and the men's or women's
 * team. Init opens the page archive, builds the widgets and shows the current settings; Loop turns
 * clicks into changes of the game's globals and calls refresh_team_menu to show them. Loop returns
 * 1 to stay and 0 to leave, with the next screen already chosen. End frees the page and then looks
 * at that choice: only on the way to the event menu does it generate a competition. The help popup
 * has its own three functions and comes back through Init_TeamMenu.
 */
#include "frontend/team_menu.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/core/debug_log.h"
#include "engine/draw2d/bmpfont.h"
#include "engine/draw2d/font_tables.h"
#include "engine/files/inifile.h"
#include "engine/files/pack.h"
#include "engine/menu/menu.h"
#include "engine/menu/widgets.h"
#include "engine/menu/window.h"
#include "game/competition.h"
#include "game/game_state.h"
#include "game/athlete_db.h"
#include "frontend/event_menu.h"
#include "frontend/generation.h"
#include "frontend/main_menu.h"
#include "frontend/menu_data.h"
#include "frontend/menu_page.h"
#include "frontend/save_slots.h"

namespace {

const char* const kTrack = "musica\\menus.mp3";
const char* const kPage = "manager\\menue.dat";
constexpr int kLabelColour = 0xF4EFE2;

page_widgets g_widgets;
// Plain pointers to widgets held in g_widgets. End_TeamMenu resets them right after clearing that
// container, so none of them outlives its widget.
team_menu_view g_view;
std::unique_ptr<font> g_font;

// The page's words, copied from its "spanish.ini" at Init (the archive
// closes before the Loop), and the two label buffers.
char g_handicap_words[3][PAGE_WORD_SIZE];
char g_member_words[2][PAGE_WORD_SIZE];
// The labels are created on these two buffers, and refresh_team_menu rewrites them in place.
char g_handicap_text[PAGE_WORD_SIZE];
char g_members_text[PAGE_WORD_SIZE];

// The key order must match the settings' values, since the words are later picked by index:
// handicap 0, 1, 2 gives BAJO, MEDIO, ALTO, and team_sex 0, 1 gives HOMBRES, MUJERES.
void read_words(inifile& ini) {
    static const char* const handicap_keys[3] = {"BAJO", "MEDIO", "ALTO"};
    static const char* const member_keys[2] = {"HOMBRES", "MUJERES"};
    for (int i = 0; i < 3; ++i)
        copy_page_text(g_handicap_words[i], sizeof g_handicap_words[i], ini.get_string("HANDICAP", handicap_keys[i]),
                       handicap_keys[i]);
    for (int i = 0; i < 2; ++i)
        copy_page_text(g_member_words[i], sizeof g_member_words[i], ini.get_string("INTEGRANTES", member_keys[i]),
                       member_keys[i]);
}

// Switches one country's flag and name on or off together. An index outside the ten countries is
// ignored, and so are widgets that don't exist yet.
void show_country(bool on) {
    if (team_country < 0 || team_country >= TEAM_MENU_COUNTRIES) return;
    const int st = on ? ST_SELECTED : ST_NORMAL;
    if (g_view.flag[team_country]) g_view.flag[team_country]->set_state(st);
    if (g_view.name[team_country]) g_view.name[team_country]->set_state(st);
}

void step_country(int step) {
    // The old country has to be switched off while team_country still names it.
    show_country(false);
    // Adding the count before the modulo keeps the result from going negative: from 0 a step of -1
    // gives (0 - 1 + 10) % 10 = 9, and from 9 a step of +1 gives 20 % 10 = 0.
    team_country = (team_country + step + TEAM_MENU_COUNTRIES) % TEAM_MENU_COUNTRIES;
    show_country(true);
    refresh_team_menu();
    debug_log("Equipo: pais %d", static_cast<int>(team_country));
    g_window->start_fade();
    GShowScreen();
}

// The next screen is stored before Loop returns 0, because End_TeamMenu reads g_screen_init to
// decide whether a competition must be built.
int leave(screen_init_fn next) {
    g_screen_init = next;
    return 0;
}

}  // namespace

const team_menu_view& team_menu_widgets() { return g_view; }
const char* team_menu_handicap_text() { return g_handicap_text; }
const char* team_menu_members_text() { return g_members_text; }

// Brings every changing part of the page in line with the globals without altering them.
// Out-of-range settings are clamped in local copies: a handicap of 5 shows the third word, while
// handicap itself stays 5.
void refresh_team_menu() {
    const int h = handicap < 0 ? 0 : handicap > 2 ? 2 : handicap;
    std::memcpy(g_handicap_text, g_handicap_words[h], sizeof g_handicap_text);
    std::memcpy(g_members_text, g_member_words[team_sex == 1 ? 1 : 0], sizeof g_members_text);
    // Going through all ten leaves just the chosen country lit. Init creates every flag and name
    // as selected, so this loop is also what first hides the other nine.
    for (int c = 0; c < TEAM_MENU_COUNTRIES; ++c) {
        const int st = c == team_country ? ST_SELECTED : ST_NORMAL;
        if (g_view.flag[c]) g_view.flag[c]->set_state(st);
        if (g_view.name[c]) g_view.name[c]->set_state(st);
    }
    // An index outside the table would read past country_bonus, so the bars then use row 0.
    const int country = team_country >= 0 && team_country < TEAM_MENU_COUNTRIES ? team_country : 0;
    for (int i = 0; i < TEAM_MENU_BARS; ++i) {
        int v = country_bonus[country][i];
        // The bars get values from 0 to 100: a bonus of -5 shows as 0 and one of 130 as 100.
        v = v < 0 ? 0 : v > 100 ? 100 : v;
        if (g_view.bars[i]) g_view.bars[i]->set_value(v);
    }
    // The text changed inside the buffers, without a call to the labels, so they are marked for
    // redrawing here.
    if (g_view.handicap_label) g_view.handicap_label->mark_dirty();
    if (g_view.members_label) g_view.members_label->mark_dirty();
}

int Init_TeamMenu() {
    debug_log("Init_TeamMenu");
    options_slot_buttons = 1;
    save_kind = 2;
    read_slot_titles();
    current_event = 0;
    team_country = checked_country_index(team_country, "menu de equipo");
    // The page has pictures and a selection loop for ten countries; an index that passes the check
    // above but is 10 or more falls back to the first.
    if (team_country >= TEAM_MENU_COUNTRIES) team_country = 0;
    begin_page(kTrack);
    g_screen_loop = Loop_TeamMenu;
    g_screen_end = End_TeamMenu;
    {
        // The archive stays open until the end of this block, so everything that loads a picture
        // or a text from it is created inside.
        page_archive page(kPage);
        pack& a = page.archive();
        read_words(page.texts());
        page_picture(g_widgets, a, "fondoe.bmp", 0, 0, true);
        char name[16];
        // The pictures first: nothing of the controls lies under them.
        for (int c = 0; c < TEAM_MENU_COUNTRIES; ++c) {
            // Member names count from 1 while the index counts from 0: country 0 uses f1.bmp and
            // n1.bmp, country 9 uses f10.bmp and n10.bmp.
            std::snprintf(name, sizeof name, "f%d.bmp", c + 1);
            // All ten flags share one position, and the ten names share another. They are drawn
            // only when set and take no mouse input, so the selected one alone is seen.
            g_view.flag[c] = g_widgets.add(new button(WS_DRAW_ONLY_SET | WS_NO_MOUSE, 0, 345, ST_SELECTED, name, &a));
            std::snprintf(name, sizeof name, "n%d.bmp", c + 1);
            g_view.name[c] = g_widgets.add(new button(WS_DRAW_ONLY_SET | WS_NO_MOUSE, 303, 71, ST_SELECTED, name, &a));
        }
        g_view.help = page_icon_button(g_widgets, a, "ico1.bmp", 369, 423);
        page.tooltip(g_view.help, "OPC_AYUDA");
        g_view.options = page_icon_button(g_widgets, a, "ico2.bmp", 409, 423);
        page.tooltip(g_view.options, "OPC_OPCIONES");
        g_view.exit = page_icon_button(g_widgets, a, "ico3.bmp", 462, 423);
        page.tooltip(g_view.exit, "OPC_SALIDA");
        g_view.next_page = page_icon_button(g_widgets, a, "ico5.bmp", 581, 424);
        page.tooltip(g_view.next_page, "OPC_PSIGUIENTE");
        g_view.handicap_down = page_icon_button(g_widgets, a, "bv1.bmp", 48, 175);
        page.tooltip(g_view.handicap_down, "OPC_HANDICAP");
        g_view.handicap_up = page_icon_button(g_widgets, a, "bv2.bmp", 85, 175);
        page.tooltip(g_view.handicap_up, "OPC_HANDICAP");
        g_view.men = page_icon_button(g_widgets, a, "bv3.bmp", 48, 280);
        page.tooltip(g_view.men, "OPC_INTEGRANTES");
        g_view.women = page_icon_button(g_widgets, a, "bv4.bmp", 85, 280);
        page.tooltip(g_view.women, "OPC_INTEGRANTES");
        g_view.previous_country = page_icon_button(g_widgets, a, "botmeizq.bmp", 286, 151);
        page.tooltip(g_view.previous_country, "OPC_ANTERIOR");
        g_view.next_country = page_icon_button(g_widgets, a, "botmeder.bmp", 450, 151);
        page.tooltip(g_view.next_country, "OPC_SIGUIENTE");
        static const char* const bar_tips[TEAM_MENU_BARS] = {"OPC_FUERZA", "OPC_VELOCIDAD", "OPC_SALTO", "OPC_RESISTE"};
        for (int i = 0; i < TEAM_MENU_BARS; ++i) {
            // The rows are 46 pixels apart, which puts the four bars at y 233, 279, 325 and 371.
            g_view.bars[i] = g_widgets.add(new bar(WS_NO_MOUSE, 406, 233 + 46 * i, "barra.bmp", &a));
            page.tooltip(g_view.bars[i], bar_tips[i]);
        }
        // The labels below receive this font as a raw pointer, so it is kept at file level and
        // must last as long as they do.
        g_font = std::make_unique<font>("bs14v.bmp", &a, k_font_table_menu, 1);
        g_view.handicap_label =
            g_widgets.add(new label(0, 85, 212, 85, 20, g_handicap_text, g_font.get(), 8, kLabelColour));
        page.tooltip(g_view.handicap_label, "OPC_HANDICAP");
        g_view.members_label =
            g_widgets.add(new label(0, 85, 315, 85, 20, g_members_text, g_font.get(), 8, kLabelColour));
        page.tooltip(g_view.members_label, "OPC_INTEGRANTES");
    }
    // Until this call the label buffers may hold the words of an earlier visit, and all flags are
    // lit.
    refresh_team_menu();
    GShowScreen();
    return 1;
}

// One pass of the page. Changes to the settings fall through to the later tests and the page goes
// on; the exits return at once, so the first one that matches wins.
int Loop_TeamMenu() {
    gloopmenu();
    // An arcade game just loaded through the options page: straight on.
    if (bCargado) return leave(Init_PruebaMenu);
    if (clicked(g_view.previous_country)) {
        step_country(-1);
    } else if (clicked(g_view.next_country)) {
        step_country(+1);
    }
    if (clicked(g_view.handicap_down)) {
        // The handicap stops at its ends instead of wrapping: lowering it at 0 or raising it at 2
        // changes nothing, though the page is still refreshed.
        if (handicap > 0) --handicap;
        refresh_team_menu();
    }
    if (clicked(g_view.handicap_up)) {
        if (handicap < 2) ++handicap;
        refresh_team_menu();
    }
    if (clicked(g_view.men)) {
        team_sex = 0;
        refresh_team_menu();
    }
    if (clicked(g_view.women)) {
        team_sex = 1;
        refresh_team_menu();
    }
    if (clicked(g_view.help)) return leave(Init_TeamMenuHelp);
    if (clicked(g_view.options)) {
        open_options_page(Init_TeamMenu);
        return 0;  // the page ends for the panel
    }
    if (clicked(g_view.exit)) return leave(Init_MainMenu);
    if (clicked(g_view.next_page)) return leave(Init_PruebaMenu);
    if (key_pressed(KEY_F1)) return leave(Init_TeamMenuHelp);
    if (key_pressed(KEY_ESC)) return leave(Init_MainMenu);
    return 1;
}

// Frees the page first and builds the competition afterwards. The widgets are cleared before the
// font, because the labels were given a pointer to it.
void End_TeamMenu() {
    event_mode_reset = 1;
    end_page();
    g_widgets.clear();
    g_view = team_menu_view{};
    g_font.reset();
    debug_log("End_TeamMenu");
    // Help, options and the main menu leave the competition and the record tables as they are.
    // Since the settings are globals, coming back from help shows the same choices.
    if (g_screen_init == Init_PruebaMenu) {
        if (bCargado) {
            // The loaded competition stands; the draws of a new one still run.
            auto kept = std::make_unique<competition_state>(MiVPartida);
            // Generating writes over MiVPartida, which is why the loaded one was copied
            // beforehand.
            Arcade_Genera_Partida();
            // Puts the loaded competition back over the generated one. The record tables aren't
            // reloaded in this branch.
            MiVPartida = *kept;
            bCargado = 0;
            debug_log("Equipo: competicion cargada");
        } else {
            Arcade_Genera_Partida();
            // A new competition starts from the record files, so the four tables in memory are
            // filled again.
            load_record_table("hwreco.ini", world_records_men);
            load_record_table("mwreco.ini", world_records_women);
            load_record_table("horeco.ini", olympic_records_men);
            load_record_table("moreco.ini", olympic_records_women);
            debug_log("Equipo: competicion nueva, pais %d sexo %d", static_cast<int>(team_country),
                      static_cast<int>(team_sex));
        }
    }
    // Clears the flag on the other ways out too. Left at 1, it would make the next visit jump to
    // the event menu on its first Loop.
    bCargado = 0;
}

// Gives the shared popup this page's archive and the Init to return to, then installs the Loop and
// End below, which just forward to the popup.
int Init_TeamMenuHelp() {
    const int r = help_popup_init(kPage, Init_TeamMenu);
    g_screen_loop = Loop_TeamMenuHelp;
    g_screen_end = End_TeamMenuHelp;
    return r;
}
int Loop_TeamMenuHelp() { return help_popup_loop(); }
void End_TeamMenuHelp() { help_popup_end(); }
