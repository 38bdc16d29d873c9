// The rhythm dial's angles and green zone, and the generated dial's face
// under the needle; the background runners on the 400 m lanes.
#include <gtest/gtest.h>

#include <cstdlib>

#include <cmath>

#include "ceremony_fixture.h"
#include "engine/scene/o3d.h"
#include "engine/scene/path.h"
#include "tools/kit/bmp_writer.h"
#include "tools/kit/ceremony_props.h"

namespace ceremony_test {
namespace {

class Dial : public Ceremonies {};

TEST_F(Dial, AnglesAndGreenZone) {
    radar r;
    ASSERT_NE(r.dial, nullptr);
    ASSERT_NE(r.needle, nullptr);
    r.set_angle(-7.0f);
    EXPECT_NEAR(r.angle, -0.7168f, 1e-3);
    EXPECT_TRUE(r.in_green_zone());
    r.set_angle(-3.0f);
    EXPECT_FALSE(r.in_green_zone());
    r.set_angle(-5.2f);
    EXPECT_TRUE(r.in_green_zone());
    r.set_offset(7.0f);
    EXPECT_NEAR(r.offset, 0.7168f, 1e-3);
    r.set_angle(-1.0f);
    EXPECT_NEAR(r.dial->angle_y, -1.0f + r.offset, 1e-5);
    EXPECT_NEAR(r.needle->angle_y, r.offset, 1e-5);
    r.set_position(10, 20, 30);
    EXPECT_EQ(r.dial->x, 10);
    EXPECT_EQ(r.needle->z, 30);
    r.show(0);
    EXPECT_EQ(r.dial->visible, 0);
    EXPECT_EQ(r.needle->visible, 0);
}

// The face's colour under the needle: the needle points along its rest
// direction turned by the offset, the face is turned by angle + offset, so
// the face's own angle under the needle is -angle. It is read from the
// generated model's texture coordinates and picture.
TEST_F(Dial, FaceIsGreenExactlyInTheZone) {
    pack data("data.dat");
    size_t n = 0;
    uint8_t* bytes = data.load("radar.o3d", &n);
    o3d::File f;
    std::string why;
    ASSERT_TRUE(o3d::parse(bytes, n, f, &why)) << why;
    std::free(bytes);
    ASSERT_EQ(f.materials.size(), 1u);
    EXPECT_LE(f.materials[0].texture.size(), 12u);
    const kit::Image24 face = props::dial_texture();
    const o3d::Object& o = f.objects[0];
    for (float angle = -6.2f; angle < 0.0f; angle += 0.05f) {
        radar r;
        r.set_angle(angle);
        const float a = -angle;  // the face's angle under the needle
        const float px = 0.6f * props::kDialRadius * std::sin(a), pz = -0.6f * props::kDialRadius * std::cos(a);
        // the face triangle under the point, its texture coordinates
        bool found = false;
        for (const o3d::Face& t : o.faces) {
            const o3d::Vertex* v[3] = {&o.vertices[t.v[0]], &o.vertices[t.v[1]], &o.vertices[t.v[2]]};
            const float d = (v[1]->z - v[2]->z) * (v[0]->x - v[2]->x) + (v[2]->x - v[1]->x) * (v[0]->z - v[2]->z);
            const float l0 = ((v[1]->z - v[2]->z) * (px - v[2]->x) + (v[2]->x - v[1]->x) * (pz - v[2]->z)) / d;
            const float l1 = ((v[2]->z - v[0]->z) * (px - v[2]->x) + (v[0]->x - v[2]->x) * (pz - v[2]->z)) / d;
            const float l2 = 1 - l0 - l1;
            if (l0 < 0 || l1 < 0 || l2 < 0) continue;
            const float u = l0 * v[0]->u + l1 * v[1]->u + l2 * v[2]->u, w = l0 * v[0]->v + l1 * v[1]->v + l2 * v[2]->v;
            const uint32_t c = face.get(static_cast<int>(u * face.width), static_cast<int>(w * face.height));
            const bool green = (c >> 8 & 255) > (c >> 16 & 255);
            // a margin of the picture's resolution around the zone's edges
            if (std::fabs(angle + 1.15f) > 0.04f && std::fabs(angle + 5.16f) > 0.04f)
                EXPECT_EQ(green, r.in_green_zone()) << "angle " << angle;
            found = true;
            break;
        }
        EXPECT_TRUE(found) << angle;
    }
}

class Runners : public Ceremonies {
protected:
    void TearDown() override {
        free_background_runners();
        free_venue();
        Ceremonies::TearDown();
    }
};

TEST_F(Runners, FourRunnersJogTheirLanes) {
    choose_venue();
    create_background_runners(4);
    ASSERT_EQ(background_runner_count, 4);
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(background_runner_models[i], nullptr);
        ASSERT_NE(background_runner_paths[i], nullptr);
        EXPECT_GE(background_runner_paths[i]->key_count(), 498);
    }
    float start[4][2];
    for (int i = 0; i < 4; ++i) start[i][0] = background_runner_models[i]->x, start[i][1] = background_runner_models[i]->z;
    for (int f = 0; f < 300; ++f) {
        update_background_runners();
        for (int i = 0; i < 4; ++i) background_runner_models[i]->advance();
    }
    for (int i = 0; i < 4; ++i) {
        complex2* m = background_runner_models[i];
        const float moved = std::hypot(m->x - start[i][0], m->z - start[i][1]);
        EXPECT_GT(moved, 1000.0f) << "runner " << i << " moves on";
        // within a lane width of its path
        float best = 1e30f;
        path* p = background_runner_paths[i];
        for (int key = 0; key < p->key_count(); ++key) {
            float x, y, z;
            p->get_point(key, &x, &y, &z);
            best = std::min(best, std::hypot(x - m->x, z - m->z));
        }
        EXPECT_LT(best, 123.0f) << "runner " << i;
    }
    scatter_background_runners();
    const int k = background_runner_paths[0]->current_key();
    for (int i = 1; i < 4; ++i) EXPECT_EQ(background_runner_paths[i]->current_key(), k) << "one key for all";
}

TEST_F(Runners, CountsAndKeys) {
    EXPECT_EQ(runner_start_key(489, 100), 89);
    EXPECT_EQ(runner_start_key(489, 500), 489);
    EXPECT_EQ(runner_start_key(5, 0), 0) << "an empty path gives key 0";
    choose_venue();
    create_background_runners(12);
    EXPECT_EQ(background_runner_count, 8);
    for (int i = 0; i < 8; ++i) EXPECT_NE(background_runner_models[i], nullptr);
    free_background_runners();
    create_background_runners(-3);
    EXPECT_EQ(background_runner_count, 0);
}

}  // namespace
}  // namespace ceremony_test
