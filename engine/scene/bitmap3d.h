// Billboards: textured rectangles placed in the 3D scene (markers, flags,
// scoreboards, growing bars and gauges, flat shadows), normally turned to
// face the camera, optionally cycling through up to 64 textures. And
// polylist, a plain list of screen-space triangles drawn by its owner.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/render/geometry.h"
#include "engine/core/object3d.h"

class pack;

// Anchor flags: the pivot of the rectangle (y grows upwards). When several
// are set the later one in this list wins.
enum : int32_t {
    ANCHOR_CENTRE = 0x40,
    ANCHOR_TOP_LEFT = 0x4,
    ANCHOR_TOP_CENTRE = 0x8,
    ANCHOR_TOP_RIGHT = 0x10,
    ANCHOR_MIDDLE_LEFT = 0x20,
    ANCHOR_MIDDLE_RIGHT = 0x80,
    ANCHOR_BOTTOM_LEFT = 0x100,
    ANCHOR_BOTTOM_CENTRE = 0x200,
    ANCHOR_BOTTOM_RIGHT = 0x400,
    ANCHOR_OWN_ANGLES = 0x800,  // keep the object's own angles instead of facing the camera
};

// One texture of a frame list; the list ends with a null file.
struct bitmap3d_frame {
    const char* file;
    pack* pk;
    int flags;
};

class Bitmap3d : public object3d {
public:
    enum : int { MAX_FRAMES = 64 };

    Bitmap3d(float width, float height, const char* file, pack* pk, int texture_flags, int anchor_flags);
    // One frame per entry, at most 64 (further entries are refused).
    Bitmap3d(float width, float height, const bitmap3d_frame* list, int anchor_flags);
    ~Bitmap3d() override;

    void draw() override;
    void advance() override;

    void set_speed(float frames_per_advance) { speed = frames_per_advance; }
    // Accepted only when 0 <= frame < frame count.
    void set_frame(int f);
    void set_visible(int on);
    // ORs mesh flags (0x80: drawn without the z-buffer).
    void set_flags(int32_t flags) { m.flags |= flags; }
    // Shrinks the quad to fractions a..c of its width (from the left edge) and
    // b..d of its height (from the bottom edge), with matching texture coordinates.
    void set_window(float a, float b, float c, float d);

    mesh m{};
    float width = 0, height = 0;
    int32_t anchor = 0;
    float scale = 1.0f;
    float uv_factor = 1.0f;
    float speed = 1.0f;
    float frame = 0.0f;
    int32_t frames[MAX_FRAMES] = {};
    int32_t frame_count = 0;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // pivot box

    // The texture handle of the current frame (-1 with no frames).
    int32_t current_texture() const;

private:
    void init_box();
    bool build_mesh();
    void step_frame();
    void place(const class camera& cam);
    void draw_for(class camera* cam, class pipeline* p);
};

// Screen-space triangles (panels behind texts), in 640 x 480 units, drawn
// untransformed and unclipped.
class polylist {
public:
    explicit polylist(int capacity);
    // Three vertex records (screen x, y and colour 0..1 filled in); their depth
    // and rhw become 1.0, in the caller's records too. Returns the new count;
    // a full list refuses the triangle.
    int add_triangle(vertex* a, vertex* b, vertex* c);
    void clear() { count = 0; }
    // Only while enabled and inside the renderer's scene.
    void draw();

    int32_t capacity = 0;
    int32_t count = 0;
    std::vector<face> faces;
    int32_t enabled = 1;

private:
    std::vector<vertex> vertices_;
};
