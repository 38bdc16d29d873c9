// 16-bit images: what "BMP" members of an archive become.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

// Laid out as read by every loader: int16 width, int16 height, then
// width x height 5-6-5 pixels, top row first; 0 is transparent.
// Images live in one malloc'd block; release them with std::free.
struct image16 {
    int16_t width;
    int16_t height;

    uint16_t* pixels() { return reinterpret_cast<uint16_t*>(this + 1); }
    const uint16_t* pixels() const { return reinterpret_cast<const uint16_t*>(this + 1); }
    uint16_t* row(int y) { return pixels() + static_cast<size_t>(y) * width; }
    const uint16_t* row(int y) const { return pixels() + static_cast<size_t>(y) * width; }
    size_t pixel_count() const {
        return static_cast<size_t>(width < 0 ? 0 : width) * static_cast<size_t>(height < 0 ? 0 : height);
    }
    // Bytes of the whole block, header included.
    size_t byte_size() const { return sizeof(image16) + pixel_count() * 2; }
};
static_assert(sizeof(image16) == 4, "image16 header is 4 bytes");

// Releases buffers handed out by the archive and image loaders.
struct free_deleter {
    void operator()(void* p) const { std::free(p); }
};
using image_ptr = std::unique_ptr<image16, free_deleter>;
using buffer_ptr = std::unique_ptr<uint8_t[], free_deleter>;

// A zero-filled image (width and height 0..32767), or null when out of range
// or out of memory.
image16* image16_create(int width, int height);

// 5-6-5 value of a 24-bit colour; only true black (0, 0, 0) gives 0, any other
// colour that would round to 0 gives 1 so it does not turn transparent.
uint16_t rgb_to_565(uint8_t red, uint8_t green, uint8_t blue);

// A 24-bit uncompressed BMP file held in memory to a new image16, or null when
// it is not one or its header does not fit the buffer. Bottom-up and top-down
// files are both read.
image16* bmp_to_image(const uint8_t* data, size_t size);

// Nearest-neighbour resampling by the factors, as the texture loader does:
// every source pixel is written forward to (trunc(x * fx), trunc(y * fy)).
// Returns a new image; the source is left alone.
image16* resample_image(const image16& src, float fx, float fy);
