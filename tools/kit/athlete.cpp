/*
 * Builds a jointed athlete entirely from code: a body of prisms at four levels of detail, its
 * textures, and the clips that move it. One bone table fixes the order shared by poses, keys,
 * names and model objects. A clip asks a function for the pose of each frame, often blended from
 * stances, and pose_keys appends one key per bone before kit::make_animation packs the lists.
 * Angles are in radians and forward is -z. The root's x and z hold the step of a single frame,
 * while its height is absolute.
 */
#include "tools/kit/athlete.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <utility>

#include "engine/scene/math3d.h"
#include "tools/kit/o3d_writer.h"

namespace athlete {

namespace {

constexpr float kPi = 3.14159265358979f;

// 3x3 rotations for row vectors (p' = p x M), row-major.
struct mat3 {
    float m[9];
};

mat3 identity() { return {{1, 0, 0, 0, 1, 0, 0, 0, 1}}; }

// Because points are row vectors, the product applies a first and b second. A bone's absolute
// rotation is therefore mul(local, parent), with the parent on the right; swapping the arguments
// would turn the joint about the wrong axes.
mat3 mul(const mat3& a, const mat3& b) {
    mat3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i * 3 + j] = a.m[i * 3] * b.m[j] + a.m[i * 3 + 1] * b.m[3 + j] + a.m[i * 3 + 2] * b.m[6 + j];
    return r;
}

// Positive angles swing a limb that hangs down (along -y) forwards, to -z.
mat3 rot_x(float a) {
    const float c = std::cos(a), s = std::sin(a);
    return {{1, 0, 0, 0, c, s, 0, -s, c}};
}
// About the vertical axis, as the model's heading turns it.
mat3 rot_y(float a) {
    const float c = std::cos(a), s = std::sin(a);
    return {{c, 0, s, 0, 1, 0, -s, 0, c}};
}
// Positive angles swing a hanging limb towards +x.
mat3 rot_z(float a) {
    const float c = std::cos(a), s = std::sin(a);
    return {{c, s, 0, -s, c, 0, 0, 0, 1}};
}

// The quaternion whose matrix, by the engine's quat_to_mat, is m.
void to_quat(const mat3& r, o3d::Key& k) {
    const float* m = r.m;
    // The branch picks a component big enough to divide by. With a positive trace, w is above 0.5;
    // otherwise w squared is at most 1/4, so the largest of x, y and z is at least 0.5. A half
    // turn about x has trace -1 and w = 0, and takes the x branch, where x = 1.
    const float trace = m[0] + m[4] + m[8];
    float x, y, z, w;
    if (trace > 0) {
        // For rot_x(a) the trace is 1 + 2 cos a, which gives w = cos(a/2) and x = -sin(a/2). The
        // minus sign comes from the row-vector layout of the matrices above.
        w = std::sqrt(trace + 1) * 0.5f;
        const float f = 0.25f / w;
        x = (m[7] - m[5]) * f;
        y = (m[2] - m[6]) * f;
        z = (m[3] - m[1]) * f;
    } else if (m[0] >= m[4] && m[0] >= m[8]) {
        x = std::sqrt(1 + m[0] - m[4] - m[8]) * 0.5f;
        const float f = 0.25f / x;
        w = (m[7] - m[5]) * f;
        y = (m[1] + m[3]) * f;
        z = (m[2] + m[6]) * f;
    } else if (m[4] >= m[8]) {
        y = std::sqrt(1 - m[0] + m[4] - m[8]) * 0.5f;
        const float f = 0.25f / y;
        w = (m[2] - m[6]) * f;
        x = (m[1] + m[3]) * f;
        z = (m[5] + m[7]) * f;
    } else {
        z = std::sqrt(1 - m[0] - m[4] + m[8]) * 0.5f;
        const float f = 0.25f / z;
        w = (m[3] - m[1]) * f;
        x = (m[2] + m[6]) * f;
        y = (m[5] + m[7]) * f;
    }
    k.qx = x;
    k.qy = y;
    k.qz = z;
    k.qw = w;
}

struct bone {
    const char* name;
    // Row index in kBones, -1 for the root. A parent's row must come before its children's,
    // because pose_keys walks the table once and reads the parent's finished rotation.
    int parent;
    float x, y, z;  // joint position in the parent's frame
};

// Right is -x: the body faces -z.
const bone kBones[] = {
    {"BASE", -1, 0, kHipHeight, 0},
    {"TORSO", 0, 0, 6, 0},
    {"CABEZA", 1, 0, 50, 0},
    {"BRAZOD", 1, -19, 45, 0},
    {"ANTEBRAZOD", 3, 0, -29, 0},
    {"MANOD", 4, 0, -26, 0},
    {"BRAZOI", 1, 19, 45, 0},
    {"ANTEBRAZOI", 6, 0, -29, 0},
    {"MANOI", 7, 0, -26, 0},
    {"MUSLOD", 0, -9, -4, 0},
    {"PANTORRILLAD", 9, 0, -45, 0},
    {"TALOND", 10, 0, -42, 0},
    {"MUSLOI", 0, 9, -4, 0},
    {"PANTORRILLAI", 12, 0, -45, 0},
    {"TALONI", 13, 0, -42, 0},
};
// Loops address the rows by number while poses and build_part use the constants BASE to TALONI, so
// the two orders must agree. Moving or inserting a row also means renumbering the parent column.
constexpr int kBoneCount = sizeof kBones / sizeof kBones[0];


// Regions of the skin picture (u0, v0, u1, v1).
struct region {
    float u0, v0, u1, v1;
};
constexpr region kSkin = {0.03f, 0.03f, 0.47f, 0.47f};
constexpr region kVest = {0.53f, 0.03f, 0.97f, 0.47f};
constexpr region kShorts = {0.03f, 0.53f, 0.47f, 0.97f};
constexpr region kDark = {0.53f, 0.53f, 0.97f, 0.97f};
constexpr region kBib = {0.02f, 0.02f, 0.98f, 0.98f};

// Indices into the materials list that model() fills, so they must follow its order: the skin
// picture first, the bib picture second.
constexpr int kMatSkin = 0, kMatBib = 1;

struct mesh_builder {
    // Borrowed, not owned: the object has to outlive the builder. Faces refer to vertices by
    // index, which stays valid when the vector grows.
    o3d::Object& o;

    // Appends one vertex and returns its index for use in tri. The normal may have any length, as
    // it is scaled to unit length here.
    int vertex(float x, float y, float z, float nx, float ny, float nz, float u, float v) {
        o3d::Vertex vx;
        vx.x = x;
        vx.y = y;
        vx.z = z;
        const float len = std::sqrt(nx * nx + ny * ny + nz * nz);
        // A zero normal has no direction and would divide by zero, so such a vertex keeps the
        // normal it was constructed with.
        if (len > 0) kit::set_normal(vx, nx / len, ny / len, nz / len);
        vx.u = u;
        vx.v = v;
        o.vertices.push_back(vx);
        return static_cast<int>(o.vertices.size()) - 1;
    }

    // A triangle seen from outside: its computed normal must point into the
    // solid, towards ref.
    void tri(int a, int b, int c, int material, float rx, float ry, float rz) {
        kit::add_inward_triangle(o, a, b, c, material, rx, ry, rz);
    }

