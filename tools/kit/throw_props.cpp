/*
 * Builds the scenery of the throwing events as vertex-coloured geometry, along with an arrow
 * bitmap, an INI of tuning values and small helpers for headings and ramps. The mesh shapes all
 * come down to quad, which appends vertices and faces to the mesh's one object. A mesh has to be
 * filled before done is called, because done fits the object's box to the geometry present at that
 * moment and then hands back the file. Lengths are centimetres, y is up, and ground angles run
 * from +x towards +z.
 */
#include "tools/kit/throw_props.h"

#include <cmath>

#include "engine/scene/math3d.h"
#include "tools/kit/bmp_writer.h"
#include "tools/kit/ini_writer.h"
#include "tools/kit/o3d_writer.h"
#include "tools/kit/race_props.h"

#include <string>

namespace throw_props {

namespace {
constexpr float kPi = 3.14159265f;

void colour(o3d::Vertex& v, uint32_t rgb) {
    v.r = ((rgb >> 16) & 255) / 255.0f, v.g = ((rgb >> 8) & 255) / 255.0f, v.b = (rgb & 255) / 255.0f;
}
}  // namespace

// The key count in the file and the number of keys pushed on the object have to agree, so both
// come from the same argument.
mesh::mesh(int keys) {
    f.key_count = keys;
    f.materials = {{1, 1, 1, "NULL"}};
    o3d::Object o;
    o.name = "CUERPO";
    o.flags = o3d::kObjectPrelit;
    for (int k = 0; k < keys; ++k) o.keys.push_back(o3d::Key{});
    f.objects.push_back(o);
}

// The corners must go round the outline, in either sense. Each quad gets four vertices of its own,
// so neighbours can differ in colour without blending.
void mesh::quad(const float* p0, const float* p1, const float* p2, const float* p3, uint32_t rgb) {
    o3d::Object& o = obj();
    const int base = static_cast<int>(o.vertices.size());
    for (const float* p : {p0, p1, p2, p3}) {
        o3d::Vertex v;
        v.x = p[0], v.y = p[1], v.z = p[2];
        colour(v, rgb);
        kit::set_normal(v, 0, 1, 0);
        o.vertices.push_back(v);
    }
    // The last two triangles repeat the first two with the winding reversed, so the quad shows
    // from both sides and callers need not care about corner order.
    const int tris[4][3] = {{0, 1, 2}, {0, 2, 3}, {0, 2, 1}, {0, 3, 2}};
    for (const auto& t : tris) {
        o3d::Face face;
        for (int i = 0; i < 3; ++i) face.v[i] = base + t[i];
        o.faces.push_back(face);
    }
}

// x and z give the middle of the footprint but y is the underside. The direction (dx, dz) may have
// any length, and a zero one falls back to +x.
void mesh::box(float x, float y, float z, float dx, float dz, float l, float w, float h, uint32_t rgb) {
    const float n = std::sqrt(dx * dx + dz * dz);
    const float ux = n > 0 ? dx / n : 1, uz = n > 0 ? dz / n : 0;  // along
    const float vx = -uz, vz = ux;                                   // across
    float c[8][3];
    // The bits of i pick the corner: 1 is the far end along, 2 the far side across, 4 the top.
    // Corner 5 is thus at +l/2, -w/2 and height h.
    for (int i = 0; i < 8; ++i) {
        const float a = (i & 1 ? 0.5f : -0.5f) * l, b = (i & 2 ? 0.5f : -0.5f) * w;
        c[i][0] = x + ux * a + vx * b;
        c[i][1] = y + (i & 4 ? h : 0);
        c[i][2] = z + uz * a + vz * b;
    }
    // Each row walks round its face, hence 0, 1, 3, 2: in plain counting order the quad would
    // cross itself.
    const int faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    for (const auto& q : faces) quad(c[q[0]], c[q[1]], c[q[2]], c[q[3]], rgb);
}

// Makes a flat ring from r0 to r1. With r0 = 0 the inner corners fall together at the centre and
// the ring becomes a full disc.
void mesh::disc(float cx, float y, float cz, float r0, float r1, int segments, uint32_t rgb) {
    for (int s = 0; s < segments; ++s) {
        const float a0 = 2 * kPi * s / segments, a1 = 2 * kPi * (s + 1) / segments;
        const float p0[3] = {cx + r0 * std::cos(a0), y, cz + r0 * std::sin(a0)};
        const float p1[3] = {cx + r1 * std::cos(a0), y, cz + r1 * std::sin(a0)};
        const float p2[3] = {cx + r1 * std::cos(a1), y, cz + r1 * std::sin(a1)};
        const float p3[3] = {cx + r0 * std::cos(a1), y, cz + r0 * std::sin(a1)};
        quad(p0, p1, p2, p3, rgb);
    }
}

// The width is split evenly about the line from end to end. If the ends coincide the offsets are
// zero and the quad has no area, which avoids dividing by zero.
void mesh::strip(float x0, float z0, float x1, float z1, float w, float y, uint32_t rgb) {
    const float dx = x1 - x0, dz = z1 - z0, n = std::sqrt(dx * dx + dz * dz);
    const float vx = n > 0 ? -dz / n * w * 0.5f : 0, vz = n > 0 ? dx / n * w * 0.5f : 0;
    const float p0[3] = {x0 + vx, y, z0 + vz}, p1[3] = {x1 + vx, y, z1 + vz};
    const float p2[3] = {x1 - vx, y, z1 - vz}, p3[3] = {x0 - vx, y, z0 - vz};
    quad(p0, p1, p2, p3, rgb);
}

void mesh::ball(float r, int rings, int segments, uint32_t rgb) {
    for (int i = 0; i < rings; ++i) {
        const float t0 = kPi * i / rings, t1 = kPi * (i + 1) / rings;
        for (int s = 0; s < segments; ++s) {
            const float a0 = 2 * kPi * s / segments, a1 = 2 * kPi * (s + 1) / segments;
            // t runs from the bottom pole to the top one, and y = r - r cos t puts the lowest
            // point at 0 and the top at 2r, so the ball rests on its origin.
            auto at = [&](float t, float a, float* p) {
                p[0] = r * std::sin(t) * std::cos(a);
                p[1] = r - r * std::cos(t);
                p[2] = r * std::sin(t) * std::sin(a);
            };
            float p0[3], p1[3], p2[3], p3[3];
            at(t0, a0, p0), at(t1, a0, p1), at(t1, a1, p2), at(t0, a1, p3);
            // Masking off each channel's lowest bit before the shift keeps it from spilling into
            // the channel below: 0xFFFFFF becomes 0x7F7F7F.
            const uint32_t c = (i + s) % 5 == 0 ? (rgb & 0xFEFEFE) >> 1 : rgb;  // a little sheen pattern
            quad(p0, p1, p2, p3, c);
        }
    }
}

// Unlike ball, this is centred on its origin, from -t/2 to t/2. The side wall uses the same 16
// segments as the faces so that their edges meet.
void mesh::disc_implement(float r, float t, uint32_t rim, uint32_t centre) {
    disc(0, t * 0.5f, 0, 0, r * 0.45f, 16, centre);
    disc(0, t * 0.5f, 0, r * 0.45f, r, 16, rim);
    disc(0, -t * 0.5f, 0, 0, r * 0.45f, 16, centre);
    disc(0, -t * 0.5f, 0, r * 0.45f, r, 16, rim);
    for (int s = 0; s < 16; ++s) {
        const float a0 = 2 * kPi * s / 16, a1 = 2 * kPi * (s + 1) / 16;
        const float p0[3] = {r * std::cos(a0), -t * 0.5f, r * std::sin(a0)};
        const float p1[3] = {r * std::cos(a1), -t * 0.5f, r * std::sin(a1)};
        const float p2[3] = {r * std::cos(a1), t * 0.5f, r * std::sin(a1)};
        const float p3[3] = {r * std::cos(a0), t * 0.5f, r * std::sin(a0)};
        quad(p0, p1, p2, p3, rim);
    }
}

o3d::File mesh::done() {
    kit::fit_box(obj());
    return f;
}

o3d::File shot_circle(float start_x, float start_z, float dx, float dz) {
    mesh m;
    const float n = std::sqrt(dx * dx + dz * dz);
    const float ux = dx / n, uz = dz / n;
    const float r = 106.75f;
    const float cx = start_x - ux * (r - 60.0f), cz = start_z - uz * (r - 60.0f);
    m.disc(cx, 1.0f, cz, 0, r - 3, 32, 0xA8A8A0);       // concrete
    m.disc(cx, 1.5f, cz, r - 3, r + 3, 48, 0xF4F4F4);   // the white rim
    // the stop board: white, curved, on the front rim
    const float heading = std::atan2(uz, ux);
    // Seven straight blocks follow the curve, each turned along the tangent. Their centres are
    // about 21.3 apart at radius r + 6, just under the block length of 22, so they join up.
    for (int k = -3; k <= 3; ++k) {
        const float a = heading + static_cast<float>(k) * (60.5f / r) / 3.0f;
        const float bx = cx + (r + 6) * std::cos(a), bz = cz + (r + 6) * std::sin(a);
        m.box(bx, 0, bz, -std::sin(a), std::cos(a), 22.0f, 11.0f, 10.0f, 0xFFFFFF);
    }
    // sector lines at 17.46 degrees each side to 25 m
    const float half = 17.46f * kPi / 180.0f;
    for (int side = -1; side <= 1; side += 2) {
        const float a = heading + side * half;
        m.strip(cx + r * std::cos(a), cz + r * std::sin(a), cx + 2500 * std::cos(a), cz + 2500 * std::sin(a), 5, 1.5f,
                0xFFFFFF);
    }
    // distance boards for 15..23 m: upright boards just outside the left line, and arcs on the grass
    for (int metres = 15; metres <= 23; ++metres) {
        // d is measured from the circle's centre, hence the added r: the 15 m mark comes out at
        // 1526.75, which is 1420 beyond the rim.
        const float d = static_cast<float>(metres) * 100.0f - 80.0f + r;  // the marks count from the athlete, + 0.8 m
        const float a = heading - half - 0.06f;
        const float bx = cx + d * std::cos(a), bz = cz + d * std::sin(a);
        // The thin side lies along the throw, so the 70 wide face looks back at the circle.
        // Multiples of five stand taller, while colour goes by odd and even: 15 is tall and white,
        // 20 tall and yellow.
        m.box(bx, 0, bz, std::cos(a), std::sin(a), 8, 70, metres % 5 == 0 ? 70.0f : 45.0f,
              metres % 2 ? 0xF0F0F0 : 0xF0C020);
        // Twelve chords approximate each arc. Dividing by 6.5 ends them at about 16.1 degrees,
        // short of the sector lines at 17.46.
        for (int s = -6; s <= 6; ++s) {
            const float b0 = heading + half * s / 6.5f, b1 = heading + half * (s + 1) / 6.5f;
            if (s == 6) break;
            m.strip(cx + d * std::cos(b0), cz + d * std::sin(b0), cx + d * std::cos(b1), cz + d * std::sin(b1), 3, 1.2f,
                    0xE8E8E8);
        }
    }
    return m.done();
}

o3d::File single_clip(int frames, float x, float y, float z) {
    mesh m(frames);
    // The position goes into the keys, the same in each, while the vertices stay round the origin;
    // the clip therefore stands still for its whole length.
    for (o3d::Key& k : m.obj().keys) k.px = x, k.py = y, k.pz = z;
    const float p0[3] = {-1, 0, -1}, p1[3] = {1, 0, -1}, p2[3] = {1, 0, 1}, p3[3] = {-1, 0, 1};
    m.quad(p0, p1, p2, p3, 0x202020);
    return m.done();
}

}  // namespace throw_props

