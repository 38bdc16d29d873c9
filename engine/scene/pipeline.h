// The geometry stage of one viewport: model-to-view transform, one directional
// light plus ambient, per-vertex linear fog, perspective projection, outcodes,
// back-face rejection and clipping against the near plane (view z = 1) and the
// four edges of the clip window. Finished screen triangles go to the renderer.
#pragma once
#include <cstdint>
#include <limits>

#include "engine/render/geometry.h"

class camera;
class renderer;

// Outcode bits of a vertex.
enum : int32_t {
    OUT_LEFT = 1,
    OUT_RIGHT = 4,
    OUT_TOP = 16,
    OUT_BOTTOM = 64,
    OUT_BEHIND = 256,
};

// Face render flags.
enum : int32_t {
    RF_FLAT = 1,
    RF_GOURAUD = 2,
    RF_FOG = 4,
};

class pipeline {
public:
    // out: the renderer the faces go to (may be null: nothing is drawn);
    // width, height: the display size in pixels; focal lengths from the camera.
    pipeline(renderer* out, int width, int height, const camera& cam);
    ~pipeline() { free_meshes(); }
    pipeline(const pipeline&) = delete;
    pipeline& operator=(const pipeline&) = delete;
    // After a display-mode change: the new renderer (given the base fog
    // factor and light colour again), the display centre, the right and bottom
    // edges of the clip window, focal lengths from the camera.
    void reset(renderer* out, int width, int height, const camera& cam);
    // The viewport of this pipeline for the display's split state: split on
    // only when split_flag is exactly 1; orientation nonzero = side by side.
    void set_split(int width, int height, int split_flag, int orientation, bool second);
    // The clip window in display pixels; near and far are kept but unused.
    void set_clip(float left, float top, float near, float right, float bottom, float far);
    // Arguments 0..1, stored times 255; the base fog factor goes to the renderer too.
    void set_ambient(float r, float g, float b, float base_fog);
    // Direction normalised (a zero vector keeps the current one); colour 0..1.
    // The first pipeline's light colour also goes to the renderer.
    void set_light(float lx, float ly, float lz, float r, float g, float b);
    // Fog on from start to end (view z, cm) in 0xRRGGBB.
    void set_fog(float start, float end, int32_t colour);

    // Transform, light, fog and project one mesh for the camera.
    void transform(mesh* m, const camera& cam);
    // The same for the mesh's black planar shadow, 4 cm above the ground height.
    void transform_shadow(mesh* m, const camera& cam, float ground);
    // Sends the transformed faces of the mesh through the clip chain.
    void submit(mesh* m);
    // Static vertex colours from the light and ambient, with the mesh's matrix.
    void bake_light(mesh* m) const;

    // For callers that transform vertices themselves: write view x and y into
    // vx, vy and view z into rhw, then fog_vertex (always applies the fog
    // formula) and project_vertex.
    void fog_vertex(vertex* v) const;
    void project_vertex(vertex* v) const;

    // The clip chain; a caller with projected vertices enters at clip_near.
    void clip_near(face* f);
    void clip_left(face* f);
    void clip_right(face* f);
    void clip_top(face* f);
    void clip_bottom(face* f);

    // The retained list: submit every mesh / free every mesh with its vertices,
    // faces and matrix (allocated with new[], the mesh with new).
    void flush();
    void free_meshes();

    int32_t edge_outcode(float sx, float sy) const;

    float light_x = 0, light_y = 0, light_z = -1;
    float light_r = 255, light_g = 255, light_b = 255;
    mesh* meshes = nullptr;
    int32_t polygon_count = 0;
    float centre_x = 0, centre_y = 0;
    float focal_x = 0, focal_y = 0;
    float clip_right_x = 0, clip_left_x = 0, clip_bottom_y = 0, clip_top_y = 0;
    float far_depth = 65535, near_depth = 1, inv_far = 1.0f / 65535;
    float ambient_r = 25.5f, ambient_g = 25.5f, ambient_b = 25.5f;
    float base_fog = 255;
    int32_t fog_colour = 0;
    float fog_start = 0, fog_end = 65535, fog_scale = 1.0f / 65535;
    int32_t fog_on = 0;
    int32_t light_set = 0;
    int32_t render_flags = 0;

    renderer* out = nullptr;

private:
    enum stage { LEFT, RIGHT, TOP, BOTTOM };
    void clip_edge(int st, face* f);
    void next_stage(int st, face* f);
    void process_vertex(vertex* v, const float* k, const float* l);
    void emit(face* f);
};

// g_pipeline1 and g_pipeline2 (declared in sys.h, defined with the pipeline)
// are the two viewports' pipelines; the
// vertices are stamped with the main loop's g_frame_count (shell.h).

// Per vertex, called for every vertex of every frame: inline.
inline int32_t pipeline::edge_outcode(float sx, float sy) const {
    int32_t oc = 0;
    if (sx < clip_left_x) oc += OUT_LEFT;
    if (sx > clip_right_x) oc += OUT_RIGHT;
    if (sy < clip_top_y) oc += OUT_TOP;
    if (sy > clip_bottom_y) oc += OUT_BOTTOM;
    return oc;
}

inline void pipeline::fog_vertex(vertex* v) const {
    const float z = v->rhw;
    float f;
    if (z >= fog_end)
        f = 0.0f;
    else if (z < fog_start)
        f = base_fog;
    else
        f = (fog_end - z) * fog_scale * 255.0f;
    v->fog = f < 0.0f ? 0.0f : (f > 255.0f ? 255.0f : f);
}

inline void pipeline::project_vertex(vertex* v) const {
    const float z = v->rhw;
    // A vertex at the eye (z = 0) gets an infinite reciprocal without dividing
    // by zero; the near stage turns it back into z = 0, nothing else reads it.
    v->rhw = z != 0.0f ? 1.0f / z : std::numeric_limits<float>::infinity();
    if (z < 1.0f) {
        v->outcode = OUT_BEHIND;
        return;
    }
    v->depth = 16.0f * v->rhw;
    v->sx = centre_x + focal_x * v->vx * v->rhw;
    v->sy = centre_y - focal_y * v->vy * v->rhw;
    v->outcode = edge_outcode(v->sx, v->sy);
}
