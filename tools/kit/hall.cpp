#include "tools/kit/hall.h"

#include <cmath>
#include <string>

#include "tools/kit/ini_writer.h"
#include "tools/kit/o3d_writer.h"
#include "tools/kit/stadium.h"

namespace hall {

namespace {

struct v3 {
    float x, y, z;
};

class maker {
public:
    explicit maker(o3d::File& f) : f_(f) { f_.key_count = 1; }
    o3d::Object& object(const char* name) { return kit::add_object(f_, name); }
    int material(const char* texture) { return kit::material_for(f_, texture); }
    // A quad a-b-c-d (in order round its edge) whose front faces `normal`.
    static void quad(o3d::Object& o, v3 a, v3 b, v3 c, v3 d, v3 n, int material, float tiles = 1) {
        const int base = static_cast<int>(o.vertices.size());
        const v3 p[4] = {a, b, c, d};
        const float uv[4][2] = {{0, 0}, {tiles, 0}, {tiles, tiles}, {0, tiles}};
        for (int i = 0; i < 4; ++i) {
            o3d::Vertex vx;
            vx.x = p[i].x;
            vx.y = p[i].y;
            vx.z = p[i].z;
            kit::set_normal(vx, n.x, n.y, n.z);
            vx.u = uv[i][0];
            vx.v = uv[i][1];
            o.vertices.push_back(vx);
        }
        // the scenery draws a face whose computed normal points away from
        // the viewer: wind it against n, the side it is seen from
        const v3 e1{b.x - a.x, b.y - a.y, b.z - a.z}, e2{c.x - a.x, c.y - a.y, c.z - a.z};
        const v3 cr{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
        const bool flip = cr.x * n.x + cr.y * n.y + cr.z * n.z > 0;
        auto face = [&](int i, int j, int k) {
            o3d::Face f;
            f.v[0] = base + i;
            f.v[1] = base + (flip ? k : j);
            f.v[2] = base + (flip ? j : k);
            f.material = material;
            o.faces.push_back(f);
        };
        face(0, 1, 2);
        face(0, 2, 3);
    }
    // A flat floor rectangle at height y, seen from above, cut in tiles.
    static void floor(o3d::Object& o, float x0, float z0, float x1, float z1, float y, int material, int cuts = 4) {
        for (int i = 0; i < cuts; ++i)
            for (int j = 0; j < cuts; ++j) {
                const float a0 = x0 + (x1 - x0) * i / cuts, a1 = x0 + (x1 - x0) * (i + 1) / cuts;
                const float b0 = z0 + (z1 - z0) * j / cuts, b1 = z0 + (z1 - z0) * (j + 1) / cuts;
                quad(o, {a0, y, b0}, {a1, y, b0}, {a1, y, b1}, {a0, y, b1}, {0, 1, 0}, material);
            }
    }
    // Four walls of a box seen from inside.
    static void walls(o3d::Object& o, float x0, float z0, float x1, float z1, float y0, float y1, int material) {
        quad(o, {x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0}, {0, 0, 1}, material, 4);
        quad(o, {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}, {0, 0, -1}, material, 4);
        quad(o, {x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}, {1, 0, 0}, material, 4);
        quad(o, {x1, y0, z0}, {x1, y0, z1}, {x1, y1, z1}, {x1, y1, z0}, {-1, 0, 0}, material, 4);
    }
    void finish() { kit::fit_boxes(f_); }

private:
    o3d::File& f_;
};

// The box of each venue: x0, z0, x1, z1, wall height; indoor venues have a roof.
struct extent {
    float x0, z0, x1, z1, height;
    bool roof;
};

extent extent_of(kind k) {
    switch (k) {
    case kind::pool: return {-4600, -2200, 2600, 1600, 1400, true};
    case kind::lifting: return {1200, -1400, 4200, 1400, 1100, true};
    case kind::archery: return {-1200, -2400, 6200, 3200, 250, false};
    case kind::skeet: return {-6800, -4400, 1800, 3600, 250, false};
    case kind::shooting: return {-1500, -2400, 5200, 2600, 250, false};
    }
    return {-3000, -3000, 3000, 3000, 300, false};
}

// The place of the ceremony spots and the seats: a stand on one long side.
uint32_t shade(uint32_t rgb, int pct) {
    auto ch = [pct](uint32_t c) { return static_cast<uint32_t>(std::fmin(255.0, c * pct / 100.0)); };
    return ch(rgb >> 16 & 255) << 16 | ch(rgb >> 8 & 255) << 8 | ch(rgb & 255);
}

kit::Image24 tiled(uint32_t base, uint32_t line, int step) {
    kit::Image24 p(64, 64, base);
    for (int i = 0; i < 64; i += step) {
        p.fill_rect(i, 0, 1, 64, line);
        p.fill_rect(0, i, 64, 1, line);
    }
    return p;
}

}  // namespace

std::vector<spot> camera_spots(const style& s) {
    const extent e = extent_of(s.k);
    const float inset = 150, y = e.roof ? e.height - 200 : 900;
    const float mx = (e.x0 + e.x1) / 2;
    return {{e.x0 + inset, y, e.z0 + inset}, {mx, y, e.z0 + inset}, {e.x1 - inset, y, e.z1 - inset},
            {mx, y, e.z1 - inset}};
}

// The lifting hall's stage against the back wall, top at 118, with the
// lifting platform (a wooden centre strip between rubber sides) and the
// judges' lights on the back wall.
static void lifting_stage(maker& m, const extent& e) {
    const float top = 118, x0 = 3000, z0 = -700, z1 = 700;
    const float px0 = 3182, px1 = 3582, pz0 = -48, pz1 = 352;  // the platform, centred at (3382, 152)
    const int stage_m = m.material("escena.bmp"), wood = m.material("tarima.bmp"), rubber = m.material("goma.bmp");
    const int wall_m = m.material("muro.bmp");
    o3d::Object& st = m.object("ESCENARIO");
    maker::floor(st, x0, z0, px0, z1, top, stage_m, 2);
    maker::floor(st, px1, z0, e.x1, z1, top, stage_m, 2);
    maker::floor(st, px0, z0, px1, pz0, top, stage_m, 2);
    maker::floor(st, px0, pz1, px1, z1, top, stage_m, 2);
    maker::quad(st, {x0, 0, z0}, {x0, 0, z1}, {x0, top, z1}, {x0, top, z0}, {-1, 0, 0}, wall_m, 2);
    maker::quad(st, {x0, 0, z0}, {e.x1, 0, z0}, {e.x1, top, z0}, {x0, top, z0}, {0, 0, -1}, wall_m, 2);
    maker::quad(st, {x0, 0, z1}, {e.x1, 0, z1}, {e.x1, top, z1}, {x0, top, z1}, {0, 0, 1}, wall_m, 2);
    o3d::Object& pl = m.object("TARIMA");
    const float third = (px1 - px0) / 4;
    maker::floor(pl, px0, pz0, px0 + third, pz1, top, rubber, 1);
    maker::floor(pl, px0 + third, pz0, px1 - third, pz1, top, wood, 1);
    maker::floor(pl, px1 - third, pz0, px1, pz1, top, rubber, 1);
    o3d::Object& lights = m.object("JUECES");
    const float wx = e.x1 - 10, y0 = 330, y1 = 450, lz0 = -620, lz1 = -260;
    maker::quad(lights, {wx, y0, lz0}, {wx, y0, lz1}, {wx, y1, lz1}, {wx, y1, lz0}, {-1, 0, 0}, m.material("jueces.bmp"));
}

o3d::File interior(const style& s) {
    o3d::File f;
    maker m(f);
    const extent e = extent_of(s.k);
    const int floor_m = m.material("suelo.bmp"), wall_m = m.material("muro.bmp"), stand_m = m.material("grada.bmp");
    o3d::Object& ground = m.object("SUELO");
    if (s.k == kind::pool) {
        const int water = m.material("agua.bmp");
        // water at y 0 between the walls (start x 1290, far -3695.788), deck around
        maker::floor(ground, -3695.788f, -1100, 1290, 300, 0, water, 6);
        maker::floor(ground, e.x0, e.z0, e.x1, -1100, 0, floor_m, 4);
        maker::floor(ground, e.x0, 300, e.x1, e.z1, 0, floor_m, 4);
        maker::floor(ground, e.x0, -1100, -3695.788f, 300, 0, floor_m, 2);
        maker::floor(ground, 1290, -1100, 1400, 300, 0, floor_m, 1);
        // the ceremony terrace beyond the start end, floor at 301.6
        o3d::Object& terrace = m.object("TERRAZA");
        maker::floor(terrace, 1400, -700, e.x1, 300, 301.6f, floor_m, 4);
        maker::quad(terrace, {1400, 0, -700}, {1400, 0, 300}, {1400, 301.6f, 300}, {1400, 301.6f, -700}, {-1, 0, 0},
                    wall_m);
        // lane ropes
        const int rope = m.material("valla.bmp");
        o3d::Object& ropes = m.object("CORCHERAS");
        for (int l = 0; l <= 8; ++l) {
            const float z = -1000 + 150.0f * l;
            maker::floor(ropes, -3695.788f, z - 6, 1290, z + 6, 2, rope, 1);
        }
    } else {
        maker::floor(ground, e.x0, e.z0, e.x1, e.z1, 0, floor_m, 6);
    }
    if (s.k == kind::lifting) lifting_stage(m, e);
    o3d::Object& w = m.object("MUROS");
    maker::walls(w, e.x0, e.z0, e.x1, e.z1, 0, e.height, s.k == kind::archery || s.k == kind::skeet ||
                                                              s.k == kind::shooting
                                                          ? m.material("valla.bmp")
                                                          : wall_m);
    // a stand along the far side
    o3d::Object& stand = m.object("GRADAS");
    const float sz = e.z1 - 100;
    for (int t = 0; t < 4; ++t) {
        const float y0 = 60.0f * t, z0 = sz - 120.0f * t;
        maker::quad(stand, {e.x0 + 300, y0, z0}, {e.x1 - 300, y0, z0}, {e.x1 - 300, y0 + 60, z0},
                    {e.x0 + 300, y0 + 60, z0}, {0, 0, -1}, stand_m, 4);
        maker::quad(stand, {e.x0 + 300, y0 + 60, z0}, {e.x1 - 300, y0 + 60, z0}, {e.x1 - 300, y0 + 60, z0 - 120},
                    {e.x0 + 300, y0 + 60, z0 - 120}, {0, 1, 0}, stand_m, 4);
    }
    if (e.roof) {
        o3d::Object& roof = m.object("TECHO");
        const int roof_m = m.material("techo.bmp");
        maker::quad(roof, {e.x0, e.height, e.z0}, {e.x1, e.height, e.z0}, {e.x1, e.height, e.z1},
                    {e.x0, e.height, e.z1}, {0, -1, 0}, roof_m, 4);
    }
    // the video board on the near wall, facing in
    o3d::Object& board = m.object("VIDEO");
    const float bw = 800, bh = 600, bx = (e.x0 + e.x1) / 2, by = e.roof ? e.height - 700 : 300;
    maker::quad(board, {bx - bw / 2, by + bh, e.z0 + 20}, {bx + bw / 2, by + bh, e.z0 + 20},
                {bx + bw / 2, by, e.z0 + 20}, {bx - bw / 2, by, e.z0 + 20}, {0, 0, 1}, m.material("marcp.bmp"));
    m.finish();
    return f;
}

o3d::File shadows(const style& s) {
    o3d::File f;
    maker m(f);
    const extent e = extent_of(s.k);
    o3d::Object& o = m.object("SOMBRAS");
    // the stand's shadow on the floor
    maker::floor(o, e.x0 + 300, e.z1 - 700, e.x1 - 300, e.z1 - 480, 1, m.material("#sombra.bmp"), 2);
    m.finish();
    return f;
}

kit::Bytes cameras_ini(const style& s) {
    kit::IniWriter w;
    const std::vector<spot> c = camera_spots(s);
    for (size_t i = 0; i < c.size(); ++i) {
        w.section("TV_CAM" + std::to_string(i + 1));
        w.key("CORX", static_cast<double>(c[i].x)).key("CORY", static_cast<double>(c[i].y));
        w.key("CORZ", static_cast<double>(c[i].z));
    }
    return w.bytes();
}

// A black panel with three round white lamps.
static kit::Image24 judges_lights() {
    kit::Image24 p(96, 32, 0x101010);
    for (int k = 0; k < 3; ++k)
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const int dx = x - 16, dy = y - 16;
                if (dx * dx + dy * dy <= 11 * 11) p.set(32 * k + x, y, 0xF8F8F0);
            }
    return p;
}

std::vector<texture> textures(const style& s) {
    kit::Image24 water(64, 64, 0x2C7CC8);
    for (int y = 0; y < 64; y += 8) water.fill_rect(0, y, 64, 2, 0x4A9AE0);
    kit::Image24 fence(64, 64, s.wall);
    for (int i = 0; i < 64; i += 8) fence.fill_rect(i, 0, 2, 64, shade(s.wall, 60));
    kit::Image24 stand(64, 64, shade(s.stand, 80));
    for (int y = 0; y < 64; y += 8) stand.fill_rect(0, y + 2, 64, 5, s.stand);
    return {
        {"suelo.bmp", tiled(s.floor, shade(s.floor, 85), 16)},
        {"muro.bmp", tiled(s.wall, shade(s.wall, 75), 32)},
        {"grada.bmp", stand},
        {"techo.bmp", tiled(s.roof, shade(s.roof, 70), 16)},
        {"agua.bmp", water},
        {"valla.bmp", fence},
        {"#sombra.bmp", kit::Image24(16, 16, 0x202020)},
        {"marcp.bmp", stadium::board_picture(s.frame)},
        {"cielo.bmp", tiled(0x6A9AD8, 0x7AAAE0, 32)},
        {"escena.bmp", tiled(0x3A3A48, 0x30303C, 32)},
        {"tarima.bmp", tiled(0xB08850, 0x987040, 8)},
        {"goma.bmp", tiled(0x202024, 0x2A2A30, 16)},
        {"jueces.bmp", judges_lights()},
    };
}

}  // namespace hall