namespace throw_props {

// The throw here is fixed along +x, and the angles are radians about that axis. The net leaves the
// span from open_low to open_high free.
o3d::File discus_cage(float cx, float cz, float net_radius, float open_low, float open_high, float half_angle,
                      float line_length, int first, int last, float circle_radius, float net_height, float mark_offset) {
    constexpr float kPi = 3.14159265f;
    mesh m;
    const float r = circle_radius;
    // One rail per whole 50 of height, with its top at that multiple: a net of 220 gets four, the
    // highest at 200.
    const int rails = static_cast<int>(net_height / 50);
    m.disc(cx, 1.0f, cz, 0, r - 3, 32, 0xA8A8A0);
    m.disc(cx, 1.5f, cz, r - 3, r + 3, 48, 0xF4F4F4);
    // the net: posts, rails at four heights and uprights between, round the closed side
    const float closed = 2 * kPi - (open_high - open_low);
    const int posts = 14;
    // Starts at open_high and goes the long way round to open_low. Fourteen panels need fifteen
    // posts, so the last pass sets its post and stops before the panel.
    for (int i = 0; i <= posts; ++i) {
        const float a = open_high + closed * static_cast<float>(i) / posts;
        const float x = cx + net_radius * std::cos(a), z = cz + net_radius * std::sin(a);
        m.box(x, 0, z, 1, 0, 8, 8, net_height, 0x707070);
        if (i == posts) break;
        const float b = open_high + closed * static_cast<float>(i + 1) / posts;
        const float x2 = cx + net_radius * std::cos(b), z2 = cz + net_radius * std::sin(b);
        // Rails are centred on the chord between two posts and have its exact length, so they
        // reach both.
        const float mx = (x + x2) * 0.5f, mz = (z + z2) * 0.5f, len = std::hypot(x2 - x, z2 - z);
        for (int k = 1; k <= rails; ++k) m.box(mx, 50.0f * k - 2, mz, x2 - x, z2 - z, len, 2, 2, 0x303030);
        for (int k = 1; k < 6; ++k) {
            const float t = static_cast<float>(k) / 6;
            m.box(x + (x2 - x) * t, 0, z + (z2 - z) * t, 1, 0, 2, 2, net_height, 0x303030);
        }
    }
    for (int side = -1; side <= 1; side += 2) {
        const float a = side * half_angle;
        m.strip(cx + r * std::cos(a), cz + r * std::sin(a), cx + line_length * std::cos(a), cz + line_length * std::sin(a),
                6, 1.5f, 0xFFFFFF);
    }
    for (int metres = first; metres <= last; metres += 5) {
        // No circle radius is added here, unlike in shot_circle, so mark_offset has to account for
        // it.
        const float d = static_cast<float>(metres) * 100.0f - mark_offset;  // the marks count from the athlete
        const float a = -half_angle - 0.05f;
        m.box(cx + d * std::cos(a), 0, cz + d * std::sin(a), std::cos(a), std::sin(a), 10, 120, 90,
              metres % 10 ? 0xF0C020 : 0xF0F0F0);
        // These arcs span the whole sector and run under the side lines; their height of 1.2
        // against 1.5 keeps the two surfaces from coinciding.
        for (int s = 0; s < 12; ++s) {
            const float b0 = -half_angle + 2 * half_angle * s / 12, b1 = -half_angle + 2 * half_angle * (s + 1) / 12;
            m.strip(cx + d * std::cos(b0), cz + d * std::sin(b0), cx + d * std::cos(b1), cz + d * std::sin(b1), 4, 1.2f,
                    0xE8E8E8);
        }
    }
    return m.done();
}

}  // namespace throw_props

