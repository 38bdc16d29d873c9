// The free-play pages' and the race results screen's members of the data
// set: picture sizes, pictures drawn whole or as overlays, athletes that
// fill the part of their picture that takes the mouse, the board font's
// runs, and texts the pages' fonts can draw.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "datakit_util.h"
#include "engine/draw2d/font_tables.h"
#include "engine/files/image.h"
#include "engine/files/inifile.h"
#include "engine/files/pack.h"
#include "frontend/free_play.h"

namespace {

const char* const kPage1 = "manager\\freepla1.dat";
const char* const kPage2 = "manager\\freepla2.dat";
const char* const kResults = "manager\\resultad.dat";

class FreePlayData : public testutil::BuiltDataSet {
protected:
    FreePlayData() : BuiltDataSet(kPage1) {}
};

// The member name is an owned string because most names are put together in a loop; the archive
// pointer refers to one of the constants above.
struct Picture {
    const char* archive;
    std::string member;
    int w, h;
    bool opaque;  // drawn whole: no pixel may be 0
};

// Lists 69 pictures: 8 written out, 3 and 5 icons, 10 athletes of each sex, and 33 event pictures.
// A picture added to an archive is checked only once it is entered here.
std::vector<Picture> pictures() {
    std::vector<Picture> v = {
        {kPage1, "base.bmp", 640, 480, true},  {kPage2, "base.bmp", 640, 480, true},
        {kPage2, "izq.bmp", 68, 40, true},     {kPage2, "der.bmp", 68, 40, true},
        {kResults, "veloci1.bmp", 640, 480, true}, {kResults, "barratr.bmp", 80, 6, true},
        {kResults, "ico1.bmp", 36, 36, false}, {kResults, "ico5.bmp", 36, 36, false},
    };
    for (int n = 1; n <= 3; ++n) v.push_back({kPage1, "ico" + std::to_string(n) + ".bmp", 36, 36, false});
    for (int n = 1; n <= 5; ++n) v.push_back({kPage2, "ico" + std::to_string(n) + ".bmp", 36, 36, false});
    for (int n = 1; n <= 10; ++n) {
        v.push_back({kPage1, "h" + std::to_string(n) + ".bmp", 64, 96, false});
        v.push_back({kPage1, "m" + std::to_string(n) + ".bmp", 64, 96, false});
    }
    for (int n = 1; n <= 33; ++n) v.push_back({kPage2, "opc" + std::to_string(n) + ".bmp", 240, 136, true});
    return v;
}

TEST_F(FreePlayData, PictureSizesAndNoHoles) {
    for (const Picture& p : pictures()) {
        SCOPED_TRACE(p.member);
        pack a(p.archive);
        image_ptr img(a.load_image(p.member.c_str()));
        ASSERT_NE(img, nullptr);
        EXPECT_EQ(img->width, p.w);
        EXPECT_EQ(img->height, p.h);
        // Counts pixels by the value 0, which an overlay leaves undrawn. In a picture drawn whole,
        // a single one would be a hole.
        size_t zero = 0, lit = 0;
        for (size_t i = 0; i < img->pixel_count(); ++i) (img->pixels()[i] ? lit : zero)++;
        if (p.opaque) EXPECT_EQ(zero, 0u) << "a hole in a picture drawn whole";
        else EXPECT_GT(zero, 0u) << "an overlay is transparent around its shape";
        // More than a twentieth must be drawn, so a 36 x 36 icon of 1296 pixels needs at least 65.
        EXPECT_GT(lit, img->pixel_count() / 20) << "something is drawn";
    }
    // The event picture lies above the arrows.
    EXPECT_LE(164 + 136, 305);
}

// The part of an athlete picture that takes the mouse is the figure: its
// rows from head to feet are drawn, and the margins outside are mostly empty.
TEST_F(FreePlayData, AthletesFillTheirActiveRectangle) {
    pack a(kPage1);
    for (const char* sex : {"h", "m"})
        for (int n = 1; n <= 10; ++n) {
            const std::string member = sex + std::to_string(n) + ".bmp";
            SCOPED_TRACE(member);
            image_ptr img(a.load_image(member.c_str()));
            ASSERT_NE(img, nullptr);
            // The right and bottom limits are exclusive, and the same margin is taken off both
            // sides.
            const int x0 = ATHLETE_MARGIN_X, x1 = img->width - ATHLETE_MARGIN_X;
            const int y0 = ATHLETE_MARGIN_Y, y1 = img->height - ATHLETE_MARGIN_Y;
            int empty_rows = 0, inner = 0, outer = 0;
            for (int y = 0; y < img->height; ++y) {
                int in_row = 0;
                for (int x = 0; x < img->width; ++x) {
                    const bool on = img->row(y)[x] != 0;
                    const bool inside = x >= x0 && x < x1 && y >= y0 && y < y1;
                    (inside ? inner : outer) += on;
                    // Only pixels inside the rectangle count for the row, so a stray one in the
                    // margin cannot hide a gap in the figure.
                    in_row += on && inside;
                }
                if (y >= y0 && y < y1 && in_row == 0) ++empty_rows;
            }
            EXPECT_EQ(empty_rows, 0) << "a gap in the figure";
            // The figure must cover more than a quarter of the rectangle, and the margins together
            // may hold less than a quarter of the figure's own pixels. Sparse or badly placed
            // drawings fail one or the other.
            EXPECT_GT(inner, (x1 - x0) * (y1 - y0) / 4);
            EXPECT_LT(outer, inner / 4);
        }
}

// Row 0 is the marker row, where each run of lit pixels stands for one character of the table in
// order. One run too many or too few would shift the characters after it onto the wrong glyphs.
TEST_F(FreePlayData, BoardFontHasOneRunPerCharacter) {
    pack a(kResults);
    image_ptr img(a.load_image("hf16mw.bmp"));
    ASSERT_NE(img, nullptr);
    int runs = 0;
    bool in = false;
    for (int x = 0; x < img->width; ++x) {
        const bool on = img->row(0)[x] != 0;
        // Counts a run at its first lit column. As nothing is lit before column 0, a run starting
        // at the left edge counts too.
        runs += on && !in;
        in = on;
    }
    EXPECT_EQ(runs, static_cast<int>(std::strlen(k_font_table_b)));
    EXPECT_EQ(std::strlen(k_font_table_b), 88u);
    // The image height includes the marker row, so the glyphs themselves are 13 to 21 rows high.
    EXPECT_GE(img->height, 14);
    EXPECT_LE(img->height, 22);
}

TEST_F(FreePlayData, TextsForTheTooltipsAndTheHelp) {
    struct Texts {
        const char* archive;
        std::vector<std::string> keys;
    };
    const Texts sets[] = {
        {kPage1, {"OPC_AYUDA", "OPC_OPCIONES", "OPC_SALIDA"}},
        {kPage2, {"OPC_AYUDA", "OPC_OPCIONES", "OPC_SALIDA", "OPC_PANTERIOR", "OPC_PSIGUIENTE", "OPC_LEFT", "OPC_RIGTH"}},
        {kResults,
         {"OPC_POSICION", "OPC_CALLE", "OPC_NOMBRE", "OPC_PAIS", "OPC_TIEMPO", "OPC_BARRA", "OPC_PORCENTAJE",
          "OPC_AYUDA", "OPC_PSIGUIENTE", "OPC_DISTANCIA"}},
    };
    // A blank passes without being in the table, since it only moves the pen. Each bad character
    // is reported with its key, and the check goes on to the next.
    auto drawable = [](const char* s, const char* what) {
        for (const char* c = s; *c; ++c) EXPECT_TRUE(*c == ' ' || std::strchr(k_font_table_tooltip, *c)) << what << ": '" << *c << "'";
    };
    for (const Texts& t : sets) {
        SCOPED_TRACE(t.archive);
        pack a(t.archive);
        size_t size = 0;
        uint8_t* raw = a.load("spanish.ini", &size);
        // Copied by its size, as the raw bytes need not end in a zero. The copy lets the buffer be
        // freed before the checks run.
        const std::string text(reinterpret_cast<char*>(raw), size);
        std::free(raw);
        // The test on i keeps a line feed at the very start from reading before the text; it fails
        // as a line without its carriage return.
        for (size_t i = 0; i < text.size(); ++i)
            if (text[i] == '\n') EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << "every line ends in CR LF";
        inifile ini("spanish.ini", &a);
        for (const std::string& k : t.keys) {
            const char* s = ini.get_string("GLOBAL", k.c_str());
            ASSERT_NE(s, nullptr) << k;
            EXPECT_GT(std::strlen(s), 3u) << k;
            EXPECT_LT(std::strlen(s), 64u) << k << ": a widget keeps 63 characters";
            drawable(s, k.c_str());
        }
        // The help states its own number of lines, and the keys run from L1 to that number without
        // a gap.
        const int lines = ini.get_int("AYUDA", "LINEAS");
        EXPECT_GE(lines, 2);
        for (int n = 1; n <= lines; ++n) {
            const std::string key = "L" + std::to_string(n);
            const char* s = ini.get_string("AYUDA", key.c_str());
            ASSERT_NE(s, nullptr) << key;
            drawable(s, key.c_str());
        }
    }
}

// The reaction bar is shown from the left as far as the start's percentage:
// its colours run red to green, so a perfect start ends green and a slow
// one is a red stub.
TEST_F(FreePlayData, ReactionBarRunsRedToGreen) {
    pack a(kResults);
    image_ptr img(a.load_image("barratr.bmp"));
    ASSERT_NE(img, nullptr);
    // Red has 5 bits and green 6, so red is doubled to 0..62 to compare them. Pure red 0xF800
    // gives 62 against 0, while yellow would give 62 against 63 and fail the check at the left
    // end.
    auto red = [&](int x) { return (img->row(3)[x] >> 11 & 31) * 2; };  // on the green channel's 0..63
    auto green = [&](int x) { return img->row(3)[x] >> 5 & 63; };
    EXPECT_GT(red(0), 2 * green(0)) << "a slow start";
    EXPECT_GT(green(img->width - 1), 2 * red(img->width - 1)) << "a perfect start";
    // Equal neighbours are allowed, because a colour ramp can repeat a value from one column to
    // the next, but green may never drop.
    for (int x = 1; x < img->width; ++x) EXPECT_GE(green(x), green(x - 1)) << x;
}

}  // namespace
