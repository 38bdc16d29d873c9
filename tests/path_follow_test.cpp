// Paths: reading, key wrap, following along closed and open shapes.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/path.h"
#include "tools/kit/stadium.h"
#include "tools/kit/o3d_writer.h"

namespace {

path make(const std::vector<kit::point3>& pts) {
    const std::vector<uint8_t> b = kit::write_o3d(kit::make_path(pts));
    return path("test.o3d", b.data(), b.size());
}

const std::vector<kit::point3> kSquare = {{0, 0, 0}, {100, 0, 0}, {100, 0, 100}, {0, 0, 100}};

}  // namespace

TEST(Path, PointsWrapBothWays) {
    path p = make(kSquare);
    ASSERT_EQ(p.key_count(), 4);
    struct Case { int n; float x, z; };
    for (const Case c : {Case{0, 0, 0}, Case{5, 100, 0}, Case{-5, 0, 100}, Case{-1, 0, 100}, Case{7, 0, 100}}) {
        float x, y, z;
        p.get_point(c.n, &x, &y, &z);
        EXPECT_EQ(x, c.x) << c.n;
        EXPECT_EQ(z, c.z) << c.n;
    }
}

TEST(Path, FollowPassesPlanesThroughTheCurrentKey) {
    path p = make(kSquare);
    EXPECT_EQ(p.follow(-1, 0, 50), 2);  // behind key 0: stays
    EXPECT_EQ(p.current_key(), 0);
    EXPECT_EQ(p.follow(0, 0, -10), 3);  // exactly on the plane counts as past
    EXPECT_EQ(p.current_key(), 1);
    // Far past several keys: one call advances several keys, and wraps.
    EXPECT_EQ(p.follow(-50, 0, 150), 1);
    EXPECT_EQ(p.current_key(), 3);
}

TEST(Path, FollowKeyTestsThePlaneThroughTheNextKey) {
    path p = make(kSquare);
    int key = 0;
    EXPECT_EQ(p.follow_key(&key, 50, 0, 0), 2);  // not yet at key 1
    EXPECT_EQ(key, 0);
    EXPECT_EQ(p.follow_key(&key, 100, 0, 0), 3);
    EXPECT_EQ(key, 1);
    EXPECT_EQ(p.second_look_ahead_key(), 3);
    key = 3;  // closing segment 3 -> 0 wraps to the start
    EXPECT_EQ(p.follow_key(&key, 0, 0, -10), 2);
    EXPECT_EQ(key, 0);
}

TEST(Path, OpenStraightLineAndSetKey) {
    // A lane straight: keys along -x (runners run towards the finish).
    std::vector<kit::point3> line;
    for (int i = 0; i < 5; ++i) line.push_back({-1000.0f * static_cast<float>(i), 0, -4034});
    path p = make(line);
    p.set_key(4);
    EXPECT_EQ(p.look_ahead_key(), 1);
    p.set_key(0);
    EXPECT_EQ(p.follow(-2500, 0, -4034), 0);  // past keys 1 and 2: current 3
    EXPECT_EQ(p.current_key(), 3);
}

TEST(Path, CoincidingKeysAndBadFilesAreBounded) {
    path same = make({{5, 0, 5}, {5, 0, 5}, {5, 0, 5}});
    EXPECT_EQ(same.follow(0, 0, 0), 2);  // every plane passes; stops after one lap
    int key = 0;
    same.follow_key(&key, 0, 0, 0);
    EXPECT_GE(key, 0);
    EXPECT_LT(key, 3);

    o3d::File two = kit::make_path({{0, 0, 0}, {1, 0, 0}});
    two.objects.push_back(two.objects[0]);
    const std::vector<uint8_t> b = kit::write_o3d(two);
    path refused("two.o3d", b.data(), b.size());
    EXPECT_EQ(refused.key_count(), 0);
    float x = 1, y = 1, z = 1;
    refused.get_point(3, &x, &y, &z);
    EXPECT_EQ(x + y + z, 0.0f);
    EXPECT_EQ(refused.follow(1, 2, 3), 0);
    const uint8_t junk[3] = {1, 2, 3};
    path junk_path("junk.o3d", junk, sizeof junk);
    EXPECT_EQ(junk_path.key_count(), 0);
}

// A runner steering at the look-ahead key laps lane 3 of the stadium and stays
// on it, heading along +x on the home straight.
TEST(Path, RunnerLapsALaneOfTheStadium) {
    const std::vector<kit::point3> lane = stadium::lane_path(3);
    path p = make(lane);
    float x, y, z;
    p.get_point(0, &x, &y, &z);
    EXPECT_FLOAT_EQ(z, stadium::lane_z(3));
    float rx = x, rz = z, heading = 1.5707964f;
    const float speed = 30.0f;
    float worst = 0, travelled = 0;
    int laps_keys = 0, last = 0;
    while (travelled < 42000.0f) {
        const int target = p.follow(rx, 0, rz);
        if (p.current_key() < last) ++laps_keys;
        last = p.current_key();
        float tx, ty, tz;
        p.get_point(target, &tx, &ty, &tz);
        // the heading that moves along (sin h, 0, -cos h) towards the target
        heading = std::atan2(tx - rx, -(tz - rz));
        rx += speed * std::sin(heading);
        rz -= speed * std::cos(heading);
        travelled += speed;
        // distance from the lane's centre line: the nearest of the keys' segments
        float best = 1e9f;
        for (size_t i = 0; i < lane.size(); ++i) {
            const kit::point3& a = lane[i];
            const kit::point3& b = lane[(i + 1) % lane.size()];
            const float dx = b.x - a.x, dz = b.z - a.z;
            float t = ((rx - a.x) * dx + (rz - a.z) * dz) / (dx * dx + dz * dz);
            t = std::fmax(0.0f, std::fmin(1.0f, t));
            best = std::fmin(best, std::hypot(rx - a.x - t * dx, rz - a.z - t * dz));
        }
        worst = std::fmax(worst, best);
        if (rx > -3000 && rx < 0 && rz < -3000) {
            EXPECT_NEAR(heading, 1.5707964f, 0.05f);
        }
    }
    EXPECT_EQ(laps_keys, 1);  // one full lap: the current key wrapped once
    EXPECT_LT(worst, stadium::kLaneWidth / 2);  // never leaves its lane
}
