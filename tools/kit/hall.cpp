/*
 * Builds a venue's surroundings as one still model, together with its shadow model, its camera
 * positions and the pictures the models use, all from one style value. The style's kind selects a
 * box in extent_of, and walls, stand, roof, video board, shadow and cameras are placed from that
 * box, so changing it moves them together. interior() and shadows() draw through maker, which
 * collects quads in an o3d::File and has the objects' boxes fitted at the end. Models refer to
 * pictures by file name only, so textures() must supply each name that the same kind uses.
 */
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

// Holds a reference to the file, not a copy, so the file must outlive the maker. One key is set
// because nothing built here moves.
class maker {
public:
    explicit maker(o3d::File& f) : f_(f) { f_.key_count = 1; }
    // The functions below fill one object completely before they ask for the next, so a returned
    // reference is not used after the object list has grown. Keep that order when adding parts.
    o3d::Object& object(const char* name) { return kit::add_object(f_, name); }
    int material(const char* texture) { return kit::material_for(f_, texture); }
    // A quad a-b-c-d (in order round its edge) whose front faces `normal`.
    static void quad(o3d::Object& o, v3 a, v3 b, v3 c, v3 d, v3 n, int material, float tiles = 1) {
        // Each quad brings its own four vertices, since normal and texture coordinates differ
        // between neighbours. Face indices count from base.
        const int base = static_cast<int>(o.vertices.size());
        const v3 p[4] = {a, b, c, d};
        // u runs from a to b and v from a to d, so the corner a caller starts with decides which
        // way up the picture lies. tiles is the number of repeats along both edges.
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
        // wind as the renderer draws a front face (the stadium's rule): the
        // edges' cross product points away from n, the side it is seen from
        const v3 e1{b.x - a.x, b.y - a.y, b.z - a.z}, e2{c.x - a.x, c.y - a.y, c.z - a.z};
        const v3 cr{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
        // Callers may list the corners in either direction, because the test swaps two indices
        // when needed. Corners (0,0,0), (1,0,0), (1,0,1) give a cross product of (0,-1,0): with
        // normal up the dot product is -1 and the order stays, with normal down it is 1 and the
        // order is swapped.
        const bool flip = cr.x * n.x + cr.y * n.y + cr.z * n.z > 0;
        auto face = [&](int i, int j, int k) {
            o3d::Face f;
            f.v[0] = base + i;
            f.v[1] = base + (flip ? k : j);
            f.v[2] = base + (flip ? j : k);
            f.material = material;
            o.faces.push_back(f);
        };
        // The two triangles share the diagonal a-c, and the turn found for the first is used for
        // both, so the corners must be flat and convex.
        face(0, 1, 2);
        face(0, 2, 3);
    }
    // A flat floor rectangle at height y, seen from above, cut in tiles.
    static void floor(o3d::Object& o, float x0, float z0, float x1, float z1, float y, int material, int cuts = 4) {
        // Makes cuts times cuts quads with one picture repeat each, so cuts also sets how densely
        // the texture repeats.
        for (int i = 0; i < cuts; ++i)
            for (int j = 0; j < cuts; ++j) {
                // The far edge of a cell and the near edge of the next come from the same
                // expression, so they are exactly equal and leave no cracks between cells.
                const float a0 = x0 + (x1 - x0) * i / cuts, a1 = x0 + (x1 - x0) * (i + 1) / cuts;
                const float b0 = z0 + (z1 - z0) * j / cuts, b1 = z0 + (z1 - z0) * (j + 1) / cuts;
                quad(o, {a0, y, b0}, {a1, y, b0}, {a1, y, b1}, {a0, y, b1}, {0, 1, 0}, material);
            }
    }
    // Four walls of a box seen from inside.
    static void walls(o3d::Object& o, float x0, float z0, float x1, float z1, float y0, float y1, int material) {
        // All four normals point into the box, and the picture repeats four times along each wall
        // and four times up it.
        quad(o, {x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0}, {0, 0, 1}, material, 4);
        quad(o, {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}, {0, 0, -1}, material, 4);
        quad(o, {x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}, {1, 0, 0}, material, 4);
        quad(o, {x1, y0, z0}, {x1, y0, z1}, {x1, y1, z1}, {x1, y1, z0}, {-1, 0, 0}, material, 4);
    }
    // Must run after the last vertex has been added; geometry added later would lie outside the
    // fitted boxes.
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
    case kind::archery: return {-3000, -2400, 6200, 3200, 250, false};
    case kind::skeet: return {-6800, -4400, 1800, 3600, 250, false};
    case kind::shooting: return {-2800, -2400, 5200, 2600, 250, false};
    }
    // Reached only by a value that matches none of the cases above; it gives a plain open field.
    return {-3000, -3000, 3000, 3000, 300, false};
}

