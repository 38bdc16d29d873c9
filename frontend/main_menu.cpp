/*
 * Runs the main menu, a carousel of game modes turned by two arrows and entered through a ball in
 * the middle. Init builds the widgets for all modes at once and the loop only switches their
 * states, so game_mode decides which caption and picture show. The mouse is matched against
 * computed zones rather than widget rectangles, and the same zone drives both the lit look and the
 * click. Typed hidden words reveal portraits and set hidden_flags along the way. Leaving goes
 * through g_screen_init, after which End drops the widgets.
 */
#include "frontend/main_menu.h"

#include <cstdio>

#include "engine/core/debug_log.h"
#include "engine/input/input.h"
#include "engine/menu/menu.h"
#include "engine/menu/widgets.h"
#include "engine/menu/window.h"
#include "engine/scene/complex2.h"
#include "frontend/career_creator.h"
#include "frontend/credits.h"
#include "frontend/free_play.h"
#include "frontend/options.h"
#include "frontend/replays.h"
#include "frontend/team_menu.h"
#include "frontend/two_players.h"
#include "frontend/tutorial.h"
#include "game/config.h"
#include "game/game_state.h"
#include "frontend/menu_data.h"
#include "frontend/menu_page.h"
#include "platform/random.h"

// Filled by the modes' pages as they come into the game:
//   0 Init_TeamMenu, 1 Init_Creador, 2 Init_FreePlay, 3 Init_ModoJuego,
//   4 Init_Tutorial, 5 Init_Creditos, 6 Init_Configuracion, 7 Init_Replays.
screen_init_fn main_menu_pages[GAME_MODES] = {Init_TeamMenu, Init_Creador,  Init_FreePlay,      Init_ModoJuego,
                                              Init_Tutorial, Init_Creditos, Init_Configuracion, Init_Replays};

namespace {

// g_widgets holds the page's widgets and g_view keeps plain pointers to them, so both are emptied
// together when the page ends.
page_widgets g_widgets;
main_menu_view g_view;

// The lit state of the ball and the arrows: the page sets it itself, the
// widgets ignore the mouse and show their picture (and tooltip) only then.
constexpr int kLit = ST_SELECTED;

struct hidden_word {
    const char* word;
    int portrait;  // 0-based; -1 none, 8 all of them
    int flag;      // -1 none
};
constexpr hidden_word k_words[] = {
    {"PRADUN", 0, 0}, {"VELKTRIS", 1, 1}, {"TOMSIL", 2, 2}, {"UFE", 3, 3},
    {"KUVA", 4, 4},   {"NIRBOKE", 5, 5},  {"WIKS", 6, -1},  {"FELUM", 7, 7},
};
constexpr const char* k_codes[5] = {"V1", "V2", "V3", "V4", "V5"};

// The index is used unchecked and must name a real portrait; the entries of k_words use 0 to 7.
void show_portrait(int i) {
    if (button* b = g_view.portrait[i]) b->set_state(ST_SELECTED);
}

// Flags are only set here, not cleared, so they outlast the page, while the portraits are rebuilt
// hidden at the next Init. Slot 7 holds a number rather than a switch: V3 stores 3 there and sets
// flag 4 as well, and a later code replaces the 3.
void check_hidden_words() {
    for (const hidden_word& w : k_words) {
        if (!typed_word(w.word)) continue;
        show_portrait(w.portrait);
        if (w.flag >= 0) hidden_flags[w.flag] = 1;
        debug_log("Palabra oculta %s", w.word);
    }
    for (int n = 1; n <= 5; ++n) {
        if (!typed_word(k_codes[n - 1])) continue;
        hidden_flags[7] = n;
        hidden_flags[4] = 1;
        debug_log("Codigo oculto %s", k_codes[n - 1]);
    }
    if (typed_word("GASPILO")) {
        for (int i = 0; i < PORTRAITS; ++i) show_portrait(i);
        debug_log("Palabra oculta GASPILO");
    }
}

void light(button* b, bool on) {
    if (!b) return;
    const int want = on ? kLit : ST_NORMAL;
    // Called each frame, so it stops here while nothing changes; otherwise the sound would restart
    // for as long as the mouse stays in the zone.
    if (b->get_state() == want) return;
    if (on) menu_audio_out().play_sample(g_snd_boton);
    b->set_state(want);
}

// These widgets ignore the mouse, so ST_HOVER here just means "shown" and is set by hand.
void show_mode(int mode, bool on) {
    const int s = on ? ST_HOVER : ST_NORMAL;
    if (g_view.caption[mode]) g_view.caption[mode]->set_state(s);
    if (g_view.picture[mode]) g_view.picture[mode]->set_state(s);
}

// The old mode is hidden before game_mode changes, since show_mode works by index. GAME_MODES is
// added before the modulo to keep the value from going negative: with eight modes, a step of -1
// from 0 gives 7 % 8 = 7.
void turn(int step) {
    menu_audio_out().play_sample(g_snd_beep);
    show_mode(game_mode, false);
    game_mode = (game_mode + step + GAME_MODES) % GAME_MODES;
    show_mode(game_mode, true);
    // Both directions fade the same way: a further page update and snapshot
    // here would copy the old mode's picture over the new one the fade ends on.
    g_window->start_fade();
    GShowScreen();
}

}  // namespace

