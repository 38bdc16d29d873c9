// The throws' props, modelled in stadium coordinates as plain coloured
// meshes (prelit, seen from both sides): circles with their rims, the stop
// board, sector lines, distance boards, the discus cage, and the
// implements. Flat parts are thin slabs lifted 1-2 cm over the grass.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/scene/o3d.h"

namespace throw_props {

// A one-object prelit mesh being built.
struct mesh {
    o3d::File f;
    explicit mesh(int keys = 1);
    o3d::Object& obj() { return f.objects[0]; }
    // A quad p0..p3 (x, y, z each), both sides.
    void quad(const float* p0, const float* p1, const float* p2, const float* p3, uint32_t rgb);
    // An upright or flat box with its base's centre at (x, y, z), length l
    // along heading (dx, dz), width w across, height h.
    void box(float x, float y, float z, float dx, float dz, float l, float w, float h, uint32_t rgb);
    // A flat disc or ring at height y.
    void disc(float cx, float y, float cz, float r0, float r1, int segments, uint32_t rgb);
    // A flat strip from (x0, z0) to (x1, z1), width w, at height y.
    void strip(float x0, float z0, float x1, float z1, float w, float y, uint32_t rgb);
    // A ball of radius r with its bottom at the origin.
    void ball(float r, int rings, int segments, uint32_t rgb);
    // A flat disc implement of radius r and thickness t, centred on the origin, in the x-z plane.
    void disc_implement(float r, float t, uint32_t rim, uint32_t centre);
    o3d::File done();
};

// The shot put's circle: concrete, a white rim, the curved stop board on
// its front rim facing (dx, dz), sector lines to `line_length` each side
// by `half_angle`, and distance boards for the marks `first`..`last` m.
o3d::File shot_circle(float start_x, float start_z, float dx, float dz);

// A clip of `frames` keys for a one-object model: each key's position.
o3d::File single_clip(int frames, float x, float y, float z);

}  // namespace throw_props

namespace throw_props {
// The discus's cage and circle: a 2.50 m circle with a white rim at
// (cx, cz), posts and a 4 m net at `net_radius` open from `open_low` to
// `open_high` radians (from +x, towards +z positive), white sector lines
// at +-`half_angle` to `line_length`, and boards for `first`..`last` m.
o3d::File discus_cage(float cx, float cz, float net_radius, float open_low, float open_high, float half_angle,
                      float line_length, int first, int last, float circle_radius = 125.0f, float net_height = 400.0f,
                      float mark_offset = 80.0f);
}  // namespace throw_props

namespace throw_props {
// Officials and athletes standing beside a throwing area, one figure each.
struct official {
    float x, z, heading;
    uint32_t shirt, trousers;
};
o3d::File officials(const std::vector<official>& list);
// The ground arrow of the release window: bright yellow on black, pointing
// to the picture's top edge.
std::vector<uint8_t> ground_arrow();
}  // namespace throw_props

namespace throw_props {
// The engine's heading of a key turned by theta about y, and the turn
// about y whose key gives heading h (the release heading of a head key).
float heading_of(float theta);
float turn_for(float h);
}  // namespace throw_props

namespace throw_props {
// An event's "basicos.ini": the BASE section every throw reads, its angle
// meter, its power ceilings and the computer's throw.
struct base_tuning {
    float ang_init, ang_velocidad, vel_velocimetro;
    float max_men, max_women;
    float cpu_angulo, cpu_maxdis;
};
std::vector<uint8_t> basicos(const base_tuning& t);
// A clip's share of the way from frame `from` to frame `to`: 0 before, 1 after.
float ramp(int f, int from, int to);
// A heading turned into [0, 2 pi).
float wrap_heading(float h);
}  // namespace throw_props
