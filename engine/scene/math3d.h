// 3D math helpers shared by the pipeline, the camera, the display objects and
// the events. Matrices are 16 floats, row-major, used with row vectors: a point
// p maps to p x M and the translation sits in elements 12, 13, 14. Quaternions
// are four floats x, y, z, w.
#pragma once
#include <cstdint>

#include "engine/render/geometry.h"

// Fast distance estimate: the largest absolute axis difference plus a quarter
// of the other two.
float approx_dist(float x, float y, float z, const float* v);
float approx_dist6(float x1, float y1, float z1, float x2, float y2, float z2);

// 1 when the projected triangle (screen positions of its corners) turns
// clockwise on the screen; equal cross terms count as front.
inline int is_backface(const face* f) {
    const vertex* p0 = f->c[0].v;
    const vertex* p1 = f->c[1].v;
    const vertex* p2 = f->c[2].v;
    return (p2->sy - p0->sy) * (p1->sx - p0->sx) > (p1->sy - p0->sy) * (p2->sx - p0->sx) ? 1 : 0;
}

void mat_identity(float* out);
// out = a x b (out may be a or b).
void mat_mul(float* out, const float* a, const float* b);

// Writes the rotation of quaternion q into the upper 3x3 of out and zeroes
// elements 3, 7 and 11; elements 12 to 15 are left as they are. The rows are
// laid out as the usual column-vector matrix of q, so a row vector p x out is
// turned by q's conjugate.
void quat_to_mat(const float* q, float* out);
// Spherical interpolation from q1 (t = 0) to q2 (t = 1) along the shorter arc;
// the result is not normalised.
void quat_slerp(const float* q1, const float* q2, float t, float* out);

// 1 when the triangle of the face (model positions of its corners) overlaps the
// box (min x, y, z, max x, y, z). Inside means strictly between min and max.
// Approximate: the triangle is subdivided around its centroid depth times and
// only its corners and centroids are tested.
int tri_box_overlap(const face* f, const float* box, int depth);
// The subdivision step on a triangle given by three points.
int tri_box_split(const float* p0, const float* p1, const float* p2, const float* box, int depth);

// out = a << 24 | r << 16 | g << 8 | b, each converted to an integer first.
void pack_color(uint32_t* out, float r, float g, float b, float a);
