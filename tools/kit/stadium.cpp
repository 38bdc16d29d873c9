#include "tools/kit/stadium.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "tools/kit/ini_writer.h"
#include "tools/kit/o3d_writer.h"
#include "tools/kit/race_props.h"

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

    o3d::Object& object(const char* name) { return kit::add_object(f_, name); }

    int material(const char* texture) { return kit::material_for(f_, texture); }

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

// ---- the runway and the pit: the ground cut round them ----

// A point of the ground and its texture coordinates.
struct corner {
    float x, z, u, v;
};
using polygon = std::vector<corner>;

float along(const corner& k, int axis) { return axis ? k.z : k.x; }

// Where the edge a-b crosses x = c (axis 0) or z = c (axis 1): the same
// point whichever way round the edge is walked, so the pieces of two
// triangles that share the edge meet on it.
corner cut(corner a, corner b, int axis, float c) {
    if (b.x < a.x || (b.x == a.x && b.z < a.z)) std::swap(a, b);
    const float t = (c - along(a, axis)) / (along(b, axis) - along(a, axis));
    corner r{a.x + (b.x - a.x) * t, a.z + (b.z - a.z) * t, a.u + (b.u - a.u) * t, a.v + (b.v - a.v) * t};
    (axis ? r.z : r.x) = c;
    return r;
}

// The part of a convex polygon on one side of a line: below keeps <= c,
// otherwise >= c. Empty when less than a triangle is left.
polygon clip(const polygon& p, int axis, float c, bool below) {
    auto in = [axis, c, below](const corner& k) { return below ? along(k, axis) <= c : along(k, axis) >= c; };
    polygon out;
    auto put = [&out](const corner& k) {
        if (out.empty() || out.back().x != k.x || out.back().z != k.z) out.push_back(k);
    };
    for (size_t i = 0; i < p.size(); ++i) {
        const corner& a = p[i];
        const corner& b = p[(i + 1) % p.size()];
        if (in(a)) put(a);
        if (in(a) != in(b)) put(cut(a, b, axis, c));
    }
    while (out.size() > 1 && out.front().x == out.back().x && out.front().z == out.back().z) out.pop_back();
    return out.size() >= 3 ? out : polygon{};
}

// A rectangle of the ground with a surface of its own, at height y, its
// texture laid by position: one repeat every tile_u cm along x from u_from
// and every tile_v cm along z from v_from.
struct patch {
    float x0, z0, x1, z1;
    size_t object;  // index in the file's objects
    int material;
    float y;
    float u_from, tile_u, v_from, tile_v;
};

// A flat convex polygon as a fan of triangles seen from above.
void lay(o3d::Object& o, const polygon& p, float y, int material) {
    const vec3 up{0, 1, 0};
    const int base = static_cast<int>(o.vertices.size());
    float cx = 0, cz = 0;
    for (const corner& k : p) {
        builder::vertex(o, {k.x, y, k.z}, up, k.u, k.v);
        cx += k.x / static_cast<float>(p.size());
        cz += k.z / static_cast<float>(p.size());
    }
    for (int i = 1; i + 1 < static_cast<int>(p.size()); ++i)
        builder::tri(o, base, base + i, base + i + 1, material, {cx, y + 1000, cz});
}

// Cuts the patches out of a flat ground object: its triangles that reach
// into a patch give way to their pieces outside every patch, and the pieces
// inside go to the patch's object (the first patch listed that holds them).
// Triangles clear of every patch stay as they were.
void carve(o3d::File& f, size_t ground_index, const std::vector<patch>& patches) {
    const std::vector<o3d::Face> faces = f.objects[ground_index].faces;
    f.objects[ground_index].faces.clear();
    for (const o3d::Face& face : faces) {
        o3d::Object& ground = f.objects[ground_index];
        polygon piece;
        float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
        for (int c = 0; c < 3; ++c) {
            const o3d::Vertex& v = ground.vertices[static_cast<size_t>(face.v[c])];
            piece.push_back({v.x, v.z, v.u, v.v});
            lo[0] = std::fmin(lo[0], v.x), hi[0] = std::fmax(hi[0], v.x);
            lo[1] = std::fmin(lo[1], v.z), hi[1] = std::fmax(hi[1], v.z);
        }
        bool touches = false;
        for (const patch& p : patches) touches = touches || (lo[0] < p.x1 && hi[0] > p.x0 && lo[1] < p.z1 && hi[1] > p.z0);
        if (!touches) {
            ground.faces.push_back(face);
            continue;
        }
        const float y = ground.vertices[static_cast<size_t>(face.v[0])].y;
        std::vector<polygon> rest{piece};
        for (const patch& p : patches) {
            std::vector<polygon> outside;
            for (polygon r : rest) {
                auto split = [&outside, &r](int axis, float c, bool below) {
                    polygon o = clip(r, axis, c, below);
                    if (!o.empty()) outside.push_back(std::move(o));
                    r = clip(r, axis, c, !below);
                };
                split(0, p.x0, true);
                split(0, p.x1, false);
                split(1, p.z0, true);
                split(1, p.z1, false);
                if (r.empty()) continue;
                for (corner& k : r) k.u = (k.x - p.u_from) / p.tile_u, k.v = (k.z - p.v_from) / p.tile_v;
                lay(f.objects[p.object], r, p.y, p.material);
            }
            rest = std::move(outside);
        }
        for (const polygon& r : rest) lay(f.objects[ground_index], r, y, face.material);
    }
}

