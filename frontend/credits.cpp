/*
 * Scrolls one tall picture vertically over a fixed page until the player leaves for the main menu.
 * Init builds the page with the picture at y 480, Loop shifts it by g_speed and wraps it at both
 * ends, and End drops the widgets and sets 60 frames per second.
 */
#include "frontend/credits.h"

#include "engine/core/debug_log.h"
#include "engine/core/sys.h"
#include "engine/files/pack.h"
#include "engine/input/input.h"
#include "engine/menu/menu.h"
#include "engine/menu/widgets.h"
#include "frontend/main_menu.h"
#include "frontend/menu_page.h"

namespace {

page_widgets g_widgets;
button* g_picture = nullptr;
button* g_exit = nullptr;
int32_t g_y = 480;
int32_t g_speed = 1;  // a visit leaves it to the next
int32_t g_height = 0;

}  // namespace

int32_t credits_y() { return g_y; }
int32_t credits_speed() { return g_speed; }
button* credits_picture() { return g_picture; }
button* credits_exit() { return g_exit; }

int Init_Creditos() {
    debug_log("Init_Creditos");
    g_y = 480;
    begin_page("musica\\creditos.mp3");
    g_screen_loop = Loop_Creditos;
    g_screen_end = End_Creditos;
    {
        page_archive page("manager\\creditos.dat");
        pack& a = page.archive();
        page_picture(g_widgets, a, "base.bmp", 0, 0, true);
        g_picture = g_widgets.add(new button(WS_NO_MOUSE, 136, g_y, ST_NORMAL, "creditos.bmp", &a));
        const image16* img = g_picture->image(ST_NORMAL);
        // Without an image the height counts as 0, so the wrap below then happens at y 0.
        g_height = img ? img->height : 0;
        g_exit = page_icon_button(g_widgets, a, "xsalir.bmp", 571, 421);
        page.tooltip(g_exit, "OPC_SALIR");
    }
    GShowScreen();
    return 1;
}

int Loop_Creditos() {
    // This frame's buttons: the kit's copy is only refreshed by gloopmenu.
    const int32_t held = g_input ? g_input->mouse_buttons : g_mouse_buttons;
    if (held != 0) {
        if (sys) sys->set_fps(30);
        const int32_t dy = g_input ? g_input->mouse_dy : 0;
        // The picture follows the drag: a mouse move of 5 down gives speed -5, so g_y grows by 5 a
        // frame. A button held still gives 1. On release the last value stays.
        g_speed = dy != 0 ? -dy : 1;
    }
    gloopmenu();
    g_picture->move_later(136, g_y);
    if (g_screen_ready) g_y -= g_speed;
    // With a height of 2000, y -2001 jumps to 480 and y 481 jumps to -2000, so both directions
    // loop.
    if (g_y < -g_height) g_y = 480;
    else if (g_y > 480) g_y = -g_height;
    if (key_pressed(KEY_ESC) || (g_exit && g_exit->get_state() == ST_PRESSED)) {
        g_screen_init = Init_MainMenu;
        return 0;
    }
    return 1;
}

void End_Creditos() {
    if (sys) sys->set_fps(60);
    end_page();
    g_widgets.clear();
    g_picture = g_exit = nullptr;
    debug_log("End_Creditos");
}
