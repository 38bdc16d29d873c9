/*
 * Produces the data for static scenery, either by reading a finished MAP file with parse or by
 * computing it from an O3D scene with build. Build moves the objects' vertices into world space,
 * lets a callback bake light into them, joins the faces into one list, computes normals and
 * finally has build_cells sort the faces into an octree. Both routes give a child cell a higher
 * index than its parent, which the drawing walk depends on to end.
 */
#include "engine/scene/mapfile.h"

#include <cmath>
#include <cstring>

#include "engine/files/bin_reader.h"
#include "engine/scene/math3d.h"

namespace mapfile {

namespace {

bool fail(std::string* error, const char* what) {
    if (error) *error = what;
    return false;
}

// The placement of an object by its key: rotation times scale (row vectors).
void placement(const o3d::Key& k, float m[16]) {
    const float q[4] = {k.qx, k.qy, k.qz, k.qw};
    float r[16];
    mat_identity(r);
    quat_to_mat(q, r);
    std::memcpy(m, r, 16 * sizeof(float));
    // Each column gets one factor, so with row vectors the scale acts after the rotation, along
    // the world axes: sx = 2 doubles the resulting x whatever the rotation. The key's position is
    // not part of the matrix; build adds it itself.
    for (int i = 0; i < 3; ++i) {
        m[i * 4 + 0] = r[i * 4 + 0] * k.sx;
        m[i * 4 + 1] = r[i * 4 + 1] * k.sy;
        m[i * 4 + 2] = r[i * 4 + 2] * k.sz;
    }
}

// Holds references to the caller's vertices, faces and callback, so it must not outlive the
// build_cells call that creates it.
struct cell_builder {
    const std::vector<vertex>& vertices;
    const std::vector<Face>& faces;
    int max_faces;
    const std::function<void()>& progress;
    std::vector<Cell> cells;

    const float* pos(int face, int corner) const {
        return &vertices[static_cast<size_t>(faces[static_cast<size_t>(face)].v[corner])].x;
    }

