// The two-player page archives of the data set: every member the pages open,
// the sizes the pages' layout needs, the fonts' runs and the texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "datakit_util.h"
#include "engine/draw2d/font_tables.h"
#include "engine/files/image.h"
#include "engine/files/inifile.h"
#include "engine/files/pack.h"

namespace {

// Opens the two-player page archives through pack and holds their contents against literal tables.
// One test loads each listed bitmap, compares its size with an exact value or an upper limit, and
// then counts the glyph markers in two font bitmaps. The other reads spanish.ini out of each
// archive and looks up the listed keys. The tables are written by hand, so a new picture or key is
// covered once it is added there.
struct TwoPlayerDataSet : testutil::BuiltDataSet {
    TwoPlayerDataSet() : BuiltDataSet("manager\\split.dat") {}
};

// Counts stretches of non-zero pixels in the top row. A stretch is counted at its first pixel,
// where x is 0 or the left neighbour is zero, so a row of 0 5 5 0 5 gives 2.
int marker_runs(const image16& img) {
    int runs = 0;
    for (int x = 0; x < img.width; ++x)
        if (img.row(0)[x] && (x == 0 || !img.row(0)[x - 1])) ++runs;
    return runs;
}

TEST_F(TwoPlayerDataSet, EveryMemberOpensWithTheSizeItsPageNeeds) {
    // Limits written as differences come from positions on the page: sscreen.bmp may be at most
    // 371 - 104 = 267 pixels wide and mplayer.bmp 640 - 371 = 269.
    const struct {
        const char* archive;
        const char* member;
        int max_w, max_h;  // 0: any
        int exact_w, exact_h;
    } pictures[] = {
        {"manager\\selectp.dat", "base.bmp", 0, 0, 640, 480},
        {"manager\\selectp.dat", "sscreen.bmp", 371 - 104, 140, 0, 0},
        {"manager\\selectp.dat", "mplayer.bmp", 640 - 371, 140, 0, 0},
        {"manager\\selectp.dat", "izq.bmp", 0, 0, 68, 40},
        {"manager\\selectp.dat", "der.bmp", 0, 0, 68, 40},
        {"manager\\selectp.dat", "ico1.bmp", 0, 0, 36, 36},
        {"manager\\selectp.dat", "ico2.bmp", 0, 0, 36, 36},
        {"manager\\selectp.dat", "ico3.bmp", 0, 0, 36, 36},
        {"manager\\selectp.dat", "ico5.bmp", 0, 0, 36, 36},
        {"manager\\split.dat", "base.bmp", 0, 0, 640, 480},
        {"manager\\split.dat", "ico1.bmp", 0, 0, 36, 36},
        {"manager\\split.dat", "ico2.bmp", 0, 0, 36, 36},
        {"manager\\split.dat", "ico3.bmp", 0, 0, 36, 36},
        {"manager\\split.dat", "ico5.bmp", 0, 0, 36, 36},
        {"manager\\split.dat", "izqp.bmp", 34, 22, 0, 0},  // pairs 36 apart
        {"manager\\split.dat", "derp.bmp", 34, 22, 0, 0},
        {"manager\\split.dat", "v.bmp", 18, 18, 0, 0},  // boxes 20 apart
        {"manager\\multip.dat", "base.bmp", 0, 0, 640, 480},
        {"manager\\multip.dat", "ico1.bmp", 0, 0, 36, 36},
        {"manager\\multip.dat", "ico2.bmp", 0, 0, 36, 36},
        {"manager\\multip.dat", "ico3.bmp", 0, 0, 36, 36},
        {"manager\\multip.dat", "ico5.bmp", 0, 0, 36, 36},
        {"manager\\multip.dat", "izqp.bmp", 34, 22, 0, 0},  // rows 25 apart
        {"manager\\multip.dat", "derp.bmp", 34, 22, 0, 0},
        {"manager\\multip.dat", "v.bmp", 18, 18, 0, 0},
    };
    for (const auto& p : pictures) {
        SCOPED_TRACE(std::string(p.archive) + " " + p.member);
        pack a(p.archive);
        image_ptr img(a.load_image(p.member));
        // Stops the whole test at the first picture that does not load, because the checks below
        // read through img.
        ASSERT_TRUE(img);
        if (p.exact_w) EXPECT_EQ(img->width, p.exact_w);
        if (p.exact_h) EXPECT_EQ(img->height, p.exact_h);
        if (p.max_w) EXPECT_LE(img->width, p.max_w);
        if (p.max_h) EXPECT_LE(img->height, p.max_h);
        // The name is compared without its archive, so the base.bmp of all three archives is
        // scanned. One pixel of value 0 among the 640 x 480 is enough to fail.
        if (std::strcmp(p.member, "base.bmp") == 0) {
            int zero = 0;
            for (int y = 0; y < img->height; ++y)
                for (int x = 0; x < img->width; ++x) zero += img->row(y)[x] == 0;
            EXPECT_EQ(zero, 0) << "the background is drawn whole";
        }
    }
    for (const char* archive : {"manager\\split.dat", "manager\\multip.dat"}) {
        pack page(archive);
        for (const char* f : {"arialb.bmp", "swis11.bmp"}) {
            image_ptr img(page.load_image(f));
            ASSERT_TRUE(img) << archive << " " << f;
            // One marker run per character of the menu font table. A run too many or too few would
            // put the glyphs out of step with their characters.
            EXPECT_EQ(marker_runs(*img), static_cast<int>(std::strlen(k_font_table_menu))) << f;
        }
    }
}

TEST_F(TwoPlayerDataSet, EveryTextThePagesReadIsThere) {
    const struct {
        const char* archive;
        const char* section;
        std::initializer_list<const char*> keys;
    } texts[] = {
        {"manager\\selectp.dat", "GLOBAL",
         {"OPC_AYUDA", "OPC_OPCIONES", "OPC_SALIDA", "OPC_PSIGUIENTE", "OPC_LEFT", "OPC_RIGHT"}},
        {"manager\\selectp.dat", "AYUDA", {"LINEAS", "L1"}},
        {"manager\\split.dat", "GLOBAL",
         {"OPC_AYUDA", "OPC_OPCIONES", "OPC_SALIDA", "OPC_PSIGUIENTE", "OPC_PAIS1", "OPC_PAIS2", "OPC_INTEGRANTES",
          "OPC_PRESENTAR", "OPC_NOMBRE1", "OPC_NOMBRE2"}},
        {"manager\\split.dat", "INTEGRANTES", {"HOMBRES", "MUJERES"}},
        {"manager\\split.dat", "AYUDA", {"LINEAS", "L1"}},
        {"manager\\multip.dat", "GLOBAL",
         {"OPC_AYUDA", "OPC_OPCIONES", "OPC_SALIDA", "OPC_NOMBRE", "OPC_PAIS", "OPC_INTEGRANTES", "OPC_PRESENTAR",
          "OPC_PSIGUIENTE"}},
        {"manager\\multip.dat", "AYUDA", {"LINEAS", "L1"}},
    };
    for (const auto& t : texts) {
        pack a(t.archive);
        // The ini gets the address of the pack, so the pack is declared first and is destroyed
        // last.
        inifile ini("spanish.ini", &a);
        for (const char* key : t.keys) {
            const char* v = ini.get_string(t.section, key);
            ASSERT_NE(v, nullptr) << t.archive << " [" << t.section << "] " << key;
            EXPECT_GT(std::strlen(v), 0u) << key;
            // At most 63 characters, which with the closing zero fill 64 bytes. Values in the
            // other sections only have to be non-empty.
            if (std::strcmp(t.section, "GLOBAL") == 0) EXPECT_LT(std::strlen(v), 64u) << key << ": a tooltip fits";
        }
    }
}

}  // namespace
