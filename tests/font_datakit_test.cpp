/*
 * Loads fonts and bitmaps from archives and checks them against the character tables paired with
 * them. For each strip, the marker runs in the image's top row, the characters in the table and
 * the glyphs built by the font class must all agree in number. The renderer tests then load some
 * of the same strips and use the returned indices for width lookups, so the order of the load
 * calls matters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/draw2d/bmpfont.h"
#include "engine/draw2d/font_tables.h"
#include "engine/files/image.h"
#include "engine/files/pack.h"
#include "engine/render/renderer.h"
#include "platform/device3d.h"
#include "platform/files.h"
#include "datakit_util.h"

namespace {

struct DataSet : testutil::BuiltDataSet {
    DataSet() : BuiltDataSet("data.dat") {}
};

// Counts a run at its first marked column: a nonzero pixel in row 0 with a zero, or nothing, to
// its left. A row like "#..##.###" gives 3, and a run touching the right edge needs no special
// case. Testing x == 0 first avoids reading before the row.
int marker_runs(const image16& img) {
    int runs = 0;
    for (int x = 0; x < img.width; ++x)
        if (img.row(0)[x] && (x == 0 || !img.row(0)[x - 1])) ++runs;
    return runs;
}

}  // namespace

TEST(FontTables, Lengths) {
    EXPECT_EQ(std::strlen(k_font_table_a), 100u);
    EXPECT_EQ(std::strlen(k_font_table_b), 88u);
    // Table B is the first 88 characters of table A, so a shared character has the same glyph
    // index in both.
    EXPECT_EQ(std::strncmp(k_font_table_a, k_font_table_b, 88), 0);
    EXPECT_EQ(std::strlen(k_font_table_tooltip), 104u);
    EXPECT_EQ(std::strlen(k_font_table_tutorial), 99u);
    EXPECT_EQ(static_cast<unsigned char>(k_font_table_a[99]), 0xD1u);  // N tilde last
}

TEST_F(DataSet, EveryFontHasOneMarkerRunPerCharacter) {
    const struct { const char* archive; const char* member; const char* table; bool white; } fonts[] = {
        {"data.dat", "swi16mw.bmp", k_font_table_a, true},
        {"data.dat", "swi16ma.bmp", k_font_table_b, false},
        {"data.dat", "hf16mw.bmp", k_font_table_b, true},
        {"data.dat", "fontang.bmp", k_font_table_digits, true},
        {"data.dat", "hf12.bmp", k_font_table_b, true},
        {"manager\\base.dat", "fnt.bmp", k_font_table_tooltip, true},
    };
    for (const auto& f : fonts) {
        pack p(f.archive);
        image_ptr img(p.load_image(f.member));
        ASSERT_TRUE(img) << f.member;
        EXPECT_EQ(marker_runs(*img), static_cast<int>(std::strlen(f.table))) << f.member;
        int ink = 0;
        // Starts at row 1 because the markers in row 0 would count as ink.
        for (int y = 1; y < img->height; ++y)
            for (int x = 0; x < img->width; ++x) {
                const uint16_t px = img->row(y)[x];
                if (!px) continue;
                ++ink;
                if (f.white) {
                    ASSERT_EQ(px, 0xFFFF) << f.member << " at " << x << "," << y;
                }
            }
        EXPECT_GT(ink, 0) << f.member;
        // The menu kit's reading of the same image agrees.
        font mk(f.member, &p, f.table, 0);
        // The glyph count stops at the shorter of runs and table, so surplus runs would pass here;
        // the marker_runs check above catches them.
        EXPECT_EQ(mk.glyph_count(), static_cast<int>(std::strlen(f.table))) << f.member;
        EXPECT_GT(mk.glyph_height(), 4) << f.member;
    }
}

TEST_F(DataSet, RendererLoadsTheEventFontsInTheirOrder) {
    plat::Surface back(640, 480);
    renderer r(&back, std::make_unique<plat::RasterDevice>(&back), false);
    pack data("data.dat");
    EXPECT_EQ(r.load_font("swi16mw.bmp", &data, k_font_table_a, -2), 0);
    EXPECT_EQ(r.load_font("swi16ma.bmp", &data, k_font_table_b, -2), 1);
    EXPECT_EQ(r.load_font("hf16mw.bmp", &data, k_font_table_b, -2), 2);
    EXPECT_EQ(r.load_font("fontang.bmp", &data, k_font_table_digits, 2), 3);
    EXPECT_EQ(r.load_font("hf12.bmp", &data, k_font_table_b, -2), 4);
    // Loading the same member again takes a new slot, 5, instead of returning 4.
    EXPECT_EQ(r.load_font_unscaled("hf12.bmp", &data, k_font_table_b, -2), 5);
    for (int f = 0; f < 6; ++f) {
        const renderer_font* rf = r.font_at(f);
        ASSERT_TRUE(rf);
        EXPECT_GT(rf->width[static_cast<unsigned char>('0')], 0) << f;
        EXPECT_GT(r.text_width("0123", f), 0) << f;
    }
    EXPECT_GT(r.font_at(0)->width[0xD1], 0);  // N tilde of table A
    EXPECT_EQ(r.font_at(1)->width[0xD1], 0);  // not in table B: advances 5
    EXPECT_EQ(r.text_width("\xD1", 1), 5);
}

TEST_F(DataSet, BitmapsFromAnArchive) {
    plat::Surface back(640, 480);
    renderer r(&back, std::make_unique<plat::RasterDevice>(&back), false);
    pack language("language.dat");
    image_ptr img(language.load_image("falta.bmp"));
    ASSERT_TRUE(img);
    const int b = r.load_bmp("falta.bmp", &language, 0);
    ASSERT_EQ(b, 0);
    EXPECT_STREQ(r.bitmap_names[b], "FALTA.BMP");
    ASSERT_NE(r.bitmap(b), nullptr);
    EXPECT_EQ(r.bitmap(b)->width(), img->width);
    EXPECT_EQ(r.bitmap(b)->height(), img->height);
    // Samples the centre pixel to show that content, as well as size, survived loading.
    EXPECT_EQ(r.bitmap(b)->row(img->height / 2)[img->width / 2], img->row(img->height / 2)[img->width / 2]);
    // Fails even though slot 0 already holds a bitmap of this name.
    EXPECT_EQ(r.load_bmp("falta.bmp", nullptr, 0), -1);  // no archive
}
