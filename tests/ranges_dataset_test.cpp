// The archery and shooting ranges' members in the generated data set: every
// member opens, the tuning has every key with the long jump's ceilings, the
// clips are long enough and list their base's objects in order, the HUD
// target's and the shooting face's rings change colour where the scoring
// says, and the archer wears his bib on the chest and on the back.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "datakit_util.h"
#include "engine/files/image.h"
#include "engine/files/inifile.h"
#include "engine/files/pack.h"
#include "engine/scene/o3d.h"
#include "tools/mkdata/archery.h"
#include "tools/mkdata/long_jump.h"
#include "tools/mkdata/precision.h"

namespace {

struct RangesData : testutil::BuiltDataSet {
    RangesData() : BuiltDataSet("arco.dat") {}
};

o3d::File model(pack& p, const char* member) {
    o3d::File f;
    const std::vector<uint8_t> b = o3d::read_model_file(member, &p);
    EXPECT_TRUE(o3d::parse(b.data(), b.size(), f)) << member;
    return f;
}

std::vector<std::string> names(const o3d::File& f) {
    std::vector<std::string> v;
    for (const o3d::Object& o : f.objects) {
        std::string n = o.name;
        for (char& c : n) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        v.push_back(n);
    }
    return v;
}

bool ends_with(const std::string& s, const char* tail) {
    const std::string t(tail);
    return s.size() > t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

TEST_F(RangesData, EveryMemberOpens) {
    const std::vector<std::string> hud = {"diana.bmp",   "flecha1b.bmp", "flecha2b.bmp", "x2.bmp",  "barrita.bmp",
                                          "barrita2.bmp", "angulo1.bmp", "moviola.bmp",  "Pause.bmp", "cursor.bmp",
                                          "r.bmp",        "basicos.ini", "tiro.o3d",     "alto.o3d", "alta.o3d",
                                          "podio1.o3d",   "podia1.o3d",  "tirador.bmp",  "tiradora.bmp", "tirodors.bmp"};
    struct row {
        const char* archive;
        std::vector<std::string> members;
    };
    std::vector<row> rows = {
        {"arco.dat", hud},
        {"precisi.dat", hud},
        {"language.dat", {"pantarco.bmp", "pantprec.bmp", "falta.bmp", "1intento.bmp", "2intento.bmp", "3intento.bmp"}},
        {"tutorial.dat", {"ayudatu.bmp"}},
        {"manager\\base.dat", {"fnt.bmp"}},
        {"marcador.dat", {"rinter.bmp", "f1.bmp", "f10.bmp", "vacio.bmp"}},
        {"data.dat", {"radar.o3d", "radar_m.o3d", "spanish.ini", "spatut.ini"}},
        {"finales.dat", {"ganar1c.o3d", "perder1c.o3d", "perder2c.o3d"}},
        {"sonidos\\varios.dat", {"arco.wav", "flecha.wav", "publico1.wav", "tiro.wav", "recarga.wav"}},
        {"earco.dat", {}},
        {"epreci.dat", {}},
    };
    for (const char* m : {"flecha.o3d", "flechani.o3d"}) rows[0].members.push_back(m);
    for (const char* m : {"diana.o3d", "dianaca2.bmp", "bala.bmp"}) rows[1].members.push_back(m);
    for (int k = 2; k <= 19; ++k) rows[1].members.push_back((k < 10 ? "arena0" : "arena") + std::to_string(k) + ".bmp");
    for (const row& r : rows) {
        pack p(r.archive);
        SCOPED_TRACE(r.archive);
        EXPECT_TRUE(p.is_open());
        for (const std::string& m : r.members) {
            SCOPED_TRACE(m);
            ASSERT_GT(p.member_size(m.c_str()), 0u);
            if (ends_with(m, ".bmp")) {
                image_ptr img(p.load_image(m.c_str()));
                EXPECT_TRUE(img);
            } else if (ends_with(m, ".o3d")) {
                EXPECT_FALSE(model(p, m.c_str()).objects.empty());
            }
        }
    }
    // the sections the events read their texts from
    pack data("data.dat");
    inifile texts("spanish.ini", &data), tutorial("spatut.ini", &data);
    for (const char* section : {"TIROARCO", "TIROPRECISION"})
        for (const char* key : {"TITULO", "FALTA", "INTENTO"})
            EXPECT_NE(texts.get_string(section, key), nullptr) << section << " " << key;
    EXPECT_NE(tutorial.get_string("TIROARCO", "TITULO"), nullptr);
}

TEST_F(RangesData, TuningHasEveryKeyAndTheLongJumpsCeilings) {
    for (const char* archive : {"arco.dat", "precisi.dat"}) {
        SCOPED_TRACE(archive);
        pack p(archive);
        inifile ini("basicos.ini", &p);
        for (const char* key : {"USE_TECLADO", "REPLAY", "LEN_JUMP", "ANG_INIT", "ANG_VELOCIDAD", "VEL_VELOCIMETRO",
                                "MAX_FUERZA_TIOS", "MAX_FUERZA_TIAS", "CPU_ANGULO", "CPU_MAXDIS"}) {
            ASSERT_NE(ini.get_string("BASE", key), nullptr) << key;
            EXPECT_NE(ini.get_float("BASE", key), -1.0f) << key;
        }
        EXPECT_NEAR(ini.get_float("BASE", "MAX_FUERZA_TIOS"), long_jump_data::kMaxMen, 1e-4f);
        EXPECT_NEAR(ini.get_float("BASE", "MAX_FUERZA_TIAS"), long_jump_data::kMaxWomen, 1e-4f);
    }
}

TEST_F(RangesData, ClipsAreLongEnoughAndListTheirBasesObjects) {
    struct row {
        const char* archive;
        int min_keys;
        const char* held;  // the implement under a hand
    } rows[] = {{"arco.dat", 240, "ARCO"}, {"precisi.dat", 158, nullptr}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.archive);
        pack p(r.archive);
        const o3d::File clip = model(p, "tiro.o3d");
        EXPECT_GE(clip.key_count, r.min_keys);
        for (const char* body : {"alto.o3d", "alta.o3d"}) {
            const o3d::File m = model(p, body);
            EXPECT_EQ(names(clip), names(m)) << body;
        }
        if (r.held) EXPECT_EQ(names(clip).back(), r.held);
    }
    // the arrow in the bow follows the whole draw, and the arrow lands before
    // the clip's count - 2 ends it
    pack arco("arco.dat");
    EXPECT_GE(model(arco, "flechani.o3d").key_count, model(arco, "tiro.o3d").key_count);
    EXPECT_LT(archery_data::kRelease + 36, archery_data::kClipFrames - 2);
}

// The colour of a 5-6-5 picture at distance d from (cx, cy) along +x.
uint16_t along(const image16& img, float cx, float cy, float d) {
    const int x = static_cast<int>(cx + d), y = static_cast<int>(cy);
    return img.row(y)[x];
}

TEST_F(RangesData, TargetRingsChangeColourWhereTheScoreDoes) {
    // The HUD target: boundaries every 5 pixels round (53,53); the colours
    // go in pairs (gold 10-9, red 8-7, blue 6-5, black 4-3, white 2-1), so
    // the colour changes at the even boundaries and past 50 is transparent.
    pack arco("arco.dat");
    image_ptr hud(arco.load_image("diana.bmp"));
    ASSERT_TRUE(hud);
    ASSERT_EQ(hud->width, archery_data::kHudSize);
    for (int k = 1; k <= 10; ++k) {
        SCOPED_TRACE(k);
        const uint16_t in = along(*hud, 53, 53, 5.0f * k - 2), out = along(*hud, 53, 53, 5.0f * k + 2);
        EXPECT_NE(in, 0);
        if (k == 10) EXPECT_EQ(out, 0);
        else EXPECT_EQ(in != out, k % 2 == 0);
    }
    // The shooting face: every 12.93 pixels round (130,135), the same pairs,
    // the card round the rings past the tenth.
    pack preci("precisi.dat");
    image_ptr face(preci.load_image("dianaca2.bmp"));
    ASSERT_TRUE(face);
    ASSERT_EQ(face->width, precision_data::kFaceSize);
    const float r = precision_data::kFaceRing;
    for (int k = 1; k <= 10; ++k) {
        SCOPED_TRACE(k);
        const uint16_t in = along(*face, precision_data::kFaceCentreX, precision_data::kFaceCentreY, r * k - 3);
        const uint16_t out = along(*face, precision_data::kFaceCentreX, precision_data::kFaceCentreY, r * k + 3);
        EXPECT_EQ(in != out, k % 2 == 0 || k == 10);
    }
}

// The bib's faces (material "tirodors.bmp") on the archer's chest, towards
// -z, and on his back, towards +z, where the camera behind the line sees it.
TEST_F(RangesData, TheArcherWearsHisBibFrontAndBack) {
    pack p("arco.dat");
    for (const char* body : {"alto.o3d", "alta.o3d"}) {
        SCOPED_TRACE(body);
        const o3d::File m = model(p, body);
        int bib = -1;
        for (size_t i = 0; i < m.materials.size(); ++i)
            if (m.materials[i].texture == "tirodors.bmp") bib = static_cast<int>(i);
        ASSERT_GE(bib, 0);
        int front = 0, back = 0;
        for (const o3d::Object& o : m.objects)
            for (const o3d::Face& f : o.faces) {
                if (f.material != bib) continue;
                float z = 0;
                for (int v : f.v) z += o.vertices[static_cast<size_t>(v)].z / 3;
                (z < 0 ? front : back) += 1;
            }
        EXPECT_GE(front, 2);
        EXPECT_GE(back, 2);
    }
}

}  // namespace
