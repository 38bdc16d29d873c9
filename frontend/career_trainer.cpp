// The trainer page: the training plan over seven bars, the peak window
// dragged on the time bar between the last and the next competition, and a
// button per combined event that runs a training attempt.
#include <cstdio>

#include "engine/core/debug_log.h"
#include "engine/draw2d/bmpfont.h"
#include "engine/draw2d/font_tables.h"
#include "engine/files/pack.h"
#include "engine/menu/menu.h"
#include "engine/menu/widgets.h"
#include "events/common/event_launch.h"
#include "events/common/venue.h"
#include "frontend/career.h"
#include "frontend/career_frame.h"
#include "frontend/career_pages.h"
#include "frontend/menu_page.h"
#include "game/competition.h"
#include "game/game_state.h"

// Set when an event button is clicked and consumed by End_Entrenador, which then launches the
// event after the page has been freed.
int32_t training_chosen = 0;
// Init_Entrenador does not reset this, so on a new visit the arrow glides on from its last place.
int32_t today_marker_pos = 0;

namespace {

const char* const kArchive = "manager\\mentrena.dat";
constexpr int kAnchorCentre = 8;
constexpr int kBarY[kPlanRows] = {119, 142, 167, 191, 217, 241, 266};
constexpr int kButtonY[kPlanRows] = {111, 135, 160, 184, 209, 234, 259};
// The time bar runs from x 54 to 430, one pixel per unit of the stored peak limits, which gives
// them a range of 0 to 376. The two markers stay at least 11 apart.
constexpr int kLeft = 54, kRight = 430, kGap = 11, kMarkerY = 335, kArrowY = 357;

struct event_button {
    int x, y;
    const char* men;
    int men_event;
    const char* women;  // null: men only
    int women_event;
};
// Each row pairs the men's and women's event at one place on the page. The -1 beside a null
// picture is not read, because Init_Entrenador skips that button.
constexpr event_button kButtons[10] = {
    {22, 188, "100m.bmp", 0, "200m.bmp", 1},         {22, 215, "400m.bmp", 2, "100mv.bmp", 3},
    {22, 239, "110mv.bmp", 3, nullptr, -1},          {118, 188, "1500m.bmp", 14, "800m.bmp", 13},
    {213, 188, "jabalina.bmp", 10, "jabalina.bmp", 10}, {213, 215, "peso.bmp", 9, "peso.bmp", 9},
    {213, 239, "disco.bmp", 11, nullptr, -1},        {309, 188, "longitud.bmp", 5, "longitud.bmp", 5},
    {309, 215, "altura.bmp", 7, "altura.bmp", 7},    {309, 239, "pertiga.bmp", 8, nullptr, -1},
};

page_widgets g_widgets;
trainer_view g_view;
font* g_fonts[4] = {};
char g_points[8] = "";
char g_since[12] = "";
char g_until[12] = "";
int g_drag_y = 0;

void refresh() {
    for (int r = 0; r < kPlanRows; ++r) {
        // A row holds up to 20 points and the bar shows percent, so 13 points give 65. Values
        // outside the range are pinned to the ends of the bar.
        int v = static_cast<int>(career.plan[r] * 5.0f);
        if (!(v > 0)) v = 0;
        if (v > 100) v = 100;
        if (g_view.plan[r]) g_view.plan[r]->set_value(v);
    }
    // Two digits with a leading zero, so 7 points read "07".
    std::snprintf(g_points, sizeof g_points, "%02d", static_cast<int>(career.points[POOL_PLAN]) % 100);
    int since = days_between(career.last_date, career.today);
    if (since < 0) since = 0;
    std::snprintf(g_since, sizeof g_since, "%d", since);
    std::snprintf(g_until, sizeof g_until, "%d", static_cast<int>(career.days_to_next));
}

int clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Moves one end of the peak window along the bar. The caller passes the other marker's flag as
// well, so that one press cannot pick up both when they are close together.
void drag(button* marker, bool& dragging, bool other_dragging, bool start) {
    if (!marker) return;
    if (!dragging && !other_dragging && clicked(marker)) {
        dragging = true;
        g_drag_y = g_mouse_y;
    }
    if (!dragging) return;
    // Release is tested before the move, so the marker stays where the last frame with the button
    // down left it.
    if (g_mouse_buttons == 0) {
        dragging = false;
        return;
    }
    const int start_x = g_view.start->x, end_x = g_view.end->x;
    // Each marker is held by the other one: with the end at x 200, the start can go no further
    // than 189.
    const int x = start ? clamp(g_mouse_x, kLeft, end_x - kGap) : clamp(g_mouse_x, start_x + kGap, kRight);
    marker->move(x, kMarkerY);
    // Puts the pointer back at the height of the press, so the drag runs only sideways.
    g_mouse_y = g_drag_y;
    if (start)
        career.peak_low = x - kLeft;
    else
        career.peak_high = x - kLeft;
}

// Places the arrow in proportion to the days gone by between the two competitions. Without a next
// date, or with no days between the two, it rests at the left end and the smoothed position is
// left alone.
void place_today() {
    const int32_t span = days_between(career.last_date, career.next_date);
    const bool ahead = career.next_date[0] != 0 || career.next_date[1] != 0 || career.next_date[2] != 0;
    int x = kLeft;
    if (ahead && span > 0) {
        // Widened to 64 bits so the products cannot overflow. Ten days into a span of 50 give 10 *
        // 375 / 50 = 75.
        const int64_t raw = static_cast<int64_t>(days_between(career.last_date, career.today)) * 375 / span;
        // Each call goes a quarter of the way to the target: for 75 the position runs 0, 18, 32
        // and so on. Rounding down stops it at 72 when it comes from the left.
        today_marker_pos = static_cast<int32_t>((raw + 3 * static_cast<int64_t>(today_marker_pos)) >> 2);
        x = kLeft + today_marker_pos;
    }
    if (g_view.today && g_view.today->x != x) g_view.today->move(x, kArrowY);
}

void set_gauge() {
    if (!g_view.window || !g_view.start || !g_view.end) return;
    // The first value is measured from the left and the second from the right, both in percent.
    // Markers at the two ends, 54 and 430, give 1 and 2.
    g_view.window->set_values((g_view.start->x - 50) * 100 / 386, 100 - (g_view.end->x - 50) * 100 / 386);
}

}  // namespace

