#include "tools/kit/stadium.h"

#include <cmath>
#include <stdexcept>

#include "tools/kit/ini_writer.h"
#include "tools/kit/o3d_writer.h"

namespace stadium {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kOuterEdge = kInnerEdge + kLaneWidth * kLanes;

struct vec3 {
    float x, y, z;
};
vec3 operator-(vec3 a, vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float dot(vec3 a, vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
vec3 cross(vec3 a, vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// A point of the oval: a centre on the axis (or a bend centre) and the
// outward direction; the point at distance r is c + r n.
struct station {
    float cx, cz, nx, nz;
};

std::vector<station> oval(int straight, int bend) {
    std::vector<station> s;
    for (int i = 0; i < straight; ++i)
        s.push_back({kWestX + (kEastX - kWestX) * static_cast<float>(i) / static_cast<float>(straight), kAxisZ, 0, -1});
    for (int j = 0; j < bend; ++j) {
        const float a = kPi * static_cast<float>(j) / static_cast<float>(bend);
        s.push_back({kEastX, kAxisZ, std::sin(a), -std::cos(a)});
    }
    for (int i = 0; i < straight; ++i)
        s.push_back({kEastX - (kEastX - kWestX) * static_cast<float>(i) / static_cast<float>(straight), kAxisZ, 0, 1});
    for (int j = 0; j < bend; ++j) {
        const float a = kPi * static_cast<float>(j) / static_cast<float>(bend);
        s.push_back({kWestX, kAxisZ, -std::sin(a), std::cos(a)});
    }
    return s;
}

std::vector<station> spur(int segments) {
    std::vector<station> s;
    for (int i = 0; i <= segments; ++i)
        s.push_back({kSpurWestX + (kWestX - kSpurWestX) * static_cast<float>(i) / static_cast<float>(segments), kAxisZ,
                     0, -1});
    return s;
}

class builder {
public:
    explicit builder(o3d::File& f) : f_(f) {}

    o3d::Object& object(const char* name) {
        o3d::Object o;
        o.name = name;
        o.keys.push_back(o3d::Key{});
        f_.objects.push_back(std::move(o));
        return f_.objects.back();
    }

    int material(const char* texture) {
        for (size_t i = 0; i < f_.materials.size(); ++i)
            if (f_.materials[i].texture == texture) return static_cast<int>(i);
        f_.materials.push_back({1, 1, 1, texture});
        return static_cast<int>(f_.materials.size()) - 1;
    }

    static int vertex(o3d::Object& o, vec3 p, vec3 n, float u, float v) {
        o3d::Vertex vx;
        vx.x = p.x;
        vx.y = p.y;
        vx.z = p.z;
        kit::set_normal(vx, n.x, n.y, n.z);
        vx.u = u;
        vx.v = v;
        o.vertices.push_back(vx);
        return static_cast<int>(o.vertices.size()) - 1;
    }

    // A triangle seen from viewer: its computed normal must point away from
    // the viewer. Degenerate triangles are left out.
    static void tri(o3d::Object& o, int a, int b, int c, int material, vec3 viewer) {
        auto pos = [&o](int i) {
            const o3d::Vertex& v = o.vertices[static_cast<size_t>(i)];
            return vec3{v.x, v.y, v.z};
        };
        const vec3 p0 = pos(a), p1 = pos(b), p2 = pos(c);
        const vec3 n = cross(p1 - p0, p2 - p0);
        if (dot(n, n) < 1e-6f) return;
        const vec3 centre{(p0.x + p1.x + p2.x) / 3, (p0.y + p1.y + p2.y) / 3, (p0.z + p1.z + p2.z) / 3};
        o3d::Face f;
        f.v[0] = a;
        f.v[1] = b;
        f.v[2] = c;
        if (dot(n, centre - viewer) < 0) std::swap(f.v[1], f.v[2]);
        f.material = material;
        o.faces.push_back(f);
    }

    // A band between distances r0 (at height y0) and r1 (at y1) over the
    // stations; closed makes it wrap round. The texture runs 0..1 along each
    // segment (mirrored every other one) and v0..v1 across.
    void band(o3d::Object& o, const std::vector<station>& st, bool closed, float r0, float y0, float r1, float y1,
              int material, float v0 = 0, float v1 = 1, float lift = 0) {
        const size_t n = st.size();
        const int base = static_cast<int>(o.vertices.size());
        for (size_t k = 0; k < n; ++k) {
            const station& s = st[k];
            // the normal of the band's visible side: up for the ground, in for the walls
            const float dr = r1 - r0, dy = y1 - y0;
            vec3 normal{-s.nx * dy, dr, -s.nz * dy};
            const float len = std::sqrt(dot(normal, normal));
            normal = {normal.x / len, normal.y / len, normal.z / len};
            const float u = (k % 2) ? 1.0f : 0.0f;
            vertex(o, {s.cx + r0 * s.nx, y0 + lift, s.cz + r0 * s.nz}, normal, u, v0);
            vertex(o, {s.cx + r1 * s.nx, y1 + lift, s.cz + r1 * s.nz}, normal, u, v1);
        }
        const size_t segments = closed ? n : n - 1;
        for (size_t k = 0; k < segments; ++k) {
            const size_t k2 = (k + 1) % n;
            const int a = base + static_cast<int>(2 * k), b = a + 1;
            const int c = base + static_cast<int>(2 * k2), d = c + 1;
            const station& s = st[k];
            // seen from above the band and from the stadium's inside
            const vec3 viewer{s.cx + (r0 + r1) * 0.5f * s.nx - s.nx * 1000 * (y1 - y0 > 0 ? 1.0f : 0.0f),
                              (y0 + y1) * 0.5f + lift + 1000,
                              s.cz + (r0 + r1) * 0.5f * s.nz - s.nz * 1000 * (y1 - y0 > 0 ? 1.0f : 0.0f)};
            tri(o, a, b, c, material, viewer);
            tri(o, b, d, c, material, viewer);
        }
    }

    // A flat rectangle on the ground, seen from above.
    void ground_quad(o3d::Object& o, float x0, float z0, float x1, float z1, float y, int material) {
        const vec3 up{0, 1, 0};
        const int a = vertex(o, {x0, y, z0}, up, 0, 0), b = vertex(o, {x1, y, z0}, up, 1, 0);
        const int c = vertex(o, {x0, y, z1}, up, 0, 1), d = vertex(o, {x1, y, z1}, up, 1, 1);
        const vec3 viewer{(x0 + x1) / 2, y + 1000, (z0 + z1) / 2};
        tri(o, a, b, c, material, viewer);
        tri(o, b, d, c, material, viewer);
    }

    // An upright screen centred on x at depth z, its lower edge at height y,
    // seen from +z (the field side); the picture's top at the top.
    void board_quad(o3d::Object& o, float x, float y, float z, float width, float height, int material) {
        const vec3 n{0, 0, 1};
        const float x0 = x + width / 2, x1 = x - width / 2;
        const int a = vertex(o, {x0, y + height, z}, n, 0, 0), b = vertex(o, {x1, y + height, z}, n, 1, 0);
        const int c = vertex(o, {x0, y, z}, n, 0, 1), d = vertex(o, {x1, y, z}, n, 1, 1);
        const vec3 viewer{x, y + height / 2, z + 1000};
        tri(o, a, b, c, material, viewer);
        tri(o, b, d, c, material, viewer);
    }

private:
    o3d::File& f_;
};

void set_boxes(o3d::File& f) {
    for (o3d::Object& o : f.objects) {
        if (o.vertices.empty()) continue;
        float b[6] = {1e30f, 1e30f, 1e30f, -1e30f, -1e30f, -1e30f};
        for (const o3d::Vertex& v : o.vertices) {
            const float p[3] = {v.x, v.y, v.z};
            for (int a = 0; a < 3; ++a) {
                b[a] = std::fmin(b[a], p[a]);
                b[a + 3] = std::fmax(b[a + 3], p[a]);
            }
        }
        for (int a = 0; a < 6; ++a) o.box[a] = b[a];
    }
}

// The light the game sets at start-up, as a unit vector.
vec3 light() {
    const float len = std::sqrt(0.75f * 0.75f + 1.0f + 0.25f);
    return {0.75f / len, 1.0f / len, -0.5f / len};
}

constexpr int kStraightSegments = 16;
constexpr int kBendSegments = 32;
constexpr float kWallHeight = 150.0f;
constexpr float kStandDepth = 3200.0f;
constexpr float kStandHeight = 2400.0f;

// ---- pictures ---------------------------------------------------------------

uint32_t noise(int x, int y, int seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

uint32_t vary(uint32_t rgb, int x, int y, int seed, int amount) {
    const int d = static_cast<int>(noise(x, y, seed) % static_cast<uint32_t>(2 * amount + 1)) - amount;
    auto ch = [d](uint32_t c) {
        int v = static_cast<int>(c) + d;
        return static_cast<uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
    };
    return ch(rgb >> 16 & 255) << 16 | ch(rgb >> 8 & 255) << 8 | ch(rgb & 255);
}

kit::Image24 track_picture() {
    kit::Image24 p(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) p.set(x, y, vary(0xA8432E, x, y, 1, 10));
    // the lane lines: v runs across the lane, a white line on both edges
    p.fill_rect(0, 0, 64, 3, 0xF0F0F0);
    p.fill_rect(0, 61, 64, 3, 0xF0F0F0);
    return p;
}

kit::Image24 grass_picture() {
    kit::Image24 p(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) p.set(x, y, vary(x < 32 ? 0x3C8A32 : 0x347A2C, x, y, 2, 8));
    return p;
}

kit::Image24 apron_picture() {
    kit::Image24 p(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) p.set(x, y, vary(0x5E7048, x, y, 3, 12));
    return p;
}

kit::Image24 stands_picture() {
    // rows of seats with spectators: coloured dots on grey steps
    kit::Image24 p(64, 64);
    static const uint32_t kShirts[6] = {0xD03030, 0xE0E0E0, 0x3050C0, 0xE0C040, 0x30A040, 0x202020};
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            uint32_t c = (y % 8) < 2 ? 0x707070 : 0x9A9A9A;
            const uint32_t h = noise(x / 2, y / 4, 4);
            if ((y % 8) >= 2 && (y % 8) < 7 && h % 5 != 0) c = kShirts[(h >> 8) % 6];
            p.set(x, y, c);
        }
    return p;
}

kit::Image24 wall_picture() {
    kit::Image24 p(64, 64, 0x1E4E8C);
    p.fill_rect(0, 0, 64, 6, 0xE8E8E8);
    p.fill_rect(0, 58, 64, 6, 0x303030);
    p.fill_rect(6, 20, 20, 24, 0xF0C020);  // advertising boards
    p.fill_rect(38, 20, 20, 24, 0xE8E8E8);
    return p;
}

kit::Image24 sky_picture() {
    kit::Image24 p(64, 64);
    for (int y = 0; y < 64; ++y) {
        const int t = y * 255 / 63;
        for (int x = 0; x < 64; ++x) p.set(x, y, kit::mix(0x3C6EC8, 0xC8DCF0, t));
    }
    // a few clouds
    for (int k = 0; k < 4; ++k) {
        const int cx = static_cast<int>(noise(k, 0, 7) % 64), cy = 20 + static_cast<int>(noise(k, 1, 7) % 30);
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -6; dx <= 6; ++dx)
                if (dx * dx / 4 + dy * dy * 4 < 8) p.set((cx + dx + 64) % 64, cy + dy, 0xF4F4F8);
    }
    return p;
}

kit::Image24 shadow_picture() { return kit::Image24(16, 16, 0x202020); }

kit::Image24 white_picture() { return kit::Image24(16, 16, 0xF4F4F4); }

}  // namespace

kit::Image24 board_picture(uint32_t frame) {
    // a dark screen in a frame; the events draw the live picture into it
    kit::Image24 p(256, 256, frame);
    p.fill_rect(6, 6, 244, 244, 0x101418);
    for (int y = 6; y < 250; y += 4) p.fill_rect(6, y, 244, 1, 0x181E24);
    return p;
}

namespace {

kit::Image24 board_default() { return board_picture(0x707880); }

}  // namespace

std::vector<kit::point3> lane_path(int lane, float step) {
    if (lane < 1 || lane > kLanes) throw std::invalid_argument("lanes 1..8");
    const float r = kInnerEdge + kLaneWidth * (static_cast<float>(lane) - 0.5f);
    const int straight = static_cast<int>(std::ceil((kEastX - kWestX) / step));
    const int bend = static_cast<int>(std::ceil(kPi * r / step));
    std::vector<kit::point3> pts;
    for (const station& s : oval(straight, bend)) pts.push_back({s.cx + r * s.nx, 0, s.cz + r * s.nz});
    return pts;
}

o3d::File interior() {
    o3d::File f;
    f.key_count = 1;
    builder b(f);
    const std::vector<station> st = oval(kStraightSegments, kBendSegments);
    const int grass = b.material("cesped.bmp"), track = b.material("pista.bmp"), apron = b.material("suelo.bmp");
    const int stands = b.material("grada.bmp"), wall = b.material("muro.bmp"), paint = b.material("blanco.bmp");

    o3d::Object& field = b.object("CESPED");
    const float r1 = kInnerEdge / 3, r2 = 2 * kInnerEdge / 3;
    b.band(field, st, true, 0, 0, r1, 0, grass);
    b.band(field, st, true, r1, 0, r2, 0, grass);
    b.band(field, st, true, r2, 0, kInnerEdge, 0, grass);

    o3d::Object& lanes = b.object("PISTA");
    for (int l = 0; l < kLanes; ++l) {
        const float r0 = kInnerEdge + kLaneWidth * static_cast<float>(l);
        b.band(lanes, st, true, r0, 0, r0 + kLaneWidth, 0, track);
    }
    // the straight goes on west for the 100 m and the hurdles starts; it lies
    // over the apron and the bend's outer lanes, a little above them
    o3d::Object& straight = b.object("RECTA");
    const std::vector<station> sp = spur(8);
    for (int l = 0; l < kLanes; ++l) {
        const float r0 = kInnerEdge + kLaneWidth * static_cast<float>(l);
        b.band(straight, sp, false, r0, 0, r0 + kLaneWidth, 0, track, 0, 1, 2);
    }

    o3d::Object& line = b.object("META");
    b.ground_quad(line, kFinishX - 3, kAxisZ - kOuterEdge, kFinishX + 3, kAxisZ - kInnerEdge, 1, paint);

    o3d::Object& ground = b.object("SUELO");
    const float mid = (kOuterEdge + kStandFront) / 2;
    b.band(ground, st, true, kOuterEdge, 0, mid, 0, apron);
    b.band(ground, st, true, mid, 0, kStandFront, 0, apron);

    o3d::Object& seats = b.object("GRADAS");
    b.band(seats, st, true, kStandFront, 0, kStandFront, kWallHeight, wall);
    const float back = kStandFront + kStandDepth;
    for (int t = 0; t < 3; ++t) {
        const float a = static_cast<float>(t) / 3, c = static_cast<float>(t + 1) / 3;
        b.band(seats, st, true, kStandFront + kStandDepth * a, kWallHeight + (kStandHeight - kWallHeight) * a,
               kStandFront + kStandDepth * c, kWallHeight + (kStandHeight - kWallHeight) * c, stands);
    }
    b.band(seats, st, true, back, kStandHeight, back, kStandHeight + 800, wall);

    // the video board on the home straight's stand, facing the field (the
    // two TV cameras over the bends see it)
    o3d::Object& board = b.object("VIDEO");
    b.board_quad(board, -1500, 350, kAxisZ - kStandFront - 250, 2400, 1800, b.material("marcp.bmp"));
    set_boxes(f);
    return f;
}

o3d::File shadows() {
    o3d::File f;
    f.key_count = 1;
    builder b(f);
    const int dark = b.material("#sombra.bmp");
    o3d::Object& o = b.object("SOMBRAS");
    const vec3 L = light();
    const std::vector<station> st = oval(kStraightSegments, kBendSegments);
    // the shadow that the stands' front wall casts on the apron, where the
    // light falls on the wall from behind
    for (size_t k = 0; k < st.size(); ++k) {
        const station& s = st[k];
        const station& t = st[(k + 1) % st.size()];
        const vec3 base0{s.cx + kStandFront * s.nx, 1, s.cz + kStandFront * s.nz};
        const vec3 base1{t.cx + kStandFront * t.nx, 1, t.cz + kStandFront * t.nz};
        const vec3 tip0{base0.x - L.x * kWallHeight, 1, base0.z - L.z * kWallHeight};
        const vec3 tip1{base1.x - L.x * kWallHeight, 1, base1.z - L.z * kWallHeight};
        // only when the shadow falls inside, towards the track
        if ((tip0.x - base0.x) * s.nx + (tip0.z - base0.z) * s.nz >= -1.0f) continue;
        const vec3 up{0, 1, 0};
        const int a = builder::vertex(o, base0, up, 0, 0), bb = builder::vertex(o, base1, up, 1, 0);
        const int c = builder::vertex(o, tip0, up, 0, 1), d = builder::vertex(o, tip1, up, 1, 1);
        const vec3 viewer{base0.x, 1000, base0.z};
        builder::tri(o, a, bb, c, dark, viewer);
        builder::tri(o, bb, d, c, dark, viewer);
    }
    set_boxes(f);
    return f;
}

o3d::File dome() {
    o3d::File f;
    f.key_count = 1;
    builder b(f);
    const int sky = b.material("cielo.bmp");
    o3d::Object& o = b.object("CUPULA");
    constexpr int kAround = 16, kRings = 6;
    constexpr float kRadius = 30000.0f;
    const float lowest = -0.2f;  // a little below the horizon, so no gap shows
    std::vector<int> ring_start;
    for (int r = 0; r <= kRings; ++r) {
        const float elev = lowest + (kPi / 2 - lowest) * static_cast<float>(r) / static_cast<float>(kRings);
        ring_start.push_back(static_cast<int>(o.vertices.size()));
        for (int a = 0; a <= kAround; ++a) {
            const float az = 2 * kPi * static_cast<float>(a) / static_cast<float>(kAround);
            const vec3 p{kRadius * std::cos(elev) * std::cos(az), kRadius * std::sin(elev),
                         kRadius * std::cos(elev) * std::sin(az)};
            const float len = kRadius;
            builder::vertex(o, p, {-p.x / len, -p.y / len, -p.z / len}, static_cast<float>(a) / kAround,
                            1.0f - static_cast<float>(r) / kRings);
        }
    }
    const vec3 inside{0, 0, 0};
    for (int r = 0; r < kRings; ++r)
        for (int a = 0; a < kAround; ++a) {
            const int p = ring_start[static_cast<size_t>(r)] + a, q = ring_start[static_cast<size_t>(r + 1)] + a;
            builder::tri(o, p, p + 1, q, sky, inside);
            builder::tri(o, p + 1, q + 1, q, sky, inside);
        }
    set_boxes(f);
    return f;
}

kit::Bytes cameras_ini() {
    struct cam {
        float x, y, z;
    };
    // finish line, mid straight, both bends from the back stand
    const cam cams[4] = {{kFinishX, 1800, -8000}, {-1500, 1800, -8000}, {-5377, 2200, 5600}, {2264, 2200, 5600}};
    kit::IniWriter w;
    for (int i = 0; i < 4; ++i) {
        w.section("TV_CAM" + std::to_string(i + 1));
        w.key("CORX", static_cast<double>(cams[i].x)).key("CORY", static_cast<double>(cams[i].y));
        w.key("CORZ", static_cast<double>(cams[i].z));
    }
    return w.bytes();
}

const std::vector<texture>& textures() {
    static const std::vector<texture> t = {
        {"cesped.bmp", grass_picture}, {"pista.bmp", track_picture}, {"suelo.bmp", apron_picture},
        {"grada.bmp", stands_picture}, {"muro.bmp", wall_picture},   {"cielo.bmp", sky_picture},
        {"#sombra.bmp", shadow_picture}, {"blanco.bmp", white_picture}, {"marcp.bmp", board_default},
    };
    return t;
}

}  // namespace stadium