namespace throw_props {

o3d::File officials(const std::vector<official>& list) {
    o3d::File f;
    int n = 0;
    for (const official& g : list) {
        o3d::File one = race_props::figure(g.shirt, g.trousers, false, g.x, g.z, g.heading);
        // Key count and materials are taken from the first figure alone, so the figures must all
        // agree on both. An empty list gives a file with no objects.
        if (f.objects.empty()) {
            f.key_count = one.key_count;
            f.materials = one.materials;
        }
        for (o3d::Object& o : one.objects) {
            // The number runs on across figures, which keeps object names unique in the merged
            // file.
            o.name = "FIGURA" + std::to_string(++n);
            f.objects.push_back(std::move(o));
        }
    }
    return f;
}

kit::Bytes ground_arrow() {
    kit::Image24 p(48, 48, 0);
    // The head widens from one pixel at row 4 to 35 at row 23, always about column 24, and the 13
    // wide shaft shares that middle.
    for (int y = 4; y < 24; ++y) {
        const int half = (y - 4) * 18 / 20;
        p.fill_rect(24 - half, y, 2 * half + 1, 1, 0xFFE020);
    }
    p.fill_rect(18, 24, 13, 20, 0xFFE020);
    return kit::write_bmp(p);
}

}  // namespace throw_props

