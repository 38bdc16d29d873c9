// Pictures and plain models the field events share: the runway's board,
// zone, trough and sand splash, the judge and his flags, the power bar, the
// angle panels and the replay viewer's pictures.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "tools/kit/bmp_writer.h"
#include "tools/kit/o3d_writer.h"

namespace field_art {

using kit::Bytes;

// A plain model: boxes of one colour, seen from both sides.
struct box_model {
    o3d::File f;
    box_model() {
        f.key_count = 1;
        f.materials = {{1, 1, 1, "NULL"}};
        o3d::Object o;
        o.name = "CUERPO";
        o.keys.push_back(o3d::Key{});
        f.objects.push_back(o);
    }
    void box(float x0, float x1, float y0, float y1, float z0, float z1, uint32_t rgb) {
        o3d::Object& o = f.objects[0];
        const float r = ((rgb >> 16) & 255) / 255.0f, g = ((rgb >> 8) & 255) / 255.0f, b = (rgb & 255) / 255.0f;
        const float xs[2] = {x0, x1}, ys[2] = {y0, y1}, zs[2] = {z0, z1};
        const int base = static_cast<int>(o.vertices.size());
        for (int i = 0; i < 8; ++i) {
            o3d::Vertex v;
            v.x = xs[i & 1];
            v.y = ys[(i >> 1) & 1];
            v.z = zs[(i >> 2) & 1];
            v.r = r, v.g = g, v.b = b;
            kit::set_normal(v, 0, 1, 0);
            o.vertices.push_back(v);
        }
        static const int quads[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
        for (const auto& q : quads)
            for (int side = 0; side < 2; ++side) {
                o3d::Face a, c;
                a.v[0] = base + q[0], a.v[1] = base + q[side ? 2 : 1], a.v[2] = base + q[side ? 1 : 2];
                c.v[0] = base + q[0], c.v[1] = base + q[side ? 3 : 2], c.v[2] = base + q[side ? 2 : 3];
                o.faces.push_back(a);
                o.faces.push_back(c);
            }
        o.flags = o3d::kObjectPrelit;
        kit::fit_box(o);
    }
    Bytes bytes() const { return kit::write_o3d(f); }
};


kit::Image24 framed(int w, int h, uint32_t fill, uint32_t edge);
Bytes board();
Bytes zone();
Bytes trough();
Bytes splash(int k);
Bytes judge_flag();
Bytes judge_texture();
Bytes power_bar();
Bytes angle_panel(bool digits);
Bytes replay_bar();
Bytes pause_sign();
Bytes cursor();
Bytes replay_sign();

// People standing in place for "figurant.dat", each its own object
// ("FIGURA1", ...), in stadium coordinates.
struct figure_at {
    float x, z, heading;
    uint32_t shirt, trousers;
};
o3d::File figure_group(std::initializer_list<figure_at> list);
// A measuring standard beside the uprights: a white post on a foot, banded
// red every 10 cm up to `top`, its own object ("MEDIDOR") for a figure group.
o3d::Object measuring_standard(float x, float z, float top);

// The runway jumps' rows of an archive: "liston.o3d", "cuadro.bmp",
// "marca.bmp", "arena02.bmp" .. "arena19.bmp", the judge "fajuez.o3d",
// "skin1.bmp", "dorsal.bmp" and his flags "faan.o3d", "okan.o3d".
void add_runway_rows(const char* archive);
// The 18 splash frames ("arena02.bmp" .. "arena19.bmp") of an archive.
void add_splash_rows(const char* archive);
// The power bar, angle panels and viewer pictures of an archive.
void add_hud_rows(const char* archive);

}  // namespace field_art
