// The doctors page: the body regions as the last check-up saw them, the
// care points per region, the check-up counters and the diagnosis. A
// region in the worst state ends the career here, after its messages.
#include <cstdio>

#include "engine/core/debug_log.h"
#include "engine/draw2d/bmpfont.h"
#include "engine/draw2d/font_tables.h"
#include "engine/files/inifile.h"
#include "engine/files/pack.h"
#include "engine/menu/menu.h"
#include "engine/menu/widgets.h"
#include "frontend/career.h"
#include "frontend/career_frame.h"
#include "frontend/career_pages.h"
#include "frontend/main_menu.h"
#include "frontend/menu_page.h"

namespace {

const char* const kArchive = "manager\\mmedico.dat";
constexpr int kAnchorCentre = 8, kAnchorLeft = 4;
constexpr int kBarY[kRegions] = {119, 142, 167, 191, 217, 241, 266};
constexpr int kButtonY[kRegions] = {111, 135, 160, 184, 209, 234, 259};
// The rows: elbow, shoulder, neck, knee, ankle, foot, hip.
constexpr int kLevelCount = 5;

page_widgets g_widgets;
doctors_view g_view;
font* g_fonts[6] = {};
font* g_face = nullptr;
// Held by g_widgets like the labels and bars, so End_Medicos only sets it to null.
help* g_panel = nullptr;
char g_level_names[kLevelCount][12] = {};
char g_levels[kRegions][12] = {};
char g_points[8] = "";
// Twelve bytes hold the longest 32-bit number, -2147483648, with its terminator.
char g_since[12] = "";
char g_until[12] = "";
char g_diagnosis[HELP_TEXT_SIZE] = "";
char g_diagnoses[3][HELP_TEXT_SIZE] = {};

// A region state outside 0..4 shows as blank. A care point is worth 5 on the bar, so the 20 points
// Loop_Medicos allows per region fill it, and 7 points show as 35.
void refresh() {
    for (int r = 0; r < kRegions; ++r) {
        const int st = career.region_prev[r];
        std::snprintf(g_levels[r], sizeof g_levels[r], "%s", st >= 0 && st < kLevelCount ? g_level_names[st] : "");
        int v = static_cast<int>(career.care[r] * 5.0f);
        if (!(v > 0)) v = 0;
        if (v > 100) v = 100;
        if (g_view.care[r]) g_view.care[r]->set_value(v);
    }
    // The remainder keeps the text at two digits: 7 shows as 07 and 105 as 05.
    std::snprintf(g_points, sizeof g_points, "%02d", static_cast<int>(career.points[POOL_CARE]) % 100);
    std::snprintf(g_since, sizeof g_since, "%d", static_cast<int>(career.days_since_checkup));
    std::snprintf(g_until, sizeof g_until, "%d", static_cast<int>(career.checkup_countdown));
}

// Statuses 1 to 3 pick texts 0 to 2, and any other status empties the panel. Unlike the labels,
// whose buffers are simply rewritten, the panel is told through set_text.
void show_diagnosis(int status) {
    const char* text = status >= 1 && status <= 3 ? g_diagnoses[status - 1] : "";
    std::snprintf(g_diagnosis, sizeof g_diagnosis, "%s", text);
    if (g_panel) g_panel->set_text(g_diagnosis);
}

}  // namespace

const doctors_view& doctors_widgets() { return g_view; }

// The inner block has to come first: it loads the diagnoses that show_diagnosis needs and builds
// the shared frame while the page's archive is open. The panel's font comes from a second archive.
// The first diagnosis follows career.doctor_status, so a status set in Loop_Medicos still shows
// after a return from help or a message.
int Init_Medicos() {
    debug_log("Init_Medicos");
    begin_page("musica\\manager.mp3");
    g_screen_loop = Loop_Medicos;
    g_screen_end = End_Medicos;
    g_view = doctors_view{};
    {
        page_archive page(kArchive);
        pack& a = page.archive();
        inifile& t = page.texts();
        for (int n = 0; n < kLevelCount; ++n) {
            char key[8];
            std::snprintf(key, sizeof key, "L%d", n);
            const char* s = t.get_string("NIVELES", key);
            if (!s) debug_log("Falta el texto NIVELES %s", key);
            // Cut to the 11 characters that fit; a missing key is logged and leaves the level
            // blank.
            std::snprintf(g_level_names[n], sizeof g_level_names[n], "%.11s", s ? s : "");
        }
        for (int n = 0; n < 3; ++n) load_level_text(n + 1, t, g_diagnoses[n], sizeof g_diagnoses[n]);
        page_picture(g_widgets, a, "base.bmp", 0, 0, true);
        career_frame::build(page, career_frame::TAB_DOCTORS);
        g_fonts[0] = new font("arial14.bmp", &a, k_font_table_menu, 0);
        g_fonts[1] = new font("arroyo10.bmp", &a, k_font_table_menu, 0);
        g_fonts[2] = new font("swis24.bmp", &a, k_font_table_menu, 0);
        g_fonts[3] = new font("swis32.bmp", &a, k_font_table_menu, 0);
        g_fonts[4] = new font("swis12.bmp", &a, k_font_table_menu, 0);
        g_fonts[5] = new font("arroyo14.bmp", &a, k_font_table_menu, 0);
        for (int r = 0; r < kRegions; ++r) {
            g_view.levels[r] = g_widgets.add(new label(0, 207, 110 + 28 * r, 72, 16, g_levels[r], g_fonts[1], kAnchorLeft, -1));
            page.tooltip(g_view.levels[r], "OPC_NLESION");
            g_view.level_text[r] = g_levels[r];
            g_view.care[r] = g_widgets.add(new bar(WS_NO_MOUSE, 498, kBarY[r], "barra.bmp", &a));
            page.tooltip(g_view.care[r], "OPC_NCUIDADOS");
            g_view.minus[r] = page_icon_button(g_widgets, a, "menos.bmp", 590, kButtonY[r]);
            page.tooltip(g_view.minus[r], "OPC_BCUIDADOS");
            g_view.plus[r] = page_icon_button(g_widgets, a, "mas.bmp", 553, kButtonY[r]);
            page.tooltip(g_view.plus[r], "OPC_SCUIDADOS");
        }
        page.tooltip(g_widgets.add(new label(0, 303, 138, 90, 42, g_points, g_fonts[3], kAnchorCentre, -1)),
                     "OPC_PCUIDADOS");
        page.tooltip(g_widgets.add(new label(0, 302, 212, 90, 26, g_since, g_fonts[2], kAnchorCentre, -1)),
                     "OPC_DPASADOS");
        page.tooltip(g_widgets.add(new label(0, 302, 266, 90, 26, g_until, g_fonts[2], kAnchorCentre, -1)),
                     "OPC_DQUEDAN");
    }
    pack base("manager\\base.dat");
    g_face = new font("fnt.bmp", &base, k_font_table_tooltip, 1);
    g_panel = g_widgets.add(new help(0, 27, 337, 452, 49, g_diagnosis, g_face));
    show_diagnosis(career.doctor_status);
    g_view.diagnosis = g_diagnosis;
    g_view.points = g_points;
    refresh();
    GShowScreen();
    return 1;
}

