/*
 * Turns scenery into the bytes of a MAP. A scene first goes through mapfile::build, which splits
 * it and gets bake_game_light as its lighting callback; the result then takes the same serialiser
 * as ready-made data. Problems surface as std::invalid_argument, so a caller never receives half a
 * map.
 */
#include "tools/kit/map_writer.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace kit {

void bake_game_light(vertex* v, int count, const float* m) {
    // The light the game sets at start-up: direction (0.75, 1, -0.5), white, ambient half.
    const float len = std::sqrt(0.75f * 0.75f + 1.0f + 0.25f);
    const float L[3] = {0.75f / len, 1.0f / len, -0.5f / len};
    // Dotting the light with the matrix rows once gives the same products as turning every normal
    // by the matrix.
    const float lx = L[0] * m[0] + L[1] * m[1] + L[2] * m[2];
    const float ly = L[0] * m[4] + L[1] * m[5] + L[2] * m[6];
    const float lz = L[0] * m[8] + L[1] * m[9] + L[2] * m[10];
    const float ambient = 0.5f * 255.0f, light = 255.0f;
    for (int i = 0; i < count; ++i) {
        const float d = lx * v[i].nx + ly * v[i].ny + lz * v[i].nz;
        float c = ambient;
        // Vertices facing away keep the ambient 127.5; d = 0.25 gives 191.25, and from d = 0.5 up
        // the sum is held at 255.
        if (d > 0) c = d * light + ambient;
        if (c > 255.0f) c = 255.0f;
        v[i].r = v[i].g = v[i].b = c;
    }
}

std::vector<uint8_t> write_map_from_scene(const o3d::File& scene, int max_faces) {
    mapfile::Data d;
    std::string why;
    if (!mapfile::build(scene, max_faces, bake_game_light, d, &why)) throw std::invalid_argument(why);
    return write_map(d);
}

std::vector<uint8_t> write_map(const mapfile::Data& d) {
    // Checked before anything is written, because the casts to int16_t in the header would
    // otherwise change a large count silently.
    if (d.vertices.size() > static_cast<size_t>(mapfile::kMaxCount) || d.faces.size() > static_cast<size_t>(mapfile::kMaxCount) ||
        d.cells.size() > static_cast<size_t>(mapfile::kMaxCount) || d.materials.size() > static_cast<size_t>(mapfile::kMaxCount))
        throw std::invalid_argument("map counts pass the int16 range");
    std::vector<uint8_t> out;
    auto put = [&out](const void* p, size_t n) {
        const size_t at = out.size();
        out.resize(at + n);
        std::memcpy(out.data() + at, p, n);
    };
    auto i16 = [&put](int16_t v) { put(&v, 2); };
    auto i32 = [&put](int32_t v) { put(&v, 4); };
    auto f32 = [&put](float v) { put(&v, 4); };
    // Four bytes: the three letters and the literal's closing zero.
    put("MAP", 4);
    i16(mapfile::kVersion);
    i16(static_cast<int16_t>(d.vertices.size()));
    i16(static_cast<int16_t>(d.faces.size()));
    i16(static_cast<int16_t>(d.cells.size()));
    i16(static_cast<int16_t>(d.materials.size()));
    // Vertices go out as raw memory, so the layout of the vertex struct is part of the format.
    if (!d.vertices.empty()) put(d.vertices.data(), d.vertices.size() * sizeof(vertex));
    // Written field by field to keep struct padding out: each face takes exactly 54 bytes.
    for (const mapfile::Face& f : d.faces) {
        i32(f.render_flags);
        for (int c = 0; c < 3; ++c) {
            i16(f.v[c]);
            f32(f.u[c]);
            f32(f.tv[c]);
        }
        f32(f.nx);
        f32(f.ny);
        f32(f.nz);
        i32(f.material);
        i32(f.extra);
    }
    for (const mapfile::Cell& c : d.cells) {
        for (float b : c.box) f32(b);
        for (int i = 0; i < 4; ++i) i32(0);
        for (int32_t ch : c.child) i32(ch);
        i32(static_cast<int32_t>(c.faces.size()));
        for (uint16_t f : c.faces) put(&f, 2);
    }
    for (const std::string& m : d.materials) {
        // At most 31 characters leave a closing zero in the fixed 32-byte field.
        if (m.size() > 31) throw std::invalid_argument("map material name too long");
        char raw[32] = {};
        std::memcpy(raw, m.data(), m.size());
        put(raw, 32);
    }
    return out;
}

}  // namespace kit
