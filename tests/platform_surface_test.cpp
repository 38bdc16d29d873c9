/*
 * Checks copying, colour keys, colour conversion and stretching on 16-bit surfaces small enough to
 * know every pixel. Each test fills its own surfaces, calls one operation and reads the pixels
 * back, so the tests share no state. Rectangles are given as left, top, right and bottom, with the
 * last two exclusive.
 */
#include <gtest/gtest.h>

#include "platform/surface.h"

using plat::Rect;
using plat::Surface;

TEST(Surface, BlitFailuresWriteNothing) {
    Surface src(4, 4), dst(4, 4);
    src.fill(0x1234);
    dst.fill(0x0001);
    const struct { int dx, dy; Rect r; } cases[] = {
        {0, 0, {0, 0, 0, 4}},   // empty
        {0, 0, {2, 0, 1, 4}},   // inverted
        {-1, 0, {0, 0, 2, 2}},  // left of the destination
        {3, 3, {0, 0, 2, 2}},   // past the destination's corner
        {0, 0, {0, 0, 5, 1}},   // past the source
        {0, 0, {-1, 0, 1, 1}},  // before the source
    };
    for (const auto& c : cases) {
        // A copy is refused whole, not clipped: at (3, 3) one pixel of the 2 x 2 block would fit,
        // but none is written.
        EXPECT_FALSE(dst.blit(c.dx, c.dy, src, c.r));
        for (int i = 0; i < 16; ++i) ASSERT_EQ(dst.pixels()[i], 0x0001);
    }
    EXPECT_TRUE(dst.blit(2, 2, src, {0, 0, 2, 2}));
    EXPECT_EQ(dst.row(3)[3], 0x1234);
    EXPECT_EQ(dst.row(1)[1], 0x0001);
}

TEST(Surface, ColourKeySkipsKeyPixels) {
    Surface src(2, 1), dst(2, 1);
    src.pixels()[0] = 0;
    src.pixels()[1] = 7;
    dst.fill(5);
    ASSERT_TRUE(dst.blit(0, 0, src, {0, 0, 2, 1}, true, 0));
    EXPECT_EQ(dst.pixels()[0], 5);
    EXPECT_EQ(dst.pixels()[1], 7);
}

TEST(Surface, ClearColourConversion) {
    // Worked out: 18 << 11 | 36 << 5 | 22 = 0x9496, with green keeping six bits.
    EXPECT_EQ(plat::rgb_to_pixel(0x9090B0, plat::PixelFormat::RGB565), (0x90 >> 3) << 11 | (0x90 >> 2) << 5 | (0xB0 >> 3));
    EXPECT_EQ(plat::rgb_to_pixel(0xFFFFFF, plat::PixelFormat::RGB555), 0x7FFF);
}

TEST(Surface, StretchBlitNearestAnd555) {
    Surface src(2, 2, plat::PixelFormat::RGB555), dst(4, 4, plat::PixelFormat::RGB555);
    EXPECT_EQ(src.green_mask(), 0x03E0);
    EXPECT_EQ(src.pitch(), 4);
    src.row(0)[0] = 1, src.row(0)[1] = 2, src.row(1)[0] = 3, src.row(1)[1] = 4;
    ASSERT_TRUE(dst.stretch_blit({0, 0, 4, 4}, src, {0, 0, 2, 2}));
    // Twice the size, so destination column 2 reads source column 2 * 2 / 4 = 1, without blending.
    const uint16_t want[4][4] = {{1, 1, 2, 2}, {1, 1, 2, 2}, {3, 3, 4, 4}, {3, 3, 4, 4}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.row(y)[x], want[y][x]) << x << "," << y;
    EXPECT_FALSE(dst.stretch_blit({0, 0, 4, 4}, src, {0, 0, 3, 2})) << "source rectangle outside";
    EXPECT_FALSE(dst.stretch_blit({5, 5, 9, 9}, src, {0, 0, 2, 2})) << "nothing inside the destination";
    int pitch = 0;
    EXPECT_EQ(dst.lock(&pitch), dst.pixels());
    EXPECT_EQ(pitch, 8);
    EXPECT_TRUE(dst.locked());
    dst.unlock();
    EXPECT_FALSE(dst.locked());
}
