// The generated stadium: the races' fixed geometry lies on its track, and
// its scenery fits the MAP format.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/mapfile.h"
#include "tools/kit/map_writer.h"
#include "tools/kit/o3d_writer.h"
#include "tools/kit/stadium.h"

namespace {

// The object and material of the topmost face over (x, z), or "" when none.
std::string surface_at(const o3d::File& f, float x, float z) {
    std::string best;
    float best_y = -1e30f;
    for (const o3d::Object& o : f.objects)
        for (const o3d::Face& fc : o.faces) {
            const o3d::Vertex& a = o.vertices[static_cast<size_t>(fc.v[0])];
            const o3d::Vertex& b = o.vertices[static_cast<size_t>(fc.v[1])];
            const o3d::Vertex& c = o.vertices[static_cast<size_t>(fc.v[2])];
            auto side = [](float px, float pz, const o3d::Vertex& p, const o3d::Vertex& q) {
                return (q.x - p.x) * (pz - p.z) - (q.z - p.z) * (px - p.x);
            };
            const float s0 = side(x, z, a, b), s1 = side(x, z, b, c), s2 = side(x, z, c, a);
            const bool in = (s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0);
            const float y = std::max(a.y, std::max(b.y, c.y));
            if (in && y > best_y && std::fabs(s0) + std::fabs(s1) + std::fabs(s2) > 0) {
                best_y = y;
                best = o.name + "/" + f.materials[static_cast<size_t>(fc.material)].texture;
            }
        }
    return best;
}

// How many faces that are not upright lie over (x, z).
int layers_at(const o3d::File& f, float x, float z) {
    int n = 0;
    for (const o3d::Object& o : f.objects)
        for (const o3d::Face& fc : o.faces) {
            const o3d::Vertex& a = o.vertices[static_cast<size_t>(fc.v[0])];
            const o3d::Vertex& b = o.vertices[static_cast<size_t>(fc.v[1])];
            const o3d::Vertex& c = o.vertices[static_cast<size_t>(fc.v[2])];
            const float area = (b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x);
            if (std::fabs(area) < 1e-3f) continue;
            const float wb = ((x - a.x) * (c.z - a.z) - (z - a.z) * (c.x - a.x)) / area;
            const float wc = ((b.x - a.x) * (z - a.z) - (b.z - a.z) * (x - a.x)) / area;
            if (wb >= 0 && wc >= 0 && wb + wc <= 1) ++n;
        }
    return n;
}

}  // namespace

TEST(Stadium, RaceGeometryLiesOnTheTrack) {
    const o3d::File f = stadium::interior();
    struct Case { float x, z; const char* what; };
    std::vector<Case> cases;
    for (int lane = 1; lane <= 8; ++lane) {
        cases.push_back({stadium::kFinishX - 100, stadium::lane_z(lane), "PISTA/pista.bmp"});
        cases.push_back({-1500, stadium::lane_z(lane), "PISTA/pista.bmp"});
        cases.push_back({-8727, stadium::lane_z(lane), "RECTA/pista.bmp"});  // 110 m start
        cases.push_back({-7755, stadium::lane_z(lane), "RECTA/pista.bmp"});  // 100 m blocks
        // the back straight and the bends, on the lane's centre radius
        const float r = stadium::kInnerEdge + stadium::kLaneWidth * (static_cast<float>(lane) - 0.5f);
        cases.push_back({-1500, stadium::kAxisZ + r, "PISTA/pista.bmp"});
        cases.push_back({stadium::kEastX + r * 0.7071f, stadium::kAxisZ + r * 0.7071f, "PISTA/pista.bmp"});
        cases.push_back({stadium::kWestX - r, stadium::kAxisZ, "PISTA/pista.bmp"});
    }
    cases.push_back({stadium::kFinishX, stadium::lane_z(4), "META/blanco.bmp"});
    cases.push_back({-1500, stadium::kAxisZ, "CESPED/cesped.bmp"});
    cases.push_back({stadium::kEastX + 3000, stadium::kAxisZ - 1000, "CESPED/cesped.bmp"});  // beside the high jump fan
    cases.push_back({-1500, stadium::kAxisZ - 5500, "SUELO/suelo.bmp"});
    cases.push_back({-1500, stadium::kAxisZ - 8000, "GRADAS/grada.bmp"});
    // the jumps' runway and pit on the apron; the board judge stands on the apron
    cases.push_back({0, stadium::kRunwayZ, "PASILLO/pista.bmp"});
    cases.push_back({2100, stadium::kRunwayZ + 50, "PASILLO/pista.bmp"});
    cases.push_back({2500, stadium::kRunwayZ - 120, "FOSO/arena.bmp"});
    cases.push_back({stadium::kPitNearX - 5, stadium::kRunwayZ, "BORDILLO/bordillo.bmp"});
    cases.push_back({2014, -5300.438f, "SUELO/suelo.bmp"});
    cases.push_back({stadium::kRunwayStartX - 10, stadium::kRunwayZ, "SUELO/suelo.bmp"});
    // the vault runway and its box on the back straight's apron, the fan in the infield
    cases.push_back({517, stadium::kVaultZ, "PASILLO2/pista.bmp"});
    cases.push_back({-3500, stadium::kVaultZ + 55, "PASILLO2/pista.bmp"});
    cases.push_back({-3740, stadium::kVaultZ, "CAJETIN/bordillo.bmp"});
    cases.push_back({-3740, stadium::kVaultZ + 45, "PASILLO2/pista.bmp"});
    cases.push_back({stadium::kBoxBackX - 10, stadium::kVaultZ, "SUELO/suelo.bmp"});
    cases.push_back({-4214, 4905, "SUELO/suelo.bmp"});  // under the mat
    cases.push_back({stadium::kVaultStartX + 10, stadium::kVaultZ, "SUELO/suelo.bmp"});
    cases.push_back({0, stadium::kVaultZ + stadium::kVaultWidth / 2 + 5, "SUELO/suelo.bmp"});
    cases.push_back({5409, 893.6f, "ABANICO/tartan.bmp"});
    cases.push_back({3650, -30, "ABANICO/tartan.bmp"});
    cases.push_back({stadium::kFanX0 - 10, 0, "CESPED/cesped.bmp"});
    for (const Case& c : cases) EXPECT_EQ(surface_at(f, c.x, c.z), c.what) << c.x << ", " << c.z;
}

