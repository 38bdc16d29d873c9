// The javelin's archive ("jabalina.dat"): tuning, the thrower's run-up and
// throw, the javelin in the hand, flying and stuck in the grass (with its
// quiver), the runway with its arc, the sector lines and boards, the puffs
// and the HUD pictures; and the officials of "figurant.dat" along the
// runway and by the 70 m board.
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/scene/math3d.h"
#include "tools/kit/athlete.h"
#include "tools/kit/field_art.h"
#include "tools/kit/ini_writer.h"
#include "tools/kit/o3d_writer.h"
#include "tools/kit/registry.h"
#include "tools/kit/throw_props.h"
#include "tools/mkdata/javelin.h"

namespace javelin_data {

float run_step(int f) {
    if (f <= 0) return 0;
    if (f < 105) return 1.2f;                                            // standing, a few slow steps
    if (f < 123) return 4.0f + 16.0f * static_cast<float>(f - 105) / 18.0f;  // the first strides
    if (f < 250) return 22.0f;                                           // the approach
    if (f < 275) return 17.0f;                                           // the crossover strides
    if (f == 275) return 4.0f;
    if (f < 350) return 1.0f * (1 - static_cast<float>(f - 276) / 74.0f);  // the block
    return 0;
}

float covered(int f) {
    float d = 0;
    for (int k = 1; k <= f; ++k) d += run_step(k);
    return d;
}

float arc_x() { return jabalina::kStartX + covered(jabalina::kThrowFrame) + 100.0f; }

}  // namespace javelin_data

