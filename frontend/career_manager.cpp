// The manager page: the season's calendar month by month, the entry
// toggles, the advice on the qualification, and the competition day.
#include <cstdio>
#include <cstring>

#include "engine/core/debug_log.h"
#include "engine/draw2d/bmpfont.h"
#include "engine/draw2d/font_tables.h"
#include "engine/files/inifile.h"
#include "engine/files/pack.h"
#include "engine/menu/menu.h"
#include "engine/menu/widgets.h"
#include "events/common/venue.h"
#include "frontend/career.h"
#include "frontend/career_frame.h"
#include "frontend/career_pages.h"
#include "frontend/combined_events.h"
#include "frontend/menu_page.h"

namespace {

const char* const kArchive = "manager\\mmanager.dat";
constexpr int kAnchorLeft = 4, kAnchorCentre = 8;
constexpr int kMonthX[12] = {126, 164, 201, 237, 276, 313, 351, 388, 425, 462, 500, 538};
constexpr int kMonthY = 127;
constexpr int kRowY[4] = {179, 201, 223, 244};
// The index is the month state that refresh_manager_calendar works out: 0 the month shown, 1 a
// month with an entered event, 2 a month with no events. State 3 has no picture here.
constexpr const char* kLooks[3] = {"menu.bmp", "vr.bmp", "x.bmp"};
constexpr const char* kLevels[3] = {"C", "B", "A"};

page_widgets g_widgets;
manager_view g_view;
// The page owns these fonts and the two pointers after them. The labels are built on them, so
// End_Manager clears the widgets before it deletes any font.
font* g_fonts[7] = {};
font* g_face = nullptr;  // the advice's tooltip font
help* g_advice_panel = nullptr;
inifile* g_texts = nullptr;
pack* g_pack = nullptr;
int g_cell_w = 36, g_cell_h = 24;
int g_calls = 0;
int32_t g_nothing = 0;  // the toggle of an empty slot
char g_format[HELP_TEXT_SIZE] = "";
char g_advice[HELP_TEXT_SIZE] = "";
char g_month[32] = "";
char g_dates[4][16] = {};
char g_names[4][32] = {};
char g_levels[4][4] = {};

// Falls back to month 0 when the stored month is out of range, so the result can index the
// calendar arrays directly.
int shown() { return career.shown_month >= 0 && career.shown_month < kMonths ? career.shown_month : 0; }

// Turns a display slot into an index into the month's entries, or -1 for a slot that is empty or
// holds a number out of range. Callers must test for -1 before indexing.
int32_t slot_entry(int m, int s) {
    const int32_t c = career.month_slots[m][s];
    return c >= 0 && c < kMonthEntries ? c : -1;
}

void update_advice() {
    const char* w = g_texts ? g_texts->get_string("GLOBAL", "NEGACION") : nullptr;
    // With nothing required the count is skipped, as manager_advice then leaves the text empty
    // whatever q is.
    const int q = career.next_min == 0 ? 0 : count_qualified_events();
    manager_advice(q, career.next_min, career.days_to_next, g_format, w ? w : "", g_advice, sizeof g_advice);
    if (g_advice_panel) g_advice_panel->set_text(g_advice);
}

}  // namespace

const manager_view& manager_widgets() { return g_view; }

void load_level_text(int n, inifile& texts, char* out, size_t size) {
    if (!out || size == 0) return;
    // Emptied before the test on n, so that n = 0 leaves a valid empty string. For n = 1 the
    // section read is "E1".
    out[0] = 0;
    if (n == 0) return;
    char section[16];
    std::snprintf(section, sizeof section, "E%d", n);
    join_ini_lines(texts, section, out, size);
}

