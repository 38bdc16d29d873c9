/*
 * Runs two settings pages, each driven by an Init, a Loop and an End function that share global
 * settings and a static view of widget pointers. Init reads the stored settings, builds the
 * widgets from the page's archive and calls the page's refresh function, which turns the settings
 * into texts, bar values and lit pictures. Loop turns clicks into changes of the globals and
 * refreshes again; to leave, it puts the next page in g_screen_init and returns 0. End writes the
 * settings back before it drops the widgets, so a change is kept whichever way the page is left.
 */
#include "frontend/options.h"

#include <cstdio>
#include <memory>

#include "engine/core/debug_log.h"
#include "engine/core/settings.h"
#include "engine/draw2d/anchor.h"
#include "engine/draw2d/bmpfont.h"
#include "engine/draw2d/font_tables.h"
#include "engine/files/inifile.h"
#include "engine/menu/menu.h"
#include "engine/menu/widgets.h"
#include "engine/menu/window.h"
#include "engine/sound/music.h"
#include "engine/sound/sound.h"
#include "frontend/keys_page.h"
#include "frontend/main_menu.h"
#include "frontend/menu_page.h"
#include "frontend/save_page.h"
#include "game/config.h"
#include "game/game_state.h"

int32_t load_mode = 0;

namespace {

// Differs from kConfigHelp only in the case of one letter, so both name the same file where the
// file system ignores case.
const char* const kConfigPage = "manager\\Configu.dat";
const char* const kConfigHelp = "manager\\configu.dat";
const char* const kOptionsPage = "manager\\Configp.dat";

// The words the pages show, from their "spanish.ini".
struct page_words {
    // The initial values double as fallbacks for texts the archive does not have.
    char low[16] = "BAJO", medium[16] = "MEDIO", high[16] = "ALTO";
    char yes[16] = "SI", no[16] = "NO", silence[16] = "SILENCIO", active[16] = "ACTIVO";
    // Looks up each word in the GLOBAL section; a null result leaves the default standing. A word
    // is cut to 15 characters to fit its buffer. The table holds pointers into this very object,
    // so it is built anew on each call.
    void read(inifile& texts) {
        struct {
            char* out;
            const char* key;
        } const k[] = {{low, "BAJO"}, {medium, "MEDIO"}, {high, "ALTO"}, {yes, "SI"},
                       {no, "NO"},    {silence, "SILENCIO"}, {active, "ACTIVO"}};
        for (const auto& w : k) {
            const char* t = texts.get_string("GLOBAL", w.key);
            if (t) std::snprintf(w.out, 16, "%s", t);
        }
    }
    // 0 is low and 1 is medium; any other value, negatives included, reads as high.
    const char* level(int v) const { return v == 0 ? low : (v == 1 ? medium : high); }
    const char* on_off(int v) const { return v ? yes : no; }
    // Depends on cfg_silence alone, not on cfg_sound.
    const char* sound() const { return cfg_silence ? silence : active; }
};

// The labels are given a raw pointer to face, so the End functions clear the widgets before they
// reset the font.
struct page_state {
    page_widgets widgets;
    std::unique_ptr<font> face;
    page_words words;
};

page_state g_config;
configuration_view g_cview;
// The labels are created on these rows and a refresh only rewrites the buffers, so they must stay
// in place as long as the page is open.
char g_ctext[CONFIG_ROWS][32];

page_state g_options;
options_view g_oview;
char g_otext[OPTIONS_ROWS][32];

// Top of each row in pixels: two blocks of five rows, 21 apart, with a wider gap between 231 and
// 302.
constexpr int kConfigY[CONFIG_ROWS] = {147, 168, 189, 210, 231, 302, 323, 344, 365, 386};
// One tooltip key per row, shared by both arrows and the label of that row.
constexpr const char* kConfigTips[CONFIG_ROWS] = {"OPC_RESOLUCION", "OPC_NDETALLE", "OPC_SONIDO",    "OPC_VMUSICA",
                                                  "OPC_VSONIDO",    "OPC_COMPLEX",  "OPC_SOMATLE",   "OPC_SOMESTA",
                                                  "OPC_FIGURANTES", "OPC_MOBILIAR"};
// These values index kConfigY, kConfigTips, g_ctext and the arrays of the view, so a new or moved
// row must change in all of them and in CONFIG_ROWS.
enum { C_MODE, C_DETAIL, C_SOUND, C_MUSIC, C_EFFECTS, C_LOD, C_SHADOWS, C_STADIUM, C_FIGURES, C_FURNITURE };

constexpr int kOptionsY[OPTIONS_ROWS] = {158, 181, 204, 227, 250, 273};
constexpr const char* kOptionsTips[OPTIONS_ROWS] = {"OPC_SONIDO",   "OPC_VMUSICA",   "OPC_VSONIDO",
                                                    "OPC_CORTINAS", "OPC_NDETALLE", "OPC_PARTICIP"};
// Same rule as for the configuration rows: the order must match kOptionsY, kOptionsTips and
// OPTIONS_ROWS.
enum { O_SOUND, O_MUSIC, O_EFFECTS, O_CURTAINS, O_DETAIL, O_PARTICIPANTS };

// Where the panel goes back to; the main menu when no page named itself.
screen_init_fn options_back() { return options_return_screen ? options_return_screen : Init_MainMenu; }

// Expects lo <= hi; config_arrow checks for an empty mode list before it passes nmodes - 1 as the
// upper limit.
int32_t clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// A volume arrow: 10 a step within 0..100, heard at once.
void step_music_volume(int step) {
    // The step starts from the applied volume rather than the raw setting. An applied volume of 95
    // raised by 10 is stored as 100, not 105.
    cfg_music_volume = clamp(applied_volume(cfg_music_volume) + step, 0, 100);
    if (g_music) g_music->set_volume(applied_volume(cfg_music_volume));
    // The window keeps a music volume of its own, which has to follow the setting. With no music
    // or window object the setting still changes.
    if (g_window) g_window->music_volume = applied_volume(cfg_music_volume);
}
void step_effects_volume(int step) {
    cfg_sound_volume = clamp(applied_volume(cfg_sound_volume) + step, 0, 100);
    if (g_sound) g_sound->set_master_volume(applied_volume(cfg_sound_volume));
}

// Taking the array by reference keeps its size known, so sizeof gives 32 and longer text is cut to
// 31 characters.
void set_text(char (&out)[32], const char* text) { std::snprintf(out, sizeof out, "%s", text); }

// Null buttons are skipped, so a refresh can also run while the page is closed and its view is
// empty.
void show_only(button* on, button* off) {
    if (on) on->set_state(ST_SELECTED);
    if (off) off->set_state(ST_NORMAL);
}

// A picture shown only when selected.
button* selected_picture(page_widgets& w, pack& a, const char* file, int x, int y) {
    // Starts unselected and therefore hidden; show_only later lights one picture of each pair. It
    // takes no mouse input, as the arrows beside it make the choice.
    return w.add(new button(WS_DRAW_ONLY_SET | WS_NO_MOUSE, x, y, ST_NORMAL, file, &a));
}

}  // namespace

