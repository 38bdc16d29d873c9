/*
 * Keeps a viewer's position and angles and tells whether a box or sphere can be seen from there.
 * The setters change the numbers and raise dirty; update() clears it, rebuilds the view matrix and
 * has update_frustum() carry the view-space planes into the world. The two visibility tests read
 * those world planes, so after set_pos() or look_at() they still answer for the old pose until
 * update() runs.
 */
#include "engine/scene/camera.h"

#include <cmath>

#include "engine/scene/math3d.h"
#include "engine/scene/pipeline.h"
#include "engine/core/sys.h"

camera* g_camera1 = nullptr;
camera* g_camera2 = nullptr;

camera::camera(int width, int height) {
    mat_identity(view);
    reset(width, height);
    x = y = z = 0.0f;
    pitch = yaw = roll = 0.0f;
}

void camera::reset(int width, int height) {
    // 0.5235987 is half the 60-degree field of view: a width of 640 gives 320 / 0.577, about 554
    // pixels. The culling distance for that width is 425.6, a half angle near 37 degrees.
    focal = static_cast<float>(width / 2) / std::tan(0.5235987f);
    frustum_dist = static_cast<float>(width) * 0.5f * 1.33f;
    mat_identity(view);
    init_frustum(width, height);
    dirty = 1;
}

void camera::init_frustum(int width, int height) {
    const float w2 = static_cast<float>(width) * 0.5f;
    const float h2 = static_cast<float>(height) * 0.5f;
    const float d = frustum_dist;
    // atan2 keeps a zero-sized display (d = 0) finite.
    const float a0 = std::atan2(w2, d);
    const float a1 = std::atan2(w2 - 0.5f, d);
    const float a2 = std::atan2(h2, d);
    const float a3 = std::atan2(h2 - 0.5f, d);
    // The normals point inwards: the left plane accepts x * cos(a0) + z * sin(a0) >= 0. The fifth
    // plane faces backwards and so measures minus the depth.
    const float planes[5][4] = {
        {std::cos(a0), 0.0f, std::sin(a0), -0.001f},
        {-std::cos(a1), 0.0f, std::sin(a1), -0.001f},
        {0.0f, -std::cos(a2), std::sin(a2), -0.001f},
        {0.0f, std::cos(a3), std::sin(a3), -0.001f},
        {0.0f, 0.0f, -1.0f, -0.001f},
    };
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j) view_planes[i][j] = planes[i][j];
    update_frustum();
}

void camera::set_pos(float px, float py, float pz) {
    x = px;
    y = py;
    z = pz;
    dirty = 1;
}

void camera::set_angles(float p, float yw, float r) {
    pitch = p;
    yaw = yw;
    roll = r;
    dirty = 1;
}

void camera::look_at(float tx, float ty, float tz, float factor) {
    const float dx = tx - x, dy = ty - y, dz = tz - z;
    const float target_yaw = -std::atan2(dx, dz);
    const float target_pitch = std::atan2(dy, std::sqrt(dx * dx + dz * dz));
    if (factor == 1.0f) {
        yaw = target_yaw;
        pitch = target_pitch;
    } else {
        yaw += factor * (target_yaw - yaw);
        pitch += factor * (target_pitch - pitch);
    }
    dirty = 1;
}

void camera::move_forward(float d) {
    dirty = 1;
    y += d * std::sin(pitch);
    const float e = d * std::cos(pitch);
    // Yaw 0 looks along +z, a quarter turn away from the x axis where the cosine starts.
    const float a = yaw + 1.57f;
    x += e * std::cos(a);
    z += e * std::sin(a);
}

void camera::update() {
    dirty = 0;
    float rroll[16], ryaw[16], rpitch[16], tmp[16];
    mat_identity(rroll);
    mat_identity(ryaw);
    mat_identity(rpitch);
    float s = std::sin(roll), c = std::cos(roll);
    rroll[0] = c, rroll[1] = -s, rroll[4] = s, rroll[5] = c;
    s = std::sin(yaw), c = std::cos(yaw);
    ryaw[0] = c, ryaw[2] = -s, ryaw[8] = s, ryaw[10] = c;
    s = std::sin(pitch), c = std::cos(pitch);
    rpitch[5] = c, rpitch[6] = s, rpitch[9] = -s, rpitch[10] = c;
    mat_mul(tmp, rroll, ryaw);
    mat_mul(view, tmp, rpitch);
    // The third column is the world direction that becomes +z in view space.
    forward_x = view[2];
    forward_y = view[6];
    forward_z = view[10];
    update_frustum();
}

void camera::update_frustum() {
    for (int i = 0; i < 5; ++i) {
        const float* n = view_planes[i];
        float* w = world_planes[i];
        // The view matrix is a pure rotation, so its transpose turns a normal back into world
        // space. d then makes the plane pass through the camera.
        for (int r = 0; r < 3; ++r) w[r] = view[r * 4] * n[0] + view[r * 4 + 1] * n[1] + view[r * 4 + 2] * n[2];
        w[3] = -(w[0] * x + w[1] * y + w[2] * z);
    }
}

namespace {

// The first viewport's pipeline decides for both cameras.
bool fog_culls() { return g_pipeline1 && g_pipeline1->fog_on; }

// n . corner + d for the box corner furthest along the plane's normal.
float nearest_corner(const float* p, const float* box) {
    float c[3];
    for (int a = 0; a < 3; ++a) c[a] = p[a] >= 0.0f ? box[a + 3] : box[a];
    return p[0] * c[0] + p[1] * c[1] + p[2] * c[2] + p[3];
}

}  // namespace

// Rejects a box that lies wholly outside one plane; a box just outside a corner of the frustum can
// still return 1.
int camera::box_visible(const float* box) const {
    for (int i = 0; i < 4; ++i)
        if (nearest_corner(world_planes[i], box) < 0.0f) return 0;
    if (fog_culls() && nearest_corner(world_planes[4], box) < -far_dist) return 0;
    return 1;
}

int camera::sphere_visible(float cx, float cy, float cz, float radius) const {
    for (int i = 0; i < 4; ++i) {
        const float* p = world_planes[i];
        if (p[0] * cx + p[1] * cy + p[2] * cz + p[3] < -radius) return 0;
    }
    if (fog_culls()) {
        const float* p = world_planes[4];
        if (p[0] * cx + p[1] * cy + p[2] * cz + p[3] + radius < -far_dist) return 0;
    }
    return 1;
}
