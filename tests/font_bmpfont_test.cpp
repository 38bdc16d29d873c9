#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/draw2d/bmpfont.h"

namespace {

// A font image: marker row from a pattern ('#' marked, '.' gap), then
// `blank_top` empty rows, `ink` rows where every marked column is white,
// and `blank_bottom` empty rows.
struct image {
    int w, h;
    std::vector<uint16_t> px;
};

image make_image(const std::string& marker, int blank_top, int ink, int blank_bottom,
                 uint16_t colour = 0xFFFF) {
    image im;
    im.w = static_cast<int>(marker.size());
    im.h = 1 + blank_top + ink + blank_bottom;
    im.px.assign(static_cast<size_t>(im.w) * im.h, 0);
    for (int x = 0; x < im.w; ++x) {
        if (marker[x] != '#') continue;
        im.px[x] = 0xF800;
        for (int y = 0; y < ink; ++y) im.px[(1 + blank_top + y) * im.w + x] = colour;
    }
    return im;
}

struct canvas {
    std::vector<uint16_t> px;
    pixmap pm;
    canvas(int w, int h) : px(static_cast<size_t>(w) * h, 0) {
        pm.width = static_cast<int16_t>(w);
        pm.height = static_cast<int16_t>(h);
        pm.pixels = px.data();
    }
    uint16_t at(int x, int y) const { return px[y * pm.width + x]; }
    // Columns with any ink in row y, as a pattern string.
    std::string row(int y) const {
        std::string s;
        for (int x = 0; x < pm.width; ++x) s += at(x, y) ? '#' : '.';
        return s;
    }
};

font make_font(const image& im, const char* table, int spacing = 0,
               plat::PixelFormat f = plat::PixelFormat::RGB565) {
    return font(im.px.data(), im.w, im.h, "TEST.BMP", table, spacing, f);
}

}  // namespace

TEST(FontMenuKit, MarkerRunsIncludingRightEdge) {
    const struct { const char* marker; std::vector<std::pair<int, int>> runs; } cases[] = {
        {"#..##.###", {{0, 1}, {3, 2}, {6, 3}}},  // the last run ends at the edge
        {"..#", {{2, 1}}},
        {"###", {{0, 3}}},
        {".#.#.", {{1, 1}, {3, 1}}},
    };
    for (const auto& c : cases) {
        image im = make_image(c.marker, 0, 2, 0);
        std::string table(c.runs.size(), 'A');
        for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<char>('A' + i);
        font f = make_font(im, table.c_str());
        ASSERT_EQ(f.glyph_count(), static_cast<int>(c.runs.size())) << c.marker;
        int total = 0;
        for (size_t i = 0; i < c.runs.size(); ++i) {
            EXPECT_EQ(f.glyph_start(static_cast<int>(i)), c.runs[i].first) << c.marker;
            EXPECT_EQ(f.glyph_width(static_cast<int>(i)), c.runs[i].second) << c.marker;
            total += c.runs[i].second;
        }
        EXPECT_EQ(f.space_width(), total / static_cast<int>(c.runs.size()));
    }
}

TEST(FontMenuKit, GlyphHeightTrimsEmptyRows) {
    image im = make_image("#.#", 3, 4, 2);
    font f = make_font(im, "AB");
    EXPECT_EQ(f.glyph_height(), 4);
    canvas c(8, 6);
    f.draw(0, 0, "AB", c.pm);
    for (int y = 0; y < 4; ++y) EXPECT_EQ(c.row(y), "##......");  // ink starts at the top
    EXPECT_EQ(c.row(4), "........");
}

TEST(FontMenuKit, TableAndRunsDisagree) {
    image im = make_image("#.#", 0, 1, 0);
    font longer = make_font(im, "ABC");  // a table longer than the runs
    EXPECT_EQ(longer.glyph_count(), 2);
    EXPECT_EQ(longer.glyph_of('C'), 255);
    font shorter = make_font(im, "A");
    EXPECT_EQ(shorter.glyph_count(), 1);
    EXPECT_EQ(shorter.glyph_of('A'), 0);
    EXPECT_EQ(shorter.glyph_of('B'), 255);
    // 40 runs and 41 characters: 40 glyphs
    std::string marker;
    for (int i = 0; i < 40; ++i) marker += "#.";
    image forty = make_image(marker, 0, 1, 0);
    std::string table41;
    for (int i = 0; i < 41; ++i) table41 += static_cast<char>('0' + i);
    EXPECT_EQ(make_font(forty, table41.c_str()).glyph_count(), 40);
    // no marker runs at all: no glyph, no division by zero
    image none = make_image("....", 0, 1, 0);
    font empty = make_font(none, "AB");
    EXPECT_EQ(empty.glyph_count(), 0);
    EXPECT_EQ(empty.space_width(), 0);
}

TEST(FontMenuKit, CharactersAbove127AndUnknownCharacters) {
    image im = make_image("#.##.###", 0, 1, 0);  // widths 1, 2, 3: mean 2
    font f = make_font(im, "a\xD1\xE9", 1);       // a, N tilde, e acute
    EXPECT_EQ(f.glyph_of(0xD1), 1);
    EXPECT_EQ(f.glyph_of(0xE9), 2);
    // unknown: mean width in drawing, plus the spacing in measuring
    EXPECT_EQ(f.text_width("?"), 2 + 1);
    EXPECT_EQ(f.text_width("a?\xE9"), (1 + 1) + (2 + 1) + (3 + 1));
    canvas c(16, 1);
    f.draw(0, 0, "a?\xE9", c.pm);
    // a at 0, then +1+1 = 2, unknown advances 2 (no spacing) to 4, e acute 4..6
    EXPECT_EQ(c.row(0), "#...###.........");
}