const configuration_view& configuration_widgets() { return g_cview; }
const options_view& options_widgets() { return g_oview; }
// Volume rows give an empty string too, since Init empties every row and the refresh writes no
// text for those two.
const char* configuration_text(int row) { return row >= 0 && row < CONFIG_ROWS ? g_ctext[row] : ""; }
const char* options_text(int row) { return row >= 0 && row < OPTIONS_ROWS ? g_otext[row] : ""; }

// ---- the configuration page -----------------------------------------------------------

void refresh_configuration_page() {
    apply_sound_switches();
    // The muted flag follows cfg_sound, while the text of the sound row below follows cfg_silence.
    if (g_sound) g_sound->muted = cfg_sound == 0 ? 1 : 0;
    const page_words& w = g_config.words;
    // The mode the display takes: an index outside the list stands for 640 x 480.
    int width = 640, height = 480;
    chosen_mode(width, height);
    std::snprintf(g_ctext[C_MODE], sizeof g_ctext[C_MODE], "%dx%d", width, height);
    set_text(g_ctext[C_DETAIL], w.level(cfg_detail));
    set_text(g_ctext[C_SOUND], w.sound());
    // cfg_lod counts the other way from cfg_detail: 2 is low and 0 is high, so level() cannot be
    // used here.
    set_text(g_ctext[C_LOD], cfg_lod == 2 ? w.low : (cfg_lod == 1 ? w.medium : w.high));
    set_text(g_ctext[C_SHADOWS], w.on_off(cfg_shadows));
    set_text(g_ctext[C_STADIUM], w.on_off(cfg_stadium));
    set_text(g_ctext[C_FIGURES], w.on_off(iFigurantes));
    set_text(g_ctext[C_FURNITURE], w.on_off(cfg_furniture));
    if (g_cview.music_bar) g_cview.music_bar->set_value(applied_volume(cfg_music_volume));
    if (g_cview.effects_bar) g_cview.effects_bar->set_value(applied_volume(cfg_sound_volume));
    // 1 stands for the TCP picture; any other value lights the IPX one.
    if (cfg_connection == 1)
        show_only(g_cview.tcp, g_cview.ipx);
    else
        show_only(g_cview.ipx, g_cview.tcp);
    // Likewise 1 lights the keyboard and any other value the mouse.
    if (iControl == 1)
        show_only(g_cview.keyboard, g_cview.mouse);
    else
        show_only(g_cview.mouse, g_cview.keyboard);
}

