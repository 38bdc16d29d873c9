// The hammer's and the javelin's members in the generated data set: every
// member opens (pictures and models), the clips have the keys the states
// wait for, the tuning has every key with the angle's start above zero,
// and the officials stand clear of the cage's sector and the runway.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "datakit_util.h"
#include "engine/files/image.h"
#include "engine/files/inifile.h"
#include "engine/files/pack.h"
#include "engine/scene/o3d.h"
#include "events/attempts/hammer.h"
#include "events/attempts/javelin.h"

namespace {

struct HammerJavelinData : testutil::BuiltDataSet {
    HammerJavelinData() : BuiltDataSet("martillo.dat") {}
};

o3d::File model(pack& p, const char* member) {
    o3d::File f;
    const std::vector<uint8_t> b = o3d::read_model_file(member, &p);
    EXPECT_TRUE(o3d::parse(b.data(), b.size(), f)) << member;
    return f;
}

TEST_F(HammerJavelinData, EveryMemberOpens) {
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
        {"figurant.dat", {"pistmart.o3d", "pistjaba.o3d", "pistjab2.o3d", "jqmide.o3d", "jqmide3.o3d"}},
    };
    for (int a = 0; a < 2; ++a) {
        for (const std::string& m : shared)
            if (a == 0 || m != "_flecha.bmp") rows[static_cast<size_t>(a)].members.push_back(m);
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
                EXPECT_FALSE(model(p, m.c_str()).objects.empty());
            }
        }
    }
}

TEST_F(HammerJavelinData, TuningHasEveryKey) {
    for (const char* archive : {"martillo.dat", "jabalina.dat"}) {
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
        EXPECT_LT(ini.get_float("BASE", "MAX_FUERZA_TIAS"), ini.get_float("BASE", "MAX_FUERZA_TIOS"));
    }
}

// Each clip holds the frames its event waits for; the quiver runs past its
// frame 59.
TEST_F(HammerJavelinData, ClipsHaveTheFramesTheStatesWaitFor) {
    struct clip {
        const char* archive;
        const char* member;
        size_t keys;
    } clips[] = {
        {"martillo.dat", "lanzamit.o3d", 410}, {"martillo.dat", "martillt.o3d", 357}, {"martillo.dat", "martcaes.o3d", 70},
        {"martillo.dat", "martcae.o3d", 70},   {"jabalina.dat", "jabalint.o3d", 351}, {"jabalina.dat", "clavada.o3d", 60},
    };
    for (const clip& c : clips) {
        SCOPED_TRACE(c.member);
        pack p(c.archive);
        const o3d::File f = model(p, c.member);
        ASSERT_FALSE(f.objects.empty());
        EXPECT_GE(f.objects[0].keys.size(), c.keys);
    }
    // the landing clip's root stays put: its per-frame differences move nothing
    pack p("martillo.dat");
    const o3d::File fall = model(p, "martcae.o3d");
    for (const o3d::Key& k : fall.objects[0].keys) {
        EXPECT_FLOAT_EQ(k.px, fall.objects[0].keys[0].px);
        EXPECT_FLOAT_EQ(k.pz, fall.objects[0].keys[0].pz);
    }
    // the thrower's skeleton has the head and the right hand
    for (const char* archive : {"martillo.dat", "jabalina.dat"}) {
        pack a(archive);
        const o3d::File base = model(a, archive[0] == 'm' ? "lanzamie.o3d" : "jabalint.o3d");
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
TEST_F(HammerJavelinData, TheRunUpPassesTheCameraAfterTheCut) {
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
