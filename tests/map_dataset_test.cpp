// The generated data set's 3D members, read back through the game's own
// archive, ini and model readers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/files/image.h"
#include "engine/files/inifile.h"
#include "engine/scene/mapfile.h"
#include "engine/scene/o3d.h"
#include "engine/files/pack.h"
#include "platform/files.h"
#include "datakit_util.h"
#include "tools/kit/athlete.h"
#include "tools/kit/stadium.h"

namespace {

// Opens archives of the built data set with the game's own readers and checks that models, maps,
// textures and camera settings agree with the constants in the athlete and stadium kits. The
// geometry tests share one method: they list points in the ground plane with the result expected
// there, then ask ground_at for the topmost face of each venue's interior.map over every point.
// The furniture test instead compares the faces of a model with rectangles that must stay empty.
// Coordinates are x and z on the ground with y as height.
struct SceneData : testutil::BuiltDataSet {
    SceneData() : BuiltDataSet("estadio.dat") {}
};

// The material and height of the topmost face over (x, z) of a map, or ""
// when there is none; upright faces are not ground.
struct ground {
    std::string material;
    // Lower than any real ground, so the first face found always replaces it. A point over no face
    // keeps this height and the empty material, and so fails a check of either.
    float y = -1e30f;
};
// Drops a vertical line through (x, z) and tests it against every face in the map, using
// barycentric weights in the ground plane.
ground ground_at(const mapfile::Data& d, float x, float z) {
    ground g;
    for (const mapfile::Face& f : d.faces) {
        const vertex& a = d.vertices[static_cast<size_t>(f.v[0])];
        const vertex& b = d.vertices[static_cast<size_t>(f.v[1])];
        const vertex& c = d.vertices[static_cast<size_t>(f.v[2])];
        // Twice the signed area of the face seen from above. The sign depends on the winding but
        // cancels in the divisions below, so faces turned either way count.
        const float area = (b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x);
        // An upright face has almost no area from above; skipping it also keeps the divisions away
        // from zero.
        if (std::fabs(area) < 1e-3f) continue;
        // The weights of b and c; a has the rest. With a (0, 0), b (10, 0) and c (0, 10), the area
        // is 100 and the point (2, 3) gives wb 0.2 and wc 0.3, so it lies inside. Heights 0, 10
        // and 20 at the corners would then give y = 0.2 * 10 + 0.3 * 20 = 8.
        const float wb = ((x - a.x) * (c.z - a.z) - (z - a.z) * (c.x - a.x)) / area;
        const float wc = ((b.x - a.x) * (z - a.z) - (b.z - a.z) * (x - a.x)) / area;
        // Points exactly on an edge count as inside, so there is no gap between two faces that
        // share one.
        if (wb < 0 || wc < 0 || wb + wc > 1) continue;
        const float y = a.y + wb * (b.y - a.y) + wc * (c.y - a.y);
        // Strictly higher, so of two faces at the same height the one listed first in the map
        // wins.
        if (y > g.y) g = {d.materials[static_cast<size_t>(f.material)], y};
    }
    return g;
}

o3d::File model(pack& p, const char* member) {
    o3d::File f;
    const std::vector<uint8_t> b = o3d::read_model_file(member, &p);
    // Not an ASSERT, because a fatal assertion can only be used in a function returning void.
    // After a failed parse the caller still gets the file, so callers check its sizes before
    // indexing.
    EXPECT_TRUE(o3d::parse(b.data(), b.size(), f)) << member;
    return f;
}

}  // namespace

TEST_F(SceneData, VenuesHoldTheirMembers) {
    for (const char* archive : {"estadio.dat", "eentrena.dat"}) {
        pack p(archive);
        EXPECT_EQ(model(p, "cupula.o3d").objects.size(), 1u) << archive;
        for (const char* m : {"interior.map", "sombras.map"}) {
            const std::vector<uint8_t> b = o3d::read_model_file(m, &p);
            mapfile::Data d;
            EXPECT_TRUE(mapfile::parse(b.data(), b.size(), d)) << archive << " " << m;
            for (const std::string& name : d.materials) {
                const std::string member = o3d::texture_member(name, nullptr);
                // A material that names no texture member has no picture to load.
                if (member.empty()) continue;
                image_ptr img(p.load_image(member.c_str()));
                EXPECT_TRUE(img) << member;
            }
        }
        inifile cams("camaras.ini", &p);
        EXPECT_FLOAT_EQ(cams.get_float("TV_CAM1", "CORX"), stadium::kFinishX);
        EXPECT_NE(cams.get_float("TV_CAM4", "CORZ"), -1.0f);
    }
}

