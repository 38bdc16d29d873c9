/*
 * Carries the machinery that menu pages share: opening and closing a page, owning its widgets and
 * archive, detecting fresh clicks and keys, and running the help popup and the yes/no dialog. An
 * Init installs its Loop and End, builds widgets while the archive is open, and calls GShowScreen;
 * the Loop stores the next Init in g_screen_init and returns 0; the End closes the screen before
 * it frees anything. The popup and the dialog keep their state in file-level globals, so one of
 * each can be open at a time. Callers set the dialog's two answer screens before opening it.
 */
#include "frontend/menu_page.h"

#include <cstdio>
#include <cstring>

#include "engine/core/debug_log.h"
#include "engine/draw2d/bmpfont.h"
#include "engine/draw2d/font_tables.h"
#include "engine/files/inifile.h"
#include "engine/files/pack.h"
#include "engine/input/input.h"
#include "engine/menu/menu.h"
#include "engine/menu/widgets.h"
#include "engine/menu/window.h"
#include "frontend/menu_data.h"
#include "frontend/options.h"

screen_init_fn options_return_screen = nullptr;
screen_init_fn dialog_yes_screen = nullptr;
screen_init_fn dialog_no_screen = nullptr;
int32_t options_slot_buttons = 0;
int32_t bCargado = 0;
int32_t save_kind = 0;
int32_t creator_keep = 0;

void open_options_page(screen_init_fn back) {
    options_return_screen = back;
    g_screen_init = Init_MConfiguracion;
}

// ---- the page pattern ------------------------------------------------------------

void begin_page(const char* track) {
    // The first page may open before there is a window, so the transition and the music are
    // skipped then. With a window, the transition begins before the new track is set and before
    // GBeginScreen.
    if (g_window) {
        g_window->begin_transition();
        if (track) g_window->set_music(track);
    }
    GBeginScreen();
}

void end_page() {
    if (g_window && !g_window->in_transition()) {
        g_window->lock();
        g_window->draw_rect(0, 0, PAGE_WIDTH, PAGE_HEIGHT);
        g_window->unlock();
    }
    GEndScreen();
}

// The ini reads through the pack, so the pack must be built first. That follows from the order in
// which the class declares pack_ and ini_, and destruction runs the other way round, releasing the
// ini before its pack.
page_archive::page_archive(const char* archive_name)
    : pack_(std::make_unique<pack>(archive_name)), ini_(std::make_unique<inifile>("spanish.ini", pack_.get())) {}

// Defined here because the unique_ptr members need the full types of pack and inifile to delete
// them, and the header only declares those.
page_archive::~page_archive() = default;

void page_archive::tooltip(widget* w, const char* key) {
    if (!w) return;
    const char* text = ini_->get_string("GLOBAL", key);
    if (!text) debug_log("Falta el texto %s", key);
    w->set_help(text ? text : "");
}

void page_widgets::add_widget(widget* w) {
    // A null widget is neither kept nor shown. Without a window the widget is still kept, so
    // clear() frees it all the same.
    if (!w) return;
    list_.push_back(w);
    if (g_window) g_window->add(w);
}

void page_widgets::clear() {
    // The window's list may still name them: empty it first.
    if (g_window && !list_.empty()) g_window->clear();
    for (widget* w : list_) delete w;
    // Emptying the list makes a second call do nothing, which matters because a page's End calls
    // clear() and the destructor calls it again.
    list_.clear();
}

button* page_picture(page_widgets& w, pack& archive, const char* file, int x, int y, bool opaque) {
    return w.add(new button(WS_NO_MOUSE | (opaque ? WS_OPAQUE : 0), x, y, ST_NORMAL, file, &archive));
}

button* page_icon_button(page_widgets& w, pack& archive, const char* file, int x, int y) {
    // The picture is loaded for the hover state alone and then shared with the pressed state, so
    // one file serves both.
    button* b = w.add(new button(WS_DRAW_ONLY_SET, x, y, ST_HOVER, file, &archive));
    b->share_image(ST_PRESSED, ST_HOVER);
    return b;
}

bool clicked(const widget* w) {
    // Compares two frames: a widget held down for three frames gives true in the first one only,
    // so an action bound to it runs once per press.
    return w && (w->get_state() & ST_PRESSED) != 0 && (w->get_prev_state() & ST_PRESSED) == 0;
}

bool key_pressed(int scan) { return scan >= 0 && scan < 256 && g_keys[scan] && !g_keys_prev[scan]; }

bool mouse_pressed_now() { return g_mouse_buttons != 0 && g_mouse_buttons_prev == 0; }

// ---- help popups -------------------------------------------------------------------

size_t join_help_text(inifile& texts, char* out, size_t size) { return join_ini_lines(texts, "AYUDA", out, size); }

size_t join_ini_lines(inifile& texts, const char* section, char* out, size_t size) {
    if (!out || size == 0) return 0;
    out[0] = 0;
    size_t len = 0;
    const int count = texts.get_int(section, "LINEAS");
    bool cut = false;
    for (int n = 1; n <= count && !cut; ++n) {
        char key[16];
        std::snprintf(key, sizeof key, "L%d", n);
        const char* line = texts.get_string(section, key);
        if (!line) continue;
        for (const char* p = line;; ++p) {
            const char c = *p ? *p : ' ';  // each line is followed by one blank
            // One byte stays reserved for the terminator. With size 4 and the lines "AB" and "CD",
            // the buffer takes 'A', 'B' and the blank, then 'C' finds len + 1 equal to 4 and the
            // join stops at "AB ".
            if (len + 1 >= size) {
                cut = true;
                break;
            }
            out[len++] = c;
            if (!*p) break;
        }
    }
    out[len] = 0;
    if (cut) debug_log("Texto de ayuda demasiado largo: cortado a %d caracteres", static_cast<int>(len));
    return len;
}