// Compares squared distances, so no root is needed. The ball is tested first and wins where the
// zones overlap. On the arrow band the sign of dx picks the side, with dx = 0 counting as right.
carousel_zone carousel_zone_at(int x, int y) {
    const int dx = x - CAROUSEL_X, dy = y - CAROUSEL_Y;
    if (dx * dx + dy * dy < CAROUSEL_BALL_RADIUS * CAROUSEL_BALL_RADIUS) return carousel_zone::ball;
    if (carousel_ellipse_distance2(dx, dy) < CAROUSEL_ARROW_RADIUS * CAROUSEL_ARROW_RADIUS)
        return dx < 0 ? carousel_zone::left : carousel_zone::right;
    return carousel_zone::none;
}

const main_menu_view& main_menu_widgets() { return g_view; }

int Init_MainMenu() {
    debug_log("Init_MainMenu");
    bCargado = 0;
    save_kind = 0;
    options_slot_buttons = 0;
    load_menu_base_data();
    // The saved configuration is read again at each opening of the menu.
    Read_Configuracion();

    begin_page("musica\\menus.mp3");
    g_screen_loop = Loop_MainMenu;
    g_screen_end = End_MainMenu;
    {
        page_archive page("manager\\menup.dat");
        pack& a = page.archive();
        page_picture(g_widgets, a, "fondopri.bmp", 0, 0, true);
        // Lit pictures only: the normal looks are in the background.
        const int lit_only = WS_DRAW_ONLY_SET | WS_NO_MOUSE;
        g_view.left = g_widgets.add(new button(lit_only, carousel_left.x, carousel_left.y, kLit, "opc_izq.bmp", &a));
        g_view.right =
            g_widgets.add(new button(lit_only, carousel_right.x, carousel_right.y, kLit, "opc_der.bmp", &a));
        g_view.ball = g_widgets.add(new button(lit_only, carousel_ball.x, carousel_ball.y, kLit, "bola.bmp", &a));
        page.tooltip(g_view.left, "OPC_ANTERIOR");
        page.tooltip(g_view.right, "OPC_SIGUIENTE");
        page.tooltip(g_view.ball, "OPC_SELECCION");
        char name[32];
        for (int n = 0; n < GAME_MODES; ++n) {
            std::snprintf(name, sizeof name, "txt%d.bmp", n + 1);
            // The captions all lie on one spot, as do the pictures on theirs; only the pair set to
            // ST_HOVER is drawn.
            g_view.caption[n] = g_widgets.add(new button(lit_only, 163, 381, ST_HOVER, name, &a));
            std::snprintf(name, sizeof name, "opc%d.bmp", n + 1);
            g_view.picture[n] = g_widgets.add(new button(lit_only, 147, 46, ST_HOVER, name, &a));
            g_view.picture[n]->make_outline(ST_HOVER);
        }
        // Needs the widgets above to exist. game_mode is not reset, so the menu opens on the mode
        // last chosen.
        show_mode(game_mode, true);
        g_view.exit = page_icon_button(g_widgets, a, "xsalir.bmp", 571, 421);
        page.tooltip(g_view.exit, "OPC_SALIR");
        for (int i = 0; i < PORTRAITS; ++i) {
            // A new place at each opening: y from 0 to 399, x from 0 to 499.
            const int y = plat::random15() % 400;
            const int x = plat::random15() % 500;
            std::snprintf(name, sizeof name, "oculto%d.bmp", i + 1);
            // Shown (state 3, with its tooltip) once its word is typed.
            g_view.portrait[i] = g_widgets.add(new button(lit_only, x, y, ST_SELECTED, name, &a));
            std::snprintf(name, sizeof name, "OPC_OCULTO%d", i + 1);
            page.tooltip(g_view.portrait[i], name);
        }
    }
    GShowScreen();
    split_mode = 0;
    replay_mode = 0;
    return 1;
}

int Loop_MainMenu() {
    gloopmenu();
    check_hidden_words();

    // Taken once per frame, after gloopmenu, so that the lit zone and the one a click acts on are
    // the same.
    const carousel_zone z = carousel_zone_at(g_mouse_x, g_mouse_y);
    light(g_view.ball, z == carousel_zone::ball);
    light(g_view.left, z == carousel_zone::left);
    light(g_view.right, z == carousel_zone::right);

    // Leaving goes through a dialog: "no" comes back to this menu, while "yes" has no screen to go
    // to.
    if (clicked(g_view.exit) || key_pressed(KEY_ESC)) {
        dialog_no_screen = Init_MainMenu;
        dialog_yes_screen = nullptr;
        g_screen_init = Init_Exit;
        return 0;
    }
    // Clicks count only once g_screen_ready is set.
    if (mouse_pressed_now() && g_screen_ready) {
        if (z == carousel_zone::ball) {
            menu_audio_out().play_sample(g_snd_beep);
            // A mode with an empty slot in the table keeps the menu open and only logs.
            if (screen_init_fn page = main_menu_pages[game_mode]) {
                g_screen_init = page;
                return 0;
            }
            debug_log("Modo %d: pagina no disponible", static_cast<int>(game_mode));
        } else if (z == carousel_zone::left) {
            turn(-1);
        } else if (z == carousel_zone::right) {
            turn(+1);
        }
    }
    return 1;
}

void End_MainMenu() {
    creator_keep = 0;
    end_page();
    g_widgets.clear();
    // Resets the view to null pointers, which light, show_portrait and show_mode check for.
    g_view = main_menu_view{};
    debug_log("End_MainMenu");
}