int Init_Configuracion() {
    debug_log("Init_Configuracion");
    begin_page("musica\\menus.mp3");
    g_screen_loop = Loop_Configuracion;
    g_screen_end = End_Configuracion;
    // Must come before the refresh at the end of this function, which shows whatever the settings
    // hold by then.
    Read_Configuracion();
    for (auto& t : g_ctext) t[0] = 0;
    {
        // The archive lives only inside this block, so everything made from it, the font, words,
        // pictures and tooltips, has to be created before the closing brace.
        page_archive page(kConfigPage);
        pack& a = page.archive();
        // Back to the defaults first, so a word missing from the archive does not keep the text of
        // an earlier visit.
        g_config.words = page_words{};
        g_config.words.read(page.texts());
        g_config.face = std::make_unique<font>("swis11.bmp", &a, k_font_table_menu, -1);
        page_widgets& w = g_config.widgets;
        page_picture(w, a, "base.bmp", 0, 0, true);
        g_cview.help = page_icon_button(w, a, "ico1.bmp", 369, 427);
        page.tooltip(g_cview.help, "OPC_AYUDA");
        g_cview.exit = page_icon_button(w, a, "ico3.bmp", 462, 427);
        page.tooltip(g_cview.exit, "OPC_SALIDA");
        // Both pictures of a pair lie on the same spot, which is why exactly one of them may be
        // selected.
        g_cview.ipx = selected_picture(w, a, "ipx.bmp", 405, 133);
        g_cview.tcp = selected_picture(w, a, "tcp.bmp", 405, 133);
        g_cview.mouse = selected_picture(w, a, "raton.bmp", 405, 284);
        g_cview.keyboard = selected_picture(w, a, "teclado.bmp", 405, 284);
        for (int r = 0; r < CONFIG_ROWS; ++r) {
            const int y = kConfigY[r];
            g_cview.left[r] = page_icon_button(w, a, "izqp.bmp", 309, y);
            page.tooltip(g_cview.left[r], kConfigTips[r]);
            g_cview.right[r] = page_icon_button(w, a, "derp.bmp", 346, y);
            page.tooltip(g_cview.right[r], kConfigTips[r]);
            // The volume rows have arrows but no label; their bars are added after the loop, 2
            // pixels below the row tops at 210 and 231.
            if (r == C_MUSIC || r == C_EFFECTS) continue;
            // The mode text gets a wider field than the rest: 226 + 80 ends at 306, just short of
            // the left arrow at 309.
            const int x = r == C_MODE ? 226 : 229, width = r == C_MODE ? 80 : 76;
            g_cview.text[r] = w.add(new label(0, x, y + 1, width, 12, g_ctext[r], g_config.face.get(), ANCHOR_CENTER, -1));
            page.tooltip(g_cview.text[r], kConfigTips[r]);
        }
        g_cview.music_bar = w.add(new bar(WS_NO_MOUSE, 226, 212, "barra.bmp", &a));
        g_cview.effects_bar = w.add(new bar(WS_NO_MOUSE, 226, 233, "barra.bmp", &a));
        g_cview.protocol_left = page_icon_button(w, a, "izqg.bmp", 464, 228);
        page.tooltip(g_cview.protocol_left, "OPC_CONEXION");
        g_cview.protocol_right = page_icon_button(w, a, "derg.bmp", 500, 228);
        page.tooltip(g_cview.protocol_right, "OPC_CONEXION");
        g_cview.control_left = page_icon_button(w, a, "izqg.bmp", 464, 388);
        page.tooltip(g_cview.control_left, "OPC_CONTROL");
        g_cview.control_right = page_icon_button(w, a, "derg.bmp", 500, 388);
        page.tooltip(g_cview.control_right, "OPC_CONTROL");
    }
    // Runs after the widgets exist, because the bars and pictures are set through the view
    // pointers and skipped while those are null.
    refresh_configuration_page();
    GShowScreen();
    return 1;
}