    // A tapered prism along y from y0 to y1 around (cx, cz), closed at both
    // ends. The angle offset turns a four-sided prism into a box.
    void prism(float y0, float y1, float rx0, float rz0, float rx1, float rz1, float cx, float cz, int sides,
               float angle0, const region& rg, int material = kMatSkin) {
        // Indices start from the current count, so several prisms can be stacked in one object, as
        // the head does with neck, skull and hair.
        const int base = static_cast<int>(o.vertices.size());
        for (int ring = 0; ring < 2; ++ring) {
            const float y = ring ? y1 : y0, rx = ring ? rx1 : rx0, rz = ring ? rz1 : rz0;
            // Each ring has sides + 1 vertices. The last repeats the position of the first but
            // carries u1 instead of u0; sharing one vertex would squeeze the whole picture
            // backwards into the final face.
            for (int k = 0; k <= sides; ++k) {
                const float a = angle0 + 2 * kPi * static_cast<float>(k) / static_cast<float>(sides);
                const float ca = std::cos(a), sa = std::sin(a);
                // (cos/rx, sin/rz) is the outward direction of an ellipse, which differs from the
                // radius direction when rx and rz differ. It ignores the taper, hence the y of 0.
                // Both radii must be non-zero.
                vertex(cx + rx * ca, y, cz + rz * sa, ca / rx, 0, sa / rz,
                       rg.u0 + (rg.u1 - rg.u0) * static_cast<float>(k) / static_cast<float>(sides),
                       ring ? rg.v0 : rg.v1);
            }
        }
        // The midpoint of the axis lies inside the solid, so it can serve as the inward reference
        // for the walls and both caps.
        const float my = (y0 + y1) * 0.5f;
        for (int k = 0; k < sides; ++k) {
            // a and b lie on the y0 ring, c and d straight across on the y1 ring. With 4 sides and
            // base 0 the second ring starts at 5, so the first wall uses 0, 1, 5 and 6.
            const int a = base + k, b = base + k + 1, c = base + sides + 1 + k, d = base + sides + 2 + k;
            tri(a, b, c, material, cx, my, cz);
            tri(b, d, c, material, cx, my, cz);
        }
        for (int cap = 0; cap < 2; ++cap) {
            const float y = cap ? y1 : y0, rx = cap ? rx1 : rx0, rz = cap ? rz1 : rz0;
            // Limbs are built downwards, with y1 below y0, and then the first cap is the upper
            // one. For y0 = 0 and y1 = -29, cap 0 gets -1 * -1 = +1 and cap 1 gets -1, so both
            // normals point out of the solid.
            const float ny = (cap ? 1.0f : -1.0f) * (y1 > y0 ? 1.0f : -1.0f);
            const float cu = (rg.u0 + rg.u1) * 0.5f, cv = (rg.v0 + rg.v1) * 0.5f;
            // Caps get vertices of their own because their normals run along y, unlike those of
            // the walls at the same positions. A prism thus adds 4 * (sides + 1) vertices and 4 *
            // sides triangles: 44 and 40 for ten sides.
            const int centre = vertex(cx, y, cz, 0, ny, 0, cu, cv);
            const int first = static_cast<int>(o.vertices.size());
            for (int k = 0; k < sides; ++k) {
                const float a = angle0 + 2 * kPi * static_cast<float>(k) / static_cast<float>(sides);
                // The 0.2 factor keeps the cap's texture disc near the middle of the region, well
                // within its bounds.
                vertex(cx + rx * std::cos(a), y, cz + rz * std::sin(a), 0, ny, 0,
                       cu + 0.2f * (rg.u1 - rg.u0) * std::cos(a), cv + 0.2f * (rg.v1 - rg.v0) * std::sin(a));
            }
            // A cap ring has no repeated vertex, so the modulo joins the last side back to the
            // first.
            for (int k = 0; k < sides; ++k) tri(centre, first + k, first + (k + 1) % sides, material, cx, my, cz);
        }
    }

