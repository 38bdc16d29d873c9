// The distance races' members in the generated data set, one table over the
// four archives: every member the races open, the clips long enough for the
// frames the race waits on, the set pose standing still, the two bar
// pictures of one size, and the steeplechase's barrier and its clips.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <string>
#include <vector>

#include "engine/files/image.h"
#include "engine/files/pack.h"
#include "engine/scene/o3d.h"
#include "race_fixture.h"

namespace {

using DistanceData = race_test::RaceFixture;

o3d::File read_o3d(pack& p, const char* member) {
    o3d::File f;
    std::vector<uint8_t> bytes = o3d::read_model_file(member, &p);
    std::string error;
    EXPECT_TRUE(o3d::parse(bytes.data(), bytes.size(), f, &error)) << member << ": " << error;
    return f;
}

// The width and height of a BMP member.
std::pair<int, int> bmp_size(pack& p, const char* member) {
    image16* img = p.load_image(member);
    const std::pair<int, int> wh{img ? img->width : 0, img ? img->height : 0};
    std::free(img);
    return wh;
}

TEST_F(DistanceData, EveryArchiveHoldsItsMembersClipsAndBars) {
    struct archive {
        const char* name;
        const char* paths;
        bool barriers;
    } const archives[] = {{"800m.dat", "cam800-%d.o3d", false},
                          {"1500m.dat", "ca1500-%d.o3d", false},
                          {"3000mo.dat", "ca3000-%d.o3d", true},
                          {"5000m.dat", "ca5000-%d.o3d", false}};
    struct clip {
        const char* name;
        int frames;  // at least
    } const clips[] = {{"estatico.o3d", 1}, {"antesala.o3d", 158}, {"correr.o3d", 2},   {"llegada.o3d", 116},
                       {"prep1.o3d", 2},    {"correr2.o3d", 2},    {"final1.o3d", 1},   {"final2.o3d", 1},
                       {"final3.o3d", 1},   {"finalv.o3d", 2},     {"finald.o3d", 2},   {"anda.o3d", 2}};
    for (const archive& a : archives) {
        SCOPED_TRACE(a.name);
        pack p(a.name);
        for (const char* m : {"basicos.ini", "bbarra.bmp", "bnegro.bmp", "britmo.bmp", "bresis.bmp", "bveloc.bmp",
                              "angulo1.bmp", "barrita.bmp", "barrita2.bmp", "moviola.bmp", "Pause.bmp", "cursor.bmp",
                              "r.bmp"})
            EXPECT_GT(p.member_size(m), 0u) << m;
        for (int lane = 1; lane <= 8; ++lane) {
            char name[32];
            std::snprintf(name, sizeof name, a.paths, lane);
            EXPECT_GT(p.member_size(name), 0u) << name;
        }
        for (const clip& c : clips) {
            const o3d::File f = read_o3d(p, c.name);
            ASSERT_FALSE(f.objects.empty()) << c.name;
            EXPECT_EQ(f.objects[0].name, "BASE") << c.name;
            EXPECT_GE(f.key_count, c.frames) << c.name;
        }
        // the set pose stands: no net root motion
        const o3d::File set = read_o3d(p, "prep1.o3d");
        float dx = 0, dz = 0;
        for (const o3d::Key& k : set.objects[0].keys) dx += k.px, dz += k.pz;
        EXPECT_NEAR(dx, 0.0f, 1.0f);
        EXPECT_NEAR(dz, 0.0f, 1.0f);
        // the empty bar is drawn over the full one: one size
        const auto full = bmp_size(p, "bbarra.bmp"), dark = bmp_size(p, "bnegro.bmp");
        EXPECT_GT(full.first, 0);
        EXPECT_EQ(full, dark);
        EXPECT_EQ(p.member_size("obstacul.o3d") > 0, a.barriers);
        EXPECT_EQ(p.member_size("saltoo.o3d") > 0, a.barriers);
        EXPECT_EQ(p.member_size("hostiao.o3d") > 0, a.barriers);
    }
    pack figures("figurant.dat");
    for (const char* m : {"variado4.o3d", "variado5.o3d", "puconos.o3d"}) EXPECT_GT(figures.member_size(m), 0u) << m;
}

// The barrier: its beam's top 81.4 above the model's origin (placed at
// y 10: 91.4 over the track), about 640 long along x, the feet at -10, and
// symmetric front to back. The jump moves forward over its frames, the
// fall lasts past the frame the race gets the runner up at (114).
TEST_F(DistanceData, SteeplechaseBarrierAndItsClips) {
    pack p("3000mo.dat");
    const o3d::File barrier = read_o3d(p, "obstacul.o3d");
    ASSERT_FALSE(barrier.objects.empty());
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
    for (const o3d::Object& o : barrier.objects)
        for (const o3d::Vertex& v : o.vertices) {
            const float c[3] = {v.x, v.y, v.z};
            for (int i = 0; i < 3; ++i) lo[i] = std::fmin(lo[i], c[i]), hi[i] = std::fmax(hi[i], c[i]);
        }
    EXPECT_NEAR(hi[1], 81.4f, 1.0f) << "the beam's top";
    EXPECT_NEAR(lo[1], -10.0f, 1.0f) << "the feet";
    EXPECT_NEAR(hi[0] - lo[0], 640.0f, 40.0f) << "the length";
    EXPECT_NEAR(hi[0] + lo[0], 0.0f, 2.0f) << "centred along x";
    EXPECT_NEAR(hi[2] + lo[2], 0.0f, 2.0f) << "symmetric front to back";

    const o3d::File jump = read_o3d(p, "saltoo.o3d"), fall = read_o3d(p, "hostiao.o3d");
    ASSERT_GE(jump.key_count, 13);
    ASSERT_GE(fall.key_count, 115);
    auto forward = [](const o3d::File& f, int from, int to) {
        float d = 0;
        for (int k = from; k < to && k < static_cast<int>(f.objects[0].keys.size()); ++k) d -= f.objects[0].keys[k].pz;
        return d;
    };
    EXPECT_GT(forward(jump, 0, 12), 100.0f) << "over the beam in the twelve frames of the jump";
    EXPECT_GT(forward(fall, 0, 115), 0.0f) << "the fall goes on past the barrier";
}

}  // namespace
