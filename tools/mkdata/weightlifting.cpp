// The lifting hall's event archive ("haltero.dat"): the tuning, the
// lifter's clip of the whole lift (the run-up to the grip, the pull into
// the squat, standing up, the jerk overhead, the drop), the barbell with
// red plates whose keys follow the lifter's hands, the push cue and the
// HUD pictures.
#include <cmath>

#include "events/attempts/weightlifting.h"
#include "tools/kit/athlete.h"
#include "tools/kit/bmp_writer.h"
#include "tools/kit/field_art.h"
#include "tools/kit/ini_writer.h"
#include "tools/kit/o3d_writer.h"
#include "tools/kit/registry.h"
#include "tools/kit/throw_props.h"

namespace {

using kit::Bytes;
namespace hl = halterofilia;

constexpr int kLiftFrames = 345;  // keys of the lifter and the barbell
constexpr float kPlateRadius = 23.0f;

Bytes basicos() {
    kit::IniWriter w;
    // the computer's simulated lifts read these
    w.section("BASE").key("MAX_FUERZA_TIOS", 1.0).key("MAX_FUERZA_TIAS", 1.0);
    w.key("CPU_ANGULO", 1.0).key("CPU_MAXDIS", 0.0);
    w.section("PRUEBA").key("TIEMPO_ALZADA", 40).key("TIEMPO_PRUEBA", 30);
    return w.bytes();
}

// The lifter's pose: leg, trunk and arm angles (the legs keep the feet on the floor).
struct lift_pose {
    float thigh, knee, trunk, shoulder, elbow;
};
struct key_pose {
    int frame;
    lift_pose p;
};
const key_pose kPoses[] = {
    {0, {0, 0, 0, 0, 0}},
    {hl::k_run_up_end, {1.3f, -2.3f, -0.9f, 0.9f, 0}},     // gripping the bar on the floor
    {120, {0.6f, -1.0f, -0.4f, 0.5f, 0}},                  // the pull
    {hl::k_phases[0].to, {1.2f, -2.1f, -0.15f, 2.2f, -2.6f}},  // caught at the shoulders, squatting
    {hl::k_phases[1].to, {0, 0, 0, 2.2f, -2.6f}},          // standing with the bar at the shoulders
    {255, {0.35f, -0.7f, 0, 2.2f, -2.6f}},                 // the dip
    {300, {0.1f, -0.2f, 0, 3.05f, 0}},                     // overhead
    {hl::k_phases[2].to, {0.1f, -0.2f, 0, 3.05f, 0}},
    {hl::k_crash_frame, {0, 0, 0, 0.4f, 0}},               // the bar let go
    {kLiftFrames - 1, {0, 0, 0, 0, 0}},
};

lift_pose pose_at(int f) {
    const int n = sizeof kPoses / sizeof kPoses[0];
    if (f <= kPoses[0].frame) return kPoses[0].p;
    for (int i = 1; i < n; ++i) {
        if (f > kPoses[i].frame) continue;
        const key_pose &a = kPoses[i - 1], &b = kPoses[i];
        float t = static_cast<float>(f - a.frame) / static_cast<float>(b.frame - a.frame);
        t = t * t * (3 - 2 * t);
        auto mix = [t](float x, float y) { return x + (y - x) * t; };
        return {mix(a.p.thigh, b.p.thigh), mix(a.p.knee, b.p.knee), mix(a.p.trunk, b.p.trunk),
                mix(a.p.shoulder, b.p.shoulder), mix(a.p.elbow, b.p.elbow)};
    }
    return kPoses[n - 1].p;
}

// Row-vector rotations as the skeleton composes them (child = local x parent).
struct m3 {
    float m[9];
};
m3 mul(const m3& a, const m3& b) {
    m3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i * 3 + j] = a.m[i * 3] * b.m[j] + a.m[i * 3 + 1] * b.m[3 + j] + a.m[i * 3 + 2] * b.m[6 + j];
    return r;
}
m3 rx(float a) {
    const float c = std::cos(a), s = std::sin(a);
    return {{1, 0, 0, 0, c, s, 0, -s, c}};
}
struct p3 {
    float x, y, z;
};
p3 offset(p3 from, float ox, float oy, float oz, const m3& r) {
    return {from.x + ox * r.m[0] + oy * r.m[3] + oz * r.m[6], from.y + ox * r.m[1] + oy * r.m[4] + oz * r.m[7],
            from.z + ox * r.m[2] + oy * r.m[5] + oz * r.m[8]};
}

// The hip height that keeps the ankles 6 cm over the floor.
float hip_height(const lift_pose& p) {
    const m3 thigh = rx(p.thigh), calf = mul(rx(p.knee), thigh);
    p3 a = offset({0, 0, 0}, 0, -4, 0, rx(0));
    a = offset(a, 0, -45, 0, thigh);
    a = offset(a, 0, -42, 0, calf);
    return 6 - a.y;
}

// The midpoint of the hands (the wrists and a grip's length on) in the model's space.
p3 hands(const lift_pose& p) {
    const float h = hip_height(p);
    const m3 trunk = rx(p.trunk), arm = mul(rx(p.shoulder), trunk), fore = mul(rx(p.elbow), arm);
    p3 s = offset({0, h, 0}, 0, 6, 0, rx(0));
    s = offset(s, 0, 45, 0, trunk);
    s = offset(s, 0, -29, 0, arm);
    s = offset(s, 0, -26, 0, fore);
    return offset(s, 0, -4, 0, fore);
}

