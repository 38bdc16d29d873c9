// The display object for static scenery (stadium, pool hall, ranges and their
// shadow layers): one lit mesh "mapa3d" whose faces are sorted into a tree of
// axis-aligned cells, so that each frame only the cells in view are visited
// and each face is drawn at most once. Built from a prebuilt MAP file or from
// an O3D scene (the tree is then built at load).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/geometry.h"
#include "engine/scene/mapfile.h"
#include "engine/core/object3d.h"

class camera;
class pack;
class pipeline;

class map2d : public object3d {
public:
    // A name ending in ".MAP" is read as a MAP file, any other as O3D.
    map2d(const char* file, pack* p, int max_faces);
    // The same on a file already in memory; the name decides the format.
    map2d(const char* name, const std::vector<uint8_t>& data, int max_faces, pack* textures = nullptr);
    ~map2d() override;

    // Reads a MAP file; 0 when it is refused (the object stays empty).
    int Load(const char* file, pack* p);
    void set_flag(int flag);

    void draw() override;
    void advance() override {}

    struct cell {
        float box[6];
        int32_t child[8];
        std::vector<int32_t> faces;  // face indexes; leaves only
    };

    mesh scenery{};
    const std::vector<cell>& cells() const { return cells_; }
    const std::vector<face>& faces() const { return faces_; }
    const std::vector<vertex>& vertices() const { return vertices_; }
    int max_faces() const { return max_faces_; }
    // Faces handed to the clip chain by the last draw, per viewport pass.
    int faces_drawn = 0;

private:
    void construct(const std::string& name, const std::vector<uint8_t>& data, pack* textures);
    bool take(const mapfile::Data& d, pack* textures);
    void draw_view(camera& cam, pipeline& pipe);

    std::vector<vertex> vertices_;
    std::vector<face> faces_;
    std::vector<uint8_t> stamps_;
    int32_t view_stamp_ = 0;  // the pass number in the vertices' stamps (0 at load)
    std::vector<cell> cells_;
    struct material {
        float r = 1, g = 1, b = 1;
        int32_t texture = 255;
        std::string name;
    };
    std::vector<material> materials_;
    int max_faces_ = 100;
    float matrix_[16];
};