const trainer_view& trainer_widgets() { return g_view; }

int Init_Entrenador() {
    debug_log("Init_Entrenador");
    training_chosen = 0;
    begin_page("musica\\manager.mp3");
    g_screen_loop = Loop_Entrenador;
    g_screen_end = End_Entrenador;
    g_view = trainer_view{};
    {
        page_archive page(kArchive);
        pack& a = page.archive();
        const bool women = team_sex == 1;
        g_view.background = women ? "base2.bmp" : "base.bmp";
        page_picture(g_widgets, a, g_view.background, 0, 0, true);
        career_frame::build(page, career_frame::TAB_TRAINER);
        g_fonts[0] = new font("arial14.bmp", &a, k_font_table_menu, 0);
        g_fonts[1] = new font("swis32.bmp", &a, k_font_table_menu, 0);
        g_fonts[2] = new font("swis12.bmp", &a, k_font_table_menu, 0);
        g_fonts[3] = new font("arroyo14.bmp", &a, k_font_table_menu, 0);
        for (int r = 0; r < kPlanRows; ++r) {
            g_view.plan[r] = g_widgets.add(new bar(WS_NO_MOUSE, 498, kBarY[r], "barra.bmp", &a));
            page.tooltip(g_view.plan[r], "OPC_NPLANIFICA");
            g_view.minus[r] = page_icon_button(g_widgets, a, "menos.bmp", 590, kButtonY[r]);
            page.tooltip(g_view.minus[r], "OPC_BPLANIFICA");
            g_view.plus[r] = page_icon_button(g_widgets, a, "mas.bmp", 553, kButtonY[r]);
            page.tooltip(g_view.plus[r], "OPC_SPLANIFICA");
        }
        page.tooltip(g_widgets.add(new label(0, 315, 130, 90, 42, g_points, g_fonts[1], kAnchorCentre, -1)),
                     "OPC_PPLANIFICA");
        page.tooltip(g_widgets.add(new label(0, 216, 96, 90, 26, g_since, g_fonts[0], kAnchorCentre, -1)),
                     "OPC_DPASADOS");
        page.tooltip(g_widgets.add(new label(0, 216, 149, 90, 26, g_until, g_fonts[0], kAnchorCentre, -1)),
                     "OPC_DQUEDAN");
        for (const event_button& b : kButtons) {
            const char* file = women ? b.women : b.men;
            // Men-only events leave no hole: events and event_of are filled side by side, so the
            // loop can use one index for both. Men get ten buttons and women seven.
            if (!file) continue;
            button* w = page_icon_button(g_widgets, a, file, b.x, b.y);
            if (b.y != 239) page.tooltip(w, "OPC_COMPETIR");
            g_view.event_of[g_view.event_count] = women ? b.women_event : b.men_event;
            g_view.events[g_view.event_count++] = w;
        }
        g_view.window = g_widgets.add(new gauge(0, kLeft, 336, 386, 11));
        g_view.window->set_colors(0x00FF00, 0x00FF00);
        // Makes room for the gap before placing the end marker. Stored limits of 370 and 372 are
        // shown as 365 and 376; the career keeps its own values until a marker is dragged.
        const int low = clamp(career.peak_low, 0, kRight - kLeft - kGap);
        const int high = clamp(career.peak_high, low + kGap, kRight - kLeft);
        g_view.start = g_widgets.add(new button(0, kLeft + low, kMarkerY, ST_NORMAL, "maneja.bmp", &a));
        g_view.start->share_image(ST_HOVER, ST_NORMAL);
        g_view.start->share_image(ST_PRESSED, ST_NORMAL);
        page.tooltip(g_view.start, "OPC_VARIAI");
        g_view.end = g_widgets.add(new button(0, kLeft + high, kMarkerY, ST_NORMAL, "maneja.bmp", &a));
        g_view.end->share_image(ST_HOVER, ST_NORMAL);
        g_view.end->share_image(ST_PRESSED, ST_NORMAL);
        page.tooltip(g_view.end, "OPC_VARIAF");
        g_view.today = page_picture(g_widgets, a, "flecha.bmp", kLeft, kArrowY, false);
    }
    g_view.points = g_points;
    // These three calls need the widgets built above; they give the page its right values before
    // it is first shown.
    refresh();
    place_today();
    set_gauge();
    GShowScreen();
    return 1;
}