    // A flat quad facing -z at depth z (the bib on the chest).
    void front_quad(float x0, float x1, float y0, float y1, float z, const region& rg, int material) {
        const int a = vertex(x0, y0, z, 0, 0, -1, rg.u1, rg.v1);
        const int b = vertex(x1, y0, z, 0, 0, -1, rg.u0, rg.v1);
        const int c = vertex(x0, y1, z, 0, 0, -1, rg.u1, rg.v0);
        const int d = vertex(x1, y1, z, 0, 0, -1, rg.u0, rg.v0);
        // seen from -z: the normal must point to +z
        tri(a, b, c, material, (x0 + x1) / 2, (y0 + y1) / 2, z + 1);
        tri(b, d, c, material, (x0 + x1) / 2, (y0 + y1) / 2, z + 1);
    }
};

// Adds the geometry of one bone in that bone's own frame, with the joint at the origin. A limb's
// length matches the offset of its child in kBones: the upper arm ends at -29, where the forearm's
// joint sits. An id without a case adds nothing.
void build_part(int id, mesh_builder& m, int sides) {
    const float box = kPi / 4;  // four sides at 45 degrees: a box
    // A prism takes the radius to its corners, so half-widths are multiplied by the square root of
    // 2. At 45 degrees, 15 * r2 * cos = 15, which makes the hips 30 wide.
    const float r2 = 1.41421356f;
    switch (id) {
        case BASE:
            m.prism(-8, 8, 15 * r2, 10 * r2, 15 * r2, 10 * r2, 0, 0, 4, box, kShorts);
            break;
        case TORSO:
            m.prism(0, 48, 14, 9, 18, 10.5f, 0, 0, sides, 0, kVest);
            // The quad has to stand clear of the chest, whose depth radius grows from 9 to 10.5
            // towards the top. At -10.9 it does not sink into the vest.
            m.front_quad(-9, 9, 18, 38, -10.9f, kBib, kMatBib);
            break;
        case CABEZA:
            m.prism(0, 9, 5, 5, 5, 5, 0, 0, sides, 0, kSkin);
            m.prism(8, 30, 8.5f, 10, 7, 8.5f, 0, -1, sides, 0, kSkin);
            m.prism(26, 31, 7.5f, 9, 5.5f, 7, 0, 0.5f, sides, 0, kDark);  // hair
            break;
        case BRAZOD:
        case BRAZOI:
            m.prism(0, -29, 5, 5, 4.5f, 4.5f, 0, 0, sides, 0, kSkin);
            break;
        case ANTEBRAZOD:
        case ANTEBRAZOI:
            m.prism(0, -26, 4.2f, 4.2f, 3.5f, 3.5f, 0, 0, sides, 0, kSkin);
            break;
        case MANOD:
        case MANOI:
            m.prism(0, -10, 2.5f * r2, 4 * r2, 2 * r2, 3.5f * r2, 0, 0, 4, box, kSkin);
            break;
        case MUSLOD:
        case MUSLOI:
            // The thigh begins 4 above its joint, which is 4 below the hips' origin, so its top is
            // buried in the hip box and no gap opens when the leg swings. The shorts end at -18,
            // slightly wider than the skin prism that continues from there.
            m.prism(4, -18, 8.5f, 8.5f, 7.8f, 7.8f, 0, 0, sides, 0, kShorts);
            m.prism(-18, -45, 7.5f, 7.5f, 6, 6, 0, 0, sides, 0, kSkin);
            break;
        case PANTORRILLAD:
        case PANTORRILLAI:
            m.prism(0, -42, 6, 6.5f, 4, 4, 0, 0.5f, sides, 0, kSkin);
            break;
        case TALOND:
        case TALONI:
            // Centred at z = -6 with a half-length of 12, the foot reaches 18 ahead of the ankle
            // and 6 behind it.
            m.prism(0, -6, 4.5f * r2, 12 * r2, 4.5f * r2, 12 * r2, 0, -6, 4, box, kDark);
            break;
        default:
            break;
    }
}

// Joint rotations of one frame (each relative to its parent) and the root's
// position (per-frame steps in x and z, absolute height).
struct pose {
    mat3 local[kBoneCount];
    float root_x = 0, root_y = kHipHeight, root_z = 0;
    // Identity matrices are the rest pose, so a pose function has to set just the joints it moves.
    // A mat3 has no initial value of its own.
    pose() {
        for (mat3& m : local) m = identity();
    }
};

// Keys of one frame: absolute rotations, positions relative to the parent.
void pose_keys(const pose& p, std::vector<std::vector<o3d::Key>>& keys) {
    mat3 absolute[kBoneCount];
    for (int i = 0; i < kBoneCount; ++i) {
        // The parent's entry is already complete here because parents precede their children in
        // the table.
        absolute[i] = kBones[i].parent < 0 ? p.local[i] : mul(p.local[i], absolute[kBones[i].parent]);
        o3d::Key k;
        to_quat(absolute[i], k);
        if (kBones[i].parent < 0) {
            // The root has no parent to be offset from, so its position comes from the pose. The
            // other bones repeat their fixed joint offsets, which keeps limb lengths constant.
            k.px = p.root_x;
            k.py = p.root_y;
            k.pz = p.root_z;
        } else {
            k.px = kBones[i].x;
            k.py = kBones[i].y;
            k.pz = kBones[i].z;
        }
        // One key is appended per bone, so calls must come in frame order and keys must already
        // hold kBoneCount lists.
        keys[static_cast<size_t>(i)].push_back(k);
    }
}

// Spreads one full cycle over the frames and stops one frame short of 2 pi, so a loop does not
// show the same pose twice. Four frames get the phases 0, pi/2, pi and 3 pi/2.
o3d::File clip(int frames, pose (*at)(float phase)) {
    std::vector<std::vector<o3d::Key>> keys(kBoneCount);
    for (int f = 0; f < frames; ++f) pose_keys(at(2 * kPi * static_cast<float>(f) / static_cast<float>(frames)), keys);
    return kit::make_animation(names(), parents(), keys);
}

pose run_pose(float ph) {
    pose p;
    p.root_z = -kRunStep;
    p.root_y = kHipHeight - 4 + 4 * std::cos(2 * ph);  // two bounces a cycle; frame 0 at standing height
    // Turns add up along the chain of hips, torso and head. The yaw factors 0.12 - 0.22 + 0.1
    // cancel to 0, so the shoulders twist against the hips while the head keeps facing forwards.
    // The pitches, -0.06 - 0.16 + 0.2, leave the gaze almost level.
    p.local[BASE] = mul(rot_y(0.12f * std::sin(ph)), rot_x(-0.06f));
    p.local[TORSO] = mul(rot_y(-0.22f * std::sin(ph)), rot_x(-0.16f));
    p.local[CABEZA] = mul(rot_y(0.1f * std::sin(ph)), rot_x(0.2f));
    const float side[2] = {0, kPi};  // right leg leads at phase 0, the left half a cycle later
    const int thigh[2] = {MUSLOD, MUSLOI}, calf[2] = {PANTORRILLAD, PANTORRILLAI}, foot[2] = {TALOND, TALONI};
    const int arm[2] = {BRAZOD, BRAZOI}, fore[2] = {ANTEBRAZOD, ANTEBRAZOI}, hand[2] = {MANOD, MANOI};
    for (int s = 0; s < 2; ++s) {
        const float q = ph + side[s];
        // Clamping the cosine at 0 keeps the knee at its small bend of 0.25 for half of the cycle.
        // In the other half the square eases it up to 1.75 while the thigh swings forwards.
        const float swing = std::max(0.0f, std::cos(q + 0.4f));
        p.local[thigh[s]] = rot_x(0.25f + 0.7f * std::sin(q));
        // Negative, because a knee folds the lower leg backwards; the elbow below uses positive
        // angles for the opposite reason.
        p.local[calf[s]] = rot_x(-(0.25f + 1.5f * swing * swing));
        p.local[foot[s]] = rot_x(0.25f * std::sin(q - 1.0f));
        // the arm swings against the leg of its side
        const float out = s == 0 ? -0.1f : 0.1f;
        p.local[arm[s]] = mul(rot_z(out), rot_x(-0.75f * std::sin(q)));
        p.local[fore[s]] = rot_x(1.45f + 0.25f * std::sin(q));
        p.local[hand[s]] = rot_x(0.1f);
    }
    return p;
}

pose idle_pose(float ph) {
    pose p;
    // The hips sink by at most 1.2, halfway through the cycle, and are back at full height where
    // the loop restarts.
    p.root_y = kHipHeight - 0.6f * (1 - std::cos(ph));
    p.local[BASE] = rot_y(0.04f * std::sin(ph));
    p.local[TORSO] = rot_x(0.025f * std::sin(2 * ph));
    p.local[CABEZA] = mul(rot_y(0.3f * std::sin(ph)), rot_x(0.05f));
    const int arm[2] = {BRAZOD, BRAZOI}, fore[2] = {ANTEBRAZOD, ANTEBRAZOI};
    const int thigh[2] = {MUSLOD, MUSLOI}, calf[2] = {PANTORRILLAD, PANTORRILLAI};
    for (int s = 0; s < 2; ++s) {
        const float out = s == 0 ? -0.12f : 0.12f;
        // Adding s puts the left arm one radian ahead of the right, so the arms do not move in
        // step.
        p.local[arm[s]] = mul(rot_z(out), rot_x(0.06f * std::sin(ph + static_cast<float>(s))));
        p.local[fore[s]] = rot_x(0.25f);
        p.local[thigh[s]] = rot_x(0.03f * std::sin(ph));
        p.local[calf[s]] = rot_x(-0.05f);
    }
    return p;
}

// Scales the three channels separately and caps them at 255 so that a bright one cannot spill into
// its neighbour. The factor must not be negative, since the cap covers just the upper end. A
// channel of 200 with f = 0.9 becomes 180.
uint32_t shade(uint32_t rgb, float f) {
    auto ch = [f](uint32_t c) { return static_cast<uint32_t>(std::min(255.0f, static_cast<float>(c) * f)); };
    return ch(rgb >> 16 & 255) << 16 | ch(rgb >> 8 & 255) << 8 | ch(rgb & 255);
}

}  // namespace

// Built on the first call and then shared, so the returned reference stays valid for later
// callers. The position of a name is its bone index, matching parents() and the key lists.
const std::vector<std::string>& names() {
    static const std::vector<std::string> n = [] {
        std::vector<std::string> v;
        for (const bone& b : kBones) v.emplace_back(b.name);
        return v;
    }();
    return n;
}