// The place of the ceremony spots and the seats: a stand on one long side.
uint32_t shade(uint32_t rgb, int pct) {
    // The limit of 255 keeps a brightened channel from spilling into its neighbour when the three
    // are shifted together. Fractions are cut off: 128 at 60 percent is 76.8 and becomes 76.
    auto ch = [pct](uint32_t c) { return static_cast<uint32_t>(std::fmin(255.0, c * pct / 100.0)); };
    return ch(rgb >> 16 & 255) << 16 | ch(rgb >> 8 & 255) << 8 | ch(rgb & 255);
}

kit::Image24 tiled(uint32_t base, uint32_t line, int step) {
    kit::Image24 p(64, 64, base);
    // The callers use steps of 8, 16 and 32, which divide 64, so the grid continues evenly when
    // the picture repeats. A step of 0 would never end the loop.
    for (int i = 0; i < 64; i += step) {
        p.fill_rect(i, 0, 1, 64, line);
        p.fill_rect(0, i, 64, 1, line);
    }
    return p;
}

kit::Image24 rope_picture(uint32_t colour) {
    kit::Image24 p(32, 8, 0xF0F0F0);
    // Coloured and white floats alternate every 8 pixels, so the pattern repeats without a seam.
    for (int x = 0; x < 32; x += 16) p.fill_rect(x, 0, 8, 8, colour);
    return p;
}

kit::Image24 pad_picture() {
    kit::Image24 p(32, 32, 0x101010);
    p.fill_rect(2, 2, 28, 28, 0xF0D020);
    return p;
}

kit::Image24 flags_picture() {
    kit::Image24 p(32, 16, 0);
    const uint32_t c[3] = {0xE02020, 0xF0F0F0, 0x2040D0};
    // Each pennant loses one pixel of width every two rows, from 8 at the top to 1 at the bottom,
    // with its left edge upright.
    for (int k = 0; k < 4; ++k)
        for (int y = 0; y < 16; ++y) p.fill_rect(k * 8, y, 8 - y / 2, 1, c[k % 3]);
    // The cord is painted last so that it covers the pennants' top row.
    p.fill_rect(0, 0, 32, 1, 0xF0F0F0);
    return p;
}

// The block's side: white with its lane number in 3x5 cells.
kit::Image24 block_picture(int lane) {
    static const uint16_t kDigits[10] = {0x7B6F, 0x2492, 0x73E7, 0x73CF, 0x5BC9, 0x79CF, 0x79EF, 0x7249, 0x7BEF, 0x7BCF};
    kit::Image24 p(32, 32, 0xF0F0F0);
    p.fill_rect(0, 0, 32, 4, 0x2050A0);
    // Bit 14 is the top left cell and bit 0 the bottom right one, read row by row: row 2, column 1
    // is bit 14 - 6 - 1 = 7. Cells are 4 pixels wide and high, so the digit fills columns 10 to 21
    // and rows 8 to 27.
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 3; ++col)
            if (kDigits[lane % 10] >> (14 - row * 3 - col) & 1) p.fill_rect(10 + col * 4, 8 + row * 4, 4, 4, 0x101010);
    return p;
}

}  // namespace

// Tested from the highest score down, so each pair of rings shares a colour: 10 and 9, 8 and 7,
// and so on. Everything under 3, including 0, is white.
uint32_t archery_ring_colour(int points) {
    if (points >= 9) return 0xF0D020;
    if (points >= 7) return 0xE02828;
    if (points >= 5) return 0x2878E0;
    if (points >= 3) return 0x383838;
    return 0xF4F4F4;
}

