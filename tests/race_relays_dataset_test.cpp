// The relays' members in the generated data set, one table: every member
// opens in both archives, the clips are long enough for the frames the race
// waits on, the start and the lane paths are the 400 m's, the handed-over
// runner comes to a stand, the take-over run starts from a stand and moves
// forward, the pictures have their sizes, and the tutorial says what the
// player does.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/files/image.h"
#include "engine/files/inifile.h"
#include "engine/files/pack.h"
#include "engine/scene/o3d.h"
#include "events/races/race_state.h"
#include "race_fixture.h"
#include "tools/kit/race_props.h"
#include "tools/kit/stadium.h"

namespace {

using race_test::RaceFixture;
using RelayData = RaceFixture;

o3d::File read_o3d(pack& p, const char* member) {
    o3d::File f;
    std::vector<uint8_t> bytes = o3d::read_model_file(member, &p);
    std::string error;
    EXPECT_TRUE(o3d::parse(bytes.data(), bytes.size(), f, &error)) << member << ": " << error;
    return f;
}

std::vector<uint8_t> member_bytes(pack& p, const char* member) {
    size_t n = 0;
    uint8_t* b = p.load(member, &n);
    std::vector<uint8_t> out(b, b + n);
    std::free(b);
    return out;
}

// Forward root motion of frames [from, to) (forward is local -z).
float forward(const o3d::File& f, int from, int to) {
    float d = 0;
    for (int k = from; k < to && k < static_cast<int>(f.objects[0].keys.size()); ++k) d -= f.objects[0].keys[k].pz;
    return d;
}

TEST_F(RelayData, MembersClipsPathsAndPictures) {
    struct clip_row {
        const char* clip;
        int frames;
    };
    const clip_row clips[] = {{"estatico.o3d", 1},   {"antesala.o3d", 304}, {"correr.o3d", 2},
                              {"llegada.o3d", 116},  {"prep1.o3d", 273},    {"relevoda.o3d", 218},
                              {"antesal2.o3d", 1},   {"finalv.o3d", 356},   {"finald.o3d", 356},
                              {"relevoco.o3d", 191}, {"anda.o3d", 31}};
    struct picture_row {
        const char* name;
        int min_w, max_w, min_h, max_h;
    };
    const picture_row pictures[] = {{"icorel.bmp", 60, 80, 40, 56}, {"angulo1.bmp", 1, 640, 1, 480},
                                    {"moviola.bmp", 1, 640, 1, 480}, {"Pause.bmp", 1, 640, 1, 480},
                                    {"cursor.bmp", 1, 64, 1, 64},    {"r.bmp", 1, 640, 1, 480},
                                    {"roja.bmp", 1, 640, 1, 480},    {"amarilla.bmp", 1, 640, 1, 480}};
    pack sprint("400m.dat");
    for (const char* archive : {"rel100.dat", "rel400.dat"}) {
        SCOPED_TRACE(archive);
        pack p(archive);
        for (const char* m : {"basicos.ini", "testigo.o3d", "topes.o3d", "barrita.bmp", "barrita2.bmp"})
            EXPECT_GT(p.member_size(m), 0u) << m;
        inifile ini("basicos.ini", &p);
        for (const char* k : {"USE_CPU", "USE_TECLADO", "JUGADORES", "REPLAY", "MAX_VELOCIDAD_TIOS",
                              "MAX_VELOCIDAD_TIAS", "IMPULSO", "VEL_VELOCIMETRO"})
            EXPECT_NE(ini.get_string("BASE", k), nullptr) << k;
        for (const clip_row& r : clips) {
            const o3d::File f = read_o3d(p, r.clip);
            EXPECT_GE(f.key_count, r.frames) << r.clip;
            ASSERT_FALSE(f.objects.empty()) << r.clip;
            EXPECT_EQ(f.objects[0].name, "BASE") << r.clip;
        }
        // the start is the sprint's: a drive of more than 60 units
        EXPECT_GT(forward(read_o3d(p, "antesala.o3d"), 269, 303), 60.0f);
        // the runner who handed over slows to a stand by 217, 8 to 12 m in all
        const o3d::File out = read_o3d(p, "relevoda.o3d");
        EXPECT_NEAR(forward(out, 210, 218), 0.0f, 0.5f);
        EXPECT_GT(forward(out, 0, 218), 800.0f);
        EXPECT_LT(forward(out, 0, 218), 1200.0f);
        // the waiting runner stands still to 120, then runs forward into row 2's step
        const o3d::File take = read_o3d(p, "relevoco.o3d");
        EXPECT_NEAR(forward(take, 0, 120), 0.0f, 0.5f);
        EXPECT_GT(forward(take, 120, 156), 10.0f);
        EXPECT_GT(forward(take, 156, 191), 10.0f);
        EXPECT_GT(forward(take, 185, 191), forward(take, 156, 162)) << "accelerating";
        // the lane paths are the 400 m's, byte for byte
        for (int lane = 1; lane <= kRunners; ++lane) {
            char name[32];
            std::snprintf(name, sizeof name, "cam400-%d.o3d", lane);
            EXPECT_EQ(member_bytes(p, name), member_bytes(sprint, name)) << name;
        }
        // the bars are one size; the pictures have theirs
        image16* full = p.load_image("barrita.bmp");
        image16* bar = p.load_image("barrita2.bmp");
        ASSERT_NE(full, nullptr);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(full->width, bar->width);
        EXPECT_EQ(full->height, bar->height);
        std::free(full);
        std::free(bar);
        for (const picture_row& r : pictures) {
            image16* img = p.load_image(r.name);
            ASSERT_NE(img, nullptr) << r.name;
            EXPECT_GE(img->width, r.min_w) << r.name;
            EXPECT_LE(img->width, r.max_w) << r.name;
            EXPECT_GE(img->height, r.min_h) << r.name;
            EXPECT_LE(img->height, r.max_h) << r.name;
            std::free(img);
        }
    }
    // the 4x400's caps are lower than the 4x100's
    pack short_relay("rel100.dat"), long_relay("rel400.dat");
    inifile a("basicos.ini", &short_relay), b("basicos.ini", &long_relay);
    EXPECT_LT(b.get_float("BASE", "MAX_VELOCIDAD_TIOS"), a.get_float("BASE", "MAX_VELOCIDAD_TIOS"));
    EXPECT_LT(b.get_float("BASE", "MAX_VELOCIDAD_TIAS"), a.get_float("BASE", "MAX_VELOCIDAD_TIAS"));
    // the officials by the track
    pack figures("figurant.dat");
    EXPECT_GT(figures.member_size("variado3.o3d"), 0u);
    // the tutorial says to hold the exchange control until the baton has passed
    pack data("data.dat");
    inifile tut("spatut.ini", &data);
    const int n = tut.get_int("RELEVOS", "NUM");
    ASSERT_GT(n, 0);
    std::string all;
    for (int i = 1; i <= n; ++i) {
        const char* t = tut.get_string("RELEVOS", ("texto" + std::to_string(i)).c_str());
        ASSERT_NE(t, nullptr) << i;
        all += t;
        all += ' ';
    }
    for (const char* words : {"K y L", "mant", "Arriba", "derecho", "testigo", "hasta que"})
        EXPECT_NE(all.find(words), std::string::npos) << words << " in: " << all;
}

// The 4x100's waiting points: the kit's walk on its lane paths is the race's
// walk on the data set's paths, and every point lies inside a painted zone
// (yellow paint behind it and ahead of it along the lane, within the zone's
// 20 m and 10 m) of the track every athletics venue shares.
TEST_F(RelayData, WaitingPointsLieInsideThePaintedZones) {
    pack p("rel100.dat");
    const o3d::File track = stadium::interior();
    const o3d::Object* zones = nullptr;
    for (const o3d::Object& o : track.objects)
        if (o.name == "RELEVOS") zones = &o;
    ASSERT_NE(zones, nullptr);
    for (int lane = 1; lane <= kRunners; ++lane) {
        char name[32];
        std::snprintf(name, sizeof name, "cam400-%d.o3d", lane);
        const o3d::File path = read_o3d(p, name);
        ASSERT_EQ(path.objects.size(), 1u);
        const std::vector<o3d::Key>& keys = path.objects[0].keys;
        for (int leg = 1; leg <= 3; ++leg) {
            SCOPED_TRACE("lane " + std::to_string(lane) + " leg " + std::to_string(leg));
            // the race's walk on the member's keys
            float x = keys[0].px, z = keys[0].pz;
            size_t k = 0;
            for (int n = 0; n < 400 * leg; ++n) {
                const o3d::Key &a = keys[k], &b = keys[k + 1];
                float tx = a.px, tz = a.pz;
                if ((a.px - x) * (b.px - a.px) + (a.pz - z) * (b.pz - a.pz) <= 0) {
                    tx = b.px;
                    tz = b.pz;
                    ++k;
                }
                const float dx = tx - x, dz = tz - z, len = std::sqrt(dx * dx + dz * dz);
                if (len > 0) {
                    x += 25.0f * dx / len;
                    z += 25.0f * dz / len;
                }
            }
            float dir_x = 0, dir_z = 0;
            const kit::point3 w = race_props::relay_waiting_point(lane, leg, &dir_x, &dir_z);
            EXPECT_NEAR(w.x, x, 1.0f);
            EXPECT_NEAR(w.z, z, 1.0f);
            // yellow paint on both sides of the point along the lane, flush with the track
            // (on the bends the zone's ends lie off the straight line: a
            // vertex counts when it lies in this lane, by the lane's path)
            auto in_lane = [&](float vx, float vz) {
                for (size_t i = 0; i + 1 < keys.size(); ++i) {
                    const float ax = keys[i].px, az = keys[i].pz, dx = keys[i + 1].px - ax, dz = keys[i + 1].pz - az;
                    const float l2 = dx * dx + dz * dz;
                    if (l2 <= 0) continue;
                    float t = ((vx - ax) * dx + (vz - az) * dz) / l2;
                    t = t < 0 ? 0 : (t > 1 ? 1 : t);
                    if (std::hypot(vx - ax - t * dx, vz - az - t * dz) < 62.0f) return true;
                }
                return false;
            };
            bool behind = false, ahead = false;
            for (const o3d::Vertex& v : zones->vertices) {
                const float rx = v.x - w.x, rz = v.z - w.z, d = std::hypot(rx, rz);
                const float along = rx * dir_x + rz * dir_z;
                if (d < 700.0f || d > 2600.0f || std::fabs(v.y - 1.0f) > 0.01f) continue;
                if ((behind || along > 0) && (ahead || along < 0)) continue;
                if (!in_lane(v.x, v.z)) continue;
                behind |= along < 0 && d > 1500.0f;
                ahead |= along > 0 && d < 1400.0f;
            }
            EXPECT_TRUE(behind) << "the zone's start 20 m before";
            EXPECT_TRUE(ahead) << "its end 10 m after";
        }
    }
    // every athletics venue has the paint and the same track
    pack first("estadio.dat");
    const uint32_t map_size = first.member_size("interior.map");
    for (const char* venue : {"eentrena.dat", "estadio.dat", "estadio2.dat", "estadio3.dat", "estadio4.dat",
                              "estadio5.dat", "estadio6.dat", "estadio7.dat", "estadio8.dat", "estadio9.dat"}) {
        pack v(venue);
        EXPECT_GT(v.member_size("amarillo.bmp"), 0u) << venue;
        EXPECT_EQ(v.member_size("interior.map"), map_size) << venue;
    }
}

}  // namespace