TEST(FontMenuKit, TextWiderThanThePixmapStopsAtTheCrossingGlyph) {
    image im = make_image("##.##", 0, 1, 0);
    font f = make_font(im, "AB", 1);
    canvas c(8, 1);
    f.draw(0, 0, "ABAB", c.pm);  // A 0-1, B 3-4, A 6-7 fits, B 9 would cross
    EXPECT_EQ(c.row(0), "##.##.##");
    canvas d(7, 1);
    f.draw(0, 0, "ABAB", d.pm);
    EXPECT_EQ(d.row(0), "##.##..");
}

TEST(FontMenuKit, ClippingAtTheEdges) {
    image im = make_image("###", 0, 3, 0);
    font f = make_font(im, "A");
    canvas c(4, 4);
    f.draw(-2, -1, "AA", c.pm);  // left of the pixmap and above it
    EXPECT_EQ(c.row(0), "####");  // first A: only its last column; second A at 1..3
    EXPECT_EQ(c.row(0), c.row(1));
    EXPECT_EQ(c.row(2), "....");
    canvas d(4, 2);
    f.draw(0, 1, "A", d.pm);  // rows below the pixmap are cut
    EXPECT_EQ(d.row(0), "....");
    EXPECT_EQ(d.row(1), "###.");
}

TEST(FontMenuKit, ExtraSpacingWidensTheNextGapsOfOneDraw) {
    image im = make_image("#", 0, 1, 0);
    font f = make_font(im, "I", 1);
    canvas c(16, 1);
    f.set_extra_spacing(3);
    f.draw(0, 0, "IIIII", c.pm);
    EXPECT_EQ(c.row(0), "#..#..#..#.#....");
    canvas d(16, 1);
    f.draw(0, 0, "IIIII", d.pm);  // the next draw is unaffected
    EXPECT_EQ(d.row(0), "#.#.#.#.#.......");
}

TEST(FontMenuKit, SetColorIn565And555) {
    const struct { uint32_t rgb; plat::PixelFormat fmt; int mask; uint16_t white_becomes; } cases[] = {
        {0xFF0000, plat::PixelFormat::RGB565, 0xF800, 0xF800},
        {0x00FF00, plat::PixelFormat::RGB565, 0x07E0, 0x07E0},
        {0x0000FF, plat::PixelFormat::RGB565, 0x001F, 0x001F},
        {0x808080, plat::PixelFormat::RGB565, 0x8410, 0x8410},
        {0xFF0000, plat::PixelFormat::RGB555, 0x7C00, 0x7C00},
        {0x00FF00, plat::PixelFormat::RGB555, 0x03E0, 0x03E0},
        {0xFFFFFF, plat::PixelFormat::RGB555, 0x7FFF, 0x7FFF},
    };
    for (const auto& c : cases) {
        image im = make_image("#", 0, 1, 0);
        font f = make_font(im, "A", 0, c.fmt);
        EXPECT_EQ(f.color_mask(), -1);
        f.set_color(c.rgb);
        EXPECT_EQ(f.color_mask(), c.mask);
        canvas cv(1, 1);
        f.draw(0, 0, "A", cv.pm);
        EXPECT_EQ(cv.at(0, 0), c.white_becomes) << std::hex << c.rgb;
    }
    // 5-5-5 strip: dark pixels that would become 0 stay visible
    image dark = make_image("#", 0, 1, 0, 0x0020);  // lowest green bit only
    font f = make_font(dark, "A", 0, plat::PixelFormat::RGB555);
    canvas cv(1, 1);
    f.draw(0, 0, "A", cv.pm);
    EXPECT_EQ(cv.at(0, 0), 1);
}

TEST(FontMenuKit, DrawAlignedFlags) {
    image im = make_image("###", 0, 2, 0);  // one 3 x 2 glyph
    font f = make_font(im, "A", 0);
    const int W = 11, H = 7;  // odd sizes: halves by arithmetic shift
    const struct { int flags, x, y; } cases[] = {
        {0, 0, 0},        {0x08, 4, 0},     {0x10, 8, 0},    {0x20, 0, 2},
        {0x40, 4, 2},     {0x80, 8, 2},     {0x100, 0, 5},   {0x200, 4, 5},
        {0x400, 8, 5},    {0x08 | 0x20, 4, 2}, {0x08 | 0x10, 12, 0},
    };
    for (const auto& c : cases) {
        canvas cv(W + 4, H);
        cv.pm.width = W;  // rows of W pixels inside a bigger buffer are fine
        int x = f.draw_aligned("A", cv.pm, c.flags);
        EXPECT_EQ(x, c.x) << c.flags;
        if (c.x + 3 <= W) {
            EXPECT_NE(cv.px[c.y * W + c.x], 0) << c.flags;
            EXPECT_NE(cv.px[(c.y + 1) * W + c.x + 2], 0) << c.flags;
        }
    }
    // text wider than the pixmap centred: negative start
    canvas narrow(2, 2);
    EXPECT_EQ(f.draw_aligned("A", narrow.pm, 0x08), (2 >> 1) - (3 >> 1));
}
