// The shooting range's archive ("precisi.dat"): tuning, the rifle shooter
// (two builds), the aiming clip, the target on its stand with the face that
// takes the holes, the hole, the muzzle smoke, and the HUD target and field
// pictures shared with archery.
#include <array>
#include <cmath>
#include <string>

#include "tools/kit/athlete.h"
#include "tools/kit/field_art.h"
#include "tools/kit/o3d_writer.h"
#include "tools/kit/registry.h"
#include "tools/kit/throw_props.h"
#include "tools/mkdata/archery.h"
#include "tools/mkdata/precision.h"

namespace {

using kit::Bytes;
namespace pd = precision_data;

float ramp(int f, int from, int to) {
    if (f <= from) return 0;
    if (f >= to) return 1;
    return static_cast<float>(f - from) / static_cast<float>(to - from);
}

// Standing, the rifle raised to the shoulder along the body's front; the
// bolt is worked at 32, the recoil kicks at 137 and settles back by 150,
// the rifle comes down after 157.
athlete::body_pose aim_pose(int f) {
    athlete::body_pose p;
    float up = ramp(f, 0, 28) * (1.0f - ramp(f, pd::kHit + 1, pd::kClipFrames - 10));
    if (f > 28 && f < 40) up = 1.0f;
    const float kick = f >= pd::kAimed && f <= pd::kHit ? 0.25f * (1.0f - ramp(f, pd::kAimed + 1, 150)) : 0.0f;
    p.j[athlete::CABEZA].x = 0.25f * up;
    p.j[athlete::BRAZOD].x = (1.35f - kick) * up;
    p.j[athlete::BRAZOD].z = 0.35f * up;
    p.j[athlete::ANTEBRAZOD].x = 0.3f * up;
    p.j[athlete::BRAZOI].x = (1.45f - kick) * up;
    p.j[athlete::BRAZOI].z = -0.15f * up;
    if (f >= 30 && f <= 34) p.j[athlete::ANTEBRAZOD].x += 0.5f;  // the bolt
    p.root_y = athlete::kHipHeight;
    return p;
}

// The rifle in the right hand: the barrel along the hand's length, so it
// points forward with the arm raised.
o3d::Object rifle_object() {
    throw_props::mesh m;
    m.box(0, -95, 0, 1, 0, 2.5f, 2.5f, 115, 0x303030);   // barrel
    m.box(0, -30, 0, 1, 0, 5, 4, 40, 0x6A3A18);          // stock
    m.box(0, -60, 0, 1, 0, 4, 4, 8, 0x202020);           // sight
    o3d::File f = m.done();
    o3d::Object o = f.objects[0];
    o.name = "RIFLE";
    return o;
}

o3d::File shooter(bool women) {
    o3d::File f = athlete::model(0, women ? athlete::build::slim : athlete::build::normal);
    f.materials = {{1, 1, 1, women ? "tiradora.bmp" : "tirador.bmp"}, {1, 1, 1, "tirodors.bmp"}, {1, 1, 1, "NULL"}};
    o3d::Object r = rifle_object();
    for (o3d::Face& face : r.faces) face.material = 2;
    r.keys = {r.keys.empty() ? o3d::Key{} : r.keys[0]};
    f.objects.push_back(r);
    f.parents.push_back(athlete::MANOD);
    return f;
}

o3d::File aim_clip() {
    std::vector<std::string> names = athlete::names();
    std::vector<int32_t> parents = athlete::parents();
    names.push_back("RIFLE");
    parents.push_back(athlete::MANOD);
    std::vector<std::vector<o3d::Key>> keys(names.size());
    for (int f = 0; f < pd::kClipFrames; ++f) {
        const std::vector<o3d::Key> k = athlete::pose_keys(aim_pose(f));
        for (size_t i = 0; i < k.size(); ++i) keys[i].push_back(k[i]);
        keys.back().push_back(o3d::Key{});
    }
    return kit::make_animation(names, parents, keys);
}

// ---- the target ----

uint32_t ring_colour(int points) {
    if (points >= 9) return 0xF0D020;
    if (points >= 7) return 0xE02828;
    if (points >= 5) return 0x2878E0;
    if (points >= 3) return 0x383838;
    if (points >= 1) return 0xF4F4F4;
    return 0xC8C0A8;  // the card round the rings
}

Bytes face_picture() {
    kit::Image24 p(pd::kFaceSize, pd::kFaceSize, 0);
    for (int y = 0; y < pd::kFaceSize; ++y)
        for (int x = 0; x < pd::kFaceSize; ++x) {
            const float dx = x + 0.5f - pd::kFaceCentreX, dy = y + 0.5f - pd::kFaceCentreY;
            const float d = std::sqrt(dx * dx + dy * dy);
            const int k = static_cast<int>(std::ceil(d / pd::kFaceRing));  // 1 the gold .. 10 the outer
            p.set(x, y, ring_colour(k < 1 ? 10 : k > 10 ? 0 : 11 - k));
        }
    return kit::write_bmp(p);
}

// The face as a textured quad towards -x with its stand and backing board.
o3d::File target_model() {
    throw_props::mesh m;
    const float x = pd::kTargetX, y = pd::kTargetY, z = pd::kTargetZ, h = pd::kTargetHalf;
    m.box(x + 6, 0, z, 1, 0, 4, 8, y - h, 0x5A4A38);                 // the post
    m.box(x + 4, y - h - 6, z, 1, 0, 4, 2 * h + 12, 2 * h + 12, 0x3A3A3A);  // the board
    o3d::File f = m.done();
    f.materials.push_back({1, 1, 1, "dianaca2.bmp"});
    o3d::Object& o = f.objects[0];
    const int base = static_cast<int>(o.vertices.size());
    // u from the shooter's left (+z) to his right (-z), v from top to bottom
    const float corners[4][4] = {{z + h, y + h, 0, 0}, {z - h, y + h, 1, 0}, {z - h, y - h, 1, 1}, {z + h, y - h, 0, 1}};
    for (const auto& c : corners) {
        o3d::Vertex v;
        v.x = x, v.y = c[1], v.z = c[0];
        v.u = c[2], v.v = c[3];
        kit::set_normal(v, -1, 0, 0);
        o.vertices.push_back(v);
    }
    for (const auto& t : {std::array<int, 3>{0, 1, 2}, std::array<int, 3>{0, 2, 3}, std::array<int, 3>{0, 2, 1},
                          std::array<int, 3>{0, 3, 2}}) {
        o3d::Face face;
        for (int i = 0; i < 3; ++i) face.v[i] = base + t[i];
        face.material = 1;
        o.faces.push_back(face);
    }
    kit::fit_box(o);
    return f;
}

// The hole: dark grey with a lighter rim; the near-black corners are skipped.
Bytes hole() {
    kit::Image24 p(8, 8, 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const float dx = x - 3.5f, dy = y - 3.5f, d = std::sqrt(dx * dx + dy * dy);
            if (d <= 2.6f)
                p.set(x, y, 0x383838);
            else if (d <= 3.8f)
                p.set(x, y, 0x8C8C8C);
        }
    return kit::write_bmp(p);
}

// Smoke frame k of 18: a grey-white puff growing and fading, on black.
Bytes smoke(int k) {
    kit::Image24 p(32, 32, 0);
    const float r = 4.0f + 11.0f * static_cast<float>(k) / 17.0f;
    const float bright = 1.0f - 0.85f * static_cast<float>(k) / 17.0f;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const float dx = x - 15.5f, dy = y - 15.5f, d = std::sqrt(dx * dx + dy * dy);
            if (d > r) continue;
            const float a = bright * (1.0f - d / (r + 1.0f));
            const auto c = static_cast<uint32_t>(std::fmin(255.0f, 250.0f * a));
            const auto b = static_cast<uint32_t>(std::fmin(255.0f, 240.0f * a));
            p.set(x, y, c << 16 | c << 8 | b);
        }
    return kit::write_bmp(p);
}

