#include "frontend/free_play.h"

#include <cstdio>

#include "engine/core/debug_log.h"
#include "engine/menu/menu.h"
#include "engine/menu/widgets.h"
#include "engine/menu/window.h"
#include "game/competition.h"
#include "events/common/event_launch.h"
#include "game/game_state.h"
#include "frontend/generation.h"
#include "frontend/main_menu.h"
#include "frontend/menu_page.h"

namespace {

const char* const kTrack = "musica\\freeplay.mp3";
const char* const kAthletePage = "manager\\freepla1.dat";
const char* const kEventPage = "manager\\freepla2.dat";

page_widgets g_widgets;
free_play_view g_view;
free_play2_view g_view2;
int32_t g_launch = 0;  // the event page goes on to the event

// An athlete picture: nothing drawn until the mouse is over its inner part,
// then the lit athlete.
button* athlete_button(pack& a, const char* file, free_play_spot s) {
    button* b = page_icon_button(g_widgets, a, file, s.x, s.y);
    b->set_margins(0, ATHLETE_MARGIN_X, ATHLETE_MARGIN_Y);
    return b;
}

button* athlete_widget(free_play_athlete a) { return a.sex ? g_view.woman[a.country] : g_view.man[a.country]; }

bool in_active_rect(const button* b, int x, int y) {
    return x >= b->x0 + ATHLETE_MARGIN_X && x < b->x1 - ATHLETE_MARGIN_X && y >= b->y0 + ATHLETE_MARGIN_Y &&
           y < b->y1 - ATHLETE_MARGIN_Y;
}

// The figures overlap: only the one the mouse takes may react, so that one
// gets its active rectangle and every other athlete none.
void arm_athlete_under_mouse() {
    const free_play_athlete hit = free_play_athlete_at(g_mouse_x, g_mouse_y);
    for (int c = 0; c < FREE_PLAY_COUNTRIES; ++c)
        for (int sex = 0; sex < 2; ++sex) {
            button* b = athlete_widget({c, sex});
            if (!b) continue;
            const bool armed = hit.country == c && hit.sex == sex;
            // Margins past half the picture leave no rectangle at all.
            if (armed) b->set_margins(0, ATHLETE_MARGIN_X, ATHLETE_MARGIN_Y);
            else b->set_margins(0, ATHLETE_W, ATHLETE_H);
        }
}

// A widget of no size, updated just before the athletes each frame (after
// the frame has moved the mouse): it arms the athlete under the mouse.
class athlete_picker : public widget {
public:
    void update() override { arm_athlete_under_mouse(); }
};

// The shown event within the table: the women's 3000 m (32) is event 15 on
// this page, anything else outside 0..30 shows the first event.
void clamp_current_event() {
    if (current_event == 32) current_event = 15;
    if (current_event < 0 || current_event >= FREE_PLAY_EVENTS) current_event = 0;
}

void show_event(bool on) {
    if (button* b = g_view2.picture[current_event]) b->set_state(on ? ST_SELECTED : ST_NORMAL);
}

void step_event(int step) {
    show_event(false);
    current_event = (current_event + step + FREE_PLAY_EVENTS) % FREE_PLAY_EVENTS;
    show_event(true);
    debug_log("Juego libre: prueba %d", static_cast<int>(current_event));
    g_window->start_fade();
    GShowScreen();
}

}  // namespace

int free_play_picture_number(int event, int sex) {
    if (sex == 1 && event == 3) return 32;
    if (sex == 1 && event == 15) return 33;
    return event + 1;
}

const free_play_view& free_play_widgets() { return g_view; }
const free_play2_view& free_play2_widgets() { return g_view2; }
int32_t free_play_launch_flag() { return g_launch; }

// ---- the athlete page ----------------------------------------------------------------

