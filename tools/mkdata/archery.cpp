// The archery archive ("arco.dat"): tuning, the archer (two builds) holding
// the bow, the draw clip, the arrow in the bow and the flying arrow, the HUD
// target with its two sweeping markers and the hit cross, and the field
// events' HUD pictures.
#include <algorithm>
#include <cmath>
#include <string>

#include "tools/kit/athlete.h"
#include "tools/kit/field_art.h"
#include "tools/kit/ini_writer.h"
#include "tools/kit/o3d_writer.h"
#include "tools/kit/registry.h"
#include "tools/kit/throw_props.h"
#include "tools/mkdata/archery.h"
#include "tools/mkdata/long_jump.h"

namespace {

using kit::Bytes;
namespace ad = archery_data;
constexpr float kPi = 3.14159265f;

}  // namespace

namespace archery_data {

kit::Bytes basicos() {
    kit::IniWriter w;
    w.section("BASE").key("USE_TECLADO", 1).key("REPLAY", 0).key("LEN_JUMP", 1000.0);
    w.key("ANG_INIT", 0.0).key("ANG_VELOCIDAD", 0.0);
    w.key("VEL_VELOCIMETRO", static_cast<double>(long_jump_data::kVelVelocimetro));
    // the country key is the long jump's, whose gains scale with its ceilings
    w.key("MAX_FUERZA_TIOS", static_cast<double>(long_jump_data::kMaxMen));
    w.key("MAX_FUERZA_TIAS", static_cast<double>(long_jump_data::kMaxWomen));
    w.key("CPU_ANGULO", 1.0).key("CPU_MAXDIS", 1.0);
    return w.bytes();
}

}  // namespace archery_data

namespace {

using archery_data::basicos;

float ramp(int f, int from, int to) {
    if (f <= from) return 0;
    if (f >= to) return 1;
    return static_cast<float>(f - from) / static_cast<float>(to - from);
}

// Side-on at the line: the bow arm rises to the target, the string hand
// draws back to the chin, holds, releases at 200 and follows through.
athlete::body_pose draw_pose(int f) {
    athlete::body_pose p;
    const float raise = ramp(f, 0, 50);
    const float draw = ramp(f, 60, 156) * (f <= ad::kRelease ? 1.0f : 1.0f - 0.6f * ramp(f, ad::kRelease, 215));
    p.j[athlete::BASE].y = ad::kBodyTurn;
    p.j[athlete::CABEZA].y = -1.2f * raise;
    p.j[athlete::BRAZOI].z = -1.55f * raise;  // the bow arm straight out to the side
    p.j[athlete::BRAZOD].z = 1.2f * raise;
    p.j[athlete::BRAZOD].x = -0.3f * raise;
    p.j[athlete::ANTEBRAZOD].z = -(0.4f + 1.8f * draw) * raise;
    if (f > ad::kRelease) p.j[athlete::BRAZOD].z += 0.3f * ramp(f, ad::kRelease, 206);
    p.root_y = athlete::kHipHeight;
    return p;
}

std::vector<o3d::Key> bow_keys(const std::vector<o3d::Key>& body) {
    o3d::Key k = body[athlete::MANOI];  // the hand's turn: the bow follows it
    k.px = 0, k.py = -6, k.pz = 0;
    return {k};
}

// The bow: a tall stave through the hand and its string.
o3d::Object bow_object() {
    throw_props::mesh m;
    m.box(0, -62, 0, 1, 0, 3, 3, 124, 0x6A3A18);
    m.box(2.5f, -58, 0, 1, 0, 0.6f, 0.6f, 116, 0xE8E8E0);
    o3d::File f = m.done();
    o3d::Object o = f.objects[0];
    o.name = "ARCO";
    return o;
}

// The bib on the chest copied onto the back, where the cameras behind the
// line see it: mirrored through the torso, the number reading the right way.
void add_back_bib(o3d::Object& torso) {
    constexpr int kBib = 1;
    std::vector<o3d::Face> front;
    for (const o3d::Face& face : torso.faces)
        if (face.material == kBib) front.push_back(face);
    float u0 = 1e9f, u1 = -1e9f;
    for (const o3d::Face& face : front)
        for (int i : face.v) u0 = std::min(u0, torso.vertices[i].u), u1 = std::max(u1, torso.vertices[i].u);
    for (const o3d::Face& face : front) {
        int v[3];
        float cy = 0, cx = 0, cz = 0;
        for (int k = 0; k < 3; ++k) {
            o3d::Vertex w = torso.vertices[face.v[k]];
            w.z = -w.z;
            w.u = u0 + u1 - w.u;
            kit::set_normal(w, 0, 0, 1);
            cx += w.x / 3, cy += w.y / 3, cz += w.z / 3;
            v[k] = static_cast<int>(torso.vertices.size());
            torso.vertices.push_back(w);
        }
        kit::add_inward_triangle(torso, v[0], v[1], v[2], kBib, cx, cy, cz - 1);
    }
    kit::fit_box(torso);
}

o3d::File archer(bool women) {
    o3d::File f = athlete::model(0, women ? athlete::build::slim : athlete::build::normal);
    add_back_bib(f.objects[athlete::TORSO]);
    f.materials = {{1, 1, 1, women ? "tiradora.bmp" : "tirador.bmp"}, {1, 1, 1, "tirodors.bmp"}, {1, 1, 1, "NULL"}};
    o3d::Object bow = bow_object();
    for (o3d::Face& face : bow.faces) face.material = 2;
    bow.keys = {bow.keys.empty() ? o3d::Key{} : bow.keys[0]};
    bow.keys[0].py = -6;
    f.objects.push_back(bow);
    f.parents.push_back(athlete::MANOI);
    return f;
}

o3d::File draw_clip() {
    std::vector<std::string> names = athlete::names();
    std::vector<int32_t> parents = athlete::parents();
    names.push_back("ARCO");
    parents.push_back(athlete::MANOI);
    std::vector<std::vector<o3d::Key>> keys(names.size());
    for (int f = 0; f < ad::kClipFrames; ++f) {
        const std::vector<o3d::Key> k = athlete::pose_keys(draw_pose(f));
        for (size_t i = 0; i < k.size(); ++i) keys[i].push_back(k[i]);
        keys.back().push_back(bow_keys(k)[0]);
    }
    return kit::make_animation(names, parents, keys);
}

// The arrow: 75 cm, its tip at the origin, the shaft along -x, fletching at the back.
throw_props::mesh arrow_mesh(int keys) {
    throw_props::mesh m(keys);
    m.box(-37.5f, -0.4f, 0, 1, 0, 75, 0.8f, 0.8f, 0xC8A060);
    m.box(-2, -0.7f, 0, 1, 0, 4, 1.4f, 1.4f, 0x303030);
    m.box(-71, -2.5f, 0, 1, 0, 8, 0.3f, 5, 0xE02020);
    return m;
}

o3d::File flying_arrow() { return arrow_mesh(1).done(); }

// The arrow in the bow, in the archer's frame: nocked at the bow arm's
// height, along the draw, its keys following the clip.
o3d::File held_arrow() {
    throw_props::mesh m = arrow_mesh(ad::kClipFrames);
    o3d::File f = m.done();
    o3d::Object& o = f.objects[0];
    o.keys.clear();
    for (int fr = 0; fr < ad::kClipFrames; ++fr) {
        o3d::Key k;
        const float raise = ramp(fr, 0, 50), draw = ramp(fr, 60, 156);
        k.py = 60 + (ad::kHeldHeight - 60) * raise;
        k.pz = 0;
        k.px = (ad::kHeldForward - 20 * draw) * raise;
        o.keys.push_back(k);
    }
    f.key_count = ad::kClipFrames;
    return f;
}

}  // namespace

