#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/camera.h"
#include "engine/scene/pipeline.h"
#include "engine/core/sys.h"

namespace {

constexpr float kPi = 3.14159265f;

// World position of a view-space point: the view matrix is a rotation, so its
// inverse is its transpose.
void view_to_world(const camera& c, const float* v, float* w) {
    for (int i = 0; i < 3; ++i) w[i] = (&c.x)[i] + v[0] * c.view[i * 4] + v[1] * c.view[i * 4 + 1] + v[2] * c.view[i * 4 + 2];
}

void world_to_view(const camera& c, const float* w, float* v) {
    const float d[3] = {w[0] - c.x, w[1] - c.y, w[2] - c.z};
    for (int j = 0; j < 3; ++j) v[j] = d[0] * c.view[j] + d[1] * c.view[4 + j] + d[2] * c.view[8 + j];
}

}  // namespace

TEST(Camera, ProjectionConstants) {
    camera c(640, 480);
    EXPECT_NEAR(c.focal, 320.0f / std::tan(0.5235987f), 1e-3f);
    EXPECT_NEAR(c.focal, 554.256f, 1e-2f);
    EXPECT_FLOAT_EQ(c.frustum_dist, 425.6f);
    EXPECT_EQ(c.dirty, 1);
    camera odd(321, 200);  // the half width is an integer division
    EXPECT_NEAR(odd.focal, 160.0f / std::tan(0.5235987f), 1e-3f);
    // A zero-sized display keeps the planes finite.
    camera none(0, 0);
    for (auto& p : none.view_planes)
        for (float e : p) EXPECT_TRUE(std::isfinite(e));
}

TEST(Camera, LookAtAndMoveForward) {
    const struct { float target[3], factor, start_yaw, yaw, pitch; } cases[] = {
        {{0, 0, 100}, 1.0f, 0, 0, 0},
        {{100, 0, 0}, 1.0f, 0, -kPi / 2, 0},
        {{-100, 0, 0}, 1.0f, 0, kPi / 2, 0},
        {{0, 100, 100}, 1.0f, 0, 0, kPi / 4},
        {{0, -100, 0}, 1.0f, 0, 0, -kPi / 2},  // straight down: atan2 of a zero horizontal
        {{std::sin(3.0f), 0, std::cos(3.0f)}, 0.5f, 3.0f, 0.0f, 0},  // -3 from 3: no wrapping
    };
    for (const auto& k : cases) {
        camera c(640, 480);
        c.yaw = k.start_yaw;
        c.dirty = 0;
        c.look_at(k.target[0], k.target[1], k.target[2], k.factor);
        EXPECT_NEAR(c.yaw, k.yaw, 1e-5f);
        EXPECT_NEAR(c.pitch, k.pitch, 1e-5f);
        EXPECT_EQ(c.dirty, 1);
    }

    const struct { float pitch, yaw, d, expect[3]; } moves[] = {
        {0, 0, 100, {100 * std::cos(1.57f), 0, 100 * std::sin(1.57f)}},  // along +z
        {0, -kPi / 2, 100, {100, 0, 0}},                                   // along +x
        {kPi / 2, 0, 100, {0, 100, 0}},                                    // up
    };
    for (const auto& m : moves) {
        camera c(640, 480);
        c.set_angles(m.pitch, m.yaw, 0);
        c.move_forward(m.d);
        EXPECT_NEAR(c.x, m.expect[0], 0.1f);
        EXPECT_NEAR(c.y, m.expect[1], 0.1f);
        EXPECT_NEAR(c.z, m.expect[2], 0.1f);
    }
}

TEST(Camera, ViewMatrixForPlacements) {
    // After look_at, the target lies straight ahead at its distance, "up" stays
    // up, and the forward vector points at the target.
    const struct { float pos[3], target[3]; } cases[] = {
        {{0, 0, 0}, {0, 0, 500}},
        {{0, 0, 0}, {500, 0, 0}},
        {{2273, 300, -3000}, {2273, 0, -3911}},
        {{-500, 1200, 800}, {100, 0, -400}},
    };
    for (const auto& k : cases) {
        camera c(640, 480);
        c.set_pos(k.pos[0], k.pos[1], k.pos[2]);
        c.look_at(k.target[0], k.target[1], k.target[2], 1.0f);
        c.update();
        EXPECT_EQ(c.dirty, 0);
        const float d[3] = {k.target[0] - k.pos[0], k.target[1] - k.pos[1], k.target[2] - k.pos[2]};
        const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        float v[3];
        world_to_view(c, k.target, v);
        EXPECT_NEAR(v[0], 0, 1e-2f);
        EXPECT_NEAR(v[1], 0, 1e-2f);
        EXPECT_NEAR(v[2], len, 1e-2f);
        EXPECT_NEAR(c.forward_x, d[0] / len, 1e-5f);
        EXPECT_NEAR(c.forward_y, d[1] / len, 1e-5f);
        EXPECT_NEAR(c.forward_z, d[2] / len, 1e-5f);
        // A point above the target appears above it (view y > 0).
        const float above[3] = {k.target[0], k.target[1] + 10, k.target[2]};
        world_to_view(c, above, v);
        EXPECT_GT(v[1], 0);
    }
    // Left-handed: looking along +x, the world's -z is on the right.
    camera c(640, 480);
    c.look_at(100, 0, 0, 1.0f);
    c.update();
    const float right[3] = {100, 0, -10};
    float v[3];
    world_to_view(c, right, v);
    EXPECT_NEAR(v[0], 10, 1e-4f);
    EXPECT_NEAR(v[2], 100, 1e-4f);
}

