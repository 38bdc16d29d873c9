#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/renderer_2d.h"

namespace {

// Font image: marker row from a pattern, then `rows` rows where every marked
// column is white.
std::vector<uint16_t> font_image(const std::string& marker, int rows) {
    const int w = static_cast<int>(marker.size());
    std::vector<uint16_t> px(static_cast<size_t>(w) * (rows + 1), 0);
    for (int x = 0; x < w; ++x)
        if (marker[x] == '#')
            for (int y = 0; y <= rows; ++y) px[y * w + x] = 0xFFFF;
    return px;
}

std::string row_of(const plat::Surface& s, int y, int n) {
    std::string r;
    for (int x = 0; x < n; ++x) r += s.row(y)[x] ? '#' : '.';
    return r;
}

}  // namespace

TEST(FontRenderer, MarkerRunsPerCharacterOfTheTable) {
    const struct { const char* marker; const char* table; std::vector<std::pair<int, int>> expect; } cases[] = {
        {"#..##.###", "ABC", {{0, 1}, {3, 2}, {6, 3}}},  // last run at the right edge
        {"##.#", "ABCD", {{0, 2}, {3, 1}, {0, 0}, {0, 0}}},  // more characters than runs
        {"...#", "AB", {{3, 1}, {0, 0}}},
    };
    for (const auto& c : cases) {
        renderer_2d r;
        std::string m = c.marker;
        auto px = font_image(m, 2);
        int f = r.load_font_image("F.BMP", px.data(), static_cast<int>(m.size()), 3, c.table, 1, true);
        ASSERT_EQ(f, 0);
        const auto* rec = r.font_at(f);
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(rec->glyph_height, 2);
        for (size_t i = 0; i < c.expect.size(); ++i) {
            auto ch = static_cast<unsigned char>(c.table[i]);
            EXPECT_EQ(rec->start[ch], c.expect[i].first) << c.marker << " " << c.table[i];
            EXPECT_EQ(rec->width[ch], c.expect[i].second) << c.marker << " " << c.table[i];
        }
    }
}

TEST(FontRenderer, DrawTextAdvancesAndUnknownCharacters) {
    plat::Surface back(16, 4);
    renderer_2d r;
    r.set_display(plat::PixelFormat::RGB565, 1.0f, 1.0f, &back);
    auto px = font_image("##.#", 2);
    int f = r.load_font_image("F.BMP", px.data(), 4, 3, "A\xC9", 1, true);  // A, E acute
    ASSERT_EQ(f, 0);
    // widths: A 2, E acute 1; unknown '?' advances 5 and draws nothing
    EXPECT_EQ(r.text_width("A?\xC9", f), (2 + 1) + 5 + (1 + 1));
    r.draw_text(0, 1, "A?\xC9", f);
    EXPECT_EQ(row_of(back, 1, 16), "##......#.......");
    EXPECT_EQ(row_of(back, 0, 16), "................");
    // a glyph that would leave the screen is not drawn (and advances 5)
    plat::Surface narrow(3, 2);
    r.set_display(plat::PixelFormat::RGB565, 1.0f, 1.0f, &narrow);
    r.draw_text(2, 0, "AA", f);
    EXPECT_EQ(row_of(narrow, 0, 3), "...");
    EXPECT_EQ(r.text_width("", f), 0);
}

TEST(FontRenderer, BadFontIndexesDrawNothing) {
    plat::Surface back(8, 4);
    renderer_2d r;
    r.set_display(plat::PixelFormat::RGB565, 1.0f, 1.0f, &back);
    auto px = font_image("##", 2);
    ASSERT_EQ(r.load_font_image("F.BMP", px.data(), 2, 3, "A", 0, true), 0);
    for (int bad : {-1, -200, 1, 16, 1000}) {
        r.draw_text(0, 0, "AAA", bad);  // -1 is a failed load kept by a caller
        EXPECT_EQ(r.text_width("AAA", bad), 0);
    }
    r.draw_text(0, 0, nullptr, 0);
    r.unload_font(0);
    r.draw_text(0, 0, "A", 0);  // unloaded: nothing
    for (int y = 0; y < 4; ++y) EXPECT_EQ(row_of(back, y, 8), "........");
}

