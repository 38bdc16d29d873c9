/*
 * Turns a MAP file or an O3D scene into one drawable mesh with a tree of boxes, then walks that
 * tree for a viewport and hands the faces in view to its pipeline. Construction parses the bytes
 * into mapfile data, and take copies that data into the object's own arrays and loads the
 * textures. Drawing relies on two sets of stamps: one per face, cleared for a pass, and one per
 * vertex, compared with a running pass number.
 */
#include "engine/scene/map2d.h"

#include <cstdio>
#include <cstring>
#include <limits>

#include "engine/scene/camera.h"
#include "engine/core/debug_log.h"
#include "engine/scene/math3d.h"
#include "engine/scene/pipeline.h"
#include "engine/render/renderer.h"
#include "engine/core/shell.h"
#include "engine/core/sys.h"
#include "platform/text.h"

namespace {

renderer* the_renderer() { return sys ? sys->get_renderer() : nullptr; }

// The second viewport counts only when its camera and pipeline both exist, so callers may
// dereference the two pointers once this returns true.
bool split_on() { return sys && sys->split == 1 && g_camera2 && g_pipeline2; }

bool is_map_name(const std::string& upper_name) {
    // The length test has to come first: for a shorter name size() - 4 would wrap around and
    // compare would throw. The match is case-sensitive, so the caller passes an upper-cased name.
    return upper_name.size() >= 4 && upper_name.compare(upper_name.size() - 4, 4, ".MAP") == 0;
}

// The scenery's static light through the viewports' pipelines.
void bake_with_pipelines(vertex* v, int count, const float* m) {
    // The incoming matrix is const, so the temporary mesh points at a local copy. The vertices are
    // not copied: the mesh refers to the caller's array directly.
    float matrix[16];
    std::memcpy(matrix, m, sizeof matrix);
    mesh tmp{};
    tmp.vertices = v;
    tmp.vertex_count = count;
    tmp.matrix = matrix;
    if (g_pipeline1) g_pipeline1->bake_light(&tmp);
    if (split_on()) g_pipeline2->bake_light(&tmp);
}

}  // namespace

map2d::map2d(const char* file, pack* p, int max_faces) : max_faces_(max_faces) {
    const std::string name = file ? file : "";
    construct(name, o3d::read_model_file(file, p), p);
}

map2d::map2d(const char* name, const std::vector<uint8_t>& data, int max_faces, pack* textures)
    : max_faces_(max_faces) {
    construct(name ? name : "", data, textures);
}

// A file that is refused is only logged. The cell list then stays empty, and draw_view returns at
// once for such an object.
void map2d::construct(const std::string& name, const std::vector<uint8_t>& data, pack* textures) {
    debug_log("map2d 1");
    mat_identity(matrix_);
    scenery.flags = 0x23;
    scenery.render_flags = 14;
    std::snprintf(scenery.name, sizeof scenery.name, "mapa3d");
    scenery.matrix = matrix_;
    if (g_camera1 && g_pipeline1) g_camera1->far_dist = g_pipeline1->fog_end;
    if (split_on()) g_camera2->far_dist = g_pipeline2->fog_end;
    // The caller's name stays as it is: the test works on an upper-cased copy.
    const std::string upper = plat::upper_ascii(name);
    debug_log("map2d 2");
    if (is_map_name(upper)) {
        debug_log("map2d Load 1 %s", name.c_str());
        mapfile::Data d;
        std::string why;
        if (!mapfile::parse(data.data(), data.size(), d, &why)) {
            debug_log("%s", why.c_str());
            // Other reasons, such as a truncated header, are followed by the general message; the
            // two texts compared here stand alone. They must match the strings in mapfile::parse
            // exactly.
            if (why != "Mapa no valido" && why != "Version no valida") debug_log("Mapa no valido");
        } else {
            take(d, textures);
        }
        debug_log("map2d Load END");
    } else {
        o3d::File f;
        std::string why;
        mapfile::Data d;
        if (!o3d::parse(data.data(), data.size(), f, &why)) {
            debug_log("objeto %s no valido.", name.c_str());
            // The build step bakes light through the viewport pipelines and calls poll_messages as
            // cells are added, so messages are still handled during a long build.
            debug_log("%s: %s", name.c_str(), why.c_str());
        } else if (!mapfile::build(f, max_faces_, bake_with_pipelines, d, &why, poll_messages)) {
            debug_log("objeto %s no valido.", name.c_str());
            debug_log("%s: %s", name.c_str(), why.c_str());
        } else {
            take(d, textures);
        }
    }
    debug_log("map2d END");
}

