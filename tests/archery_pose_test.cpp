// The archer as the loaded event places him: at full draw the bow arm and
// the bow arm points down the range (+x) at the boss, and he stands side-on
// to it, not facing the camera behind the line.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/complex2.h"
#include "events/attempts/archery.h"
#include "loaded_attempt.h"

namespace {

class ArcheryPose : public loaded_attempt::LoadedAttempt {};

// The horizontal direction from object `from` to object `to` of a model at a frame.
void direction(const complex2& m, const char* from, const char* to, float frame, float* dx, float* dz) {
    float ax, ay, az, bx, by, bz;
    m.get_subobj_world(m.get_subobj_index(from), frame, &ax, &ay, &az);
    m.get_subobj_world(m.get_subobj_index(to), frame, &bx, &by, &bz);
    const float len = std::hypot(bx - ax, bz - az);
    *dx = len > 0 ? (bx - ax) / len : 0;
    *dz = len > 0 ? (bz - az) / len : 0;
}

TEST_P(ArcheryPose, AtFullDrawTheBowArmPointsAtTheBossSideOn) {
    ASSERT_NO_FATAL_FAILURE(load());
    complex2& a = *g_scene.athlete;
    EXPECT_FLOAT_EQ(a.angle_y, tiroarco::kHeading);
    a.update_matrix();
    const float f = static_cast<float>(tiroarco::kFullDraw);
    float dx, dz;
    direction(a, "BRAZOI", "MANOI", f, &dx, &dz);
    EXPECT_GT(dx, 0.95f) << "the bow arm points along (" << dx << ", " << dz << ")";
    // Across the hips, turned a quarter: the way the chest faces. Side-on
    // to the range, the chest to the right of the line (-z), so the camera
    // behind the line sees the drawing shoulder and the back's bib, never
    // the face.
    float lx, ly, lz, rx, ry, rz;
    a.get_subobj_world(a.get_subobj_index("MUSLOI"), f, &lx, &ly, &lz);
    a.get_subobj_world(a.get_subobj_index("MUSLOD"), f, &rx, &ry, &rz);
    const float chest_x = rz - lz, chest_z = -(rx - lx);
    EXPECT_LT(chest_z, -0.95f * std::hypot(chest_x, chest_z)) << "the chest faces (" << chest_x << ", " << chest_z << ")";
}

INSTANTIATE_TEST_SUITE_P(Archery, ArcheryPose, ::testing::Values(28));

}  // namespace