// Cutting the runway and the pit into the apron leaves no hole and no
// overlap: every point round them has exactly one ground face over it.
// The same round the vault runway and its box, and over the high jump's fan.
TEST(Stadium, GroundRoundTheRunwayIsOneLayer) {
    const o3d::File f = stadium::interior();
    struct area {
        const char* name;
        float x0, x1, dx, z0, z1, dz;
    };
    const area areas[] = {
        {"runway and pit", stadium::kRunwayStartX - 300.3f, stadium::kPitFarX + 300, 37.1f,
         stadium::kRunwayZ - 250.7f, stadium::kRunwayZ + 250, 6.9f},
        {"vault runway", stadium::kBoxBackX - 300.3f, stadium::kVaultStartX + 300, 41.3f, stadium::kVaultZ - 150.7f,
         stadium::kVaultZ + 150, 6.1f},
        {"high jump fan", stadium::kFanX0 - 200.3f, stadium::kFanX1 + 100, 47.7f, stadium::kFanZ0 - 200.7f,
         stadium::kFanZ1 + 200, 43.1f},
    };
    for (const area& a : areas) {
        SCOPED_TRACE(a.name);
        int points = 0;
        for (float x = a.x0; x < a.x1; x += a.dx)
            for (float z = a.z0; z < a.z1; z += a.dz) {
                ++points;
                ASSERT_EQ(layers_at(f, x, z), 1) << x << ", " << z;
            }
        EXPECT_GT(points, 2000);
    }
}

TEST(Stadium, ScenerySuitsTheMapFormat) {
    const o3d::File f = stadium::interior();
    mapfile::Data d;
    ASSERT_TRUE(mapfile::build(f, 100, kit::bake_game_light, d));
    EXPECT_LT(d.vertices.size(), 32767u);
    EXPECT_LT(d.faces.size(), 32767u);
    EXPECT_GT(d.cells.size(), 20u);
    EXPECT_LT(d.cells.size(), static_cast<size_t>(mapfile::kMaxCells));
    for (const mapfile::Cell& c : d.cells)
        if (c.leaf()) {
            EXPECT_LE(c.faces.size(), 400u);
        }
    // every material name fits an 8.3 member name
    for (const auto& m : f.materials) EXPECT_TRUE(kit::valid_texture_name(m.texture)) << m.texture;
    for (const auto& t : stadium::textures()) EXPECT_TRUE(kit::valid_texture_name(t.name)) << t.name;
    const std::vector<uint8_t> bytes = kit::write_map(d);
    mapfile::Data back;
    EXPECT_TRUE(mapfile::parse(bytes.data(), bytes.size(), back));
    // the dome and the shadows are valid O3D files
    for (const o3d::File& g : {stadium::dome(), stadium::shadows()}) {
        const auto b = kit::write_o3d(g);
        o3d::File r;
        EXPECT_TRUE(o3d::parse(b.data(), b.size(), r));
        EXPECT_GT(r.objects[0].faces.size(), 0u);
    }
}
