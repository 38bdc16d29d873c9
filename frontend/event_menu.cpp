/*
 * Runs the arcade hub as a set of screens that replace one another. Each Init installs its Loop
 * and End; a Loop returns 1 to stay, or 0 to end the page, after naming the next Init or, in the
 * summary, raising the launch flag. The event menu works on current_event and event_mode, and
 * refresh_event_menu derives the visible texts and the closed state from them. Popups come back
 * through a full Init_PruebaMenu. The summary reuses texts the menu left in the shared buffers,
 * and its End starts the event once its own page is gone.
 */
#include "frontend/event_menu.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/core/debug_log.h"
#include "engine/draw2d/bmpfont.h"
#include "engine/draw2d/font_tables.h"
#include "engine/files/inifile.h"
#include "engine/files/pack.h"
#include "engine/input/input.h"
#include "engine/menu/menu.h"
#include "engine/menu/widgets.h"
#include "engine/menu/window.h"
#include "engine/scene/complex2.h"
#include "events/common/catalogue.h"
#include "game/competition.h"
#include "events/common/event_launch.h"
#include "game/game_state.h"
#include "events/common/hud.h"
#include "frontend/free_play.h"
#include "frontend/main_menu.h"
#include "frontend/menu_page.h"
#include "frontend/team_menu.h"
#include "platform/random.h"

int32_t event_mode_reset = 0;
char event_mode_text[PAGE_WORD_SIZE] = "";
char min_mark_text[MARK_TEXT_SIZE] = "";
char best_mark_text[MARK_TEXT_SIZE] = "";

// A null source is logged and copied as an empty string. In a buffer of 16, a text of 20
// characters keeps its first 15 plus the terminator. Without a buffer nothing is written and the
// result is 0.
size_t copy_page_text(char* out, size_t size, const char* src, const char* what) {
    if (!out || size == 0) return 0;
    if (!src) {
        debug_log("Falta el texto %s", what ? what : "");
        src = "";
    }
    size_t n = std::strlen(src);
    if (n >= size) {
        debug_log("Texto %s demasiado largo: cortado a %d caracteres", what ? what : "", static_cast<int>(size - 1));
        n = size - 1;
    }
    std::memcpy(out, src, n);
    out[n] = 0;
    return n;
}

// The race test comes first, as a race mark is a time and the other marks are amounts. A race
// value of 75430 reads 01:15.43, while 9870 has no full minute and reads 09.87. Kilos and points
// drop their fraction, so 182.5 in event 27 shows 182 Kg.
void format_mark(int event, float value, char* out, size_t size) {
    if (!out || size == 0) return;
    if (event_is_race(event)) {
        int32_t minutes = 0, seconds = 0, hundredths = 0, rest = 0;
        split_time(static_cast<int32_t>(value), &minutes, &seconds, &hundredths, &rest);
        if (minutes > 0)
            std::snprintf(out, size, "%02d:%02d.%02d", minutes, seconds, hundredths);
        else
            std::snprintf(out, size, "%02d.%02d", seconds, hundredths);
    } else if (event == 27) {
        std::snprintf(out, size, "%d Kg", static_cast<int>(value));
    } else if (event >= 28 && event <= 30) {
        std::snprintf(out, size, "%d Puntos", static_cast<int>(value));
    } else {
        std::snprintf(out, size, "%.2f m", static_cast<double>(value));
    }
}

