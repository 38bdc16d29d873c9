/*
 * Browses the saved replays a page at a time, and plays or deletes the selected one. Init builds
 * the page and scans the disk into g_list; the selected replay is g_first + g_selected, and that
 * position is also its file number, which both playing and deleting rely on. Refreshing copies the
 * visible entries into the buffers the labels show. To play, Loop only sets the game's globals and
 * g_play; End frees the page and then launches the event.
 */
#include "frontend/replays.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/core/debug_log.h"
#include "engine/draw2d/anchor.h"
#include "engine/draw2d/bmpfont.h"
#include "engine/draw2d/font_tables.h"
#include "engine/files/pack.h"
#include "engine/menu/menu.h"
#include "engine/menu/widgets.h"
#include "events/common/event_launch.h"
#include "events/common/replay_file.h"
#include "frontend/generation.h"
#include "frontend/main_menu.h"
#include "frontend/menu_page.h"
#include "game/competition.h"
#include "game/game_state.h"
#include "platform/files.h"
#include "platform/le_bytes.h"

namespace {

const char* const kPage = "manager\\repetic.dat";

page_widgets g_widgets;
std::unique_ptr<font> g_face;
replays_view g_view;
std::vector<replay_entry> g_list;
// Index in g_list of the top row; it moves in steps of REPLAY_ROWS, so it stays a multiple of 12.
int g_first = 0;
// Row within the page, 0 to 11, not an index into g_list.
int g_selected = 0;
// Set by Loop to ask End for a launch; End clears it, so leaving by another way launches nothing.
bool g_play = false;
// The labels are made over these buffers, so a refresh rewrites the text without rebuilding any
// widget.
char g_names[REPLAY_ROWS][80];
char g_descriptions[REPLAY_ROWS][80];

// Also turns away -1, the event of a file without a header.
bool playable(int event) { return (event >= 0 && event < kEventCount) || event == 32; }

// Dimming marks the selected row. The labels are null while the page is closed.
void dim_row(int r, bool on) {
    if (g_view.name[r]) g_view.name[r]->set_dimmed(on);
    if (g_view.description[r]) g_view.description[r]->set_dimmed(on);
}

}  // namespace

const replays_view& replays_widgets() { return g_view; }
const std::vector<replay_entry>& replay_list() { return g_list; }
int replays_first_shown() { return g_first; }
int replays_selected_row() { return g_selected; }
const char* replay_row_text(int row, bool description) {
    if (row < 0 || row >= REPLAY_ROWS) return "";
    return description ? g_descriptions[row] : g_names[row];
}

std::vector<replay_entry> scan_replays() {
    plat::invalidate_file_index();
    std::vector<replay_entry> out;
    for (int n = 0;; ++n) {
        char name[32];
        replay_name(n, name, sizeof name);
        // The first missing number ends the list, so files after a gap are not shown.
        if (plat::resolve_read(name).empty()) break;
        // Tested after the file was found, so the log line appears only when there are more files
        // than the limit.
        if (n >= MAX_REPLAYS) {
            debug_log("Repeticiones: la lista se para en %d", static_cast<int>(MAX_REPLAYS));
            break;
        }
        replay_entry e;
        std::snprintf(e.file, sizeof e.file, "rep%05d.sav", n);
        e.title[0] = 0;
        std::vector<uint8_t> data;
        // The title fills the first 52 bytes and the event is the little-endian 32-bit value after
        // it, so kReplayHeaderBytes must be at least 56 for these reads.
        if (plat::read_file(name, data) && data.size() >= kReplayHeaderBytes) {
            std::memcpy(e.title, data.data(), sizeof e.title);
            e.title[sizeof e.title - 1] = 0;
            e.event = static_cast<int32_t>(plat::read_le32(data.data() + 52));
        } else {
            debug_log("Repeticiones: %s sin cabecera", name);
        }
        // A file without a usable header is listed too: skipping it would shift later entries away
        // from their file numbers.
        out.push_back(e);
    }
    return out;
}

