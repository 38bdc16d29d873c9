// The start-up step and first screen the program runs until the front end's
// own are in: a moving pattern of colour bars that shows the display, the
// frame pacing and page flipping at work. Esc leaves it (and the program).
#include <cstdint>

#include "engine/core/debug_log.h"
#include "engine/core/shell.h"
#include "engine/core/sys.h"
#include "platform/events.h"
#include "platform/random.h"

namespace {

int g_listener = 0;
bool g_escape = false;

uint32_t bar_colour(int i) {
    static const uint32_t bars[8] = {0xFFFFFF, 0xFFFF00, 0x00FFFF, 0x00FF00,
                                     0xFF00FF, 0xFF0000, 0x0000FF, 0x202020};
    return bars[i & 7];
}

int Loop_TestPattern() {
    if (g_escape) return 0;
    uint16_t* px = sys->lock();
    if (!px) return 1;
    const int w = sys->width, h = sys->height, stride = sys->pitch / 2;
    const plat::PixelFormat f = sys->pixel_format();
    const int t = g_frame_count;
    uint16_t bars[8];
    for (int i = 0; i < 8; ++i) bars[i] = plat::rgb_to_pixel(bar_colour(i), f);
    const int band = h * 2 / 3;
    for (int y = 0; y < h; ++y) {
        uint16_t* row = px + y * stride;
        if (y < band) {
            for (int x = 0; x < w; ++x) row[x] = bars[(((x + t * 2) * 8) / w) & 7];
        } else {
            // A grey ramp that scrolls the other way.
            for (int x = 0; x < w; ++x) {
                const uint32_t g = static_cast<uint32_t>(((x - t * 3) % w + w) % w) * 255u / static_cast<uint32_t>(w);
                row[x] = plat::rgb_to_pixel(g << 16 | g << 8 | g, f);
            }
        }
    }
    // A square bouncing across the bars.
    const int size = h / 8, span_x = w - size, span_y = band - size;
    int bx = span_x > 0 ? (t * 4) % (2 * span_x) : 0, by = span_y > 0 ? (t * 3) % (2 * span_y) : 0;
    if (bx > span_x) bx = 2 * span_x - bx;
    if (by > span_y) by = 2 * span_y - by;
    const uint16_t ink = plat::rgb_to_pixel(0x101010, f);
    for (int y = by; y < by + size && y < h; ++y)
        for (int x = bx; x < bx + size && x < w; ++x) px[y * stride + x] = ink;
    sys->unlock();
    return 1;
}

void End_TestPattern() {
    plat::remove_event_listener(g_listener);
    g_listener = 0;
    debug_log("End_TestPattern END");
}

int Init_TestPattern() {
    debug_log("Init_TestPattern P1");
    g_escape = false;
    g_listener = plat::add_event_listener([](const plat::Event& e) {
        if (e.type == plat::EventType::KeyDown && e.code == 0x01) g_escape = true;
    });
    g_screen_loop = Loop_TestPattern;
    g_screen_end = End_TestPattern;
    g_screen_init = nullptr;  // leaving the pattern ends the program
    return 1;
}

}  // namespace

int InitSys() {
    sys->set_fps(60);
    sys->clearing_enabled = 0;
    sys->set_clear_color(0x9090B0);
    plat::seed_random(get_time_ms());
    g_screen_init = Init_TestPattern;
    return 1;
}

void EndSys() {}