namespace {

const char* const kTrack = "musica\\menus.mp3";
const char* const kPage = "manager\\menupru.dat";
const char* const kMedalPage = "manager\\medaller.dat";
const char* const kMessagePage = "manager\\mensaje.dat";
const char* const kSummaryPage = "manager\\mcorrect.dat";
constexpr int kCream = 0xF4EFE2;
constexpr int kGold = 0xFFD97A;

// The animals of the hidden content, drawn by rand() mod 8.
const char* const kAnimals[8] = {"cerdo.dat", "conejo.dat", "gallina.dat", "hipopota.dat",
                                 "loro.dat",  "oveja.dat",  "cerdo.dat",   "vaca.dat"};
// The sprint, swimming, long-jump, distance and relay athletes of a team.
constexpr int kAnimalAthletes[5] = {0, 1, 2, 4, 6};

// ---- the event menu -----------------------------------------------------------------

page_widgets g_widgets;
// Pointers to widgets of the open page. They go back to null in the same End that clears
// g_widgets, so code that can run with the page closed has to test them.
event_menu_view g_view;
std::unique_ptr<font> g_mode_font, g_mark_font, g_count_font;
// Entry 0 is the word for qualifying and entry 1 the word for competing. They are kept here
// because refresh_event_menu needs them after the page archive is closed.
char g_mode_words[2][PAGE_WORD_SIZE];
char g_counts[3][12];
// True while the shown event can't be entered: competing is chosen but the event isn't qualified.
// Recomputed on each refresh.
bool g_closed = false;

void set_model(athlete_record& a, const char* file) {
    std::snprintf(a.model, sizeof a.model, "models\\%s", file);
}

// Applies the hidden-content flags to the running game. It runs on each entry to the event menu,
// also on the way back from a popup, so with flag 1 set the animals are drawn anew each time.
void hidden_content() {
    if (hidden_flags[4]) {
        for (int e = 0; e < kEventCount; ++e) MiVPartida.event_open[e] = MiVPartida.event_qualified[e] = 1;
    }
    // The competition holds ten teams, whatever the country table says.
    const int teams = country_count < kTeamCount ? (country_count > 0 ? country_count : 0) : kTeamCount;
    if (hidden_flags[1]) {
        // Opened just to see whether this pack has entries. If it has none, each team gets
        // cerdo.dat and no random number is drawn.
        pack animals("models\\conejo.dat");
        const bool any = animals.entry_count() > 0;
        for (int t = 0; t < teams; ++t) {
            // One draw per team, so its five listed athletes share an animal. cerdo.dat fills two
            // of the eight slots and comes up for about one team in four.
            const char* file = any ? kAnimals[plat::random15() % 8] : "cerdo.dat";
            for (int i : kAnimalAthletes) set_model(MiVPartida.e[t].p[i], file);
        }
        debug_log("Contenido oculto: animales%s", any ? "" : " (solo cerdos)");
    }
    // Comes after the animals so that it overwrites their models when both flags are set.
    if (hidden_flags[7]) {
        for (int t = 0; t < teams; ++t)
            for (int i : kAnimalAthletes) set_model(MiVPartida.e[t].p[i], "cerdo.dat");
        debug_log("Contenido oculto: cerdos");
    }
}

void show_event(bool on) {
    if (current_event >= 0 && current_event < EVENT_MENU_EVENTS && g_view.picture[current_event])
        g_view.picture[current_event]->set_state(on ? ST_SELECTED : ST_NORMAL);
}

// The next open event in the direction of step; at most one round, so a
// competition with no open event keeps the shown one.
void step_event(int step) {
    // Adding EVENT_MENU_EVENTS keeps the remainder from going negative: from event 0 with step -1,
    // (0 - 1 + 31) % 31 gives 30. The last of the 31 tries is the starting event itself, so if it
    // is the one open event it is simply shown again with a fade.
    int e = current_event;
    for (int n = 0; n < EVENT_MENU_EVENTS; ++n) {
        e = (e + step + EVENT_MENU_EVENTS) % EVENT_MENU_EVENTS;
        if (MiVPartida.event_open[e]) {
            show_event(false);
            current_event = e;
            show_event(true);
            refresh_event_menu();
            g_window->start_fade();
            GShowScreen();
            return;
        }
    }
    debug_log("Menu de pruebas: ninguna prueba abierta");
}

// Prepares the yes/no question and names it as the next screen. The page doesn't end by this
// alone: the calling Loop still has to return 0.
void ask(screen_init_fn yes, screen_init_fn no) {
    dialog_yes_screen = yes;
    dialog_no_screen = no;
    g_screen_init = Init_Abort;
}

// Returns 0 so that a Loop can name the next screen and end its page in one statement.
int leave(screen_init_fn next) {
    g_screen_init = next;
    return 0;
}

// ---- the popups -------------------------------------------------------------------

page_widgets g_popup;
medal_table_view g_medal_view;
std::unique_ptr<font> g_popup_font;
char g_table_texts[EVENT_MENU_EVENTS][3][8];
char g_message[MESSAGE_TEXT_SIZE] = "";

// Shared by the medal table and the medal message, which use the same widgets and font. The
// widgets go before the font, because the labels were built with a raw pointer to it.
void end_popup() {
    end_page();
    g_popup.clear();
    g_popup_font.reset();
    g_medal_view = medal_table_view{};
}

// ---- the summary ------------------------------------------------------------------

page_widgets g_summary;
summary_view g_sview;
std::unique_ptr<font> g_summary_font;
// Carries the decision to start the event from Loop_Correct to End_Correct. The other ways out of
// the summary leave it 0.
int32_t g_launch = 0;
char g_country_text[16] = "";
char g_event_text[32] = "";

}  // namespace

