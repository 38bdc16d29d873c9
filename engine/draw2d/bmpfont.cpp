/*
 * Cuts a menu font out of a 5-6-5 image and draws text with it into pixmaps. Both constructors end
 * in build, which finds the glyph columns in the marker row, ties them to character codes through
 * map_ and copies the glyph rows into strip_ in the font's pixel format. Measuring and drawing
 * then use only those tables. A font without an image has glyph height 0, so drawing with it does
 * nothing.
 */
#include "engine/draw2d/bmpfont.h"

#include <cstring>

#include "engine/core/debug_log.h"
#include "engine/files/image.h"
#include "engine/files/pack.h"
#include "engine/core/sys.h"

font::font(const char* image_file, pack* p, const char* table, int spacing)
    : format_(sys ? sys->pixel_format() : plat::PixelFormat::RGB565), spacing_(static_cast<int16_t>(spacing)) {
    // A member that cannot be loaded ends the program inside the pack.
    image_ptr img(p && image_file ? p->load_image(image_file) : nullptr);
    if (!img) {
        build(nullptr, 0, 0, image_file, table);
        return;
    }
    build(img->pixels(), img->width, img->height, image_file, table);
}

font::font(const uint16_t* pixels, int width, int height, const char* name, const char* table,
           int spacing, plat::PixelFormat format)
    : format_(format), spacing_(static_cast<int16_t>(spacing)) {
    build(pixels, width, height, name, table);
}

void font::build(const uint16_t* pixels, int width, int height, const char* name,
                 const char* table) {
    extra_ = 0;
    // All bits set: glyph pixels keep their own colours until set_color narrows the mask.
    mask_ = -1;
    std::memset(map_, 255, sizeof map_);
    const size_t table_len = table ? std::strlen(table) : 0;
    if (!pixels || width <= 0 || height <= 0) {
        debug_log("Fuente %s sin imagen", name ? name : "");
        return;
    }

    // Marker row: one run of non-zero pixels per glyph. The map holds glyph
    // indexes in a byte, 255 meaning none, so at most 255 glyphs are kept.
    int runs = 0, total = 0;
    // For example, a row of 0 5 5 0 7 gives one glyph at 1 with width 2 and one at 4 with width 1.
    // The space width is their average, 3 / 2 = 1.
    for (int x = 0; x < width;) {
        if (pixels[x] == 0) { ++x; continue; }
        int s = x;
        while (x < width && pixels[x] != 0) ++x;
        if (runs < 255) {
            start_[runs] = static_cast<int16_t>(s);
            width_[runs] = static_cast<int16_t>(x - s);
            total += x - s;
            ++runs;
        }
    }
    glyph_count_ = static_cast<int16_t>(runs);
    space_width_ = static_cast<int16_t>(runs ? total / runs : 0);

    if (static_cast<size_t>(glyph_count_) != table_len) {
        debug_log("No hay correspondencia entre el numero de graficos y la longitud de la tabla en el fuente %s",
                  name ? name : "");
        // Surplus glyphs are dropped. When the table is the longer one, its last characters get no
        // glyph and are treated as spaces.
        if (table_len < static_cast<size_t>(glyph_count_)) glyph_count_ = static_cast<int16_t>(table_len);
    }
    // Map each character code (as an unsigned byte) to its first glyph.
    for (int i = 0; i < glyph_count_; ++i) {
        auto c = static_cast<unsigned char>(table[i]);
        if (map_[c] == 255) map_[c] = static_cast<uint8_t>(i);
    }

    // Glyph rows: the first to the last row below the marker row with ink.
    int first = -1, last = -1;
    for (int y = 1; y < height; ++y) {
        const uint16_t* row = pixels + static_cast<size_t>(y) * width;
        bool ink = false;
        for (int x = 0; x < width && !ink; ++x) ink = row[x] != 0;
        if (ink) {
            if (first < 0) first = y;
            last = y;
        }
    }
    // Without any ink first is still -1; the height is then 0 and the copy loop below does not
    // run.
    glyph_height_ = static_cast<int16_t>(first < 0 ? 0 : last - first + 1);
    strip_width_ = static_cast<int16_t>(width);
    strip_height_ = glyph_height_;
    strip_.assign(static_cast<size_t>(width) * glyph_height_, 0);
    for (int y = 0; y < glyph_height_; ++y) {
        const uint16_t* src = pixels + static_cast<size_t>(first + y) * width;
        uint16_t* dst = strip_.data() + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            uint16_t p = src[x];
            if (p && format_ == plat::PixelFormat::RGB555) {
                p = plat::pixel_565_to_555(p);
                // A pixel with only the lowest green bit set, 0x0020, turns into 0 in 5-5-5. As 0
                // means transparent, 1 keeps it as ink.
                if (p == 0) p = 1;
            }
            dst[x] = p;
        }
    }
}

