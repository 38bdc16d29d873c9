#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/render/geometry.h"
#include "engine/scene/math3d.h"

namespace {

constexpr float kPi = 3.14159265f;

void expect_mat_near(const float* a, const float* b, float tol = 1e-5f) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a[i], b[i], tol) << "element " << i;
}

// A unit quaternion for a turn of angle a about the unit axis (x, y, z).
void axis_quat(float x, float y, float z, float a, float* q) {
    const float s = std::sin(a * 0.5f);
    q[0] = x * s;
    q[1] = y * s;
    q[2] = z * s;
    q[3] = std::cos(a * 0.5f);
}

// p x M for a point.
void transform_point(const float* p, const float* m, float* out) {
    for (int j = 0; j < 3; ++j) out[j] = p[0] * m[j] + p[1] * m[4 + j] + p[2] * m[8 + j] + m[12 + j];
}

}  // namespace

TEST(Math, DistanceEstimates) {
    const struct { float a[3], b[3], expect; } cases[] = {
        {{0, 0, 0}, {3, 4, 12}, 13.75f},      // z largest
        {{0, 0, 0}, {-12, 4, -3}, 13.75f},    // signs do not matter
        {{10, 10, 10}, {10, 30, 14}, 21.0f},  // y largest
        {{5, 0, 0}, {-3, 0, 0}, 8.0f},        // one axis only
        {{1, 2, 3}, {1, 2, 3}, 0.0f},         // same point
        {{0, 0, 0}, {4, 4, 4}, 6.0f},         // ties
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(approx_dist6(c.a[0], c.a[1], c.a[2], c.b[0], c.b[1], c.b[2]), c.expect);
        EXPECT_FLOAT_EQ(approx_dist(c.a[0], c.a[1], c.a[2], c.b), c.expect);
    }
}

TEST(Math, PackColour) {
    const struct { float r, g, b, a; uint32_t expect; } cases[] = {
        {128, 64, 32, 255, 0xFF804020u},
        {0, 0, 0, 0, 0u},
        {255.9f, 0.9f, 1.5f, 128, 0x80FF0001u},  // truncated, not rounded
    };
    for (const auto& c : cases) {
        uint32_t out = 0x12345678u;
        pack_color(&out, c.r, c.g, c.b, c.a);
        EXPECT_EQ(out, c.expect);
    }
}

TEST(Math, IdentityAndProduct) {
    float id[16], m[16], out[16];
    mat_identity(id);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(id[i], (i % 5 == 0) ? 1.0f : 0.0f);
    for (int i = 0; i < 16; ++i) m[i] = static_cast<float>(i + 1);
    mat_mul(out, m, id);
    expect_mat_near(out, m, 0);
    mat_mul(out, id, m);
    expect_mat_near(out, m, 0);
    // each element is the k-ordered sum, exactly; the result may overwrite a factor
    float n[16], sum[16], self[16];
    for (int i = 0; i < 16; ++i) n[i] = 0.1f * static_cast<float>(i * 7 % 11) - 0.3f;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) s += m[i * 4 + k] * n[k * 4 + j];
            sum[i * 4 + j] = s;
        }
    mat_mul(out, m, n);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(out[i], sum[i]) << i;
    std::memcpy(self, m, sizeof self);
    mat_mul(self, self, n);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(self[i], sum[i]) << i;

    // Row vectors: a then b applies a first. Turn x into z, then move by (1, 2, 3).
    float turn[16], move[16], both[16];
    mat_identity(turn);
    turn[0] = 0, turn[2] = 1, turn[8] = -1, turn[10] = 0;
    mat_identity(move);
    move[12] = 1, move[13] = 2, move[14] = 3;
    mat_mul(both, turn, move);
    const float p[3] = {5, 0, 0};
    float q[3];
    transform_point(p, both, q);
    EXPECT_FLOAT_EQ(q[0], 1);
    EXPECT_FLOAT_EQ(q[1], 2);
    EXPECT_FLOAT_EQ(q[2], 8);
}

TEST(Math, QuaternionToMatrix) {
    float m[16];
    for (float& e : m) e = 7.0f;
    const float identity_q[4] = {0, 0, 0, 1};
    quat_to_mat(identity_q, m);
    const float expect[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 7, 7, 7};  // 12..15 untouched
    expect_mat_near(m, expect, 0);

    // A quarter turn about y: rows as the column-vector matrix of q.
    float q[4];
    axis_quat(0, 1, 0, kPi / 2, q);
    quat_to_mat(q, m);
    const float quarter[16] = {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 7, 7, 7, 7};
    expect_mat_near(m, quarter);

    // Any unit quaternion gives an orthonormal matrix: M x M^T = I.
    axis_quat(0.48f, 0.6f, 0.64f, 1.234f, q);
    quat_to_mat(q, m);
    m[12] = m[13] = m[14] = 0, m[15] = 1;
    float t[16], prod[16], id[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) t[i * 4 + j] = m[j * 4 + i];
    mat_mul(prod, m, t);
    mat_identity(id);
    expect_mat_near(prod, id);
}