TEST(FontRenderer, SixteenFontsPerRendererLife) {
    renderer_2d r;
    auto px = font_image("#", 1);
    EXPECT_EQ(r.load_font_image("F.BMP", px.data(), 1, 2, "", 0, true), -1);  // empty table
    for (int i = 0; i < 16; ++i) {
        ASSERT_EQ(r.load_font_image("F.BMP", px.data(), 1, 2, "A", 0, true), i);
        r.unload_font(i);
    }
    EXPECT_EQ(r.load_font_image("F.BMP", px.data(), 1, 2, "A", 0, true), -1);  // slots are not reused
}

TEST(FontRenderer, ScaledAndUnscaledAt800x600) {
    plat::Surface back(800, 600);
    renderer_2d r;
    r.set_display(plat::PixelFormat::RGB565, 800 * 0.0015625f, 600 * 0.0020833334f, &back);
    std::string marker = "####.########";
    auto px = font_image(marker, 8);
    int s = r.load_font_image("F.BMP", px.data(), 13, 9, "AB", 0, true);
    int u = r.load_font_image("F.BMP", px.data(), 13, 9, "AB", 0, false);
    const auto* fs = r.font_at(s);
    const auto* fu = r.font_at(u);
    EXPECT_EQ(fu->glyph_height, 8);
    EXPECT_EQ(fs->glyph_height, 10);
    EXPECT_EQ(fu->width['B'], 8);
    EXPECT_EQ(fs->width['B'], 10);
    EXPECT_EQ(fs->start['B'], 6);  // 5 x 1.25 truncated
    EXPECT_EQ(fs->glyphs->width(), 16);
    EXPECT_EQ(fs->glyphs->height(), 10);
    EXPECT_EQ(r.text_width("AB", s), 5 + 10);
    EXPECT_EQ(r.text_width("AB", u), 4 + 8);
}

TEST(FontRenderer, FifteenBitGlyphs) {
    renderer_2d r;
    r.set_display(plat::PixelFormat::RGB555, 1.0f, 1.0f, nullptr);
    auto px = font_image("#", 1);
    int f = r.load_font_image("F.BMP", px.data(), 1, 2, "A", 0, true);
    EXPECT_EQ(r.font_at(f)->glyphs->row(0)[0], 0x7FFF);
}

TEST(RendererBitmaps, TableLimitsNamesAndFailures) {
    renderer_2d r;
    const uint16_t px[4] = {1, 2, 3, 4};
    for (int i = 0; i < 256; ++i) ASSERT_EQ(r.load_bmp_image("a.bmp", px, 2, 2, 0), i);
    EXPECT_EQ(r.load_bmp_image("b.bmp", px, 2, 2, 0), -1);  // the 257th
    EXPECT_STREQ(r.bitmap_name(255), "A.BMP");
    EXPECT_EQ(r.bitmap(255)->row(1)[1], 4);
    r.unload_bmp(7);
    EXPECT_EQ(r.bitmap(7), nullptr);
    EXPECT_EQ(r.load_bmp_image("123456789.BMP", px, 2, 2, 0), -1);  // 13 characters
    EXPECT_EQ(r.load_bmp_image("12345678.BMP", px, 2, 2, 0), 7);    // 12 fit
    r.unload_all_bmp();
    for (int i = 0; i < 256; ++i) ASSERT_EQ(r.bitmap(i), nullptr);
    EXPECT_EQ(r.load_bmp_image("x.bmp", nullptr, 2, 2, 0), -1);  // surface failure: not 0
    r.set_display(plat::PixelFormat::RGB565, 0.4f, 0.4f, nullptr);
    EXPECT_EQ(r.load_bmp_image("x.bmp", px, 2, 2, 0), -1);  // scales to nothing
    for (int bad : {-1, 256, 9999}) {
        r.unload_bmp(bad);
        EXPECT_EQ(r.lock_bmp(bad, nullptr, nullptr, nullptr), nullptr);
        r.unlock_bmp(bad);
        r.blit_bmp(bad, 0);
    }
}

