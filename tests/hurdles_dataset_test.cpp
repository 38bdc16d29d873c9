// The hurdles' members in the generated data set: every member the hurdles
// open, the clips' lengths and root motion, the hurdle models, the pictures
// that are copied onto each other, the tuning and the lane paths.
#include <cmath>
#include <string>
#include <vector>

#include "engine/files/inifile.h"
#include "engine/files/pack.h"
#include "engine/scene/o3d.h"
#include "race_fixture.h"

namespace {

using race_test::RaceFixture;

// Reads a model member from the open archive and parses it. A parse failure is reported with
// EXPECT, since gtest's ASSERT needs a function returning void; the caller still gets a File then,
// possibly without objects, so check that before indexing where it matters.
o3d::File read_o3d(pack& p, const char* member) {
    o3d::File f;
    std::vector<uint8_t> bytes = o3d::read_model_file(member, &p);
    std::string error;
    EXPECT_TRUE(o3d::parse(bytes.data(), bytes.size(), f, &error)) << member << ": " << error;
    return f;
}

// The forward root motion of frames [from, to) of a clip (the body faces -z).
float forward(const o3d::File& f, int from, int to) {
    // Each key's pz is taken as that frame's own step, so the steps are summed, with the sign
    // turned to make forward positive. A range past the last key just stops there, but the file
    // must hold at least one object.
    float d = 0;
    for (int k = from; k < to && k < static_cast<int>(f.objects[0].keys.size()); ++k) d -= f.objects[0].keys[k].pz;
    return d;
}

using HurdlesData = RaceFixture;

// Runs the same checks on both hurdles archives, since each must carry its own full set of
// members. The frame counts are minimums, so a longer clip passes.
TEST_F(HurdlesData, EveryMemberOpensAndTheClipsAreLongEnough) {
    struct clip {
        const char* name;
        int frames;
    };
    const clip clips[] = {{"estatico.o3d", 1}, {"antesala.o3d", 304}, {"correr.o3d", 2},  {"llegada.o3d", 116},
                          {"prep1.o3d", 533},  {"saltov.o3d", 13},    {"trops.o3d", 25},  {"hostiav.o3d", 77},
                          {"tropv.o3d", 1},    {"final1.o3d", 1},     {"final2.o3d", 1},  {"final3.o3d", 1},
                          {"finalv.o3d", 356}, {"finald.o3d", 356},   {"anda.o3d", 31}};
    for (const char* a : {"110v.dat", "400v.dat"}) {
        pack p(a);
        for (const char* m : {"basicos.ini", "topes.o3d", "conos.o3d", "valla.o3d", "vallpaf.o3d", "angulo1.bmp",
                              "barrita.bmp", "barrita2.bmp", "moviola.bmp", "Pause.bmp", "cursor.bmp", "r.bmp",
                              "roja.bmp", "amarilla.bmp"})
            EXPECT_GT(p.member_size(m), 0u) << a << " " << m;
        for (int lane = 1; lane <= 8; ++lane) {
            char name[32];
            // The first letter of the archive picks the path's name: 110v.dat looks for
            // cam100-1.o3d to cam100-8.o3d, 400v.dat for cam400-1.o3d to cam400-8.o3d.
            std::snprintf(name, sizeof name, a[0] == '1' ? "cam100-%d.o3d" : "cam400-%d.o3d", lane);
            EXPECT_GT(p.member_size(name), 0u) << a << " " << name;
        }
        for (const clip& c : clips) {
            const o3d::File f = read_o3d(p, c.name);
            EXPECT_GE(f.key_count, c.frames) << a << " " << c.name;
            // ASSERT rather than EXPECT, because the next line indexes the first object and would
            // read past an empty list.
            ASSERT_FALSE(f.objects.empty());
            EXPECT_EQ(f.objects[0].name, "BASE") << c.name;
        }
        // the clearance covers 0.7 to 0.9 of twelve run steps; the trip and
        // the fall carry the runner out of a hurdle's reach; the idle stays
        const float step = forward(read_o3d(p, "correr.o3d"), 0, 1);
        const float clear = forward(read_o3d(p, "saltov.o3d"), 0, 12);
        EXPECT_GE(clear, 0.7f * 12 * step) << a;
        EXPECT_LE(clear, 0.9f * 12 * step) << a;
        EXPECT_GE(forward(read_o3d(p, "trops.o3d"), 5, 25), 120.0f) << a;
        EXPECT_GE(forward(read_o3d(p, "hostiav.o3d"), 0, 77), 120.0f) << a;
        // The end of 540 lies past the 533 frames required above, so the sum takes in keys beyond
        // that minimum; steps back and forth may cancel, only the net drift is limited.
        EXPECT_NEAR(forward(read_o3d(p, "prep1.o3d"), 0, 540), 0.0f, 1.0f) << a;
        inifile ini("basicos.ini", &p);
        // Only the presence of each key is checked, not its value.
        for (const char* k : {"USE_CPU", "USE_TECLADO", "JUGADORES", "REPLAY", "MAX_VELOCIDAD_TIOS",
                              "MAX_VELOCIDAD_TIAS", "IMPULSO", "VEL_VELOCIMETRO"})
            EXPECT_NE(ini.get_string("BASE", k), nullptr) << a << " " << k;
    }
    pack figures("figurant.dat");
    EXPECT_GT(figures.member_size("variado3.o3d"), 0u);
    pack language("language.dat");
    for (const char* m : {"pant110v.bmp", "pant100v.bmp", "pant400v.bmp"}) EXPECT_GT(language.member_size(m), 0u) << m;
}

// Measures the standing model's bounding box, then checks that the falling clip starts upright and
// ends on its side. The top differs between the archives, 96.7 against 81.4, so the two models
// cannot be swapped.
TEST_F(HurdlesData, TheHurdleStandsFallsAndLiesFlat) {
    struct row {
        const char* archive;
        float top;
    };
    for (const row& r : {row{"110v.dat", 96.7f}, row{"400v.dat", 81.4f}}) {
        pack p(r.archive);
        const o3d::File up = read_o3d(p, "valla.o3d");
        const o3d::File fall = read_o3d(p, "vallpaf.o3d");
        // With exactly one object, the box measured below covers the whole hurdle.
        ASSERT_EQ(up.objects.size(), 1u);
        float lo_y = 1e9f, hi_y = -1e9f, lo_z = 1e9f, hi_z = -1e9f;
        for (const o3d::Vertex& v : up.objects[0].vertices) {
            lo_y = std::min(lo_y, v.y);
            hi_y = std::max(hi_y, v.y);
            lo_z = std::min(lo_z, v.z);
            hi_z = std::max(hi_z, v.z);
        }
        EXPECT_NEAR(hi_y, r.top, 1.0f) << r.archive;
        EXPECT_NEAR(lo_y, -10.0f, 0.01f) << r.archive;
        EXPECT_LT(hi_z - lo_z, 123.0f) << "the bars of neighbouring lanes do not touch";
        // Guards the direct use of key 24 further down, which needs at least 25 keys.
        ASSERT_GE(fall.key_count, 25);
        const o3d::Key& k0 = fall.objects[0].keys[0];
        EXPECT_EQ(k0.qw, 1.0f);
        EXPECT_EQ(k0.qz, 0.0f);
        EXPECT_EQ(k0.px, 0.0f);
        // the last key lies flat: a quarter turn about z, the same from 18 on
        const o3d::Key& last = fall.objects[0].keys.back();
        // For a turn about z alone the angle is 2 * atan2(qz, qw): qz and qw both near 0.7071 give
        // 1.5708. The absolute value accepts a fall to either side.
        EXPECT_NEAR(std::fabs(2 * std::atan2(last.qz, last.qw)), 1.5708f, 0.01f);
        // Exact equality is meant: by key 24 the hurdle must already be in its final pose, so
        // playing on to the last key does not shift it.
        const o3d::Key& k24 = fall.objects[0].keys[24];
        EXPECT_EQ(k24.qz, last.qz);
        EXPECT_EQ(k24.px, last.px);
    }
    // the bars are copied whole onto each other
    pack p("110v.dat");
    EXPECT_EQ(p.member_size("barrita.bmp"), p.member_size("barrita2.bmp"));
}

// Here px and pz are positions along the path, so neighbouring keys are subtracted, unlike the
// per-frame steps that forward sums. At least 498 keys with gaps over 25 make each path longer
// than 497 * 25 = 12425.
TEST_F(HurdlesData, FourHundredPathsAreLongAndEven) {
    pack p("400v.dat");
    for (int lane = 1; lane <= 8; ++lane) {
        char name[32];
        std::snprintf(name, sizeof name, "cam400-%d.o3d", lane);
        const o3d::File f = read_o3d(p, name);
        ASSERT_EQ(f.objects.size(), 1u);
        const std::vector<o3d::Key>& k = f.objects[0].keys;
        EXPECT_GE(k.size(), 498u) << name;
        for (size_t i = 1; i < k.size(); ++i) {
            // The distance is taken on the ground plane, leaving out height. A repeated key would
            // give 0 and fail, so the path never stands still.
            const float d = std::hypot(k[i].px - k[i - 1].px, k[i].pz - k[i - 1].pz);
            EXPECT_GT(d, 25.0f) << name << " key " << i;
        }
    }
}

}  // namespace
