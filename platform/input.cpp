/*
 * Keeps the current keys, mouse and focus in one global state and passes pad events and pad reads
 * on to the backend's joystick. After input_open() the event pump reaches on_event(), which sorts
 * events into the input_on_* calls; the game acquires a device and then polls it. Losing the focus
 * clears what is held and drops the acquisitions, and regaining it restores none of them, so the
 * game has to acquire its devices again. There is no locking here: feed and reads are expected on
 * one thread.
 */
#include "platform/input.h"
#include "platform/events.h"

#include <cstring>

#include "platform/backend.h"
#include "platform/input_scancodes.h"

namespace plat {
namespace {

// The defaults are the fresh start that input_reset() restores. A key byte is 0x80 or 0, and
// last_char is -1 when there is no character.
struct State {
    bool focused = true;
    uint8_t keys[256] = {};
    bool kb_acquired = false, mouse_acquired = false, joy_acquired = false;
    int32_t mouse_dx = 0, mouse_dy = 0;
    bool mouse_left = false, mouse_right = false;
    int last_char = -1;
};

State g;

// The pad is the backend's: none before the platform starts.
Joystick* pad() {
    Backend* b = backend();
    return b ? &b->joystick() : nullptr;
}

void feed_pad(const Event& e) {
    if (Joystick* j = pad()) j->on_event(e);
}

// Releases made while another window has the focus may not arrive here, so keys and buttons are
// let go now; otherwise they would still read as held later. last_char is left as it was.
void lose_focus() {
    g.focused = false;
    g.kb_acquired = g.mouse_acquired = g.joy_acquired = false;
    std::memset(g.keys, 0, sizeof g.keys);
    g.mouse_dx = g.mouse_dy = 0;
    g.mouse_left = g.mouse_right = false;
}

}  // namespace

namespace {
// 0 means not registered, which lets input_open() be called twice without feeding each event in
// twice.
int g_listener = 0;

// Every event the pump takes reaches the devices' state here.
void on_event(const Event& e) {
    switch (e.type) {
    case EventType::KeyDown: input_on_key(static_cast<uint8_t>(e.code), true); break;
    case EventType::KeyUp: input_on_key(static_cast<uint8_t>(e.code), false); break;
    case EventType::Char: input_on_char(e.code); break;
    case EventType::MouseMotion: input_on_mouse_motion(e.dx, e.dy); break;
    case EventType::MouseDown: input_on_mouse_button(e.code, true); break;
    case EventType::MouseUp: input_on_mouse_button(e.code, false); break;
    case EventType::FocusGained: input_on_focus(true); break;
    case EventType::FocusLost: input_on_focus(false); break;
    case EventType::JoyAxis:
    case EventType::JoyButtonDown:
    case EventType::JoyButtonUp:
    case EventType::JoyAttached:
    case EventType::JoyRemoved: feed_pad(e); break;
    default: break;
    }
}
}  // namespace

void input_open() {
    if (!g_listener) g_listener = add_event_listener(on_event);
    if (Backend* b = backend()) b->input_open();
}

// Held keys, mouse motion and the last character survive a close; input_reset() clears those too.
void input_close() {
    if (g_listener) remove_event_listener(g_listener);
    g_listener = 0;
    if (Backend* b = backend()) b->input_close();
    g.kb_acquired = g.mouse_acquired = g.joy_acquired = false;
}

void input_reset() {
    input_close();
    g = State{};
}

// Without the focus this fails and also drops an acquisition held so far.
bool keyboard_acquire() {
    g.kb_acquired = g.focused;
    return g.kb_acquired;
}

InputResult keyboard_read(uint8_t keys[256]) {
    if (!g.kb_acquired) return InputResult::not_acquired;
    std::memcpy(keys, g.keys, 256);
    return InputResult::ok;
}

bool key_held(uint8_t code) { return (g.keys[code] & 0x80) != 0; }

bool mouse_present() { return true; }

bool mouse_acquire() {
    g.mouse_acquired = g.focused;
    return g.mouse_acquired;
}

InputResult mouse_read(MouseState& out) {
    if (!g.mouse_acquired) return InputResult::not_acquired;
    out.dx = g.mouse_dx;
    out.dy = g.mouse_dy;
    out.left = g.mouse_left;
    out.right = g.mouse_right;
    // Motion is handed over once: moves of 3 and 4 before a read give 7, and the next read gives
    // 0. Buttons are levels and stay as they are.
    g.mouse_dx = g.mouse_dy = 0;
    return InputResult::ok;
}

bool joystick_present() {
    Joystick* j = pad();
    return j && j->present();
}

bool joystick_acquire() {
    g.joy_acquired = g.focused && joystick_present();
    return g.joy_acquired;
}

InputResult joystick_read(JoystickState& out) {
    // Presence comes first, so a pulled pad reports lost rather than not_acquired, and one plugged
    // in again must be acquired anew.
    if (!joystick_present()) {
        g.joy_acquired = false;
        return InputResult::lost;
    }
    if (!g.joy_acquired) return InputResult::not_acquired;
    if (!pad()->read(out)) return InputResult::lost;
    return InputResult::ok;
}

bool force_feedback_present() {
    Joystick* j = pad();
    return j && j->ff_present();
}
bool ff_set_autocenter(bool on) {
    Joystick* j = pad();
    return j && j->ff_autocenter(on);
}
bool ff_create_constant(uint32_t duration_us, int gain, int magnitude) {
    Joystick* j = pad();
    return j && j->ff_create(duration_us, gain, magnitude);
}
void ff_release() {
    if (Joystick* j = pad()) j->ff_release();
}

int last_char() { return g.last_char; }
void set_last_char(int c) { g.last_char = c; }

void input_on_key(uint8_t code, bool down) {
    if (code == 0) return;
    // Releases count even without the focus, unlike presses, so a key cannot stay down because its
    // release came late.
    if (!down) {
        g.keys[code] = 0;
        g.last_char = -1;  // any release, as the character message pairs go
        return;
    }
    if (!g.focused) return;
    g.keys[code] = 0x80;
    // Keys whose characters the text events do not carry.
    if (code == KEY_BACKSPACE) g.last_char = 8;
    if (code == KEY_ENTER || code == KEY_KP_ENTER) g.last_char = 13;
}

void input_on_char(int cp1252) {
    if (!g.focused || cp1252 < 0 || cp1252 > 255) return;
    g.last_char = cp1252;
}


void input_on_text_utf8(const char* utf8) {
    if (!utf8) return;
    // Several characters in one text overwrite each other: after "ab" the last character is b.
    for (uint8_t c : cp1252_from_utf8(utf8)) input_on_char(c);
}

void input_on_mouse_motion(int dx, int dy) {
    if (!g.focused) return;
    g.mouse_dx += dx;
    g.mouse_dy += dy;
}

void input_on_mouse_button(int button, bool down) {
    // As with keys, a release passes without the focus and a press does not.
    if (!g.focused && down) return;
    if (button == 0) g.mouse_left = down;
    if (button == 1) g.mouse_right = down;
}

void input_on_focus(bool focused) {
    if (focused) g.focused = true;
    else lose_focus();
}

void input_on_joy_axis(int axis, int value) {
    Event e{EventType::JoyAxis};
    e.code = axis;
    e.value = value;
    feed_pad(e);
}

void input_on_joy_button(int button, bool down) {
    Event e{down ? EventType::JoyButtonDown : EventType::JoyButtonUp};
    e.code = button;
    feed_pad(e);
}

void input_on_joy_attached(bool attached) {
    feed_pad(Event{attached ? EventType::JoyAttached : EventType::JoyRemoved});
    // Drops the acquisition at once; for a removal that comes through on_event(), joystick_read()
    // does it at the next read.
    if (!attached) g.joy_acquired = false;
}

}  // namespace plat
