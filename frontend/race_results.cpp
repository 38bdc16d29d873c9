/*
 * Turns the finished race in MiVPartida into a board of at most eight rows and runs it until
 * someone leaves. Init builds fonts, labels and buttons and fills g_view, whose text buffers the
 * labels are bound to; Loop polls it, returning 1 to stay and 0 after choosing where to go; End
 * tears it down. A local game leaves on a key or click, while in a network game the host's signal
 * and a shared barrier decide. Opening help ends the board, and coming back builds it again from
 * MiVPartida.
 */
#include "frontend/race_results.h"

#include <cmath>
#include <cstdio>

#include "engine/core/debug_log.h"
#include "engine/core/sys.h"
#include "engine/draw2d/bmpfont.h"
#include "engine/draw2d/font_tables.h"
#include "engine/files/pack.h"
#include "engine/menu/menu.h"
#include "engine/menu/widgets.h"
#include "engine/menu/window.h"
#include "engine/net/network.h"
#include "game/competition.h"
#include "game/game_state.h"
#include "events/common/hud.h"
#include "events/common/net_events.h"
#include "events/common/venue.h"
#include "events/races/race_state.h"
#include "frontend/menu_page.h"
#include "frontend/multiplayer.h"
#include "frontend/results_board.h"
#include "frontend/startup.h"

namespace {

const char* const kArchive = "manager\\resultad.dat";
// Row i starts at 104 + 36 * i, so the eighth starts at 356 and ends at 381, clear of the buttons
// at 426.
constexpr int kRowY = 104, kRowStep = 36, kRowH = 25;
constexpr int kPlayerColour = 0x00FF00, kOtherColour = 0xFFFFFF;
// The board's labels: anchor 4 (top left) in the board font; the reaction
// text centred (anchor 8) in the tooltip's font.
constexpr int kAnchorLeft = 4, kAnchorCentre = 8;

page_widgets g_widgets;
// Holds the text storage as well as the widget pointers, so it must not be reset while labels
// bound to it are still in use.
race_results_view g_view;
font* g_board_font = nullptr;
font* g_small_font = nullptr;

// Copies a fixed-size field that may lack a terminator; text longer than out is cut and still
// terminated.
void copy_field(char* out, size_t size, const char* field, size_t field_size) {
    // The record's text may fill its field without a terminator.
    size_t n = 0;
    while (n < field_size && field[n]) ++n;
    // The precision keeps snprintf inside the field; a plain %s would read on into whatever
    // follows an unterminated one.
    std::snprintf(out, size, "%.*s", static_cast<int>(n), field);
}

// Adds one board label with its tooltip. The text buffer and the font must outlive the label.
label* row_label(page_archive& page, int x, int y, int w, int h, char* text, size_t size, font* f, int anchor,
                 int colour, const char* tip) {
    label* l = g_widgets.add(new label(0, x, y, w, h, text, size, f, anchor, colour));
    page.tooltip(l, tip);
    return l;
}

// Fills row i (from 0) with competitor j. With j at -1 the row keeps its empty texts and null
// widgets from the reset in Init.
void build_row(page_archive& page, int i, int j) {
    race_result_row& r = g_view.rows[i];
    r.competitor = j;
    if (j < 0) {
        debug_log("Resultado %d: nadie", i + 1);
        return;
    }
    const team_record& t = MiVPartida.e[j];
    const athlete_record& a = t.p[event_kit_group(current_event)];
    const int y = kRowY + kRowStep * i;
    // Green follows the competitor's index, not the place: competitor 0 is green wherever it
    // finished.
    r.colour = j == 0 ? kPlayerColour : kOtherColour;
    std::snprintf(r.place_text, sizeof r.place_text, "%d", static_cast<int>(t.place));
    std::snprintf(r.lane_text, sizeof r.lane_text, "%d", static_cast<int>(t.lane));
    copy_field(r.name_text, sizeof r.name_text, a.name, sizeof a.name);
    copy_field(r.country_text, sizeof r.country_text, a.initials, sizeof a.initials);
    race_time_text(t.results[0], r.time_text, sizeof r.time_text);
    r.place = row_label(page, 45, y, 30, kRowH, r.place_text, sizeof r.place_text, g_board_font, kAnchorLeft, r.colour,
                        "OPC_POSICION");
    r.lane = row_label(page, 82, y, 30, kRowH, r.lane_text, sizeof r.lane_text, g_board_font, kAnchorLeft, r.colour,
                       "OPC_CALLE");
    r.name = row_label(page, 130, y, 200, kRowH, r.name_text, sizeof r.name_text, g_board_font, kAnchorLeft, r.colour,
                       "OPC_NOMBRE");
    r.country = row_label(page, 340, y, 55, kRowH, r.country_text, sizeof r.country_text, g_board_font, kAnchorLeft,
                          r.colour, "OPC_PAIS");
    r.time = row_label(page, 435, y, 90, kRowH, r.time_text, sizeof r.time_text, g_board_font, kAnchorLeft, r.colour,
                       "OPC_TIEMPO");
    // For the other events the bar and its label stay null and reaction_text stays empty.
    if (race_shows_reaction(current_event)) {
        const int percent = reaction_percent(t.start_reaction);
        std::snprintf(r.reaction_text, sizeof r.reaction_text, "%d%%", percent);
        r.reaction_bar = g_widgets.add(new bar(WS_NO_MOUSE, 524, y + 11, "barratr.bmp", &page.archive()));
        r.reaction_bar->set_value(percent);
        page.tooltip(r.reaction_bar, "OPC_BARRA");
        r.reaction = row_label(page, 522, y - 4, 85, 19, r.reaction_text, sizeof r.reaction_text, g_small_font,
                               kAnchorCentre, r.colour, "OPC_PORCENTAJE");
    }
    debug_log("Resultado %s: calle %s %s %s %s %s", r.place_text, r.lane_text, r.name_text, r.country_text,
              r.time_text, r.reaction_text);
}

}  // namespace

