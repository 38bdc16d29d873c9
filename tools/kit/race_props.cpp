/*
 * Makes the running paths of the races as lists of points, and the props beside them as models
 * built from coloured boxes. The paths rest on oval, which turns a distance along a lane into a
 * position and back; the start tables are read through kLaneOrder. Each model goes through
 * single(), which runs a builder on a mesh and then fits the box and sets one key; hurdle_falling
 * afterwards replaces that key with its own series. relay_waiting_point walks along a path from
 * sprint_path.
 */
#include "tools/kit/race_props.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "tools/kit/o3d_writer.h"
#include "tools/kit/stadium.h"

namespace race_props {

// Indexed by event, then x or z, then slot. The slot is a position in kLaneOrder and not a lane:
// lane 1 of event 2 is in slot 6, at x 2217.289, z -4034.710.
const float kStartBlocks[3][2][8] = {
    {{-7755.078f, -7755.078f, -7755.078f, -7755.078f, -7755.078f, -7755.078f, -7755.078f, -7755.078f},
     {-4401.615f, -4525.413f, -4282.740f, -4653.127f, -4160.109f, -4775.400f, -4037.073f, -4896.969f}},
    {{-6535.543f, -6905.351f, -6155.166f, -7268.012f, -5771.369f, -7622.550f, -5377.030f, -7974.846f},
     {3717.939f, 3745.504f, 3665.414f, 3739.505f, 3579.585f, 3712.012f, 3463.064f, 3680.593f}},
    {{4423.566f, 5078.206f, 3712.079f, 5642.426f, 2972.441f, 6133.147f, 2217.289f, 6528.363f},
     {-3783.387f, -3459.351f, -3990.879f, -3047.248f, -4081.883f, -2580.963f, -4034.710f, -2085.540f}},
};
// The lane held by each slot. The searches below have no end test, so every lane from 1 to 8 must
// stay in this table.
const int kLaneOrder[8] = {4, 5, 3, 6, 2, 7, 1, 8};

namespace {

constexpr float kPi = 3.14159265f;

// Adds boxes to an object it does not own; the object must outlive it.
struct mesh {
    o3d::Object& o;
    // An axis-aligned box, its faces wound outwards, in one colour.
    void box(float x0, float y0, float z0, float x1, float y1, float z1, uint32_t rgb, int material = 0) {
        const float r = static_cast<float>(rgb >> 16 & 255) / 255, g = static_cast<float>(rgb >> 8 & 255) / 255,
                    b = static_cast<float>(rgb & 255) / 255;
        const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, cz = (z0 + z1) / 2;
        // Corners 0 to 3 lie on the z0 side, 4 to 7 are the same ones on the z1 side.
        const float P[8][3] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                               {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
        // The corners of each side go round its edge, so that the two triangles made from them
        // below cover it without overlap.
        static const int Q[6][4] = {{0, 1, 2, 3}, {5, 4, 7, 6}, {4, 0, 3, 7}, {1, 5, 6, 2}, {3, 2, 6, 7}, {4, 5, 1, 0}};
        for (const auto& q : Q) {
            // Each side gets four vertices of its own, 24 per box, because corners shared between
            // sides could not carry a separate flat normal for each.
            const int base = static_cast<int>(o.vertices.size());
            float fx = 0, fy = 0, fz = 0;
            for (int k = 0; k < 4; ++k) {
                fx += P[q[k]][0] / 4;
                fy += P[q[k]][1] / 4;
                fz += P[q[k]][2] / 4;
            }
            // In an axis-aligned box the line from its centre to the centre of a side is that
            // side's normal. In a box without thickness the length can be 0, and the normal then
            // stays zero.
            float nx = fx - cx, ny = fy - cy, nz = fz - cz;
            const float len = std::sqrt(nx * nx + ny * ny + nz * nz);
            if (len > 0) nx /= len, ny /= len, nz /= len;
            for (int k = 0; k < 4; ++k) {
                o3d::Vertex v;
                v.x = P[q[k]][0];
                v.y = P[q[k]][1];
                v.z = P[q[k]][2];
                kit::set_normal(v, nx, ny, nz);
                v.r = r;
                v.g = g;
                v.b = b;
                o.vertices.push_back(v);
            }
            // A fan from the first corner: base, +1, +2 and then base, +2, +3.
            for (int t = 0; t < 2; ++t) {
                o3d::Face f;
                f.v[0] = base;
                f.v[1] = base + 1 + t;
                f.v[2] = base + 2 + t;
                // outwards: flip when the winding points in
                const o3d::Vertex& a = o.vertices[static_cast<size_t>(f.v[0])];
                const o3d::Vertex& b2 = o.vertices[static_cast<size_t>(f.v[1])];
                const o3d::Vertex& c = o.vertices[static_cast<size_t>(f.v[2])];
                const float ux = b2.x - a.x, uy = b2.y - a.y, uz = b2.z - a.z;
                const float wx = c.x - a.x, wy = c.y - a.y, wz = c.z - a.z;
                const float qx = uy * wz - uz * wy, qy = uz * wx - ux * wz, qz = ux * wy - uy * wx;
                // The cross product of the two edges is compared with the outward normal;
                // exchanging two corners reverses the winding.
                if (qx * nx + qy * ny + qz * nz < 0) std::swap(f.v[1], f.v[2]);
                f.nx = nx;
                f.ny = ny;
                f.nz = nz;
                f.material = material;
                o.faces.push_back(f);
            }
        }
    }
};

// Must run after the last change to the vertices, since the box is taken from them. The single
// default key matches the key_count that single() sets; an object without vertices gets neither.
void finish(o3d::Object& o) {
    if (o.vertices.empty()) return;
    kit::fit_box(o);
    o.keys.resize(1);
}

// A model of one object, `build` adding its boxes.
template <class Build>
o3d::File single(const char* name, Build build) {
    o3d::File f;
    f.key_count = 1;
    // The one material, index 0, is the default that mesh::box gives its faces.
    f.materials = {{1, 1, 1, "NULL"}};
    o3d::Object o;
    o.name = name;
    mesh m{o};
    build(m);
    finish(o);
    f.objects.push_back(std::move(o));
    return f;
}

// The lane's centre line of the stadium, by distance u along it from the
// west end of the home straight, counter-clockwise; r the lane's radius.
struct oval {
    float r;
    float straight = stadium::kEastX - stadium::kWestX;
    // Two straights and two half circles. A larger radius lengthens only the bends.
    float length() const { return 2 * straight + 2 * kPi * r; }
    // Takes any u, also negative or beyond a lap. The offset is added to the radius, so it moves
    // the point sideways without changing its place along the lane.
    void at(float u, float off, float* x, float* z) const {
        const float L = length();
        u = std::fmod(u, L);
        // fmod keeps the sign of u: -10 stays -10 and becomes L - 10, near the end of the west
        // bend.
        if (u < 0) u += L;
        const float bend = kPi * r;
        const float cz = stadium::kAxisZ;
        if (u < straight) {
            *x = stadium::kWestX + u;
            *z = cz - (r + off);
        } else if (u < straight + bend) {
            // Runs from -90 to +90 degrees. At -90 the point is (kEastX, cz - r - off), exactly
            // where the home straight ends.
            const float a = -kPi / 2 + (u - straight) / r;
            *x = stadium::kEastX + (r + off) * std::cos(a);
            *z = cz + (r + off) * std::sin(a);
        } else if (u < 2 * straight + bend) {
            *x = stadium::kEastX - (u - straight - bend);
            *z = cz + (r + off);
        } else {
            // Runs from 90 to 270 degrees and so closes the lap at the start of the home straight.
            const float a = kPi / 2 + (u - 2 * straight - bend) / r;
            *x = stadium::kWestX + (r + off) * std::cos(a);
            *z = cz + (r + off) * std::sin(a);
        }
    }
    // The distance along the lane nearest the point and the point's offset
    // outwards from the centre line there.
    void project(float px, float pz, float* u, float* off) const {
        // Tries the centre line every 5 units, so u comes back as a multiple of 5 and not as the
        // exact nearest distance. Of equally near samples the first wins.
        float best = 1e30f;
        const float L = length();
        for (float s = 0; s < L; s += 5.0f) {
            float x, z;
            at(s, 0, &x, &z);
            const float d = (x - px) * (x - px) + (z - pz) * (z - pz);
            if (d < best) {
                best = d;
                *u = s;
            }
        }
        float x0, z0, x1, z1;
        // The points at offsets 0 and 1 differ by a unit vector pointing outwards, on straights
        // and bends alike. The dot product with it gives the signed offset, positive on the
        // outside.
        at(*u, 0, &x0, &z0);
        at(*u, 1, &x1, &z1);  // outwards unit
        *off = (px - x0) * (x1 - x0) + (pz - z0) * (z1 - z0);
    }
};

}  // namespace

// Event 0 is a straight line; events 1 and 2 follow the lane for almost a lap from their blocks.
// The first point is 88 behind the blocks in each case.
std::vector<kit::point3> sprint_path(int event, int lane) {
    if (event < 0 || event > 2 || lane < 1 || lane > 8) throw std::invalid_argument("sprint_path: event 0..2, lane 1..8");
    int slot = 0;
    while (kLaneOrder[slot] != lane) ++slot;
    const float sx = kStartBlocks[event][0][slot], sz = kStartBlocks[event][1][slot];
    std::vector<kit::point3> pts;
    if (event == 0) {
        // straight along +x from 88 behind the blocks to past the line
        for (float x = sx - 88.0f; x < 3000.0f; x += 200.0f) pts.push_back({x, 0, sz});
        // The steps of 200 begin at -7843.078 and last reach 2956.922, so the end point is added
        // by itself.
        pts.push_back({3000.0f, 0, sz});
        return pts;
    }
    // Half a lane is taken off to reach the centre: lane 1 runs half a width from the inner edge.
    oval lane_line{stadium::kInnerEdge + stadium::kLaneWidth * (static_cast<float>(lane) - 0.5f)};
    float us = 0, off = 0;
    lane_line.project(sx, sz, &us, &off);
    // the direction of running at the start, for the key behind it
    float ax, az, bx, bz;
    // The direction is taken between points 10 before and 10 after the start, with the offset
    // kept, so it also holds on a bend.
    lane_line.at(us - 10, off, &ax, &az);
    lane_line.at(us + 10, off, &bx, &bz);
    float tx = bx - ax, tz = bz - az;
    const float tl = std::sqrt(tx * tx + tz * tz);
    tx /= tl;
    tz /= tl;
    pts.push_back({sx - 88.0f * tx, 0, sz - 88.0f * tz});
    pts.push_back({sx, 0, sz});
    // a full lap; the start's offset from the centre line fades out over 20 m
    const float L = lane_line.length();
    const int keys = event == 2 ? 500 : 300;
    const float step = L / static_cast<float>(keys);
    // Begins one step on, as the start is already a key, and stops 150 short of the full lap so
    // that the last key does not crowd the start.
    for (float d = step; d < L - 150.0f; d += step) {
        // Without the fade the path would jump from the blocks to the centre line. An offset of 40
        // is still 30 after 500 units and is gone at 2000.
        const float fade = d < 2000.0f ? 1.0f - d / 2000.0f : 0.0f;
        float x, z;
        lane_line.at(us + d, off * fade, &x, &z);
        pts.push_back({x, 0, z});
    }
    return pts;
}

o3d::File blocks() {
    return single("TOPES", [](mesh& m) {
        // the rail along -z (the runner's forward) and two pedals, the front
        // one for the front foot, the rear one 40 behind, leaning back
        m.box(-3, 0, -70, 3, 3, 10, 0x606060);
        for (int side = 0; side < 2; ++side) {
            const float x = side == 0 ? -9.0f : 9.0f;
            const float z = side == 0 ? -50.0f : -12.0f;
            // A flat base, with the red plate standing on its +z end.
            m.box(x - 6, 0, z, x + 6, 3, z + 8, 0x404040);
            m.box(x - 6, 3, z + 6, x + 6, 14, z + 9, 0xD02020);
        }
    });
}

o3d::File cones() {
    return single("CONOS", [](mesh& m) {
        for (int i = 0; i < 10; ++i) {
            // The cones stand in a zigzag 60 wide, from z -3950 to -4940. These are stadium
            // coordinates, built straight into the vertices.
            const float x = -8400.0f + 60.0f * static_cast<float>(i % 2);
            const float z = -3950.0f - 110.0f * static_cast<float>(i);
            m.box(x - 10, 0, z - 10, x + 10, 4, z + 10, 0xF07010);
            m.box(x - 5, 4, z - 5, x + 5, 30, z + 5, 0xFF8020);
        }
    });
}

o3d::File pylons() {
    return single("PUCONOS", [](mesh& m) {
        for (int i = 0; i < 12; ++i) {
            // Twelve posts from x -7000 to 1800, red and white in turn.
            const float x = -7000.0f + 800.0f * static_cast<float>(i);
            const float z = -3911.0f + 40.0f;
            m.box(x - 8, 0, z - 8, x + 8, 40, z + 8, i % 2 ? 0xF0F0F0 : 0xD02020);
        }
    });
}

o3d::File figure(uint32_t shirt, uint32_t trousers, bool low, float at_x, float at_z, float heading) {
    return single("FIGURA", [&](mesh& m) {
        m.box(-14, 0, -8, -2, 90, 8, trousers);
        m.box(2, 0, -8, 14, 90, 8, trousers);
        m.box(-18, 90, -11, 18, 150, 11, shirt);
        m.box(-8, 150, -8, 8, 175, 8, 0xC08A68);
        // A low figure has no arms or shoes.
        if (!low) {
            m.box(-26, 100, -6, -18, 148, 6, shirt);
            m.box(18, 100, -6, 26, 148, 6, shirt);
            m.box(-10, 0, -14, -2, 6, 8, 0x202020);
            m.box(2, 0, -14, 10, 6, 8, 0x202020);
        }
        // turn and place the figure where it stands
        const float c = std::cos(heading), s = std::sin(heading);
        // This turns about the vertical axis first and then shifts; the other order would swing
        // the figure around the origin. At a heading of 90 degrees the side facing -z faces -x. It
        // happens inside the builder, so finish() fits the box to the placed figure.
        for (o3d::Vertex& v : m.o.vertices) {
            const float x = v.x * c + v.z * s, z = -v.x * s + v.z * c;
            v.x = x + at_x;
            v.z = z + at_z;
        }
    });
}

o3d::File false_start_sign() {
    return single("RADAR_M2", [](mesh& m) {
        m.box(-2, 0, -2, 2, 40, 2, 0xE0E0E0);
        m.box(-12, 40, -2, 12, 60, 2, 0xE01010);
    });
}

namespace {

// Shared by the standing and the falling hurdle, so the two have the same shape. The bar runs
// along z.
void hurdle_boxes(mesh& m, float top) {
    const uint32_t white = 0xF4F4F4, black = 0x141414, grey = 0x808890;
    const float bar = 8.0f, w = kHurdleHalfWidth;
    // the bar in five bands, black at both ends and the middle
    for (int b = 0; b < 5; ++b) {
        const float z0 = -w + 2 * w * static_cast<float>(b) / 5, z1 = -w + 2 * w * static_cast<float>(b + 1) / 5;
        m.box(-1.5f, top - bar, z0, 1.5f, top, z1, b % 2 == 0 ? black : white);
    }
    for (float z : {-w + 2.0f, w - 2.0f}) {
        m.box(-1.2f, kHurdleFeetY, z - 1.2f, 1.2f, top - bar, z + 1.2f, grey);           // the upright
        // The foot reaches back to x -40 and ends in front at 1.2, the edge about which
        // hurdle_falling tips. Change both together.
        m.box(-40.0f, kHurdleFeetY, z - 2.0f, 1.2f, kHurdleFeetY + 3.0f, z + 2.0f, grey);  // its foot
    }
}

}  // namespace

o3d::File hurdle(float top) {
    return single("VALLA", [top](mesh& m) { hurdle_boxes(m, top); });
}

o3d::File hurdle_falling(float top) {
    o3d::File f = single("VALLA", [top](mesh& m) { hurdle_boxes(m, top); });
    // Must equal the number of keys pushed below, or write_o3d refuses the file. The key left by
    // single() is cleared for the same reason.
    f.key_count = kHurdleFallKeys;
    o3d::Object& o = f.objects[0];
    o.keys.clear();
    // tipping on the front edge of the feet
    const float px = 1.2f, py = kHurdleFeetY;
    for (int k = 0; k < kHurdleFallKeys; ++k) {
        // The fall ends at key 18, and later keys hold the hurdle flat. With the square, key 9 has
        // turned only a quarter of the way, 22.5 degrees.
        float t = std::min(1.0f, static_cast<float>(k) / 18.0f);
        t = t * t;  // it falls faster as it goes
        const float a = -(kPi / 2) * t;  // about z: the top goes towards +x
        o3d::Key key;
        // A quaternion takes half the angle.
        key.qz = std::sin(a / 2);
        key.qw = std::cos(a / 2);
        const float c = std::cos(a), s = std::sin(a);
        // A key turns about the object's origin. Adding the pivot minus the turned pivot keeps the
        // front edge of the feet in place.
        key.px = px - (px * c - py * s);
        key.py = py - (px * s + py * c);
        // The first key is exactly the default one, so the fall starts in the pose in which
        // hurdle() stands.
        if (k == 0) key = o3d::Key{};
        o.keys.push_back(key);
    }
    return f;
}

o3d::File barrier() {
    return single("OBSTACUL", [](mesh& m) {
        const uint32_t white = 0xF6F6F6, black = 0x141414, grey = 0x707880;
        const float top = kBarrierTop, b = kBarrierBeam, h = kBarrierHalfLength;
        // the beam in nine bands, black at both ends and the middle
        for (int k = 0; k < 9; ++k) {
            // The beam runs along x, unlike the hurdle's bar. An odd number of bands puts the same
            // colour at both ends.
            const float x0 = -h + 2 * h * static_cast<float>(k) / 9, x1 = -h + 2 * h * static_cast<float>(k + 1) / 9;
            m.box(x0, top - b, -b / 2, x1, top, b / 2, k % 2 == 0 ? black : white);
        }
        for (float x : {-h + 20.0f, 0.0f, h - 20.0f}) {
            // Legs and feet go down to y -10, below the ground level of the other props.
            m.box(x - 4, -10.0f, -4, x + 4, top - b, 4, white);   // the leg
            m.box(x - 6, -10.0f, -40, x + 6, -6.0f, 40, grey);    // its foot, both ways
        }
    });
}

// In the slot order of kLaneOrder, the key up to which distance_path uses its first step length:
// 110 for lane 4, 67 for lane 1.
const int kBreakKeys[8] = {110, 105, 97, 89, 81, 74, 67, 60};

// Gives kDistanceKeys points on the lane's centre line, one lap that closes on its first point
// without repeating it.
std::vector<kit::point3> distance_path(int race, int lane) {
    if (race < 0 || race > 3 || lane < 1 || lane > 8) throw std::invalid_argument("distance_path: race 0..3, lane 1..8");
    const oval inner{stadium::kInnerEdge + stadium::kLaneWidth * 0.5f};
    const oval own{stadium::kInnerEdge + stadium::kLaneWidth * (static_cast<float>(lane) - 0.5f)};
    const float L = own.length();
    const float finish_u = 2273.0f - stadium::kWestX;  // on the home straight, every lane
    std::vector<kit::point3> pts;
    if (race == 0) {
        // lane 1 from the 400 m start; the others one bend's difference ahead
        const float u1 = 2217.29f - stadium::kWestX;
        // An outer lane's bend is longer by pi times the difference in radius, and its start moves
        // ahead by that much. For lane 1 this is 0, for lane 3 it is pi times two lane widths.
        const float u0 = u1 + kPi * (own.r - inner.r);
        const float ub = own.straight + kPi * own.r;  // the end of the first bend: the break line
        int slot = 0;
        while (kLaneOrder[slot] != lane) ++slot;
        const int kb = kBreakKeys[slot];
        // Divided by kb - 2, so the break line falls on key kb - 2: in lane 1 that is key 65, with
        // keys 66 and 67 two steps beyond it.
        const float s1 = (ub - u0) / static_cast<float>(kb - 2);
        for (int k = 0; k <= kb; ++k) {
            float x, z;
            own.at(u0 + s1 * static_cast<float>(k), 0, &x, &z);
            pts.push_back({x, 0, z});
        }
        const float from = u0 + s1 * static_cast<float>(kb);
        // Spreads the rest of the lap over the remaining keys. Key kDistanceKeys would be the
        // first point again, so the loop ends one before it.
        const float s2 = (u0 + L - from) / static_cast<float>(kDistanceKeys - kb);
        for (int k = kb + 1; k < kDistanceKeys; ++k) {
            float x, z;
            own.at(from + s2 * static_cast<float>(k - kb), 0, &x, &z);
            pts.push_back({x, 0, z});
        }
        return pts;
    }
    // a line across the lanes: lane 1's start point, projected onto this
    // lane; the 1500 m 300 m before the finish, the others 200 into the west
    // bend (about 192 m before the finish, the standing points still west of
    // the far barriers)
    const float u1 = race == 1 ? finish_u - 30000.0f : 2 * inner.straight + kPi * inner.r + 200.0f;
    float px, pz;
    // For race 1 the distance may be negative; at() wraps it.
    inner.at(u1, 0, &px, &pz);
    float u0 = 0, off = 0;
    // Only u0 is used. The offset is dropped, so the path stays on the lane's centre line.
    own.project(px, pz, &u0, &off);
    const float s = L / static_cast<float>(kDistanceKeys);
    for (int k = 0; k < kDistanceKeys; ++k) {
        float x, z;
        own.at(u0 + s * static_cast<float>(k), 0, &x, &z);
        pts.push_back({x, 0, z});
    }
    return pts;
}

o3d::File baton() {
    return single("TESTIGO", [](mesh& m) {
        m.box(-2, -2, -10, 2, 2, 10, 0xF0D818);
        // The red ends are 0.2 thicker than the shaft on each side and make the baton 30 long.
        m.box(-2.2f, -2.2f, -15, 2.2f, 2.2f, -10, 0xD02020);
        m.box(-2.2f, -2.2f, 10, 2.2f, 2.2f, 15, 0xD02020);
    });
}


// Finds the point by walking the path in steps of 25, 400 steps to a leg, so leg 2 lies 20000
// units along. Leg 0 takes no step and gives the path's first point with direction (1, 0).
kit::point3 relay_waiting_point(int lane, int leg, float* dir_x, float* dir_z) {
    if (leg < 0 || leg > 3) throw std::invalid_argument("relay_waiting_point: leg 0..3");
    const std::vector<kit::point3> pts = sprint_path(2, lane);
    const size_t n = pts.size();
    float x = pts[0].x, z = pts[0].z, dx = 1, dz = 0;
    size_t k = 0;
    for (int step = 0; step < 400 * leg; ++step) {
        const kit::point3& p = pts[k % n];
        // The indexes wrap, so after the last key the walk heads for the first.
        const kit::point3& q = pts[(k + 1) % n];
        float tx = p.x, tz = p.z;
        // Zero or less means that key p has been reached or passed, and the walk aims at q. Steps
        // of 25 seldom land on a key, so testing for an equal position would not do. At the first
        // step the walker stands on p and goes on to q at once.
        if ((p.x - x) * (q.x - p.x) + (p.z - z) * (q.z - p.z) <= 0) {
            tx = q.x;
            tz = q.z;
            ++k;
        }
        const float ax = tx - x, az = tz - z, len = std::sqrt(ax * ax + az * az);
        // Standing exactly on the target leaves the direction as it was and avoids a division by
        // zero.
        if (len > 0) {
            dx = ax / len;
            dz = az / len;
        }
        x += 25.0f * dx;
        z += 25.0f * dz;
    }
    // Either direction pointer may be null when the caller does not need it.
    if (dir_x) *dir_x = dx;
    if (dir_z) *dir_z = dz;
    return {x, 0, z};
}

}  // namespace race_props