TEST(Math, SlerpRoundTrips) {
    float a[4], b[4], out[4];
    axis_quat(0, 1, 0, 0.3f, a);
    axis_quat(0, 1, 0, 1.9f, b);

    // The ends give back the inputs.
    quat_slerp(a, b, 0.0f, out);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(out[i], a[i], 1e-6f);
    quat_slerp(a, b, 1.0f, out);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(out[i], b[i], 1e-6f);

    // Halfway is the turn of the mean angle; twice the half turn is the whole turn.
    quat_slerp(a, b, 0.5f, out);
    float mid[4];
    axis_quat(0, 1, 0, 1.1f, mid);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(out[i], mid[i], 1e-6f);
    const float zero[4] = {0, 0, 0, 1};
    float half[4], whole[4], mh[16], mw[16], twice[16];
    axis_quat(0.6f, 0.0f, 0.8f, 2.0f, whole);
    quat_slerp(zero, whole, 0.5f, half);
    quat_to_mat(half, mh);
    quat_to_mat(whole, mw);
    mh[12] = mh[13] = mh[14] = mw[12] = mw[13] = mw[14] = 0;
    mh[15] = mw[15] = 1;
    mat_mul(twice, mh, mh);
    expect_mat_near(twice, mw);

    // q and -q: the second is negated first, d = 1, linear weights: q itself.
    const float q[4] = {0.5f, -0.5f, 0.5f, 0.5f};
    const float nq[4] = {-0.5f, 0.5f, -0.5f, -0.5f};
    quat_slerp(q, nq, 0.5f, out);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(out[i], q[i]);

    // The shorter arc: from a towards -b is the same path as towards b.
    float nb[4] = {-b[0], -b[1], -b[2], -b[3]}, via_b[4];
    quat_slerp(a, nb, 0.25f, out);
    quat_slerp(a, b, 0.25f, via_b);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(out[i], via_b[i], 1e-6f);

    // Nearly equal quaternions take the linear weights, no division by a tiny sine.
    float c[4] = {a[0], a[1], a[2], a[3] + 1e-7f};
    quat_slerp(a, c, 0.5f, out);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(std::isfinite(out[i]));
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(out[i], a[i], 1e-6f);
}

TEST(Math, BackFaceIsClockwiseOnScreen) {
    const struct { float p[3][2]; int expect; } cases[] = {
        {{{0, 0}, {0, 10}, {10, 0}}, 0},   // counter-clockwise on a y-down screen: front
        {{{0, 0}, {10, 0}, {0, 10}}, 1},   // clockwise: back
        {{{0, 0}, {5, 5}, {10, 10}}, 0},   // collinear: equal terms count as front
        {{{3, 3}, {3, 3}, {3, 3}}, 0},     // a point
    };
    for (const auto& c : cases) {
        vertex v[3] = {};
        face f = {};
        for (int i = 0; i < 3; ++i) {
            v[i].sx = c.p[i][0];
            v[i].sy = c.p[i][1];
            f.c[i].v = &v[i];
        }
        EXPECT_EQ(is_backface(&f), c.expect);
    }
}

TEST(Math, TriangleBoxOverlap) {
    const float box[6] = {-10, -10, -10, 10, 10, 10};
    const struct { const char* what; float p[3][3]; int depth, expect; } cases[] = {
        {"corner inside", {{0, 0, 0}, {50, 50, 50}, {60, 0, 0}}, 10, 1},
        {"corner on a box face is not inside",
         {{10, 0, 0}, {30, -5, 0}, {30, 5, 0}}, 10, 0},
        {"all beyond the maximum on y", {{0, 11, 0}, {50, 12, 0}, {-50, 20, 5}}, 10, 0},
        {"all below the minimum on z", {{0, 0, -11}, {50, 0, -12}, {-50, 5, -20}}, 10, 0},
        {"spans the box, centroid inside", {{-100, 5, -100}, {100, 5, -100}, {0, 5, 200}}, 10, 1},
        {"spans the box, no subdivision allowed", {{-100, 5, -100}, {100, 5, -100}, {0, 5, 200}}, 0, 0},
        {"sliver through the box, found by deep subdivision",
         {{-1000, 0, 0}, {1000, 0, 0}, {1000, 0, 0.5f}}, 10, 1},
        {"the same sliver missed with one level (the test is approximate)",
         {{-1000, 0, 0}, {1000, 0, 0}, {1000, 0, 0.5f}}, 1, 0},
    };
    for (const auto& c : cases) {
        vertex v[3] = {};
        face f = {};
        for (int i = 0; i < 3; ++i) {
            v[i].x = c.p[i][0];
            v[i].y = c.p[i][1];
            v[i].z = c.p[i][2];
            f.c[i].v = &v[i];
        }
        EXPECT_EQ(tri_box_overlap(&f, box, c.depth), c.expect) << c.what;
    }
}