namespace throw_props {

// The engine's heading of a key turned by theta about y.
float heading_of(float theta) {
    // A quaternion takes half the angle. No turn at all gives heading 1.5708, since the matrix
    // then has m[0] = 1 and m[8] = 0.
    const float q[4] = {0, std::sin(theta * 0.5f), 0, std::cos(theta * 0.5f)};
    float m[16];
    mat_identity(m);
    quat_to_mat(q, m);
    const float xv = m[0], zv = m[8];
    float a = zv == 0 ? (xv == 0 ? 0 : (xv > 0 ? 1.5707964f : -1.5707964f)) : std::atan(xv / zv);
    // atan covers only half a turn, so a negative zv needs another half. For xv = 1, zv = -1 it
    // goes from -0.785 to -3.927, and the next line lifts that to 2.356.
    if (zv < 0) a -= 3.1415f;
    if (a < 0) a = 6.283f - std::fabs(a);
    return a;
}

// The turn about y whose key gives heading h.
float turn_for(float h) {
    // The heading is a quarter turn plus or minus theta, depending on which way quat_to_mat
    // rotates. Both candidates are run through heading_of and the closer one wins, so the sign is
    // not assumed here.
    const float a = h - 1.5708f, b = 1.5708f - h;
    auto off = [h](float t) {
        const float d = std::fabs(heading_of(t) - h);
        // Measures the gap across the wrap too: 0.001 and 6.282 are 0.002 apart, not 6.281. h
        // should already lie within 0 to 6.283.
        return std::fmin(d, std::fabs(d - 6.283f));
    };
    return off(a) <= off(b) ? a : b;
}

}  // namespace throw_props

