/*
 * Decodes an O3D file held in memory and converts its names and vertices to what the engine uses.
 * parse() walks the buffer once in file order: header, objects with their vertices, faces and
 * keys, then materials, then the two optional tables chosen by header flags. Each count is checked
 * against the remaining bytes before its table is sized, and indexes are checked as they are read.
 * texture_member() and engine_vertex() are separate steps for users of the parsed data.
 */
#include "engine/scene/o3d.h"

#include <cstdio>
#include <cstring>

#include "engine/files/bin_reader.h"

namespace o3d {

namespace {

bool fail(std::string* error, const char* what) {
    if (error) *error = what;
    return false;
}

std::string read_name(bin_reader& r) {
    char raw[32];
    // The name field takes 32 bytes whatever the length of the text, so the reader moves on by the
    // full field.
    r.bytes(raw, sizeof raw);
    size_t n = 0;
    while (n < sizeof raw - 1 && raw[n] != '\0') ++n;  // an unterminated name is cut to 31
    return std::string(raw, n);
}

}  // namespace

std::string texture_member(const std::string& name, int32_t* texture_flags) {
    if (texture_flags) *texture_flags = 0;
    if (name.empty() || name == "NULL") return "";
    // The first character selects the flags but stays in the member name: "#wall.tga" gives 0x100
    // and "#wall.bmp".
    int32_t flags = 0;
    switch (name[0]) {
        case '#': flags = 0x100; break;
        case '$': flags = 0x1100; break;
        case '_': flags = 0x300; break;
        default: break;
    }
    if (texture_flags) *texture_flags = flags;
    // The search starts at the second character, so a leading dot is not taken for an extension. A
    // name without a later dot is returned unchanged.
    size_t dot = name.find('.', 1);
    if (dot == std::string::npos) return name;
    return name.substr(0, dot + 1) + "bmp";
}

bool parse(const uint8_t* data, size_t size, File& out, std::string* error) {
    // The result is cleared first, so nothing of an earlier file remains. After a failure it can
    // hold the part read so far and must not be used.
    out = File{};
    bin_reader r(data, size);
    char magic[4];
    r.bytes(magic, 4);
    if (!r.ok() || std::memcmp(magic, "O3D\0", 4) != 0) return fail(error, "not an O3D file");
    const int32_t version = r.i32();
    if (!r.ok() || version != kVersion) return fail(error, "O3D version is not 2");
    const int32_t object_count = r.i32();
    const int32_t header_flags = r.i32();
    const int32_t material_count = r.i32();
    const int32_t key_count = r.i32();
    if (!r.ok()) return fail(error, "O3D header is truncated");
    if (object_count < 0 || object_count > kMaxObjects) return fail(error, "O3D object count out of range");
    if (material_count < 0 || key_count < 0) return fail(error, "O3D negative count");
    if (object_count > 0 && key_count == 0) return fail(error, "O3D objects without keys");
    out.header_flags = header_flags;
    out.key_count = key_count;

    out.objects.resize(static_cast<size_t>(object_count));
    for (Object& o : out.objects) {
        o.name = read_name(r);
        for (float& b : o.box) b = r.f32();
        o.flags = r.i32();
        const int32_t nv = r.i32();
        const int32_t nf = r.i32();
        if (!r.ok()) return fail(error, "O3D object header is truncated");
        if (nv < 0 || nf < 0) return fail(error, "O3D negative vertex or face count");
        // The size check comes before resize(), so a damaged count is refused instead of causing a
        // huge allocation.
        if (!r.has(static_cast<uint64_t>(nv), sizeof(Vertex))) return fail(error, "O3D vertices are truncated");
        o.vertices.resize(static_cast<size_t>(nv));
        if (nv) r.bytes(o.vertices.data(), o.vertices.size() * sizeof(Vertex));
        // A stored face is 28 bytes: three indexes, three normal floats and the material, seven
        // words of 4 bytes.
        if (!r.has(static_cast<uint64_t>(nf), 28)) return fail(error, "O3D faces are truncated");
        o.faces.resize(static_cast<size_t>(nf));
        for (Face& f : o.faces) {
            for (int32_t& v : f.v) v = r.i32();
            f.nx = r.f32();
            f.ny = r.f32();
            f.nz = r.f32();
            f.material = r.i32();
            for (int32_t v : f.v)
                if (v < 0 || v >= nv) return fail(error, "O3D face corner outside the vertices");
            // In a file without materials the face's material number is kept unchecked, so users
            // must look at the size of the material table before indexing it.
            if (material_count > 0 && (f.material < 0 || f.material >= material_count))
                return fail(error, "O3D face material outside the materials");
        }
        if (!r.has(static_cast<uint64_t>(key_count), sizeof(Key))) return fail(error, "O3D keys are truncated");
        o.keys.resize(static_cast<size_t>(key_count));
        if (key_count) r.bytes(o.keys.data(), o.keys.size() * sizeof(Key));
    }

    // A material takes 48 bytes: 12 for the colour, 4 skipped and 32 for the name.
    if (!r.has(static_cast<uint64_t>(material_count), 48)) return fail(error, "O3D materials are truncated");
    out.materials.resize(static_cast<size_t>(material_count));
    for (Material& m : out.materials) {
        m.r = r.f32();
        m.g = r.f32();
        m.b = r.f32();
        r.skip(4);
        m.texture = read_name(r);
    }

    if (header_flags & kHeaderParents) {
        out.has_parents = true;
        if (!r.has(static_cast<uint64_t>(object_count), 4)) return fail(error, "O3D parent table is truncated");
        out.parents.resize(static_cast<size_t>(object_count));
        for (int32_t i = 0; i < object_count; ++i) {
            const int32_t p = r.i32();
            // A parent has to come earlier in the table than its child, with -1 for none. This
            // rules out cycles and lets one forward pass handle parents before children.
            if (p < -1 || p >= i) return fail(error, "O3D parent outside the objects or not below its child");
            out.parents[static_cast<size_t>(i)] = p;
        }
    }

    if (header_flags & kHeaderWelds) {
        const int32_t groups = r.i32();
        if (!r.ok() || groups < 0 || !r.has(static_cast<uint64_t>(groups), 4))
            return fail(error, "O3D welding table is truncated");
        out.welds.resize(static_cast<size_t>(groups));
        for (auto& g : out.welds) {
            const int32_t n = r.i32();
            if (!r.ok() || n < 0 || !r.has(static_cast<uint64_t>(n), 4))
                return fail(error, "O3D weld group is truncated");
            g.resize(static_cast<size_t>(n));
            for (WeldEntry& e : g) {
                e.object = r.i16();
                e.vertex = r.i16();
                // The objects are already loaded at this point, so the vertex index can be checked
                // against the very object it names.
                if (e.object < 0 || e.object >= object_count ||
                    e.vertex < 0 ||
                    static_cast<size_t>(e.vertex) >= out.objects[static_cast<size_t>(e.object)].vertices.size())
                    return fail(error, "O3D weld entry outside the vertices");
            }
        }
    }
    // Catches a failed read that had no check of its own above.
    if (!r.ok()) return fail(error, "O3D file is truncated");
    return true;
}

vertex engine_vertex(const Vertex& s, bool prelit) {
    vertex v{};
    v.x = s.x;
    v.y = s.y;
    v.z = s.z;
    v.nx = s.na;
    v.ny = s.nc;
    v.nz = s.nb;
    v.cr = prelit ? s.r : 1.0f;
    v.cg = prelit ? s.g : 1.0f;
    v.cb = prelit ? s.b : 1.0f;
    // The base colour is on a 0 to 1 scale and the lit colour on 0 to 255, so white becomes 255.
    v.r = v.cr * 255.0f;
    v.g = v.cg * 255.0f;
    v.b = v.cb * 255.0f;
    v.fog = 255.0f;
    return v;
}

}  // namespace o3d
