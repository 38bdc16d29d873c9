/*
 * Lets both players redefine their keys, one prompt at a time. The loop is a small state machine
 * over phase (player) and index (key): each accepted key goes straight into that player's
 * configuration array and moves the prompt on. After the last key it raises done, and the next
 * pass returns to the options panel. The configuration is saved when the page ends.
 */
#include "frontend/keys_page.h"

#include <cstdio>
#include <memory>

#include "engine/core/debug_log.h"
#include "engine/core/pump.h"
#include "engine/draw2d/anchor.h"
#include "engine/draw2d/bmpfont.h"
#include "engine/draw2d/font_tables.h"
#include "engine/input/input.h"
#include "engine/menu/menu.h"
#include "engine/menu/widgets.h"
#include "frontend/menu_page.h"
#include "frontend/options.h"
#include "game/config.h"
#include "game/game_state.h"

namespace {

constexpr int kRepeatMs = 500;
constexpr const char* kPrompts[5] = {
    "    PULSA TECLA PARA DERECHA",       "    PULSA TECLA PARA IZQUIERDA", "    PULSA TECLA PARA ACCION  1",
    "    PULSA TECLA PARA ACCION  2",     "    PULSA TECLA PARA ACCION  3",
};

struct keys_state {
    page_widgets widgets;
    std::unique_ptr<font> face;
    char heading1[64] = "", heading2[64] = "", prompt[64] = "";
    int32_t phase = 0, index = 0, timer = 0, done = 0;
};
keys_state g_keys_page;

// Takes the array by reference so that sizeof is the full 64; longer text is cut and still
// terminated.
void set_line(char (&out)[64], const char* text) { std::snprintf(out, sizeof out, "%s", text); }

}  // namespace

// The view points into the page's own buffers, so its texts change as the page moves on.
keys_page_view keys_page_state() {
    const keys_state& k = g_keys_page;
    return {k.heading1, k.heading2, k.prompt, k.phase, k.index, k.done};
}

int Init_Redefine() {
    debug_log("Init_Redefine");
    begin_page(nullptr);
    keys_state& k = g_keys_page;
    k.done = 0;
    k.index = 0;
    k.phase = 0;
    k.timer = kRepeatMs;  // the first key is taken in the first frame it is held
    g_screen_loop = Loop_Redefine;
    g_screen_end = End_Redefine;
    set_line(k.heading1, "      JUGADOR UNO TECLADO   Y");
    set_line(k.heading2, "   JUGADOR DOS EMULACION M.P.D");
    set_line(k.prompt, kPrompts[0]);
    {
        page_archive page("manager\\configp.dat");
        pack& a = page.archive();
        page_picture(k.widgets, a, "baset.bmp", 180, 185, false);
        k.face = std::make_unique<font>("swis9.bmp", &a, k_font_table_menu, 0);
        k.widgets.add(new label(0, 190, 200, 300, 28, k.heading1, k.face.get(), ANCHOR_VCENTER, -1));
        k.widgets.add(new label(0, 190, 220, 300, 28, k.heading2, k.face.get(), ANCHOR_VCENTER, -1));
        k.widgets.add(new label(0, 190, 250, 300, 28, k.prompt, k.face.get(), ANCHOR_VCENTER, -1));
    }
    GShowScreen();
    GClipCursor(200, 205, 442, 292);
    return 1;
}

int Loop_Redefine() {
    gloopmenu();
    keys_state& k = g_keys_page;
    if (k.done) {
        g_screen_init = Init_MConfiguracion;
        return 0;
    }
    k.timer += static_cast<int32_t>(g_frame_delta);
    if (k.timer < kRepeatMs) return 1;
    // A key held now, not a new press: one still held 500 ms later counts again.
    int scan = -1;
    // Scans upwards and stops at the first hit, so of several held keys the lowest code wins. Code
    // 0 is not tested, and -1 means nothing is held.
    for (int c = 1; c < 256 && scan < 0; ++c)
        if (g_keys[c]) scan = c;
    if (scan < 0) return 1;
    k.timer = 0;
    int32_t* keys = k.phase == 0 ? cfg_keys_one : cfg_keys_two;
    keys[k.index] = scan;
    debug_log("Tecla %d del jugador %d: %d", static_cast<int>(k.index), static_cast<int>(k.phase) + 1, scan);
    // After player one's fifth key the index reaches 5 and goes back to 0 with phase 1; after
    // player two's fifth, done is set instead.
    if (++k.index < 5) {
        set_line(k.prompt, kPrompts[k.index]);
        return 1;
    }
    if (k.phase == 0) {
        k.index = 0;
        k.phase = 1;
        set_line(k.heading1, "       JUGADOR DOS TECLADO");
        set_line(k.heading2, " ");
        set_line(k.prompt, kPrompts[0]);
    } else {
        k.done = 1;  // the page leaves on the next frame
    }
    return 1;
}

void End_Redefine() {
    // Saves on every exit from the page. The arrays were changed key by key, so there is no
    // earlier set to go back to.
    Write_Configuracion();
    end_page();
    // The labels hold a raw pointer to the font, so they go before it does.
    g_keys_page.widgets.clear();
    g_keys_page.face.reset();
    debug_log("End_Redefine");
}
