/*
 * Checks how the renderer loads fonts and bitmaps and draws with them, on small surfaces whose
 * pixels can be read back. Font images are built in memory from a marker string, loaded with
 * load_font_pixels, and then examined through the font record, the measured text width and the
 * pixels drawn. Each test builds its own rig, so the tables start empty and expected indexes count
 * from 0. The display scale is global and takes effect when an image is loaded, so it must be set
 * before the load it is meant for.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/render/renderer.h"
#include "engine/core/sys.h"
#include "platform/device3d.h"

namespace {

// Font image: marker row from a pattern, then `rows` rows where every marked
// column is white.
std::vector<uint16_t> font_image(const std::string& marker, int rows) {
    const int w = static_cast<int>(marker.size());
    // One row more than the glyphs need, for the marker row at the top. "##.#" with 2 rows gives 4
    // x 3 pixels, so callers pass rows + 1 as the image height.
    std::vector<uint16_t> px(static_cast<size_t>(w) * (rows + 1), 0);
    for (int x = 0; x < w; ++x)
        if (marker[x] == '#')
            for (int y = 0; y <= rows; ++y) px[y * w + x] = 0xFFFF;
    return px;
}

// Turns the first n pixels of row y into text, so a failed comparison prints the picture. Any
// non-zero pixel counts as ink, whatever its colour, and n must not exceed the surface's width.
std::string row_of(const plat::Surface& s, int y, int n) {
    std::string r;
    for (int x = 0; x < n; ++x) r += s.row(y)[x] ? '#' : '.';
    return r;
}

// A renderer drawing on its own back buffer at the given display scale.
struct rig {
    // Must stay declared before the renderer, which is given a pointer to it: members are built in
    // this order and destroyed in reverse.
    plat::Surface back;
    renderer r;
    explicit rig(int w = 64, int h = 16, plat::PixelFormat f = plat::PixelFormat::RGB565, float sx = 1.0f,
                 float sy = 1.0f)
        : back(w, h, f), r(&back, std::make_unique<plat::RasterDevice>(&back), false) {
        g_scale_x = sx;
        g_scale_y = sy;
    }
    // The scales outlive the rig, so without this a test at 1.25 would change the sizes loaded by
    // the tests after it.
    ~rig() { g_scale_x = g_scale_y = 1.0f; }
};

}  // namespace

TEST(FontRenderer, MarkerRunsPerCharacterOfTheTable) {
    const struct { const char* marker; const char* table; std::vector<std::pair<int, int>> expect; } cases[] = {
        {"#..##.###", "ABC", {{0, 1}, {3, 2}, {6, 3}}},       // last run at the right edge
        {"##.#", "ABCD", {{0, 2}, {3, 1}, {0, 0}, {0, 0}}},  // more characters than runs
        {"...#", "AB", {{3, 1}, {0, 0}}},
    };
    for (const auto& c : cases) {
        rig g;
        std::string m = c.marker;
        auto px = font_image(m, 2);
        int f = g.r.load_font_pixels("F.BMP", static_cast<int>(m.size()), 3, px.data(), c.table, 1, true);
        ASSERT_EQ(f, 0);
        const renderer_font* rec = g.r.font_at(f);
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(rec->height, 2);
        EXPECT_EQ(rec->table_length, static_cast<int>(std::strlen(c.table)));
        // The index serves both the table and the runs, because the n-th run belongs to the n-th
        // character. In "##.#" the run at column 3 goes to B, while C and D have no run and read
        // start 0, width 0.
        for (size_t i = 0; i < c.expect.size(); ++i) {
            auto ch = static_cast<unsigned char>(c.table[i]);
            EXPECT_EQ(rec->start[ch], c.expect[i].first) << c.marker << " " << c.table[i];
            EXPECT_EQ(rec->width[ch], c.expect[i].second) << c.marker << " " << c.table[i];
        }
    }
}

TEST(FontRenderer, DrawTextAdvancesAndUnknownCharacters) {
    rig g(16, 4);
    auto px = font_image("##.#", 2);
    int f = g.r.load_font_pixels("F.BMP", 4, 3, px.data(), "A\xC9", 1, true);  // A, E acute
    ASSERT_EQ(f, 0);
    // widths: A 2, E acute 1; unknown '?' advances 5 and draws nothing
    EXPECT_EQ(g.r.text_width("A?\xC9", f), (2 + 1) + 5 + (1 + 1));
    // A covers columns 0 and 1 and advances 3, the unknown character moves on to 8, and the last
    // glyph lands there, one pixel wide.
    g.r.draw_text(0, 1, "A?\xC9", f);
    EXPECT_EQ(row_of(g.back, 1, 16), "##......#.......");
    EXPECT_EQ(row_of(g.back, 0, 16), "................");
    // a glyph that would leave the screen is not drawn (and advances 5)
    g.back.fill(0);
    // The first A ends exactly at the right edge (14 + 2 = 16) and is drawn; the second would
    // start at 17.
    g.r.draw_text(14, 0, "AA", f);
    EXPECT_EQ(row_of(g.back, 0, 16), "..............##");
    g.back.fill(0);
    // One column further the same glyph would end at 17, so it is left out whole instead of being
    // cut at the edge.
    g.r.draw_text(15, 0, "A", f);
    EXPECT_EQ(row_of(g.back, 0, 16), "................");
    EXPECT_EQ(g.r.text_width("", f), 0);
}

TEST(FontRenderer, BadFontIndexesDrawNothing) {
    rig g(8, 4);
    auto px = font_image("##", 2);
    ASSERT_EQ(g.r.load_font_pixels("F.BMP", 2, 3, px.data(), "A", 0, true), 0);
    // Only slot 0 is loaded, so 1 is a slot within the table but empty, and 16 is the first index
    // past its end.
    for (int bad : {-1, -200, 1, 16, 1000}) {
        g.r.draw_text(0, 0, "AAA", bad);  // -1 is a failed load kept by a caller
        EXPECT_EQ(g.r.text_width("AAA", bad), 0);
        g.r.unload_font(bad);
    }
    g.r.draw_text(0, 0, nullptr, 0);
    g.r.unload_font(0);
    g.r.draw_text(0, 0, "A", 0);  // unloaded: nothing
    for (int y = 0; y < 4; ++y) EXPECT_EQ(row_of(g.back, y, 8), "........");
}

// A failed load uses up no slot, since the loop still starts at 0 after two refusals. A successful
// one uses its slot for good, even when the font is unloaded at once.
TEST(FontRenderer, SixteenFontsPerRendererLife) {
    rig g;
    auto px = font_image("#", 1);
    EXPECT_EQ(g.r.load_font_pixels("F.BMP", 1, 2, px.data(), "", 0, true), -1);  // empty table
    EXPECT_EQ(g.r.load_font_pixels("F.BMP", 1, 1, px.data(), "A", 0, true), -1);  // no glyph rows
    for (int i = 0; i < 16; ++i) {
        ASSERT_EQ(g.r.load_font_pixels("F.BMP", 1, 2, px.data(), "A", 0, true), i);
        g.r.unload_font(i);
    }
    EXPECT_EQ(g.r.load_font_pixels("F.BMP", 1, 2, px.data(), "A", 0, true), -1);  // slots are not reused
}

TEST(FontRenderer, ScaledAndUnscaledAt800x600) {
    // Both factors come to 1.25, the ratio of 800 x 600 to the 640 x 480 the pictures are made
    // for.
    rig g(800, 600, plat::PixelFormat::RGB565, 800 * 0.0015625f, 600 * 0.0020833334f);
    std::string marker = "####.########";
    auto px = font_image(marker, 8);
    int s = g.r.load_font_pixels("F.BMP", 13, 9, px.data(), "AB", 0, true);
    // The same image with the last argument false keeps its own size, so both kinds of font can
    // live side by side in one renderer.
    int u = g.r.load_font_pixels("F.BMP", 13, 9, px.data(), "AB", 0, false);
    const renderer_font* fs = g.r.font_at(s);
    const renderer_font* fu = g.r.font_at(u);
    ASSERT_TRUE(fs && fu);
    EXPECT_EQ(fu->height, 8);
    EXPECT_EQ(fs->height, 10);
    EXPECT_EQ(fu->width['B'], 8);
    EXPECT_EQ(fs->width['B'], 10);
    EXPECT_EQ(fs->start['B'], 6);  // 5 x 1.25 truncated
    // 13 x 1.25 = 16.25, truncated to 16, which just holds B's columns 6 to 15. The height is 8 x
    // 1.25 = 10, as the marker row is not kept with the glyphs.
    EXPECT_EQ(fs->glyphs->width(), 16);
    EXPECT_EQ(fs->glyphs->height(), 10);
    EXPECT_EQ(g.r.text_width("AB", s), 5 + 10);
    EXPECT_EQ(g.r.text_width("AB", u), 4 + 8);
}

TEST(FontRenderer, FifteenBitGlyphs) {
    rig g(8, 8, plat::PixelFormat::RGB555);
    auto px = font_image("#", 1);
    int f = g.r.load_font_pixels("F.BMP", 1, 2, px.data(), "A", 0, true);
    // White in 5-6-5 becomes white in 5-5-5, so the top bit is clear.
    EXPECT_EQ(g.r.font_at(f)->glyphs->row(0)[0], 0x7FFF);
}

TEST(RendererBitmaps, TableLimitsNamesAndFailures) {
    rig g;
    renderer& r = g.r;
    const uint16_t px[4] = {1, 2, 3, 4};
    for (int i = 0; i < 256; ++i) ASSERT_EQ(r.load_bmp_pixels("a.bmp", 2, 2, px, 0), i);
    EXPECT_EQ(r.load_bmp_pixels("b.bmp", 2, 2, px, 0), -1);  // the 257th
    EXPECT_STREQ(r.bitmap_names[255], "A.BMP");
    EXPECT_EQ(r.bitmap(255)->row(1)[1], 4);
    // Frees a slot in the middle of a full table. Unlike a font slot it can be taken again, and
    // the refused 13 character name below must leave it free for the load that follows.
    r.unload_bmp(7);
    EXPECT_EQ(r.bitmap(7), nullptr);
    EXPECT_EQ(r.load_bmp_pixels("123456789.BMP", 2, 2, px, 0), -1);  // 13 characters
    EXPECT_EQ(r.load_bmp("123456789.BMP", nullptr, 0), -1);
    EXPECT_EQ(r.load_bmp_pixels("12345678.BMP", 2, 2, px, 0), 7);    // 12 fit
    r.unload_all_bmp();
    for (int i = 0; i < 256; ++i) ASSERT_EQ(r.bitmap(i), nullptr);
    EXPECT_EQ(r.load_bmp_pixels("x.bmp", 2, 2, nullptr, 0), -1);  // surface failure: not 0
    // 2 x 0.4 = 0.8 truncates to a size of 0, and a bitmap without pixels is refused.
    g_scale_x = g_scale_y = 0.4f;
    EXPECT_EQ(r.load_bmp_pixels("x.bmp", 2, 2, px, 0), -1);  // scales to nothing
    // Indexes outside 0 to 255 must be harmless in each call, and for the blit on either side.
    for (int bad : {-1, 256, 9999}) {
        r.unload_bmp(bad);
        EXPECT_EQ(r.lock_bmp(bad, nullptr, nullptr, nullptr), nullptr);
        r.unlock_bmp(bad);
        r.blit_bmp(bad, 0);
        r.blit_bmp(0, bad);
    }
}

TEST(RendererBitmaps, ScaledConvertedLockedAndBlitted) {
    rig g(8, 8, plat::PixelFormat::RGB555, 2.0f, 1.5f);
    renderer& r = g.r;
    const uint16_t px[4] = {0xFFFF, 0x07E0, 0x0020, 0xF800};
    int b = r.load_bmp_pixels("p.bmp", 2, 2, px, 0x07E0);
    ASSERT_EQ(b, 0);
    // 2 x 2.0 = 4 columns and 2 x 1.5 = 3 rows.
    EXPECT_EQ(r.bitmap(b)->width(), 4);
    EXPECT_EQ(r.bitmap(b)->height(), 3);
    EXPECT_EQ(r.bitmap_keys[b], 0x03E0);  // the key converted like the pixels
    int row = 0, h = 0, bits = 0;
    uint16_t* p = r.lock_bmp(b, &row, &h, &bits);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(row, 4);
    EXPECT_EQ(h, 3);
    EXPECT_EQ(bits, 15);
    EXPECT_EQ(p[0], 0x7FFF);
    // With x doubled, columns 0 and 1 come from the first source pixel and 2 and 3 from the
    // second, so this is the green one.
    EXPECT_EQ(p[2], 0x03E0);
    r.unlock_bmp(b);
    // Back to 1 so that the next bitmap stays a single pixel; the one already loaded keeps its 4 x
    // 3.
    g_scale_x = g_scale_y = 1.0f;
    const uint16_t one[1] = {0x1234};
    int c = r.load_bmp_pixels("q.bmp", 1, 1, one, 0);
    // The first index is the target and the second the source. The single pixel replaces only the
    // corner, as the two checks on its neighbours show.
    r.blit_bmp(b, c);
    EXPECT_EQ(r.bitmap(b)->row(0)[0], plat::pixel_565_to_555(0x1234));
    EXPECT_EQ(r.bitmap(b)->row(0)[1], 0x7FFF);
    EXPECT_EQ(r.bitmap(b)->row(0)[2], 0x03E0);
}

TEST(RendererBitmaps, WordWrappedTextIntoABitmap) {
    rig g;
    renderer& r = g.r;
    auto px = font_image("##.##", 1);  // A and B, 2 pixels wide, 1 high
    int f = r.load_font_pixels("F.BMP", 5, 2, px.data(), "AB", 0, true);
    std::vector<uint16_t> bg(60 * 8, 0x0101), blank(60 * 8, 0);
    int back = r.load_bmp_pixels("bg.bmp", 60, 8, bg.data(), 0);
    int target = r.load_bmp_pixels("t.bmp", 60, 8, blank.data(), 0);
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
    // Lines start at column 18 and row 2, and a font one pixel high puts the next line at row 3.
    EXPECT_TRUE(ink(18, 3));  // the sixth word on the next line
    EXPECT_FALSE(ink(29, 3));
    for (int x = 0; x < 60; ++x) EXPECT_FALSE(ink(x, 1));
    // a word wider than the line still gets a line of its own
    r.text_to_bmp("ABABABABABABABABABABABAB AB", f, back, target);  // 48 > 46
    EXPECT_TRUE(ink(18, 2));
    EXPECT_TRUE(ink(18, 3));
}

TEST(RendererBitmaps, TextIntoATexture) {
    rig g;
    renderer& r = g.r;
    // Filled with a value other than 0, so that a write of black would show up as well as ink.
    std::vector<uint16_t> tex(8 * 4, 0x0001);
    ASSERT_GE(r.load_texture_pixels("T.BMP", 8, 4, tex.data(), 0), 0);
    auto px = font_image("##", 2);
    int f = r.load_font_pixels("F.BMP", 2, 3, px.data(), "A", 1, true);
    // The texture was loaded as "T.BMP": the name is matched without regard to case.
    r.say_2_txt("t.bmp", 1, 1, "A?A", f);  // A at 1, '?' +5, A at 9 does not fit
    int row = 0, h = 0;
    uint16_t* t = r.lock_texture("T.BMP", &row, &h);
    ASSERT_NE(t, nullptr);
    // Offsets are built from the row length the lock returned, counted in pixels. The two checks
    // take opposite corners of the 2 x 2 glyph at (1, 1).
    EXPECT_NE(t[1 * row + 1], 0x0001);
    EXPECT_NE(t[2 * row + 2], 0x0001);
    EXPECT_EQ(t[1 * row + 3], 0x0001);
    EXPECT_EQ(t[0], 0x0001);
    r.unlock_texture("T.BMP");
    r.say_2_txt("NONE.BMP", 0, 0, "A", f);  // no such texture: nothing
}
