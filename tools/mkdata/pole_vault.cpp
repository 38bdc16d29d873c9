// The pole vault's archive ("pertiga.dat"): tuning, the vault from the run
// with the pole to the drop onto the mat, the refused plant, the four poles
// (carried, refused, bending and released, falling), the bar, the uprights,
// both mats, the judge's library and the HUD and viewer pictures.
#include <cmath>
#include <cstdio>

#include "tools/kit/athlete.h"
#include "tools/kit/field_art.h"
#include "tools/kit/ini_writer.h"
#include "tools/kit/o3d_writer.h"
#include "tools/kit/registry.h"
#include "tools/mkdata/pole_vault.h"

namespace {

using kit::Bytes;
namespace pv = pole_vault_data;
constexpr float kPi = 3.14159265f;

Bytes basicos() {
    kit::IniWriter w;
    w.section("BASE").key("USE_TECLADO", 1).key("REPLAY", 0);
    w.key("LEN_JUMP", 0.0).key("ANG_INIT", 0.0);
    w.key("ANG_VELOCIDAD", static_cast<double>(pv::kAngVelocidad));
    w.key("VEL_VELOCIMETRO", static_cast<double>(pv::kVelVelocimetro));
    w.key("MAX_FUERZA_TIOS", static_cast<double>(pv::kMaxMen)).key("MAX_FUERZA_TIAS", static_cast<double>(pv::kMaxWomen));
    w.key("CPU_ANGULO", 0.0).key("CPU_MAXDIS", 0.0);
    return w.bytes();
}

float ease(float t) { return 0.5f - 0.5f * std::cos(kPi * std::fmin(1.0f, std::fmax(0.0f, t))); }

// The run-up's forward step: gathering speed to frame 171, then a steady
// speed that brings the hips to the plant spot at frame 345.
float run_step(int f) {
    static const float full = [] {
        float first = 0;
        for (int g = 0; g < pv::kFullSpeed; ++g) first += 6.0f + 5.5f * static_cast<float>(g) / (pv::kFullSpeed - 1);
        return (pv::kStartX - pv::kPlantX - first) / static_cast<float>(pv::kPlant - pv::kFullSpeed);
    }();
    if (f < pv::kFullSpeed) return 6.0f + 5.5f * static_cast<float>(f) / (pv::kFullSpeed - 1);
    return full;
}

// Forward travel (-x) a frame: the run, the swing over the box, the flight
// over the bar and onto the mat.
float vault_step(int f) {
    if (f < pv::kPlant) return run_step(f);
    if (f < pv::kRelease) return (pv::kPlantX - pv::kReleaseX) / static_cast<float>(pv::kRelease - pv::kPlant);
    if (f < pv::kOnMat) return 380.0f / static_cast<float>(pv::kOnMat - pv::kRelease);
    return 0.0f;
}

// The hips' height above the runway.
float vault_height(int f) {
    const float hip = athlete::kHipHeight;
    if (f < pv::kPlant) return hip + 3.0f * std::sin(static_cast<float>(f) * 0.6f);
    if (f < pv::kRelease) return hip + (430.0f - hip) * ease(static_cast<float>(f - pv::kPlant) / (pv::kRelease - pv::kPlant));
    if (f < pv::kTop) return 430.0f + (pv::kPeak - 430.0f) * std::sin(0.5f * kPi * (f - pv::kRelease) / (pv::kTop - pv::kRelease));
    if (f < 394) return pv::kPeak;
    if (f < pv::kOnMat) {
        const float t = static_cast<float>(f - 394) / (pv::kOnMat - 394);
        return pv::kPeak + (120.0f - pv::kPeak) * t * t;
    }
    return 120.0f;
}

void running_legs(athlete::body_pose& p, int f) {
    const float s = std::sin(static_cast<float>(f) * 0.6f);
    p.j[athlete::MUSLOD].x = 0.7f * s, p.j[athlete::MUSLOI].x = -0.7f * s;
    p.j[athlete::PANTORRILLAD].x = -0.6f * (1 + s), p.j[athlete::PANTORRILLAI].x = -0.6f * (1 - s);
}

athlete::body_pose vault_pose(int f) {
    athlete::body_pose p;
    p.root_z = -vault_step(f);
    p.root_y = vault_height(f);
    if (f < pv::kPlant) {
        running_legs(p, f);
        // both hands forward on the pole, the left one leading
        p.j[athlete::BRAZOI].x = 0.9f, p.j[athlete::ANTEBRAZOI].x = 0.5f;
        p.j[athlete::BRAZOD].x = 0.5f, p.j[athlete::ANTEBRAZOD].x = 0.9f;
        p.j[athlete::BRAZOD].x -= 0.2f * std::sin(static_cast<float>(f) * 0.6f);
    } else if (f < pv::kRelease) {
        // the swing on the bending pole: arms above the head, the body
        // rolling back until it hangs head down
        const float t = ease(static_cast<float>(f - pv::kPlant) / (pv::kRelease - pv::kPlant));
        p.j[athlete::BASE].x = -2.8f * t;
        p.j[athlete::BRAZOI].x = p.j[athlete::BRAZOD].x = 2.9f * (0.4f + 0.6f * t);
        p.j[athlete::MUSLOD].x = p.j[athlete::MUSLOI].x = 1.2f * std::sin(kPi * t);
        p.j[athlete::PANTORRILLAD].x = p.j[athlete::PANTORRILLAI].x = -0.8f * std::sin(kPi * t);
    } else if (f < pv::kOnMat) {
        // over the bar head down, then turning onto the back
        const float t = static_cast<float>(f - pv::kRelease) / (pv::kOnMat - pv::kRelease);
        p.j[athlete::BASE].x = -2.8f - 1.8f * ease(t);
        p.j[athlete::BRAZOI].x = p.j[athlete::BRAZOD].x = 2.9f - 1.5f * t;
        p.j[athlete::MUSLOD].x = p.j[athlete::MUSLOI].x = 0.3f * t;
    } else {
        // on the back on the mat, then sitting up
        const float t = std::fmin(1.0f, static_cast<float>(f - pv::kOnMat) / 40.0f);
        p.j[athlete::BASE].x = -1.46f * (1 - 0.5f * t);
        p.j[athlete::MUSLOD].x = p.j[athlete::MUSLOI].x = 1.2f * t;
        p.j[athlete::BRAZOI].z = -0.4f, p.j[athlete::BRAZOD].z = 0.4f;
    }
    return p;
}

// The refused vault, played from 345: running through under the bar, braking
// before the mat, hands on the head.
athlete::body_pose refusal_pose(int f) {
    if (f < pv::kPlant) return vault_pose(f);
    athlete::body_pose p;
    const float t = static_cast<float>(f - pv::kPlant) / 60.0f;
    p.root_z = t < 1 ? -10.0f * (1 - t) : 0.0f;
    p.root_y = athlete::kHipHeight;
    if (t < 1) running_legs(p, f);
    const float hands = std::fmin(1.0f, t);
    p.j[athlete::BRAZOI].x = p.j[athlete::BRAZOD].x = 2.6f * hands;
    p.j[athlete::ANTEBRAZOI].x = p.j[athlete::ANTEBRAZOD].x = 1.8f * hands;
    return p;
}

Bytes vault_clip() { return kit::write_o3d(athlete::make_clip(pv::kVaultFrames, vault_pose)); }
Bytes demo_clip() { return kit::write_o3d(athlete::make_clip(1, vault_pose)); }
Bytes refusal_clip() { return kit::write_o3d(athlete::make_clip(pv::kRefusalFrames, refusal_pose)); }

o3d::Key turn_x(float a) {
    o3d::Key k;
    k.qx = std::sin(0.5f * a);
    k.qw = std::cos(0.5f * a);
    return k;
}

// A pole of 470 cm: dark grip tape at the back end, a fibreglass body and a
// white tip.
void pole_body(field_art::box_model& m, bool upright) {
    auto seg = [&](float a, float b, uint32_t rgb) {
        if (upright)
            m.box(-2, 2, a, b, -2, 2, rgb);
        else
            m.box(-2, 2, -2, 2, -b, -a, rgb);
    };
    seg(0, 20, 0xF0F0F0);
    seg(20, 400, 0xE0A020);
    seg(400, 470, 0x202020);
}

// A single-object pole with its tilt per frame.
Bytes tilting_pole(int frames, float (*tilt)(int), float back) {
    field_art::box_model m;
    pole_body(m, false);
    o3d::File f = m.f;
    for (o3d::Vertex& v : f.objects[0].vertices) v.z += back;
    kit::fit_box(f.objects[0]);
    f.key_count = frames;
    f.objects[0].keys.clear();
    for (int k = 0; k < frames; ++k) f.objects[0].keys.push_back(turn_x(tilt(k)));
    return kit::write_o3d(f);
}

// Carried in the left hand: high in the first strides, lowered at full
// speed, the tip down into the box at the plant.
float carried_tilt(int f) {
    if (f < pv::kFullSpeed) return 0.5f;
    if (f < pv::kPlant) return 0.5f - 0.45f * ease(static_cast<float>(f - pv::kFullSpeed) / 120.0f);
    return 0.05f - 0.5f * ease(static_cast<float>(f - pv::kPlant) / 20.0f);
}
float refused_tilt(int f) {
    if (f < pv::kPlant) return carried_tilt(f);
    return 0.05f - 0.3f * ease(static_cast<float>(f - pv::kPlant) / 15.0f);
}
// On the runway after a refusal: dropped from the hand, falling flat.
float falling_tilt(int f) {
    if (f < 390) return 0.6f;
    return 0.6f * (1 - ease(static_cast<float>(f - 390) / 18.0f));
}

Bytes carried_pole() { return tilting_pole(pv::kCarriedFrames, carried_tilt, 330); }
Bytes refused_pole() { return tilting_pole(pv::kErrorFrames, refused_tilt, 330); }
Bytes falling_pole() { return tilting_pole(pv::kFallFrames, falling_tilt, 0); }

// The released pole: standing in the box (its tip 383 cm ahead of the
// placement, below the runway), springing straight, then falling back
// towards the runway.
Bytes bending_pole() {
    field_art::box_model root;
    root.box(-0.5f, 0.5f, 0, 1, -0.5f, 0.5f, 0x202020);
    field_art::box_model body;
    pole_body(body, true);
    o3d::File f = root.f;
    f.objects[0].name = "BASE";
    o3d::Object o = body.f.objects[0];
    o.name = "PERTIGA";
    f.objects.push_back(o);
    f.has_parents = true;
    f.parents = {-1, 0};
    f.key_count = pv::kBendFrames;
    f.objects[0].keys.assign(static_cast<size_t>(pv::kBendFrames), o3d::Key{});
    f.objects[1].keys.clear();
    for (int k = 0; k < pv::kBendFrames; ++k) {
        const float t = static_cast<float>(k - pv::kRelease) / 60.0f;
        o3d::Key key = turn_x(k < pv::kRelease ? 0.35f : 0.12f + 1.3f * ease(t * t));
        key.px = 0, key.py = -5, key.pz = -383;
        f.objects[1].keys.push_back(key);
    }
    return kit::write_o3d(f);
}

Bytes bar() {
    field_art::box_model m;
    for (int k = 0; k < 9; ++k) {
        const float z0 = -225 + 50 * k;
        m.box(-1.5f, 1.5f, -1.5f, 1.5f, z0, z0 + 50, k % 2 ? 0x2040D0 : 0xF4F4F4);
    }
    return m.bytes();
}

// Uprights at the bar's ends: posts from -700 to +20, pegs at 0, bases on
// the ground at every height, graduated.
Bytes uprights() {
    field_art::box_model m;
    for (float z : {-232.0f, 232.0f}) {
        m.box(-5, 5, -700, 20, z - 5, z + 5, 0xE8E8E8);
        for (int k = 0; k < 28; ++k) m.box(-6, 6, -700 + 25.0f * k, -698 + 25.0f * k, z - 6, z + 6, 0x202020);
        m.box(-3, 3, -3, 0, z + (z < 0 ? 5 : -12), z + (z < 0 ? 12 : -5), 0x303030);
    }
    return m.bytes();
}

// The vaulting mat about its placement (turned a quarter to face the
// runway): blue, its front pads either side of the box.
field_art::box_model mat_model() {
    field_art::box_model m;
    m.box(-300, 300, 0, 105, -535, 380, 0x2050D0);
    m.box(-295, 295, 105, 106, -530, 375, 0x3868E8);
    m.box(-300, -45, 0, 90, 380, 440, 0x2050D0);
    m.box(45, 300, 0, 90, 380, 440, 0x2050D0);
    return m;
}

Bytes mat_clip(bool squash) {
    o3d::File f = mat_model().f;
    f.key_count = pv::kMatFrames;
    o3d::Object& o = f.objects[0];
    o.keys.clear();
    for (int k = 0; k < pv::kMatFrames; ++k) {
        o3d::Key key;
        const int d = k - pv::kOnMat;
        const float s = !squash || d < 0 ? 0.0f : d < 8 ? d / 8.0f : d < 40 ? 1.0f - (d - 8) / 32.0f : 0.0f;
        key.sy = 1.0f - 0.3f * s;
        o.keys.push_back(key);
    }
    return kit::write_o3d(f);
}

// "pistper.o3d": the officials by the uprights with their measuring
// standard, and athletes waiting between the runway and the stands, clear
// of the runway and of the mat.
Bytes officials() {
    const uint32_t blazer = 0x202A50, grey = 0x505058;
    o3d::File f = field_art::figure_group({
        {pv::kBarX + 40.0f, pv::kBarZ + 380.0f, 3.1416f, blazer, grey},
        {pv::kBarX + 40.0f, pv::kBarZ - 380.0f, 0.0f, blazer, grey},
        {-2620.0f, 5350.0f, 3.0f, 0xC02020, 0x202020},
        {-2550.0f, 5380.0f, 3.2f, 0x20A040, 0x303030},
        {-2480.0f, 5350.0f, 3.4f, 0xE0C020, 0x202020},
    });
    f.objects.push_back(field_art::measuring_standard(pv::kBarX + 60.0f, pv::kBarZ + 330.0f, 650.0f));
    return kit::write_o3d(f);
}

const bool registered = [] {
    const char* a = "pertiga.dat";
    kit::add_row({a, "basicos.ini", basicos});
    kit::add_row({a, "animatio.o3d", vault_clip});
    kit::add_row({a, "autoani.o3d", demo_clip});
    kit::add_row({a, "anitioma.o3d", refusal_clip});
    kit::add_row({a, "liston.o3d", bar});
    kit::add_row({a, "soporte.o3d", uprights});
    kit::add_row({a, "colchon.o3d", [] { return mat_clip(true); }});
    kit::add_row({a, "colchon2.o3d", [] { return mat_clip(false); }});
    kit::add_row({a, "pertiga.o3d", carried_pole});
    kit::add_row({a, "error.o3d", refused_pole});
    kit::add_row({a, "animaper.o3d", bending_pole});
    kit::add_row({a, "aniperma.o3d", falling_pole});
    kit::add_row({a, "fajuez.o3d", [] { return kit::write_o3d(athlete::model(0, athlete::build::heavy)); }});
    kit::add_row({a, "faan.o3d", field_art::judge_flag});
    kit::add_row({a, "okan.o3d", field_art::judge_flag});
    kit::add_row({"figurant.dat", "pistper.o3d", officials});
    field_art::add_hud_rows(a);
    return true;
}();

}  // namespace
