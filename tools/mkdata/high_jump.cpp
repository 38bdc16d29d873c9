// The high jump's archive ("altura.dat"): tuning, the approach on a curve,
// the flop and the landing, the computer's demonstration, the bar, the
// uprights, the mats, the judge's library and the HUD and viewer pictures.
#include <cmath>
#include <cstdio>

#include "tools/kit/athlete.h"
#include "tools/kit/field_art.h"
#include "tools/kit/ini_writer.h"
#include "tools/kit/o3d_writer.h"
#include "tools/kit/registry.h"
#include "tools/mkdata/high_jump.h"

namespace {

using kit::Bytes;
namespace hj = high_jump_data;
constexpr float kPi = 3.14159265f;

Bytes basicos() {
    kit::IniWriter w;
    w.section("BASE").key("USE_TECLADO", 1).key("REPLAY", 0);
    w.key("LEN_JUMP", 0.0).key("ANG_INIT", 0.0);
    w.key("ANG_VELOCIDAD", static_cast<double>(hj::kAngVelocidad));
    w.key("VEL_VELOCIMETRO", static_cast<double>(hj::kVelVelocimetro));
    w.key("MAX_FUERZA_TIOS", static_cast<double>(hj::kMaxMen)).key("MAX_FUERZA_TIAS", static_cast<double>(hj::kMaxWomen));
    w.key("CPU_ANGULO", 0.0).key("CPU_MAXDIS", 0.0);
    return w.bytes();
}

// The root's height above the ground at a frame (scale 1): standing, the
// crouch of the last strides, the rise to the peak over the bar line, the
// fall onto the mat and lying there.
float hip_height(int f) {
    if (f < hj::kTakeOff) return athlete::kHipHeight - (f > 330 ? 10.0f * std::sin(kPi * (f - 330) / 23.0f) : 0.0f);
    if (f <= hj::kTopFrom) {
        const float t = static_cast<float>(f - hj::kTakeOff) / (hj::kTopFrom - hj::kTakeOff);
        return athlete::kHipHeight + (hj::kPeak - athlete::kHipHeight) * std::sin(kPi * 0.5f * t);
    }
    if (f <= hj::kTopTo) return hj::kPeak;
    if (f <= hj::kOnMat) {
        const float t = static_cast<float>(f - hj::kTopTo) / (hj::kOnMat - hj::kTopTo);
        return hj::kPeak + (80.0f - hj::kPeak) * t * t;
    }
    return 80.0f;
}

// Forward (-x) and sideways (-z) travel per frame: the straight first
// strides, the curve towards the bar's centre, the take-off, the flight
// across the bar line and a slide on the mat.
void travel(int f, float* fwd, float* side) {
    const float run = hj::kStartX - hj::kTakeOffX;  // to the take-off spot
    const float across = hj::kStartZ - hj::kBarZ;
    *fwd = *side = 0;
    if (f < hj::kTakeOff) {
        *fwd = run / hj::kTakeOff;
        auto curve = [&](int g) {
            if (g <= 120) return 0.0f;
            if (g >= hj::kTakeOff) return across;
            return across * 0.5f * (1 - std::cos(kPi * static_cast<float>(g - 120) / (hj::kTakeOff - 120)));
        };
        *side = curve(f + 1) - curve(f);
    } else if (f < 357) {
        *fwd = 4.0f;
    } else if (f <= hj::kOnMat) {
        *fwd = hj::kFlightStep;
    } else if (f < 395) {
        *fwd = 2.0f;
    }
}

athlete::body_pose jump_pose(int f, bool absolute) {
    athlete::body_pose p;
    float fwd = 0, side = 0;
    travel(f, &fwd, &side);
    // the root's steps are in the body's frame: -z forwards, +x sideways
    p.root_z = -fwd;
    p.root_x = side;
    (void)absolute;
    p.root_y = hip_height(f);
    const float run = f < hj::kTakeOff ? static_cast<float>(f) * 0.5f : 0;
    if (f < hj::kTakeOff) {
        const float s = std::sin(run);
        p.j[athlete::MUSLOD].x = 0.6f * s, p.j[athlete::MUSLOI].x = -0.6f * s;
        p.j[athlete::PANTORRILLAD].x = -0.5f * (1 + s), p.j[athlete::PANTORRILLAI].x = -0.5f * (1 - s);
        p.j[athlete::BRAZOD].x = -0.5f * s, p.j[athlete::BRAZOI].x = 0.5f * s;
    } else if (f <= hj::kOnMat + 10) {
        // the flight: the body upright, the knees a little bent, the arms
        // along it; the pitch lays it out over the bar head first
        const float t = std::fmin(1.0f, static_cast<float>(f - hj::kTakeOff) / 8.0f);
        p.j[athlete::MUSLOD].x = p.j[athlete::MUSLOI].x = 0.2f * t;
        p.j[athlete::PANTORRILLAD].x = p.j[athlete::PANTORRILLAI].x = -0.3f * t;
        p.j[athlete::BRAZOD].z = 0.15f * t, p.j[athlete::BRAZOI].z = -0.15f * t;
    } else {
        // lying on the mat, then sitting up
        const float t = std::fmin(1.0f, static_cast<float>(f - hj::kOnMat - 10) / 30.0f);
        p.j[athlete::BASE].x = -1.45f * (1 - 0.5f * t);
        p.j[athlete::MUSLOD].x = p.j[athlete::MUSLOI].x = 1.2f * t;
    }
    return p;
}

Bytes jump_clip() { return kit::write_o3d(athlete::make_clip(hj::kJumpFrames, [](int f) { return jump_pose(f, false); })); }
Bytes demo_clip() { return kit::write_o3d(athlete::make_clip(hj::kJumpFrames, [](int f) { return jump_pose(f, true); })); }

// The bar: 400 cm along z at the bar line, 3 cm thick, white with red bands,
// its centre line at model y 0.
Bytes bar() {
    field_art::box_model m;
    for (int k = 0; k < 8; ++k) {
        const float z0 = hj::kBarZ - 200 + 50 * k;
        m.box(hj::kBarX - 1.5f, hj::kBarX + 1.5f, -1.5f, 1.5f, z0, z0 + 50, k % 2 ? 0xD02020 : 0xF4F4F4);
    }
    return m.bytes();
}

// The uprights at the bar's ends: posts from -300 to +20, pegs at 0.
Bytes uprights() {
    field_art::box_model m;
    for (float z : {hj::kBarZ - 206.0f, hj::kBarZ + 206.0f}) {
        m.box(hj::kBarX - 4, hj::kBarX + 4, -300, 20, z - 4, z + 4, 0xE8E8E8);
        for (int k = 0; k < 12; ++k) m.box(hj::kBarX - 5, hj::kBarX + 5, -300 + 25.0f * k, -298 + 25.0f * k, z - 5, z + 5, 0x202020);
        m.box(hj::kBarX - 3, hj::kBarX + 3, -3, 0, z + (z < hj::kBarZ ? 4 : -10), z + (z < hj::kBarZ ? 10 : -4), 0x303030);
    }
    return m.bytes();
}

field_art::box_model mat_model() {
    field_art::box_model m;
    m.box(3080, 3643, 0, 66, hj::kBarZ - 250, hj::kBarZ + 250, 0x2050D0);
    m.box(3085, 3638, 66, 67, hj::kBarZ - 245, hj::kBarZ + 245, 0x3868E8);
    return m;
}

Bytes mat() { return mat_model().bytes(); }

// The mat with its own keys: squashed by the landing, then recovering.
Bytes mat_animated() {
    field_art::box_model m = mat_model();
    o3d::File f = m.f;
    f.key_count = hj::kMatFrames;
    o3d::Object& o = f.objects[0];
    o.keys.clear();
    for (int k = 0; k < hj::kMatFrames; ++k) {
        o3d::Key key;
        const float squash = k < 10 ? 0.1f * k : k < 40 ? 1.0f - (k - 10) / 30.0f : 0.0f;
        key.sy = 1.0f - 0.25f * squash;
        o.keys.push_back(key);
    }
    return kit::write_o3d(f);
}

// "pistal.o3d": the officials by the uprights with their measuring
// standard, and athletes waiting on the fan's far side, clear of the curve
// (east of the bar) and of the mat.
Bytes officials() {
    const uint32_t blazer = 0x202A50, grey = 0x505058;
    o3d::File f = field_art::figure_group({
        {3630.0f, hj::kBarZ - 360.0f, 0.0f, blazer, grey},
        {3500.0f, hj::kBarZ + 340.0f, 3.1416f, blazer, grey},  // behind the bar line, off the curve
        {2980.0f, 800.0f, 2.6f, 0xC02020, 0x202020},
        {3050.0f, 830.0f, 2.9f, 0x20A040, 0x303030},
        {3120.0f, 800.0f, 3.3f, 0x2040C0, 0x202020},
    });
    f.objects.push_back(field_art::measuring_standard(3600.0f, hj::kBarZ - 300.0f, 260.0f));
    return kit::write_o3d(f);
}

const bool registered = [] {
    const char* a = "altura.dat";
    kit::add_row({a, "basicos.ini", basicos});
    kit::add_row({a, "altura.o3d", jump_clip});
    kit::add_row({a, "autoani.o3d", demo_clip});
    kit::add_row({a, "liston.o3d", bar});
    kit::add_row({a, "soporte.o3d", uprights});
    kit::add_row({a, "Colchon.o3d", mat});
    kit::add_row({a, "Colchani.o3d", mat_animated});
    kit::add_row({a, "fajuez.o3d", [] { return kit::write_o3d(athlete::model(0, athlete::build::heavy)); }});
    kit::add_row({a, "faan.o3d", field_art::judge_flag});
    kit::add_row({a, "okan.o3d", field_art::judge_flag});
    kit::add_row({"figurant.dat", "pistal.o3d", officials});
    field_art::add_hud_rows(a);
    return true;
}();

}  // namespace
