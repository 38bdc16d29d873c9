/*
 * Turns 24-bit BMP data into 16-bit 5-6-5 images and makes scaled copies of them. Both paths get
 * their block from image16_create, so a result starts out zero-filled, which means transparent,
 * and belongs to the caller. Nothing is shared between calls, and failure is reported as null.
 */
#include "engine/files/image.h"

#include <cmath>
#include <cstring>

#include "engine/core/debug_log.h"
#include "platform/le_bytes.h"

namespace {

// Scaled size of one side: trunc(n * f) in single precision, as the game's
// arithmetic runs, kept within 1..32767.
int scaled_side(int n, float f) {
    float v = std::trunc(static_cast<float>(n) * f);
    if (!(v >= 1.0f)) return 1;  // also catches NaN
    if (v > 32767.0f) return 32767;
    return static_cast<int>(v);
}

}  // namespace

image16* image16_create(int width, int height) {
    if (width < 0 || height < 0 || width > 32767 || height > 32767) return nullptr;
    // Header and pixels share one block. A side of 0 is accepted and gives the header alone.
    size_t bytes = sizeof(image16) + static_cast<size_t>(width) * static_cast<size_t>(height) * 2;
    auto* img = static_cast<image16*>(std::calloc(1, bytes));
    if (!img) return nullptr;
    img->width = static_cast<int16_t>(width);
    img->height = static_cast<int16_t>(height);
    return img;
}

uint16_t rgb_to_565(uint8_t red, uint8_t green, uint8_t blue) {
    // (255, 128, 0) gives 31, 32 and 0, that is 0xFC00. (4, 3, 4) loses all its bits and becomes
    // 1.
    uint16_t p = static_cast<uint16_t>((red >> 3) << 11 | (green >> 2) << 5 | (blue >> 3));
    if (p == 0 && (red | green | blue) != 0) p = 1;
    return p;
}

image16* bmp_to_image(const uint8_t* data, size_t size) {
    // 14-byte file header, then at least the 40-byte info header.
    if (!data || size < 54) return nullptr;
    if (data[0] != 'B' || data[1] != 'M') return nullptr;
    uint32_t data_offset = plat::read_le32(data + 10);
    uint32_t info_size = plat::read_le32(data + 14);
    if (info_size < 40) return nullptr;
    int32_t width = static_cast<int32_t>(plat::read_le32(data + 18));
    int32_t height = static_cast<int32_t>(plat::read_le32(data + 22));
    uint16_t bits = plat::read_le16(data + 28);
    uint32_t compression = plat::read_le32(data + 30);
    if (bits != 24 || compression != 0) return nullptr;
    bool top_down = height < 0;
    // Widened before the sign change, as the lowest 32-bit value has no positive counterpart.
    int64_t rows = top_down ? -static_cast<int64_t>(height) : height;
    if (width <= 0 || width > 32767 || rows <= 0 || rows > 32767) {
        debug_log("BMP de tamano no valido %d x %d", width, height);
        return nullptr;
    }
    size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~static_cast<size_t>(3);
    // The offset is tested against the size first so the subtraction cannot wrap, and dividing by
    // the stride avoids a product that could overflow.
    if (data_offset < 54 || data_offset > size || (size - data_offset) / stride < static_cast<size_t>(rows)) {
        debug_log("BMP truncado: %u bytes", static_cast<unsigned>(size));
        return nullptr;
    }
    image16* img = image16_create(width, static_cast<int>(rows));
    if (!img) return nullptr;
    for (int y = 0; y < rows; ++y) {
        // Source rows run bottom-up unless the height is negative.
        int64_t src_row = top_down ? y : rows - 1 - y;
        const uint8_t* s = data + data_offset + static_cast<size_t>(src_row) * stride;
        uint16_t* d = img->row(y);
        for (int x = 0; x < width; ++x, s += 3) d[x] = rgb_to_565(s[2], s[1], s[0]);
    }
    return img;
}

// When enlarging, targets that no source pixel reaches stay 0: with fx = 2, columns 0 to 3 land on
// 0, 2, 4 and 6. When shrinking, the last pixel written to a target wins.
image16* resample_image(const image16& src, float fx, float fy) {
    int w = src.width, h = src.height;
    int nw = scaled_side(w, fx);
    int nh = scaled_side(h, fy);
    image16* dst = image16_create(nw, nh);
    if (!dst) return nullptr;
    for (int y = 0; y < h; ++y) {
        float ty = std::trunc(static_cast<float>(y) * fy);
        // Clamped: with a fraction left over, the last source rows would
        // otherwise land one row past the new image.
        int dy = ty >= nh ? nh - 1 : (ty > 0 ? static_cast<int>(ty) : 0);
        const uint16_t* s = src.row(y);
        uint16_t* d = dst->row(dy);
        for (int x = 0; x < w; ++x) {
            float tx = std::trunc(static_cast<float>(x) * fx);
            // With w = 5 and fx = 0.5 the new width is 2, and column 4 would land on 2, so it goes
            // to 1.
            int dx = tx >= nw ? nw - 1 : (tx > 0 ? static_cast<int>(tx) : 0);
            d[dx] = s[x];
        }
    }
    return dst;
}