// The upright sides of a rectangle from the ground to height h, seen from
// outside (or, inward, from inside).
void rect_walls(o3d::Object& o, float x0, float z0, float x1, float z1, float h, int material, bool inward,
                float base = 0) {
    const float xs[5] = {x0, x1, x1, x0, x0}, zs[5] = {z0, z0, z1, z1, z0};
    const vec3 out[4] = {{0, 0, -1}, {1, 0, 0}, {0, 0, 1}, {-1, 0, 0}};  // z0 < z1, x0 < x1
    for (int k = 0; k < 4; ++k) {
        const float ax = xs[k], az = zs[k], bx = xs[k + 1], bz = zs[k + 1];
        const float s = inward ? -1.0f : 1.0f;
        const vec3 n{out[k].x * s, 0, out[k].z * s};
        const float len = std::fabs(bx - ax) + std::fabs(bz - az);
        const int a = builder::vertex(o, {ax, base, az}, n, 0, 0);
        const int b = builder::vertex(o, {bx, base, bz}, n, len / 100, 0);
        const int c = builder::vertex(o, {ax, h, az}, n, 0, (h - base) / 100);
        const int d = builder::vertex(o, {bx, h, bz}, n, len / 100, (h - base) / 100);
        const vec3 viewer{(ax + bx) / 2 + 1000 * n.x, (base + h) / 2, (az + bz) / 2 + 1000 * n.z};
        builder::tri(o, a, b, c, material, viewer);
        builder::tri(o, b, d, c, material, viewer);
    }
}

// The runway along +x and the sand pit at its end, cut into the apron; the
// pit's kerb stands kKerbHeight above the ground.
void runway_and_pit(o3d::File& f, builder& b, size_t apron) {
    const int track = b.material("pista.bmp"), sand = b.material("arena.bmp"), stone = b.material("bordillo.bmp");
    const size_t runway = f.objects.size(), pit = runway + 1, kerb = runway + 2;
    b.object("PASILLO");
    b.object("FOSO");
    b.object("BORDILLO");
    const float half = kRunwayWidth / 2, sand_half = kPitWidth / 2, kerb_half = sand_half + kKerbWidth;
    const float kerb_x0 = kPitNearX - kKerbWidth, kerb_x1 = kPitFarX + kKerbWidth;
    const std::vector<patch> patches = {
        {kPitNearX, kRunwayZ - sand_half, kPitFarX, kRunwayZ + sand_half, pit, sand, 0, 0, 128, 0, 128},
        {kerb_x0, kRunwayZ - kerb_half, kerb_x1, kRunwayZ + kerb_half, kerb, stone, kKerbHeight, 0, 100, 0, 100},
        // the lane picture's lines run along both edges, as on the track
        {kRunwayStartX, kRunwayZ - half, kerb_x0, kRunwayZ + half, runway, track, 0, kRunwayStartX, 480,
         kRunwayZ - half, kRunwayWidth},
    };
    carve(f, apron, patches);
    rect_walls(f.objects[kerb], kerb_x0, kRunwayZ - kerb_half, kerb_x1, kRunwayZ + kerb_half, kKerbHeight, stone, false);
    rect_walls(f.objects[kerb], kPitNearX, kRunwayZ - sand_half, kPitFarX, kRunwayZ + sand_half, kKerbHeight, stone,
               true);
}