int map2d::Load(const char* file, pack* p) {
    const std::vector<uint8_t> data = o3d::read_model_file(file, p);
    mapfile::Data d;
    std::string why;
    if (!mapfile::parse(data.data(), data.size(), d, &why)) {
        debug_log("%s", why.c_str());
        return 0;
    }
    return take(d, p) ? 1 : 0;
}

bool map2d::take(const mapfile::Data& d, pack* textures) {
    renderer* r = the_renderer();
    // Load can run on an object that already holds scenery, so the old textures are released
    // before the list is replaced. The low byte is the texture number, and 255 there means no
    // texture.
    for (material& m : materials_)
        if (r && m.texture >= 0 && (m.texture & 0xFF) != 255) r->unloadtexture(m.texture & 0xFF);
    materials_.clear();
    for (const std::string& name : d.materials) {
        material m;
        m.name = name;
        int32_t flags = 0;
        const std::string member = o3d::texture_member(name, &flags);
        if (!member.empty() && r) m.texture = r->loadtexture(member.c_str(), textures, flags);
        // A failed load still adds an entry, with 255, because faces find their material by
        // position in this list.
        if (m.texture < 0) m.texture = 255;
        materials_.push_back(m);
    }
    vertices_ = d.vertices;
    for (vertex& v : vertices_) {
        // Vertices from a MAP file are copied as raw bytes, stamp included. A leftover value equal
        // to a coming pass number would make draw_view skip transforming that vertex.
        v.stamp = 0;
        v.zero84 = 0;
    }
    faces_.assign(d.faces.size(), face{});
    for (size_t i = 0; i < d.faces.size(); ++i) {
        const mapfile::Face& s = d.faces[i];
        face& f = faces_[i];
        f.render_flags = s.render_flags;
        for (int c = 0; c < 3; ++c) {
            // Faces keep raw pointers into vertices_, so that vector must not be resized without
            // rebuilding the faces.
            f.c[c].v = &vertices_[static_cast<size_t>(s.v[c])];
            f.c[c].u = s.u[c];
            f.c[c].v_ = s.tv[c];
        }
        f.nx = s.nx;
        f.ny = s.ny;
        f.nz = s.nz;
        f.texture = 255;
        // An index outside the list, such as the -1 that build stores for a scene without
        // materials, leaves the face untextured.
        if (s.material >= 0 && static_cast<size_t>(s.material) < materials_.size())
            f.texture = materials_[static_cast<size_t>(s.material)].texture;
        f.weld = s.extra;
    }
    stamps_.assign(faces_.size(), 0);
    cells_.clear();
    for (const mapfile::Cell& s : d.cells) {
        cell c;
        std::memcpy(c.box, s.box, sizeof c.box);
        std::memcpy(c.child, s.child, sizeof c.child);
        c.faces.assign(s.faces.begin(), s.faces.end());
        cells_.push_back(std::move(c));
    }
    scenery.vertex_count = static_cast<int32_t>(vertices_.size());
    scenery.face_count = static_cast<int32_t>(faces_.size());
    scenery.vertices = vertices_.empty() ? nullptr : vertices_.data();
    scenery.faces = faces_.empty() ? nullptr : faces_.data();
    return true;
}

map2d::~map2d() {
    renderer* r = the_renderer();
    for (material& m : materials_)
        if (r && m.texture >= 0 && (m.texture & 0xFF) != 255) r->unloadtexture(m.texture & 0xFF);
}

