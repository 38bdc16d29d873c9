// The four throws' members in the generated data set: every member the
// events open is there and opens (pictures, and models with their
// textures), the clips have the keys the states wait for, the tuning has
// every key with the angle's start above zero, and the javelin's run-up
// passes its first camera only after the cut.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "datakit_util.h"
#include "engine/files/image.h"
#include "engine/files/inifile.h"
#include "engine/files/pack.h"
#include "engine/scene/o3d.h"
#include "events/attempts/discus.h"
#include "events/attempts/hammer.h"
#include "events/attempts/javelin.h"

namespace {

struct ThrowsData : testutil::BuiltDataSet {
    ThrowsData() : BuiltDataSet("martillo.dat") {}
};

o3d::File model(pack& p, const char* member) {
    o3d::File f;
    const std::vector<uint8_t> b = o3d::read_model_file(member, &p);
    EXPECT_TRUE(o3d::parse(b.data(), b.size(), f)) << member;
    return f;
}

TEST_F(ThrowsData, EveryMemberOpens) {
    struct row {
        const char* archive;
        std::vector<std::string> members;
    };
    const std::vector<std::string> shared = {"_flecha.bmp", "barrita.bmp", "barrita2.bmp", "angulo1.bmp", "angulo2.bmp",
                                             "moviola.bmp", "Pause.bmp",   "cursor.bmp",   "r.bmp"};
    std::vector<row> rows = {
        {"martillo.dat",
         {"basicos.ini", "lanzamie.o3d", "lanzamit.o3d", "martillo.o3d", "martillt.o3d", "martcaes.o3d", "martcae.o3d",
          "lanzdis.o3d"}},
        {"jabalina.dat", {"basicos.ini", "jabalint.o3d", "jabalin3.o3d", "jabalina.o3d", "clavada.o3d", "lanzja.o3d"}},
        {"disco.dat", {"basicos.ini", "discot.o3d", "disco3.o3d", "disco2.o3d", "lanzdis.o3d"}},
        {"lanzpeso.dat",
         {"basicos.ini", "posicion.o3d", "preparar.o3d", "lanzar.o3d", "bola.o3d", "bolaposi.o3d", "bolaprep.o3d",
          "bolalanz.o3d", "lanzpes.o3d"}},
        {"figurant.dat",
         {"pistmart.o3d", "pistjaba.o3d", "pistjab2.o3d", "redtios.o3d", "pistpeso.o3d", "pistpes2.o3d", "jqmide.o3d",
          "jqmide1.o3d", "jqmide2.o3d", "jqmide3.o3d"}},
    };
    // the events' own archives: the HUD pictures and the puffs; the arrow for the turning throws
    for (int a = 0; a < 4; ++a) {
        for (const std::string& m : shared)
            if ((a != 1 && a != 3) || m != "_flecha.bmp") rows[static_cast<size_t>(a)].members.push_back(m);
        for (int k = 2; k <= 19; ++k) {
            char n[16];
            std::snprintf(n, sizeof n, "arena%02d.bmp", k);
            rows[static_cast<size_t>(a)].members.push_back(n);
        }
    }
    for (const row& r : rows) {
        pack p(r.archive);
        for (const std::string& m : r.members) {
            SCOPED_TRACE(std::string(r.archive) + " " + m);
            ASSERT_GT(p.member_size(m.c_str()), 0u);
            if (m.size() > 4 && m.compare(m.size() - 4, 4, ".bmp") == 0) {
                image_ptr img(p.load_image(m.c_str()));
                EXPECT_TRUE(img);
            } else if (m.size() > 4 && m.compare(m.size() - 4, 4, ".o3d") == 0) {
                const o3d::File f = model(p, m.c_str());
                EXPECT_FALSE(f.objects.empty());
                for (const o3d::Material& mat : f.materials) {
                    int32_t flags = 0;
                    const std::string tex = o3d::texture_member(mat.texture, &flags);
                    if (!tex.empty()) EXPECT_GT(p.member_size(tex.c_str()), 0u) << "texture " << tex;
                }
            }
        }
    }
}

TEST_F(ThrowsData, TuningHasEveryKey) {
    for (const char* archive : {"martillo.dat", "jabalina.dat", "disco.dat", "lanzpeso.dat"}) {
        SCOPED_TRACE(archive);
        pack p(archive);
        inifile ini("basicos.ini", &p);
        for (const char* key : {"USE_TECLADO", "REPLAY", "LEN_JUMP", "ANG_INIT", "ANG_VELOCIDAD", "VEL_VELOCIMETRO",
                                "MAX_FUERZA_TIOS", "MAX_FUERZA_TIAS", "CPU_ANGULO", "CPU_MAXDIS"}) {
            SCOPED_TRACE(key);
            ASSERT_NE(ini.get_string("BASE", key), nullptr);
            EXPECT_NE(ini.get_float("BASE", key), -1.0f);
        }
        EXPECT_GT(ini.get_float("BASE", "ANG_INIT"), 0.0f) << "an elevation of 0 would be a level throw";
        EXPECT_NEAR(ini.get_float("BASE", "ANG_INIT"), 0.1745f, 1e-4);
        // the women's lighter discus flies further than the men's
        if (std::string(archive) != "disco.dat")
            EXPECT_LT(ini.get_float("BASE", "MAX_FUERZA_TIAS"), ini.get_float("BASE", "MAX_FUERZA_TIOS"));
    }
}

// Each clip holds the frames its event waits for (the quiver runs past its
// frame 59); the shot's clips have its putter's lengths.
TEST_F(ThrowsData, ClipsHaveTheFramesTheStatesWaitFor) {
    struct clip {
        const char* archive;
        const char* member;
        size_t keys;
    } clips[] = {
        {"martillo.dat", "lanzamit.o3d", 410}, {"martillo.dat", "martillt.o3d", 357}, {"martillo.dat", "martcaes.o3d", 70},
        {"martillo.dat", "martcae.o3d", 70},   {"jabalina.dat", "jabalint.o3d", 351}, {"jabalina.dat", "clavada.o3d", 60},
        {"disco.dat", "discot.o3d", 367},      {"lanzpeso.dat", "posicion.o3d", 289},  {"lanzpeso.dat", "preparar.o3d", 90},
        {"lanzpeso.dat", "lanzar.o3d", 54},    {"figurant.dat", "jqmide3.o3d", 30},
    };
    for (const clip& c : clips) {
        SCOPED_TRACE(c.member);
        pack p(c.archive);
        const o3d::File f = model(p, c.member);
        ASSERT_FALSE(f.objects.empty());
        EXPECT_GE(f.objects[0].keys.size(), c.keys);
    }
    pack shot("lanzpeso.dat");
    for (const auto& [putter, ball] : {std::pair{"posicion.o3d", "bolaposi.o3d"}, std::pair{"preparar.o3d", "bolaprep.o3d"},
                                       std::pair{"lanzar.o3d", "bolalanz.o3d"}})
        EXPECT_EQ(model(shot, ball).objects[0].keys.size(), model(shot, putter).objects[0].keys.size()) << ball;
    // the discus thrower's root steps keep him inside the 2.50 m circle
    pack disc("disco.dat");
    const o3d::File turns = model(disc, "discot.o3d");
    float x = disco::kStartX, z = disco::kStartZ, furthest = 0;
    for (size_t k = 1; k < turns.objects[0].keys.size(); ++k) {
        x -= turns.objects[0].keys[k].pz;
        z += turns.objects[0].keys[k].px;
        furthest = std::fmax(furthest, std::hypot(x - disco::kCircleX, z - disco::kCircleZ));
    }
    EXPECT_LT(furthest, 125.0f);
    EXPECT_GT(x, disco::kCircleX) << "he ends ahead of the centre";
    // the landing clip's root stays put: its per-frame differences move nothing
    pack p("martillo.dat");
    const o3d::File fall = model(p, "martcae.o3d");
    for (const o3d::Key& k : fall.objects[0].keys) {
        EXPECT_FLOAT_EQ(k.px, fall.objects[0].keys[0].px);
        EXPECT_FLOAT_EQ(k.pz, fall.objects[0].keys[0].pz);
    }
    // the thrower's skeleton has the head and the right hand
    for (const auto& [archive, member] : {std::pair{"martillo.dat", "lanzamie.o3d"}, std::pair{"jabalina.dat", "jabalint.o3d"},
                                          std::pair{"disco.dat", "discot.o3d"}, std::pair{"lanzpeso.dat", "posicion.o3d"}}) {
        pack a(archive);
        const o3d::File base = model(a, member);
        bool head = false, hand = false;
        for (const o3d::Object& o : base.objects) {
            head = head || o.name == "CABEZA";
            hand = hand || o.name == "MANOD";
        }
        EXPECT_TRUE(head && hand) << archive;
    }
}

// The javelin's run-up: behind camera 37's spot until the cut at frame 105,
// some 30-35 m by the throw, then only a short block.
TEST_F(ThrowsData, TheRunUpPassesTheCameraAfterTheCut) {
    pack p("jabalina.dat");
    const o3d::File f = model(p, "jabalint.o3d");
    ASSERT_GE(f.objects[0].keys.size(), 351u);
    float covered = 0;
    float at_105 = 0, at_275 = 0, at_350 = 0;
    for (size_t k = 1; k < 351; ++k) {
        covered += -f.objects[0].keys[k].pz;
        if (k == 104) at_105 = covered;
        if (k == 275) at_275 = covered;
        if (k == 350) at_350 = covered;
    }
    EXPECT_LT(at_105, jabalina::kCamera37X - jabalina::kStartX);
    EXPECT_GT(at_275, 3000.0f);
    EXPECT_LT(at_275, 3600.0f);
    EXPECT_LT(at_350 - at_275, 90.0f) << "he stays behind the arc, about 1 m beyond his throw";
}

}  // namespace