const std::vector<int32_t>& parents() {
    static const std::vector<int32_t> p = [] {
        std::vector<int32_t> v;
        for (const bone& b : kBones) v.push_back(b.parent);
        return v;
    }();
    return p;
}

// Compares exactly, including case, and returns -1 for a name that is not in the table; check for
// that before using the result as an index.
int index_of(const std::string& name) {
    for (int i = 0; i < kBoneCount; ++i)
        if (name == kBones[i].name) return i;
    return -1;
}

// Levels run from 0, the finest, to 3, in the same order as the side counts in model(). Any other
// level throws std::invalid_argument.
const char* model_member(int level) {
    static const char* const kNames[4] = {"alta.o3d", "media.o3d", "baja.o3d", "rebaja.o3d"};
    if (level < 0 || level > 3) throw std::invalid_argument("detail level 0..3");
    return kNames[level];
}

o3d::File model(int level, build shape) {
    // Sides of the round prisms at each level. Hips, hands and feet are boxes with four sides at
    // any level, so the loss of detail shows in the head, torso and limbs.
    static const int kSides[4] = {10, 7, 5, 4};
    if (level < 0 || level > 3) throw std::invalid_argument("detail level 0..3");
    o3d::File f;
    f.key_count = 1;
    f.has_parents = true;
    // The objects are pushed in table order below, which is what makes these parent indices valid
    // for them.
    f.parents = parents();
    f.materials = {{1, 1, 1, "skin1.bmp"}, {1, 1, 1, "dorsal.bmp"}};
    std::vector<std::vector<o3d::Key>> keys(kBoneCount);
    // A default pose gives one key per bone in the rest position, matching the key_count of 1.
    pose_keys(pose{}, keys);
    for (int i = 0; i < kBoneCount; ++i) {
        o3d::Object o;
        o.name = kBones[i].name;
        mesh_builder m{o};
        build_part(i, m, kSides[level]);
        // girth across the body part (x and z), never its length; the feet stay
        const float girth = shape == build::heavy ? 1.3f : (shape == build::slim ? 0.88f : 1.0f);
        // Scaling happens in each part's own frame, so joints and bone lengths stay put and the
        // same clips fit any build. The bib is scaled along with the torso and therefore stays in
        // front of it.
        if (i != TALOND && i != TALONI)
            for (o3d::Vertex& v : o.vertices) {
                v.x *= girth;
                v.z *= girth;
            }
        // Runs after the scaling so that it works on the final vertices.
        kit::fit_box(o);
        o.keys = keys[static_cast<size_t>(i)];
        f.objects.push_back(std::move(o));
    }
    return f;
}

// Turns one public pose into one key per bone, in table order. With row vectors the product
// applies z first, then x, then y, so that order defines what the three angles of a joint_turn
// mean.
std::vector<o3d::Key> pose_keys(const body_pose& bp) {
    pose p;
    for (int i = 0; i < kBoneCount; ++i) {
        const joint_turn& t = bp.j[i];
        p.local[i] = mul(mul(rot_z(t.z), rot_x(t.x)), rot_y(t.y));
    }
    p.root_x = bp.root_x;
    p.root_y = bp.root_y;
    p.root_z = bp.root_z;
    std::vector<std::vector<o3d::Key>> keys(kBoneCount);
    pose_keys(p, keys);
    std::vector<o3d::Key> out;
    for (auto& k : keys) out.push_back(k[0]);
    return out;
}

// Calls at once per frame, in order from 0, and regroups the result: at delivers all bones of one
// frame, while the animation needs all frames of one bone.
o3d::File make_clip(int frames, const std::function<body_pose(int frame)>& at) {
    std::vector<std::vector<o3d::Key>> keys(kBoneCount);
    for (int f = 0; f < frames; ++f) {
        const std::vector<o3d::Key> k = pose_keys(at(f));
        for (int i = 0; i < kBoneCount; ++i) keys[static_cast<size_t>(i)].push_back(k[static_cast<size_t>(i)]);
    }
    return kit::make_animation(names(), parents(), keys);
}

o3d::File run_cycle() { return clip(kRunFrames, run_pose); }

// Makes a clip from a few values per frame: a run or idle pose at the given phase, then overrides
// on top. Zero in lean, legs_forward or arms_up means that the base pose is left alone.
o3d::File motion(int frames, const std::function<frame_pose(int)>& at) {
    std::vector<std::vector<o3d::Key>> keys(kBoneCount);
    for (int f = 0; f < frames; ++f) {
        const frame_pose fp = at(f);
        pose p = fp.running ? run_pose(fp.phase) : idle_pose(fp.phase);
        // Replaces the root motion of the base pose, including the bounce of the run; travel and
        // height come from the caller alone. A positive step moves towards -z.
        p.root_x = 0;
        p.root_z = -fp.step;
        p.root_y = fp.height;
        // The lean is multiplied in rather than assigned, so the hips keep their yaw. A negative
        // turn about x tips the upper body forwards, hence the sign.
        if (fp.lean != 0) p.local[BASE] = mul(rot_x(-fp.lean), p.local[BASE]);
        if (fp.legs_forward != 0) {
            // Both legs are overwritten, not blended, which stops the stride: the thighs go
            // forwards together with nearly straight knees.
            p.local[MUSLOD] = rot_x(fp.legs_forward);
            p.local[MUSLOI] = rot_x(fp.legs_forward);
            p.local[PANTORRILLAD] = rot_x(-0.1f);
            p.local[PANTORRILLAI] = rot_x(-0.1f);
        }
        if (fp.arms_up != 0) {
            // The arms rise by swinging backwards and up, so an arms_up near pi points them
            // overhead.
            p.local[BRAZOD] = mul(rot_z(-0.2f), rot_x(-fp.arms_up));
            p.local[BRAZOI] = mul(rot_z(0.2f), rot_x(-fp.arms_up));
        }
        pose_keys(p, keys);
    }
    return kit::make_animation(names(), parents(), keys);
}
o3d::File idle() { return clip(kIdleFrames, idle_pose); }

// Paints the four 32-pixel tiles that kSkin, kVest, kShorts and kDark address: skin and vest
// above, shorts and the dark colour below. Moving a tile means changing the matching region. The
// stripe and the hem are drawn after the fills they lie on.
kit::Image24 skin_texture(uint32_t vest, uint32_t shorts, uint32_t skin) {
    kit::Image24 p(64, 64);
    const uint32_t dark = 0x2A201A;
    for (int y = 0; y < 32; ++y) {
        // Faint bands keep the flat colour from looking dead: the factor climbs from 0.9 to 0.9875
        // over eight rows and then starts again.
        p.fill_rect(0, y, 32, 1, shade(skin, 0.9f + 0.1f * static_cast<float>(y % 8) / 8));
        p.fill_rect(32, y, 32, 1, shade(vest, 0.92f + 0.08f * static_cast<float>(y % 4) / 4));
    }
    p.fill_rect(32, 12, 32, 3, 0xF0F0F0);  // a stripe across the vest
    p.fill_rect(0, 32, 32, 32, shorts);
    p.fill_rect(0, 46, 32, 2, 0xE0E0E0);  // the shorts' hem line
    p.fill_rect(32, 32, 32, 32, dark);
    return p;
}

