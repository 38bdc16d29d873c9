// 24-bit pictures and their BMP files.
#pragma once
#include <cstdint>

#include "tools/kit/bytes.h"

namespace kit {

// An RGB picture, top row first; colours as 0xRRGGBB.
struct Image24 {
    int width = 0, height = 0;
    std::vector<uint32_t> px;

    Image24() = default;
    Image24(int w, int h, uint32_t fill = 0) : width(w), height(h), px(static_cast<size_t>(w) * h, fill) {}
    uint32_t get(int x, int y) const { return px[static_cast<size_t>(y) * width + x]; }
    void set(int x, int y, uint32_t rgb) {
        if (x >= 0 && y >= 0 && x < width && y < height) px[static_cast<size_t>(y) * width + x] = rgb;
    }
    void fill_rect(int x, int y, int w, int h, uint32_t rgb);
    // Copies src with its top-left corner at (x, y); clipped.
    void paste(const Image24& src, int x, int y);
};

// Blends two colours: t = 0 gives a, 255 gives b.
uint32_t mix(uint32_t a, uint32_t b, int t);

// A 24-bit uncompressed BMP: bottom-up rows, BGR, each row padded to 4 bytes.
Bytes write_bmp(const Image24& img);

}  // namespace kit
