/*
 * Drives the sprite, bitmap, font and text tables of the display object through their handles and
 * checks the result in two ways: in the table entries and in the pixels of the back buffer. A test
 * makes a bitmap from generated pixels, places sprites or texts that refer to it, has them
 * presented and then reads single pixels or counts the non-zero ones. Presenting does not clear
 * the buffer, so it must be filled with 0 between two counts. The tests also cover full tables and
 * handles that are out of range.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/render/renderer.h"
#include "engine_fixture.h"

namespace {

// A 640 x 480 headless display with its renderer.
class SysSprites : public test::HeadlessPlatform {
protected:
    void SetUp() override {
        HeadlessPlatform::SetUp();
        ASSERT_TRUE(plat::open_window(g_window_title, 640, 480));
        // The global variable sys hides the type of the same name, hence the word class in the
        // expression. The window must already be open.
        sys = new class sys(640, 480);
        ASSERT_TRUE(sys->ok());
        ASSERT_NE(sys->rend, nullptr);
        sys->back->fill(0);
    }
    void TearDown() override {
        // The display object is deleted while the platform it draws on still runs.
        delete sys;
        sys = nullptr;
        HeadlessPlatform::TearDown();
    }
    // A bitmap whose pixel (x, y) is 0x100 + x + 64 y (never the key 0).
    int bitmap(int w, int h, const char* name = "b.bmp") {
        // The values are distinct while the width is at most 64, so one pixel read back tells
        // which column and row of the bitmap landed there. Every call takes a new bitmap handle,
        // even for a name used before.
        std::vector<uint16_t> px(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) px[y * w + x] = static_cast<uint16_t>(0x100 + x + 64 * y);
        return sys->rend->load_bmp_pixels(name, w, h, px.data(), 0);
    }
    uint16_t at(int x, int y) { return sys->back->row(y)[x]; }
    // Counts what is not 0, so it is only meaningful on a buffer that was filled with 0 before
    // drawing.
    int drawn_pixels() {
        int n = 0;
        for (int y = 0; y < sys->height; ++y)
            for (int x = 0; x < sys->width; ++x) n += at(x, y) != 0;
        return n;
    }
};

}  // namespace

TEST_F(SysSprites, AnchorFlagsOddSizesAndScaling) {
    // Odd sizes show the rounding: half of 5 is 2 and half of 3 is 1. Flag 0x08 thus gives x 98,
    // 0x10 gives 95, 0x20 gives y 49 and 0x100 gives 47. Flags add up: 0x10 and 0x400 each take
    // the full width, which leaves 90, while the height is taken once.
    const int b = bitmap(5, 3);
    const struct { int flags, x, y; } cases[] = {
        {0, 100, 50},     {0x08, 98, 50},  {0x10, 95, 50},  {0x20, 100, 49}, {0x40, 98, 49},
        {0x80, 95, 49},   {0x100, 100, 47}, {0x200, 98, 47}, {0x400, 95, 47}, {0x08 | 0x100, 98, 47},
        {0x10 | 0x400, 90, 47},
    };
    for (const auto& c : cases) {
        const int s = sys->add_sprite(b, 100, 50, c.flags);
        ASSERT_GE(s, 0);
        EXPECT_EQ(sys->sprites[s].x, c.x) << c.flags;
        EXPECT_EQ(sys->sprites[s].y, c.y) << c.flags;
        EXPECT_EQ(sys->sprites[s].state, 3);
        // moved with its own flags (-1) and with other flags, which are not stored
        sys->move_sprite(s, 200, 60, -1);
        // The target moved from 100 to 200 and the stored anchor was applied again, so the sprite
        // shifts by exactly 100.
        EXPECT_EQ(sys->sprites[s].x, c.x + 100) << c.flags;
        sys->move_sprite(s, 200, 60, 0);
        EXPECT_EQ(sys->sprites[s].x, 200);
        EXPECT_EQ(sys->sprites[s].flags, c.flags);
        sys->remove_sprite(s);
    }
    // 640 x 480 units are truncated after scaling
    g_scale_x = 1.25f;
    g_scale_y = 1.25f;
    const int s = sys->add_sprite(b, 3, 7, 0);
    EXPECT_EQ(sys->sprites[s].x, 3);   // 3.75
    EXPECT_EQ(sys->sprites[s].y, 8);   // 8.75
    // The scale factors are globals that outlive the fixture; left at 1.25 they would move the
    // sprites of every later test in this process.
    g_scale_x = g_scale_y = 1.0f;
    EXPECT_EQ(sys->move_sprite(-1, 0, 0, 0), -1);
}

TEST_F(SysSprites, PartlyOffScreenAndTooThin) {
    const int b = bitmap(40, 4);
    sys->add_sprite(b, -20, 10, 0);
    sys->present_sprites();
    EXPECT_EQ(at(0, 10), 0x100 + 20);  // the bitmap from column 20 at the left edge
    // Screen column 19 shows bitmap column 39, the last one, and screen row 13 shows row 3.
    EXPECT_EQ(at(19, 13), 0x100 + 39 + 64 * 3);
    EXPECT_EQ(at(20, 10), 0);
    EXPECT_EQ(drawn_pixels(), 20 * 4);

    sys->remove_all_sprites();
    sys->back->fill(0);
    sys->add_sprite(b, 630, 478, 0);  // cut at the right and bottom edges
    sys->present_sprites();
    // Columns 630 to 639 and rows 478 and 479 are on screen, so the corner shows bitmap column 9
    // of row 1.
    EXPECT_EQ(at(639, 479), 0x100 + 9 + 64);
    EXPECT_EQ(drawn_pixels(), 10 * 2);

    sys->remove_all_sprites();
    sys->back->fill(0);
    sys->add_sprite(b, 639, 10, 0);   // 1 pixel wide: not drawn
    sys->add_sprite(b, 10, 479, 0);   // 1 pixel high: not drawn
    sys->add_sprite(b, 10, -3, 0);    // 1 row left: not drawn
    sys->add_sprite(b, 700, 10, 0);   // wholly off screen
    sys->present_sprites();
    EXPECT_EQ(drawn_pixels(), 0);
}

TEST_F(SysSprites, CropHideAndBitmapChanges) {
    const int b = bitmap(40, 4);
    const int c = bitmap(2, 2, "c.bmp");
    const int s = sys->add_sprite(b, 0, 0, 0);
    sys->crop_sprite(s, 10, 1, 0);
    sys->present_sprites();
    // Cropping cuts 10 columns on one side and 1 row, which leaves 30 by 3 of the 40 by 4 bitmap.
    EXPECT_EQ(drawn_pixels(), 30 * 3);
    sys->back->fill(0);
    sys->crop_sprite(s, 10, 1, 0x10);  // anchored by the crop amounts
    // Here flag 0x10 takes off the crop amount, not the bitmap's width: 0 - 10, where the width
    // would give -40.
    EXPECT_EQ(sys->sprites[s].x, -10);
    sys->show_sprite(s, 0);
    sys->present_sprites();
    EXPECT_EQ(drawn_pixels(), 0);
    sys->show_sprite(s, 1);
    sys->set_sprite_bmp(s, c);
    // The crop belongs to the sprite and survives the change of bitmap. Ten columns off a bitmap
    // two wide would leave nothing, so it is reset first.
    sys->crop_sprite(s, 0, 0, 0);
    sys->move_sprite(s, 5, 5, 0);
    sys->present_sprites();
    EXPECT_EQ(drawn_pixels(), 4);
    // bad handles are refused without touching anything
    for (int bad : {-1, 256, 4000}) {
        sys->show_sprite(bad, 1);
        sys->crop_sprite(bad, 1, 1, 0);
        sys->set_sprite_bmp(bad, c);
        sys->remove_sprite(bad);
        EXPECT_EQ(sys->move_sprite(bad, 1, 1, 0), -1);
        // The other way round: a good sprite with a bad bitmap handle must keep the bitmap it has,
        // which is checked after the loop.
        sys->set_sprite_bmp(s, bad);
        EXPECT_EQ(sys->add_sprite(bad, 0, 0, 0), -1);
    }
    EXPECT_EQ(sys->sprites[s].bitmap, c);
    EXPECT_EQ(sys->add_sprite(77, 0, 0, 0), -1);  // not loaded
}

TEST_F(SysSprites, UnloadingABitmapFreesItsSprites) {
    const int b = bitmap(4, 4);
    const int other = bitmap(4, 4, "o.bmp");
    int s[3];
    for (int& i : s) i = sys->add_sprite(b, 10, 10, 0);
    const int keep = sys->add_sprite(other, 10, 10, 0);
    // Sprites refer to bitmaps by handle, so those showing b are freed with it (state 0);
    // otherwise they would point at an empty place or at a bitmap loaded there later. The sprite
    // of the other bitmap is untouched.
    sys->unload_bmp(b);
    for (int i : s) EXPECT_EQ(sys->sprites[i].state, 0);
    EXPECT_EQ(sys->sprites[keep].state, 3);
    EXPECT_EQ(sys->rend->bitmap(b), nullptr);
    sys->unload_all_bmp();
    EXPECT_EQ(sys->sprites[keep].state, 0);
}

TEST_F(SysSprites, TableLimits) {
    const int b = bitmap(2, 2);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(sys->add_sprite(b, 0, 0, 0), i);
    EXPECT_EQ(sys->add_sprite(b, 0, 0, 0), -1);  // the 257th sprite
    // Counts from 1 because b already holds one of the 256 places.
    for (int i = 1; i < 256; ++i) ASSERT_GE(bitmap(2, 2), 0);
    EXPECT_EQ(sys->load_bmp("x.bmp", nullptr, 0), -1);  // the 257th bitmap
    EXPECT_NE(sys->rend->bitmap(255), nullptr);
    // The smallest font image: one marker pixel above one glyph pixel, for a single character.
    std::vector<uint16_t> glyph = {0xFFFF, 0xFFFF};
    for (int i = 0; i < 16; ++i) ASSERT_EQ(sys->rend->load_font_pixels("f.bmp", 1, 2, glyph.data(), "A", 0, true), i);
    EXPECT_EQ(sys->load_font("f.bmp", nullptr, "A", 0), -1);  // the 17th font
    sys->unload_font(-1);
}

TEST_F(SysSprites, TextItemsCentredMeasuredOnceAndDrawnAsTheyRead) {
    std::vector<uint16_t> img = {0xFFFF, 0xFFFF, 0, 0xFFFF,   // marker row: A 2 wide, B 1 wide
                                 0xFFFF, 0xFFFF, 0, 0xFFFF};
    const int f = sys->rend->load_font_pixels("f.bmp", 4, 2, img.data(), "AB", 1, true);
    ASSERT_EQ(f, 0);
    // A writable array on purpose: the text item keeps the pointer, not a copy, so the array has
    // to outlive the item and later changes show on screen.
    char text[8] = "AAB";  // width 3 + 3 + 2 = 8
    const int t = sys->add_text(100, 20, text, f, 0x08);
    // Flag 0x08 takes off half the width, 100 - 4, and 0x10 below takes off all of it, 100 - 8.
    EXPECT_EQ(sys->text_items[t].x, 96);
    const int r = sys->add_text(100, 30, text, f, 0x10);
    EXPECT_EQ(sys->text_items[r].x, 92);
    const int odd = sys->add_text(100, 60, "AB", f, 0x08);  // width 5: half 2
    EXPECT_EQ(sys->text_items[odd].x, 98);
    sys->remove_text(odd);
    std::strcpy(text, "A");  // rewritten in place: drawn as it reads, not re-centred
    sys->present_text_items();
    EXPECT_NE(at(96, 20), 0);
    EXPECT_NE(at(97, 20), 0);
    // A second A would begin at 96 + 3 = 99, so an empty pixel there proves that the new, shorter
    // text was drawn.
    EXPECT_EQ(at(99, 20), 0);
    EXPECT_EQ(sys->text_items[t].x, 96);
    // a text at display x -1 is still a text item
    const int edge = sys->add_text(-1, 40, text, f, 0);
    // The next item must get the number after this one. If x = -1 were taken as the mark of a free
    // slot, the second call would reuse it.
    EXPECT_NE(edge, t);
    EXPECT_EQ(sys->add_text(0, 0, text, f, 0), edge + 1);
    // a failed font load kept by the caller draws nothing
    sys->add_text(0, 100, text, -1, 0);
    sys->present_text_items();
    for (int bad : {-1, 256, 99999}) sys->remove_text(bad);
    sys->remove_text(t);
    EXPECT_EQ(sys->add_text(5, 5, text, f, 0), t);  // the freed slot is reused
    sys->remove_all_texts();
    for (int i = 0; i < 256; ++i) ASSERT_EQ(sys->add_text(0, 0, text, f, 0), i);
    EXPECT_EQ(sys->add_text(0, 0, text, f, 0), -1);
}

TEST_F(SysSprites, BackgroundBitmap) {
    const int b = bitmap(8, 8);
    sys->set_background(b);
    sys->draw_background();
    // The background is drawn from the top left corner without stretching: (7, 7) is the bitmap's
    // last pixel and (8, 0) is already outside it.
    EXPECT_EQ(at(7, 7), 0x100 + 7 + 64 * 7);
    EXPECT_EQ(at(8, 0), 0);
    sys->back->fill(0);
    sys->clear_background();
    sys->draw_background();
    EXPECT_EQ(drawn_pixels(), 0);
}
