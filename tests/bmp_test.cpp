/*
 * Feeds BMP bytes to bmp_to_image and checks the 16-bit pixels that come back, first straight from
 * memory and then as members of a pack file on disk. The files are mostly put together byte by
 * byte, so the decoder is measured against the format itself and not only against the kit's own
 * writer. Rejection shows in two ways: the bare decoder returns null, while loading through a pack
 * ends the process with code 1 and a message. The last part scales pack members by a factor and
 * works out which source pixel must survive at each place. Tests that open a pack write it through
 * ScratchDirs first, because pack finds it by relative name.
 */
#include <gtest/gtest.h>

#include "datakit_util.h"
#include "engine/files/image.h"
#include "engine/files/pack.h"
#include "tools/kit/bmp_writer.h"
#include "tools/kit/pack_writer.h"

using kit::Bytes;
using testutil::ScratchDirs;

namespace {

// A BMP built byte by byte: rows as given (bottom row first unless top_down),
// each padded to 4 bytes.
Bytes bmp_file(int w, int h, const std::vector<std::vector<uint32_t>>& rows_bottom_up, int bits = 24,
               bool top_down = false) {
    // Rounds the row up to a multiple of 4 bytes: width 3 gives 9 + 3 = 12, width 5 gives 18 with
    // the low two bits cleared, so 16.
    uint32_t stride = (static_cast<uint32_t>(w) * 3 + 3) & ~3u;
    Bytes b;
    kit::put_text(b, "BM");
    kit::put32(b, 54 + stride * h);
    kit::put32(b, 0);
    kit::put32(b, 54);
    kit::put32(b, 40);
    kit::put32(b, static_cast<uint32_t>(w));
    // A negative height marks a top-down file; the cast stores it in two's complement.
    kit::put32(b, static_cast<uint32_t>(top_down ? -h : h));
    kit::put16(b, 1);
    kit::put16(b, static_cast<uint32_t>(bits));
    // Six zero fields complete the 40-byte info header: the fields from its size to the bit depth
    // take 16 bytes, these 24. The first of them, at offset 30, is the compression, where zero
    // means none.
    for (int i = 0; i < 6; ++i) kit::put32(b, 0);
    for (const auto& row : rows_bottom_up) {
        for (uint32_t c : row) {
            // Lowest byte first gives the blue, green, red order of a 24-bit BMP: 0xFF0000 is
            // written as 00 00 FF.
            kit::put8(b, c);
            kit::put8(b, c >> 8);
            kit::put8(b, c >> 16);
        }
        // The filler is not zero, so a decoder that took padding for pixels would show up as wrong
        // colours instead of passing as black.
        for (uint32_t p = static_cast<uint32_t>(w) * 3; p < stride; ++p) kit::put8(b, 0xEE);  // padding
    }
    return b;
}

}  // namespace

// Zero is kept for the transparent colour, so a source that is not black but would truncate to 0
// must come out as 1. 0x000400 needs no such help, since green has six bits and keeps 4 >> 2 = 1.
TEST(Bmp, PixelConversionTable) {
    const struct {
        uint32_t rgb;
        uint16_t expect;
    } cases[] = {
        {0x000000, 0},       // true black: transparent
        {0x000004, 1},       // dark, would round to 0: kept visible
        {0x030303, 1},
        {0x040000, 1},
        {0x000400, 0x0020},  // green 4 >> 2 = 1: a real value
        {0x080408, 0x0821},  // 1 << 11 | 1 << 5 | 1
        {0xFFFFFF, 0xFFFF},
        {0xFF0000, 0xF800},
        {0x00FF00, 0x07E0},
        {0x0000FF, 0x001F},
        {0x9090B0, (0x90 >> 3) << 11 | (0x90 >> 2) << 5 | (0xB0 >> 3)},
    };
    for (const auto& c : cases) {
        Bytes f = bmp_file(1, 1, {{c.rgb}});
        image_ptr img(bmp_to_image(f.data(), f.size()));
        ASSERT_TRUE(img);
        EXPECT_EQ(img->pixels()[0], c.expect) << std::hex << c.rgb;
    }
}