const event_menu_view& event_menu_widgets() { return g_view; }
const medal_table_view& medal_table_widgets() { return g_medal_view; }
const summary_view& summary_widgets() { return g_sview; }
const char* medal_count_text(int medal) { return medal >= 0 && medal < 3 ? g_counts[medal] : ""; }
const char* medal_table_text(int event, int medal) {
    return event >= 0 && event < EVENT_MENU_EVENTS && medal >= 0 && medal < 3 ? g_table_texts[event][medal] : "";
}
const char* medal_message_text() { return g_message; }
const char* summary_text(int row) {
    switch (row) {
    case 0: return event_mode_text;
    case 1: return g_country_text;
    case 2: return g_event_text;
    case 3: return min_mark_text;
    default: return "";
    }
}
bool event_menu_closed_shown() { return g_closed; }
int32_t summary_launch_flag() { return g_launch; }

// Brings the page in line with current_event, event_mode and MiVPartida, so it must run after a
// change to any of them. An event out of range is displayed as event 0, but current_event itself
// isn't corrected here.
void refresh_event_menu() {
    const int e = current_event >= 0 && current_event < EVENT_MENU_EVENTS ? current_event : 0;
    // Any mode other than 1 reads as qualifying. Both arrays are PAGE_WORD_SIZE long, so the whole
    // buffer can be copied, terminator included.
    std::memcpy(event_mode_text, g_mode_words[event_mode == 1 ? 1 : 0], sizeof event_mode_text);
    // Qualifying can be entered for any event shown. Competing with event_qualified 0 closes the
    // event: the next-page icon goes inactive and the closed sign is selected.
    g_closed = event_mode == 1 && !MiVPartida.event_qualified[e];
    if (g_view.next_page) {
        g_view.next_page->active = g_closed ? 0 : 1;
        g_view.next_page->mark_dirty();
    }
    if (g_view.closed) g_view.closed->set_state(g_closed ? ST_SELECTED : ST_NORMAL);
    // The event pictures lie on the same spot, so exactly one is selected and the rest are set
    // back to normal.
    for (int i = 0; i < EVENT_MENU_EVENTS; ++i)
        if (g_view.picture[i]) g_view.picture[i]->set_state(i == e ? ST_SELECTED : ST_NORMAL);
    for (int m = 0; m < 3; ++m) {
        // The labels were built on these buffers, so the text is rewritten in place and the label
        // is marked for redrawing.
        std::snprintf(g_counts[m], sizeof g_counts[m], "%d", static_cast<int>(MiVPartida.medals[e][m]));
        if (g_view.medal_label[m]) g_view.medal_label[m]->mark_dirty();
    }
    // Besides this page's label, the pre-event summary shows this minimum mark, so the text must
    // belong to the current event before the player moves on.
    format_mark(e, MiVPartida.min_marks[e], min_mark_text, sizeof min_mark_text);
    format_mark(e, MiVPartida.best_marks[e], best_mark_text, sizeof best_mark_text);
    debug_log("Menu de pruebas: prueba %d modalidad %d minima %s mejor %s medallas %s %s %s cerrada %d", e,
              static_cast<int>(event_mode), min_mark_text, best_mark_text, g_counts[0], g_counts[1], g_counts[2],
              g_closed ? 1 : 0);
}

