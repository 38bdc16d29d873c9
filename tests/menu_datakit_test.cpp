// The menu kit's members of the data set: the cursor, the widget pictures
// in "manager\base.dat" and the five interface sounds of "manager\sonidos.dat".
#include <gtest/gtest.h>

#include <cstring>

#include "datakit_util.h"
#include "engine/files/image.h"
#include "engine/files/pack.h"

namespace {

// Loads the menu pictures and sounds by name from their two packs and checks the properties that
// can be read from the raw data. Pictures are driven by a table of sizes, and a pixel value of 0
// counts as transparent, so a few single pixels are enough to test the outline. Sounds are checked
// for their file header only, not for what they play.
struct MenuDataSet : testutil::BuiltDataSet {
    MenuDataSet() : BuiltDataSet("manager\\base.dat") {}
};

TEST_F(MenuDataSet, WidgetPicturesHaveTheirSizesAndTransparentSurroundings) {
    const struct {
        const char* member;
        int width, height;
        bool rounded;  // corners transparent
    } pictures[] = {
        {"cursor.bmp", 13, 20, false}, {"wbtn0.bmp", 160, 36, true},   {"wbtn1.bmp", 160, 36, true},
        {"wbtn2.bmp", 160, 36, true},  {"wbtn3.bmp", 160, 36, true},   {"wbar.bmp", 200, 12, false},
        {"wbarbk.bmp", 208, 20, true}, {"wgauge.bmp", 208, 20, true},  {"wpanel.bmp", 300, 180, true},
        {"wcheck0.bmp", 22, 22, true}, {"wcheck1.bmp", 22, 22, true},
    };
    pack base("manager\\base.dat");
    for (const auto& p : pictures) {
        image_ptr img(base.load_image(p.member));
        // Stops the test here, since the lines below use the picture.
        ASSERT_TRUE(img) << p.member;
        EXPECT_EQ(img->width, p.width) << p.member;
        EXPECT_EQ(img->height, p.height) << p.member;
        const int mid = img->height / 2;
        if (p.rounded) {
            // Two opposite corners are sampled. For a 160 x 36 button these are (0, 0) and (159,
            // 35), and the opaque points below are (0, 18) and (80, 18).
            EXPECT_EQ(img->row(0)[0], 0) << p.member << ": corner";
            EXPECT_EQ(img->row(img->height - 1)[img->width - 1], 0) << p.member << ": corner";
            EXPECT_NE(img->row(mid)[0], 0) << p.member << ": the rim is opaque";
            EXPECT_NE(img->row(mid)[img->width / 2], 0) << p.member << ": the body is opaque";
        }
    }
    // The cursor's tip is its top-left pixel; right of the arrow is transparent.
    image_ptr cursor(base.load_image("cursor.bmp"));
    EXPECT_NE(cursor->row(0)[0], 0);
    // Column 12 is the last of the 13 columns.
    EXPECT_EQ(cursor->row(0)[12], 0);
}

TEST_F(MenuDataSet, TheFiveInterfaceSoundsAreWaves) {
    pack sounds("manager\\sonidos.dat");
    for (const char* name : {"pasapan.wav", "boton.wav", "beep.wav", "bsimple.wav", "bdoble.wav"}) {
        size_t size = 0;
        buffer_ptr data(sounds.load(name, &size));
        // A plain PCM wave has 44 bytes of header, so a longer file holds some data as well. The
        // check also keeps the comparisons below inside the buffer.
        ASSERT_GT(size, 44u) << name;
        EXPECT_EQ(std::memcmp(data.get(), "RIFF", 4), 0) << name;
        // The form type follows the four-byte tag and the four-byte length, hence offset 8.
        EXPECT_EQ(std::memcmp(data.get() + 8, "WAVE", 4), 0) << name;
    }
}

}  // namespace
