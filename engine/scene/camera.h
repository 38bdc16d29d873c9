// The viewer of one viewport: position, three angles, the view matrix built
// from them, the focal length and a culling frustum in world space.
// Left-handed: x right, y up, the camera looks along +z; centimetres, radians.
#pragma once
#include <cstdint>

class camera {
public:
    // Horizontal field of view of every camera (60 degrees); the display keeps it too.
    static constexpr float field_of_view = 1.0471973f;

    // width and height: the display size in pixels.
    camera(int width, int height);
    // The same set-up after a display-mode change.
    void reset(int width, int height);

    void set_pos(float px, float py, float pz);
    void set_angles(float p, float y, float r);
    // Turns towards the target: factor 1.0 sets the angles, any other factor
    // moves each angle by factor x (target - current), without wrapping.
    void look_at(float tx, float ty, float tz, float factor);
    void move_forward(float d);
    // Rebuilds the view matrix, the forward vector and the world-space planes.
    void update();

    // box: min x, y, z, max x, y, z. 1 = at least partly inside.
    int box_visible(const float* box) const;
    int sphere_visible(float cx, float cy, float cz, float radius) const;

    // Builds the view-space planes from the display size.
    void init_frustum(int width, int height);
    // Turns the view-space planes into world-space planes through the position.
    void update_frustum();

    int32_t dirty = 1;
    float x = 0, y = 0, z = 0;
    float pitch = 0, yaw = 0, roll = 0;
    float forward_x = 0, forward_y = 0, forward_z = 1;
    float view[16];          // (world point - position) x view = view point; no translation
    float focal = 0;         // pixels
    float frustum_dist = 0;  // smaller than the focal length: the culling frustum is wider
    float view_planes[5][4];   // left, right, top, bottom, back: nx, ny, nz, d
    float world_planes[5][4];
    float far_dist = 65535.0f;  // read only while fog is on
};

// g_camera1 and g_camera2 (declared in sys.h, defined with the camera) are
// the two viewports' cameras.