// The vault runway on the back straight's apron, standing kVaultHeight proud
// of it with low sides, and the box sunk into its west end; the stop board
// is the box's back wall, which stands up to the runway's height.
void vault_runway(o3d::File& f, builder& b, size_t apron) {
    const int track = b.material("pista.bmp"), stone = b.material("bordillo.bmp");
    const size_t runway = f.objects.size(), box = runway + 1;
    b.object("PASILLO2");
    b.object("CAJETIN");
    const float half = kVaultWidth / 2, box_half = kBoxWidth / 2;
    const std::vector<patch> patches = {
        {kBoxBackX, kVaultZ - box_half, kBoxMouthX, kVaultZ + box_half, box, stone, -kBoxDepth, 0, 100, 0, 100},
        {kBoxBackX, kVaultZ - half, kVaultStartX, kVaultZ + half, runway, track, kVaultHeight, kBoxBackX, 480,
         kVaultZ - half, kVaultWidth},
    };
    carve(f, apron, patches);
    rect_walls(f.objects[runway], kBoxBackX, kVaultZ - half, kVaultStartX, kVaultZ + half, kVaultHeight, track, false);
    rect_walls(f.objects[box], kBoxBackX, kVaultZ - box_half, kBoxMouthX, kVaultZ + box_half, kVaultHeight, stone,
               true, -kBoxDepth);
}