kit::Image24 bib_texture(int number) {
    // 3x5 digits, one bit per cell, rows top to bottom
    static const uint16_t kDigits[10] = {0x7B6F, 0x2492, 0x73E7, 0x73CF, 0x5BC9, 0x79CF, 0x79EF, 0x7249, 0x7BEF, 0x7BCF};
    kit::Image24 p(32, 32, 0xF4F4F0);
    p.fill_rect(0, 0, 32, 2, 0xC02020);
    p.fill_rect(0, 30, 32, 2, 0xC02020);
    // Two digits fit, so negative numbers show as 00 and larger ones keep their last two digits: 7
    // becomes 07 and 123 becomes 23.
    const int n = number < 0 ? 0 : number % 100;
    const int digits[2] = {n / 10, n % 10};
    // The top left cell is bit 14 and the bottom right one bit 0. A cell covers 3 by 4 pixels, so
    // a digit is 9 wide and 20 high; a pitch of 12 leaves a gap of 3 and puts the second digit at
    // x = 17.
    for (int d = 0; d < 2; ++d)
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 3; ++col)
                if (kDigits[digits[d]] >> (14 - row * 3 - col) & 1) p.fill_rect(5 + d * 12 + col * 3, 7 + row * 4, 3, 4, 0x101010);
    return p;
}

// ---- the races' clips ----

namespace {

// A pose by a few numbers, so two poses can be blended.
struct stance {
    float hip_y = kHipHeight;
    float base_pitch = 0, base_yaw = 0, torso_pitch = 0, torso_yaw = 0, head_pitch = 0, head_yaw = 0;
    // In these pairs index 0 is the right side and 1 the left, as from_stance maps them.
    float thigh[2] = {0, 0}, calf[2] = {0, 0}, foot[2] = {0, 0};
    float arm[2] = {0, 0}, arm_out[2] = {-0.12f, 0.12f}, fore[2] = {0.25f, 0.25f};
};

// Blends number by number, with t = 0 giving a and t = 1 giving b. It does not clamp, so t outside
// that range overshoots; many callers pass t through smooth first. A new field in stance must be
// added here, or blends silently reset it to its default.
stance mix(const stance& a, const stance& b, float t) {
    auto m = [t](float x, float y) { return x + (y - x) * t; };
    stance r;
    r.hip_y = m(a.hip_y, b.hip_y);
    r.base_pitch = m(a.base_pitch, b.base_pitch);
    r.base_yaw = m(a.base_yaw, b.base_yaw);
    r.torso_pitch = m(a.torso_pitch, b.torso_pitch);
    r.torso_yaw = m(a.torso_yaw, b.torso_yaw);
    r.head_pitch = m(a.head_pitch, b.head_pitch);
    r.head_yaw = m(a.head_yaw, b.head_yaw);
    for (int s = 0; s < 2; ++s) {
        r.thigh[s] = m(a.thigh[s], b.thigh[s]);
        r.calf[s] = m(a.calf[s], b.calf[s]);
        r.foot[s] = m(a.foot[s], b.foot[s]);
        r.arm[s] = m(a.arm[s], b.arm[s]);
        r.arm_out[s] = m(a.arm_out[s], b.arm_out[s]);
        r.fore[s] = m(a.fore[s], b.fore[s]);
    }
    return r;
}

// Expands the numbers into joint matrices. The step is the forward distance of this one frame, and
// the hands get a fixed slight bend because a stance has no field for them.
pose from_stance(const stance& st, float step) {
    pose p;
    p.root_z = -step;
    p.root_y = st.hip_y;
    p.local[BASE] = mul(rot_y(st.base_yaw), rot_x(st.base_pitch));
    p.local[TORSO] = mul(rot_y(st.torso_yaw), rot_x(st.torso_pitch));
    p.local[CABEZA] = mul(rot_y(st.head_yaw), rot_x(st.head_pitch));
    const int thigh[2] = {MUSLOD, MUSLOI}, calf[2] = {PANTORRILLAD, PANTORRILLAI}, foot[2] = {TALOND, TALONI};
    const int arm[2] = {BRAZOD, BRAZOI}, fore[2] = {ANTEBRAZOD, ANTEBRAZOI}, hand[2] = {MANOD, MANOI};
    for (int s = 0; s < 2; ++s) {
        p.local[thigh[s]] = rot_x(st.thigh[s]);
        p.local[calf[s]] = rot_x(st.calf[s]);
        p.local[foot[s]] = rot_x(st.foot[s]);
        p.local[arm[s]] = mul(rot_z(st.arm_out[s]), rot_x(st.arm[s]));
        p.local[fore[s]] = rot_x(st.fore[s]);
        p.local[hand[s]] = rot_x(0.1f);
    }
    return p;
}

// The run of run_pose as a stance; `drive` 0..1 from an upright to a low lean.
stance run_stance(float ph, float drive = 0) {
    stance st;
    // A full drive lowers the hips by 10. The hips and chest pitch further forwards, and the head
    // tilts back by 0.3 to offset part of that.
    st.hip_y = kHipHeight - 4 + 4 * std::cos(2 * ph) - 10 * drive;
    st.base_pitch = -0.06f - 0.2f * drive;
    st.base_yaw = 0.12f * std::sin(ph);
    st.torso_pitch = -0.16f - 0.35f * drive;
    st.torso_yaw = -0.22f * std::sin(ph);
    st.head_pitch = 0.2f + 0.3f * drive;
    st.head_yaw = 0.1f * std::sin(ph);
    const float side[2] = {0, kPi};
    for (int s = 0; s < 2; ++s) {
        const float q = ph + side[s];
        const float swing = std::max(0.0f, std::cos(q + 0.4f));
        // Follows the curves of run_pose with wider swings, 0.8 against 0.7 here, so the two runs
        // are not interchangeable frame by frame.
        st.thigh[s] = 0.25f + 0.8f * std::sin(q);
        st.calf[s] = -(0.25f + 1.6f * swing * swing);
        st.foot[s] = 0.25f * std::sin(q - 1.0f);
        st.arm[s] = -0.85f * std::sin(q);
        st.arm_out[s] = s == 0 ? -0.1f : 0.1f;
        st.fore[s] = 1.45f + 0.25f * std::sin(q);
    }
    return st;
}

// The same scheme as the run with smaller swings: the hips dip by 3 twice per cycle, the knee
// bends to at most 0.75, and the arms keep their default spread.
stance walk_stance(float ph) {
    stance st;
    st.hip_y = kHipHeight - 1.5f + 1.5f * std::cos(2 * ph);
    st.base_yaw = 0.06f * std::sin(ph);
    st.torso_pitch = -0.03f;
    st.torso_yaw = -0.08f * std::sin(ph);
    const float side[2] = {0, kPi};
    for (int s = 0; s < 2; ++s) {
        const float q = ph + side[s];
        const float lift = std::max(0.0f, std::cos(q + 0.6f));
        st.thigh[s] = 0.05f + 0.35f * std::sin(q);
        st.calf[s] = -(0.05f + 0.7f * lift * lift);
        st.foot[s] = 0.15f * std::sin(q - 1.0f);
        st.arm[s] = -0.35f * std::sin(q);
        st.fore[s] = 0.35f + 0.1f * std::sin(q);
    }
    return st;
}

stance standing() {
    stance st;
    st.head_pitch = 0.05f;
    st.calf[0] = st.calf[1] = -0.05f;
    return st;
}

// "On your marks": the rear knee on the track, hands at the line, the
// weight forward.
stance on_marks() {
    stance st;
    st.hip_y = 46;
    st.base_pitch = -0.55f;
    st.torso_pitch = -0.75f;
    st.head_pitch = 0.6f;
    st.thigh[0] = 1.75f;  // front leg
    st.calf[0] = -2.05f;
    st.foot[0] = 0.35f;
    st.thigh[1] = 0.55f;  // rear leg, knee down
    st.calf[1] = -1.9f;
    st.foot[1] = 0.6f;
    for (int s = 0; s < 2; ++s) {
        // Pitches add up along the chain: -0.55 for the hips, -0.75 for the torso and 1.3 for the
        // arm make 0, so the arms point straight down. Changing the lean means changing this angle
        // too.
        st.arm[s] = 1.3f;
        st.arm_out[s] = s == 0 ? -0.18f : 0.18f;
        st.fore[s] = 0.05f;
    }
    return st;
}

// "Set": the hips up above the shoulders.
stance set_pose() {
    // Starts from on_marks so that the feet, the arm spread and the elbows stay as they were while
    // the hips rise.
    stance st = on_marks();
    st.hip_y = 74;
    st.base_pitch = -0.95f;
    st.torso_pitch = -0.6f;
    st.head_pitch = 0.7f;
    st.thigh[0] = 1.55f;
    st.calf[0] = -1.45f;
    st.thigh[1] = 1.05f;
    st.calf[1] = -0.85f;
    // Again cancels the lean: -0.95 - 0.6 + 1.6 = 0.05, which keeps the arms nearly vertical.
    for (int s = 0; s < 2; ++s) st.arm[s] = 1.6f;
    return st;
}

// Eases from 0 to 1 with no speed at either end; 0.25 gives about 0.16. The clamp lets callers
// pass times before or after a transition and get its first or last pose.
float smooth(float t) {
    t = std::min(1.0f, std::max(0.0f, t));
    return t * t * (3 - 2 * t);
}

// Like clip, but hands over the frame number, for sequences that change behaviour at given frames.
o3d::File frames_clip(int frames, const std::function<pose(int)>& at) {
    std::vector<std::vector<o3d::Key>> keys(kBoneCount);
    for (int f = 0; f < frames; ++f) pose_keys(at(f), keys);
    return kit::make_animation(names(), parents(), keys);
}

constexpr float kWalkStep = 0.45f;
constexpr int kWalkCycle = 40;

}  // namespace