// The format comes from a text file, so it is walked by hand instead of being passed to printf,
// where a stray sequence would read arguments that are not there. With r = 5 and q = 3, "%d, %d%%"
// becomes "5, 3%".
void fill_advice(const char* format, int r, int q, const char* word, char* out, size_t size) {
    if (!out || size == 0) return;
    size_t len = 0;
    int ints = 0;
    bool word_used = false;
    auto put = [&](const char* s, size_t n) {
        // Drops whatever does not fit and keeps one byte back, so the terminator written at the
        // end has room even when the text is cut.
        for (size_t i = 0; i < n && len + 1 < size; ++i) out[len++] = s[i];
    };
    for (const char* p = format ? format : ""; *p;) {
        if (p[0] == '%' && p[1] == '%') {
            put("%", 1);
            p += 2;
        } else if (p[0] == '%' && p[1] == 'd' && ints < 2) {
            char num[16];
            const int n = std::snprintf(num, sizeof num, "%d", ints == 0 ? r : q);
            put(num, static_cast<size_t>(n));
            ++ints;
            p += 2;
        } else if (p[0] == '%' && p[1] == 's' && !word_used) {
            put(word ? word : "", word ? std::strlen(word) : 0);
            word_used = true;
            p += 2;
        } else {
            // Unmatched text is copied one character at a time. A third "%d" therefore comes out
            // as "%d", and a lone "%" at the end is copied without stepping over the terminator.
            put(p, 1);
            ++p;
        }
    }
    out[len] = 0;
}

void manager_advice(int q, int r, int days_to_next, const char* format, const char* word, char* out, size_t size) {
    if (!out || size == 0) return;
    out[0] = 0;
    if (r == 0) return;
    // Whole weeks are compared with missing events: with q = 3 and r = 5, 13 days give 1 < 2 and
    // the word appears, while 14 days give 2 < 2 and it does not. Note that fill_advice takes r
    // before q.
    const bool late = q < r && days_to_next / 7 < r - q;
    fill_advice(format, r, q, late ? word : "", out, size);
}

// Rewrites the buffers the labels were built on and rebinds the toggles. Init_Manager calls it
// once when all widgets exist, then Loop_Manager on each frame, so a change of month or of entries
// needs no other notice.
void refresh_manager_calendar() {
    const int sm = shown();
    std::snprintf(g_month, sizeof g_month, "%s", career.month_names[sm]);
    for (int s = 0; s < kMonthSlots; ++s) {
        const int32_t c = slot_entry(sm, s);
        g_nothing = 0;
        button* t = g_view.toggles[s];
        if (!t) continue;
        // The toggle is bound to the entry itself, so it has to be pointed anew whenever the shown
        // month changes. An empty slot gets the dummy, cleared above, and ignores the mouse.
        t->set_toggle(c >= 0 ? &career.entered[sm][c] : &g_nothing);
        t->style = c >= 0 ? WS_DRAW_ONLY_SET : (WS_DRAW_ONLY_SET | WS_NO_MOUSE);
    }
    for (int m = 0; m < kMonths; ++m) {
        // 3 stands for a month that has events but none entered; the slot scan below lowers it to
        // 1 at the first entered one it finds.
        int st = m == sm ? 0 : 3;
        if (st == 3)
            for (int s = 0; s < kMonthSlots; ++s) {
                const int32_t c = slot_entry(m, s);
                if (c >= 0 && career.entered[m][c]) st = 1;
            }
        // Tested last so that it wins even over the month shown. Loop_Manager relies on this to
        // notice that it is showing an empty month.
        if (career.month_count[m] == 0) st = 2;
        g_view.month_state[m] = st;
        for (int look = 0; look < 3; ++look)
            if (g_view.months[m][look]) g_view.months[m][look]->set_state(st);
    }
    for (int s = 0; s < kMonthSlots; ++s) {
        const int32_t c = slot_entry(sm, s);
        if (c < 0) {
            g_dates[s][0] = g_names[s][0] = g_levels[s][0] = 0;
            continue;
        }
        const calendar_entry& e = career.calendar[sm][c];
        // The remainders keep each part to two digits, so the text fits its buffer: day 5, month
        // 3, year 2001 gives "5/03/01".
        std::snprintf(g_dates[s], sizeof g_dates[s], "%d/%02d/%02d", static_cast<int>(e.day % 100),
                      static_cast<int>(e.month % 100), static_cast<int>(e.year % 100));
        // The precision stops the read after 31 characters, so a name that fills its field without
        // a terminator is not overrun.
        std::snprintf(g_names[s], sizeof g_names[s], "%.31s", e.name);
        std::snprintf(g_levels[s], sizeof g_levels[s], "%s", e.klass >= 0 && e.klass <= 2 ? kLevels[e.klass] : "");
    }
    // The advice is renewed on the first call and then on every tenth, which spares the event
    // count and the text lookup on the frames between. Init_Manager zeroes the counter so that the
    // panel is filled at once.
    if (g_calls++ % 10 == 0) update_advice();
}