namespace {

// One arrow of the configuration page; true when it changed something.
bool config_arrow(int row, bool right) {
    // True makes the loop refresh the page. It is also returned when a value already stood at its
    // limit, which only repeats the refresh.
    switch (row) {
    case C_MODE: {
        // Without modes the upper limit below would be -1, so the setting is left alone.
        if (nmodes <= 0) return false;
        // An index outside the list (-1: never chosen) starts from the first mode.
        const int32_t from = cfg_resolution >= 0 && cfg_resolution < nmodes ? cfg_resolution : 0;
        // With three modes and a setting of -1, right gives 1 and left gives 0; at index 2, right
        // stays at 2.
        cfg_resolution = clamp(from + (right ? 1 : -1), 0, nmodes - 1);
        break;
    }
    case C_DETAIL:
        // The inner clamp repairs a stray value before the step: a stored 7 counts as 2, so left
        // gives 1 at once instead of seeming stuck at 2.
        cfg_detail = clamp(clamp(cfg_detail, 0, 2) + (right ? 1 : -1), 0, 2);
        apply_detail_level();
        break;
    // The on/off rows do not toggle: each arrow sets a fixed value, so pressing the same one twice
    // changes nothing more.
    case C_SOUND: cfg_silence = right ? 0 : 1; break;
    case C_MUSIC: step_music_volume(right ? 10 : -10); break;
    case C_EFFECTS: step_effects_volume(right ? 10 : -10); break;
    // From 1, right gives 0 (high) and left gives 2 (low), in line with the texts of the refresh.
    case C_LOD: cfg_lod = clamp(clamp(cfg_lod, 0, 2) + (right ? -1 : 1), 0, 2); break;  // left lowers the quality
    case C_SHADOWS: cfg_shadows = right ? 1 : 0; break;
    case C_STADIUM: cfg_stadium = right ? 1 : 0; break;
    case C_FIGURES: iFigurantes = right ? 1 : 0; break;
    case C_FURNITURE: cfg_furniture = right ? 1 : 0; break;
    default: return false;
    }
    return true;
}

}  // namespace