int Init_FreePlay() {
    debug_log("Init_FreePlay");
    begin_page(kTrack);
    g_screen_loop = Loop_FreePlay;
    g_screen_end = End_FreePlay;
    current_event = 0;
    event_mode = 0;
    {
        page_archive page(kAthletePage);
        pack& a = page.archive();
        page_picture(g_widgets, a, "base.bmp", 0, 0, true);
        g_view.help = page_icon_button(g_widgets, a, "ico1.bmp", 367, 427);
        page.tooltip(g_view.help, "OPC_AYUDA");
        g_view.options = page_icon_button(g_widgets, a, "ico2.bmp", 409, 427);
        page.tooltip(g_view.options, "OPC_OPCIONES");
        g_view.exit = page_icon_button(g_widgets, a, "ico3.bmp", 459, 427);
        page.tooltip(g_view.exit, "OPC_SALIDA");
        // Back to front, as the background has them: a lit figure lies
        // over the ones behind it.
        g_widgets.add(new athlete_picker);
        char name[16];
        for (const free_play_athlete& k : free_play_drawing_order().at) {
            std::snprintf(name, sizeof name, "%s%d.bmp", k.sex ? "m" : "h", k.country + 1);
            button* b = athlete_button(a, name, free_play_spot_of(k));
            (k.sex ? g_view.woman : g_view.man)[k.country] = b;
        }
    }
    GShowScreen();
    return 1;
}

free_play_athlete free_play_athlete_at(int x, int y) {
    static constexpr free_play_order kOrder = free_play_drawing_order();
    // Front to back: the first figure drawn at the point within its active
    // rectangle; failing that, the first active rectangle holding it.
    free_play_athlete boxed{-1, -1};
    for (int i = FREE_PLAY_ATHLETES - 1; i >= 0; --i) {
        const free_play_athlete k = kOrder.at[i];
        const button* b = athlete_widget(k);
        if (!b || !in_active_rect(b, x, y)) continue;
        const image16* img = b->image(ST_HOVER);
        const int px = x - b->x, py = y - b->y;
        if (img && px >= 0 && py >= 0 && px < img->width && py < img->height && img->row(py)[px] != 0) return k;
        if (boxed.country < 0) boxed = k;
    }
    return boxed;
}

int Loop_FreePlay() {
    gloopmenu();
    if (clicked(g_view.help)) {
        g_screen_init = Init_FreePlayHelp;
        return 0;
    }
    if (clicked(g_view.options)) {
        open_options_page(Init_FreePlay);
        return 0;
    }
    for (int i = 0; i < FREE_PLAY_COUNTRIES; ++i) {
        for (int sex = 0; sex < 2; ++sex) {
            if (!clicked(sex ? g_view.woman[i] : g_view.man[i])) continue;
            team_sex = sex;
            team_country = i;
            debug_log("Juego libre: pais %d sexo %d", i, sex);
            g_screen_init = Init_FreePlay2;
            return 0;
        }
    }
    if (clicked(g_view.exit)) {
        g_screen_init = Init_MainMenu;
        return 0;
    }
    if (key_pressed(KEY_F1)) {
        g_screen_init = Init_FreePlayHelp;
        return 0;
    }
    if (key_pressed(KEY_ESC)) {
        g_screen_init = Init_MainMenu;
        return 0;
    }
    if (key_pressed(KEY_ENTER)) {
        g_screen_init = Init_FreePlay;
        return 0;
    }
    return 1;
}

void End_FreePlay() {
    end_page();
    g_widgets.clear();
    g_view = free_play_view{};
    debug_log("End_FreePlay");
    // Every pick of an athlete starts a new competition.
    if (g_screen_init == Init_FreePlay2) Arcade_Genera_Partida();
}

// ---- the event page ------------------------------------------------------------------

