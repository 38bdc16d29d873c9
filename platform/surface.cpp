/*
 * Fills, copies and scales raw 16-bit pixels held row after row without padding. Both blits check
 * the source rectangle before writing anything; blit also refuses a destination that does not fit,
 * while stretch_blit clips it. Pixels are copied as they are, with no conversion between formats,
 * and the lock flag is not consulted.
 */
#include "platform/surface.h"

#include <algorithm>
#include <cstring>

namespace plat {

// Negative sizes become 0. pixels_ is declared after both sizes, so it is allocated from the
// clamped values.
Surface::Surface(int width, int height, PixelFormat format)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), format_(format),
      pixels_(static_cast<size_t>(width_) * height_, 0) {}

uint16_t* Surface::lock(int* pitch_bytes) {
    locked_ = true;
    if (pitch_bytes) *pitch_bytes = pitch();
    return pixels_.data();
}

void Surface::unlock() { locked_ = false; }

void Surface::fill(uint16_t colour) {
    // Four pixels per store: this runs once per frame over the whole screen.
    uint16_t* p = pixels_.data();
    const size_t n = pixels_.size();
    // Repeats the pixel in all four 16-bit lanes: 0x1234 becomes 0x1234123412341234. The second
    // loop fills the up to three pixels left over.
    const uint64_t four = colour * 0x0001000100010001ull;
    size_t i = 0;
    for (; i + 4 <= n; i += 4) std::memcpy(p + i, &four, sizeof four);
    for (; i < n; ++i) p[i] = colour;
}

bool Surface::blit(int dx, int dy, const Surface& src, const Rect& r, bool use_key, uint16_t key) {
    if (r.empty()) return false;
    if (r.left < 0 || r.top < 0 || r.right > src.width_ || r.bottom > src.height_) return false;
    if (dx < 0 || dy < 0 || dx + r.width() > width_ || dy + r.height() > height_) return false;
    const int w = r.width();
    for (int y = 0; y < r.height(); ++y) {
        const uint16_t* s = src.row(r.top + y) + r.left;
        uint16_t* d = row(dy + y) + dx;
        if (!use_key) {
            std::memmove(d, s, static_cast<size_t>(w) * 2);
        } else {
            // A select rather than a skipped store, so the loop vectorises;
            // a keyed texel writes back what the page held.
            for (int x = 0; x < w; ++x) d[x] = s[x] != key ? s[x] : d[x];
        }
    }
    return true;
}

bool Surface::stretch_blit(const Rect& dr, const Surface& src, const Rect& sr, bool use_key, uint16_t key) {
    if (dr.empty() || sr.empty()) return false;
    if (sr.left < 0 || sr.top < 0 || sr.right > src.width_ || sr.bottom > src.height_) return false;
    // Only the loop bounds are clipped; the mapping below still counts from dr's own corner, so
    // the scale holds. A 10-wide source drawn 20 wide from x = -10 starts at source column 5.
    const int x0 = std::max(dr.left, 0), x1 = std::min(dr.right, width_);
    const int y0 = std::max(dr.top, 0), y1 = std::min(dr.bottom, height_);
    if (x0 >= x1 || y0 >= y1) return false;
    for (int y = y0; y < y1; ++y) {
        const int sy = sr.top + static_cast<int>((static_cast<int64_t>(y - dr.top) * sr.height()) / dr.height());
        const uint16_t* s = src.row(sy);
        uint16_t* d = row(y);
        for (int x = x0; x < x1; ++x) {
            const int sx = sr.left + static_cast<int>((static_cast<int64_t>(x - dr.left) * sr.width()) / dr.width());
            const uint16_t p = s[sx];
            if (!use_key || p != key) d[x] = p;
        }
    }
    return true;
}

uint16_t rgb_to_pixel(uint32_t rgb, PixelFormat format) {
    const uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    // Keeps the top 5, 6 and 5 bits: 0xFF8040 gives 0xFC08 in 565, and 0x7E08 after the step to
    // 555.
    const uint16_t p = static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
    return format == PixelFormat::RGB565 ? p : pixel_565_to_555(p);
}

}  // namespace plat
