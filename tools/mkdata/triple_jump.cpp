// The triple jump's archive ("trilong.dat"): tuning, the board 911 cm along
// the runway, the zone, trough and splashes, the judge and his flags, the
// athlete's clips (the long jump's walk-in and run cycle, its own first
// strides, the hop-step-jump and the failed jump), the furniture by the pit
// and the HUD and viewer pictures.
#include <cmath>
#include <cstdio>

#include "tools/kit/athlete.h"
#include "tools/kit/field_art.h"
#include "tools/kit/ini_writer.h"
#include "tools/kit/o3d_writer.h"
#include "tools/kit/registry.h"
#include "tools/mkdata/long_jump.h"
#include "tools/mkdata/triple_jump.h"

namespace {

using kit::Bytes;
namespace tj = triple_jump_data;
constexpr float kPi = 3.14159265f;

Bytes basicos() {
    kit::IniWriter w;
    w.section("BASE").key("USE_TECLADO", 1).key("REPLAY", 0);
    w.key("LEN_JUMP", static_cast<double>(tj::kLenJump)).key("ANG_INIT", static_cast<double>(tj::kAngInit));
    w.key("ANG_VELOCIDAD", static_cast<double>(tj::kAngVelocidad));
    w.key("VEL_VELOCIMETRO", static_cast<double>(tj::kVelVelocimetro));
    // the ceilings also drive the computer's simulated marks
    w.key("MAX_FUERZA_TIOS", static_cast<double>(tj::kMaxMen)).key("MAX_FUERZA_TIAS", static_cast<double>(tj::kMaxWomen));
    w.key("CPU_ANGULO", static_cast<double>(tj::kCpuAngulo)).key("CPU_MAXDIS", static_cast<double>(tj::kCpuMaxdis));
    return w.bytes();
}

Bytes run_start() {
    return kit::write_o3d(athlete::motion(tj::kStartFrames, [](int f) {
        athlete::frame_pose p = long_jump_data::run_pose(f, tj::start_step(f));
        p.lean = 0.3f * (1 - static_cast<float>(f) / tj::kStartFrames);
        return p;
    }));
}

// One flight: the hips rise and fall by `peak` over the phase's frames.
athlete::frame_pose flight(int f, int first, int last, float distance, float peak, float legs) {
    athlete::frame_pose p;
    const float n = static_cast<float>(last - first + 1);
    const float t = static_cast<float>(f - first) / n;
    p.step = distance / n;
    p.height = athlete::kHipHeight + peak * std::sin(kPi * t);
    p.legs_forward = legs * t;
    p.arms_up = 1.6f * std::sin(kPi * t);
    p.phase = kPi * 0.5f;
    return p;
}

athlete::frame_pose contact(int f, int first) {
    athlete::frame_pose p = long_jump_data::run_pose(f - first, tj::kContactStep);
    p.height = athlete::kHipHeight - 12 * std::sin(kPi * static_cast<float>(f - first) / 9.0f);
    return p;
}

// 0..9 the last strides and the hop's take-off, 10..47 the hop, 48..56 the
// contact, 57..84 the step, 85..93 the contact, 94..127 the jump with the
// legs forward, 128 heels into the sand, then getting up and stepping out.
Bytes jump() {
    return kit::write_o3d(athlete::motion(tj::kJumpFrames, [](int f) {
        if (f < 10) return long_jump_data::run_pose(f, tj::kRunStep);
        if (f <= 47) return flight(f, 10, 47, tj::kHopFlight, 45, 0);
        if (f <= 56) return contact(f, 48);
        if (f <= 84) return flight(f, 57, 84, tj::kStepFlight, 35, 0);
        if (f <= 93) return contact(f, 85);
        if (f <= 127) return flight(f, 94, 127, tj::kJumpFlight, 60, 1.6f);
        athlete::frame_pose p;
        const float t = static_cast<float>(f - 128) / 122.0f;
        p.step = f < 138 ? 1.0f : 0.3f;
        p.height = 45 + (athlete::kHipHeight - 45) * std::fmin(1.0f, t * 2.0f);
        p.legs_forward = f < 150 ? 1.4f * (1 - static_cast<float>(f - 128) / 22.0f) : 0;
        p.lean = 0.4f * (1 - t);
        p.phase = t * 4 * kPi;
        return p;
    }));
}

// Running through from the board and braking on the runway, hands on the head.
Bytes no_jump() {
    return kit::write_o3d(athlete::motion(tj::kFoulFrames, [](int f) {
        if (f < 12) return long_jump_data::run_pose(f, tj::kRunStep - 1.2f * static_cast<float>(f));
        athlete::frame_pose p = long_jump_data::run_pose(f, std::fmax(0.0f, 13.0f - 0.5f * static_cast<float>(f - 12)));
        p.running = f < 38;
        p.lean = f < 38 ? -0.2f : 0;
        p.arms_up = f > 40 ? 2.8f : 0;
        return p;
    }));
}

// In place: metre boards 13 to 18 m from the board along the pit's far
// side, a wind gauge by the board, the officials' bench behind it.
Bytes furniture() {
    field_art::box_model m;
    for (int k = 0; k <= 5; ++k) {
        const float x = 2211 + 100 * k;
        m.box(x - 2, x + 2, 0, 40, -5495.4f - 185, -5495.4f - 181, 0x303030);
        m.box(x - 18, x + 18, 40, 64, -5495.4f - 186, -5495.4f - 182, k % 2 ? 0xF0F0F0 : 0xF0C020);
    }
    m.box(900, 904, 0, 150, -5690, -5686, 0x808080);
    m.box(890, 914, 150, 156, -5692, -5684, 0xE04020);
    m.box(600, 800, 0, 45, -5900, -5860, 0x4060A0);
    return m.bytes();
}

const bool registered = [] {
    const char* a = "trilong.dat";
    kit::add_row({a, "basicos.ini", basicos});
    field_art::add_runway_rows(a);
    kit::add_row({a, "long15-7.o3d", furniture});
    kit::add_row({a, "antesal.o3d", long_jump_data::walk_in_clip});
    kit::add_row({a, "carrera.o3d", run_start});
    kit::add_row({a, "ciclo.o3d", long_jump_data::run_cycle_clip});
    kit::add_row({a, "salto.o3d", jump});
    kit::add_row({a, "saltomal.o3d", no_jump});
    field_art::add_hud_rows(a);
    return true;
}();

}  // namespace