namespace {

struct help_popup_state {
    screen_init_fn back = nullptr;
    char text[HELP_TEXT_SIZE] = "";
    page_widgets widgets;
    font* face = nullptr;
};
help_popup_state g_help;

}  // namespace

const popup_look help_popup_look = {"manager\\base.dat", "ayuda.bmp", 116, 115, 176, 181, 381, 126, 125, 559, 384};

// Copies the text into g_help before making the widget, so the caller's buffer is not needed
// afterwards. The picture's archive is closed by its own block before the kit's archive is opened
// for the font.
int popup_init(const popup_look& look, const char* text, screen_init_fn page_init) {
    g_screen_loop = help_popup_loop;
    g_screen_end = help_popup_end;
    begin_page(nullptr);
    g_help.back = page_init;
    std::snprintf(g_help.text, sizeof g_help.text, "%s", text ? text : "");
    {
        pack own(look.archive);
        page_picture(g_help.widgets, own, look.picture, look.x, look.y, false);
    }
    pack base("manager\\base.dat");
    // The tooltip's font: "fnt.bmp" of the kit's archive.
    g_help.face = new font("fnt.bmp", &base, k_font_table_tooltip, 1);
    g_help.widgets.add(new help(0, look.panel_x, look.panel_y, look.panel_w, 0, g_help.text, g_help.face));
    GShowScreen();
    GClipCursor(look.clip_x0, look.clip_y0, look.clip_x1, look.clip_y1);
    return 1;
}

int help_popup_init(const char* archive_name, screen_init_fn page_init) {
    // Static because the buffer is 10240 bytes, which is a lot for the stack. popup_init copies
    // it, so the next popup can reuse it.
    static char text[HELP_TEXT_SIZE];
    {
        page_archive page(archive_name);
        join_help_text(page.texts(), text, sizeof text);
    }
    return popup_init(help_popup_look, text, page_init);
}

int help_popup_loop() {
    gloopmenu();
    // Both tests need a press that is new in this frame, so a mouse button still held from opening
    // the popup does not close it at once.
    if (key_pressed(KEY_ESC) || mouse_pressed_now()) {
        g_screen_init = g_help.back;
        return 0;
    }
    return 1;
}

void help_popup_end() {
    end_page();
    g_help.widgets.clear();
    // The help widget was given this font, so the font goes after the widgets are freed.
    delete g_help.face;
    g_help.face = nullptr;
    g_help.text[0] = 0;
}

const char* help_popup_text() { return g_help.text; }

// ---- yes/no dialogs ------------------------------------------------------------------

namespace {

struct dialog_place {
    const char* panel;
    int yes_x, yes_y, no_x, no_y;
    const char* yes_tip;
    const char* no_tip;
};
constexpr dialog_place k_abort = {"base.bmp", 240, 258, 358, 258, "OPC_SI", "OPC_NO"};
constexpr dialog_place k_exit = {"exit.bmp", 242, 259, 360, 259, "OPC_SIR", "OPC_NOR"};

page_widgets g_dialog;
button* g_yes = nullptr;
button* g_no = nullptr;

int init_dialog(const dialog_place& d) {
    g_screen_loop = Loop_Abort;
    g_screen_end = End_Abort;
    begin_page(nullptr);
    {
        page_archive page("manager\\abort.dat");
        page_picture(g_dialog, page.archive(), d.panel, 181, 178, false);
        g_yes = page_icon_button(g_dialog, page.archive(), "si.bmp", d.yes_x, d.yes_y);
        page.tooltip(g_yes, d.yes_tip);
        g_no = page_icon_button(g_dialog, page.archive(), "no.bmp", d.no_x, d.no_y);
        page.tooltip(g_no, d.no_tip);
    }
    GShowScreen();
    GClipCursor(186, 183, 444, 283);
    return 1;
}

}  // namespace

int Init_Abort() {
    debug_log("Init_Abort");
    return init_dialog(k_abort);
}

int Init_Exit() {
    debug_log("Init_Exit");
    return init_dialog(k_exit);
}

int Loop_Abort() {
    gloopmenu();
    // Yes is tested first, so it wins if both answers arrive in the same frame.
    if (clicked(g_yes) || key_pressed(KEY_ENTER)) {
        g_screen_init = dialog_yes_screen;
        return 0;
    }
    if (clicked(g_no) || key_pressed(KEY_ESC)) {
        g_screen_init = dialog_no_screen;
        return 0;
    }
    return 1;
}

void End_Abort() {
    end_page();
    g_dialog.clear();
    g_yes = g_no = nullptr;
    debug_log("End_Abort");
    // g_screen_init is null here when the chosen answer was null, meaning no page follows. The
    // menu session is closed last, once the dialog has finished with the window and its widgets.
    if (!g_screen_init) end_menus();
}
