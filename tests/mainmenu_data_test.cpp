// The main menu's members of the data set: picture sizes within what the
// pages' fixed positions allow, no hole in a drawn area, tooltip texts the
// tooltip font can draw.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "datakit_util.h"
#include "engine/draw2d/font_tables.h"
#include "engine/files/image.h"
#include "engine/files/inifile.h"
#include "engine/files/pack.h"

namespace {

// Loads pictures and texts from the built data set's archives and measures them against the fixed
// layout of the menu pages. Pixels are 16-bit values in which 0 counts as a hole, so the picture
// tests count zeros, over the whole picture or only inside a computed shape. The text test reads
// each archive's spanish.ini and holds its strings to the widget's length and the tooltip font's
// characters. Each test opens its own archives, so none depends on another having run.
class MainMenuData : public testutil::BuiltDataSet {
protected:
    MainMenuData() : BuiltDataSet("manager\\menup.dat") {}
};

struct Picture {
    const char* archive;
    std::string member;
    int w, h;
    bool exact;   // else at most w x h
    bool opaque;  // drawn whole: no pixel may be 0
};

std::vector<Picture> pictures() {
    std::vector<Picture> v = {
        {"manager\\menup.dat", "fondopri.bmp", 640, 480, true, true},
        {"manager\\menup.dat", "opc_izq.bmp", 166, 202, true, false},
        {"manager\\menup.dat", "opc_der.bmp", 166, 202, true, false},
        {"manager\\menup.dat", "bola.bmp", 200, 202, true, false},
        {"manager\\menup.dat", "xsalir.bmp", 64, 54, false, true},
        {"manager\\abort.dat", "base.bmp", 268, 110, true, true},
        {"manager\\abort.dat", "exit.bmp", 268, 110, true, true},
        {"manager\\abort.dat", "si.bmp", 80, 24, true, true},
        {"manager\\abort.dat", "no.bmp", 80, 24, true, true},
        {"manager\\base.dat", "ayuda.bmp", 453, 279, true, true},
    };
    // The numbered members run from 1 to 8 in three families, adding 24 entries to the ten above.
    // Their sizes are upper limits, so a smaller picture passes.
    for (int n = 1; n <= 8; ++n) {
        v.push_back({"manager\\menup.dat", "txt" + std::to_string(n) + ".bmp", 330, 40, false, false});
        v.push_back({"manager\\menup.dat", "opc" + std::to_string(n) + ".bmp", 362, 100, false, false});
        v.push_back({"manager\\menup.dat", "oculto" + std::to_string(n) + ".bmp", 140, 80, false, true});
    }
    return v;
}

TEST_F(MainMenuData, PictureSizesAndNoHoles) {
    for (const Picture& p : pictures()) {
        SCOPED_TRACE(p.member);
        pack a(p.archive);
        image_ptr img(a.load_image(p.member.c_str()));
        // A missing member ends the whole test here, because the image is used below; the pictures
        // after it are then not checked.
        ASSERT_NE(img, nullptr);
        if (p.exact) {
            EXPECT_EQ(img->width, p.w);
            EXPECT_EQ(img->height, p.h);
        } else {
            EXPECT_LE(img->width, p.w);
            EXPECT_LE(img->height, p.h);
        }
        size_t zero = 0, lit = 0;
        // The conditional picks which counter to increment, so each pixel adds to exactly one of
        // them.
        for (size_t i = 0; i < img->pixel_count(); ++i) (img->pixels()[i] ? lit : zero)++;
        if (p.opaque) EXPECT_EQ(zero, 0u) << "a hole in a picture drawn whole";
        // At least a twentieth must be lit, which catches a blank picture even where holes are
        // allowed: 640 by 480 needs more than 15360 lit pixels.
        EXPECT_GT(lit, img->pixel_count() / 20) << "something is drawn";
    }
}

// The lit carousel covers its shape without a hole: the ball's circle and
// the crescents (the ellipse outside the circle), a little inside the edges.
TEST_F(MainMenuData, CarouselOverlaysCoverTheirShapes) {
    struct Overlay {
        const char* member;
        // Page position of the picture's top left corner, needed to place its pixels relative to
        // the carousel's centre.
        int x, y;
        int side;  // 0 ball, -1 left, 1 right
    };
    const Overlay overlays[] = {{"bola.bmp", 228, 150, 0}, {"opc_izq.bmp", 163, 150, -1}, {"opc_der.bmp", 328, 149, 1}};
    pack a("manager\\menup.dat");
    for (const Overlay& o : overlays) {
        SCOPED_TRACE(o.member);
        image_ptr img(a.load_image(o.member));
        ASSERT_NE(img, nullptr);
        int inside = 0, holes = 0;
        for (int y = 0; y < img->height; ++y)
            for (int x = 0; x < img->width; ++x) {
                // Distances are from the carousel's centre at (328, 251): the ball's pixel (100,
                // 101) lies at 228 + 100, 150 + 101, so dx and dy are both 0.
                const int dx = x + o.x - 328, dy = y + o.y - 251, d2 = dx * dx + dy * dy;
                // Stretching dy by 5/3 turns the ellipse, 150 by 90 in half axes, into a circle of
                // radius 150, so one squared comparison tests it.
                const int dyp = static_cast<int>(dy * 1.6666666);
                bool in;
                if (o.side == 0)
                    in = d2 < 96 * 96;
                else
                    in = d2 > 106 * 106 && dx * dx + dyp * dyp < 150 * 150 && (o.side < 0 ? dx < -4 : dx > 4);
                if (!in) continue;
                ++inside;
                holes += img->row(y)[x] == 0;
            }
        // Without a minimum area, a picture too small to reach its shape would pass with no holes
        // found.
        EXPECT_GT(inside, 3000);
        EXPECT_EQ(holes, 0);
    }
}

TEST_F(MainMenuData, HelpPanelTextAreaIsDark) {
    pack a("manager\\base.dat");
    image_ptr img(a.load_image("ayuda.bmp"));
    ASSERT_NE(img, nullptr);
    int bright = 0;
    // The rectangle stays inside the 453 by 279 size that pictures() demands of this panel.
    for (int y = 66; y < 269; ++y)
        for (int x = 60; x < 441; ++x) {
            const uint16_t p = img->row(y)[x];
            // Splits the pixel into 5 bits of red, 6 of green and 5 of blue; one channel over its
            // limit is enough. 0x4208 has red 8, green 16 and blue 8, and still counts as dark.
            bright += (p >> 11) > 8 || ((p >> 5) & 63) > 16 || (p & 31) > 12;
        }
    EXPECT_EQ(bright, 0) << "the white glyphs of the tooltip font must read on it";
}

TEST_F(MainMenuData, TooltipTextsUseTheTooltipFont) {
    struct Texts {
        const char* archive;
        std::vector<std::string> keys;
    };
    const Texts sets[] = {
        {"manager\\menup.dat",
         {"OPC_ANTERIOR", "OPC_SIGUIENTE", "OPC_SELECCION", "OPC_SALIR", "OPC_OCULTO1", "OPC_OCULTO2", "OPC_OCULTO3",
          "OPC_OCULTO4", "OPC_OCULTO5", "OPC_OCULTO6", "OPC_OCULTO7", "OPC_OCULTO8"}},
        {"manager\\abort.dat", {"OPC_SI", "OPC_NO", "OPC_SIR", "OPC_NOR"}},
    };
    for (const Texts& t : sets) {
        pack a(t.archive);
        inifile ini("spanish.ini", &a);
        int opc = 0;
        std::istringstream lines(ini.text());
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("OPC_", 0) == 0) ++opc;
        // Comparing the count of OPC_ lines with the key list also catches a text added to the
        // file but not listed here, which the lookups below would miss.
        EXPECT_EQ(opc, static_cast<int>(t.keys.size())) << t.archive;
        for (const std::string& k : t.keys) {
            const char* s = ini.get_string("GLOBAL", k.c_str());
            ASSERT_NE(s, nullptr) << k;
            EXPECT_GT(std::strlen(s), 3u) << k;
            EXPECT_LT(std::strlen(s), 64u) << k << ": a widget keeps 63 characters";
            for (const char* c = s; *c; ++c)
                EXPECT_TRUE(*c == ' ' || std::strchr(k_font_table_tooltip, *c)) << k << ": '" << *c << "'";
        }
        // The -1 stands for an absent LINEAS entry, so adding one to either file fails here.
        EXPECT_EQ(ini.get_int("AYUDA", "LINEAS"), -1) << "no help on these pages";
    }
}

}  // namespace