int Loop_Entrenador() {
    gloopmenu();
    SuperManagerLoop();
    refresh();
    // The checks that leave the page come before its own input, so a click in the same frame is
    // dropped when one of them fires.
    if (career_frame::competition_day()) return 0;
    if (career_frame::to_doctors()) return 0;
    if (career_frame::message(MSG_TRAINER, Init_EntrenadorMsg)) return 0;
    career_frame::speed_buttons();
    for (int i = 0; i < g_view.event_count; ++i) {
        if (!clicked(g_view.events[i])) continue;
        // Only notes the choice and leaves. End_Entrenador reads both values and decides which
        // screen really follows.
        current_event = g_view.event_of[i];
        training_chosen = 1;
        g_screen_init = Init_Atletas;
        return 0;
    }
    // The start goes first and sets its flag, which the second call then sees, so the end marker
    // does not answer the same press.
    drag(g_view.start, g_view.drag_start, g_view.drag_end, true);
    drag(g_view.end, g_view.drag_end, g_view.drag_start, false);
    place_today();
    set_gauge();
    if (career_frame::tabs()) return 0;
    bool changed = false;
    for (int r = 0; r < kPlanRows; ++r) {
        // A reference, so each row sees what the rows before it took or gave back in this frame. A
        // click moves one point between pool and row and leaves their sum unchanged.
        float& pool = career.points[POOL_PLAN];
        if (clicked(g_view.plus[r]) && career.plan[r] < 20.0f && pool > 0.0f) {
            career.plan[r] += 1.0f;
            pool -= 1.0f;
            changed = true;
        }
        // A full pool refuses the point, so the row keeps it and nothing is lost above the cap.
        if (clicked(g_view.minus[r]) && career.plan[r] > 0.0f && pool < career.points[CAP_PLAN]) {
            career.plan[r] -= 1.0f;
            pool += 1.0f;
            changed = true;
        }
    }
    if (changed) refresh();
    if (career_frame::options(Init_Entrenador)) return 0;
    if (career_frame::keys(Init_EntrenadorHelp, Init_Entrenador)) return 0;
    return 1;
}

void End_Entrenador() {
    end_page();
    career_frame::release();
    g_widgets.clear();
    g_view = trainer_view{};
    for (font*& f : g_fonts) {
        delete f;
        f = nullptr;
    }
    debug_log("End_Entrenador");
    // Any other way out has already chosen its next screen, so there is nothing more to do.
    if (!training_chosen) return;
    training_chosen = 0;
    if (!event_available(current_event)) {
        debug_log("Entrenamiento: la prueba %d no esta en el juego", current_event);
        // Back to this page before any fatigue is added or the training is marked as done.
        g_screen_init = Init_Entrenador;
        return;
    }
    event_mode = 0;
    // Init_Atletas is handed over as the screen to follow the attempt, so a training event skips
    // the combined standings.
    pon_prueba(Init_Atletas);
    career.fatigue += career.fatigue_step[FATIGUE_TRAINING];
    pon_equipamiento(2);
    career.trained = 1;
}

int Init_EntrenadorHelp() {
    debug_log("Init_EntrenadorHelp");
    const int r = help_popup_init(kArchive, Init_Entrenador);
    // Assigned after the shared popup has been set up, so its loop and end are the trainer's own.
    g_screen_loop = Loop_EntrenadorHelp;
    g_screen_end = End_EntrenadorHelp;
    return r;
}
int Loop_EntrenadorHelp() { return help_popup_loop(); }
void End_EntrenadorHelp() { help_popup_end(); }

// Takes one code off the trainer's stack; the page comes back through Init_Entrenador and opens
// the next popup if codes remain.
int Init_EntrenadorMsg() {
    const int r = career_frame::message_popup(kArchive, MSG_TRAINER, Init_Entrenador);
    g_screen_loop = Loop_EntrenadorHelp;
    g_screen_end = End_EntrenadorMsg;
    return r;
}
void End_EntrenadorMsg() { help_popup_end(); }
