/*
 * Draws into RGB pictures and turns one into the bytes of a BMP file. Fills and pastes write
 * through Image24::set, which drops pixels outside the picture, so a rectangle may hang over an
 * edge.
 */
#include "tools/kit/bmp_writer.h"

namespace kit {

void Image24::fill_rect(int x, int y, int w, int h, uint32_t rgb) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) set(i, j, rgb);
}

void Image24::paste(const Image24& src, int x, int y) {
    for (int j = 0; j < src.height; ++j)
        for (int i = 0; i < src.width; ++i) set(x + i, y + j, src.get(i, j));
}

// Blends each channel apart so that none carries into its neighbour; t must stay within 0..255.
// The 127 rounds to nearest: 0 and 255 at t = 128 give 32767 / 255 = 128.
uint32_t mix(uint32_t a, uint32_t b, int t) {
    uint32_t out = 0;
    for (int sh = 0; sh <= 16; sh += 8) {
        int ca = (a >> sh) & 0xFF, cb = (b >> sh) & 0xFF;
        out |= static_cast<uint32_t>((ca * (255 - t) + cb * t + 127) / 255) << sh;
    }
    return out;
}

Bytes write_bmp(const Image24& img) {
    // Rounds the row up to a multiple of 4: 3 pixels take 9 bytes, stored as 12.
    uint32_t stride = (static_cast<uint32_t>(img.width) * 3 + 3) & ~3u;
    uint32_t data_size = stride * static_cast<uint32_t>(img.height);
    Bytes b;
    put_text(b, "BM");
    put32(b, 54 + data_size);
    put32(b, 0);
    put32(b, 54);
    put32(b, 40);
    put32(b, static_cast<uint32_t>(img.width));
    put32(b, static_cast<uint32_t>(img.height));
    put16(b, 1);
    put16(b, 24);
    put32(b, 0);
    put32(b, data_size);
    put32(b, 2835);
    put32(b, 2835);
    put32(b, 0);
    put32(b, 0);
    for (int y = img.height - 1; y >= 0; --y) {
        for (int x = 0; x < img.width; ++x) {
            uint32_t c = img.get(x, y);
            put8(b, c);
            put8(b, c >> 8);
            put8(b, c >> 16);
        }
        for (uint32_t p = static_cast<uint32_t>(img.width) * 3; p < stride; ++p) put8(b, 0);
    }
    return b;
}

}  // namespace kit
