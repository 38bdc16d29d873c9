// A small modal dialog toolkit of our own: push buttons, a drop-down list
// selector, a check box, static texts and a picture, laid out in dialog units
// and drawn with the built-in font into a 16-bit picture. With a window it
// runs in a window of its own (before or beside the game's); headless, or in
// a scripted run (--script or --frames), it is answered by the input script's
// events of frame 0, and when those are used up without an answer it closes
// as if its default button had been pressed.
//
// Keyboard: Tab / Shift+Tab move the focus, Enter presses the focused button
// (else the default one), Space presses the focused button or toggles the
// focused check box, Esc is cancel (command 2), Up / Down change a focused
// list, F4 or Alt+Down opens it. Mouse: click buttons, boxes and lists.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/events.h"
#include "platform/surface.h"

namespace plat {

enum class DialogControlKind {
    DefaultButton,  // the button Enter presses
    Button,
    List,           // drop-down list selector; h includes the dropped list
    CheckBox,
    Text,           // static text, left aligned
    CentredText,    // static text, centred
    Picture,        // a picture shown at its own size
};

struct DialogControl {
    int id = -1;  // -1 for statics that send nothing
    DialogControlKind kind = DialogControlKind::Text;
    int x = 0, y = 0, w = 0, h = 0;  // dialog units
    std::string text;                // UTF-8
};

// An RGB picture for a Picture control, top row first, 0xRRGGBB.
struct DialogPicture {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;
};

struct DialogTemplate {
    std::string title;  // UTF-8; the window's title
    int width = 0, height = 0;  // dialog units
    bool caption = true;        // false: a borderless window
    std::vector<DialogControl> controls;
};

// Dialog units to pixels for the built-in font (its average width 6 and
// line height 13, like an 8-point system font).
int dialog_units_to_px_x(int units);
int dialog_units_to_px_y(int units);

enum class DialogMessage {
    Init,     // once, before the dialog is shown; end() here closes it unseen
    Command,  // a button pressed, a list changed, a box toggled; 2 = cancel or close
    Destroy,  // the window goes away (destroy(), or closed by the window manager)
};

class Dialog;
using DialogProc = std::function<void(Dialog& dialog, DialogMessage message, int id)>;

class Dialog {
public:
    Dialog(const DialogTemplate& t, DialogProc proc);
    ~Dialog();
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    // Lists. Indexes are 0-based; -1 = no selection.
    void list_clear(int id);
    int list_add(int id, const std::string& text);  // the new entry's index, -1 for no such list
    int list_count(int id) const;
    void list_select(int id, int index);  // out of range: no selection
    int list_selection(int id) const;
    std::string list_text(int id, int index) const;

    void set_checked(int id, bool on);
    bool checked(int id) const;

    void set_picture(int id, DialogPicture picture);
    void set_text(int id, const std::string& text);

    // Ends the modal loop with this result (the first call counts).
    void end(int result);
    // Sends Destroy to the procedure, then ends with 0 if it did not end.
    void destroy();
    bool ended() const;
    int result() const;

    // ---- for the hosts that show and drive the dialog ----
    int width_px() const;
    int height_px() const;
    const DialogTemplate& dialog_template() const;
    // Sends a message to the procedure.
    void send(DialogMessage message, int id);
    // One input event; mouse positions are in dialog pixels (x, y).
    void handle(const Event& e);
    // Presses the default button (the headless answer when the script is silent).
    void press_default();
    // Draws the dialog as it stands.
    void draw(Surface& target) const;

    // The control rectangle in pixels (tests), empty for an unknown id.
    Rect control_rect(int id) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Runs a dialog modally and returns the result passed to Dialog::end.
int run_dialog(const DialogTemplate& t, const DialogProc& proc);

// The picture of the last dialog run, as it was last drawn before it closed
// (null before any dialog was shown; a dialog that closes at Init is never drawn).
const Surface* last_dialog_picture();

// The SDL host (dialog_sdl.cpp): shows and drives the dialog in a window.
// false when no window could be opened (the caller then answers headless).
bool run_dialog_window(Dialog& dialog);
// Hosts keep the picture they show for last_dialog_picture().
void keep_dialog_picture(const Dialog& dialog);

}  // namespace plat