TEST(Bmp, PaddedRowsComeTopRowFirst) {
    // 3 pixels wide: 9 bytes of pixels padded to 12 per row.
    Bytes f = bmp_file(3, 2, {{0xFF0000, 0x00FF00, 0x0000FF}, {0xFFFFFF, 0x000000, 0x080408}});
    image_ptr img(bmp_to_image(f.data(), f.size()));
    ASSERT_TRUE(img);
    ASSERT_EQ(img->width, 3);
    ASSERT_EQ(img->height, 2);
    const uint16_t expect[2][3] = {{0xFFFF, 0, 0x0821}, {0xF800, 0x07E0, 0x001F}};
    // The first row given to bmp_file lies at the bottom, so the red, green, blue row is expected
    // at y = 1.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(img->row(y)[x], expect[y][x]) << x << "," << y;
    // A top-down file (negative height) keeps its order.
    Bytes td = bmp_file(3, 2, {{0xFFFFFF, 0x000000, 0x080408}, {0xFF0000, 0x00FF00, 0x0000FF}}, 24, true);
    image_ptr img2(bmp_to_image(td.data(), td.size()));
    ASSERT_TRUE(img2);
    // 12 bytes are the whole image: 3 * 2 pixels of 2 bytes.
    EXPECT_EQ(0, std::memcmp(img->pixels(), img2->pixels(), 12));
    // The kit's writer gives the same file as the hand-built one.
    kit::Image24 pic(3, 2);
    // Pixel (1, 0) is not set, so the match also relies on Image24 starting out black.
    pic.set(0, 0, 0xFFFFFF), pic.set(2, 0, 0x080408);
    pic.set(0, 1, 0xFF0000), pic.set(1, 1, 0x00FF00), pic.set(2, 1, 0x0000FF);
    Bytes w = kit::write_bmp(pic);
    image_ptr img3(bmp_to_image(w.data(), w.size()));
    ASSERT_TRUE(img3);
    EXPECT_EQ(0, std::memcmp(img->pixels(), img3->pixels(), 12));
}

TEST(Bmp, HeadersThatDoNotFitAreRefused) {
    // Each row holds 15 bytes of pixels and one of padding, so dropping the file's final byte
    // loses no pixel. It must be refused all the same: the data has to cover the full stride of
    // the last row.
    Bytes good = bmp_file(5, 3, {{1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}});
    auto patched = [&](size_t at, uint32_t v) {
        // Works on a copy, so each patched case differs from the good file in one field only.
        Bytes b = good;
        kit::patch32(b, at, v);
        return b;
    };
    // The patched offsets are those of the BMP headers: 10 data offset, 14 info header size, 18
    // width, 22 height, 30 compression. Height 0x80000000 is a case of its own because its
    // negation does not fit in 32 signed bits.
    const struct {
        const char* what;
        Bytes file;
    } cases[] = {
        {"not BM", [&] { Bytes b = good; b[0] = 'X'; return b; }()},
        {"8 bits", bmp_file(4, 1, {{1, 2, 3, 4}}, 8)},
        {"too short", Bytes(good.begin(), good.begin() + 40)},
        {"last row cut", Bytes(good.begin(), good.end() - 1)},
        {"padding of the last row missing", Bytes(good.begin(), good.end() - 1)},
        {"data offset past the end", patched(10, 100000)},
        {"data offset inside the header", patched(10, 20)},
        {"zero width", patched(18, 0)},
        {"negative width", patched(18, static_cast<uint32_t>(-5))},
        {"width beyond 16 bits", patched(18, 40000)},
        {"height beyond the data", patched(22, 1000)},
        {"huge height", patched(22, 0x7FFFFFFF)},
        {"most negative height", patched(22, 0x80000000u)},
        {"zero height", patched(22, 0)},
        {"compressed", patched(30, 1)},
        {"small info header", patched(14, 12)},
    };
    for (const auto& c : cases) {
        image16* img = bmp_to_image(c.file.data(), c.file.size());
        EXPECT_EQ(img, nullptr) << c.what;
        // Does nothing for the expected null, but releases the image if a case is wrongly
        // accepted.
        std::free(img);
    }
    EXPECT_EQ(bmp_to_image(nullptr, 0), nullptr);
    // The unpatched file must load, otherwise the refusals above would prove nothing about the
    // patched fields.
    image_ptr ok(bmp_to_image(good.data(), good.size()));
    EXPECT_TRUE(ok);
}

