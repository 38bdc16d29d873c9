/*
 * Builds the models, pictures and animation clips of the award ceremonies: podiums, a dial with
 * its needle, photographers and the athletes' reactions. The static props are made by appending
 * vertices and triangles to an object through a small builder, and their pictures are painted to
 * match the texture coordinates given there. The clips come from functions that compute a body
 * pose from the frame number alone, so frames can be evaluated in any order. Within a pose the
 * order of steps matters, since some helpers assign joint angles and others add to them. The
 * podium clips and the podium model share their block heights, and the photographers' clip and
 * model must list their objects in the same order.
 */
#include "tools/kit/ceremony_props.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "tools/kit/athlete.h"
#include "tools/kit/o3d_writer.h"

namespace props {

namespace {

constexpr float kPi = 3.14159265358979f;

struct uv_rect {
    float u0, v0, u1, v1;
};

// Appends geometry to the object it refers to, which must outlive it and must not move while the
// builder is in use. Vertex indexes are positions in that object's list, so one builder can add
// several shapes in turn.
struct builder {
    o3d::Object& o;

    int vertex(float x, float y, float z, float nx, float ny, float nz, float u, float v) {
        o3d::Vertex vx;
        vx.x = x, vx.y = y, vx.z = z;
        kit::set_normal(vx, nx, ny, nz);
        vx.u = u, vx.v = v;
        o.vertices.push_back(vx);
        return static_cast<int>(o.vertices.size()) - 1;
    }
    // Seen from outside, the computed normal points into the solid (towards
    // the reference point), as the athlete's faces do.
    void tri(int a, int b, int c, int material, float rx, float ry, float rz) {
        kit::add_inward_triangle(o, a, b, c, material, rx, ry, rz);
    }
    // A box; `front` (0 -z, 1 -x) gets uv `face`, the others `plain`.
    void box(float x0, float x1, float y0, float y1, float z0, float z1, int material, int front, uv_rect face,
             uv_rect plain) {
        // The centre lies inside the solid, so it serves as the reference point for the triangles
        // of all six sides.
        const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, cz = (z0 + z1) / 2;
        struct side {
            float n[3];
        };
        // Each side gets its own four vertices, 24 for the box, because neighbouring sides need
        // different normals and texture coordinates at a shared corner.
        const side sides[6] = {{{0, 0, -1}}, {{0, 0, 1}}, {{-1, 0, 0}}, {{1, 0, 0}}, {{0, 1, 0}}, {{0, -1, 0}}};
        for (int s = 0; s < 6; ++s) {
            const float* n = sides[s].n;
            const uv_rect r = (front == 0 && s == 0) || (front == 1 && s == 2) ? face : plain;
            float p[4][3];
            for (int k = 0; k < 4; ++k) {
                // Bit 0 of k picks the horizontal end and bit 1 the vertical one, with b = 0 at
                // the top, so the top of a side takes v0. On the top and bottom sides b runs along
                // z instead.
                const int a = k & 1, b = k >> 1;
                if (n[2] != 0) p[k][0] = a ? x1 : x0, p[k][1] = b ? y0 : y1, p[k][2] = n[2] < 0 ? z0 : z1;
                if (n[0] != 0) p[k][2] = a ? z1 : z0, p[k][1] = b ? y0 : y1, p[k][0] = n[0] < 0 ? x0 : x1;
                if (n[1] != 0) p[k][0] = a ? x1 : x0, p[k][2] = b ? z0 : z1, p[k][1] = n[1] > 0 ? y1 : y0;
            }
            int v[4];
            for (int k = 0; k < 4; ++k)
                v[k] = vertex(p[k][0], p[k][1], p[k][2], n[0], n[1], n[2], (k & 1) ? r.u1 : r.u0, (k >> 1) ? r.v1 : r.v0);
            // The four corners are in Z order, so the side splits along the diagonal from corner 1
            // to corner 2.
            tri(v[0], v[1], v[2], material, cx, cy, cz);
            tri(v[1], v[3], v[2], material, cx, cy, cz);
        }
    }
};

// The start of each static prop: one named object with a single key and no geometry. The caller
// adds the vertices and triangles and then calls fit_box, once the shape is complete.
o3d::File single_object(const char* name, std::vector<o3d::Material> materials) {
    o3d::File f;
    f.key_count = 1;
    f.materials = std::move(materials);
    o3d::Object o;
    o.name = name;
    o.keys.resize(1);
    f.objects.push_back(std::move(o));
    return f;
}

// 3x5 digits, one bit per cell, rows top to bottom.
const uint16_t kDigits[10] = {0x7B6F, 0x2492, 0x73E7, 0x73CF, 0x5BC9, 0x79CF, 0x79EF, 0x7249, 0x7BEF, 0x7BCF};

// Bit 14 is the top left cell and bit 0 the bottom right one; each set bit becomes a square of
// `cell` pixels. d must be 0..9, as it indexes the table unchecked.
void digit(kit::Image24& p, int d, int x, int y, int cell, uint32_t rgb) {
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 3; ++col)
            if (kDigits[d] >> (14 - row * 3 - col) & 1) p.fill_rect(x + col * cell, y + row * cell, cell, cell, rgb);
}

// Eases from 0 to 1 with no speed at either end. The clamp lets callers pass times before the
// start or after the end of a movement: (f - 10) / 20 holds 0 up to frame 10 and 1 from frame 30.
float smooth(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

using athlete::body_pose;
using J = athlete::joint;

// Arms hanging, slight outward angle.
void relaxed(body_pose& p) {
    p.j[J::BRAZOD].z = -0.1f;
    p.j[J::BRAZOI].z = 0.1f;
    p.j[J::ANTEBRAZOD].x = p.j[J::ANTEBRAZOI].x = 0.2f;
}

// Both arms raised high, with a wave of `wave` radians.
void arms_up(body_pose& p, float amount, float wave) {
    // The sides mirror each other, so the raise has opposite signs, but the wave is added with the
    // same sign to both and makes the arms sway together to one side. At amount 1 the upper arms
    // stand at -2.7 and 2.7 radians, short of straight up (about 3.14).
    p.j[J::BRAZOD].z = -0.1f - 2.6f * amount + wave;
    p.j[J::BRAZOI].z = 0.1f + 2.6f * amount + wave;
    p.j[J::ANTEBRAZOD].z = -0.3f * amount;
    p.j[J::ANTEBRAZOI].z = 0.3f * amount;
}

// A walk step of phase ph (legs and arms swinging).
void walk_legs(body_pose& p, float ph, float amount) {
    // These are assignments, so they replace any earlier x swing of the thighs, shins and upper
    // arms; additions such as bend_knees must come afterwards. Each arm swings against the leg of
    // its own side.
    p.j[J::MUSLOD].x = 0.45f * std::sin(ph) * amount;
    p.j[J::MUSLOI].x = -0.45f * std::sin(ph) * amount;
    // A knee bends only while its thigh is swung back; the max keeps it from bending the wrong way
    // in the other half of the step.
    p.j[J::PANTORRILLAD].x = -0.5f * std::max(0.0f, -std::sin(ph)) * amount;
    p.j[J::PANTORRILLAI].x = -0.5f * std::max(0.0f, std::sin(ph)) * amount;
    p.j[J::BRAZOD].x = -0.35f * std::sin(ph) * amount;
    p.j[J::BRAZOI].x = 0.35f * std::sin(ph) * amount;
}

// A jump of height h (cm) over [t0, t0 + d) frames.
float hop(int f, int t0, int d, float h) {
    if (f < t0 || f >= t0 + d) return 0;
    const float t = static_cast<float>(f - t0) / static_cast<float>(d);
    return 4 * h * t * (1 - t);
}

// The crouch of a jump's take-off and landing (legs bent).
void bend_knees(body_pose& p, float amount) {
    p.j[J::MUSLOD].x += 0.9f * amount;
    p.j[J::MUSLOI].x += 0.9f * amount;
    p.j[J::PANTORRILLAD].x -= 1.6f * amount;
    p.j[J::PANTORRILLAI].x -= 1.6f * amount;
    p.j[J::TALOND].x += 0.7f * amount;
    p.j[J::TALONI].x += 0.7f * amount;
    p.root_y -= 30 * amount;
}

// Arms go up over the first 15 frames and then sway, while three jumps are laid over them. The
// variant changes the sway's period, the first two jump times and the height, so that winners
// shown together don't move in step.
body_pose won_pose(int f, int variant) {
    body_pose p;
    relaxed(p);
    const float period = 44.0f + 6.0f * static_cast<float>(variant);
    const float up = smooth(static_cast<float>(f) / 15.0f);
    const float wave = 0.25f * std::sin(static_cast<float>(f) * 2 * kPi / period);
    arms_up(p, up, wave);
    // jumps at their own rhythm, a fist pump between them
    const int jumps[3] = {20 + 4 * variant, 70 + 6 * variant, 115};
    for (int t0 : jumps) {
        const float h = hop(f, t0, 16, 28 + 4 * static_cast<float>(variant));
        p.root_y += h;
        // The five frames before take-off sink gradually into the crouch, from 0 at t0 - 5 to 0.4
        // at t0 - 1.
        if (f >= t0 - 5 && f < t0) bend_knees(p, static_cast<float>(f - t0 + 5) / 5.0f * 0.5f);
    }
    // Overrides the right arm that arms_up has set, so it must come after that call. The half sine
    // rises from 0 and returns to it over the 17 frames.
    if (f > 95 && f < 112) {
        const float t = std::sin(static_cast<float>(f - 95) / 17.0f * kPi);
        p.j[J::BRAZOD].z = -0.4f - 2.2f * t;
        p.j[J::BRAZOD].x = -0.8f * t;
        p.j[J::ANTEBRAZOD].x = 1.8f * t;
    }
    p.j[J::CABEZA].x = 0.25f * up;  // looking up
    return p;
}

// The head drops and the hands settle within 25 frames; after that only slow sines move the head
// and turn the body. The variant alters the head's rate and the turn's phase, so two losers
// differ.
body_pose lost_pose(int f, int variant) {
    body_pose p;
    relaxed(p);
    const float a = smooth(static_cast<float>(f) / 25.0f);
    p.j[J::CABEZA].x = -0.55f * a - 0.08f * std::sin(static_cast<float>(f) * 0.07f * (1 + 0.2f * static_cast<float>(variant)));
    p.j[J::TORSO].x = -0.12f * a;
    // hands on the hips: elbows out, forearms folded in
    p.j[J::BRAZOD].z = -0.1f - 0.6f * a;
    p.j[J::BRAZOI].z = 0.1f + 0.6f * a;
    p.j[J::ANTEBRAZOD].z = 1.5f * a;
    p.j[J::ANTEBRAZOI].z = -1.5f * a;
    p.j[J::BASE].y = 0.3f * std::sin(static_cast<float>(f) * 0.03f + static_cast<float>(variant));
    return p;
}

body_pose lost2_pose(int f, int frames, int variant) {
    body_pose p;
    relaxed(p);
    // down into a crouch, hands on the head, then a slow rise
    const float down = smooth(static_cast<float>(f) / 30.0f);
    // Rising starts at half the clip and ends 20 frames before its end: with 120 frames, from 60
    // to 100. The clip must have at least 42 frames, as the divisor has to be positive.
    const float rise = smooth(static_cast<float>(f - frames / 2) / static_cast<float>(frames / 2 - 20));
    const float c = down * (1 - rise);
    bend_knees(p, 1.1f * c);
    p.root_y -= 10 * c;
    p.j[J::TORSO].x = -0.5f * c;
    p.j[J::CABEZA].x = -0.4f * c;
    // The hands go up over frames 10 to 30 and come down between frames - 60 and frames - 20, so
    // for an even length they finish together with the rise.
    const float hands = smooth(static_cast<float>(f - 10) / 20.0f) * (1 - smooth(static_cast<float>(f - frames + 60) / 40.0f));
    p.j[J::BRAZOD].z = -0.1f - 2.3f * hands;
    p.j[J::BRAZOI].z = 0.1f + 2.3f * hands;
    p.j[J::ANTEBRAZOD].z = -2.2f * hands;
    p.j[J::ANTEBRAZOI].z = 2.2f * hands;
    p.j[J::BASE].y = 0.2f * std::sin(static_cast<float>(f) * 0.02f + static_cast<float>(variant));
    return p;
}

// In the pool after the touch: upright, treading water with the shoulders
// at the surface (y 270 over the pool's floor at 0).
constexpr float kWaterLine = 270.0f, kShoulderAboveRoot = 51.0f;

// Assigns the root height outright (219 plus or minus 3, instead of the standing height), so
// changes such as the loser's sinking must be applied after it. The leg turns are added.
void tread_water(body_pose& p, int f) {
    const float t = static_cast<float>(f);
    p.root_y = kWaterLine - kShoulderAboveRoot + 3.0f * std::sin(t * 0.18f);
    // the legs kick in turn under the water
    p.j[J::MUSLOD].x += 0.35f + 0.25f * std::sin(t * 0.3f);
    p.j[J::MUSLOI].x += 0.35f - 0.25f * std::sin(t * 0.3f);
    p.j[J::PANTORRILLAD].x -= 0.6f + 0.3f * std::sin(t * 0.3f + 1.0f);
    p.j[J::PANTORRILLAI].x -= 0.6f - 0.3f * std::sin(t * 0.3f + 1.0f);
}

// The winner punches the air with the right fist and slaps the water with
// the left hand.
body_pose won_in_water_pose(int f) {
    body_pose p;
    relaxed(p);
    tread_water(p, f);
    const float t = static_cast<float>(f);
    // Negative halves of the sine are cut off, so the fist is up for 12 frames and rests for the
    // next 12.
    const float punch = std::max(0.0f, std::sin(t * 2 * kPi / 24.0f));
    p.j[J::BRAZOD].z = -0.3f - 2.4f * punch;
    p.j[J::ANTEBRAZOD].z = -0.3f * punch;
    const float slap = std::sin(t * 2 * kPi / 16.0f);
    p.j[J::BRAZOI].z = 1.3f + 0.4f * slap;  // out to the side, at the surface
    p.j[J::ANTEBRAZOI].x = 0.3f + 0.3f * slap;
    p.j[J::CABEZA].x = 0.3f * smooth(t / 10.0f);
    return p;
}

// The loser puts his hands on his head and sinks slowly to the chin.
body_pose lost_in_water_pose(int f, int frames) {
    body_pose p;
    relaxed(p);
    tread_water(p, f);
    const float t = static_cast<float>(f);
    // The sinking ends 40 frames before the clip does, at frame 80 of 120. Clips of 40 frames or
    // fewer spread it over their whole length, which keeps the divisor positive.
    p.root_y -= 12.0f * smooth(t / static_cast<float>(frames > 40 ? frames - 40 : frames));
    const float hands = smooth((t - 5) / 20.0f);
    p.j[J::BRAZOD].z = -0.1f - 2.3f * hands;
    p.j[J::BRAZOI].z = 0.1f + 2.3f * hands;
    p.j[J::ANTEBRAZOD].z = -2.2f * hands;
    p.j[J::ANTEBRAZOI].z = 2.2f * hands;
    p.j[J::CABEZA].x = -0.3f * hands;
    return p;
}

}  // namespace

// ---------------------------------------------------------------- podiums

float block_height(podium_kind kind, int place) {
    // Heights by place, the winner first. Both the podium model and podium_clip read them here, so
    // the feet stay on the blocks when a height changes.
    static const float athletics[3] = {60, 40, 25}, row[3] = {50, 35, 20};
    const int i = place < 0 ? 0 : place > 2 ? 2 : place;
    return kind == podium_kind::athletics ? athletics[i] : row[i];
}

// The vertices are placed at (x, y, z) themselves, with y as the ground under the blocks.
// Athletics sets the blocks along x with the numbers towards -z; the other kind sets them along z
// with the numbers towards -x.
o3d::File podium(podium_kind kind, float x, float y, float z) {
    o3d::File f = single_object("PODIO", {{1, 1, 1, "podio.bmp"}});
    o3d::Object& o = f.objects[0];
    builder b{o};
    const uv_rect plain = {0.55f, 0.55f, 0.95f, 0.95f};
    // Quarters of podium_texture, where place q + 1 is painted; `plain` falls inside the fourth
    // quarter, which has no number.
    const uv_rect number[3] = {{0.0f, 0.0f, 0.5f, 0.5f}, {0.5f, 0.0f, 1.0f, 0.5f}, {0.0f, 0.5f, 0.5f, 1.0f}};
    for (int place = 0; place < 3; ++place) {
        const float h = block_height(kind, place);
        if (kind == podium_kind::athletics) {
            const float cx = place == 0 ? 0.0f : place == 1 ? -75.0f : 70.0f;
            const float cz = place == 0 ? 0.0f : -50.0f;
            const float hw = place == 0 ? 40.0f : 35.0f;
            b.box(x + cx - hw, x + cx + hw, y, y + h, z + cz - 35, z + cz + 35, 0, 0, number[place], plain);
        } else {
            const float cz = place == 0 ? 0.0f : place == 1 ? -75.0f : 75.0f;
            b.box(x - 35, x + 35, y, y + h, z + cz - 37, z + cz + 37, 0, 1, number[place], plain);
        }
    }
    kit::fit_box(o);
    return f;
}

kit::Image24 podium_texture() {
    kit::Image24 p(64, 64, 0xF0F0EC);
    const uint32_t fields[3] = {0xE8C040, 0xC8C8D0, 0xC08050};
    // The quarter's column is bit 0 of q and its row bit 1. The one-pixel margin leaves the pale
    // ground as a frame round each field, and the 12 by 20 pixel digit is centred in its 32
    // pixels.
    for (int q = 0; q < 3; ++q) {
        const int x0 = (q & 1) * 32, y0 = (q >> 1) * 32;
        p.fill_rect(x0 + 1, y0 + 1, 30, 30, fields[q]);
        digit(p, q + 1, x0 + 10, y0 + 6, 4, 0x182040);
    }
    p.fill_rect(32, 32, 32, 32, 0xF4F4F0);
    return p;
}

// ---------------------------------------------------------------- dial

float dial_angle(float x, float z) { return std::atan2(x, -z); }

o3d::File dial() {
    o3d::File f = single_object("RADAR", {{1, 1, 1, "radar.bmp"}});
    o3d::Object& o = f.objects[0];
    builder b{o};
    const int sides = 48;
    const float r = kDialRadius;
    const int centre = b.vertex(0, 0, 0, 0, 1, 0, 0.5f, 0.5f);
    int first = -1;
    // The rim has 49 vertices for 48 sides: the last repeats the first, so the triangle loop can
    // use k + 1 without wrapping round.
    for (int k = 0; k <= sides; ++k) {
        const float a = 2 * kPi * static_cast<float>(k) / sides;
        const float x = r * std::sin(a), z = -r * std::cos(a);
        // Maps x and z straight onto the picture with -z at its top. dial_texture inverts the same
        // mapping, so the two must change together or the coloured sector no longer agrees with
        // dial_angle.
        const int v = b.vertex(x, 0, z, 0, 1, 0, 0.5f + x / (2 * r), 0.5f + z / (2 * r));
        if (k == 0) first = v;
    }
    // faces seen from above: the solid is below
    for (int k = 0; k < sides; ++k) b.tri(centre, first + k, first + k + 1, 0, 0, -10, 0);
    kit::fit_box(o);
    return f;
}

kit::Image24 dial_texture() {
    const int n = 64;
    kit::Image24 p(n, n, 0x303030);
    for (int py = 0; py < n; ++py)
        for (int px = 0; px < n; ++px) {
            // The half takes the middle of the pixel, and the scale turns it into model units, so
            // that distances and angles are those of the dial's mesh.
            const float x = ((static_cast<float>(px) + 0.5f) / n - 0.5f) * 2 * kDialRadius;
            const float z = ((static_cast<float>(py) + 0.5f) / n - 0.5f) * 2 * kDialRadius;
            const float d = std::sqrt(x * x + z * z);
            const float a = dial_angle(x, z);
            uint32_t c = a >= kGreenFrom && a <= kGreenTo ? 0x20C040 : 0xD02020;
            if (d > 0.86f * kDialRadius) {
                // white ticks every 30 degrees on the rim
                const float step = kPi / 6;
                const float rem = std::fabs(std::remainder(a, step));
                // rem is the angle to the nearest tick; times d it becomes a length along the arc,
                // so ticks are about 2.4 units wide whatever the radius.
                c = rem * d < 1.2f ? 0xF8F8F8 : 0x202020;
            }
            p.set(px, py, c);
        }
    return p;
}

o3d::File needle() {
    o3d::File f = single_object("AGUJA", {{1, 1, 1, "radarm.bmp"}});
    o3d::Object& o = f.objects[0];
    builder b{o};
    // Raised 1.5 above the dial's plane, so the two surfaces don't coincide and flicker. w is half
    // the shaft's width, and the needle stops at 0.92 of the radius, over the rim.
    const float y = 1.5f, w = 1.2f, len = 0.92f * kDialRadius;
    // the shaft and the head, pointing along -z
    const int a = b.vertex(-w, y, 0, 0, 1, 0, 0.1f, 0.9f), c = b.vertex(w, y, 0, 0, 1, 0, 0.9f, 0.9f);
    const int d = b.vertex(-w, y, -len * 0.75f, 0, 1, 0, 0.1f, 0.3f), e = b.vertex(w, y, -len * 0.75f, 0, 1, 0, 0.9f, 0.3f);
    // As on the dial, the reference point lies below, which makes the faces visible from above.
    b.tri(a, c, d, 0, 0, y - 10, 0);
    b.tri(c, e, d, 0, 0, y - 10, 0);
    const int h0 = b.vertex(-3.5f * w, y, -len * 0.75f, 0, 1, 0, 0.0f, 0.3f);
    const int h1 = b.vertex(3.5f * w, y, -len * 0.75f, 0, 1, 0, 1.0f, 0.3f);
    const int tip = b.vertex(0, y, -len, 0, 1, 0, 0.5f, 0.0f);
    b.tri(h0, h1, tip, 0, 0, y - 10, 0);
    kit::fit_box(o);
    return f;
}

kit::Image24 needle_texture() { return kit::Image24(8, 8, 0xFFF060); }

// ---------------------------------------------------------------- photographers

namespace {

// Offsets of the photographers from the athlete (the ceremony's table).
const float kPhotoOffset[4][2] = {{-123.9f, 191.7f}, {82.8f, 212.8f}, {-34.0f, 233.2f}, {-189.4f, 151.7f}};
// Flash periods in frames, indexed like the tables beside it by the photographer's number less
// one. They share no common factor, so the flashes rarely coincide.
const int kPhotoPeriod[4] = {37, 53, 29, 61};
const bool kCrouching[4] = {true, false, true, false};

}  // namespace

bool flash_on(int number, int frame) {
    const int n = (number < 1 ? 1 : number > 4 ? 4 : number) - 1;
    if (frame < 20) return false;
    return (frame + n * 7) % kPhotoPeriod[n] < 3;
}

// An athlete model with two more objects, the camera in the right hand and the flash on the
// camera. Both use material 1, and the material list is replaced as a whole.
o3d::File photographer(int number) {
    o3d::File f = athlete::model(2);
    char skin[16];
    std::snprintf(skin, sizeof skin, "fotog%d.bmp", number);
    f.materials = {{1, 1, 1, skin}, {1, 1, 1, "camara.bmp"}};
    const int hand = athlete::index_of("MANOD");
    o3d::Object cam;
    cam.name = "CAMARA";
    builder bc{cam};
    const uv_rect body = {0.05f, 0.05f, 0.45f, 0.45f}, lens = {0.55f, 0.05f, 0.95f, 0.45f};
    bc.box(-5, 5, -4, 4, -4, 4, 1, 0, lens, body);
    kit::fit_box(cam);
    o3d::Object flash;
    flash.name = "FLASH";
    builder bf{flash};
    const uv_rect white = {0.55f, 0.55f, 0.95f, 0.95f};
    bf.box(-3, 3, -3, 3, -0.5f, 0.5f, 1, 0, white, white);
    kit::fit_box(flash);
    o3d::Key k;
    k.py = -8;
    cam.keys = {k};
    k.py = 0;
    flash.keys = {k};
    f.objects.push_back(std::move(cam));
    f.objects.push_back(std::move(flash));
    f.parents.push_back(hand);
    // Both objects are in the list by now, so size - 2 is the camera's index. Pushing them in
    // another order would hang the flash on itself.
    f.parents.push_back(static_cast<int32_t>(f.objects.size()) - 2);
    return f;
}

kit::Image24 photographer_texture(int number) {
    static const uint32_t jackets[4] = {0x3A4A5A, 0x6A5030, 0x2A2A2A, 0x405A3A};
    return athlete::skin_texture(jackets[(number < 1 ? 1 : number > 4 ? 4 : number) - 1], 0x30302A);
}

kit::Image24 camera_texture() {
    // The quarters match the rectangles in photographer(): dark body at the top left, lens at the
    // top right, white flash at the bottom right.
    kit::Image24 p(32, 32, 0x181818);
    p.fill_rect(20, 4, 8, 8, 0x506070);  // the lens
    p.fill_rect(16, 16, 16, 16, 0xFFFFFF);  // the flash
    return p;
}

o3d::File photographer_clip(int number, int frames) {
    const int n = (number < 1 ? 1 : number > 4 ? 4 : number) - 1;
    // The angle of the direction back to the athlete, measured like dial_angle. Number 1 stands at
    // (-123.9, 191.7), so it is atan2(123.9, 191.7), about 0.57 radians towards +x.
    const float heading = std::atan2(-kPhotoOffset[n][0], kPhotoOffset[n][1]);
    // One list of keys per object: the skeleton first, then the camera and the flash, the order
    // photographer() uses.
    std::vector<std::vector<o3d::Key>> keys(athlete::names().size() + 2);
    const int hand = athlete::index_of("MANOD");
    for (int f = 0; f < frames; ++f) {
        body_pose p;
        relaxed(p);
        p.j[J::BASE].y = heading;
        if (kCrouching[n]) {
            bend_knees(p, 1.0f);
            p.j[J::TORSO].x = -0.3f;
        }
        // the camera up to the eye; it dips a little between pictures
        const float raise = smooth(static_cast<float>(f) / 18.0f) * (0.92f + 0.08f * std::cos(static_cast<float>(f) * 2 * kPi / kPhotoPeriod[n]));
        p.j[J::BRAZOD].x = 1.3f * raise;
        p.j[J::ANTEBRAZOD].x = 1.1f * raise;
        p.j[J::BRAZOI].x = 1.0f * raise;
        p.j[J::BRAZOI].z = -0.3f * raise;
        p.j[J::ANTEBRAZOI].x = 1.3f * raise;
        std::vector<o3d::Key> k = athlete::pose_keys(p);
        for (size_t i = 0; i < k.size(); ++i) keys[i].push_back(k[i]);
        // Rotations in the keys are absolute, so the camera has to copy the hand's to turn with
        // it; only the position is relative to the parent and is set anew.
        o3d::Key cam = k[static_cast<size_t>(hand)];
        cam.px = 0, cam.py = -8, cam.pz = 0;
        keys[k.size()].push_back(cam);
        o3d::Key fl = cam;
        fl.px = 0, fl.py = 0, fl.pz = 0;
        // At rest the flash sits at the camera's centre, hidden inside the larger box. When lit it
        // moves up and forwards to show above the front.
        if (flash_on(number, f)) fl.py = 6, fl.pz = -4;
        keys[k.size() + 1].push_back(fl);
    }
    std::vector<std::string> names = athlete::names();
    names.push_back("CAMARA");
    names.push_back("FLASH");
    std::vector<int32_t> parents = athlete::parents();
    parents.push_back(hand);
    parents.push_back(static_cast<int32_t>(names.size()) - 2);
    return kit::make_animation(names, parents, keys);
}

// ---------------------------------------------------------------- clips

o3d::File reaction(int kind, int variant, int frames) {
    // Kinds 0 and 1 are the winner and the loser on land, 3 and 4 the same in the pool; any other
    // kind gives the crouching loser. The lambda captures by value, so it doesn't depend on this
    // call's arguments staying alive.
    return athlete::make_clip(frames, [kind, variant, frames](int f) {
        if (kind == 3) return won_in_water_pose(f);
        if (kind == 4) return lost_in_water_pose(f, frames);
        if (kind == 0) return won_pose(f, variant);
        if (kind == 1) return lost_pose(f, variant);
        return lost2_pose(f, frames, variant);
    });
}

o3d::File record_celebration(int frames) {
    return athlete::make_clip(frames, [](int f) {
        body_pose p;
        relaxed(p);
        const float t = static_cast<float>(f);
        // arms up, then a wave to the crowd all round, a jump, arms up again
        const float up = smooth(t / 20.0f) * (1 - smooth((t - 150) / 20.0f)) + smooth((t - 330) / 20.0f);
        arms_up(p, std::min(up, 1.0f), 0.2f * std::sin(t * 0.2f));
        // Replaces the right arm's angles from arms_up for 180 frames. The body's turn makes one
        // full sine in that time, so it is 0 at both ends and the body doesn't jerk round.
        if (f >= 150 && f < 330) {
            const float w = std::sin((t - 150) * 0.25f);
            p.j[J::BRAZOD].z = -2.4f + 0.35f * w;
            p.j[J::ANTEBRAZOD].z = -0.4f + 0.4f * w;
            p.j[J::BASE].y = 0.9f * std::sin((t - 150) / 180.0f * 2 * kPi);
        }
        for (int t0 : {60, 100, 280, 380}) {
            p.root_y += hop(f, t0, 18, 32);
            if (f >= t0 - 5 && f < t0) bend_knees(p, static_cast<float>(f - t0 + 5) / 10.0f);
        }
        p.j[J::CABEZA].x = 0.2f * std::min(up, 1.0f);
        return p;
    });
}

o3d::File podium_clip(podium_kind kind, int place, int frames) {
    return athlete::make_clip(frames, [kind, place](int f) {
        body_pose p;
        relaxed(p);
        const float t = static_cast<float>(f);
        const float h = block_height(kind, place);
        const int walk_frames = 50;
        if (kind == podium_kind::athletics) {
            if (place == 0) {
                // one step up onto the top block
                const float s = smooth((t - 10) / 25.0f);
                p.root_y += h * s;
                // Half a cycle, so the legs make a single step and are back together when the walk
                // stops.
                if (f >= 10 && f < 35) walk_legs(p, (t - 10) / 25.0f * kPi, 1.0f);
            } else {
                // walks on from behind the block by root steps, rising onto it
                if (f < walk_frames) {
                    // A step per frame, not a position: 50 frames of -1 bring the athlete 50 cm
                    // forward, the z of the side blocks' centres in podium(). Two walk cycles fit
                    // in that time, so the legs end together.
                    p.root_z = -1.0f;
                    walk_legs(p, t * 2 * kPi / 25.0f, 1.0f);
                }
                p.root_y += h * smooth((t - 20) / 25.0f);
            }
        } else {
            // Here the root's z is a constant offset, the centre of the athlete's block in
            // podium(), and he stands at full height from the first frame.
            p.root_z = place == 0 ? 0.0f : place == 1 ? -75.0f : 75.0f;
            p.root_y += h;
            p.j[J::BASE].y = -kPi / 2;  // facing -x
        }
        // then a celebration and a wave, the winner's arms highest
        if (f > 60) {
            const float up = smooth((t - 60) / 20.0f);
            const float wave = 0.35f * std::sin((t - 60) * (0.12f + 0.02f * static_cast<float>(place)));
            if (place == 0) {
                arms_up(p, up, wave * 0.5f);
            } else {
                p.j[J::BRAZOD].z = -0.1f - 2.2f * up + wave;
                p.j[J::ANTEBRAZOD].z = -0.5f * up;
            }
            p.j[J::CABEZA].y = 0.3f * std::sin((t - 60) * 0.02f);
        }
        return p;
    });
}

}  // namespace props
