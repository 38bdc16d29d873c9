// Writers for the O3D family: models, animation files and path files. The
// in-memory form is the engine's own o3d::File, so what is written is read
// back by the same parser the game uses. Invalid input (names too long,
// missing keys, indexes outside their tables) throws std::invalid_argument.
#pragma once
#include <cstdint>
#include <string>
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
