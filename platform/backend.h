// Inside the platform layer: what a backend (SDL2 or headless) provides.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/events.h"
#include "platform/surface.h"

namespace plat {

class Backend {
public:
    virtual ~Backend() = default;
    virtual bool open_window(const char* title, int width, int height, bool windowed) = 0;
    virtual void close_window() = 0;
    // A new frame size (display mode); the pages are owned by display.cpp.
    virtual bool set_mode(int width, int height, PixelFormat format) = 0;
    // Shows a page.
    virtual bool present(const Surface& page) = 0;
    // Moves pending backend events into `out`.
    virtual void pump(std::vector<Event>& out) = 0;
    virtual bool is_headless() const = 0;
};

std::unique_ptr<Backend> make_headless_backend();
std::unique_ptr<Backend> make_sdl_backend(std::string& error);

// The headless input script and the frame limit (events.cpp).
void set_script_events(std::vector<ScriptEvent> events, int frame_limit);

Backend* backend();
void set_backend(std::unique_ptr<Backend> b);

}  // namespace plat