// Returns 1 to stay on the page. Each exit sets g_screen_init before it returns 0, so the next
// page is known when this one ends.
int Loop_Configuracion() {
    gloopmenu();
    if (clicked(g_cview.help)) {
        g_screen_init = Init_ConfiguracionHelp;
        return 0;
    }
    if (clicked(g_cview.exit)) {
        g_screen_init = Init_MainMenu;
        return 0;
    }
    for (int r = 0; r < CONFIG_ROWS; ++r) {
        if (clicked(g_cview.left[r]) && config_arrow(r, false)) refresh_configuration_page();
        if (clicked(g_cview.right[r]) && config_arrow(r, true)) refresh_configuration_page();
    }
    // The comma joins both actions under the one condition: without a click neither the setting
    // nor the page is touched.
    if (clicked(g_cview.protocol_left)) cfg_connection = 0, refresh_configuration_page();
    if (clicked(g_cview.protocol_right)) cfg_connection = 1, refresh_configuration_page();
    if (clicked(g_cview.control_left)) iControl = 0, refresh_configuration_page();
    if (clicked(g_cview.control_right)) iControl = 1, refresh_configuration_page();
    if (key_pressed(KEY_F1)) {
        g_screen_init = Init_ConfiguracionHelp;
        return 0;
    }
    // Escape does not cancel: changes are already in the globals and End_Configuracion writes
    // them, just as after Enter.
    if (key_pressed(KEY_ESC) || key_pressed(KEY_ENTER)) {
        g_screen_init = Init_MainMenu;
        return 0;
    }
    return 1;
}

void End_Configuracion() {
    // Saved here because Init_Configuracion reads the file again, also on the way back from the
    // help page.
    Write_Configuracion();
    end_page();
    g_config.widgets.clear();
    g_config.face.reset();
    // Nulls the pointers to the widgets just cleared, so a later refresh skips them.
    g_cview = configuration_view{};
    debug_log("End_Configuracion");
}

int Init_ConfiguracionHelp() {
    // The popup gets Init_Configuracion as the page to go back to. The loop and end hooks are set
    // after this call, so these assignments have the last word.
    const int r = help_popup_init(kConfigHelp, Init_Configuracion);
    g_screen_loop = Loop_ConfiguracionHelp;
    g_screen_end = End_ConfiguracionHelp;
    return r;
}
int Loop_ConfiguracionHelp() { return help_popup_loop(); }
void End_ConfiguracionHelp() { help_popup_end(); }

// ---- the options panel ------------------------------------------------------------------

void refresh_options_page() {
    apply_sound_switches();  // the muted flag is left as it is
    const page_words& w = g_options.words;
    set_text(g_otext[O_SOUND], w.sound());
    // Only exactly 1 reads as yes, unlike on_off(), which takes any nonzero value.
    set_text(g_otext[O_CURTAINS], cfg_curtains == 1 ? w.yes : w.no);
    set_text(g_otext[O_DETAIL], w.level(cfg_detail));
    std::snprintf(g_otext[O_PARTICIPANTS], sizeof g_otext[O_PARTICIPANTS], "%d", static_cast<int>(participants));
    if (g_oview.music_bar) g_oview.music_bar->set_value(applied_volume(cfg_music_volume));
    if (g_oview.effects_bar) g_oview.effects_bar->set_value(applied_volume(cfg_sound_volume));
}

