/*
 * Turns an in-memory o3d::File into file bytes in one forward pass: header, then each object with
 * its vertices, faces and keys, then materials, parent table and weld groups. Checks run as the
 * data is reached, and a throw discards the partly filled buffer, so a caller gets a whole file or
 * none. make_animation and make_path only build an o3d::File and leave most checks to write_o3d.
 */
#include "tools/kit/o3d_writer.h"

#include <cstring>
#include <stdexcept>

namespace kit {

namespace {

// Appends raw values to one growing buffer. Numbers go out as they lie in memory, so the byte
// order of the file is that of the machine.
struct writer {
    std::vector<uint8_t> out;
    void bytes(const void* p, size_t n) {
        // The old size is kept as an offset, because resize may move the storage.
        const size_t at = out.size();
        out.resize(at + n);
        std::memcpy(out.data() + at, p, n);
    }
    void i32(int32_t v) { bytes(&v, 4); }
    void i16(int16_t v) { bytes(&v, 2); }
    void f32(float v) { bytes(&v, 4); }
    void name(const std::string& s) {
        // The limit of 31 leaves at least one zero byte at the end of the 32-byte field.
        if (s.size() > 31) throw std::invalid_argument("name longer than 31 characters: " + s);
        char raw[32] = {};
        std::memcpy(raw, s.data(), s.size());
        bytes(raw, 32);
    }
};

}  // namespace

bool valid_texture_name(const std::string& name) {
    return name == "NULL" || (!name.empty() && name.size() <= 12);
}

std::vector<uint8_t> write_o3d(const o3d::File& f) {
    const size_t n = f.objects.size();
    if (n > static_cast<size_t>(o3d::kMaxObjects)) throw std::invalid_argument("more than 256 objects");
    // Zero keys are allowed only when there are no objects.
    if (n > 0 && f.key_count < 1) throw std::invalid_argument("objects without keys");
    if (f.has_parents && f.parents.size() != n) throw std::invalid_argument("parent table size");
    writer w;
    // Four bytes: the three letters and the literal's own NUL.
    w.bytes("O3D", 4);
    w.i32(o3d::kVersion);
    w.i32(static_cast<int32_t>(n));
    // The same two conditions decide below whether the parent and weld sections are written. Keep
    // them in step, or the header announces a section that is not there.
    int32_t flags = 0;
    if (f.has_parents) flags |= o3d::kHeaderParents;
    if (!f.welds.empty()) flags |= o3d::kHeaderWelds;
    w.i32(flags);
    const auto materials = static_cast<int32_t>(f.materials.size());
    w.i32(materials);
    w.i32(f.key_count);
    for (const o3d::Object& o : f.objects) {
        w.name(o.name);
        for (float b : o.box) w.f32(b);
        w.i32(o.flags);
        w.i32(static_cast<int32_t>(o.vertices.size()));
        w.i32(static_cast<int32_t>(o.faces.size()));
        // Vertices are copied as whole structs, so the memory layout of o3d::Vertex is the file
        // layout; a new or moved field changes the format. Keys are written the same way.
        if (!o.vertices.empty()) w.bytes(o.vertices.data(), o.vertices.size() * sizeof(o3d::Vertex));
        for (const o3d::Face& fc : o.faces) {
            for (int32_t v : fc.v) {
                if (v < 0 || static_cast<size_t>(v) >= o.vertices.size())
                    throw std::invalid_argument("face corner outside the vertices of " + o.name);
                w.i32(v);
            }
            w.f32(fc.nx);
            w.f32(fc.ny);
            w.f32(fc.nz);
            // Without a material table there is nothing to check against, and the face's index is
            // written as it is.
            if (materials > 0 && (fc.material < 0 || fc.material >= materials))
                throw std::invalid_argument("face material outside the materials of " + o.name);
            w.i32(fc.material);
        }
        // The key count stands once in the header and not per object, so a differing object would
        // shift everything after it for a reader.
        if (o.keys.size() != static_cast<size_t>(f.key_count))
            throw std::invalid_argument("object " + o.name + " does not have the file's key count");
        w.bytes(o.keys.data(), o.keys.size() * sizeof(o3d::Key));
    }
    for (const o3d::Material& m : f.materials) {
        if (!valid_texture_name(m.texture)) throw std::invalid_argument("texture name too long: " + m.texture);
        w.f32(m.r);
        w.f32(m.g);
        w.f32(m.b);
        w.i32(0);
        w.name(m.texture);
    }
    if (f.has_parents)
        for (size_t i = 0; i < n; ++i) {
            // -1 means no parent. Since a parent must come before its child, object 0 can only
            // have -1, and cycles cannot occur.
            if (f.parents[i] < -1 || f.parents[i] >= static_cast<int32_t>(i))
                throw std::invalid_argument("a parent must have a lower index than its child");
            w.i32(f.parents[i]);
        }
    if (!f.welds.empty()) {
        w.i32(static_cast<int32_t>(f.welds.size()));
        for (const auto& g : f.welds) {
            w.i32(static_cast<int32_t>(g.size()));
            for (const o3d::WeldEntry& e : g) {
                w.i16(e.object);
                w.i16(e.vertex);
            }
        }
    }
    // The move is needed: w.out is a member of a local, which a plain return would copy.
    return std::move(w.out);
}

o3d::File make_animation(const std::vector<std::string>& names, const std::vector<int32_t>& parents,
                         const std::vector<std::vector<o3d::Key>>& keys) {
    if (names.size() != parents.size() || names.size() != keys.size())
        throw std::invalid_argument("animation tables differ in size");
    o3d::File f;
    f.has_parents = true;
    f.parents = parents;
    // Taken from the first object alone. An object with another number of keys passes here and is
    // refused by write_o3d.
    f.key_count = keys.empty() ? 0 : static_cast<int32_t>(keys[0].size());
    for (size_t i = 0; i < names.size(); ++i) {
        o3d::Object o;
        o.name = names[i];
        o.keys = keys[i];
        f.objects.push_back(std::move(o));
    }
    return f;
}

// Only the position of each key is set; its other fields keep their defaults. An empty list gives
// one object without keys, which write_o3d refuses.
o3d::File make_path(const std::vector<point3>& points) {
    o3d::File f;
    o3d::Object o;
    o.name = "PATH";
    for (const point3& p : points) {
        o3d::Key k;
        k.px = p.x;
        k.py = p.y;
        k.pz = p.z;
        o.keys.push_back(k);
    }
    f.key_count = static_cast<int32_t>(points.size());
    f.objects.push_back(std::move(o));
    return f;
}

}  // namespace kit