    void split(size_t index) {
        // The box is copied and cells are addressed by index because push_back, here or in a
        // deeper call, may move the array and would leave a reference dangling.
        float box[6];
        std::memcpy(box, cells[index].box, sizeof box);
        const float cx = (box[0] + box[3]) * 0.5f, cy = (box[1] + box[4]) * 0.5f, cz = (box[2] + box[5]) * 0.5f;
        for (int octant = 0; octant < 8; ++octant) {
            if (cells.size() >= static_cast<size_t>(kMaxCells)) return;
            float ob[6];
            // Bits 0, 1 and 2 of the octant choose the upper half in x, y and z. Octant 5 is
            // binary 101: upper x, lower y, upper z.
            ob[0] = (octant & 1) ? cx : box[0];
            ob[3] = (octant & 1) ? box[3] : cx;
            ob[1] = (octant & 2) ? cy : box[1];
            ob[4] = (octant & 2) ? box[4] : cy;
            ob[2] = (octant & 4) ? cz : box[2];
            ob[5] = (octant & 4) ? box[5] : cz;
            std::vector<uint16_t> list;
            for (uint16_t f : cells[index].faces)
                if (tri_box(pos(f, 0), pos(f, 1), pos(f, 2), ob, 10)) list.push_back(f);
            if (list.empty()) continue;
            if (progress) progress();
            Cell child;
            std::memcpy(child.box, ob, sizeof ob);
            child.faces = std::move(list);
            const size_t child_index = cells.size();
            int slot = 0;
            while (cells[index].child[slot] != -1) ++slot;  // at most 8 octants: a slot is free
            cells[index].child[slot] = static_cast<int32_t>(child_index);
            const size_t count = child.faces.size();
            cells.push_back(std::move(child));
            // Splitting goes on only while it helps. With a limit of 100 and a parent of 300
            // faces, a child of 150 is split again, but a child that still has all 300 stays a
            // leaf. The strictly falling count also ends the recursion.
            if (count > static_cast<size_t>(max_faces) && count < cells[index].faces.size()) split(child_index);
        }
    }
};

}  // namespace

bool tri_box(const float* p0, const float* p1, const float* p2, const float* box, int depth) {
    // The overlap test takes a face, so the three points are wrapped in a temporary one; only
    // positions are filled in and the rest stays zero.
    vertex v[3]{};
    const float* p[3] = {p0, p1, p2};
    face f{};
    for (int i = 0; i < 3; ++i) {
        v[i].x = p[i][0];
        v[i].y = p[i][1];
        v[i].z = p[i][2];
        f.c[i].v = &v[i];
    }
    return tri_box_overlap(&f, box, depth) != 0;
}

void face_normal(const vertex& a, const vertex& b, const vertex& c, float* nx, float* ny, float* nz) {
    const float ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const float vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    // The normal is the cross product of the edges a to b and a to c, so corner order decides its
    // side: (0,0,0), (1,0,0), (0,1,0) gives (0,0,1). A triangle without area gets a zero normal
    // instead of a division by zero.
    float x = uy * vz - uz * vy, y = uz * vx - ux * vz, z = ux * vy - uy * vx;
    const float len = std::sqrt(x * x + y * y + z * z);
    if (len > 0) {
        x /= len;
        y /= len;
        z /= len;
    } else {
        x = y = z = 0;
    }
    *nx = x;
    *ny = y;
    *nz = z;
}

std::vector<Cell> build_cells(const std::vector<vertex>& vertices, const std::vector<Face>& faces, int max_faces,
                              const std::function<void()>& progress) {
    cell_builder b{vertices, faces, max_faces, progress, {}};
    Cell root;
    // The box starts inside out so that the first vertex sets both ends. The margin of 10 then
    // widens it on both sides: x from -5 to 20 becomes -15 to 30.
    float box[6] = {99999.9f, 99999.9f, 99999.9f, -99999.9f, -99999.9f, -99999.9f};
    for (const vertex& v : vertices) {
        const float p[3] = {v.x, v.y, v.z};
        for (int a = 0; a < 3; ++a) {
            if (p[a] < box[a]) box[a] = p[a];
            if (p[a] > box[a + 3]) box[a + 3] = p[a];
        }
    }
    for (int a = 0; a < 3; ++a) {
        box[a] -= 10;
        box[a + 3] += 10;
    }
    std::memcpy(root.box, box, sizeof box);
    root.faces.resize(faces.size());
    for (size_t i = 0; i < faces.size(); ++i) root.faces[i] = static_cast<uint16_t>(i);
    b.cells.push_back(std::move(root));
    // A scene within the limit stays a single leaf, the root, which holds every face.
    if (b.cells[0].faces.size() > static_cast<size_t>(max_faces)) b.split(0);
    // Inner cells need their lists while their children are being filtered, so they are emptied
    // only once the whole tree exists.
    for (Cell& c : b.cells)
        if (!c.leaf()) c.faces.clear();
    return std::move(b.cells);
}

bool build(const o3d::File& scene, int max_faces, const bake_fn& bake, Data& out, std::string* error,
           const std::function<void()>& progress) {
    out = Data{};
    size_t nv = 0, nf = 0;
    for (const o3d::Object& o : scene.objects) {
        nv += o.vertices.size();
        nf += o.faces.size();
    }
    // Checked before any conversion, because corners are stored as 16-bit signed and cell entries
    // as 16-bit unsigned indexes.
    if (nv > static_cast<size_t>(kMaxCount) || nf > static_cast<size_t>(kMaxCount))
        return fail(error, "scene has more vertices or faces than a map holds");
    for (const o3d::Material& m : scene.materials) out.materials.push_back(m.texture);
    for (const o3d::Object& o : scene.objects) {
        // Only the first key places an object, as scenery does not move; an object without keys
        // uses the default key.
        const o3d::Key k = o.keys.empty() ? o3d::Key{} : o.keys[0];
        float m[16];
        placement(k, m);
        const size_t base = out.vertices.size();
        const bool prelit = (o.flags & o3d::kObjectPrelit) != 0;
        for (const o3d::Vertex& s : o.vertices) {
            vertex v = o3d::engine_vertex(s, prelit);
            v.x = k.px + s.x * m[0] + s.y * m[4] + s.z * m[8];
            v.y = k.py + s.x * m[1] + s.y * m[5] + s.z * m[9];
            v.z = k.pz + s.x * m[2] + s.y * m[6] + s.z * m[10];
            out.vertices.push_back(v);
        }
        // Light is baked once the object's vertices are in place. The pointer is good only for
        // this call, since adding the next object may move the array.
        if (bake && !o.vertices.empty())
            bake(out.vertices.data() + base, static_cast<int>(o.vertices.size()), m);
        for (const o3d::Face& s : o.faces) {
            Face f;
            for (int c = 0; c < 3; ++c) {
                const o3d::Vertex& sv = o.vertices[static_cast<size_t>(s.v[c])];
                // Corners are numbered within their object, so the object's first position in the
                // joined list is added: after 100 earlier vertices, corner 3 becomes 103.
                f.v[c] = static_cast<int16_t>(base + static_cast<size_t>(s.v[c]));
                f.u[c] = sv.u;
                f.tv[c] = sv.v;
            }
            f.material = scene.materials.empty() ? -1 : s.material;
            out.faces.push_back(f);
        }
    }
    // Normals come from the placed vertices, so they already include each object's rotation and
    // scale.
    for (Face& f : out.faces)
        face_normal(out.vertices[static_cast<size_t>(f.v[0])], out.vertices[static_cast<size_t>(f.v[1])],
                    out.vertices[static_cast<size_t>(f.v[2])], &f.nx, &f.ny, &f.nz);
    out.cells = build_cells(out.vertices, out.faces, max_faces, progress);
    return true;
}

// Reads the header, vertices, faces, cells and materials in that fixed order. On failure out may
// be partly filled, so callers must go by the return value.
bool parse(const uint8_t* data, size_t size, Data& out, std::string* error) {
    out = Data{};
    bin_reader r(data, size);
    char magic[4];
    r.bytes(magic, 4);
    if (!r.ok() || std::memcmp(magic, "MAP\0", 4) != 0) return fail(error, "Mapa no valido");
    const int16_t version = r.i16();
    if (!r.ok() || version != kVersion) return fail(error, "Version no valida");
    const int16_t nv = r.i16(), nf = r.i16(), nc = r.i16(), nm = r.i16();
    if (!r.ok()) return fail(error, "map header is truncated");
    if (nv < 0 || nf < 0 || nc < 0 || nm < 0) return fail(error, "map has a negative count");
    // Each count is checked against the bytes left before the array is sized, so a damaged count
    // cannot cause a large allocation.
    if (!r.has(static_cast<uint64_t>(nv), sizeof(vertex))) return fail(error, "map vertices are truncated");
    out.vertices.resize(static_cast<size_t>(nv));
    // Vertices are stored as the memory image of the vertex struct, so changing its layout changes
    // the file format.
    if (nv) r.bytes(out.vertices.data(), out.vertices.size() * sizeof(vertex));
    // A face takes 54 bytes: 4 for the flags, 3 times 10 for the corners, 12 for the normal and 8
    // for the last two integers.
    if (!r.has(static_cast<uint64_t>(nf), 54)) return fail(error, "map faces are truncated");
    out.faces.resize(static_cast<size_t>(nf));
    for (Face& f : out.faces) {
        f.render_flags = r.i32();
        for (int c = 0; c < 3; ++c) {
            f.v[c] = r.i16();
            f.u[c] = r.f32();
            f.tv[c] = r.f32();
            if (f.v[c] < 0 || f.v[c] >= nv) return fail(error, "map face corner outside the vertices");
        }
        f.nx = r.f32();
        f.ny = r.f32();
        f.nz = r.f32();
        f.material = r.i32();
        f.extra = r.i32();
        // With no materials in the file the index is left unchecked; map2d::take gives such faces
        // texture 255.
        if (nm > 0 && (f.material < 0 || f.material >= nm)) return fail(error, "map face material outside the materials");
    }
    out.cells.resize(static_cast<size_t>(nc));
    for (int i = 0; i < nc; ++i) {
        Cell& c = out.cells[static_cast<size_t>(i)];
        for (float& b : c.box) b = r.f32();
        r.skip(16);
        for (int32_t& ch : c.child) {
            ch = r.i32();
            // Requiring a later cell rules out loops: cell 3 of 10 may name only 4 to 9, or -1 for
            // a free slot.
            if (ch != -1 && (ch <= i || ch >= nc)) return fail(error, "map cell child is not a later cell");
        }
        const int32_t n = r.i32();
        if (!r.ok()) return fail(error, "map cells are truncated");
        if (n < 0 || !r.has(static_cast<uint64_t>(n), 2)) return fail(error, "map cell faces are truncated");
        c.faces.resize(static_cast<size_t>(n));
        for (uint16_t& f : c.faces) {
            f = r.u16();
            if (f >= static_cast<uint32_t>(nf)) return fail(error, "map cell face outside the faces");
        }
    }
    if (!r.has(static_cast<uint64_t>(nm), 32)) return fail(error, "map materials are truncated");
    for (int i = 0; i < nm; ++i) {
        char raw[32];
        r.bytes(raw, 32);
        size_t n = 0;
        while (n < 31 && raw[n] != '\0') ++n;
        out.materials.emplace_back(raw, n);
    }
    if (!r.ok()) return fail(error, "map file is truncated");
    return true;
}

}  // namespace mapfile