TEST_F(SceneData, BodiesShareTheSkeletonAndTheHipHeight) {
    for (const char* archive : {"models\\hombre1.dat", "models\\hombre2.dat", "models\\mujer1.dat",
                                "models\\mujer2.dat", "models\\hgordo.dat", "models\\mgorda.dat"}) {
        pack p(archive);
        for (int level = 0; level < 4; ++level) {
            const o3d::File f = model(p, athlete::model_member(level));
            // Fatal, since the loop below indexes the skeleton's names by the model's object count
            // and would run past their end if the model had more.
            ASSERT_EQ(f.objects.size(), athlete::names().size()) << archive;
            for (size_t i = 0; i < f.objects.size(); ++i) EXPECT_EQ(f.objects[i].name, athlete::names()[i]);
            // Compared exactly, with no tolerance: every body at every level must start its first
            // object at the same height, and the clips are held to the same value below.
            EXPECT_EQ(f.objects[0].keys[0].py, athlete::kHipHeight) << archive << " " << level;
            ASSERT_EQ(f.materials.size(), 2u);
            EXPECT_EQ(f.materials[0].texture, "skin1.bmp");
            EXPECT_EQ(f.materials[1].texture, "dorsal.bmp");
        }
        image_ptr skin(p.load_image("skin1.bmp"));
        EXPECT_TRUE(skin);
    }
    pack skins("MODELS\\SKINS.DAT");
    EXPECT_GT(skins.member_size("h01_1.bmp"), 0u);
    EXPECT_GT(skins.member_size("m10_4.bmp"), 0u);
    pack data("data.dat");
    EXPECT_GT(data.member_size("d31.bmp"), 0u);
}

TEST_F(SceneData, ClipsListTheSkeletonInOrder) {
    pack p("100m.dat");
    for (const char* clip : {"estatico.o3d", "correr.o3d"}) {
        const o3d::File f = model(p, clip);
        ASSERT_EQ(f.objects.size(), athlete::names().size());
        // The order matters as well as the set of names: object i of a clip must carry the same
        // name as object i of each body.
        for (size_t i = 0; i < f.objects.size(); ++i) EXPECT_EQ(f.objects[i].name, athlete::names()[i]);
        EXPECT_EQ(f.objects[0].keys[0].py, athlete::kHipHeight) << clip;
        EXPECT_GT(f.key_count, 10) << clip;
    }
}

