// The arcade pages', the credits' and the flyover's members of the data set:
// every member opens, pictures within their sizes, each font with one glyph
// per character of its table, the tooltips drawable by the tooltip font,
// the summary's texts within 250 px and the mark texts within 180 px, and
// the flyover's paths and scenery.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "datakit_util.h"
#include "engine/draw2d/bmpfont.h"
#include "engine/draw2d/font_tables.h"
#include "engine/files/image.h"
#include "engine/files/inifile.h"
#include "engine/files/pack.h"
#include "engine/scene/path.h"
#include "frontend/event_menu.h"

namespace {

const char* const kTeam = "manager\\menue.dat";
const char* const kEvents = "manager\\menupru.dat";
const char* const kSummary = "manager\\mcorrect.dat";
const char* const kCredits = "manager\\creditos.dat";
// The order of the glyphs in the mark font's picture: 64 characters, so the font must cut into 64
// glyphs.
const char* const kMarkTable = "0123456789.:ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

class ArcadeData : public testutil::BuiltDataSet {
protected:
    ArcadeData() : BuiltDataSet(kTeam) {}
};

// A picture to check: its size may be smaller than max_w x max_h but not larger, and `opaque` asks
// that no pixel has the value 0.
struct Picture {
    const char* archive;
    std::string member;
    int max_w, max_h;
    bool opaque;
};

TEST_F(ArcadeData, PicturesOpenWithinTheirSizes) {
    std::vector<Picture> v = {
        {kTeam, "fondoe.bmp", 640, 480, true},      {kEvents, "fondopru.bmp", 640, 480, true},
        {kSummary, "fondocor.bmp", 640, 480, true}, {kCredits, "base.bmp", 640, 480, true},
        {kCredits, "xsalir.bmp", 64, 54, false},    {kEvents, "cerrada.bmp", 90, 60, false},
        {kEvents, "medailum.bmp", 56, 60, false},   {kEvents, "bv1.bmp", 38, 34, false},
        {kEvents, "bv2.bmp", 38, 34, false},        {kTeam, "barra.bmp", 200, 14, true},
        {"manager\\medaller.dat", "base.bmp", 514, 380, false},
        {"manager\\mensaje.dat", "base.bmp", 458, 64, false},
    };
    // The numbered members count from 1, so n = 1 gives "bv1.bmp". These are the team archive's;
    // the events archive has its own pictures of the same names, listed above with a limit of 38 x
    // 34.
    for (int n = 1; n <= 4; ++n) v.push_back({kTeam, "bv" + std::to_string(n) + ".bmp", 36, 36, false});
    for (int n = 1; n <= 10; ++n) {
        v.push_back({kTeam, "f" + std::to_string(n) + ".bmp", 150, 90, false});
        v.push_back({kTeam, "n" + std::to_string(n) + ".bmp", 330, 72, false});
    }
    for (int n = 1; n <= 33; ++n) v.push_back({kEvents, std::to_string(n) + ".bmp", 190, 100, true});
    for (int n = 1; n <= 4; ++n) v.push_back({"data.dat", "pres" + std::to_string(n) + ".bmp", 640, 480, false});
    for (const Picture& p : v) {
        // Adds the member's name to any failure below, as all pictures share the same checks.
        SCOPED_TRACE(p.member);
        pack a(p.archive);
        image_ptr img(a.load_image(p.member.c_str()));
        // Stops the whole test at the first picture that does not load, since the checks after it
        // read the image.
        ASSERT_NE(img, nullptr);
        EXPECT_LE(img->width, p.max_w);
        EXPECT_LE(img->height, p.max_h);
        if (p.opaque) {
            // Counts the pixels of value 0 and checks the sum once, so a bad picture gives one
            // failure and not one per pixel.
            int holes = 0;
            for (int y = 0; y < img->height; ++y)
                for (int x = 0; x < img->width; ++x) holes += img->row(y)[x] == 0;
            EXPECT_EQ(holes, 0);
        }
    }
    pack c(kCredits);
    image_ptr credits(c.load_image("creditos.bmp"));
    // The width must match exactly, unlike the upper limits above; the height only has to be more
    // than 1000 rows.
    EXPECT_EQ(credits->width, 368);
    EXPECT_GT(credits->height, 1000);
}

TEST_F(ArcadeData, FontsTextsAndWidths) {
    struct font_case {
        const char* archive;
        const char* member;
        const char* table;
    } fonts[] = {
        {kTeam, "bs14v.bmp", k_font_table_menu},    {kEvents, "bs14v.bmp", k_font_table_menu},
        {kEvents, "brod28-a.bmp", kMarkTable},      {kEvents, "swis16_v.bmp", "0123456789."},
        {"manager\\mensaje.dat", "ARIALB.bmp", k_font_table_menu}, {kSummary, "arroyo32.bmp", k_font_table_menu},
    };
    // A picture with one glyph too many or too few would shift the characters after it. The table
    // "0123456789." asks for exactly 11 glyphs.
    for (const font_case& f : fonts) {
        pack a(f.archive);
        font face(f.member, &a, f.table, 1);
        EXPECT_EQ(face.glyph_count(), static_cast<int>(std::strlen(f.table))) << f.member;
    }
    // The summary's texts fit 250 px, every minimum mark and a record-size
    // mark 180 px, the modality words 85 px.
    pack s(kSummary);
    font summary("arroyo32.bmp", &s, k_font_table_menu, 1);
    pack e(kEvents);
    font marks("brod28-a.bmp", &e, kMarkTable, 1);
    font small("bs14v.bmp", &e, k_font_table_menu, 1);
    inifile words("spanish.ini", &e);
    // Each word is measured in two fonts, as it has to fit 250 px in the summary's and 85 px in
    // the small one.
    for (const char* k : {"CLASIFICARSE", "COMPETIR"}) {
        const char* w = words.get_string("MODALIDAD", k);
        ASSERT_NE(w, nullptr);
        EXPECT_LE(std::strlen(w), 15u);
        EXPECT_LE(summary.text_width(w), 250) << w;
        EXPECT_LE(small.text_width(w), 85) << w;
    }
    pack base("manager\\base.dat");
    inifile events("pruebas.ini", &base);
    for (const char* name : {"Lanzamiento de jabalina", "REINO UNIDO", "Relevos 4x400 m"})
        EXPECT_LE(summary.text_width(name), 250) << name;
    // The event number decides the unit of the mark: 5 to 12 keep the metres set first, 0 to 4 and
    // 13 to 26 take milliseconds, and 27 and 28 to 30 have value ranges of their own. Zero is
    // tried for every event.
    for (int ev = 0; ev < 31; ++ev) {
        std::vector<float> values = {0.0f, 7.5f, 99.99f};  // jumps and throws, metres
        // In milliseconds 10500 is 10.5 s, 125340 is 2 min 5.34 s and 599990 is 9 min 59.99 s, so
        // short and long times are both measured.
        if ((ev <= 4) || (ev >= 13 && ev <= 26)) values = {0.0f, 10500.0f, 125340.0f, 599990.0f};  // ms
        if (ev == 27) values = {0.0f, 180.0f, 480.0f};
        if (ev >= 28) values = {0.0f, 95.0f, 999.0f};
        for (float v : values) {
            char text[MARK_TEXT_SIZE];
            // The text is made by the menu's own formatter, so a change of its format is measured
            // here too, in both fonts that draw marks.
            format_mark(ev, v, text, sizeof text);
            EXPECT_LE(marks.text_width(text), 180) << text;
            EXPECT_LE(summary.text_width(text), 250) << text;
        }
    }
    // The tooltips are drawable by the tooltip font and short enough.
    for (const char* archive : {kTeam, kEvents, kSummary, kCredits}) {
        pack a(archive);
        inifile t("spanish.ini", &a);
        for (const char* key : {"OPC_AYUDA", "OPC_OPCIONES", "OPC_SALIDA", "OPC_PSIGUIENTE", "OPC_SALIR"}) {
            const char* tip = t.get_string("GLOBAL", key);
            // An archive need not have every tooltip; those it lacks are passed over without a
            // failure.
            if (!tip) continue;
            EXPECT_LE(std::strlen(tip), 63u);
            // The space is accepted apart from the table. The loop ends before the NUL, which
            // strchr would find in any table.
            for (const char* c = tip; *c; ++c)
                EXPECT_TRUE(*c == ' ' || std::strchr(k_font_table_tooltip, *c)) << archive << " " << key;
        }
    }
}

TEST_F(ArcadeData, FlyoverPathsAndArchive) {
    pack data("data.dat");
    for (const char* p : {"camara.o3d", "objetivo.o3d"}) {
        path k(p, &data);
        // At least 640 keys in each of the two paths; more are accepted, and the two counts are
        // not compared.
        EXPECT_GE(k.key_count(), 640) << p;
    }
    pack outside("exterior.dat");
    // Checks only that the members are there and not empty; none of them is decoded.
    for (const char* m : {"exterior.map", "sombrase.map", "cupula.o3d", "camaras.ini", "marcp.bmp"})
        EXPECT_GT(outside.member_size(m), 0u) << m;
}

TEST_F(ArcadeData, TheAnimalBodiesHoldTheAthletesMembers) {
    pack man("models\\hombre1.dat");
    for (const char* a : {"cerdo", "conejo", "gallina", "hipopota", "loro", "oveja", "vaca"}) {
        // "cerdo" gives "models\cerdo.dat". The joined string lives until the constructor returns,
        // so the name is valid only during that call.
        pack body((std::string("models\\") + a + ".dat").c_str());
        for (const char* m : {"alta.o3d", "media.o3d", "baja.o3d", "rebaja.o3d", "skin1.bmp", "dorsal.bmp", "cabeza.bmp"})
            EXPECT_GT(body.member_size(m), 0u) << a << " " << m;
        // The same body, one material more for the head.
        EXPECT_GT(body.member_size("alta.o3d"), man.member_size("alta.o3d")) << a;
    }
}

}  // namespace