int Init_Manager() {
    debug_log("Init_Manager");
    begin_page("musica\\manager.mp3");
    g_screen_loop = Loop_Manager;
    g_screen_end = End_Manager;
    g_view = manager_view{};
    g_calls = 0;
    g_advice[0] = 0;
    // The language file stays open while the page runs: the advice reads its
    // word again.
    g_pack = new pack(kArchive);
    g_texts = new inifile("spanish.ini", g_pack);
    {
        page_archive page(kArchive);
        pack& a = page.archive();
        page_picture(g_widgets, a, "base.bmp", 0, 0, true);
        career_frame::build(page, career_frame::TAB_MANAGER);
        g_fonts[0] = new font("arial14.bmp", &a, "0123456789", 0);
        g_fonts[1] = new font("arial14v.bmp", &a, "0123456789/", 0);
        g_fonts[2] = new font("arialn14.bmp", &a, k_font_table_menu, 0);
        g_fonts[3] = new font("swis.bmp", &a, "01234ABCDE", 0);
        g_fonts[4] = new font("swis9.bmp", &a, k_font_table_menu, 0);
        g_fonts[5] = new font("arroyo14.bmp", &a, k_font_table_menu, 0);
        g_fonts[6] = new font("swis12.bmp", &a, k_font_table_menu, 0);
        for (int m = 0; m < kMonths; ++m)
            for (int look = 0; look < 3; ++look) {
                // The three looks lie on top of each other and ignore the mouse; Loop_Manager
                // finds the clicked month from the coordinates instead.
                button* b = g_widgets.add(
                    new button(WS_NO_MOUSE | WS_DRAW_ONLY_SET, kMonthX[m], kMonthY, look, kLooks[look], &a));
                page.tooltip(b, "OPC_MES");
                g_view.months[m][look] = b;
                if (m == 0 && look == 0) {
                    // The click area follows the size of the first cell's picture; the values set
                    // at the top are only defaults.
                    g_cell_w = b->x1 - b->x0;
                    g_cell_h = b->y1 - b->y0;
                }
            }
        g_widgets.add(new label(0, 18, 207, 80, 23, g_month, g_fonts[5], kAnchorCentre, -1));
        for (int s = 0; s < kMonthSlots; ++s) {
            const int y = kRowY[s];
            g_view.date_text[s] = g_dates[s];
            g_view.name_text[s] = g_names[s];
            g_view.level_text[s] = g_levels[s];
            g_view.dates[s] = g_widgets.add(new label(0, 137, y, 80, 16, g_dates[s], g_fonts[1], kAnchorLeft, -1));
            page.tooltip(g_view.dates[s], "OPC_FECHA");
            g_view.names[s] = g_widgets.add(new label(0, 226, y - 2, 263, 16, g_names[s], g_fonts[2], kAnchorLeft, -1));
            page.tooltip(g_view.names[s], "OPC_NOMBRE");
            g_view.levels[s] = g_widgets.add(new label(0, 514, y, 23, 16, g_levels[s], g_fonts[3], kAnchorCentre, -1));
            page.tooltip(g_view.levels[s], "OPC_NIVEL");
            g_view.toggles[s] = g_widgets.add(new button(WS_DRAW_ONLY_SET, 584, y, ST_PRESSED, "va.bmp", &a));
            page.tooltip(g_view.toggles[s], "OPC_PRESENTAR");
        }
        // Must be loaded before the refresh at the end of this function, which composes the first
        // advice from it.
        load_level_text(1, page.texts(), g_format, sizeof g_format);
    }
    pack base("manager\\base.dat");
    g_face = new font("fnt.bmp", &base, k_font_table_tooltip, 1);
    g_advice_panel = g_widgets.add(new help(0, 25, 307, 450, 70, g_advice, g_face));
    g_view.advice = g_advice;
    g_view.month_name = g_month;
    refresh_manager_calendar();
    GShowScreen();
    return 1;
}

