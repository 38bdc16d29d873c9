// The O3D model file: named objects with geometry and per-frame keys,
// materials, an optional parent table and an optional welding table. Models,
// animations, paths and scenery are all stored in it. parse() reads a whole
// file from memory and checks every count and index against the file itself.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/geometry.h"

namespace o3d {

constexpr int kVersion = 2;
constexpr int kMaxObjects = 256;
constexpr int kHeaderParents = 1;  // header flag: a parent table follows the materials
constexpr int kHeaderWelds = 2;    // header flag: a welding table follows
constexpr int kObjectPrelit = 2;   // object flag: the vertex colours are used

// One key: position, rotation quaternion, scale (44 bytes in the file).
struct Key {
    float t = 0;                  // loaded, no meaning
    float px = 0, py = 0, pz = 0;
    float qx = 0, qy = 0, qz = 0, qw = 1;
    float sx = 1, sy = 1, sz = 1;
};
static_assert(sizeof(Key) == 44, "a key is 11 floats");

// A vertex as stored: the normal's second and third components are exchanged
// in the file (engine normal = (na, nc, nb)).
struct Vertex {
    float x = 0, y = 0, z = 0;
    float na = 0, nb = 0, nc = 0;
    float r = 1, g = 1, b = 1;
    float u = 0, v = 0;
};
static_assert(sizeof(Vertex) == 44, "a vertex is 11 words");

struct Face {
    int32_t v[3] = {0, 0, 0};
    float nx = 0, ny = 0, nz = 0;  // stored; the loaders recompute the normal
    int32_t material = 0;
};

struct Object {
    std::string name;  // at most 31 characters
    float box[6] = {0, 0, 0, 0, 0, 0};
    int32_t flags = 0;
    std::vector<Vertex> vertices;
    std::vector<Face> faces;
    std::vector<Key> keys;  // key_count of the file
};

struct Material {
    float r = 1, g = 1, b = 1;
    std::string texture = "NULL";  // at most 31 characters
};

struct WeldEntry {
    int16_t object = 0;
    int16_t vertex = 0;
};

struct File {
    std::vector<Object> objects;
    std::vector<Material> materials;
    bool has_parents = false;
    std::vector<int32_t> parents;  // one per object when has_parents
    std::vector<std::vector<WeldEntry>> welds;
    int32_t key_count = 0;
    int32_t header_flags = 0;  // as read (the writer derives its own)

    int parent(size_t object) const {
        return has_parents && object < parents.size() ? parents[object] : -1;
    }
};

// Reads a whole O3D file. On failure returns false and says why in *error.
// Refused: wrong magic or version, more than 256 objects, negative counts,
// counts that do not fit in the buffer, a file with objects but no keys,
// face corners or materials outside their tables, parents outside the table
// or not below their child, weld entries outside the objects' vertices.
bool parse(const uint8_t* data, size_t size, File& out, std::string* error = nullptr);

// Texture of a material name: "" for "NULL" (no texture); otherwise the
// archive member (prefix kept, extension replaced by "bmp") and its flags.
std::string texture_member(const std::string& material_name, int32_t* texture_flags);

// The engine vertex of a stored one, at its model position: the normal in the
// engine's order, the base colour the stored one when the object is prelit
// (white otherwise), lit with it, no fog. Callers move or scale the position.
vertex engine_vertex(const Vertex& stored, bool prelit);

}  // namespace o3d

class pack;

namespace o3d {

// The bytes of a model file: a member of the archive (a missing member ends
// the program, as for every member) or, without an archive, a game file
// (empty when it does not exist).
std::vector<uint8_t> read_model_file(const char* file, pack* p);

}  // namespace o3d