int Init_PruebaMenu() {
    debug_log("Init_PruebaMenu");
    // A game loaded through the options page is in MiVPartida by now.
    bCargado = 0;
    options_slot_buttons = 3;
    begin_page(kTrack);
    g_screen_loop = Loop_PruebaMenu;
    g_screen_end = End_PruebaMenu;
    // The menu covers events 0 to 30. Event 32 is shown as 15, and this test has to precede the
    // range check, which would turn it into 0.
    if (current_event == 32) current_event = 15;
    if (current_event < 0 || current_event >= EVENT_MENU_EVENTS) current_event = 0;
    // Must precede the refresh below, which reads the qualified flags that this call may set.
    hidden_content();
    {
        page_archive page(kPage);
        pack& a = page.archive();
        copy_page_text(g_mode_words[0], sizeof g_mode_words[0], page.texts().get_string("MODALIDAD", "CLASIFICARSE"),
                       "CLASIFICARSE");
        copy_page_text(g_mode_words[1], sizeof g_mode_words[1], page.texts().get_string("MODALIDAD", "COMPETIR"),
                       "COMPETIR");
        page_picture(g_widgets, a, "fondopru.bmp", 0, 0, true);
        g_mode_font = std::make_unique<font>("bs14v.bmp", &a, k_font_table_menu, 1);
        g_mark_font = std::make_unique<font>("brod28-a.bmp", &a,
                                             "0123456789.:ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 1);
        g_count_font = std::make_unique<font>("swis16_v.bmp", &a, "0123456789.", 1);
        char name[16];
        // The pictures come first: an arrow's lit look lies over them.
        for (int e = 0; e < EVENT_MENU_EVENTS; ++e) {
            // The picture depends on the team's sex as well as on the event, so the file name is
            // built from this number and not from the event index.
            const int n = free_play_picture_number(e, team_sex);
            std::snprintf(name, sizeof name, "%d.bmp", n);
            g_view.picture[e] = g_widgets.add(new button(WS_DRAW_ONLY_SET | WS_NO_MOUSE, 296, 75, ST_SELECTED, name, &a));
            g_view.picture_number[e] = n;
        }
        // Added after the event pictures because it lies within their area and has to appear on
        // top.
        g_view.closed = g_widgets.add(new button(WS_DRAW_ONLY_SET | WS_NO_MOUSE, 391, 109, ST_SELECTED, "cerrada.bmp", &a));
        g_view.closed->make_outline(ST_SELECTED);
        g_view.help = page_icon_button(g_widgets, a, "ico1.bmp", 369, 423);
        page.tooltip(g_view.help, "OPC_AYUDA");
        g_view.options = page_icon_button(g_widgets, a, "ico2.bmp", 409, 423);
        page.tooltip(g_view.options, "OPC_OPCIONES");
        g_view.exit = page_icon_button(g_widgets, a, "ico3.bmp", 462, 423);
        page.tooltip(g_view.exit, "OPC_SALIDA");
        g_view.previous_page = page_icon_button(g_widgets, a, "ico4.bmp", 543, 424);
        page.tooltip(g_view.previous_page, "OPC_PANTERIOR");
        g_view.next_page = page_icon_button(g_widgets, a, "ico5.bmp", 581, 424);
        page.tooltip(g_view.next_page, "OPC_PSIGUIENTE");
        g_view.qualify = page_icon_button(g_widgets, a, "bv1.bmp", 47, 177);
        page.tooltip(g_view.qualify, "OPC_MODALIDAD");
        g_view.compete = page_icon_button(g_widgets, a, "bv2.bmp", 87, 177);
        page.tooltip(g_view.compete, "OPC_MODALIDAD");
        g_view.medal_table = page_icon_button(g_widgets, a, "medailum.bmp", 40, 293);
        page.tooltip(g_view.medal_table, "OPC_MEDALLERO");
        g_view.previous_event = page_icon_button(g_widgets, a, "botmeizq.bmp", 289, 175);
        page.tooltip(g_view.previous_event, "OPC_ANTERIOR");
        g_view.next_event = page_icon_button(g_widgets, a, "botmeder.bmp", 449, 175);
        page.tooltip(g_view.next_event, "OPC_SIGUIENTE");
        // This label and the two mark labels are given the shared buffers, not fixed texts. They
        // are filled by the refresh at the end of this Init and by later ones.
        label* mode = g_widgets.add(new label(0, 85, 212, 85, 20, event_mode_text, g_mode_font.get(), 4, kCream));
        page.tooltip(mode, "OPC_MODALIDAD");
        label* min = g_widgets.add(new label(0, 365, 280, 180, 40, min_mark_text, g_mark_font.get(), 8, kGold));
        page.tooltip(min, "OPC_MARCMIN");
        label* best = g_widgets.add(new label(0, 365, 344, 180, 40, best_mark_text, g_mark_font.get(), 8, kGold));
        page.tooltip(best, "OPC_MARCMAX");
        constexpr int places[3][2] = {{101, 294}, {160, 361}, {45, 361}};  // gold, silver, bronze
        for (int m = 0; m < 3; ++m)
            g_view.medal_label[m] = g_widgets.add(
                new label(0, places[m][0], places[m][1], 64, 20, g_counts[m], g_count_font.get(), 8, kCream));
    }
    // A one-time request, cleared as it is honoured. It has to be handled before the refresh, or
    // the page would open with the old modality's word and closed state.
    if (event_mode_reset) {
        event_mode_reset = 0;
        event_mode = 0;
    }
    refresh_event_menu();
    GShowScreen();
    return 1;
}

int Loop_PruebaMenu() {
    gloopmenu();
    // A pending medal message waits until the page's curtain is idle, then takes over before any
    // click is looked at. Its Init clears medal_code, so the menu doesn't open it again on return.
    if (medal_code != 0 && g_window && g_window->curtain_x == window::PAGE_IDLE) return leave(Init_PruebaMenuMsg);
    if (clicked(g_view.medal_table)) return leave(Init_Medallero);
    // Stepping stays on this page. The widgets for the 31 events already exist, and just their
    // states and the texts change.
    if (clicked(g_view.previous_event)) step_event(-1);
    if (clicked(g_view.next_event)) step_event(+1);
    if (clicked(g_view.help)) return leave(Init_PruebaMenuHelp);
    if (clicked(g_view.options)) {
        bCargado = 0;
        open_options_page(Init_PruebaMenu);
        return 0;  // the page ends for the panel
    }
    // A closed event can't go on to the summary: both the flag and the icon's active state must
    // allow it.
    if (!g_closed && g_view.next_page && g_view.next_page->active && clicked(g_view.next_page))
        return leave(Init_Correct);
    if (clicked(g_view.qualify)) {
        event_mode = 0;
        refresh_event_menu();
    }
    // The modality changes in place. On an event not yet qualified, the refresh closes it at once,
    // and choosing qualifying opens it again.
    if (clicked(g_view.compete)) {
        event_mode = 1;
        refresh_event_menu();
    }
    if (key_pressed(KEY_F1)) return leave(Init_PruebaMenuHelp);
    if (clicked(g_view.exit) || key_pressed(KEY_ESC)) {
        // Yes goes to the main menu. No rebuilds this page through its Init, which finds
        // current_event and event_mode as they were.
        ask(Init_MainMenu, Init_PruebaMenu);
        return 0;
    }
    if (clicked(g_view.previous_page)) {
        // Raised before the question is answered, so answering no also brings the menu back in
        // qualifying mode.
        event_mode_reset = 1;
        ask(Init_TeamMenu, Init_PruebaMenu);
        return 0;
    }
    return 1;
}

// Widgets are cleared before the fonts their labels point to. The mode and mark texts are left
// alone, since the summary may be the next page and shows them.
void End_PruebaMenu() {
    end_page();
    g_widgets.clear();
    g_view = event_menu_view{};
    g_mode_font.reset();
    g_mark_font.reset();
    g_count_font.reset();
    debug_log("End_PruebaMenu");
}

// ---- the popups -------------------------------------------------------------------

int Loop_PruebaMenuHelp() {
    // Serves the help, the medal table and the medal message alike. Escape or a mouse press closes
    // whichever is open, and the way back is the event menu's Init. What differs between them is
    // torn down by the End that each one installs.
    gloopmenu();
    if (key_pressed(KEY_ESC) || mouse_pressed_now()) return leave(Init_PruebaMenu);
    g_mouse_buttons_prev = g_mouse_buttons;
    return 1;
}

int Init_PruebaMenuHelp() {
    // Called before the hooks are set, so that this popup's own Loop and End stand whatever the
    // helper installs.
    const int r = help_popup_init(kPage, Init_PruebaMenu);
    g_screen_loop = Loop_PruebaMenuHelp;
    g_screen_end = End_PruebaMenuHelp;
    return r;
}
void End_PruebaMenuHelp() { help_popup_end(); }

// Lists the medals of the 31 events as static labels. It needs no Loop of its own, as there is
// nothing to do but close it.
int Init_Medallero() {
    debug_log("Init_Medallero");
    g_screen_loop = Loop_PruebaMenuHelp;
    g_screen_end = End_Medallero;
    begin_page(nullptr);
    {
        pack a(kMedalPage);
        page_picture(g_popup, a, "base.bmp", 56, 45, false);
    }
    pack base("manager\\base.dat");
    g_popup_font = std::make_unique<font>("fnt.bmp", &base, k_font_table_tooltip, 1);
    static const int columns[2][3] = {{211, 261, 317}, {444, 487, 542}};
    for (int e = 0; e < EVENT_MENU_EVENTS; ++e) {
        // Events 0 to 18 fill the left half and 19 to 30 the right, 16 pixels a row. Event 18
        // lands at y 116 + 288 = 404, and event 20 is the second row on the right at y 132.
        const int half = e < 19 ? 0 : 1;
        const int y = 116 + 16 * (half ? e - 19 : e);
        for (int m = 0; m < 3; ++m) {
            std::snprintf(g_table_texts[e][m], sizeof g_table_texts[e][m], "%02d",
                          static_cast<int>(MiVPartida.medals[e][m]));
            g_medal_view.count[e][m] = g_popup.add(
                new label(0, columns[half][m], y, 30, 20, g_table_texts[e][m], g_popup_font.get(), 4, kCream));
        }
    }
    GShowScreen();
    // The first corner lies 5 pixels inside the base picture's own corner at 56, 45. The medal
    // message uses the same margin.
    GClipCursor(61, 50, 564, 415);
    return 1;
}

void End_Medallero() {
    end_popup();
    debug_log("End_Medallero");
}

// Looks up the text for medal_code and shows it once. Code 3 reads the key M3; if the key has no
// text, the popup still opens with an empty message and the key is logged.
int Init_PruebaMenuMsg() {
    debug_log("Init_PruebaMenuMsg %d", static_cast<int>(medal_code));
    g_screen_loop = Loop_PruebaMenuHelp;
    g_screen_end = End_PruebaMenuMsg;
    begin_page(nullptr);
    {
        pack a(kMessagePage);
        inifile texts("spanish.ini", &a);
        char key[16];
        std::snprintf(key, sizeof key, "M%d", static_cast<int>(medal_code));
        copy_page_text(g_message, sizeof g_message, texts.get_string("MENSAJES", key), key);
        g_popup_font = std::make_unique<font>("ARIALB.bmp", &a, k_font_table_menu, 1);
        page_picture(g_popup, a, "base.bmp", 91, 211, false);
        g_popup.add(new label(0, 91, 237, 458, 35, g_message, g_popup_font.get(), 8, kCream));
    }
    // Cleared after the key has been built from it. Left set, it would make Loop_PruebaMenu reopen
    // this popup each time the menu came back.
    medal_code = 0;
    GShowScreen();
    GClipCursor(96, 216, 533, 250);
    return 1;
}

void End_PruebaMenuMsg() {
    end_popup();
    debug_log("End_PruebaMenuMsg");
}

// ---- the pre-event summary --------------------------------------------------------

int Init_Correct() {
    debug_log("Init_Correct");
    // Cleared on each entry. A 1 left from an earlier launch would make End_Correct start the
    // event even when the player opens the help or goes back.
    g_launch = 0;
    begin_page(kTrack);
    g_screen_loop = Loop_Correct;
    g_screen_end = End_Correct;
    // The index is checked before it is used on country_names. The copies below cut a country name
    // after 15 characters and an event name after 31.
    const int country = checked_country_index(team_country, "resumen: pais");
    copy_page_text(g_country_text, sizeof g_country_text, country_names[country], "pais");
    copy_page_text(g_event_text, sizeof g_event_text, event_name(current_event, team_sex), "prueba");
    {
        page_archive page(kSummaryPage);
        pack& a = page.archive();
        page_picture(g_summary, a, "fondocor.bmp", 0, 0, true);
        g_sview.help = page_icon_button(g_summary, a, "ico1.bmp", 369, 423);
        page.tooltip(g_sview.help, "OPC_AYUDA");
        g_sview.options = page_icon_button(g_summary, a, "ico2.bmp", 409, 423);
        page.tooltip(g_sview.options, "OPC_OPCIONES");
        g_sview.exit = page_icon_button(g_summary, a, "ico3.bmp", 462, 423);
        page.tooltip(g_sview.exit, "OPC_SALIDA");
        g_sview.previous_page = page_icon_button(g_summary, a, "ico4.bmp", 543, 424);
        page.tooltip(g_sview.previous_page, "OPC_PANTERIOR");
        g_sview.next_page = page_icon_button(g_summary, a, "ico5.bmp", 581, 424);
        page.tooltip(g_sview.next_page, "OPC_PSIGUIENTE");
        g_summary_font = std::make_unique<font>("arroyo32.bmp", &a, k_font_table_menu, 1);
        font* f = g_summary_font.get();
        // The mode here and the mark further down show what the event menu's last refresh wrote.
        // This page doesn't recompute them, so a new route into it would have to refresh those
        // texts first.
        g_sview.mode = g_summary.add(new label(0, 323, 152, 250, 60, event_mode_text, f, 4, kCream));
        page.tooltip(g_sview.mode, "OPC_MODODEJUEGO");
        g_sview.country = g_summary.add(new label(0, 323, 214, 250, 60, g_country_text, f, 4, kCream));
        page.tooltip(g_sview.country, "OPC_EQUIPO");
        g_sview.event = g_summary.add(new label(0, 323, 278, 250, 60, g_event_text, f, 4, kCream));
        page.tooltip(g_sview.event, "OPC_PRUEBA");
        g_sview.mark = g_summary.add(new label(0, 323, 340, 250, 60, min_mark_text, f, 4, kCream));
        page.tooltip(g_sview.mark, "OPC_MARCAMINIMA");
    }
    debug_log("Resumen: %s / %s / %s / %s", event_mode_text, g_country_text, g_event_text, min_mark_text);
    GShowScreen();
    return 1;
}

int Loop_Correct() {
    gloopmenu();
    if (clicked(g_sview.help)) return leave(Init_CorrectHelp);
    if (clicked(g_sview.options)) open_options_page(Init_Correct);
    if (clicked(g_sview.exit)) {
        ask(Init_MainMenu, Init_Correct);
        return 0;
    }
    if (clicked(g_sview.previous_page)) return leave(Init_PruebaMenu);
    // Starting the event names no next screen. The flag makes End_Correct call pon_prueba, and
    // Enter below takes the same path.
    if (clicked(g_sview.next_page)) {
        g_launch = 1;
        return 0;
    }
    if (key_pressed(KEY_F1)) return leave(Init_CorrectHelp);
    if (key_pressed(KEY_ESC)) return leave(Init_PruebaMenu);
    if (key_pressed(KEY_ENTER)) {
        g_launch = 1;
        return 0;
    }
    return 1;
}

// Takes the page down first and starts the event last, so its widgets and font are gone before
// pon_prueba runs. Without the launch flag it stops after the cleanup, and the screen chosen in
// the Loop follows.
void End_Correct() {
    end_page();
    g_summary.clear();
    g_sview = summary_view{};
    g_summary_font.reset();
    debug_log("End_Correct");
    if (!g_launch) return;
    debug_log("Resumen: lanza la prueba %d modalidad %d", static_cast<int>(current_event),
              static_cast<int>(event_mode));
    // Init_PruebaMenu is handed over as the screen to return to, so play comes back to the event
    // menu and not to this summary.
    pon_prueba(Init_PruebaMenu);
}

// The summary's own help, read from its page archive and returning to Init_Correct. As with the
// menu's help, the hooks are set after the helper call so that they hold.
int Init_CorrectHelp() {
    const int r = help_popup_init(kSummaryPage, Init_Correct);
    g_screen_loop = Loop_CorrectHelp;
    g_screen_end = End_CorrectHelp;
    return r;
}
int Loop_CorrectHelp() { return help_popup_loop(); }
void End_CorrectHelp() { help_popup_end(); }
