/*
 * Keeps two pages of pixels, primary and back, for callers to draw into, and hands the primary to
 * the backend when a picture is due. set_display_mode creates both; until it has succeeded, flip
 * and show_primary return false and the page pointers are null. Both of those go through
 * present_page, which stores a copy of the picture, counts the frame and then calls the backend.
 * Pages, copy, pixel format and window flag share one global, g_pages.
 */
#include "platform/display.h"

#include <memory>

#include "platform/backend.h"
#include "platform/log.h"
#include "platform/platform.h"

namespace plat {
namespace {

struct Pages {
    std::unique_ptr<Surface> primary, back;
    std::unique_ptr<Surface> shown;
    uint64_t frames_shown = 0;
    bool keep_shown = true;
    bool window = false;
    PixelFormat format = PixelFormat::RGB565;
};
Pages g_pages;
bool g_fail_modes = false;

bool present_page(const Surface& page) {
    Backend* b = backend();
    if (!b) return false;
    if (g_pages.keep_shown) {
        Surface* shown = g_pages.shown.get();
        // The copy's surface is reused while size and format match. It is replaced when one of
        // them differs, because the copy below writes width x height pixels into it.
        if (!shown || shown->width() != page.width() || shown->height() != page.height() ||
            shown->format() != page.format()) {
            g_pages.shown = std::make_unique<Surface>(page.width(), page.height(), page.format());
            shown = g_pages.shown.get();
        }
        std::copy(page.pixels(), page.pixels() + static_cast<size_t>(page.width()) * page.height(),
                  shown->pixels());
    }
    // The frame counts even when the backend then fails to present it.
    ++g_pages.frames_shown;
    return b->present(page);
}

}  // namespace

bool display_present() {
    Backend* b = backend();
    return !b || b->display_present();
}

bool open_window(const char* title, int width, int height) {
    Backend* b = backend();
    if (!b) {
        log("open_window: the platform is not started");
        return false;
    }
    // An open window is kept as it is: the title and size of a second call are ignored.
    if (g_pages.window) return true;
    if (!b->open_window(title, width, height, options().window)) return false;
    g_pages.window = true;
    return true;
}

void close_window() {
    restore_display_mode();
    if (g_pages.window && backend()) backend()->close_window();
    g_pages.window = false;
}

bool window_open() { return g_pages.window; }

bool set_display_mode(int width, int height) {
    Backend* b = backend();
    if (!b || g_fail_modes || width <= 0 || height <= 0 || width > 8192 || height > 8192) {
        log("set_display_mode: cannot set %dx%d", width, height);
        return false;
    }
    // The backend goes first, so when it refuses the mode the old pages stay in place.
    if (!b->set_mode(width, height, g_pages.format)) return false;
    g_pages.primary = std::make_unique<Surface>(width, height, g_pages.format);
    g_pages.back = std::make_unique<Surface>(width, height, g_pages.format);
    return true;
}

void restore_display_mode() {
    g_pages.primary.reset();
    g_pages.back.reset();
}

bool display_ready() { return g_pages.primary != nullptr; }
int display_width() { return g_pages.primary ? g_pages.primary->width() : 0; }
int display_height() { return g_pages.primary ? g_pages.primary->height() : 0; }

void simulate_display_failure(bool on) { g_fail_modes = on; }

PixelFormat display_format() { return g_pages.format; }
void set_display_format(PixelFormat format) { g_pages.format = format; }

Surface* primary_page() { return g_pages.primary.get(); }
Surface* back_page() { return g_pages.back.get(); }

bool flip() {
    if (!g_pages.primary || !g_pages.back) return false;
    // The pixels change places, not the Surface objects, so pointers from primary_page and
    // back_page still name the same page after a flip.
    g_pages.primary->swap_pixels(*g_pages.back);
    return present_page(*g_pages.primary);
}

bool show_primary() {
    if (!g_pages.primary) return false;
    return present_page(*g_pages.primary);
}

const Surface* shown_picture() { return g_pages.keep_shown ? g_pages.shown.get() : nullptr; }
void keep_shown_picture(bool on) {
    g_pages.keep_shown = on;
    if (!on) g_pages.shown.reset();
}
uint64_t frames_shown() { return g_pages.frames_shown; }

std::vector<DisplayMode> list_display_modes() {
    return {{640, 480}, {800, 600}, {1024, 768}, {1152, 864}, {1280, 960}, {1280, 1024}, {1600, 1200}};
}

char cdrom_drive_letter() { return 'D'; }

}  // namespace plat