// Example: 83450.9 is cut to 83450 and gives "01:23.45"; 9580 gives "09.58". Zero, negative and
// non-finite times all show as zero.
void race_time_text(float ms, char* out, size_t size) {
    if (!out || size == 0) return;
    // Cut to whole milliseconds, kept within what a clock can show.
    int32_t whole = 0;
    // The cap comes before the cast because converting a float beyond the int32_t range is
    // undefined. Even the cap, 33333 minutes and 20 seconds, fits the 16 bytes of time_text.
    if (std::isfinite(ms) && ms > 0.0f) whole = ms < 2.0e9f ? static_cast<int32_t>(ms) : 2000000000;
    int32_t minutes = 0, seconds = 0, hundredths = 0;
    split_time(whole, &minutes, &seconds, &hundredths, nullptr);
    if (minutes > 0)
        std::snprintf(out, size, "%02d:%02d.%02d", static_cast<int>(minutes), static_cast<int>(seconds),
                      static_cast<int>(hundredths));
    else
        std::snprintf(out, size, "%02d.%02d", static_cast<int>(seconds), static_cast<int>(hundredths));
}

// Example: 165 ms gives 16.5, cut to 16, so 84; 1500 ms gives -50; -50 ms gives 105. The cut is
// towards zero, and a non-finite reaction gives 0.
int reaction_percent(float start_reaction_ms) {
    const float tenth = start_reaction_ms * 0.1f;
    if (!std::isfinite(tenth)) return 0;
    // Both limits keep the cast below within int range and the printed percentage within
    // reaction_text.
    if (tenth > 1.0e6f) return 100 - 1000000;
    if (tenth < -1.0e6f) return 100 + 1000000;
    return 100 - static_cast<int>(tenth);
}

bool race_shows_reaction(int event) { return (event >= 0 && event <= 4) || (event >= 19 && event <= 26); }

const race_results_view& race_results_widgets() { return g_view; }