namespace {

using kit::Bytes;
namespace jd = javelin_data;
constexpr float kPi = 3.14159265f;
constexpr float kAxisZ = 790.0f;

Bytes basicos() {
    return throw_props::basicos({jd::kAngInit, jd::kAngVelocidad, jd::kVelVelocimetro, jd::kMaxMen,
                                 jd::kMaxWomen, jd::kCpuAngulo, jd::kCpuMaxdis});
}

Bytes throw_clip() {
    return kit::write_o3d(athlete::motion(jd::kThrowFrames, [](int f) {
        athlete::frame_pose p;
        const float step = jd::run_step(f);
        p.running = f >= 105 && f < 276;
        p.phase = 2 * kPi * static_cast<float>(f % 20) / 20.0f;
        if (!p.running) p.phase = 2 * kPi * static_cast<float>(f) / 60.0f;
        p.step = step;
        if (p.running) p.height = athlete::kHipHeight - 4 + 4 * std::cos(2 * p.phase);
        // the javelin drawn back in the crossover, the arm over the top at the throw
        if (f >= 250 && f <= 290) p.arms_up = 1.2f + 1.5f * (f >= 270 ? std::fmin(1.0f, (f - 270) / 5.0f) : 0.0f);
        if (f > 290 && f < 320) p.lean = 0.3f * (1 - static_cast<float>(f - 290) / 30.0f);
        return p;
    }));
}

// The shaft along the model's z, the grip (a cord binding) at the origin,
// from z0 to z1 (the tip at z0).
o3d::File shaft(float z0, float z1, int keys) {
    throw_props::mesh m(keys);
    m.box(0, -0.6f, z0, 0, 1, z1 - z0, 1.2f, 1.2f, 0xD8D8D0);
    m.box(0, -0.9f, -8, 0, 1, 16, 1.8f, 1.8f, 0x303038);
    m.box(0, -0.4f, z0 - 6, 0, 1, 6, 0.8f, 0.8f, 0x909098);  // the metal tip
    return m.done();
}

Bytes hand_javelin() { return kit::write_o3d(shaft(-160, 100, 1)); }
Bytes flying_javelin() { return kit::write_o3d(shaft(-jabalina::kTip, 260 - jabalina::kTip, 1)); }

// The stuck javelin: its own keys turn the shaft about its tip, dying out.
Bytes stuck_javelin() {
    o3d::File f = shaft(-jabalina::kTip, 260 - jabalina::kTip, jd::kQuiverFrames);
    for (int k = 0; k < jd::kQuiverFrames; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(jd::kQuiverFrames - 1);
        const float a = 0.06f * (1 - t) * std::sin(2 * kPi * static_cast<float>(k) / 8.0f);
        const float q[4] = {std::sin(a * 0.5f), 0, 0, std::cos(a * 0.5f)};
        float m[16];
        mat_identity(m);
        quat_to_mat(q, m);
        const float tip[3] = {0, 0, -jabalina::kTip};
        o3d::Key& key = f.objects[0].keys[static_cast<size_t>(k)];
        key.qx = q[0], key.qy = q[1], key.qz = q[2], key.qw = q[3];
        key.px = tip[0] - (tip[0] * m[0] + tip[1] * m[4] + tip[2] * m[8]);
        key.py = tip[1] - (tip[0] * m[1] + tip[1] * m[5] + tip[2] * m[9]);
        key.pz = tip[2] - (tip[0] * m[2] + tip[1] * m[6] + tip[2] * m[10]);
    }
    return kit::write_o3d(f);
}

Bytes area() {
    throw_props::mesh m;
    const float arc = jd::arc_x(), r = 800.0f, cx = arc - r;
    // the runway over the track's bend, its white edges
    m.strip(-9300, kAxisZ, cx + r * std::cos(0.2527f), kAxisZ, 400, 1.0f, 0xB04A38);
    for (int side = -1; side <= 1; side += 2)
        m.strip(-9300, kAxisZ + side * 200.0f, cx + r * std::cos(0.2527f), kAxisZ + side * 200.0f, 5, 1.5f, 0xF4F4F4);
    // the arc, 7 cm wide
    for (int s = 0; s < 12; ++s) {
        const float a0 = -0.2527f + 0.5054f * s / 12, a1 = -0.2527f + 0.5054f * (s + 1) / 12;
        m.strip(cx + r * std::cos(a0), kAxisZ + r * std::sin(a0), cx + r * std::cos(a1), kAxisZ + r * std::sin(a1), 7, 1.6f,
                0xFFFFFF);
    }
    // the sector lines from the arc's centre
    const float half = 14.48f * kPi / 180;
    for (int side = -1; side <= 1; side += 2) {
        const float a = side * half;
        m.strip(cx + r * std::cos(a), kAxisZ + r * std::sin(a), cx + 10000 * std::cos(a), kAxisZ + 10000 * std::sin(a), 6,
                1.5f, 0xFFFFFF);
    }
    // boards for the marks, 1.5 m nearer the thrower than the mark
    const float from = jabalina::kStartX + jd::covered(jabalina::kThrowFrame);
    for (int metres = 50; metres <= 90; metres += 5) {
        const float x = from + static_cast<float>(metres) * 100.0f - 150.0f;
        const float w = (x - cx) * std::tan(half);
        m.box(x, 0, kAxisZ - w - 150, 1, 0, 10, 120, 90, metres % 10 ? 0xF0C020 : 0xF0F0F0);
        m.strip(x, kAxisZ - w, x, kAxisZ + w, 4, 1.2f, 0xE8E8E8);
    }
    return kit::write_o3d(m.done());
}

Bytes officials_runway() {
    const float from = jabalina::kStartX;
    return kit::write_o3d(throw_props::officials({
        {from + 1200, kAxisZ - 450, 0.0f, 0x202A50, 0x505058},
        {from + 2600, kAxisZ - 450, 0.0f, 0x202A50, 0x505058},
        {jd::arc_x() - 200, kAxisZ + 500, 3.1f, 0xC02020, 0x303030},
    }));
}

Bytes officials_board() {
    const float x = jabalina::kStartX + jd::covered(jabalina::kThrowFrame) + 7000 - 150;
    return kit::write_o3d(throw_props::officials({
        {x, kAxisZ - 1400, 0.4f, 0x202A50, 0x505058},
        {x + 150, kAxisZ - 1450, -0.3f, 0x2040C0, 0x202020},
    }));
}

const bool registered = [] {
    const char* a = "jabalina.dat";
    kit::add_row({a, "basicos.ini", basicos});
    kit::add_row({a, "jabalint.o3d", throw_clip});
    kit::add_row({a, "jabalin3.o3d", hand_javelin});
    kit::add_row({a, "jabalina.o3d", flying_javelin});
    kit::add_row({a, "clavada.o3d", stuck_javelin});
    kit::add_row({a, "lanzja.o3d", area});
    field_art::add_splash_rows(a);
    field_art::add_hud_rows(a);
    kit::add_row({"figurant.dat", "pistjaba.o3d", officials_runway});
    kit::add_row({"figurant.dat", "pistjab2.o3d", officials_board});
    return true;
}();

}  // namespace
