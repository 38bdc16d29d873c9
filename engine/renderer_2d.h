// The renderer's 2D side: 256 bitmaps and 16 bitmap fonts in system-memory
// surfaces, scaled to the display when loaded, text drawn glyph by glyph
// with colour-keyed copies, and the screen capture for screenshots.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/surface.h"

class renderer_2d {
public:
    static constexpr int k_bitmaps = 256;
    static constexpr int k_fonts = 16;
    static constexpr int k_name_chars = 12;

    struct font_record {
        std::unique_ptr<plat::Surface> glyphs;
        int32_t glyph_height = 0;
        int32_t table_length = 0;
        int32_t spacing = 0;
        int16_t start[256] = {};
        int16_t width[256] = {};
    };

    // The display the bitmaps and fonts are made for: its pixel format, its
    // scale from 640 x 480 units, and the back buffer text and capture use.
    void set_display(plat::PixelFormat format, float scale_x, float scale_y, plat::Surface* back) {
        format_ = format;
        scale_x_ = scale_x;
        scale_y_ = scale_y;
        back_ = back;
    }
    plat::Surface* back_buffer() const { return back_; }

    // Bitmaps. Pixels are 5-6-5, width x height, top row first.
    int load_bmp_image(const char* name, const uint16_t* pixels, int width, int height, uint16_t key);
    void unload_bmp(int index);
    void unload_all_bmp();
    uint16_t* lock_bmp(int index, int* row_length, int* height, int* bits);
    void unlock_bmp(int index);
    void blit_bmp(int dst, int src);
    plat::Surface* bitmap(int index) const;  // null when free or out of range
    uint16_t bitmap_key(int index) const;
    const char* bitmap_name(int index) const;

    // Fonts.
    int load_font_image(const char* name, const uint16_t* pixels, int width, int height,
                        const char* table, int spacing, bool scaled);
    void unload_font(int index);
    int text_width(const char* text, int font) const;
    void draw_text(int x, int y, const char* text, int font);
    // The same drawing into any surface; with `log_chars` each glyph is logged.
    void draw_text_on(plat::Surface& target, int x, int y, const char* text, int font, bool log_chars);
    void text_to_bmp(const char* text, int font, int background, int target);
    const font_record* font_at(int index) const;
    int next_font_slot() const { return next_font_; }

    // The back buffer as R, G, B bytes, top row first; empty on failure.
    std::vector<uint8_t> capture_screen();

private:
    bool font_ok(int index) const;

    plat::PixelFormat format_ = plat::PixelFormat::RGB565;
    float scale_x_ = 1.0f, scale_y_ = 1.0f;
    plat::Surface* back_ = nullptr;
    std::unique_ptr<plat::Surface> bitmaps_[k_bitmaps];
    uint16_t keys_[k_bitmaps] = {};
    char names_[k_bitmaps][k_name_chars + 1] = {};
    int next_font_ = 0;
    font_record fonts_[k_fonts];
};