TEST(RendererBitmaps, ScaledConvertedLockedAndBlitted) {
    renderer_2d r;
    r.set_display(plat::PixelFormat::RGB555, 2.0f, 1.5f, nullptr);
    const uint16_t px[4] = {0xFFFF, 0x07E0, 0x0020, 0xF800};
    int b = r.load_bmp_image("p.bmp", px, 2, 2, 0x07E0);
    ASSERT_EQ(b, 0);
    EXPECT_EQ(r.bitmap(b)->width(), 4);
    EXPECT_EQ(r.bitmap(b)->height(), 3);
    EXPECT_EQ(r.bitmap_key(b), 0x03E0);  // the key converted like the pixels
    int row = 0, h = 0, bits = 0;
    uint16_t* p = r.lock_bmp(b, &row, &h, &bits);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(row, 4);
    EXPECT_EQ(h, 3);
    EXPECT_EQ(bits, 15);
    EXPECT_EQ(p[0], 0x7FFF);
    EXPECT_EQ(p[2], 0x03E0);
    r.unlock_bmp(b);
    const uint16_t one[1] = {0x1234};
    r.set_display(plat::PixelFormat::RGB565, 1.0f, 1.0f, nullptr);
    int c = r.load_bmp_image("q.bmp", one, 1, 1, 0);
    r.blit_bmp(b, c);
    EXPECT_EQ(r.bitmap(b)->row(0)[0], 0x1234);
    EXPECT_EQ(r.bitmap(b)->row(0)[1], 0x7FFF);
    EXPECT_EQ(r.bitmap(b)->row(0)[2], 0x03E0);
}

TEST(RendererBitmaps, WordWrappedTextIntoABitmap) {
    renderer_2d r;
    auto px = font_image("##.##", 1);  // A and B, 2 pixels wide, 1 high
    int f = r.load_font_image("F.BMP", px.data(), 5, 2, "AB", 0, true);
    std::vector<uint16_t> bg(60 * 8, 0x0101);
    int back = r.load_bmp_image("bg.bmp", bg.data(), 60, 8, 0);
    int target = r.load_bmp_image("t.bmp", std::vector<uint16_t>(60 * 8, 0).data(), 60, 8, 0);
    // line width 60 x 0.7692308 = 46; words of width 4: the fifth fits
    // (16 + 15 + 4 + 5 = 40), the sixth does not (20 + 20 + 4 + 5 = 49)
    r.text_to_bmp("AB AB AB AB AB AB", f, back, target);
    const plat::Surface& t = *r.bitmap(target);
    EXPECT_EQ(t.row(0)[0], 0x0101);  // background copied
    auto ink = [&](int x, int y) { return t.row(y)[x] == 0xFFFF; };
    // glyphs advance width + 1, blanks 5: words at 18, 29, 40, 51; the fifth
    // starts at 62, past the bitmap, and is not drawn
    for (int x : {18, 19, 21, 22, 29, 40, 51, 55}) EXPECT_TRUE(ink(x, 2)) << x;
    for (int x : {17, 20, 23, 28, 56}) EXPECT_FALSE(ink(x, 2)) << x;
    EXPECT_TRUE(ink(18, 3));  // the sixth word on the next line
    EXPECT_FALSE(ink(29, 3));
    for (int x = 0; x < 60; ++x) EXPECT_FALSE(ink(x, 1));
    // a word wider than the line still gets a line of its own
    r.text_to_bmp("ABABABABABABABABABABABAB AB", f, back, target);  // 48 > 46
    EXPECT_TRUE(ink(18, 2));
    EXPECT_TRUE(ink(18, 3));
}
