// SDL side of the input devices (inside the platform layer only).
#pragma once
#include <SDL.h>

#include "platform/input.h"

namespace plat {

namespace sdl_input {
bool open();  // true when SDL video runs and the hardware devices are used
void close();
bool active();
bool joystick_present();
bool joystick_read(JoystickState& out);
bool ff_present();
bool ff_autocenter(bool on);
bool ff_create(uint32_t duration_us, int gain, int magnitude);
void ff_release();
}  // namespace sdl_input

}  // namespace plat