namespace archery_data {

// ---- the HUD target and its markers ----

namespace {
uint32_t ring_colour(int ring) {  // 1 (outer) .. 10 (gold centre)
    if (ring >= 9) return 0xF0D020;
    if (ring >= 7) return 0xE02828;
    if (ring >= 5) return 0x2878E0;
    if (ring >= 3) return 0x383838;
    return 0xF4F4F4;
}

}  // namespace

kit::Bytes hud_target() {
    kit::Image24 p(ad::kHudSize, ad::kHudSize, 0);
    const float c = ad::kHudSize / 2.0f;
    for (int y = 0; y < ad::kHudSize; ++y)
        for (int x = 0; x < ad::kHudSize; ++x) {
            const int d = static_cast<int>(std::sqrt((x - 53) * (x - 53) + (y - 53) * (y - 53) + 0.0));
            (void)c;
            if (d > 50) continue;
            const int k = d <= 5 ? 1 : (d + 4) / 5;
            p.set(x, y, ring_colour(11 - k));
        }
    return kit::write_bmp(p);
}

kit::Bytes marker(bool up) {
    kit::Image24 p(12, 12, 0);
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j) {
            // a triangle pointing up (under the target) or left (beside it)
            const int along = up ? i : j, across = up ? j : i;
            if (std::abs(across - 6) <= along / 2) p.set(up ? across : along, up ? along : across, 0xFFFFFF);
        }
    return kit::write_bmp(p);
}

kit::Bytes hit_cross() {
    kit::Image24 p(9, 9, 0);
    for (int i = 0; i < 9; ++i) {
        p.set(i, i, 0x30FF30);
        p.set(8 - i, i, 0x30FF30);
    }
    return kit::write_bmp(p);
}

}  // namespace archery_data

namespace {

using archery_data::hud_target;
using archery_data::hit_cross;
using archery_data::marker;

const bool registered = [] {
    const char* a = "arco.dat";
    kit::add_row({a, "basicos.ini", basicos});
    kit::add_row({a, "tiro.o3d", [] { return kit::write_o3d(draw_clip()); }});
    kit::add_row({a, "alto.o3d", [] { return kit::write_o3d(archer(false)); }});
    kit::add_row({a, "alta.o3d", [] { return kit::write_o3d(archer(true)); }});
    kit::add_row({a, "flecha.o3d", [] { return kit::write_o3d(flying_arrow()); }});
    kit::add_row({a, "flechani.o3d", [] { return kit::write_o3d(held_arrow()); }});
    kit::add_row({a, "diana.bmp", hud_target});
    kit::add_row({a, "flecha1b.bmp", [] { return marker(true); }});
    kit::add_row({a, "flecha2b.bmp", [] { return marker(false); }});
    kit::add_row({a, "x2.bmp", hit_cross});
    field_art::add_hud_rows(a);
    return true;
}();

}  // namespace