int Init_MConfiguracion() {
    debug_log("Init_MConfiguracion");
    // Unlike the configuration page, the panel names no music file of its own.
    begin_page(nullptr);
    g_screen_loop = Loop_MConfiguracion;
    g_screen_end = End_MConfiguracion;
    Read_Configuracion();
    for (auto& t : g_otext) t[0] = 0;
    {
        page_archive page(kOptionsPage);
        pack& a = page.archive();
        g_options.words = page_words{};
        g_options.words.read(page.texts());
        g_options.face = std::make_unique<font>("swis11.bmp", &a, k_font_table_menu, -1);
        page_widgets& w = g_options.widgets;
        page_picture(w, a, "base.bmp", 134, 77, false);
        g_oview.exit = page_icon_button(w, a, "ico3.bmp", 442, 347);
        page.tooltip(g_oview.exit, "OPC_SALIDA");
        // Offered only sometimes, so drawn whole rather than lit over the panel.
        if (options_slot_buttons & 1) {
            g_oview.load = w.add(new button(0, 260, 334, ST_NORMAL, "cargar.bmp", &a));
            page.tooltip(g_oview.load, "OPC_CARGAR");
        }
        if (options_slot_buttons & 2) {
            g_oview.save = w.add(new button(0, 260, 361, ST_NORMAL, "salvar.bmp", &a));
            page.tooltip(g_oview.save, "OPC_SALVAR");
        }
        g_oview.redefine = page_icon_button(w, a, "redefine.bmp", 255, 302);
        for (int r = 0; r < OPTIONS_ROWS; ++r) {
            const int y = kOptionsY[r];
            g_oview.left[r] = page_icon_button(w, a, "izqg.bmp", 395, y);
            page.tooltip(g_oview.left[r], kOptionsTips[r]);
            g_oview.right[r] = page_icon_button(w, a, "derg.bmp", 431, y);
            page.tooltip(g_oview.right[r], kOptionsTips[r]);
            // As on the configuration page, the volume rows show a bar in place of a label.
            if (r == O_MUSIC || r == O_EFFECTS) continue;
            g_oview.text[r] = w.add(new label(0, 307, y + 2, 80, 14, g_otext[r], g_options.face.get(), ANCHOR_CENTER, -1));
            page.tooltip(g_oview.text[r], kOptionsTips[r]);
        }
        g_oview.music_bar = w.add(new bar(WS_NO_MOUSE, 301, 184, "barra.bmp", &a));
        g_oview.effects_bar = w.add(new bar(WS_NO_MOUSE, 301, 207, "barra.bmp", &a));
    }
    refresh_options_page();
    GShowScreen();
    // The limits start 10 pixels inside the panel picture, whose corner is at 134, 77.
    GClipCursor(144, 87, 486, 383);
    return 1;
}

namespace {

// Reports no result, so the loop refreshes the panel after every arrow click, even one that hits a
// limit.
void options_arrow(int row, bool right) {
    switch (row) {
    case O_SOUND: cfg_silence = right ? 0 : 1; break;
    case O_MUSIC: step_music_volume(right ? 10 : -10); break;
    case O_EFFECTS: step_effects_volume(right ? 10 : -10); break;
    case O_CURTAINS: cfg_curtains = right ? 1 : 0; break;
    case O_DETAIL:
        cfg_detail = clamp(clamp(cfg_detail, 0, 2) + (right ? 1 : -1), 0, 2);
        apply_detail_level();
        break;
    // Stays within 4..8: a stored 2 counts as 4, so right gives 5 and left gives 4.
    case O_PARTICIPANTS: participants = clamp(clamp(participants, 4, 8) + (right ? 1 : -1), 4, 8); break;
    default: break;
    }
}

}  // namespace

int Loop_MConfiguracion() {
    gloopmenu();
    // Tested before any click: once this flag is set, the panel closes straight away and goes back
    // to the page that opened it.
    if (bCargado) {
        g_screen_init = options_back();
        return 0;
    }
    if (clicked(g_oview.load)) {
        // Set before the switch, since the same page serves loading and saving and this value
        // tells them apart.
        load_mode = 1;
        g_screen_init = Init_Grabar;
        return 0;
    }
    if (clicked(g_oview.save)) {
        load_mode = 0;
        g_screen_init = Init_Grabar;
        return 0;
    }
    if (clicked(g_oview.exit)) {
        g_screen_init = options_back();
        return 0;
    }
    if (clicked(g_oview.redefine)) {
        g_screen_init = Init_Redefine;
        return 0;
    }
    for (int r = 0; r < OPTIONS_ROWS; ++r) {
        if (clicked(g_oview.left[r])) options_arrow(r, false), refresh_options_page();
        if (clicked(g_oview.right[r])) options_arrow(r, true), refresh_options_page();
    }
    // Only Escape closes the panel by key; Enter, which leaves the configuration page, does
    // nothing here.
    if (key_pressed(KEY_ESC)) {
        g_screen_init = options_back();
        return 0;
    }
    return 1;
}

// Same order as End_Configuracion: save, end the page, clear the widgets, then free the font they
// use and null the view. This also runs on the way to the key and save pages, so
// Init_MConfiguracion finds the changes in the file on return.
void End_MConfiguracion() {
    Write_Configuracion();
    end_page();
    g_options.widgets.clear();
    g_options.face.reset();
    g_oview = options_view{};
    debug_log("End_MConfiguracion");
}
