// What every menu page shares: the steps of a page's Init, Loop and End on
// the menu kit, the help popups, the two yes/no dialogs, and the globals the
// pages hand each other (where the options page returns, where a dialog
// goes).
//
// A page's Init: begin_page(track) (curtain, music, GBeginScreen), install
// Loop and End, open its archive with page_archive, add its widgets
// (page_picture, page_icon_button) with tooltips from the "GLOBAL" keys,
// close the archive, GShowScreen. Its Loop calls gloopmenu first and leaves
// by storing the next Init and returning 0. Its End calls GEndScreen first,
// then frees its widgets.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/shell.h"

class pack;
class inifile;
class widget;
class button;

// Scan codes of the keys the pages use.
enum : int { KEY_ESC = 1, KEY_ENTER = 28, KEY_F1 = 59 };

extern screen_init_fn options_return_screen;  // where the options page goes back to
extern screen_init_fn dialog_yes_screen;      // the yes/no dialog's answers; a null
extern screen_init_fn dialog_no_screen;       // yes ends the program
// The options page's save-slot buttons: bit 0 offers loading, bit 1 saving.
extern int32_t options_slot_buttons;
// The save/load page's state: a game was just loaded, and which kind of slot.
extern int32_t bCargado;
extern int32_t save_kind;
// The athlete creator keeps its choices while this is set.
extern int32_t creator_keep;

// A page's options icon: the options page comes next and goes back to `back`.
void open_options_page(screen_init_fn back);

// Curtain, the page's music (null keeps the current track) and GBeginScreen.
void begin_page(const char* track);
// A page's End before it frees its widgets: the page repainted without the
// tooltip (the next page starts from these pixels), then GEndScreen.
void end_page();

// A page archive and its "spanish.ini", open while the page builds its
// widgets.
class page_archive {
public:
    explicit page_archive(const char* archive_name);
    ~page_archive();
    page_archive(const page_archive&) = delete;
    page_archive& operator=(const page_archive&) = delete;
    pack& archive() { return *pack_; }
    inifile& texts() { return *ini_; }
    // The "GLOBAL" text of key (empty when missing) as the widget's tooltip.
    void tooltip(widget* w, const char* key);

private:
    std::unique_ptr<pack> pack_;
    std::unique_ptr<inifile> ini_;
};

// The widgets one page made, freed together by its End.
class page_widgets {
public:
    ~page_widgets() { clear(); }
    // Adds w to the page window and keeps it; returns w.
    template <class W>
    W* add(W* w) {
        add_widget(w);
        return w;
    }
    void clear();  // frees every kept widget
    bool empty() const { return list_.empty(); }

private:
    void add_widget(widget* w);
    std::vector<widget*> list_;
};

// A picture that never reacts to the mouse. Opaque: every pixel is copied.
button* page_picture(page_widgets& w, pack& archive, const char* file, int x, int y, bool opaque);
// An icon button: nothing drawn until the mouse is over it, then its hover
// picture, which it keeps while pressed.
button* page_icon_button(page_widgets& w, pack& archive, const char* file, int x, int y);

// A widget pressed in this frame and not in the previous one.
bool clicked(const widget* w);
// A key down in this frame and not in the previous one.
bool key_pressed(int scan);
// A mouse button down in this frame while none was in the previous one.
bool mouse_pressed_now();

// ---- help popups ---------------------------------------------------------------

enum : size_t { HELP_TEXT_SIZE = 10240 };

// Joins lines "L1" .. "Ln" of section "AYUDA" ("LINEAS" of them) into out,
// each followed by one blank; a missing line adds nothing, a missing count
// nothing at all. A text longer than the buffer is cut at size - 1
// characters. Returns the length.
size_t join_help_text(inifile& texts, char* out, size_t size);
// The same join over any section of an ini ("AYUDA" for the help).
size_t join_ini_lines(inifile& texts, const char* section, char* out, size_t size);

// How a popup looks: its picture (archive and member) and place, the text
// panel's place and width, and the box the cursor is kept in.
struct popup_look {
    const char* archive;
    const char* picture;
    int x, y;
    int panel_x, panel_y, panel_w;
    int clip_x0, clip_y0, clip_x1, clip_y1;
};
// The help popups' look: "ayuda.bmp" of the kit's archive.
extern const popup_look help_popup_look;
// A popup of `look` showing `text` (cut to the help buffer); Esc or a fresh
// press anywhere goes back to page_init. It installs help_popup_loop and
// help_popup_end.
int popup_init(const popup_look& look, const char* text, screen_init_fn page_init);

// The help popup of a page: its archive holds the help text; Esc or a click
// goes back to page_init, which rebuilds the page. A page's named popup Init
// returns help_popup_init(archive, its Init); the popup installs
// help_popup_loop and help_popup_end.
int help_popup_init(const char* archive_name, screen_init_fn page_init);
int help_popup_loop();
void help_popup_end();
// The text the open popup shows (empty when none is open).
const char* help_popup_text();

// ---- yes/no dialogs ----------------------------------------------------------------

int Init_Abort();  // "abandon the mode?"
int Init_Exit();   // "leave the game?"
int Loop_Abort();
void End_Abort();