// Example: deleting 2 out of 0 to 4 removes 2, renames 3 to 2 and 4 to 3, and stops at the missing
// 5. The result is true once n is removed, even if the renumbering stopped early.
bool delete_replay(int n) {
    char name[32], next[32];
    replay_name(n, name, sizeof name);
    if (!plat::remove_file(name)) {
        debug_log("Repeticiones: no se puede borrar %s", name);
        return false;
    }
    for (int k = n + 1;; ++k) {
        replay_name(k, next, sizeof next);
        if (plat::resolve_read(next).empty()) break;
        replay_name(k - 1, name, sizeof name);
        // Never over a file still there: the first failure ends the renumbering.
        if (!plat::rename_file(next, name)) {
            debug_log("Repeticiones: %s no se puede renumerar; se para", next);
            break;
        }
    }
    plat::invalidate_file_index();
    return true;
}

// Shows the page starting at g_first, blanking rows past the end of the list. The selection
// returns to the top row, or to no dimmed row when the list is empty.
void refresh_replay_list() {
    for (int r = 0; r < REPLAY_ROWS; ++r) {
        const int n = g_first + r;
        if (n < static_cast<int>(g_list.size())) {
            std::snprintf(g_names[r], sizeof g_names[r], "%s", g_list[n].file);
            std::snprintf(g_descriptions[r], sizeof g_descriptions[r], "%s", g_list[n].title);
        } else {
            std::snprintf(g_names[r], sizeof g_names[r], " ");
            std::snprintf(g_descriptions[r], sizeof g_descriptions[r], " ");
        }
        dim_row(r, false);
    }
    g_selected = 0;
    if (!g_list.empty()) dim_row(0, true);
}

int Init_Replays() {
    debug_log("Init_Replays");
    g_play = false;
    begin_page("musica\\menus.mp3");
    g_screen_loop = Loop_Replays;
    g_screen_end = End_Replays;
    {
        pack base("manager\\base.dat");
        g_face = std::make_unique<font>("fnt.bmp", &base, k_font_table_tooltip, 1);
    }
    {
        page_archive page(kPage);
        pack& a = page.archive();
        page_picture(g_widgets, a, "replays.bmp", 0, 0, true);
        struct icon {
            // The member of the view to fill, so that one loop can create every button and store
            // it by name.
            button* replays_view::*slot;
            const char* file;
            int x;
            const char* tip;
        } const icons[] = {
            {&replays_view::help, "ico1.bmp", 369, "OPC_AYUDA"},
            {&replays_view::options, "ico2.bmp", 408, "OPC_OPCIONES"},
            {&replays_view::exit, "ico3.bmp", 461, "OPC_SALIDA"},
            {&replays_view::previous_page, "ico4.bmp", 544, "OPC_PANTERIOR"},
            {&replays_view::next_page, "ico5.bmp", 578, "OPC_PSIGUIENTE"},
            {&replays_view::erase, "borra.bmp", 232, "OPC_BORRAR"},
            {&replays_view::page_up, "arriba.bmp", 149, "OPC_ARRIBA"},
            {&replays_view::page_down, "abajo.bmp", 191, "OPC_ABAJO"},
        };
        for (const icon& i : icons) {
            g_view.*i.slot = page_icon_button(g_widgets, a, i.file, i.x, 424);
            page.tooltip(g_view.*i.slot, i.tip);
        }
        for (int r = 0; r < REPLAY_ROWS; ++r) {
            // The last row starts at 393 and ends at 412, just above the icons at 424.
            const int y = 162 + 21 * r;
            g_view.name[r] =
                g_widgets.add(new label(0, 64, y, 250, 19, g_names[r], g_face.get(), ANCHOR_VCENTER, 0xFFFFFF));
            page.tooltip(g_view.name[r], "OPC_TEXTN");
            g_view.description[r] =
                g_widgets.add(new label(0, 364, y, 250, 19, g_descriptions[r], g_face.get(), ANCHOR_VCENTER, 0xFFFFFF));
            page.tooltip(g_view.description[r], "OPC_TEXTR");
        }
    }
    // Comes after the labels are made, because the refresh dims the first row through g_view.
    // Returning from help or options therefore also starts at the first page.
    g_list = scan_replays();
    g_first = 0;
    refresh_replay_list();
    GShowScreen();
    return 1;
}