o3d::File sprint_run() {
    return frames_clip(kRunFrames, [](int f) {
        return from_stance(run_stance(2 * kPi * static_cast<float>(f) / kRunFrames), kSprintStep);
    });
}

o3d::File start_sequence() {
    return frames_clip(kStartFrames, [](int f) {
        const float ff = static_cast<float>(f);
        if (f < 180) {  // walking up to the blocks
            stance st = walk_stance(2 * kPi * ff / kWalkCycle);
            // Fades in from standing over 12 frames, so the clip begins at rest instead of in
            // mid-stride.
            if (f < 12) st = mix(standing(), st, ff / 12);
            return from_stance(st, f == 0 ? 0.0f : kWalkStep);
        }
        if (f < 247) {  // down into the blocks
            const float t = (ff - 180) / 67;
            // Blends from the walk frozen at frame 180, the very pose the walk has reached, so
            // there is no jump between the two parts.
            stance st = mix(walk_stance(2 * kPi * 180 / kWalkCycle), on_marks(), smooth(t));
            return from_stance(st, 0.4f * (1 - t));
        }
        // Rises for 22 frames and reaches the set position exactly at frame 269, where the drive
        // takes over.
        if (f <= 269) return from_stance(mix(on_marks(), set_pose(), smooth((ff - 247) / 22)), 0);
        const float t = (ff - 269) / 34;  // the drive: the steps grow into the run
        // The run's phase is counted back from frame 303, where it is 0, the lean is gone and the
        // step equals kSprintStep, ready for sprint_run to continue. The factor 1.6 finishes the
        // blend early, at t = 0.625, about frame 290.
        return from_stance(mix(set_pose(), run_stance(2 * kPi * (ff - 303) / kRunFrames, 1 - t), smooth(t * 1.6f)),
                           kSprintStep * (0.15f + 0.85f * t));
    });
}

o3d::File finish_slowdown() {
    return frames_clip(kFinishFrames, [](int f) {
        const float ff = static_cast<float>(f);
        const float ph = 2 * kPi * ff / kRunFrames;
        if (f < 20) {  // the dip at the line, deepest at 12..14
            stance st = run_stance(ph);
            // Half a sine wave from frame 9 to 17, zero at both ends and 1 at frame 13, so the dip
            // grows out of the stride and returns to it.
            const float dip = f >= 9 && f <= 17 ? std::sin(kPi * (ff - 9) / 8) : 0;
            st.torso_pitch -= 0.6f * dip;
            for (float& a : st.arm) a -= 0.9f * dip;
            return from_stance(st, kSprintStep);
        }
        const float t = std::min(1.0f, (ff - 20) / 75);
        // The walk runs at half the pace of the run, so the cadence slows as its share grows. From
        // frame 95 on t stays at 1, leaving a pure walk with a step of 1.2, the same as in
        // walk_cycle.
        stance st = mix(run_stance(ph), walk_stance(ph * 0.5f), smooth(t));
        return from_stance(st, kSprintStep * (1 - t) + 1.2f * t);
    });
}

o3d::File walk_cycle() {
    return frames_clip(kWalkFrames, [](int f) {
        return from_stance(walk_stance(2 * kPi * static_cast<float>(f) / kWalkFrames), 1.2f);
    });
}

o3d::File blocks_idle() {
    return frames_clip(kBlocksIdleFrames, [](int f) {
        const float ff = static_cast<float>(f);
        stance st = standing();
        const int part = f / 90;  // six moves in turn: sway, shake-outs, small jumps
        // One full turn over the 90 frames of a move, so its sine terms are 0 when the move
        // begins.
        const float u = 2 * kPi * static_cast<float>(f % 90) / 90;
        switch (part % 3) {
            case 0:
                st.base_yaw = 0.08f * std::sin(u);
                st.head_yaw = 0.3f * std::sin(u);
                break;
            case 1:
                for (int s = 0; s < 2; ++s) {
                    st.arm_out[s] = (s == 0 ? -1 : 1) * (0.2f + 0.12f * std::sin(4 * u + static_cast<float>(s)));
                    st.fore[s] = 0.1f;
                }
                // The leg changes with the parity of the part: part 1 shakes the left leg and part
                // 4 the right.
                st.thigh[part % 2] = 0.3f * std::max(0.0f, std::sin(u));
                st.calf[part % 2] = -0.6f * std::max(0.0f, std::sin(u));
                break;
            default:
                // With s = |sin 2u| this adds 6s - 3s², which peaks at 3, so a part holds four
                // hops of height 3.
                st.hip_y = kHipHeight + 6 * std::fabs(std::sin(2 * u)) - 3 * (1 - std::cos(4 * u)) * 0.5f;
                for (float& c : st.calf) c = -0.2f * (1 - std::cos(4 * u));
                break;
        }
        if (f < 10) st = mix(standing(), st, ff / 10);
        // Together with the fade-in above this closes the loop: frame 0 is plain standing and the
        // last frame is nine tenths of the way back to it.
        if (f > kBlocksIdleFrames - 10) st = mix(st, standing(), (ff - (kBlocksIdleFrames - 10)) / 10);
        return from_stance(st, 0);
    });
}