// The jumps' runway and pit lie on the apron of every athletics venue the
// long jump loads, clear of anything, and the lanes are where the races
// expect them.
TEST_F(SceneData, RunwayAndPitInEveryAthleticsVenue) {
    using namespace stadium;
    const float half = kRunwayWidth / 2;
    struct probe {
        float x, z;
        const char* material;
        float y;
    };
    // Most boundaries are probed a few units to either side, so a surface that is shifted or has
    // the wrong width shows up as the neighbour's material. Kerbs are probed in the middle of
    // their width.
    std::vector<probe> probes = {
        {2500, -5495, "arena.bmp", 0},
        {kPitNearX + 5, kRunwayZ - kPitWidth / 2 + 5, "arena.bmp", 0},
        {kPitFarX - 5, kRunwayZ + kPitWidth / 2 - 5, "arena.bmp", 0},
        {kPitNearX - kKerbWidth / 2, kRunwayZ, "bordillo.bmp", kKerbHeight},
        {kPitFarX + kKerbWidth / 2, kRunwayZ + 100, "bordillo.bmp", kKerbHeight},
        {2500, kRunwayZ - kPitWidth / 2 - kKerbWidth / 2, "bordillo.bmp", kKerbHeight},
        {2014, -5300.438f, "suelo.bmp", 0},  // the board judge's place
        {2500, kRunwayZ - kPitWidth / 2 - kKerbWidth - 5, "suelo.bmp", 0},
        {kPitFarX + kKerbWidth + 5, kRunwayZ, "suelo.bmp", 0},
        {kRunwayStartX - 5, kRunwayZ, "suelo.bmp", 0},
        {0, kRunwayZ + half + 5, "suelo.bmp", 0},
        {kFinishX, lane_z(4), "blanco.bmp", 1},  // the sprints' finish line
        {-3333, -5496, "pista.bmp", 0},          // the triple jump's start
        // the vault runway, its box below it, the apron beyond; the high jump's fan
        {517, 4882, "pista.bmp", kVaultHeight},
        {-3500, 4882, "pista.bmp", kVaultHeight},
        {-3740, 4882, "bordillo.bmp", -kBoxDepth},
        {kBoxBackX - 5, 4882, "suelo.bmp", 0},
        {-4750, 4605, "suelo.bmp", 0},
        {-4750, 5205, "suelo.bmp", 0},
        {5409, 893.6f, "tartan.bmp", 0},
        {3650, -30, "tartan.bmp", 0},
    };
    // Three lines along the vault runway, the outer two 2 units inside its edges, begun 5 units
    // past the box mouth so that no probe falls on the border.
    for (float x = kBoxMouthX + 5; x < kVaultStartX; x += 100)
        for (float dz : {-kVaultWidth / 2 + 2, 0.0f, kVaultWidth / 2 - 2})
            probes.push_back({x, kVaultZ + dz, "pista.bmp", kVaultHeight});
    // nothing on the runway: its whole length, on the centre line and by both edges
    for (float x = kRunwayStartX + 5; x < kPitNearX - kKerbWidth; x += 50)
        for (float dz : {-half + 2, 0.0f, half - 2}) probes.push_back({x, kRunwayZ + dz, "pista.bmp", 0});
    // Literal positions, independent of the kit's constants: they fail if the runway is moved
    // there, while the probes above would move with it.
    for (float x : {0.0f, 2100.0f}) probes.push_back({x, -5495, "pista.bmp", 0});
    for (int lane = 1; lane <= kLanes; ++lane) probes.push_back({0, lane_z(lane), "pista.bmp", 0});
    for (const char* archive : {"eentrena.dat", "estadio.dat", "estadio2.dat", "estadio3.dat", "estadio4.dat",
                                "estadio5.dat", "estadio6.dat", "estadio7.dat", "estadio8.dat", "estadio9.dat"}) {
        SCOPED_TRACE(archive);
        pack p(archive);
        const std::vector<uint8_t> b = o3d::read_model_file("interior.map", &p);
        mapfile::Data d;
        ASSERT_TRUE(mapfile::parse(b.data(), b.size(), d));
        for (const probe& q : probes) {
            // Only the topmost face is reported, so anything lying over the runway changes the
            // material or the height and fails here.
            const ground g = ground_at(d, q.x, q.z);
            EXPECT_EQ(g.material, q.material) << q.x << ", " << q.z;
            EXPECT_NEAR(g.y, q.y, 0.01f) << q.x << ", " << q.z;
        }
        for (const char* member : {"arena.bmp", "bordillo.bmp", "tartan.bmp"}) {
            image_ptr img(p.load_image(member));
            EXPECT_TRUE(img) << member;
        }
    }
}

