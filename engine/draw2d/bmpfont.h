// Bitmap fonts of the menu kit: a glyph strip cut from an image whose top
// row marks each glyph with a run of non-zero pixels, and a character table
// naming the glyphs in order. Draws into pixmaps.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/draw2d/anchor.h"
#include "engine/draw2d/pixmap.h"
#include "platform/surface.h"

class pack;

class font {
public:
    // Loads the image member from the pack; the display's pixel format.
    font(const char* image_file, pack* p, const char* table, int spacing);
    // From an image already in memory (5-6-5 pixels, width x height).
    font(const uint16_t* pixels, int width, int height, const char* name, const char* table,
         int spacing, plat::PixelFormat format);
    ~font() = default;

    int text_width(const char* text) const;
    int draw(int x, int y, const char* text, pixmap& target);
    int draw_aligned(const char* text, pixmap& target, int flags);
    void set_color(uint32_t rgb);
    void set_spacing(int pixels) { spacing_ = static_cast<int16_t>(pixels); }
    void set_extra_spacing(int n) { extra_ = n; }

    int glyph_count() const { return glyph_count_; }
    int glyph_height() const { return glyph_height_; }
    int space_width() const { return space_width_; }
    int glyph_start(int i) const { return start_[i]; }
    int glyph_width(int i) const { return width_[i]; }
    int glyph_of(unsigned char c) const { return map_[c]; }
    int32_t color_mask() const { return mask_; }

private:
    void build(const uint16_t* pixels, int width, int height, const char* name, const char* table);
    int draw_rows(int x, int y, const char* text, pixmap& target, bool log_clips);

    plat::PixelFormat format_;
    int16_t strip_width_ = 0, strip_height_ = 0;
    std::vector<uint16_t> strip_;
    int16_t start_[256] = {};
    int16_t width_[256] = {};
    uint8_t map_[256];
    int16_t space_width_ = 0;
    int16_t glyph_count_ = 0;
    int32_t extra_ = 0;
    int32_t mask_ = -1;
    int16_t spacing_ = 0;
    int16_t glyph_height_ = 0;
};
