/*
 * Lets the player pick one of eight slots and either load it (load_mode 1) or type its title and
 * save there. Init_Grabar reads the titles and builds the widgets, Loop_Grabar handles one pass at
 * a time until it returns 0, and End_Grabar releases them. g_view carries the chosen row and the
 * two edit flags between passes: a save goes from the chosen row through start_title_edit to
 * save_slot.
 */
#include "frontend/save_page.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/core/debug_log.h"
#include "engine/draw2d/anchor.h"
#include "engine/draw2d/bmpfont.h"
#include "engine/draw2d/font_tables.h"
#include "engine/input/input.h"
#include "engine/menu/menu.h"
#include "engine/menu/widgets.h"
#include "frontend/menu_page.h"
#include "frontend/options.h"
#include "frontend/save_slots.h"

namespace {

constexpr int kRowY[SAVE_SLOTS] = {152, 176, 200, 224, 247, 271, 295, 319};

page_widgets g_widgets;
std::unique_ptr<font> g_face;
save_page_view g_view;

// Lights row n and puts the others back to normal, so a single bar marks the slot that save_slot
// or load_slot will be given.
void select_row(int n) {
    for (int r = 0; r < SAVE_SLOTS; ++r)
        if (g_view.row[r]) g_view.row[r]->set_state(r == n ? ST_SELECTED : ST_NORMAL);
    g_view.selected = n;
}

// Needs a selected row, since selected indexes the titles. An empty slot takes two calls: the
// first clears "Vacio" and sets edit_pending, the second, made by Loop_Grabar on its next pass,
// skips the comparison and starts the edit.
void start_title_edit() {
    label* l = g_view.title[g_view.selected];
    if (!l) return;
    // An empty slot's "Vacio" is not part of the new title: the label shows
    // the cleared title from its next update, and the edit starts then.
    if (!g_view.edit_pending && std::strcmp(slot_titles[g_view.selected], "Vacio") == 0) {
        slot_titles[g_view.selected][0] = 0;
        g_view.edit_pending = true;
        return;
    }
    g_view.edit_pending = false;
    l->start_edit();
    // The Enter that may have started the edit is still held: its character
    // must not end the edit at the label's next update.
    if (g_input) g_input->set_last_char(-1);
    g_view.editing = true;
}

int to_options() {
    g_screen_init = Init_MConfiguracion;
    return 0;
}

}  // namespace

const save_page_view& save_page_widgets() { return g_view; }

int Init_Grabar() {
    debug_log("Init_Grabar");
    begin_page(nullptr);
    g_screen_loop = Loop_Grabar;
    g_screen_end = End_Grabar;
    g_view = save_page_view{};
    // Cleared on entry, so that leaving this page without a successful load reports none.
    bCargado = 0;
    refresh_slot_titles();
    {
        page_archive page("manager\\grabar.dat");
        pack& a = page.archive();
        const bool loading = load_mode == 1;
        g_face = std::make_unique<font>("swis9.bmp", &a, k_font_table_menu, 0);
        page_picture(g_widgets, a, loading ? "cargarg.bmp" : "grabarg.bmp", 172, 88, false);
        g_view.action = page_icon_button(g_widgets, a, loading ? "cargar.bmp" : "grabar.bmp", 231, 345);
        page.tooltip(g_view.action, loading ? "OPC_CARGAR" : "OPC_GRABAR");
        g_view.exit = page_icon_button(g_widgets, a, "salir.bmp", 319, 345);
        page.tooltip(g_view.exit, "OPC_SALIR");
        // The highlight bars first: the titles read over them.
        char name[16];
        for (int n = 0; n < SAVE_SLOTS; ++n) {
            std::snprintf(name, sizeof name, "slot%d.bmp", n + 1);
            g_view.row[n] = g_widgets.add(new button(WS_DRAW_ONLY_SET, 208, kRowY[n], ST_SELECTED, name, &a));
            g_view.row[n]->set_state(ST_NORMAL);
        }
        for (int n = 0; n < SAVE_SLOTS; ++n)
            g_view.title[n] = g_widgets.add(
                new label(0, 277, kRowY[n], 136, 19, slot_titles[n], g_face.get(), ANCHOR_VCENTER, -1));
    }
    GShowScreen();
    GClipCursor(177, 93, 452, 372);
    return 1;
}

int Loop_Grabar() {
    gloopmenu();
    if (g_view.editing) {
        if (g_screen_ready) {  // the title edit has ended
            g_view.editing = false;
            if (g_view.selected >= 0) save_slot(g_view.selected);
            return to_options();
        }
        // Esc during an edit leaves without save_slot, so the slot file keeps its contents; the
        // next Init_Grabar reads the titles from the files again.
        if (key_pressed(KEY_ESC)) return to_options();
        return 1;
    }
    if (g_view.edit_pending) {
        start_title_edit();
        return 1;
    }
    for (int n = 0; n < SAVE_SLOTS; ++n)
        if (clicked(g_view.row[n]) || clicked(g_view.title[n])) select_row(n);
    if (clicked(g_view.action) && g_view.selected >= 0) {
        if (load_mode != 1) {
            start_title_edit();
            return 1;
        }
        // An empty slot (0) or a refused file (-1) keeps the page open for another choice.
        if (load_slot(g_view.selected) == 1) {
            bCargado = 1;
            return to_options();
        }
        g_view.editing = false;
    }
    if (clicked(g_view.exit)) return to_options();
    if (key_pressed(KEY_ENTER)) {
        if (load_mode != 1 && g_view.selected >= 0) {
            start_title_edit();
            return 1;
        }
        return to_options();
    }
    if (key_pressed(KEY_ESC)) return to_options();
    return 1;
}

void End_Grabar() {
    end_page();
    // The labels were given the raw g_face pointer, so the widgets go before the font.
    g_widgets.clear();
    g_face.reset();
    g_view = save_page_view{};
    debug_log("End_Grabar");
}
