/*
 * Tests screen capture at two levels: the renderer's conversion of a 16-bit back surface to 8-bit
 * red, green and blue, and the bottom-up 24-bit BMP that sys writes into user_dir. The fixture
 * opens a headless window and builds the global sys; a test then paints sys->back, saves, and
 * compares the file's bytes. A request is served by the next present, while save_screenshot writes
 * at once, and both advance the same file number.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/render/renderer.h"
#include "engine_fixture.h"

namespace {

std::vector<uint8_t> read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Little-endian read; o + 3 must lie inside b. The top byte is cast before its shift because a
// value of 0x80 or more would otherwise run into the sign bit of int.
uint32_t u32(const std::vector<uint8_t>& b, size_t o) {
    return b[o] | b[o + 1] << 8 | b[o + 2] << 16 | static_cast<uint32_t>(b[o + 3]) << 24;
}

class Screenshot : public test::HeadlessPlatform {
protected:
    void make(int w, int h, plat::PixelFormat f) {
        // The fixture's running platform serves RGB565 as it is; another format needs a restart,
        // and that has to come before the window opens.
        if (f != plat::PixelFormat::RGB565) {
            stop();
            start(f);
        }
        ASSERT_TRUE(plat::open_window(g_window_title, 640, 480));
        // The global variable sys hides the class of the same name, so the type has to be spelled
        // "class sys".
        sys = new class sys(w, h);
        ASSERT_TRUE(sys->ok());
        ASSERT_NE(sys->rend, nullptr);
    }
    void TearDown() override {
        delete sys;
        sys = nullptr;
        HeadlessPlatform::TearDown();
    }
};

}  // namespace

TEST_F(Screenshot, CaptureConversionTable) {
    // Channels are shifted up and their low bits stay zero, so white gives F8 FC F8 and not FF.
    // For 565, 0x8410 splits into 16, 32, 16, and 16 << 3, 32 << 2, 16 << 3 are all 0x80.
    const struct { plat::PixelFormat f; uint16_t p; uint8_t r, g, b; } cases[] = {
        {plat::PixelFormat::RGB565, 0xF800, 0xF8, 0x00, 0x00}, {plat::PixelFormat::RGB565, 0x07E0, 0x00, 0xFC, 0x00},
        {plat::PixelFormat::RGB565, 0x001F, 0x00, 0x00, 0xF8}, {plat::PixelFormat::RGB565, 0xFFFF, 0xF8, 0xFC, 0xF8},
        {plat::PixelFormat::RGB565, 0x8410, 0x80, 0x80, 0x80}, {plat::PixelFormat::RGB565, 0x0821, 0x08, 0x04, 0x08},
        {plat::PixelFormat::RGB555, 0x7C00, 0xF8, 0x00, 0x00}, {plat::PixelFormat::RGB555, 0x03E0, 0x00, 0xF8, 0x00},
        {plat::PixelFormat::RGB555, 0x001F, 0x00, 0x00, 0xF8}, {plat::PixelFormat::RGB555, 0x7FFF, 0xF8, 0xF8, 0xF8},
        {plat::PixelFormat::RGB555, 0x0421, 0x08, 0x08, 0x08},
    };
    for (const auto& c : cases) {
        plat::Surface back(2, 1, c.f);
        renderer r(&back, std::make_unique<plat::RasterDevice>(&back), false);
        // The tested colour sits in the second pixel, so its result is in bytes 3 to 5 and a wrong
        // step between pixels shows up too.
        back.row(0)[0] = 0;
        back.row(0)[1] = c.p;
        auto rgb = r.capture_screen();
        ASSERT_TRUE(rgb);
        EXPECT_EQ(rgb[0] | rgb[1] | rgb[2], 0);
        EXPECT_EQ(rgb[3], c.r) << std::hex << c.p;
        EXPECT_EQ(rgb[4], c.g) << std::hex << c.p;
        EXPECT_EQ(rgb[5], c.b) << std::hex << c.p;
    }
    renderer none(nullptr, std::make_unique<plat::RasterDevice>(nullptr), false);
    EXPECT_FALSE(none.capture_screen());
}

TEST_F(Screenshot, ExactBytesAndNumbering) {
    make(4, 2, plat::PixelFormat::RGB565);
    // top row: red, green, blue, white; bottom row: black, grey, dark, yellow
    const uint16_t top[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    const uint16_t bottom[4] = {0x0000, 0x8410, 0x0821, 0xFFE0};
    auto paint = [&] {
        for (int x = 0; x < 4; ++x) {
            sys->back->row(0)[x] = top[x];
            sys->back->row(1)[x] = bottom[x];
        }
    };
    paint();
    sys->request_screenshot();
    sys->present();  // writes it before the flip
    EXPECT_EQ(sys->screenshot_request, 0);
    // Four pixels of 3 bytes make 12-byte rows that need no padding: 2 * 12 = 24 bytes of pixels,
    // plus 54 of headers, gives 78.
    const std::vector<uint8_t> expect = {
        'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,             // file header
        40, 0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0,           // info header
        0, 0, 0, 0, 24, 0, 0, 0, 0x74, 0x12, 0, 0, 0x74, 0x12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        // bottom row first, blue green red
        0, 0, 0, 0x80, 0x80, 0x80, 0x08, 0x04, 0x08, 0x00, 0xFC, 0xF8,
        0x00, 0x00, 0xF8, 0x00, 0xFC, 0x00, 0xF8, 0x00, 0x00, 0xF8, 0xFC, 0xF8,
    };
    const auto got = read_all(user_dir + "/SHOOT0.BMP");
    EXPECT_EQ(got, expect);
    EXPECT_EQ(u32(got, 2), got.size());

    paint();  // the flip brought the other page to the back
    sys->save_screenshot();  // the second of the run
    EXPECT_TRUE(std::filesystem::exists(user_dir + "/SHOOT1.BMP"));
    EXPECT_EQ(read_all(user_dir + "/SHOOT1.BMP"), expect);
    EXPECT_EQ(sys->screenshot_count, 2);
}

TEST_F(Screenshot, FifteenBitScreenAndOddWidth) {
    make(3, 1, plat::PixelFormat::RGB555);
    sys->back->row(0)[0] = 0x7C00;
    sys->back->row(0)[1] = 0x03E0;
    sys->back->row(0)[2] = 0x001F;
    sys->save_screenshot();
    const auto got = read_all(user_dir + "/SHOOT0.BMP");
    ASSERT_EQ(got.size(), 54u + 12u);  // 9 bytes of pixels padded to 12
    // Offset 18 holds the width in pixels, without padding; offset 34 holds the size of the pixel
    // data with it.
    EXPECT_EQ(u32(got, 18), 3u);
    EXPECT_EQ(u32(got, 34), 12u);
    const std::vector<uint8_t> px(got.begin() + 54, got.end());
    EXPECT_EQ(px, (std::vector<uint8_t>{0, 0, 0xF8, 0, 0xF8, 0, 0xF8, 0, 0, 0, 0, 0}));
}