o3d::File finish_pose(int kind) {
    // Kinds 0 and 1 are long scenes that walk for 300 frames at most. Any other kind is a short
    // loop of 30 frames.
    return frames_clip(kind == 0 || kind == 1 ? kCelebrationFrames : 30, [kind](int f) {
        const float ff = static_cast<float>(f);
        const float ph = 2 * kPi * ff / kWalkCycle;
        stance st = f < 300 ? walk_stance(ph) : standing();
        float step = f < 300 ? kWalkStep : 0;
        if (kind == 0) {  // the winner: arms up
            const float up = smooth(ff / 30);
            for (int s = 0; s < 2; ++s) {
                // Fades the walking swing out as the arm goes up, so the arm starts from its
                // current angle and is still once raised.
                st.arm[s] = -2.8f * up + st.arm[s] * (1 - up);
                st.arm_out[s] = (s == 0 ? -0.35f : 0.35f) * up;
                st.fore[s] = 0.2f;
            }
        } else if (kind == 1) {  // the others: hands on the hips, then on the knees
            // Stays 0 until frame 200 and is 1 from frame 240. It drives the arms, the bow and the
            // slowdown together, so the athlete comes to a halt as the hands reach the knees.
            const float t = smooth((ff - 200) / 40);
            for (int s = 0; s < 2; ++s) {
                st.arm_out[s] = (s == 0 ? -0.6f : 0.6f) * (1 - t);
                st.arm[s] = 0.6f * t;
                st.fore[s] = 2.0f * (1 - t) + 0.3f * t;
            }
            st.torso_pitch = -0.7f * t;
            st.hip_y -= 6 * t;
            step *= 1 - t;
        } else {
            st = standing();
            // The head makes one turn left and right in 30 frames and so loops. The width grows
            // with kind: 0.2 for 2 and 0.4 for 3.
            st.head_yaw = 0.2f * std::sin(2 * kPi * ff / 30) * static_cast<float>(kind - 1);
            step = 0;
        }
        return from_stance(st, step);
    });
}


// ---- the hurdles' clips ----

o3d::File hurdle_run(float step) {
    return frames_clip(kRunFrames, [step](int f) {
        stance st = run_stance(2 * kPi * static_cast<float>(f) / kRunFrames);
        st.torso_pitch -= 0.06f;  // a hurdler runs a little more upright in the hips, lower in the chest
        return from_stance(st, step);
    });
}

o3d::File hurdle_clearance(float step) {
    return frames_clip(kClearanceFrames, [step](int f) {
        const float ff = static_cast<float>(f);
        const float t = ff / 12;
        // Rises and falls once in 12 frames, highest at frame 6. The clamp holds it at 0
        // afterwards.
        const float up = std::sin(kPi * std::min(1.0f, t));
        stance st = run_stance(0);
        st.hip_y = kHipHeight + 24 * up;
        st.base_pitch = -0.25f * up;
        st.torso_pitch = -0.16f - 0.75f * up;
        st.head_pitch = 0.2f + 0.5f * up;
        // the lead leg straight out over the bar, the trail leg folded to the side
        st.thigh[0] = 0.25f + 1.35f * up;
        st.calf[0] = -0.25f * (1 - up);
        // From frame 7 the trail leg is also brought forwards, by up to 0.9, so that it comes
        // through after the highest point.
        st.thigh[1] = 0.25f - 0.5f * up + 0.9f * smooth((ff - 7) / 5);
        st.calf[1] = -0.4f - 1.5f * up;
        st.arm[0] = 1.2f * up;   // the opposite arm reaches forward
        st.arm[1] = -0.6f * up;
        // Frame 11 is half way and frame 12 exactly the run at phase 0, so a run clip starting
        // there follows without a jump. Since mix does not clamp, later frames would overshoot.
        if (f >= 11) st = mix(st, run_stance(0), (ff - 10) / 2);
        return from_stance(st, f == 12 ? step : 0.8f * step);
    });
}

o3d::File hurdle_trip(float step) {
    return frames_clip(kTripFrames, [step](int f) {
        const float ff = static_cast<float>(f);
        const float ph = 2 * kPi * ff / kRunFrames;
        stance st = run_stance(ph);
        if (f >= 5) {
            // Grows from 0 at frame 5 and is back to 0 at frame 24. Since it is added to the
            // running stance, the legs keep cycling and the stride is whole again at the end.
            const float l = std::sin(kPi * (ff - 5) / 19);
            st.torso_pitch -= 0.7f * l;
            st.base_pitch -= 0.25f * l;
            st.hip_y -= 10 * l;
            st.thigh[1] -= 0.6f * l;  // the trail leg caught behind
            st.arm[0] += 1.4f * l;
            st.arm[1] += 1.1f * l;
            st.arm_out[0] -= 0.5f * l;
            st.arm_out[1] += 0.5f * l;
        }
        // Once the trip begins the step argument no longer counts; the pace is fixed at 8.5.
        return from_stance(st, f < 5 ? step : 8.5f);
    });
}

o3d::File hurdle_fall(float step) {
    return frames_clip(kFallFrames, [step](int f) {
        const float ff = static_cast<float>(f);
        stance lying = standing();
        lying.hip_y = 14;
        lying.base_pitch = -1.45f;
        lying.head_pitch = 0.5f;
        for (int s = 0; s < 2; ++s) {
            lying.arm[s] = 2.6f;
            lying.arm_out[s] = s == 0 ? -0.5f : 0.5f;
            lying.fore[s] = 0.4f;
            lying.thigh[s] = 0.1f;
            lying.calf[s] = -0.3f;
        }
        stance kneel = on_marks();
        if (f < 16) {  // over the hurdle and down, hands first
            const float t = smooth(ff / 15);
            // At frame 15 the blend reaches 1, the lying pose that is then held. The step falls
            // from 9 to 2 on the way.
            return from_stance(mix(run_stance(2 * kPi * ff / kRunFrames), lying, t), 7.0f * (1 - t) + 2.0f);
        }
        if (f < 40) return from_stance(lying, 0.2f);
        if (f < 56) return from_stance(mix(lying, kneel, smooth((ff - 40) / 15)), 0.4f);
        const float t = (ff - 56) / 20;  // up and away into the run
        // Two blends overlap: the set position is reached at t = 0.5 while the run gains weight
        // throughout. At frame 76 it is the run alone, at the full step.
        return from_stance(mix(mix(kneel, set_pose(), smooth(t * 2)), run_stance(2 * kPi * ff / kRunFrames), smooth(t)),
                           step * (0.2f + 0.8f * t));
    });
}