namespace throw_props {

std::vector<uint8_t> basicos(const base_tuning& t) {
    kit::IniWriter w;
    w.section("BASE").key("USE_TECLADO", 1).key("REPLAY", 0).key("LEN_JUMP", 1000.0);
    w.key("ANG_INIT", static_cast<double>(t.ang_init)).key("ANG_VELOCIDAD", static_cast<double>(t.ang_velocidad));
    w.key("VEL_VELOCIMETRO", static_cast<double>(t.vel_velocimetro));
    // the ceilings also drive the computer's simulated marks
    w.key("MAX_FUERZA_TIOS", static_cast<double>(t.max_men)).key("MAX_FUERZA_TIAS", static_cast<double>(t.max_women));
    w.key("CPU_ANGULO", static_cast<double>(t.cpu_angulo)).key("CPU_MAXDIS", static_cast<double>(t.cpu_maxdis));
    return w.bytes();
}

// Linear between the ends, so frame 15 of 10 to 20 gives 0.5. If from equals to, one of the early
// returns always applies and nothing is divided by zero.
float ramp(int f, int from, int to) {
    if (f <= from) return 0;
    if (f >= to) return 1;
    return static_cast<float>(f - from) / static_cast<float>(to - from);
}

float wrap_heading(float h) {
    constexpr float kPi = 3.14159265f;
    h = std::fmod(h, 2 * kPi);
    // fmod keeps the sign of its input, so a negative heading needs one more turn: -1.5708 becomes
    // about 4.7124.
    if (h < 0) h += 2 * kPi;
    return h;
}

}  // namespace throw_props