// The high jump's fan: track surface cut into the infield grass, flush with it.
void high_jump_fan(o3d::File& f, builder& b, size_t grass) {
    const int tartan = b.material("tartan.bmp");
    const size_t fan = f.objects.size();
    b.object("ABANICO");
    carve(f, grass, {{kFanX0, kFanZ0, kFanX1, kFanZ1, fan, tartan, 0, kFanX0, 256, kFanZ0, 256}});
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

kit::Image24 sand_picture() {
    kit::Image24 p(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            uint32_t c = vary(0xD8BC84, x, y, 5, 12);
            if (noise(x, y, 6) % 9 == 0) c = vary(0xB89A66, x, y, 7, 8);  // coarser, darker grains
            p.set(x, y, c);
        }
    return p;
}

kit::Image24 kerb_picture() {
    kit::Image24 p(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) p.set(x, y, vary(0xE2E2DA, x, y, 8, 6));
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
kit::Image24 yellow_picture() { return kit::Image24(16, 16, 0xF0D020); }

// The track's surface without lane lines.
kit::Image24 tartan_picture() {
    kit::Image24 p(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) p.set(x, y, vary(0xA8432E, x, y, 4, 10));
    return p;
}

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

namespace {

// A strip flush with the track from (ax, az) to (bx, bz), `half` to each side.
void ground_strip(o3d::Object& o, float ax, float az, float bx, float bz, float half, int material) {
    const float dx = bx - ax, dz = bz - az, len = std::sqrt(dx * dx + dz * dz);
    if (len <= 0) return;
    const float nx = -dz / len * half, nz = dx / len * half;
    const vec3 up{0, 1, 0};
    const float y = 1;
    const int a = builder::vertex(o, {ax + nx, y, az + nz}, up, 0, 0), c = builder::vertex(o, {ax - nx, y, az - nz}, up, 0, 1);
    const int e = builder::vertex(o, {bx + nx, y, bz + nz}, up, 1, 0), g = builder::vertex(o, {bx - nx, y, bz - nz}, up, 1, 1);
    const vec3 viewer{(ax + bx) / 2, y + 1000, (az + bz) / 2};
    builder::tri(o, a, e, c, material, viewer);
    builder::tri(o, e, g, c, material, viewer);
}

// A polyline walked by arc length.
struct lane_line_walk {
    std::vector<kit::point3> pts;
    std::vector<float> at;  // arc length at each point
    explicit lane_line_walk(std::vector<kit::point3> p) : pts(std::move(p)), at(pts.size(), 0.0f) {
        for (size_t i = 1; i < pts.size(); ++i)
            at[i] = at[i - 1] + std::hypot(pts[i].x - pts[i - 1].x, pts[i].z - pts[i - 1].z);
    }
    // The arc length of the point of the line nearest to (x, z).
    float locate(float x, float z) const {
        float best = 1e30f, s = 0;
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            const float dx = pts[i + 1].x - pts[i].x, dz = pts[i + 1].z - pts[i].z, l2 = dx * dx + dz * dz;
            if (l2 <= 0) continue;
            float t = ((x - pts[i].x) * dx + (z - pts[i].z) * dz) / l2;
            t = t < 0 ? 0 : (t > 1 ? 1 : t);
            const float px = pts[i].x + t * dx, pz = pts[i].z + t * dz;
            const float d = std::hypot(x - px, z - pz);
            if (d < best) best = d, s = at[i] + t * (at[i + 1] - at[i]);
        }
        return s;
    }
    // The point at arc length s and the direction there.
    void point(float s, float* x, float* z, float* dx, float* dz) const {
        size_t i = 0;
        while (i + 2 < pts.size() && at[i + 1] < s) ++i;
        const float l = at[i + 1] - at[i];
        const float t = l > 0 ? (s - at[i]) / l : 0;
        *x = pts[i].x + t * (pts[i + 1].x - pts[i].x);
        *z = pts[i].z + t * (pts[i + 1].z - pts[i].z);
        *dx = l > 0 ? (pts[i + 1].x - pts[i].x) / l : 1;
        *dz = l > 0 ? (pts[i + 1].z - pts[i].z) / l : 0;
    }
};

}  // namespace

// The relays' marks: in every lane the 4x100's exchange zones, a yellow line
// across the lane 20 m before and 10 m after each waiting point of legs 1 to 3
// with yellow bands along the lane's edges between them; the 400 m's
// staggered start lines, where the 4x400 changes hands, in white.
static void relay_marks(builder& b, o3d::Object& o, int yellow, int white) {
    (void)b;
    constexpr float kBefore = 2000.0f, kAfter = 1000.0f, kHalfLane = 56.0f;
    for (int lane = 1; lane <= kLanes; ++lane) {
        const lane_line_walk walk(race_props::sprint_path(2, lane));
        for (int leg = 1; leg <= 3; ++leg) {
            const kit::point3 w = race_props::relay_waiting_point(lane, leg);
            const float sw = walk.locate(w.x, w.z);
            float x, z, dx, dz;
            for (float s : {sw - kBefore, sw + kAfter}) {
                walk.point(s, &x, &z, &dx, &dz);
                ground_strip(o, x + dz * kHalfLane, z - dx * kHalfLane, x - dz * kHalfLane, z + dx * kHalfLane, 3.0f,
                             yellow);
            }
            // the bands, a stretch at a time
            constexpr float kStretch = 250.0f;
            for (float s = sw - kBefore; s < sw + kAfter; s += kStretch) {
                const float e = std::min(s + kStretch, sw + kAfter);
                float x1, z1, dx1, dz1;
                walk.point(s, &x, &z, &dx, &dz);
                walk.point(e, &x1, &z1, &dx1, &dz1);
                for (float side : {1.0f, -1.0f})
                    ground_strip(o, x + side * dz * kHalfLane, z - side * dx * kHalfLane, x1 + side * dz1 * kHalfLane,
                                 z1 - side * dx1 * kHalfLane, 2.0f, yellow);
            }
        }
        int slot = 0;
        while (race_props::kLaneOrder[slot] != lane) ++slot;
        const float sx = race_props::kStartBlocks[2][0][slot], sz = race_props::kStartBlocks[2][1][slot];
        float x, z, dx, dz;
        walk.point(walk.locate(sx, sz), &x, &z, &dx, &dz);
        ground_strip(o, x + dz * kHalfLane, z - dx * kHalfLane, x - dz * kHalfLane, z + dx * kHalfLane, 3.0f, white);
    }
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
    relay_marks(b, b.object("RELEVOS"), b.material("amarillo.bmp"), paint);

    o3d::Object& ground = b.object("SUELO");
    const float mid = (kOuterEdge + kStandFront) / 2;
    b.band(ground, st, true, kOuterEdge, 0, mid, 0, apron);
    b.band(ground, st, true, mid, 0, kStandFront, 0, apron);
    const size_t apron_index = f.objects.size() - 1;
    runway_and_pit(f, b, apron_index);
    vault_runway(f, b, apron_index);
    high_jump_fan(f, b, 0);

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
    kit::fit_boxes(f);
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
    kit::fit_boxes(f);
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
    kit::fit_boxes(f);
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
        {"arena.bmp", sand_picture},     {"bordillo.bmp", kerb_picture},  {"tartan.bmp", tartan_picture},
        {"amarillo.bmp", yellow_picture},
    };
    return t;
}

}  // namespace stadium