int Init_FreePlay2() {
    debug_log("Init_FreePlay2");
    g_launch = 0;
    clamp_current_event();
    begin_page(kTrack);
    g_screen_loop = Loop_FreePlay2;
    g_screen_end = End_FreePlay2;
    {
        page_archive page(kEventPage);
        pack& a = page.archive();
        page_picture(g_widgets, a, "base.bmp", 0, 0, true);
        char name[16];
        // The pictures come first: an arrow's lit look lies over them.
        for (int e = 0; e < FREE_PLAY_EVENTS; ++e) {
            const int n = free_play_picture_number(e, team_sex);
            std::snprintf(name, sizeof name, "opc%d.bmp", n);
            g_view2.picture[e] = g_widgets.add(new button(WS_DRAW_ONLY_SET | WS_NO_MOUSE, 161, 164, ST_SELECTED, name, &a));
            g_view2.picture_number[e] = n;
        }
        show_event(true);
        g_view2.help = page_icon_button(g_widgets, a, "ico1.bmp", 372, 427);
        page.tooltip(g_view2.help, "OPC_AYUDA");
        g_view2.options = page_icon_button(g_widgets, a, "ico2.bmp", 409, 427);
        page.tooltip(g_view2.options, "OPC_OPCIONES");
        g_view2.exit = page_icon_button(g_widgets, a, "ico3.bmp", 463, 427);
        page.tooltip(g_view2.exit, "OPC_SALIDA");
        g_view2.previous_page = page_icon_button(g_widgets, a, "ico4.bmp", 545, 427);
        page.tooltip(g_view2.previous_page, "OPC_PANTERIOR");
        g_view2.next_page = page_icon_button(g_widgets, a, "ico5.bmp", 580, 427);
        page.tooltip(g_view2.next_page, "OPC_PSIGUIENTE");
        g_view2.left = page_icon_button(g_widgets, a, "izq.bmp", 161, 305);
        page.tooltip(g_view2.left, "OPC_LEFT");
        g_view2.right = page_icon_button(g_widgets, a, "der.bmp", 333, 305);
        page.tooltip(g_view2.right, "OPC_RIGTH");
    }
    GShowScreen();
    return 1;
}

int Loop_FreePlay2() {
    gloopmenu();
    if (clicked(g_view2.left)) {
        step_event(-1);
    } else if (clicked(g_view2.right)) {
        step_event(+1);
    }
    if (clicked(g_view2.help)) {
        g_screen_init = Init_FreePlay2Help;
        return 0;
    }
    if (clicked(g_view2.options)) {
        open_options_page(Init_FreePlay2);
        return 0;
    }
    if (clicked(g_view2.exit)) {
        g_screen_init = Init_MainMenu;
        return 0;
    }
    if (clicked(g_view2.previous_page)) {
        g_screen_init = Init_FreePlay;
        return 0;
    }
    if (clicked(g_view2.next_page)) {
        g_launch = 1;
        return 0;
    }
    if (key_pressed(KEY_F1)) {
        g_screen_init = Init_FreePlay2Help;
        return 0;
    }
    if (key_pressed(KEY_ESC)) {
        g_screen_init = Init_FreePlay;
        return 0;
    }
    if (key_pressed(KEY_ENTER)) {
        g_launch = 1;
        return 0;
    }
    return 1;
}

void End_FreePlay2() {
    end_page();
    g_widgets.clear();
    g_view2 = free_play2_view{};
    debug_log("End_FreePlay2");
    if (!g_launch) return;
    // pon_prueba installs the event's Init (or, for an event not in the
    // game, the way back to this page) over whatever the Loop left.
    event_mode = 0;
    debug_log("Juego libre: lanza la prueba %d", static_cast<int>(current_event));
    pon_prueba(Init_FreePlay2);
}

// ---- help popups ---------------------------------------------------------------------

int Init_FreePlayHelp() {
    const int r = help_popup_init(kAthletePage, Init_FreePlay);
    g_screen_loop = Loop_FreePlayHelp;
    g_screen_end = End_FreePlayHelp;
    return r;
}
int Loop_FreePlayHelp() { return help_popup_loop(); }
void End_FreePlayHelp() { help_popup_end(); }

int Init_FreePlay2Help() {
    const int r = help_popup_init(kEventPage, Init_FreePlay2);
    g_screen_loop = Loop_FreePlay2Help;
    g_screen_end = End_FreePlay2Help;
    return r;
}
int Loop_FreePlay2Help() { return help_popup_loop(); }
void End_FreePlay2Help() { help_popup_end(); }