kit::Image24 archery_face() {
    // 1 pixel a centimetre over the face's square (radius + 6 cm each side)
    const int n = 2 * static_cast<int>(kArcheryFaceRadius + 6);
    kit::Image24 p(n, n, 0xE8E0C8);
    const float c = n / 2.0f;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Distances are taken from pixel centres, which keeps the rings symmetric about the
            // middle of a picture with an even side.
            const float d = std::sqrt((x + 0.5f - c) * (x + 0.5f - c) + (y + 0.5f - c) * (y + 0.5f - c));
            if (d >= kArcheryFaceRadius) continue;
            // Truncation puts a point exactly on a ring's edge into the outer, lower ring. Less
            // than one ring width from the centre gives ring 0 and the colour for 10 points, the
            // next ring that for 9.
            const int ring = static_cast<int>(d / kArcheryRingWidth);  // 0 the gold's centre
            p.set(x, y, archery_ring_colour(10 - ring));
        }
    return p;
}

std::vector<spot> camera_spots(const style& s) {
    const extent e = extent_of(s.k);
    // Under a roof the cameras hang 200 below it, at 1200 in the pool and 900 in the lifting hall;
    // open venues use 900.
    const float inset = 150, y = e.roof ? e.height - 200 : 900;
    const float mx = (e.x0 + e.x1) / 2;
    // The order is a near corner, the middle of the near side, the opposite corner and the middle
    // of the far side. cameras_ini numbers its sections by it.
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
    // Four floors go round the platform instead of passing under it. Both surfaces lie at height
    // 118, and overlapping them would make them flicker.
    maker::floor(st, x0, z0, px0, z1, top, stage_m, 2);
    maker::floor(st, px1, z0, e.x1, z1, top, stage_m, 2);
    maker::floor(st, px0, z0, px1, pz0, top, stage_m, 2);
    maker::floor(st, px0, pz1, px1, z1, top, stage_m, 2);
    // Only the front and the two sides are closed, since the stage runs on to the hall's wall at
    // e.x1.
    maker::quad(st, {x0, 0, z0}, {x0, 0, z1}, {x0, top, z1}, {x0, top, z0}, {-1, 0, 0}, wall_m, 2);
    maker::quad(st, {x0, 0, z0}, {e.x1, 0, z0}, {e.x1, top, z0}, {x0, top, z0}, {0, 0, -1}, wall_m, 2);
    maker::quad(st, {x0, 0, z1}, {e.x1, 0, z1}, {e.x1, top, z1}, {x0, top, z1}, {0, 0, 1}, wall_m, 2);
    o3d::Object& pl = m.object("TARIMA");
    // This is a quarter of the 400 wide platform: rubber strips of 100 on both sides leave 200 of
    // wood between them.
    const float third = (px1 - px0) / 4;
    maker::floor(pl, px0, pz0, px0 + third, pz1, top, rubber, 1);
    maker::floor(pl, px0 + third, pz0, px1 - third, pz1, top, wood, 1);
    maker::floor(pl, px1 - third, pz0, px1, pz1, top, rubber, 1);
    o3d::Object& lights = m.object("JUECES");
    // The panel stands 10 clear of the wall so the two do not share a plane. It measures 360 by
    // 120, the same 3 to 1 as its 96 by 32 picture, which keeps the lamps round.
    const float wx = e.x1 - 10, y0 = 330, y1 = 450, lz0 = -620, lz1 = -260;
    maker::quad(lights, {wx, y0, lz0}, {wx, y0, lz1}, {wx, y1, lz1}, {wx, y1, lz0}, {-1, 0, 0}, m.material("jueces.bmp"));
}

