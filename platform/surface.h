// 16-bit pixel surfaces: the primary page, the back buffer, bitmaps, textures' staging.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat {

enum class PixelFormat { RGB565, RGB555 };

// A rectangle in pixels; right and bottom are exclusive.
struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool empty() const { return right <= left || bottom <= top; }
};

// A system-memory surface of 16-bit pixels. The pitch is width x 2 bytes.
class Surface {
public:
    Surface(int width, int height, PixelFormat format = PixelFormat::RGB565);

    int width() const { return width_; }
    int height() const { return height_; }
    int pitch() const { return width_ * 2; }  // bytes per row
    PixelFormat format() const { return format_; }
    uint16_t green_mask() const { return format_ == PixelFormat::RGB565 ? 0x07E0 : 0x03E0; }

    // Lock hands out the pixels and the pitch in bytes; unlock ends the access.
    uint16_t* lock(int* pitch_bytes = nullptr);
    void unlock();
    bool locked() const { return locked_; }

    uint16_t* pixels() { return pixels_.data(); }
    const uint16_t* pixels() const { return pixels_.data(); }
    uint16_t* row(int y) { return pixels_.data() + static_cast<size_t>(y) * width_; }
    const uint16_t* row(int y) const { return pixels_.data() + static_cast<size_t>(y) * width_; }

    void fill(uint16_t colour);

    // Copies src's rectangle to (dx, dy). Fails and writes nothing when the
    // rectangle is empty or reaches outside either surface. With a colour key,
    // source pixels equal to the key are skipped.
    bool blit(int dx, int dy, const Surface& src, const Rect& src_rect,
              bool use_key = false, uint16_t key = 0);
    // Nearest-neighbour scale of src_rect into dst_rect (clipped to this surface).
    bool stretch_blit(const Rect& dst_rect, const Surface& src, const Rect& src_rect,
                      bool use_key = false, uint16_t key = 0);

    void swap_pixels(Surface& other) { pixels_.swap(other.pixels_); }

private:
    int width_, height_;
    PixelFormat format_;
    bool locked_ = false;
    std::vector<uint16_t> pixels_;
};

// 0xRRGGBB to a pixel of the given format.
uint16_t rgb_to_pixel(uint32_t rgb, PixelFormat format);
// 565 to 555 by dropping the lowest green bit.
inline uint16_t pixel_565_to_555(uint16_t p) { return static_cast<uint16_t>(((p >> 1) & 0x7FE0) | (p & 0x1F)); }

}  // namespace plat