int Loop_Manager() {
    gloopmenu();
    SuperManagerLoop();
    refresh_manager_calendar();
    if (career_frame::message(MSG_MANAGER, Init_ManagerMsg)) return 0;
    // A waiting message goes first, even while the curtain wipe still holds its popup back. The
    // flag stays set meanwhile, so the competition starts once the stack is empty.
    if (career.competition_day && !career_frame::stack_waiting(MSG_MANAGER)) {
        career.competition_day = 0;
        career.fatigue += career.fatigue_step[FATIGUE_COMPETITION];
        pon_equipamiento(career.next_class > 1 ? 1 : 0);
        g_screen_init = Init_Competicion;
        return 0;
    }
    if (career_frame::to_doctors()) return 0;
    if (mouse_pressed_now()) {
        for (int m = 0; m < kMonths; ++m) {
            // The right and bottom edges are excluded. With a cell 36 wide, month 0 takes x from
            // 126 to 161, and month 1 starts at 164.
            const bool inside = g_mouse_x >= kMonthX[m] && g_mouse_x < kMonthX[m] + g_cell_w && g_mouse_y >= kMonthY &&
                                g_mouse_y < kMonthY + g_cell_h;
            if (inside && g_view.month_state[m] != 2) career.shown_month = m;
        }
    }
    career_frame::speed_buttons();
    if (career_frame::tabs()) return 0;
    if (career_frame::options(Init_Manager)) return 0;
    if (career_frame::keys(Init_ManagerHelp, Init_Manager)) return 0;
    // Moves on to the next month that has events, wrapping from December to January. If every
    // month is empty the loop runs out and the shown month stays as it was.
    if (g_view.month_state[shown()] == 2) {
        int m = shown();
        for (int i = 0; i < kMonths; ++i) {
            m = (m + 1) % kMonths;
            if (career.month_count[m] != 0) {
                career.shown_month = m;
                break;
            }
        }
    }
    return 1;
}

void End_Manager() {
    end_page();
    career_frame::release();
    // Goes before the fonts, since labels and advice panel were built on them. The view and the
    // panel pointer only borrow these widgets and are reset with them.
    g_widgets.clear();
    g_advice_panel = nullptr;
    g_view = manager_view{};
    for (font*& f : g_fonts) {
        delete f;
        f = nullptr;
    }
    delete g_face;
    g_face = nullptr;
    // The text file was opened from the pack, so it is deleted first.
    delete g_texts;
    g_texts = nullptr;
    delete g_pack;
    g_pack = nullptr;
    debug_log("End_Manager");
}

int Init_ManagerHelp() {
    debug_log("Init_ManagerHelp");
    const int r = help_popup_init(kArchive, Init_Manager);
    // Set after the call so that these are the handlers in force, whatever the shared popup code
    // stored.
    g_screen_loop = Loop_ManagerHelp;
    g_screen_end = End_ManagerHelp;
    return r;
}
int Loop_ManagerHelp() { return help_popup_loop(); }
void End_ManagerHelp() { help_popup_end(); }

// One visit shows one code. Closing it runs Init_Manager again, and Loop_Manager opens the next
// popup if the stack still holds something.
int Init_ManagerMsg() {
    const int r = career_frame::message_popup(kArchive, MSG_MANAGER, Init_Manager);
    g_screen_loop = Loop_ManagerHelp;
    g_screen_end = End_ManagerMsg;
    return r;
}
void End_ManagerMsg() { help_popup_end(); }