// The order decides what wins: fatigue, then a competition day, waiting messages, the end of the
// career, and only then the player's clicks. Each change of screen returns 0 at once, so nothing
// further down can replace the screen chosen.
int Loop_Medicos() {
    gloopmenu();
    SuperManagerLoop();
    if (career.fatigue >= 75.0f) {
        // From 75 upwards the status is set on every pass, but the text is switched only when
        // fatigue_warning is set, which is used up here.
        if (fatigue_warning) {
            fatigue_warning = 0;
            show_diagnosis(3);
        }
        career.doctor_status = 3;
    }
    if (career_frame::competition_day()) return 0;
    refresh();
    // This is also false during a window transition with messages still waiting, so the test below
    // must ask for the stack again before it ends the career.
    if (career_frame::message(MSG_DOCTOR, Init_MedicosMsg)) return 0;
    // The career ends here, once its last messages have been shown.
    if (career.to_doctors && !career_frame::stack_waiting(MSG_DOCTOR)) {
        career.to_doctors = 0;
        debug_log("Carrera terminada: lesion grave");
        g_screen_init = Init_MainMenu;
        return 0;
    }
    career_frame::speed_buttons();
    if (career_frame::tabs()) return 0;
    bool changed = false;
    for (int r = 0; r < kRegions; ++r) {
        float& pool = career.points[POOL_CARE];
        // Points move one at a time between pool and region: with 5 in the pool and 2 on the
        // region, plus leaves 4 and 3.
        if (clicked(g_view.plus[r]) && career.care[r] < 20.0f && pool > 0.0f) {
            career.care[r] += 1.0f;
            pool -= 1.0f;
            changed = true;
        }
        // A point goes back only while the pool is below career.points[CAP_CARE].
        if (clicked(g_view.minus[r]) && career.care[r] > 0.0f && pool < career.points[CAP_CARE]) {
            career.care[r] -= 1.0f;
            pool += 1.0f;
            changed = true;
        }
    }
    if (changed) refresh();
    if (career_frame::options(Init_Medicos)) return 0;
    if (career_frame::keys(Init_MedicosHelp, Init_Medicos)) return 0;
    return 1;
}

// The frame keeps its own widgets and font, so it is released separately. The page's widgets go
// before the fonts they were built with.
void End_Medicos() {
    end_page();
    career_frame::release();
    g_widgets.clear();
    g_panel = nullptr;
    g_view = doctors_view{};
    for (font*& f : g_fonts) {
        delete f;
        f = nullptr;
    }
    delete g_face;
    g_face = nullptr;
    debug_log("End_Medicos");
}

int Init_MedicosHelp() {
    debug_log("Init_MedicosHelp");
    const int r = help_popup_init(kArchive, Init_Medicos);
    g_screen_loop = Loop_MedicosHelp;
    g_screen_end = End_MedicosHelp;
    return r;
}
int Loop_MedicosHelp() { return help_popup_loop(); }
void End_MedicosHelp() { help_popup_end(); }

// Each popup takes one message off the doctor's stack; back on the page, Loop_Medicos opens the
// next until the stack is empty. The loop function is shared with the help popup.
int Init_MedicosMsg() {
    const int r = career_frame::message_popup(kArchive, MSG_DOCTOR, Init_Medicos);
    g_screen_loop = Loop_MedicosHelp;
    g_screen_end = End_MedicosMsg;
    return r;
}
void End_MedicosMsg() { help_popup_end(); }
