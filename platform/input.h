// Keyboard, mouse, first joystick and force feedback.
//
// The event pump (SDL window or headless script) feeds keys, typed
// characters, mouse motion and buttons and focus through the input_on_*
// calls below. The game reads the devices once per frame through the *_read
// calls. A device that lost its acquisition (the window lost the focus, or it
// was never acquired) reports InputResult::not_acquired until it is acquired
// again; acquiring fails while the window is unfocused, so there is no input
// then.
//
// The joystick is the backend's (backend.h), read once per frame: with a
// window, the first game controller or joystick and its haptic device
// (input_open also switches the mouse to relative mode); headless, the
// scripted pad that the script's joystick events plug in, move and pull out.
#pragma once
#include <cstdint>

namespace plat {

enum class InputResult { ok, not_acquired, lost };

struct MouseState {
    int32_t dx = 0, dy = 0;  // motion since the last read
    bool left = false, right = false;
};

struct JoystickState {
    int32_t x = 0x8000, y = 0x8000, z = 0x8000;  // 0..0xFFFF, centre 0x8000
    bool button0 = false, button1 = false;
};

void input_open();
void input_close();

// Keyboard: 256 bytes by game key code (see input_scancodes.h), 0x80 held.
bool keyboard_acquire();
InputResult keyboard_read(uint8_t keys[256]);
// Whether a key is held as the event feed left it, acquired or not (tests).
bool key_held(uint8_t code);

bool mouse_present();
bool mouse_acquire();
InputResult mouse_read(MouseState& out);

bool joystick_present();
bool joystick_acquire();
InputResult joystick_read(JoystickState& out);

// Force feedback: present when the joystick has a haptic device or rumble.
bool force_feedback_present();
bool ff_set_autocenter(bool on);
// A constant force on x and y, direction (0, 0); false when none could be made.
bool ff_create_constant(uint32_t duration_us, int gain, int magnitude);
void ff_release();

// Last typed character: a Windows-1252 byte, -1 after any key release.
int last_char();
void set_last_char(int c);

// ---- event feed -------------------------------------------------------
void input_on_key(uint8_t code, bool down);  // also makes Backspace 8, Enter 13
void input_on_text_utf8(const char* utf8);   // typed text, as Windows-1252 bytes
void input_on_char(int cp1252);              // one typed byte
void input_on_mouse_motion(int dx, int dy);
void input_on_mouse_button(int button, bool down);  // 0 left, 1 right
void input_on_focus(bool focused);
// The scripted pad (headless): its first axis or button plugs it in; a real
// pad ignores these.
void input_on_joy_axis(int axis, int value);  // axis 0 x, 1 y, 2 z; 0..0xFFFF
void input_on_joy_button(int button, bool down);
void input_on_joy_attached(bool attached);

// Back to the state of a fresh start (tests).
void input_reset();

}  // namespace plat