// The long jump's furniture stands clear of the runway, the pit and its kerb.
TEST_F(SceneData, FurnitureClearOfTheRunwayAndThePit) {
    using namespace stadium;
    pack p("longjump.dat");
    const o3d::File f = model(p, "long678.o3d");
    ASSERT_FALSE(f.objects.empty());
    struct area {
        float x0, z0, x1, z1;
    };
    // Half the pit's width plus the kerb, measured from the centre line to the kerb's outer edge.
    const float kerb = kPitWidth / 2 + kKerbWidth;
    const area keep_clear[2] = {
        {kRunwayStartX, kRunwayZ - kRunwayWidth / 2, kPitNearX, kRunwayZ + kRunwayWidth / 2},
        {kPitNearX - kKerbWidth, kRunwayZ - kerb, kPitFarX + kKerbWidth, kRunwayZ + kerb},
    };
    for (const o3d::Object& o : f.objects) {
        // Vertices are relative to their object, so the position in the first key is added to
        // place them in the venue. The at() calls throw on a missing key or a bad vertex index,
        // which fails the test.
        const o3d::Key& k = o.keys.at(0);
        for (const o3d::Face& fc : o.faces) {
            // Starts inside out, so the first vertex sets both ends of each range.
            float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
            for (int c = 0; c < 3; ++c) {
                const o3d::Vertex& v = o.vertices.at(static_cast<size_t>(fc.v[c]));
                lo[0] = std::fmin(lo[0], v.x + k.px), hi[0] = std::fmax(hi[0], v.x + k.px);
                lo[1] = std::fmin(lo[1], v.z + k.pz), hi[1] = std::fmax(hi[1], v.z + k.pz);
            }
            // Two rectangles overlap only if they do so on both axes. Touching is allowed: a face
            // from x 10 to 12 beside an area ending at 10 fails lo < x1. Height is ignored, so a
            // part hanging over the runway is reported too, and a slanting face is judged by its
            // whole bounding rectangle.
            for (const area& a : keep_clear)
                EXPECT_FALSE(lo[0] < a.x1 && hi[0] > a.x0 && lo[1] < a.z1 && hi[1] > a.z0)
                    << o.name << " x " << lo[0] << ".." << hi[0] << " z " << lo[1] << ".." << hi[1];
        }
    }
}

// The throws' ground is level: under the circles, along the javelin's
// runway (on the track and on the grass beside it) and across each sector
// out past its longest throw, the implements land and lie at height 0.
TEST_F(SceneData, TheThrowsLandOnLevelGround) {
    constexpr float kDeg = 3.14159265f / 180.0f;
    // A heading of 0 points along +x and positive angles turn towards +z. The shot's origin is
    // moved 60 units along its own heading, whose direction is (0.848, 0.530).
    struct sector {
        const char* event;
        float x, z;           // the circle's centre, or the arc's
        float heading, half;  // the middle line and the half angle, radians
        float reach;          // cm
    } sectors[] = {
        {"discus", -6425, -281, 0, 30 * kDeg, 7400},
        {"hammer", -6520, -271, 0, 30 * kDeg, 10000},
        {"shot put", -6270 + 60 * 0.848f, -3215 + 60 * 0.530f, std::atan2(0.530f, 0.848f), 17.46f * kDeg, 2500},
        {"javelin", -9230 + 3300 - 800, 790, 0, 14.48f * kDeg, 10000},
    };
    struct probe {
        const char* event;
        float x, z;
    };
    std::vector<probe> probes;
    // Five rays fan out from one edge of the sector to the other, sampled every 250 cm. The last
    // ring is the last multiple of 250 within reach: 7250 for the discus, 10000 for the hammer.
    for (const sector& s : sectors)
        for (float r = 0; r <= s.reach; r += 250)
            for (float k : {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f}) {
                const float a = s.heading + k * s.half;
                // For the discus at k = 1 and r = 7250 the angle is 30 degrees, which gives x =
                // -6425 + 6279 = -146 and z = -281 + 3625 = 3344.
                probes.push_back({s.event, s.x + r * std::cos(a), s.z + r * std::sin(a)});
            }
    for (float x = -9290; x < -6000; x += 100)  // the runway and the grass either side
        for (float dz : {-350.0f, -150.0f, 0.0f, 150.0f, 350.0f}) probes.push_back({"javelin runway", x, 790 + dz});
    for (const char* archive : {"eentrena.dat", "estadio.dat", "estadio2.dat", "estadio3.dat", "estadio4.dat",
                                "estadio5.dat", "estadio6.dat", "estadio7.dat", "estadio8.dat", "estadio9.dat"}) {
        SCOPED_TRACE(archive);
        pack p(archive);
        const std::vector<uint8_t> b = o3d::read_model_file("interior.map", &p);
        mapfile::Data d;
        ASSERT_TRUE(mapfile::parse(b.data(), b.size(), d));
        for (const probe& q : probes) {
            const ground g = ground_at(d, q.x, q.z);
            // Any material will do, because the sectors cross several surfaces; only a hole in the
            // ground fails here.
            EXPECT_NE(g.material, "") << q.event << " " << q.x << ", " << q.z;
            EXPECT_NEAR(g.y, 0.0f, 0.01f) << q.event << " " << q.x << ", " << q.z << " " << g.material;
        }
    }
}
