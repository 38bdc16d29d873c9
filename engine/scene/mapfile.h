// The MAP file: prebuilt scenery. Vertices are stored as raw vertex records,
// faces by vertex index, and the cell tree with each leaf's face indexes.
// parse() checks every count and index against the file itself (the data
// kit writes the files); build()
// makes the same data from an O3D scene, splitting the cells exactly as the
// game does when it loads scenery from an O3D file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/geometry.h"
#include "engine/scene/o3d.h"

namespace mapfile {

constexpr int kVersion = 100;
constexpr int kMaxCells = 4096;
constexpr int kMaxCount = 32767;  // the counts are int16

struct Face {
    int32_t render_flags = 14;
    int16_t v[3] = {0, 0, 0};
    float u[3] = {0, 0, 0};
    float tv[3] = {0, 0, 0};
    float nx = 0, ny = 0, nz = 0;
    int32_t material = 0;
    int32_t extra = 0;
};

struct Cell {
    float box[6] = {0, 0, 0, 0, 0, 0};
    int32_t child[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    std::vector<uint16_t> faces;
    bool leaf() const { return child[0] == -1; }
};

struct Data {
    std::vector<vertex> vertices;
    std::vector<Face> faces;
    std::vector<Cell> cells;
    std::vector<std::string> materials;  // texture names or "NULL"
};

// Refused: wrong magic ("Mapa no valido") or version ("Version no valida"),
// negative counts, data past the end, vertex, material or face indexes
// outside their tables, children that are not later cells of the file.
bool parse(const uint8_t* data, size_t size, Data& out, std::string* error = nullptr);

// Bakes the static light of one placed object: called with the object's
// vertices (positions and normals in its own space) and its placement
// matrix R x S (row vectors, 16 floats, no translation).
using bake_fn = std::function<void(vertex* vertices, int count, const float* matrix)>;

// Places, lights and merges the objects of an O3D scene by their first key,
// recomputes the face normals and splits the cells (max_faces per leaf).
// Returns false when the merged scene passes the int16 counts.
bool build(const o3d::File& scene, int max_faces, const bake_fn& bake, Data& out, std::string* error = nullptr,
           const std::function<void()>& progress = {});

// The cell tree over the faces (positions from the vertices): the root box is
// the bounding box of all vertices widened by 10; cells split at their centre
// into octants while above max_faces and below their parent's count.
// The progress callback runs once per child made (the game pumps its window
// messages there).
std::vector<Cell> build_cells(const std::vector<vertex>& vertices, const std::vector<Face>& faces, int max_faces,
                              const std::function<void()>& progress = {});

// Face normal from the corner positions: normalised (p1 - p0) x (p2 - p0);
// a degenerate triangle gets (0, 0, 0).
void face_normal(const vertex& a, const vertex& b, const vertex& c, float* nx, float* ny, float* nz);

// The approximate triangle-box test of the cell split (strict insides, then
// per-axis rejection, then subdivision around the centroid to depth).
bool tri_box(const float* p0, const float* p1, const float* p2, const float* box, int depth);

}  // namespace mapfile