int font::text_width(const char* text) const {
    if (!text) return 0;
    int w = 0;
    for (const char* s = text; *s; ++s) {
        int g = map_[static_cast<unsigned char>(*s)];
        // Spacing is added after the last character too: glyphs 4 and 6 wide with spacing 1
        // measure 12.
        w += (g == 255 ? space_width_ : width_[g]) + spacing_;
    }
    return w;
}

int font::draw_rows(int x, int y, const char* text, pixmap& target, bool log_clips) {
    if (text && target.pixels && target.width > 0 && target.height > 0) {
        if (log_clips && y < 0) debug_log("CLPU");
        if (log_clips && y + glyph_height_ > target.height) debug_log("CLPD");
        // One pixel row of the whole text is drawn at a time, so the text is walked again for each
        // row, with the pen and the gap count starting afresh.
        for (int r = 0; r < glyph_height_; ++r) {
            const int ty = y + r;
            if (ty < 0) continue;
            if (ty >= target.height) break;
            uint16_t* dst = target.pixels + static_cast<size_t>(ty) * target.width;
            const uint16_t* src = strip_.data() + static_cast<size_t>(r) * strip_width_;
            int cx = x, gaps = 0;
            for (const char* s = text; *s; ++s) {
                int g = map_[static_cast<unsigned char>(*s)];
                if (g == 255) {
                    cx += space_width_;
                    continue;
                }
                const int w = width_[g];
                // The right edge drops whole glyphs, whereas the left edge cuts single pixels
                // through the cx + i test below.
                if (cx + w > target.width) break;  // the rest of the text is not drawn
                for (int i = 0; i < w; ++i) {
                    const uint16_t p = src[start_[g] + i];
                    if (p && cx + i >= 0) dst[cx + i] = static_cast<uint16_t>(p & mask_);
                }
                cx += w + spacing_;
                // With extra_ at 3, the first three glyphs are each followed by one more pixel.
                if (gaps++ < extra_) ++cx;
            }
        }
    }
    // Extra spacing lasts for a single call, even one that drew nothing, so it is set again before
    // each text that needs it.
    extra_ = 0;
    return x;
}

int font::draw(int x, int y, const char* text, pixmap& target) {
    return draw_rows(x, y, text, target, true);
}

int font::draw_aligned(const char* text, pixmap& target, int flags) {
    const int W = target.width, H = target.height;
    const int w = text_width(text), h = glyph_height_;
    int x = 0, y = 0;
    const int cx = (W >> 1) - (w >> 1), cy = (H >> 1) - (h >> 1);
    // The offsets add up, so 0x08 with 0x20 centres both ways just as 0x40 does. Two horizontal
    // flags together would shift the text twice.
    if (flags & 0x08) x += cx;
    if (flags & 0x10) x += W - w;
    if (flags & 0x20) y += cy;
    if (flags & 0x40) { x += cx; y += cy; }
    if (flags & 0x80) { x += W - w; y += cy; }
    if (flags & 0x100) y += H - h;
    if (flags & 0x200) { x += cx; y += H - h; }
    if (flags & 0x400) { x += W - w; y += H - h; }
    draw_rows(x, y, text, target, false);
    return x;
}

// The colour works as a bit mask on the glyph pixels: white ink takes it whole, darker ink only
// the bits it shares. In 5-6-5, 0xFF8000 becomes 0xFC00.
void font::set_color(uint32_t rgb) {
    const uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    if (format_ == plat::PixelFormat::RGB555)
        mask_ = static_cast<int32_t>((r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
    else
        mask_ = static_cast<int32_t>((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
}
