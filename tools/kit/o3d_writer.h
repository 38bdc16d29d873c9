// Writers for the O3D family: models, animation files and path files. The
// in-memory form is the engine's own o3d::File, so what is written is read
// back by the same parser the game uses. Invalid input (names too long,
// missing keys, indexes outside their tables) throws std::invalid_argument.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/o3d.h"

namespace kit {

// The whole file. The header flags are derived: parents when the file has a
// parent table, welds when it has weld groups.
std::vector<uint8_t> write_o3d(const o3d::File& file);

// Texture names are 8.3 names: at most 12 characters, prefix included.
bool valid_texture_name(const std::string& name);

// Stores an engine normal in the file's order (second and third exchanged).
inline void set_normal(o3d::Vertex& v, float nx, float ny, float nz) {
    v.na = nx;
    v.nb = nz;
    v.nc = ny;
}

// A new object of the model with one (rest) key; the reference stays good
// until the next object is added.
inline o3d::Object& add_object(o3d::File& f, const char* name) {
    o3d::Object o;
    o.name = name;
    o.keys.push_back(o3d::Key{});
    f.objects.push_back(std::move(o));
    return f.objects.back();
}

// The index of the white material with this texture, added when missing.
inline int material_for(o3d::File& f, const char* texture) {
    for (size_t i = 0; i < f.materials.size(); ++i)
        if (f.materials[i].texture == texture) return static_cast<int>(i);
    f.materials.push_back({1, 1, 1, texture});
    return static_cast<int>(f.materials.size()) - 1;
}

// Sets the object's box (lowest x, y, z, then highest x, y, z) from its
// vertices; an object without vertices keeps the box it has.
inline void fit_box(o3d::Object& o) {
    if (o.vertices.empty()) return;
    float b[6] = {1e30f, 1e30f, 1e30f, -1e30f, -1e30f, -1e30f};
    for (const o3d::Vertex& v : o.vertices) {
        const float p[3] = {v.x, v.y, v.z};
        for (int a = 0; a < 3; ++a) {
            b[a] = std::min(b[a], p[a]);
            b[a + 3] = std::max(b[a + 3], p[a]);
        }
    }
    for (int a = 0; a < 6; ++a) o.box[a] = b[a];
}

inline void fit_boxes(o3d::File& f) {
    for (o3d::Object& o : f.objects) fit_box(o);
}

// Adds the triangle a-b-c to the object, wound so that it is seen from
// outside a solid: its computed normal points into the solid, towards the
// reference point r.
inline void add_inward_triangle(o3d::Object& o, int a, int b, int c, int material, float rx, float ry, float rz) {
    const o3d::Vertex& p0 = o.vertices[static_cast<size_t>(a)];
    const o3d::Vertex& p1 = o.vertices[static_cast<size_t>(b)];
    const o3d::Vertex& p2 = o.vertices[static_cast<size_t>(c)];
    const float ux = p1.x - p0.x, uy = p1.y - p0.y, uz = p1.z - p0.z;
    const float vx = p2.x - p0.x, vy = p2.y - p0.y, vz = p2.z - p0.z;
    const float nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const float cx = (p0.x + p1.x + p2.x) / 3 - rx, cy = (p0.y + p1.y + p2.y) / 3 - ry,
                cz = (p0.z + p1.z + p2.z) / 3 - rz;
    o3d::Face f;
    f.v[0] = a;
    f.v[1] = b;
    f.v[2] = c;
    if (nx * cx + ny * cy + nz * cz > 0) std::swap(f.v[1], f.v[2]);
    f.material = material;
    o.faces.push_back(f);
}

// An animation: one object per skeleton object (in the skeleton's order,
// without geometry), the parent table, and frames keys per object.
// keys[object][frame].
o3d::File make_animation(const std::vector<std::string>& names, const std::vector<int32_t>& parents,
                         const std::vector<std::vector<o3d::Key>>& keys);

// A path: one object whose keys are the points.
struct point3 {
    float x, y, z;
};
o3d::File make_path(const std::vector<point3>& points);

}  // namespace kit
