// The athletes page: the hub of a running career. The athlete's attribute
// and effectiveness bars, the medal counts and the table of the combined
// events with the best marks, the class's minimums and the qualified ticks.
#include <cmath>
#include <cstdio>

#include "engine/core/debug_log.h"
#include "engine/draw2d/bmpfont.h"
#include "engine/draw2d/font_tables.h"
#include "engine/files/pack.h"
#include "engine/menu/menu.h"
#include "engine/menu/widgets.h"
#include "events/common/event_launch.h"
#include "events/common/hud.h"
#include "frontend/career.h"
#include "frontend/career_frame.h"
#include "frontend/career_pages.h"
#include "frontend/combined_events.h"
#include "frontend/menu_page.h"
#include "game/competition.h"
#include "game/game_state.h"

namespace {

// Builds the hub page, keeps its figures current and hands control on to other screens.
// Init_Atletas creates the widgets over static text buffers and fonts, then fills them through
// refresh_athlete_marks, which Loop_Atletas calls again just before it runs the career clock.
// After the clock, the loop asks the shared career frame whether a competition, a check-up, a
// message, a tab or a key calls for another screen, and returns 0 as soon as one does. End_Atletas
// has to run before the page is built again, because a new build overwrites the font pointers it
// frees.
const char* const kArchive = "manager\\matleta.dat";
constexpr int kAnchorLeft = 4, kAnchorCentre = 8;
constexpr int kBarY[ATHLETE_BARS] = {168, 182, 197, 213, 228, 242, 258, 310, 325, 341, 356, 372};
// Rows 0 to 3 are timed races and the rest are measured marks; the row < 4 tests below depend on
// that order. The sexes differ only in rows 1 and 2, matching the indices under which
// PonCompeticiones stores the 400M and 1500M minimums.
constexpr int k_events_men[ATHLETE_ROWS] = {0, 2, 14, 3, 5, 8, 7, 9, 10, 11};
constexpr int k_events_women[ATHLETE_ROWS] = {0, 1, 13, 3, 5, 8, 7, 9, 10, 11};
// Blanks events 0, 8 and 11 of the women's list, which leaves seven rows that can count as
// qualified.
constexpr bool k_women_skip[ATHLETE_ROWS] = {true, false, false, false, false, true, false, false, false, true};
constexpr int kMedalX[3] = {504, 465, 558}, kMedalY[3] = {111, 250, 184};

page_widgets g_widgets;
athletes_view g_view;
font* g_fonts[6] = {};
int g_frames = 0;
// The labels receive these buffers once, at build time. Later refreshes only rewrite the
// characters in place, so the buffers need static storage.
char g_best[ATHLETE_ROWS][12] = {};
char g_min[ATHLETE_ROWS][12] = {};
char g_medals[3][8] = {};

// Bars 0 to 6 are single attributes; bars 7 to 11 read effectiveness[0] to effectiveness[4].
float bar_source(int i) {
    switch (i) {
        case 0: return career.strength;
        case 1: return career.speed;
        case 2: return career.acceleration;
        case 3: return career.jump;
        case 4: return career.endurance;
        case 5: return career.reflexes;
        case 6: return career.fatigue;
        default: return career.effectiveness[i - 7];
    }
}

// Drops the fraction, so 57.9 shows as 57. Both range tests come before the cast, because
// converting a float outside int's range is undefined.
int percent(float v) {
    if (!(v > 0.0f)) return 0;  // NaN too
    if (v >= 100.0f) return 100;
    return static_cast<int>(v);
}

void mark_text(int row, int event, float value, char* out, size_t size) {
    if (row < 4) {
        const float ms = std::isfinite(value) ? value : 0.0f;
        // Times are held as float milliseconds. The limit of 2.0e9 keeps the cast within int32_t;
        // anything outside it is written as a zero mark. Row 2 takes the long-race format.
        race_mark_text(ms > 0.0f && ms < 2.0e9f ? static_cast<int32_t>(ms) : 0, row == 2, out, size);
    } else {
        std::snprintf(out, size, "%.2f", std::isfinite(value) ? static_cast<double>(value) : 0.0);
    }
    (void)event;
}

int medal_sum(int colour) {
    int n = 0;
    for (int e = 0; e < kEventCount; ++e) n += MiVPartida.medals[e][colour];
    return n;
}

}  // namespace