TEST(Camera, CullingPlanes) {
    // For each placement, view-space test points: in front, behind, and just
    // inside / just outside each of the four side planes, at 1000 cm.
    // Edges at z = 1000: x = -+1000 * 320 / 425.6 (751.9, 750.7), y = 1000 * 240 / 425.6 (563.9, 562.7).
    const struct { const char* what; float v[3]; int visible; } points[] = {
        {"ahead", {0, 0, 1000}, 1},
        {"behind", {0, 0, -100}, 0},
        {"at the eye: every plane passes through it", {0, 0, 0}, 1},
        {"inside left", {-740, 0, 1000}, 1},
        {"outside left", {-760, 0, 1000}, 0},
        {"inside right", {740, 0, 1000}, 1},
        {"outside right", {760, 0, 1000}, 0},
        {"inside top", {0, 550, 1000}, 1},
        {"outside top", {0, 580, 1000}, 0},
        {"inside bottom", {0, -550, 1000}, 1},
        {"outside bottom", {0, -580, 1000}, 0},
    };
    const struct { float pos[3], target[3]; } placements[] = {
        {{0, 0, 0}, {0, 0, 100}},
        {{1000, 200, -500}, {-300, 0, 400}},
        {{0, 5000, 0}, {10, 0, 10}},  // almost straight down
    };
    for (const auto& pl : placements) {
        camera c(640, 480);
        c.set_pos(pl.pos[0], pl.pos[1], pl.pos[2]);
        c.look_at(pl.target[0], pl.target[1], pl.target[2], 1.0f);
        c.update();
        for (const auto& p : points) {
            float w[3];
            view_to_world(c, p.v, w);
            EXPECT_EQ(c.sphere_visible(w[0], w[1], w[2], 0.0f), p.visible) << p.what;
            const float box[6] = {w[0] - 0.01f, w[1] - 0.01f, w[2] - 0.01f, w[0] + 0.01f, w[1] + 0.01f, w[2] + 0.01f};
            EXPECT_EQ(c.box_visible(box), p.visible) << p.what;
        }
        // A sphere outside the left plane but reaching over it is visible.
        const float near_left[3] = {-800, 0, 1000};
        float w[3];
        view_to_world(c, near_left, w);
        EXPECT_EQ(c.sphere_visible(w[0], w[1], w[2], 10.0f), 0);
        EXPECT_EQ(c.sphere_visible(w[0], w[1], w[2], 100.0f), 1);
    }
}

TEST(Camera, BoxesAndTheFarDistance) {
    camera c(640, 480);
    c.update();
    const float straddling_left[6] = {-1000, -10, 900, -500, 10, 1100};
    const float outside_left[6] = {-2000, -10, 900, -900, 10, 1100};
    const float far_box[6] = {-10, -10, 70000, 10, 10, 70100};
    EXPECT_EQ(c.box_visible(straddling_left), 1);
    EXPECT_EQ(c.box_visible(outside_left), 0);
    EXPECT_EQ(c.sphere_visible(0, 0, 70050, 50), 1);

    // Beyond the far distance is culled only while the first pipeline's fog is on.
    pipeline* saved = g_pipeline1;
    pipeline p(nullptr, 640, 480, c);
    g_pipeline1 = &p;
    EXPECT_EQ(c.box_visible(far_box), 1);
    p.set_fog(1000, 65535, 0xC0C0C0);
    EXPECT_EQ(c.box_visible(far_box), 0);
    EXPECT_EQ(c.sphere_visible(0, 0, 70050, 50), 0);
    EXPECT_EQ(c.sphere_visible(0, 0, 65500, 50), 1);  // its nearest point is within
    const float reaching[6] = {-10, -10, 60000, 10, 10, 70100};
    EXPECT_EQ(c.box_visible(reaching), 1);
    c.far_dist = 100000;
    EXPECT_EQ(c.box_visible(far_box), 1);
    g_pipeline1 = saved;
}
