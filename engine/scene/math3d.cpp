/*
 * Vector, matrix, quaternion and triangle-box arithmetic on plain float arrays, with no state
 * shared between calls beyond the identity table. The box test runs in two parts:
 * tri_box_overlap() reads the corners of a face and settles the simple cases, then tri_box_split()
 * recurses around centroids until it finds a point inside or runs out of depth.
 */
#include "engine/scene/math3d.h"

#include <cmath>
#include <cstring>

#include "engine/render/geometry.h"

float approx_dist(float x, float y, float z, const float* v) {
    return approx_dist6(x, y, z, v[0], v[1], v[2]);
}

// The three branches pick the largest axis difference, ties going to the earlier axis. From (0, 0,
// 0) to (3, 4, 0) the y branch gives 4 + 3 * 0.25 = 4.75, where the true distance is 5.
float approx_dist6(float x1, float y1, float z1, float x2, float y2, float z2) {
    float dx = std::fabs(x2 - x1), dy = std::fabs(y2 - y1), dz = std::fabs(z2 - z1);
    if (dx >= dy && dx >= dz) return dx + (dy + dz) * 0.25f;
    if (dy >= dz) return dy + (dx + dz) * 0.25f;
    return dz + (dx + dy) * 0.25f;
}

void mat_identity(float* out) {
    static float identity[16];
    static bool built = false;
    if (!built) {
        std::memset(identity, 0, sizeof identity);
        identity[0] = identity[5] = identity[10] = identity[15] = 1.0f;
        built = true;
    }
    std::memcpy(out, identity, sizeof identity);
}

void mat_mul(float* out, const float* a, const float* b) {
    // Row by row, each element summed from 0 in k order as a plain triple
    // loop would; a local result lets the four columns go together.
    float r[16];
    for (int i = 0; i < 4; ++i) {
        float* row = r + i * 4;
        for (int j = 0; j < 4; ++j) row[j] = 0.0f;
        for (int k = 0; k < 4; ++k) {
            const float f = a[i * 4 + k];
            for (int j = 0; j < 4; ++j) row[j] += f * b[k * 4 + j];
        }
    }
    std::memcpy(out, r, sizeof r);
}

void quat_to_mat(const float* q, float* m) {
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    m[0] = 1.0f - 2.0f * (y * y + z * z);
    m[1] = 2.0f * x * y - 2.0f * z * w;
    m[2] = 2.0f * x * z + 2.0f * y * w;
    m[3] = 0.0f;
    m[4] = 2.0f * x * y + 2.0f * z * w;
    m[5] = 1.0f - 2.0f * (x * x + z * z);
    m[6] = 2.0f * y * z - 2.0f * x * w;
    m[7] = 0.0f;
    m[8] = 2.0f * x * z - 2.0f * y * w;
    m[9] = 2.0f * y * z + 2.0f * x * w;
    m[10] = 1.0f - 2.0f * (x * x + y * y);
    m[11] = 0.0f;
}

void quat_slerp(const float* q1, const float* q2, float t, float* out) {
    float b[4] = {q2[0], q2[1], q2[2], q2[3]};
    float d = q1[0] * b[0] + q1[1] * b[1] + q1[2] * b[2] + q1[3] * b[3];
    // q and -q are the same rotation, so a negative dot product is turned positive by negating the
    // end quaternion; that selects the shorter arc.
    if (d < 0.0f) {
        for (float& c : b) c = -c;
        d = -d;
    }
    float s1, s2;
    // For nearly equal rotations the sine would be close to zero and the divisions unstable, so
    // plain linear weights are used instead.
    if (1.0f - d > 1e-6f) {
        // d < 1 here, so the angle is above zero and its sine is too.
        float angle = std::acos(d);
        float sa = std::sin(angle);
        s1 = std::sin((1.0f - t) * angle) / sa;
        s2 = std::sin(t * angle) / sa;
    } else {
        s1 = 1.0f - t;
        s2 = t;
    }
    for (int i = 0; i < 4; ++i) out[i] = s1 * q1[i] + s2 * b[i];
}

namespace {

bool inside_box(const float* p, const float* box) {
    return p[0] > box[0] && p[0] < box[3] && p[1] > box[1] && p[1] < box[4] && p[2] > box[2] &&
           p[2] < box[5];
}

// All three points below the minimum or all above the maximum on one axis.
bool outside_on_an_axis(const float* p0, const float* p1, const float* p2, const float* box) {
    for (int a = 0; a < 3; ++a) {
        if (p0[a] < box[a] && p1[a] < box[a] && p2[a] < box[a]) return true;
        if (p0[a] > box[a + 3] && p1[a] > box[a + 3] && p2[a] > box[a + 3]) return true;
    }
    return false;
}

}  // namespace

int tri_box_split(const float* p0, const float* p1, const float* p2, const float* box, int depth) {
    if (depth <= 0) return 0;
    if (outside_on_an_axis(p0, p1, p2, box)) return 0;
    // Only p2 needs testing: tri_box_overlap() has already tested the original corners, and in the
    // recursion p2 is the new centroid while the other two points come from the level above.
    if (inside_box(p2, box)) return 1;
    float c[3];
    for (int a = 0; a < 3; ++a) c[a] = (p0[a] + p1[a] + p2[a]) * 0.33333334f;
    // Each piece keeps one edge and takes the centroid as its third point. The first hit ends the
    // search; a miss can cost up to three calls per level, so depth has to stay small.
    return tri_box_split(p0, p1, c, box, depth - 1) || tri_box_split(p1, p2, c, box, depth - 1) ||
                   tri_box_split(p2, p0, c, box, depth - 1)
               ? 1
               : 0;
}

int tri_box_overlap(const face* f, const float* box, int depth) {
    float p[3][3];
    for (int i = 0; i < 3; ++i) {
        p[i][0] = f->c[i].v->x;
        p[i][1] = f->c[i].v->y;
        p[i][2] = f->c[i].v->z;
    }
    for (int i = 0; i < 3; ++i)
        if (inside_box(p[i], box)) return 1;
    if (outside_on_an_axis(p[0], p[1], p[2], box)) return 0;
    return tri_box_split(p[0], p[1], p[2], box, depth);
}

void pack_color(uint32_t* out, float r, float g, float b, float a) {
    // Going through int32_t drops the fraction and keeps negative values defined in the
    // conversion. Nothing is masked, so callers keep each value within 0 to 255: r, g, b, a of 1,
    // 2, 3, 255 give 0xFF010203.
    uint32_t ir = static_cast<uint32_t>(static_cast<int32_t>(r));
    uint32_t ig = static_cast<uint32_t>(static_cast<int32_t>(g));
    uint32_t ib = static_cast<uint32_t>(static_cast<int32_t>(b));
    uint32_t ia = static_cast<uint32_t>(static_cast<int32_t>(a));
    *out = ia << 24 | ir << 16 | ig << 8 | ib;
}
