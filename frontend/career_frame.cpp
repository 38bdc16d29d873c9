/*
 * Supplies what the career pages share: dates, message counters, clock speed buttons, tabs,
 * options, keys and message popups. A page's Init calls build() while its archive is open, its
 * Loop polls the functions that return bool, and its End calls release(). A true result means
 * g_screen_init already names another screen and the page must return 0; stack_waiting() is the
 * exception and only reports. Widgets and font are single instances, so one page at a time can
 * have the frame.
 */
#include "frontend/career_frame.h"

#include <cstdio>

#include "engine/core/debug_log.h"
#include "engine/draw2d/bmpfont.h"
#include "engine/draw2d/font_tables.h"
#include "engine/files/inifile.h"
#include "engine/files/pack.h"
#include "engine/menu/menu.h"
#include "engine/menu/widgets.h"
#include "engine/menu/window.h"
#include "frontend/career.h"
#include "frontend/career_pages.h"
#include "frontend/main_menu.h"
#include "frontend/menu_page.h"

namespace career_frame {

namespace {

constexpr int kAnchorCentre = 8;
constexpr int kTabX[TAB_COUNT] = {85, 175, 265, 355};
constexpr const char* kTabTips[TAB_COUNT] = {"OPC_ATLETA", "OPC_MEDICO", "OPC_ENTRENADOR", "OPC_MANAGER"};
constexpr int kSpeedX[3] = {512, 546, 583};
constexpr int kDateX[3] = {517, 549, 581};

page_widgets g_widgets;
view g_view;
font* g_font = nullptr;

screen_init_fn tab_page(int tab) {
    switch (tab) {
        case TAB_ATHLETES: return Init_Atletas;
        case TAB_DOCTORS: return Init_Medicos;
        case TAB_TRAINER: return Init_Entrenador;
        default: return Init_Manager;
    }
}

bool leave(screen_init_fn next) {
    g_screen_init = next;
    return true;
}

int32_t* stack_top(int stack) {
    switch (stack) {
        case MSG_ATHLETE: return &athlete_msgs_count;
        case MSG_DOCTOR: return &doctor_msgs_top;
        case MSG_TRAINER: return &trainer_msgs_top;
        case MSG_MANAGER: return &manager_msgs_top;
        default: return nullptr;
    }
}

// Indexed by stack number, so the order must follow the MSG_ constants. message_popup reads it
// only after stack_top has recognised the stack.
constexpr const char* kAdviser[4] = {"athlete", "doctor", "trainer", "manager"};

}  // namespace

const view& widgets() { return g_view; }

// g_font is overwritten without a delete, so release() must come between two builds. The entry of
// own_tab stays null in g_view.tabs, and tabs() passes it to clicked() like the others.
void build(page_archive& page, int own_tab) {
    g_view = view{};
    pack& a = page.archive();
    g_font = new font("swis12.bmp", &a, k_font_table_menu, 0);
    g_view.options = page_icon_button(g_widgets, a, "ico1.bmp", 411, 421);
    page.tooltip(g_view.options, "OPC_AYUDA");
    for (int i = 0; i < 4; ++i)
        g_view.counters[i] =
            g_widgets.add(new label(0, 76 + 90 * i, 424, 30, 17, career.count_text[i], g_font, kAnchorCentre, -1));
    for (int i = 0; i < 3; ++i) {
        g_view.today[i] =
            g_widgets.add(new label(0, kDateX[i], 367, 30, 14, career.today_text[i], g_font, kAnchorCentre, -1));
        g_view.next[i] =
            g_widgets.add(new label(0, kDateX[i], 406, 30, 14, career.next_text[i], g_font, kAnchorCentre, -1));
    }
    g_view.next_name = g_widgets.add(new label(0, 430, 0, 200, 19, career.next_name, g_font, kAnchorCentre, -1));
    char name[16];
    for (int i = 0; i < 3; ++i) {
        std::snprintf(name, sizeof name, "btn%d.bmp", i + 1);
        g_view.speed[i] = page_icon_button(g_widgets, a, name, kSpeedX[i], 435);
    }
    for (int t = 0; t < TAB_COUNT; ++t) {
        if (t == own_tab) continue;  // the page's own tab is painted in its background
        std::snprintf(name, sizeof name, "brojo%d.bmp", t + 1);
        g_view.tabs[t] = page_icon_button(g_widgets, a, name, kTabX[t], 452);
        page.tooltip(g_view.tabs[t], kTabTips[t]);
    }
}

void release() {
    g_widgets.clear();
    g_view = view{};
    delete g_font;
    g_font = nullptr;
}

bool competition_day() { return career.competition_day ? leave(Init_Manager) : false; }

bool to_doctors() { return career.to_doctors ? leave(Init_Medicos) : false; }

// Tests for non-zero rather than positive, so a size out of range also counts as waiting and
// reaches message_popup, which resets it to 0.
bool stack_waiting(int stack) {
    const int32_t* top = stack_top(stack);
    return top && *top != 0;
}

// During a transition the message stays on its stack, and a later pass of the page's loop opens
// it.
bool message(int stack, screen_init_fn popup) {
    if (!stack_waiting(stack)) return false;
    if (g_window && g_window->in_transition()) return false;
    return leave(popup);
}

void speed_buttons() {
    if (clicked(g_view.speed[0])) career.clock_speed = 0;
    // Speeds 1 and 2 need a date ahead. With next_date at 0, 0, 0 a click puts message 3 on the
    // manager's stack and sets the clock to 0 instead.
    for (int s = 1; s <= 2; ++s) {
        if (!clicked(g_view.speed[s])) continue;
        const bool ahead = career.next_date[0] != 0 || career.next_date[1] != 0 || career.next_date[2] != 0;
        if (ahead) {
            career.clock_speed = s;
        } else {
            push_manager_msg(3);
            career.clock_speed = 0;
        }
    }
}

bool tabs() {
    for (int t = 0; t < TAB_COUNT; ++t)
        if (clicked(g_view.tabs[t])) return leave(tab_page(t));
    return false;
}

bool options(screen_init_fn page) {
    if (!clicked(g_view.options)) return false;
    bCargado = 0;
    const screen_init_fn before = g_screen_init;
    open_options_page(page);
    return g_screen_init != before;
}

// Escape does not leave at once: Init_Abort is opened with both answers prepared, yes for the main
// menu and no for the page that called.
bool keys(screen_init_fn help_init, screen_init_fn page) {
    if (key_pressed(KEY_F1)) return leave(help_init);
    if (key_pressed(KEY_ESC)) {
        dialog_yes_screen = Init_MainMenu;
        dialog_no_screen = page;
        return leave(Init_Abort);
    }
    return false;
}

// Opening the popup already removes the message, so each call shows the next one. Without a valid
// code the text stays empty and the archive is not opened for it; code 3 reads section M3 of
// mensajes.ini.
int message_popup(const char* archive, int stack, screen_init_fn page_init) {
    static char text[HELP_TEXT_SIZE];
    text[0] = 0;
    int32_t* top = stack_top(stack);
    int32_t code = -1;
    if (top) {
        // The size is checked before pop_message runs, so a bad one is not used to take a message.
        // Resetting it to 0 also stops stack_waiting() from opening the popup again and again.
        if (*top > 0 && *top <= kStackSize) {
            code = pop_message(stack);
        } else {
            // A size no stack can have (a damaged body): one empty bubble.
            debug_log("Mensajes %s: tamano %d fuera de rango, pila vaciada", kAdviser[stack], static_cast<int>(*top));
            *top = 0;
        }
    }
    debug_log("Mensaje %s %d", top ? kAdviser[stack] : "?", static_cast<int>(code));
    if (code >= 0) {
        pack a(archive);
        inifile ini("mensajes.ini", &a);
        char section[16];
        std::snprintf(section, sizeof section, "M%d", static_cast<int>(code));
        join_ini_lines(ini, section, text, sizeof text);
    }
    char picture_archive[64];
    std::snprintf(picture_archive, sizeof picture_archive, "%s", archive);
    const popup_look look = {picture_archive, "bocata.bmp", 4, 280, 19, 310, 422, 9, 285, 443, 373};
    return popup_init(look, text, page_init);
}

}  // namespace career_frame