class BmpDeath : public ::testing::Test {
protected:
    // The threadsafe style starts the test program anew for each death test, so the child runs the
    // test body again, scratch files included, up to its own EXPECT_EXIT.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(BmpDeath, BadImageMembersEndWithCodeOne) {
    ScratchDirs dirs;
    // The pixel data is still laid out as 24 bits; only the depth field says 8, and that is enough
    // for a refusal.
    Bytes eight = bmp_file(64, 4, std::vector<std::vector<uint32_t>>(4, std::vector<uint32_t>(64, 0x123456)), 8);
    dirs.put("pics.dat", kit::write_pack({{"STORED.BMP", eight, false}, {"PACKED.BMP", eight, true},
                                          {"MAGIC.BMP", kit::to_bytes("PK not a bitmap"), false}}));
    dirs.put("pics/LOOSE.BMP", eight);
    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"stored.bmp", "Fichero STORED\\.BMP  erroneo\\."},  // two blanks for a stored entry
        {"packed.bmp", "Fichero PACKED\\.BMP erroneo\\."},
        {"magic.bmp", "Fichero MAGIC\\.BMP  erroneo\\."},
        {"loose.bmp", "Fichero LOOSE\\.BMP no encontrado o erroneo\\."},
        {"missing.bmp", "Fichero MISSING\\.BMP no encontrado\\."},
        {"pics.dat", "Fichero PICS\\.DAT erroneo\\."},  // not an image name: load_image refuses it
    };
    for (const auto& c : cases) {
        // The pack is opened inside the statement, so opening and loading both happen in the
        // child. If load_image returned, the statement would finish without exiting and the case
        // would fail.
        EXPECT_EXIT(
            {
                pack p("pics.dat");
                std::free(p.load_image(c.name));
            },
            ::testing::ExitedWithCode(1), c.message)
            << c.name;
    }
}

TEST(Bmp, ImageMembersAndResampling) {
    ScratchDirs dirs;
    auto picture = [](int w, int h) {
        // Steps of 8 in red and 4 in green move the 5-bit and 6-bit channels by one, so
        // neighbouring pixels always differ. Red passes 255 at x = 32 and starts again from 0;
        // pixel() cuts it the same way with its uint8_t cast.
        kit::Image24 img(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) img.set(x, y, static_cast<uint32_t>((x * 8) << 16 | (y * 4) << 8 | 0x80));
        return img;
    };
    auto pixel = [](int x, int y) { return rgb_to_565(static_cast<uint8_t>(x * 8), static_cast<uint8_t>(y * 4), 0x80); };
    dirs.put("tex.dat", kit::write_pack({{"W31.BMP", kit::write_bmp(picture(31, 20)), true},
                                         {"SQ64.BMP", kit::write_bmp(picture(64, 64)), true},
                                         {"ODD.BMP", kit::write_bmp(picture(33, 35)), false},
                                         {"RAW.TXT", kit::to_bytes("text"), false}}));
    pack p("tex.dat");
    // 31 wide: returned as it is, whatever the factors.
    image_ptr w31(p.gp("w31.bmp", 0.5f, 0.5f));
    ASSERT_EQ(w31->width, 31);
    ASSERT_EQ(w31->height, 20);
    EXPECT_EQ(w31->row(19)[30], pixel(30, 19));

    // 64x64 at a half: later source pixels overwrite earlier ones.
    image_ptr sq(p.gp("SQ64.BMP", 0.5f, 0.5f));
    ASSERT_EQ(sq->width, 32);
    ASSERT_EQ(sq->height, 32);
    // Source columns 2x and 2x + 1 both land on x, and the later one stays: column 31 shows source
    // 63, not 62. Rows behave alike.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) ASSERT_EQ(sq->row(y)[x], pixel(2 * x + 1, 2 * y + 1)) << x << "," << y;
    image_ptr same(p.gp("sq64.bmp", 1.0f, 1.0f));
    ASSERT_EQ(same->width, 64);
    EXPECT_EQ(same->row(63)[63], pixel(63, 63));

    // 33x35 at a half: 16x17, the last column and row clamped into the image.
    image_ptr odd(p.gp("odd.bmp", 0.5f, 0.5f));
    // 33 * 0.5 = 16.5 and 35 * 0.5 = 17.5 are cut to 16 and 17. Source column 32 would land on 16
    // and row 34 on 17, one past the edge, so they are clamped to 15 and 16 and overwrite what was
    // there.
    ASSERT_EQ(odd->width, 16);
    ASSERT_EQ(odd->height, 17);
    EXPECT_EQ(odd->row(16)[15], pixel(32, 34));
    EXPECT_EQ(odd->row(0)[0], pixel(1, 1));
    // A third: 11x11 from 33x35.
    image_ptr third(p.gp("odd.bmp", 1.0f / 3, 1.0f / 3));
    // 35 / 3 = 11.67 is cut to 11. Row 34 maps to 11 and is clamped to 10, while column 32 maps to
    // 10 unaided.
    ASSERT_EQ(third->width, 11);
    ASSERT_EQ(third->height, 11);
    EXPECT_EQ(third->row(10)[10], pixel(32, 34));

    // The raw buffer of a non-image member is its bytes.
    size_t n = 0;
    // The length comes back through n, and the string is built from it, so the check does not
    // depend on a terminator.
    buffer_ptr raw(p.load("raw.txt", &n));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(raw.get()), n), "text");
}