const athletes_view& athletes_widgets() { return g_view; }

// Short races show seconds and hundredths: 10850 ms gives "10.85". From one minute up, or for a
// long race, it shows minutes and seconds and drops the hundredths: 65200 ms gives "01:05".
void race_mark_text(int32_t ms, bool long_race, char* out, size_t size) {
    int32_t minutes = 0, seconds = 0, hundredths = 0;
    split_time(ms < 0 ? 0 : ms, &minutes, &seconds, &hundredths, nullptr);
    if (long_race || minutes > 0)
        std::snprintf(out, size, "%02d:%02d", static_cast<int>(minutes % 100), static_cast<int>(seconds));
    else
        std::snprintf(out, size, "%02d.%02d", static_cast<int>(seconds), static_cast<int>(hundredths));
}

void refresh_athlete_marks() {
    for (int i = 0; i < ATHLETE_BARS; ++i)
        if (g_view.bars[i]) g_view.bars[i]->set_value(percent(bar_source(i)));
    // The bars follow each call, the table only each 90th. Init_Atletas zeroes g_frames first, so
    // its own call fills the table at once.
    if (g_frames % 90 == 0) {
        const bool women = team_sex == 1;
        const int* list = women ? k_events_women : k_events_men;
        int qualified = 0;
        for (int row = 0; row < ATHLETE_ROWS; ++row) {
            if (women && k_women_skip[row]) {
                g_best[row][0] = g_min[row][0] = 0;
                if (g_view.ticks[row]) g_view.ticks[row]->set_state(ST_NORMAL);
                continue;
            }
            const int e = list[row];
            const float best = MiVPartida.best_marks[e], min = MiVPartida.min_marks[e];
            // In races lower is better and 0 means no mark, so 0 has to be ruled out before the
            // comparison or it would beat any positive minimum.
            const bool ok = row < 4 ? (best != 0.0f && best <= min) : meets_minimum(e, best, min);
            if (ok) ++qualified;
            if (g_view.ticks[row]) g_view.ticks[row]->set_state(ok ? ST_SELECTED : ST_NORMAL);
            mark_text(row, e, best, g_best[row], sizeof g_best[row]);
            mark_text(row, e, min, g_min[row], sizeof g_min[row]);
        }
        // best_qualified is a high mark kept in the career, so reopening the page does not pay
        // again. One rise pays one bonus into both pools, even when the count jumps from 3 to 5.
        if (qualified > career.best_qualified) {
            career.best_qualified = qualified;
            career.points[POOL_PLAN] += career.bonus[BONUS_ABRIRPRUEBA];
            career.points[POOL_CARE] += career.bonus[BONUS_ABRIRPRUEBA];
            debug_log("Pruebas clasificadas: %d", qualified);
        }
    }
    ++g_frames;
}