void map2d::set_flag(int flag) {
    scenery.flags |= flag;
    // A shadow layer is drawn in flat dark grey: colours are overwritten and the texture number is
    // removed, while the higher texture bits stay. For example 0x0103 becomes 0x01FF. The old
    // values are not kept.
    if (flag == MESH_SHADOW) {
        for (vertex& v : vertices_) v.r = v.g = v.b = 64;
        for (face& f : faces_) f.texture = (f.texture & ~0xFF) | 0xFF;
    }
}

void map2d::draw_view(camera& cam, pipeline& pipe) {
    if (cells_.empty()) return;
    const float* V = cam.view;
    std::fill(stamps_.begin(), stamps_.end(), 0);
    // A vertex several faces share is transformed once a pass.
    if (view_stamp_ == std::numeric_limits<int32_t>::max()) {
        for (vertex& v : vertices_) v.stamp = 0;
        view_stamp_ = 0;
    }
    ++view_stamp_;
    const int32_t pass = view_stamp_;
    const bool no_z = (scenery.flags & MESH_NO_ZBUFFER) != 0;
    if (no_z && pipe.out) pipe.out->set_zbuffer(0);
    // Depth-first in slot order, without recursion: children always have
    // higher indexes than their cell (the reader checks it), so the walk ends.
    std::vector<int32_t> stack{0};
    while (!stack.empty()) {
        const int32_t index = stack.back();
        stack.pop_back();
        const cell& c = cells_[static_cast<size_t>(index)];
        // A box out of view drops its whole subtree, since the children are pushed only after this
        // test.
        if (!cam.box_visible(c.box)) continue;
        if (c.child[0] != -1) {
            int n = 0;
            while (n < 8 && c.child[n] != -1) ++n;
            // Pushing in reverse makes slot 0 the next one popped. Slots are filled from the
            // front, so the first -1 ends the list.
            for (int k = n; k-- > 0;) stack.push_back(c.child[k]);
            continue;
        }
        for (int32_t fi : c.faces) {
            // A face that crosses cell borders is listed in several leaves; only its first visit
            // in a pass counts.
            if (stamps_[static_cast<size_t>(fi)]) continue;
            stamps_[static_cast<size_t>(fi)] = 1;
            face& f = faces_[static_cast<size_t>(fi)];
            const vertex& p0 = *f.c[0].v;
            // Faces are kept when the normal points away from the camera. With the camera at the
            // origin, a corner at z = 5 and normal (0, 0, 1), the product is 5 and the face is
            // drawn; normal (0, 0, -1) gives -5 and it is skipped.
            if ((p0.x - cam.x) * f.nx + (p0.y - cam.y) * f.ny + (p0.z - cam.z) * f.nz < 0) continue;
            for (auto& corner : f.c) {
                vertex& v = *corner.v;
                if (v.stamp == pass) continue;
                v.stamp = pass;
                // The camera position is subtracted first, so only the rotation part of the view
                // matrix is needed. The view depth goes into rhw before the fog and projection
                // calls.
                const float x = v.x - cam.x, y = v.y - cam.y, z = v.z - cam.z;
                v.vx = x * V[0] + y * V[4] + z * V[8];
                v.vy = x * V[1] + y * V[5] + z * V[9];
                v.rhw = x * V[2] + y * V[6] + z * V[10];
                pipe.fog_vertex(&v);
                pipe.project_vertex(&v);
            }
            f.render_flags = 14;
            ++faces_drawn;
            pipe.clip_near(&f);
        }
    }
    if (no_z && pipe.out) pipe.out->set_zbuffer(1);
}

void map2d::draw() {
    // Reset before the visibility test, so a hidden object reports 0; with a split screen both
    // passes add to the same count.
    faces_drawn = 0;
    if (!visible) return;
    if (g_camera1 && g_pipeline1) draw_view(*g_camera1, *g_pipeline1);
    if (split_on()) draw_view(*g_camera2, *g_pipeline2);
}