// The skeet range: the shooting station's deck (top at kSkeetDeckTop) and
// the two houses the clays fly out of, the high house's inner face at z 0,
// the low house's at z -2000, each with a dark window at the launch point.
static void skeet_range(maker& m) {
    o3d::Object& st = m.object("PUESTO");
    const int deck = m.material("tarima.bmp"), side = m.material("muro.bmp");
    // The deck is a square of 200 by 200 around the station's point; floor() covers the top and
    // the four quads close the sides down to the ground.
    const float x0 = kSkeetDeckX - 100, x1 = kSkeetDeckX + 100, z0 = kSkeetDeckZ - 100, z1 = kSkeetDeckZ + 100;
    const float t = kSkeetDeckTop;
    maker::floor(st, x0, z0, x1, z1, t, deck, 2);
    maker::quad(st, {x1, 0, z0}, {x1, 0, z1}, {x1, t, z1}, {x1, t, z0}, {1, 0, 0}, side);
    maker::quad(st, {x0, 0, z1}, {x0, 0, z0}, {x0, t, z0}, {x0, t, z1}, {-1, 0, 0}, side);
    maker::quad(st, {x0, 0, z1}, {x1, 0, z1}, {x1, t, z1}, {x0, t, z1}, {0, 0, 1}, side);
    maker::quad(st, {x1, 0, z0}, {x0, 0, z0}, {x0, t, z0}, {x1, t, z0}, {0, 0, -1}, side);
    const int white = m.material("caseta.bmp"), roof = m.material("tejado.bmp"), window = m.material("ventana.bmp");
    struct house {
        const char* name;
        float face, depth, height;  // inner face z, depth away from the field, wall height
    };
    // The sign of depth mirrors the second house: the walls span z 0 to 300 for the first and
    // -2000 to -2300 for the second, with the field between them.
    for (const house& h : {house{"CASETAALTA", 0, 300, 1100}, house{"CASETABAJA", -2000, -300, 900}}) {
        o3d::Object& o = m.object(h.name);
        const float hx0 = -3300, hx1 = -2400, fz = h.face, bz = h.face + h.depth, y = h.height;
        // The first house has depth 300 and so looks towards -z; the second has -300 and looks
        // towards +z. The back wall uses the opposite sign.
        const float in = h.depth > 0 ? -1.0f : 1.0f;  // the inner face looks towards the field
        maker::quad(o, {hx0, 0, fz}, {hx1, 0, fz}, {hx1, y, fz}, {hx0, y, fz}, {0, 0, in}, white, 2);
        maker::quad(o, {hx0, 0, bz}, {hx1, 0, bz}, {hx1, y, bz}, {hx0, y, bz}, {0, 0, -in}, white, 2);
        maker::quad(o, {hx0, 0, fz}, {hx0, 0, bz}, {hx0, y, bz}, {hx0, y, fz}, {-1, 0, 0}, white, 1);
        maker::quad(o, {hx1, 0, fz}, {hx1, 0, bz}, {hx1, y, bz}, {hx1, y, fz}, {1, 0, 0}, white, 1);
        maker::quad(o, {hx0 - 40, y, fz - 40 * in}, {hx1 + 40, y, fz - 40 * in}, {hx1 + 40, y + 120, bz},
                    {hx0 - 40, y + 120, bz}, {0, 1, 0}, roof, 2);
        // One unit in front of the wall on the field side, z -1 and z -1999, so the window is not
        // lost in the wall's own plane.
        const float wz = fz + in;
        maker::quad(o, {-3080, kSkeetWindowY0, wz}, {-2920, kSkeetWindowY0, wz}, {-2920, kSkeetWindowY1, wz},
                    {-3080, kSkeetWindowY1, wz}, {0, 0, in}, window);
    }
}