int Init_Atletas() {
    debug_log("Init_Atletas");
    g_frames = 0;
    options_slot_buttons = 3;
    begin_page("musica\\manager.mp3");
    g_screen_loop = Loop_Atletas;
    g_screen_end = End_Atletas;
    // The flag is cleared before the test, so one training session brings at most one trainer
    // message. A next_min of 0 means there is nothing to compare with.
    if (career.trained) {
        career.trained = 0;
        if (career.next_min != 0 && count_qualified_events() >= career.next_min) push_trainer_msg(2);
    }
    g_view = athletes_view{};
    {
        page_archive page(kArchive);
        pack& a = page.archive();
        g_view.background = team_sex == 1 ? "base2.bmp" : "base.bmp";
        page_picture(g_widgets, a, g_view.background, 0, 0, true);
        career_frame::build(page, career_frame::TAB_ATHLETES);
        g_fonts[0] = new font("arial10.bmp", &a, "0123456789%", 0);
        g_fonts[1] = new font("arial12.bmp", &a, "0123456789.:", 0);
        g_fonts[2] = new font("arial14.bmp", &a, k_font_table_menu, 0);
        g_fonts[3] = new font("arroyo14.bmp", &a, k_font_table_menu, 0);
        g_fonts[4] = new font("swis12.bmp", &a, k_font_table_menu, 0);
        g_fonts[5] = new font("swis16_v.bmp", &a, k_font_table_menu, 1);
        for (int i = 0; i < ATHLETE_BARS; ++i) {
            g_view.bars[i] = g_widgets.add(new bar(WS_NO_MOUSE, 115, kBarY[i], "barra.bmp", &a));
            page.tooltip(g_view.bars[i], i < 7 ? "OPC_CARACTER" : "OPC_EFECTIVI");
        }
        for (int c = 0; c < 3; ++c) {
            // The totals are written only here; the periodic refresh leaves them alone. The modulo
            // keeps the text at two digits.
            std::snprintf(g_medals[c], sizeof g_medals[c], "%02d", medal_sum(c) % 100);
            g_view.medal_text[c] = g_medals[c];
            g_view.medals[c] =
                g_widgets.add(new label(0, kMedalX[c], kMedalY[c], 64, 20, g_medals[c], g_fonts[5], kAnchorCentre, -1));
        }
        for (int row = 0; row < ATHLETE_ROWS; ++row) {
            const int y = 106 + 28 * row;
            g_best[row][0] = g_min[row][0] = 0;
            g_view.ticks[row] =
                g_widgets.add(new button(WS_NO_MOUSE | WS_DRAW_ONLY_SET, 214, y - 4, ST_SELECTED, "v.bmp", &a));
            g_view.ticks[row]->set_state(ST_NORMAL);
            page.tooltip(g_view.ticks[row], "OPC_CLASIFICADO");
            g_view.best[row] = g_widgets.add(new label(0, 336, y, 44, 18, g_best[row], g_fonts[1], kAnchorLeft, -1));
            page.tooltip(g_view.best[row], "OPC_MMINIMA");
            g_view.best_text[row] = g_best[row];
            g_view.min_text[row] = g_min[row];
            g_view.minimum[row] = g_widgets.add(new label(0, 390, y, 44, 18, g_min[row], g_fonts[1], kAnchorLeft, -1));
            page.tooltip(g_view.minimum[row], "OPC_MMAXIMA");
        }
    }
    // Needs the widgets in g_view, so it comes after the build and fills bars, ticks and marks
    // before the screen is shown.
    refresh_athlete_marks();
    GShowScreen();
    return 1;
}

int Loop_Atletas() {
    gloopmenu();
    refresh_athlete_marks();
    SuperManagerLoop();
    // A nonzero answer from one of these calls ends the frame here, so the later checks do not act
    // on a page that is being left.
    if (career_frame::competition_day()) return 0;
    if (career_frame::to_doctors()) return 0;
    if (career_frame::message(MSG_ATHLETE, Init_AtletasMsg)) return 0;
    if (medal_code >= 1 && medal_code <= 5) {
        // Copied before pay_medal_code runs, so the effectiveness goes to the event that was
        // current before the payment.
        const int event = current_event;
        raise_effectiveness(event, pay_medal_code(false));
    }
    career_frame::speed_buttons();
    if (career_frame::tabs()) return 0;
    if (career_frame::options(Init_Atletas)) return 0;
    if (career_frame::keys(Init_AtletasHelp, Init_Atletas)) return 0;
    return 1;
}

void End_Atletas() {
    end_page();
    career_frame::release();
    // The labels were built with pointers to these fonts, so the widgets go first. Nulling the
    // pointers makes a repeated call harmless to the fonts.
    g_widgets.clear();
    g_view = athletes_view{};
    for (font*& f : g_fonts) {
        delete f;
        f = nullptr;
    }
    debug_log("End_Atletas");
}

int Init_AtletasHelp() {
    debug_log("Init_AtletasHelp");
    const int r = help_popup_init(kArchive, Init_Atletas);
    g_screen_loop = Loop_AtletasHelp;
    g_screen_end = End_AtletasHelp;
    return r;
}
int Loop_AtletasHelp() { return help_popup_loop(); }
void End_AtletasHelp() { help_popup_end(); }

// Shares the help popup's loop and differs in how it is opened: message_popup works on the athlete
// stack.
int Init_AtletasMsg() {
    const int r = career_frame::message_popup(kArchive, MSG_ATHLETE, Init_Atletas);
    g_screen_loop = Loop_AtletasHelp;
    g_screen_end = End_AtletasMsg;
    return r;
}
void End_AtletasMsg() { help_popup_end(); }
