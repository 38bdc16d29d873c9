// The window and the display pages. The display is a primary page and one
// back buffer of 16-bit pixels; flip swaps the two, so after a flip the back
// buffer holds the frame before last. The backend shows the primary page: in
// a window or full screen (scaled by whole multiples where that fits,
// letterboxed), or nowhere when headless.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/surface.h"

namespace plat {

// Whether windows can be shown: true headless, and with the players' backend
// when a display is found. Called before the first window of any kind, the
// dialogs' included; false logs "no display found ...".
bool display_present();

// Opens the game window (hidden cursor). Full screen unless the options ask
// for a window. Headless: no window, always succeeds. Returns false with the
// reason in the platform log on failure.
bool open_window(const char* title, int width, int height);
void close_window();
bool window_open();

// Sets the display mode: new primary and back pages of width x height in the
// display's pixel format (565 unless --555 or set_display_format chose 555).
bool set_display_mode(int width, int height);
void restore_display_mode();  // releases the pages
bool display_ready();
int display_width();
int display_height();

PixelFormat display_format();
void set_display_format(PixelFormat format);  // takes effect at the next set_display_mode

Surface* primary_page();
Surface* back_page();

// Swaps the pages and shows the new primary.
bool flip();
// Shows the primary page as it is (menu-page mode, the software device's
// copy): the primary's contents reach the screen without a flip.
bool show_primary();

// The picture shown last, as the backend received it (headless: a copy).
// Used by tests and screenshots of the visible page.
const Surface* shown_picture();
uint64_t frames_shown();
// Off: present keeps no copy of the picture (shown_picture is then null; the
// frames are still counted). For runs nothing looks at, such as benchmarks.
// On by default.
void keep_shown_picture(bool on);

// Tests: make set_display_mode fail (a display that refuses every mode).
void simulate_display_failure(bool on);

// 16-bit modes the display offers (what the setup dialog lists).
struct DisplayMode {
    int width, height;
};
std::vector<DisplayMode> list_display_modes();

// The drive letter that stands for the first CD-ROM drive ('D'); its root
// maps to the media directory.
char cdrom_drive_letter();

}  // namespace plat