o3d::File hurdle_stumble() {
    // A single frame with no travel, so it is a still pose rather than a motion.
    return frames_clip(1, [](int) {
        stance st = run_stance(0);
        st.torso_pitch -= 0.5f;
        return from_stance(st, 0);
    });
}

// The standing start of the distance races: one foot forward, the knees
// bent, the arms ready.
namespace {
stance standing_start() {
    stance st = standing();
    st.hip_y = kHipHeight - 9;
    st.base_pitch = -0.25f;
    st.torso_pitch = -0.35f;
    st.head_pitch = 0.35f;
    st.thigh[0] = 0.45f;
    st.calf[0] = -0.55f;
    st.thigh[1] = -0.25f;
    st.calf[1] = -0.45f;
    st.foot[1] = 0.3f;
    st.arm[0] = -0.6f;
    st.arm[1] = 0.7f;
    st.fore[0] = st.fore[1] = 1.2f;
    return st;
}
}  // namespace

o3d::File distance_start() {
    constexpr float kWalkEnd = 157;
    // Frames 1 to 11 add up to 5.5 steps and frames 12 to 157 to 146, which is 151.5 against the
    // divisor of 151. The walk thus covers kDistanceWalk to within half a step. The frame numbers
    // written out below belong to kWalkEnd and must change with it.
    const float step = kDistanceWalk / (kWalkEnd - 6);  // the first 12 frames ease in
    return frames_clip(kDistanceStartFrames, [step](int f) {
        const float ff = static_cast<float>(f);
        if (f <= 157) {
            stance st = walk_stance(2 * kPi * ff / kWalkCycle);
            if (f < 12) st = mix(standing(), st, ff / 12);
            return from_stance(st, f == 0 ? 0.0f : (f < 12 ? step * ff / 12 : step));
        }
        const float t = (ff - 158) / 110;
        // Settles from the walk's last pose over 110 frames without travelling. From frame 268 on
        // smooth holds the start position.
        return from_stance(mix(walk_stance(2 * kPi * 157 / kWalkCycle), standing_start(), smooth(t)), 0);
    });
}

o3d::File distance_run(float step, bool kick) {
    return frames_clip(kRunFrames, [step, kick](int f) {
        stance st = run_stance(2 * kPi * static_cast<float>(f) / kRunFrames);
        st.torso_pitch += 0.06f;  // upright
        for (int s = 0; s < 2; ++s) {
            st.arm[s] *= kick ? 1.1f : 0.7f;
            // 0.25 is the middle of the thigh's swing in run_stance. Taking it off first scales
            // the stride alone, which is then centred on 0.2; scaling the raw angle would shift
            // the leg as well.
            st.thigh[s] = 0.2f + (st.thigh[s] - 0.25f) * (kick ? 1.1f : 0.8f);
        }
        return from_stance(st, step);
    });
}

o3d::File barrier_jump(float step) {
    return frames_clip(kBarrierJumpFrames, [step](int f) {
        const float ff = static_cast<float>(f);
        // The timing of hurdle_clearance with a higher rise, 30 instead of 24, and the same
        // landing on the run's phase 0 at frame 12. The step stays constant throughout.
        const float up = std::sin(kPi * std::min(1.0f, ff / 12));
        stance st = run_stance(0);
        st.hip_y = kHipHeight + 30 * up;
        st.torso_pitch = -0.16f - 0.5f * up;
        st.thigh[0] = 0.25f + 1.3f * up;  // the lead leg over the beam
        st.calf[0] = -0.25f * (1 - up);
        st.thigh[1] = 0.25f - 0.4f * up;  // the trail leg tucked
        st.calf[1] = -0.4f - 1.6f * up;
        st.arm[0] = 1.0f * up;
        st.arm[1] = -0.6f * up;
        if (f >= 11) st = mix(st, run_stance(0), (ff - 10) / 2);
        return from_stance(st, step);
    });
}

o3d::File barrier_fall() {
    return frames_clip(kBarrierFallFrames, [](int f) {
        const float ff = static_cast<float>(f);
        stance lying = standing();
        lying.hip_y = 14;
        lying.base_pitch = -1.45f;
        lying.head_pitch = 0.5f;
        for (int s = 0; s < 2; ++s) {
            lying.arm[s] = 2.6f;
            lying.arm_out[s] = s == 0 ? -0.5f : 0.5f;
            lying.thigh[s] = 0.1f;
            lying.calf[s] = -0.3f;
        }
        const stance kneel = on_marks();
        if (f < 20) {  // the shin catches, over the beam and down
            const float t = smooth(ff / 19);
            // Lying is reached exactly at frame 19. The body keeps moving at 9 per frame during
            // the fall and at 3 afterwards.
            return from_stance(mix(run_stance(2 * kPi * ff / kRunFrames), lying, t), 9.0f);
        }
        if (f < 60) return from_stance(lying, 3.0f);  // tumbling on along the track
        if (f < 85) return from_stance(mix(lying, kneel, smooth((ff - 60) / 24)), 3.0f);
        const float t = (ff - 85) / 29;  // up and jogging on
        // At frame 114 the blend is complete and the step has grown from 4 to 10.
        return from_stance(mix(kneel, run_stance(2 * kPi * ff / kRunFrames), smooth(t)), 4.0f + 6.0f * t);
    });
}

// Finds where a bone's joint lies for one frame of keys by chaining offsets down from the root.
// With keys from pose_keys the root's x and z are that frame's step, not the distance covered so
// far.
void model_position(const std::vector<o3d::Key>& keys, int index, float out[3]) {
    const std::vector<int32_t>& par = parents();
    // Bones without a key are left out, so a short key list is read within its bounds.
    const size_t n = keys.size() < par.size() ? keys.size() : par.size();
    std::vector<float> m(n * 16, 0.0f);
    for (size_t i = 0; i < n; ++i) {
        const o3d::Key& k = keys[i];
        float* mi = &m[i * 16];
        const float q[4] = {k.qx, k.qy, k.qz, k.qw};
        mi[15] = 1.0f;
        quat_to_mat(q, mi);
        const int p = par[i];
        // A parent that does not come earlier in the list has no matrix yet, so such a bone is
        // treated like a root and its position taken as it stands.
        if (p < 0 || static_cast<size_t>(p) >= i) {
            mi[12] = k.px, mi[13] = k.py, mi[14] = k.pz;
        } else {
            const float* pm = &m[static_cast<size_t>(p) * 16];
            // Turns the offset by the parent's matrix and adds the parent's position. Rotations
            // are not multiplied, because the keys already hold absolute ones; just the positions
            // are relative.
            mi[12] = k.px * pm[0] + k.py * pm[4] + k.pz * pm[8] + pm[12];
            mi[13] = k.px * pm[1] + k.py * pm[5] + k.pz * pm[9] + pm[13];
            mi[14] = k.px * pm[2] + k.py * pm[6] + k.pz * pm[10] + pm[14];
        }
    }
    // An index outside the list, such as the -1 from index_of, yields the origin instead of an
    // error.
    out[0] = out[1] = out[2] = 0;
    if (index < 0 || static_cast<size_t>(index) >= n) return;
    out[0] = m[static_cast<size_t>(index) * 16 + 12];
    out[1] = m[static_cast<size_t>(index) * 16 + 13];
    out[2] = m[static_cast<size_t>(index) * 16 + 14];
}

}  // namespace athlete