const bool registered = [] {
    const char* a = "precisi.dat";
    kit::add_row({a, "basicos.ini", archery_data::basicos});
    kit::add_row({a, "tiro.o3d", [] { return kit::write_o3d(aim_clip()); }});
    kit::add_row({a, "alto.o3d", [] { return kit::write_o3d(shooter(false)); }});
    kit::add_row({a, "alta.o3d", [] { return kit::write_o3d(shooter(true)); }});
    kit::add_row({a, "diana.o3d", [] { return kit::write_o3d(target_model()); }});
    kit::add_row({a, "dianaca2.bmp", face_picture});
    kit::add_row({a, "bala.bmp", hole});
    for (int k = 0; k < 18; ++k) {
        static std::string names[18];
        names[k] = "arena" + std::string(k + 2 < 10 ? "0" : "") + std::to_string(k + 2) + ".bmp";
        kit::add_row({a, names[k].c_str(), [k] { return smoke(k); }});
    }
    kit::add_row({a, "diana.bmp", archery_data::hud_target});
    kit::add_row({a, "flecha1b.bmp", [] { return archery_data::marker(true); }});
    kit::add_row({a, "flecha2b.bmp", [] { return archery_data::marker(false); }});
    kit::add_row({a, "x2.bmp", archery_data::hit_cross});
    field_art::add_hud_rows(a);
    return true;
}();

}  // namespace
