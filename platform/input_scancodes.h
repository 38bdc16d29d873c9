// Key codes of the game: PC keyboard set-1 scan codes as the key maps in
// "setup.ini" store them; extended keys (E0 prefix) carry 0x80
// (arrows 200/203/205/208, keypad Enter 156, right Ctrl 157 ...).
#pragma once
#include <cstdint>

namespace plat {

// Named codes the engine and the screens use.
enum : uint8_t {
    KEY_ESCAPE = 1, KEY_BACKSPACE = 14, KEY_TAB = 15, KEY_ENTER = 28, KEY_LCTRL = 29,
    KEY_LSHIFT = 42, KEY_RSHIFT = 54, KEY_LALT = 56, KEY_SPACE = 57,
    KEY_F1 = 59, KEY_F10 = 68, KEY_F11 = 87, KEY_F12 = 88,
    KEY_KP_ENTER = 156, KEY_RCTRL = 157, KEY_RALT = 184,
    KEY_UP = 200, KEY_LEFT = 203, KEY_RIGHT = 205, KEY_DOWN = 208,
};

}  // namespace plat
