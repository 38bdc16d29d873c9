// Inside the platform layer: what a backend (SDL2 or headless) provides.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/events.h"
#include "platform/input.h"
#include "platform/surface.h"

namespace plat {

// The game pad of a backend, read by polling once per frame: the first real
// pad (SDL) or the scripted one (headless). A pad that is not there reads as
// absent; one pulled out is absent from then on.
class Joystick {
public:
    virtual ~Joystick() = default;
    virtual bool present() = 0;
    // false when no pad is there to read.
    virtual bool read(JoystickState& out) = 0;
    // Joystick events of the event queue (the input script's). Only a
    // scripted pad follows them; a real one is read from its device.
    virtual void on_event(const Event&) {}
    virtual bool ff_present() { return false; }
    virtual bool ff_autocenter(bool) { return false; }
    virtual bool ff_create(uint32_t /*duration_us*/, int /*gain*/, int /*magnitude*/) { return false; }
    virtual void ff_release() {}
};

class Backend {
public:
    virtual ~Backend() = default;
    // Whether a display is there to show windows on (the game's and the
    // dialogs'); false logs why. Headless: always true.
    virtual bool display_present() { return true; }
    virtual bool open_window(const char* title, int width, int height, bool windowed) = 0;
    virtual void close_window() = 0;
    // A new frame size (display mode); the pages are owned by display.cpp.
    virtual bool set_mode(int width, int height, PixelFormat format) = 0;
    // Shows a page.
    virtual bool present(const Surface& page) = 0;
    // Moves pending backend events into `out`.
    virtual void pump(std::vector<Event>& out) = 0;
    virtual bool is_headless() const = 0;
    // The input devices, opened and closed with the game's input (SDL: the
    // relative mouse, the first pad and its haptic device).
    virtual void input_open() {}
    virtual void input_close() {}
    virtual Joystick& joystick() = 0;
};

std::unique_ptr<Backend> make_headless_backend();
std::unique_ptr<Backend> make_sdl_backend(std::string& error);

// The headless input script and the frame limit (events.cpp).
void set_script_events(std::vector<ScriptEvent> events, int frame_limit);

Backend* backend();
void set_backend(std::unique_ptr<Backend> b);

}  // namespace plat