// The ground comes first, as a basin with its deck for the pool and a flat floor at 0 otherwise.
// Walls, stand, roof and video board follow for the venues in general, with the extras of the
// lifting, archery, shooting and skeet kinds added in between.
o3d::File interior(const style& s) {
    o3d::File f;
    maker m(f);
    const extent e = extent_of(s.k);
    // Each name requested here or in the branches below needs an entry in textures() for the same
    // kind.
    const int floor_m = m.material("suelo.bmp"), wall_m = m.material("muro.bmp"), stand_m = m.material("grada.bmp");
    o3d::Object& ground = m.object("SUELO");
    if (s.k == kind::pool) {
        // the basin: floor at 0 between the walls (start x 1290, far -3695.788),
        // the water's surface at 270, the deck at 300 all round
        constexpr float kStart = 1290.0f, kFar = -3695.788f, kZ0 = -1100.0f, kZ1 = 300.0f;
        constexpr float kDeck = 300.0f, kSurface = 270.0f;
        const int tiles = m.material("azulejo.bmp"), water = m.material("$agua.bmp");
        maker::floor(ground, kFar, kZ0, kStart, kZ1, 0, tiles, 6);
        // the basin's walls, floor up to the deck, seen from the water
        maker::quad(ground, {kFar, 0, kZ0}, {kStart, 0, kZ0}, {kStart, kDeck, kZ0}, {kFar, kDeck, kZ0}, {0, 0, 1}, tiles, 8);
        maker::quad(ground, {kFar, 0, kZ1}, {kStart, 0, kZ1}, {kStart, kDeck, kZ1}, {kFar, kDeck, kZ1}, {0, 0, -1}, tiles, 8);
        maker::quad(ground, {kFar, 0, kZ0}, {kFar, 0, kZ1}, {kFar, kDeck, kZ1}, {kFar, kDeck, kZ0}, {1, 0, 0}, tiles, 4);
        maker::quad(ground, {kStart, 0, kZ0}, {kStart, 0, kZ1}, {kStart, kDeck, kZ1}, {kStart, kDeck, kZ0}, {-1, 0, 0}, tiles, 4);
        // the deck round the basin
        maker::floor(ground, e.x0, e.z0, e.x1, kZ0, kDeck, floor_m, 4);
        maker::floor(ground, e.x0, kZ1, e.x1, e.z1, kDeck, floor_m, 4);
        maker::floor(ground, e.x0, kZ0, kFar, kZ1, kDeck, floor_m, 2);
        maker::floor(ground, kStart, kZ0, 1400, kZ1, kDeck, floor_m, 1);
        const int line_m = m.material("linea.bmp");
        o3d::Object& lines = m.object("LINEAS");
        for (int l = 0; l < 8; ++l) {
            // Lane centres run from -925 to 125 in steps of 150, halfway between the ropes further
            // down. The pads and starting blocks repeat this formula, so all of them must change
            // together.
            const float z = -925.0f + 150.0f * l;
            // Raised 1 over the basin floor so the line stays visible. It stops 200 short of both
            // walls.
            maker::floor(lines, kFar + 200, z - 12, kStart - 200, z + 12, 1, line_m, 1);
            // A crossbar 100 wide closes the line at each end and gives it the shape of a T.
            for (float x : {kFar + 200, kStart - 200})
                maker::floor(lines, x - 12, z - 50, x + 12, z + 50, 1, line_m, 1);
        }
        // The surface is its own object with its own material, 30 under the deck, and spans the
        // basin from wall to wall.
        o3d::Object& surface = m.object("AGUA");
        maker::floor(surface, kFar, kZ0, kStart, kZ1, kSurface, water, 6);
        // the ceremony terrace beyond the start end, floor at 301.6
        o3d::Object& terrace = m.object("TERRAZA");
        maker::floor(terrace, 1400, kZ0, e.x1, kZ1, 301.6f, floor_m, 4);
        // lane ropes at 272: red and white floats, blue the last 5 m at each end
        const int rope = m.material("corchera.bmp"), rope_end = m.material("corcheraz.bmp");
        o3d::Object& ropes = m.object("CORCHERAS");
        // Eight lanes need nine ropes, at z -1000 to 200, which leaves 100 between each outer rope
        // and the basin's side.
        for (int l = 0; l <= 8; ++l) {
            const float z = -1000 + 150.0f * l;
            // The three pieces of a rope meet end to end, so the colours change exactly 500 from
            // the walls.
            maker::floor(ropes, kFar + 500, z - 6, kStart - 500, z + 6, 272, rope, 1);
            maker::floor(ropes, kFar, z - 6, kFar + 500, z + 6, 272, rope_end, 1);
            maker::floor(ropes, kStart - 500, z - 6, kStart, z + 6, 272, rope_end, 1);
        }
        // the starting blocks: front edge on the wall, top 70 over the deck
        o3d::Object& blocks = m.object("PODIOS");
        for (int l = 1; l <= 8; ++l) {
            // Lanes count from 1 here, which gives the names poyete1.bmp to poyete8.bmp that
            // textures() lists.
            const int num = m.material(("poyete" + std::to_string(l) + ".bmp").c_str());
            // With lanes from 1 to 8, l - 1 gives the same centres as the lane lines.
            const float z = -925.0f + 150.0f * (l - 1), top = kDeck + 70;
            const float x0 = kStart, x1 = kStart + 50, z0 = z - 25, z1 = z + 25;
            maker::quad(blocks, {x0, top, z0}, {x1, top, z0}, {x1, top, z1}, {x0, top, z1}, {0, 1, 0}, num);
            maker::quad(blocks, {x0, kDeck, z0}, {x0, kDeck, z1}, {x0, top, z1}, {x0, top, z0}, {-1, 0, 0}, num);
            maker::quad(blocks, {x0, kDeck, z0}, {x1, kDeck, z0}, {x1, top, z0}, {x0, top, z0}, {0, 0, -1}, num);
            maker::quad(blocks, {x0, kDeck, z1}, {x1, kDeck, z1}, {x1, top, z1}, {x0, top, z1}, {0, 0, 1}, num);
            // the grips of the backstroke start under the top
            maker::quad(blocks, {x0 - 8, top - 12, z0 + 8}, {x0 - 8, top - 12, z1 - 8}, {x0 - 8, top - 6, z1 - 8},
                        {x0 - 8, top - 6, z0 + 8}, {-1, 0, 0}, m.material("asa.bmp"));
        }
        // the touch pads on both end walls
        const int pad = m.material("placa.bmp");
        o3d::Object& pads = m.object("PLACAS");
        for (int l = 0; l < 8; ++l) {
            const float z = -925.0f + 150.0f * l;
            // Each pad sits 2 in front of its wall to keep out of the wall's plane. It reaches
            // from 210 to 300, the height of the deck, and is 120 wide in a lane of 150.
            maker::quad(pads, {kStart - 2, kSurface - 60, z - 60}, {kStart - 2, kSurface - 60, z + 60},
                        {kStart - 2, kSurface + 30, z + 60}, {kStart - 2, kSurface + 30, z - 60}, {-1, 0, 0}, pad);
            maker::quad(pads, {kFar + 2, kSurface - 60, z - 60}, {kFar + 2, kSurface - 60, z + 60},
                        {kFar + 2, kSurface + 30, z + 60}, {kFar + 2, kSurface + 30, z - 60}, {1, 0, 0}, pad);
        }
        // the backstroke flags 5 m from each wall, 180 over the water
        o3d::Object& flags = m.object("BANDERINES");
        const int flag = m.material("banderin.bmp");
        // Each line of flags is drawn twice in the same place with opposite normals, because a
        // quad shows only its front. Eight repeats of a picture with four pennants give 32 across
        // the pool.
        for (float x : {kStart - 500, kFar + 500}) {
            maker::quad(flags, {x, kSurface + 150, kZ0}, {x, kSurface + 150, kZ1}, {x, kSurface + 180, kZ1},
                        {x, kSurface + 180, kZ0}, {1, 0, 0}, flag, 8);
            maker::quad(flags, {x, kSurface + 150, kZ0}, {x, kSurface + 150, kZ1}, {x, kSurface + 180, kZ1},
                        {x, kSurface + 180, kZ0}, {-1, 0, 0}, flag, 8);
        }
    } else {
        maker::floor(ground, e.x0, e.z0, e.x1, e.z1, 0, floor_m, 6);
    }
    if (s.k == kind::lifting) lifting_stage(m, e);
    o3d::Object& w = m.object("MUROS");
    // The three open venues get the fence picture and the two halls the plain wall.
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
        // The normal points down, so the ceiling is seen from inside the hall and quad() reverses
        // the corner order for it.
        maker::quad(roof, {e.x0, e.height, e.z0}, {e.x1, e.height, e.z0}, {e.x1, e.height, e.z1},
                    {e.x0, e.height, e.z1}, {0, -1, 0}, roof_m, 4);
    }
    if (s.k == kind::archery) {
        // the shooting line, and the bosses down the range, faces towards -x
        o3d::Object& range = m.object("BLANCOS");
        const int line = m.material("linea.bmp"), face = m.material("dianaar.bmp"), straw = m.material("paja.bmp");
        // Half a unit over the ground, so the line does not share the floor's plane.
        maker::quad(range, {kArcheryLineX - 5, 0.5f, e.z0 + 200}, {kArcheryLineX + 5, 0.5f, e.z0 + 200},
                    {kArcheryLineX + 5, 0.5f, e.z1 - 800}, {kArcheryLineX - 5, 0.5f, e.z1 - 800}, {0, 1, 0}, line);
        // The margin of 6 has to match archery_face(): the picture covers this square exactly
        // once, and a different size would scale the drawn rings away from kArcheryRingWidth.
        const float h = kArcheryFaceRadius + 6;
        for (int b = -1; b <= 1; ++b) {
            // Three targets stand 400 apart with the middle one at kArcheryFaceZ. The face is half
            // a unit in front of the straw so that it is not hidden by it.
            const float cz = kArcheryFaceZ + 400.0f * b, cy = kArcheryFaceY, fx = kArcheryFaceX - 0.5f;
            // The corners start at the upper edge, so v grows downwards over the face.
            maker::quad(range, {fx, cy + h, cz + h}, {fx, cy + h, cz - h}, {fx, cy - h, cz - h}, {fx, cy - h, cz + h},
                        {-1, 0, 0}, face);
            // the straw boss behind the face, on its stand
            const float bx0 = kArcheryFaceX, bx1 = kArcheryFaceX + 40, by0 = cy - h - 10, by1 = cy + h + 10;
            const float bz0 = cz - h - 10, bz1 = cz + h + 10;
            maker::quad(range, {bx0, by0, bz0}, {bx0, by0, bz1}, {bx0, by1, bz1}, {bx0, by1, bz0}, {-1, 0, 0}, straw);
            maker::quad(range, {bx0, by1, bz0}, {bx0, by1, bz1}, {bx1, by1, bz1}, {bx1, by1, bz0}, {0, 1, 0}, straw);
            maker::quad(range, {bx0, by0, bz1}, {bx1, by0, bz1}, {bx1, by1, bz1}, {bx0, by1, bz1}, {0, 0, 1}, straw);
            maker::quad(range, {bx0, by0, bz0}, {bx1, by0, bz0}, {bx1, by1, bz0}, {bx0, by1, bz0}, {0, 0, -1}, straw);
            // Two posts, each 8 wide, carry the boss from the ground to its lower edge.
            for (float lz : {bz0 + 10, bz1 - 10})
                maker::quad(range, {bx1, 0, lz - 4}, {bx1, 0, lz + 4}, {bx1, by0, lz + 4}, {bx1, by0, lz - 4},
                            {-1, 0, 0}, straw);
        }
    }
    if (s.k == kind::shooting) {
        // the raised firing point with its rest, the lane dividers and the
        // backstop behind the target's place
        o3d::Object& range = m.object("PUESTO");
        const int deck = m.material("tarima.bmp"), side = m.material("muro.bmp"), rest = m.material("valla.bmp");
        // The constants give the centre and the full size of the firing point, so half goes to
        // each side. x1 is the edge towards the targets.
        const float x0 = kFiringPointX - kFiringPointLength / 2, x1 = kFiringPointX + kFiringPointLength / 2;
        const float z0 = kFiringPointZ - kFiringPointWidth / 2, z1 = kFiringPointZ + kFiringPointWidth / 2;
        const float t = kFiringPointTop;
        maker::floor(range, x0, z0, x1, z1, t, deck, 2);
        maker::quad(range, {x1, 0, z0}, {x1, 0, z1}, {x1, t, z1}, {x1, t, z0}, {1, 0, 0}, side);
        maker::quad(range, {x0, 0, z1}, {x0, 0, z0}, {x0, t, z0}, {x0, t, z1}, {-1, 0, 0}, side);
        maker::quad(range, {x0, 0, z1}, {x1, 0, z1}, {x1, t, z1}, {x0, t, z1}, {0, 0, 1}, side);
        maker::quad(range, {x1, 0, z0}, {x0, 0, z0}, {x0, t, z0}, {x1, t, z0}, {0, 0, -1}, side);
        // the rest: a bench at the front edge, clear of the shooter's lane
        maker::quad(range, {x1 - 20, t + 90, z0 + 10}, {x1 - 20, t + 90, z0 + 50}, {x1, t + 90, z0 + 50},
                    {x1, t + 90, z0 + 10}, {0, 1, 0}, rest);
        // The dividers lie 150 to either side of z -1000, the middle of the backstop below. They
        // begin 50 beyond the deck and end 40 short of the backstop.
        for (float lz : {-1150.0f, -850.0f})
            maker::floor(range, x1 + 50, lz - 4, kBackstopX - 40, lz + 4, 1.5f, m.material("linea.bmp"), 8);
        maker::quad(range, {kBackstopX, 0, -1400}, {kBackstopX, 0, -600}, {kBackstopX, 450, -600},
                    {kBackstopX, 450, -1400}, {-1, 0, 0}, side, 2);
    }
    if (s.k == kind::skeet) skeet_range(m);
    // the video board on the near wall, facing in
    o3d::Object& board = m.object("VIDEO");
    // Under a roof the board ends 100 below the ceiling, for example 700 to 1300 in the pool.
    // Outdoors it starts at 300, above the 250 high fence.
    const float bw = 800, bh = 600, bx = (e.x0 + e.x1) / 2, by = e.roof ? e.height - 700 : 300;
    // The corners start at the top, so the first row of the picture lies along the board's upper
    // edge. The board hangs 20 in front of the wall.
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
        // Sections count from 1, so the first spot becomes TV_CAM1.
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
                // Each lamp is a disc of radius 11 around the middle of its own 32 pixel square;
                // comparing squares avoids a root.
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
    // Five rows of every eight carry the stand's full colour and the other three stay at 80
    // percent, which reads as rows of seats.
    kit::Image24 stand(64, 64, shade(s.stand, 80));
    for (int y = 0; y < 64; y += 8) stand.fill_rect(0, y + 2, 64, 5, s.stand);
    // These pictures are returned for each kind, including the pool's when the venue has no water.
    // Only the names added further down depend on the kind.
    std::vector<texture> list = {
        {"suelo.bmp", tiled(s.floor, shade(s.floor, 85), 16)},
        {"muro.bmp", tiled(s.wall, shade(s.wall, 75), 32)},
        {"grada.bmp", stand},
        {"techo.bmp", tiled(s.roof, shade(s.roof, 70), 16)},
        {"agua.bmp", water},
        {"$agua.bmp", water},
        {"azulejo.bmp", tiled(0xD8ECF4, 0xA8C8D8, 16)},
        {"corchera.bmp", rope_picture(0xD02020)},
        {"corcheraz.bmp", rope_picture(0x2040D0)},
        {"placa.bmp", pad_picture()},
        {"asa.bmp", kit::Image24(8, 8, 0x909098)},
        {"banderin.bmp", flags_picture()},
        {"poyete1.bmp", block_picture(1)}, {"poyete2.bmp", block_picture(2)}, {"poyete3.bmp", block_picture(3)},
        {"poyete4.bmp", block_picture(4)}, {"poyete5.bmp", block_picture(5)}, {"poyete6.bmp", block_picture(6)},
        {"poyete7.bmp", block_picture(7)}, {"poyete8.bmp", block_picture(8)},
        {"valla.bmp", fence},
        {"#sombra.bmp", kit::Image24(16, 16, 0x202020)},
        {"marcp.bmp", stadium::board_picture(s.frame)},
        {"cielo.bmp", tiled(0x6A9AD8, 0x7AAAE0, 32)},
    };
    // tarima.bmp and linea.bmp get different pictures by kind, so they are added in the branches.
    // A style has one kind, which keeps each name in the list once.
    if (s.k == kind::lifting) {
        list.push_back({"escena.bmp", tiled(0x3A3A48, 0x30303C, 32)});
        list.push_back({"tarima.bmp", tiled(0xB08850, 0x987040, 8)});
        list.push_back({"goma.bmp", tiled(0x202024, 0x2A2A30, 16)});
        list.push_back({"jueces.bmp", judges_lights()});
    }
    // Dark, to stand out on the pale tiles; archery and shooting use a nearly white picture under
    // the same name.
    if (s.k == kind::pool) list.push_back({"linea.bmp", kit::Image24(8, 8, 0x1A2A60)});  // the lane lines
    if (s.k == kind::archery) {
        list.push_back({"linea.bmp", kit::Image24(8, 8, 0xF8F8F8)});
        list.push_back({"dianaar.bmp", archery_face()});
        list.push_back({"paja.bmp", tiled(0xC8A858, 0xA88838, 8)});
    }
    if (s.k == kind::skeet) {
        list.push_back({"tarima.bmp", tiled(0x8A6A48, 0x6A5038, 8)});
        list.push_back({"caseta.bmp", tiled(0xF0F0EC, 0xD8D8D0, 16)});
        list.push_back({"tejado.bmp", tiled(0x3A3030, 0x2A2424, 8)});
        list.push_back({"ventana.bmp", kit::Image24(8, 8, 0x141414)});
    }
    if (s.k == kind::shooting) {
        list.push_back({"linea.bmp", kit::Image24(8, 8, 0xF8F8F8)});
        list.push_back({"tarima.bmp", tiled(0x8A6A48, 0x6A5038, 8)});
    }
    return list;
}

}  // namespace hall
