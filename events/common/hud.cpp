/*
 * Draws the loading bar, splits times for display and refreshes the venue's small scoreboard. The
 * loading bar is opened once, drawn with growing fractions and then closed; its sprite and bitmap
 * handles are kept between those calls. Time splitting cuts off fractions instead of rounding, and
 * float conversions pass through int_of.
 */
#include "events/common/hud.h"

#include <cstdint>
#include <cstdio>
#include <memory>

#include "engine/core/debug_log.h"
#include "engine/core/sys.h"
#include "engine/files/pack.h"
#include "engine/render/renderer.h"
#include "game/game_state.h"
#include "events/common/event_state.h"
#include "platform/display.h"

int32_t loading_bar_sprite = -1;
int32_t race_minutes = 0, race_seconds = 0, race_hundredths = 0, race_rest = 0;
int32_t small_scoreboard_tick = 0;

void show_picture(int32_t sprite, int on) {
    if (sys && sprite >= 0) sys->show_sprite(sprite, on);
}

int32_t int_of(float v) {
    // NaN is the one value unequal to itself. The upper bound is 2^31 because a float cannot hold
    // INT32_MAX exactly.
    if (!(v == v)) return 0;
    if (v >= 2147483648.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(v);
}

namespace {
int32_t g_bar_bitmap = -1;

// The bar's crop in pixels of the loaded bitmap (scaled to the display).
int bar_crop(float fraction) {
    // The real bitmap width is preferred, since the loaded bitmap may be scaled; the constant
    // serves when there is none. At width 198, a fraction of 0.25 crops 148.5, cut to 148.
    int width = kLoadingBarLength;
    if (sys && sys->rend && g_bar_bitmap >= 0)
        if (plat::Surface* b = sys->rend->bitmap(g_bar_bitmap)) width = b->width();
    // Written as a negated comparison so that NaN also becomes 0.
    if (!(fraction >= 0.0f)) fraction = 0.0f;
    if (fraction > 1.0f) fraction = 1.0f;
    return int_of((1.0f - fraction) * static_cast<float>(width));
}
}  // namespace

void open_loading_bar() {
    if (!sys) return;
    auto marcador = std::make_unique<pack>("marcador.dat");
    g_bar_bitmap = sys->load_bmp("barload.bmp", marcador.get(), 0);
    loading_bar_sprite = sys->add_sprite(g_bar_bitmap, kLoadingBarX, kLoadingBarY, 0);
    // Cropped by its whole width, so the bar starts empty.
    sys->crop_sprite(loading_bar_sprite, bar_crop(0.0f), 0, 0);
}

int draw_loading_bar(float fraction) {
    if (!sys || !sys->back || loading_bar_sprite < 0) return 0;
    sys->draw_background();
    // The crop must be set before the blit below, which reads it back from the sprite.
    sys->crop_sprite(loading_bar_sprite, bar_crop(fraction), 0, 0);
    // One sprite by the rule of present: source less the crops, cut at the edges.
    const sys_sprite& s = sys->sprites[loading_bar_sprite];
    if ((s.state & 2) && sys->rend) {
        if (plat::Surface* b = sys->rend->bitmap(s.bitmap)) {
            plat::Rect r{0, 0, b->width() - s.crop_right, b->height() - s.crop_bottom};
            int x = s.x, y = s.y;
            const int dw = sys->back->width(), dh = sys->back->height();
            // A negative position is moved into the source: x = -10 skips the first 10 source
            // columns and draws at 0.
            if (x < 0) { r.left -= x; x = 0; }
            if (y < 0) { r.top -= y; y = 0; }
            if (x + r.width() > dw) r.right = r.left + (dw - x);
            if (y + r.height() > dh) r.bottom = r.top + (dh - y);
            if (r.width() > 1 && r.height() > 1) sys->back->blit(x, y, *b, r, true, sys->rend->bitmap_keys[s.bitmap]);
        }
    }
    // In this mode the back buffer is copied to the primary surface by hand, so no flip is made.
    if (sys->system_memory_mode && sys->sysmem_back && sys->primary) {
        sys->primary->blit(0, 0, *sys->sysmem_back, {0, 0, sys->sysmem_back->width(), sys->sysmem_back->height()});
        return plat::show_primary() ? 1 : 0;
    }
    return plat::flip() ? 1 : 0;
}

void close_loading_bar() {
    if (!sys) return;
    sys->show_sprite(loading_bar_sprite, 0);
    sys->clear_background();
}

void split_race_clock() {
    // Each step removes the larger unit before the next. 83456 ms gives 1 minute, 23 seconds, 45
    // hundredths and a rest of 60, the 6 ms left over times ten.
    const float t = race_time;
    race_minutes = int_of(t * (1.0f / 60000.0f));
    float r = t - static_cast<float>(race_minutes) * 60000.0f;
    race_seconds = int_of(r * 0.001f);
    r -= static_cast<float>(race_seconds) * 1000.0f;
    race_hundredths = int_of(r * 0.1f);
    race_rest = int_of((r - static_cast<float>(race_hundredths) * 10.0f) * 10.0f);
}

int format_race_time(char* buf, size_t size, float ms) {
    if (!buf || size == 0) return 0;
    const int32_t m = int_of(ms * (1.0f / 60000.0f));
    float r = ms - static_cast<float>(m) * 60000.0f;
    const int32_t s = int_of(r * 0.001f);
    r -= static_cast<float>(s) * 1000.0f;
    const int32_t h = int_of(r * 0.1f);
    const int n = std::snprintf(buf, size, "%02d.%02d.%02d", m, s, h);
    if (n < 0) return 0;
    // snprintf returns the length it wanted, so a cut text reports size - 1 instead.
    return static_cast<size_t>(n) < size ? n : static_cast<int>(size - 1);
}

void split_time(int32_t ms, int32_t* minutes, int32_t* seconds, int32_t* hundredths, int32_t* rest) {
    // Same units as split_race_clock: the rest is the last millisecond digit times ten.
    const int32_t in_minute = ms % 60000;
    if (minutes) *minutes = ms / 60000;
    if (seconds) *seconds = in_minute / 1000;
    if (hundredths) *hundredths = (in_minute % 1000) / 10;
    if (rest) *rest = (in_minute % 1000 % 10) * 10;
}

void update_small_scoreboard(const char* line1, const char* line2) {
    if (!small_scoreboard_on) return;
    // Four calls return here and the fifth draws. Calls made while the board is off do not advance
    // the count.
    if (small_scoreboard_tick++ < 4) return;
    small_scoreboard_tick = 0;
    if (!sys || !sys->rend) return;
    // The board's places are given for a 256-pixel texture; textures loaded
    // after the menus may be smaller.
    const int slot = sys->rend->find_texture("marcp.bmp");
    plat::Texture* t = slot >= 0 ? sys->rend->texture(slot) : nullptr;
    if (!t || !t->valid()) return;
    const int tw = t->width(), th = t->height();
    auto sx = [tw](int v) { return v * tw / 256; };
    auto sy = [th](int v) { return v * th / 256; };
    // The grab comes first, because it would otherwise cover the two lines of text.
    sys->grab_texture("marcp.bmp", 0, 0, sx(128) < tw ? sx(128) : tw, sy(80) < th ? sy(80) : th);
    if (line1 && sy(78) < th) sys->say_2_txt("marcp.bmp", 0, sy(78), line1, 5);
    if (line2 && sy(104) < th) sys->say_2_txt("marcp.bmp", 0, sy(104), line2, 5);
}