int Init_ResCarreras() {
    debug_log("Init_ResCarreras");
    begin_page(results_music(game_mode));
    g_screen_loop = Loop_ResCarreras;
    g_screen_end = End_ResCarreras;
    // Must come before any label is made, since the labels bind to the buffers this overwrites.
    g_view = race_results_view{};
    {
        page_archive page(kArchive);
        pack& a = page.archive();
        g_board_font = new font("hf16mw.bmp", &a, k_font_table_b, -3);
        {
            // The font is read from a different archive than the rest of the page and outlives it.
            pack base("manager\\base.dat");
            g_small_font = new font("fnt.bmp", &base, k_font_table_tooltip, 1);
        }
        page_picture(g_widgets, a, "veloci1.bmp", 0, 0, true);
        // A count beyond the board's eight rows shows the first eight places.
        int rows = n_play;
        if (rows > RACE_RESULT_ROWS) rows = RACE_RESULT_ROWS;
        if (rows < 0) rows = 0;
        g_view.row_count = rows;
        // Lanes are written for all shown competitors first, because build_row prints the lane of
        // whichever one holds the place.
        for (int i = 0; i < rows; ++i) MiVPartida.e[i].lane = lane_order[i];
        for (int i = 0; i < rows; ++i) {
            // Finds who holds place i + 1. If two competitors share a place the lower index is
            // shown, and a place nobody holds leaves its row empty.
            int holder = -1;
            for (int j = 0; j < rows && holder < 0; ++j)
                if (MiVPartida.e[j].place == i + 1) holder = j;
            build_row(page, i, holder);
        }
        g_view.help = page_icon_button(g_widgets, a, "ico1.bmp", 365, 426);
        page.tooltip(g_view.help, "OPC_AYUDA");
        g_view.next = page_icon_button(g_widgets, a, "ico5.bmp", 578, 426);
        page.tooltip(g_view.next, "OPC_PSIGUIENTE");
    }
    if (network_game) net_select_menu_receiver();
    GShowScreen();
    return 1;
}

int Loop_ResCarreras() {
    // A machine that left while the table is up: the game is over.
    if (network_game && !juego_abortado && network_series_lost()) juego_abortado = 1;
    // Leaves without the barrier, which would wait for a machine that is gone.
    if (network_game && juego_abortado) {
        go_return_screen();
        return 0;
    }
    gloopmenu();
    // Only a local game offers help and ESC here; a network game ignores both.
    if (!network_game) {
        if (key_pressed(KEY_F1) || clicked(g_view.help)) {
            g_screen_init = Init_ResCarrerasHelp;
            return 0;
        }
        if (clicked(g_view.next) || key_pressed(KEY_ESC) || key_pressed(KEY_ENTER)) {
            go_return_screen();
            return 0;
        }
        return 1;
    }
    if (g_network && g_network->host) {
        if (key_pressed(KEY_ENTER) || clicked(g_view.next)) {
            // The signal must go before the barrier: clients stay in their loop until they see the
            // close, so waiting first would hold up everyone.
            net_send_signal(MSG_RESULTS_CLOSED);
            results_meet_at_barrier();
            go_return_screen();
            return 0;
        }
        return 1;
    }
    // A client leaves only when the host has closed the screen.
    if (net_results_closed) {
        results_meet_at_barrier();
        // Cleared so that the next results screen does not close at once.
        net_results_closed = 0;
        go_return_screen();
        return 0;
    }
    return 1;
}

void End_ResCarreras() {
    end_page();
    // Labels go before the fonts they point to, and before g_view is reset, since it holds their
    // texts.
    g_widgets.clear();
    delete g_board_font;
    g_board_font = nullptr;
    delete g_small_font;
    g_small_font = nullptr;
    g_view = race_results_view{};
    debug_log("End_ResCarreras");
}

int Init_ResCarrerasHelp() {
    const int r = help_popup_init(kArchive, Init_ResCarreras);
    // Set after help_popup_init, so these wrappers are the hooks in force whatever the popup
    // installed.
    g_screen_loop = Loop_ResCarrerasHelp;
    g_screen_end = End_ResCarrerasHelp;
    return r;
}
int Loop_ResCarrerasHelp() { return help_popup_loop(); }
void End_ResCarrerasHelp() { help_popup_end(); }