int Loop_Replays() {
    gloopmenu();
    if (clicked(g_view.help)) {
        g_screen_init = Init_ReplaysHelp;
        return 0;
    }
    if (clicked(g_view.options)) {
        open_options_page(Init_Replays);
        return 0;
    }
    // This arrow leaves for the main menu; scrolling the list is done by page_up and page_down.
    if (clicked(g_view.exit) || clicked(g_view.previous_page)) {
        g_screen_init = Init_MainMenu;
        return 0;
    }
    if (clicked(g_view.next_page) && !g_list.empty()) {
        const int n = g_first + g_selected;
        if (n < static_cast<int>(g_list.size())) {
            const replay_entry& e = g_list[n];
            // An unplayable replay is only logged, and the page stays open.
            if (!playable(e.event)) {
                debug_log("Repeticiones: %s tiene la prueba %d; no se juega", e.file, static_cast<int>(e.event));
            } else {
                // The launch in End reads these globals, so they are all set before leaving. Split
                // screen and network play are switched off for the replay.
                replay_mode = 1;
                replay_number = n;
                split_mode = 0;
                network_game = 0;
                event_mode = 1;
                current_event = e.event;
                g_play = true;  // the End launches, once the page is freed
                return 0;
            }
        }
    }
    if (clicked(g_view.page_up) && g_first - REPLAY_ROWS >= 0) {
        g_first -= REPLAY_ROWS;
        refresh_replay_list();
    }
    // With 30 replays g_first goes 0, 12, 24 and stops there, since 36 is past the end.
    if (clicked(g_view.page_down) && g_first + REPLAY_ROWS < static_cast<int>(g_list.size())) {
        g_first += REPLAY_ROWS;
        refresh_replay_list();
    }
    if (clicked(g_view.erase) && !g_list.empty()) {
        const int n = g_first + g_selected;
        if (n < static_cast<int>(g_list.size())) {
            debug_log("Repeticiones: borra %s", g_list[n].file);
            delete_replay(n);
            // Scanned again whether or not the deletion worked, so the list matches the files on
            // disk.
            g_list = scan_replays();
            g_first = 0;
            refresh_replay_list();
        }
    }
    for (int r = 0; r < REPLAY_ROWS; ++r) {
        if (!(clicked(g_view.name[r]) || clicked(g_view.description[r]))) continue;
        // A click on a blank row keeps the current selection.
        if (g_first + r >= static_cast<int>(g_list.size())) continue;
        // The old row is cleared first, so clicking the selected row again leaves it dimmed.
        dim_row(g_selected, false);
        g_selected = r;
        dim_row(r, true);
    }
    if (key_pressed(KEY_F1)) {
        g_screen_init = Init_ReplaysHelp;
        return 0;
    }
    if (key_pressed(KEY_ESC)) {
        g_screen_init = Init_MainMenu;
        return 0;
    }
    return 1;
}

void End_Replays() {
    end_page();
    // The labels go before the font they draw with.
    g_widgets.clear();
    g_face.reset();
    g_view = replays_view{};
    debug_log("End_Replays");
    if (!g_play) return;
    g_play = false;
    debug_log("Repeticiones: juega la repeticion %d, prueba %d", static_cast<int>(replay_number),
              static_cast<int>(current_event));
    pon_prueba(Init_Replays);
    // The replay reads its own competition from its file; this one only
    // fills what the event sets up before it does.
    Arcade_Genera_Partida();
    // Copies athlete 0 over the rest of the first two teams, so any athlete index the event uses
    // finds the same one.
    for (int t = 0; t < 2; ++t)
        for (int a = 1; a < kTeamAthletes; ++a) MiVPartida.e[t].p[a] = MiVPartida.e[t].p[0];
}

int Init_ReplaysHelp() {
    const int r = help_popup_init(kPage, Init_Replays);
    g_screen_loop = Loop_ReplaysHelp;
    g_screen_end = End_ReplaysHelp;
    return r;
}
int Loop_ReplaysHelp() { return help_popup_loop(); }
void End_ReplaysHelp() { help_popup_end(); }