athlete::body_pose body_at(int f) {
    const lift_pose p = pose_at(f);
    athlete::body_pose b;
    b.root_y = hip_height(p);
    b.j[athlete::TORSO].x = p.trunk;
    b.j[athlete::CABEZA].x = -p.trunk * 0.5f;
    for (int arm : {athlete::BRAZOD, athlete::BRAZOI}) b.j[arm].x = p.shoulder;
    for (int fore : {athlete::ANTEBRAZOD, athlete::ANTEBRAZOI}) b.j[fore].x = p.elbow;
    for (int thigh : {athlete::MUSLOD, athlete::MUSLOI}) b.j[thigh].x = p.thigh;
    for (int calf : {athlete::PANTORRILLAD, athlete::PANTORRILLAI}) b.j[calf].x = p.knee;
    for (int foot : {athlete::TALOND, athlete::TALONI}) b.j[foot].x = -(p.thigh + p.knee);
    return b;
}

Bytes lifter() { return kit::write_o3d(athlete::make_clip(kLiftFrames, body_at)); }

// Where the bar is at a frame: on the platform until the grip, in the
// hands to the end of the jerk, falling to the platform by the crash.
p3 bar_at(int f) {
    const p3 grip = hands(pose_at(hl::k_run_up_end));
    const p3 rest{0, kPlateRadius, grip.z};
    if (f <= hl::k_run_up_end || f >= hl::k_crash_frame) return rest;
    if (f <= hl::k_phases[2].to) return hands(pose_at(f));
    const p3 up = hands(pose_at(hl::k_phases[2].to));
    const float u = static_cast<float>(f - hl::k_phases[2].to) / (hl::k_crash_frame - hl::k_phases[2].to);
    return {up.x, up.y - (up.y - rest.y) * u * u, up.z + (rest.z - up.z) * u};
}

// A plate: a 16-sided disc across the bar (axis x) from x0 to x1.
void plate(throw_props::mesh& m, float x0, float x1, float r, uint32_t rgb) {
    const int n = 16;
    for (int i = 0; i < n; ++i) {
        const float a0 = 6.2831853f * i / n, a1 = 6.2831853f * (i + 1) / n;
        const float y0 = r * std::cos(a0), z0 = r * std::sin(a0), y1 = r * std::cos(a1), z1 = r * std::sin(a1);
        for (float x : {x0, x1}) {
            const float c[3] = {x, 0, 0}, p[3] = {x, y0, z0}, q[3] = {x, y1, z1};
            m.quad(c, p, q, c, rgb);
        }
        const float a[3] = {x0, y0, z0}, b[3] = {x1, y0, z0}, c[3] = {x1, y1, z1}, d[3] = {x0, y1, z1};
        m.quad(a, b, c, d, rgb);
    }
}

Bytes barbell() {
    throw_props::mesh m(kLiftFrames);
    // colours by texture, lit as the lifter is: steel, red plates, blue plates
    m.f.materials = {{1, 1, 1, "acero.bmp"}, {1, 1, 1, "placar.bmp"}, {1, 1, 1, "placaz.bmp"}};
    auto paint = [&m](size_t from, int material) {
        for (size_t i = from; i < m.obj().faces.size(); ++i) m.obj().faces[i].material = material;
    };
    size_t from = 0;
    m.box(0, -1.4f, 0, 1, 0, 220, 2.8f, 2.8f, 0xB8B8C0);  // the bar, across the lifter
    paint(from, 0);
    for (float side : {-1.0f, 1.0f}) {
        from = m.obj().faces.size();
        plate(m, side * 76, side * 84, kPlateRadius, 0xC01818);
        plate(m, side * 84, side * 90, kPlateRadius, 0xC01818);
        paint(from, 1);
        from = m.obj().faces.size();
        plate(m, side * 90, side * 94, 16, 0x2040C0);
        paint(from, 2);
        from = m.obj().faces.size();
        plate(m, side * 94, side * 97, 5, 0xB8B8C0);  // the collar
        paint(from, 0);
    }
    o3d::File f = m.done();
    o3d::Object& o = f.objects[0];
    o.name = "BARRA";
    o.flags = 0;
    for (int k = 0; k < kLiftFrames; ++k) {
        const p3 b = bar_at(k);
        o.keys[static_cast<size_t>(k)].px = b.x;
        o.keys[static_cast<size_t>(k)].py = b.y;
        o.keys[static_cast<size_t>(k)].pz = b.z;
    }
    return kit::write_o3d(f);
}

// The push cue: an up arrow on a yellow disc.
Bytes push_cue() {
    kit::Image24 p(48, 48, 0);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) {
            const int dx = x - 24, dy = y - 24;
            if (dx * dx + dy * dy <= 22 * 22) p.fill_rect(x, y, 1, 1, 0xF0C020);
        }
    for (int y = 8; y < 24; ++y) {
        const int w = (y - 8) + 1;
        p.fill_rect(24 - w, y, 2 * w, 1, 0xC02010);
    }
    p.fill_rect(18, 24, 12, 16, 0xC02010);
    return kit::write_bmp(p);
}

const bool registered = [] {
    const char* a = "haltero.dat";
    kit::add_row({a, "basicos.ini", basicos});
    kit::add_row({a, "Haltero1.o3d", lifter});
    kit::add_row({a, "pesasani.o3d", barbell});
    kit::add_row({a, "halteric.bmp", push_cue});
    kit::add_row({a, "acero.bmp", [] { return kit::write_bmp(kit::Image24(8, 8, 0xB8B8C0)); }});
    kit::add_row({a, "placar.bmp", [] { return kit::write_bmp(kit::Image24(8, 8, 0xC81414)); }});
    kit::add_row({a, "placaz.bmp", [] { return kit::write_bmp(kit::Image24(8, 8, 0x1838C8)); }});
    field_art::add_hud_rows(a);
    return true;
}();

}  // namespace
