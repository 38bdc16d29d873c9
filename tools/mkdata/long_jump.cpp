// The long jump's archive ("longjump.dat"): tuning, the take-off board, the
// painted zone, the trough and the sand splash, the board judge and his
// flags, the athlete's clips from the walk-in to the landing, the furniture
// by the pit, the power bar, angle panels and the replay viewer's pictures.
// Also the standings frame and the attempt markers of "marcador.dat".
#include <cmath>
#include <cstdio>
#include <string>

#include "tools/kit/athlete.h"
#include "tools/kit/field_art.h"
#include "tools/kit/bmp_writer.h"
#include "tools/kit/ini_writer.h"
#include "tools/kit/o3d_writer.h"
#include "tools/kit/race_props.h"
#include "tools/kit/registry.h"
#include "tools/mkdata/long_jump.h"

namespace {

using kit::Bytes;
using kit::Image24;
namespace lj = long_jump_data;
using field_art::box_model;
using field_art::framed;
constexpr float kPi = 3.14159265f;

Bytes basicos() {
    kit::IniWriter w;
    w.section("BASE").key("USE_TECLADO", 1).key("REPLAY", 0);
    w.key("LEN_JUMP", static_cast<double>(lj::kLenJump)).key("ANG_INIT", static_cast<double>(lj::kAngInit));
    w.key("ANG_VELOCIDAD", static_cast<double>(lj::kAngVelocidad));
    w.key("VEL_VELOCIMETRO", static_cast<double>(lj::kVelVelocimetro));
    // the ceilings also drive the computer's simulated marks
    w.key("MAX_FUERZA_TIOS", static_cast<double>(lj::kMaxMen)).key("MAX_FUERZA_TIAS", static_cast<double>(lj::kMaxWomen));
    w.key("CPU_ANGULO", 0.70).key("CPU_MAXDIS", 100);
    return w.bytes();
}

// In place: metre boards along the far side of the pit, a wind gauge by the
// board, the officials' bench behind it.
Bytes furniture() {
    box_model m;
    for (int k = 0; k < 10; ++k) {
        const float x = 2514 + 100 * k;
        m.box(x - 2, x + 2, 0, 40, -5495.4f - 185, -5495.4f - 181, 0x303030);
        m.box(x - 18, x + 18, 40, 64, -5495.4f - 186, -5495.4f - 182, k % 2 ? 0xF0F0F0 : 0xF0C020);
    }
    m.box(1900, 1904, 0, 150, -5690, -5686, 0x808080);
    m.box(1890, 1914, 150, 156, -5692, -5684, 0xE04020);
    m.box(1700, 1900, 0, 45, -5900, -5860, 0x4060A0);
    return m.bytes();
}

// ---- the athlete's clips ----

athlete::frame_pose run_frame(int f, float step) {
    athlete::frame_pose p;
    p.running = true;
    p.phase = 2 * kPi * static_cast<float>(f % lj::kCycleFrames) / lj::kCycleFrames;
    p.step = step;
    p.height = athlete::kHipHeight - 4 + 4 * std::cos(2 * p.phase);
    return p;
}

Bytes walk_in() {
    return kit::write_o3d(athlete::motion(lj::kWalkFrames, [](int f) {
        athlete::frame_pose p;
        p.phase = 2 * kPi * static_cast<float>(f) / 56.0f;
        p.lean = f > 80 ? 0.3f * static_cast<float>(f - 80) / 32.0f : 0;  // getting set
        return p;
    }));
}

Bytes run_start() {
    return kit::write_o3d(athlete::motion(lj::kStartFrames, [](int f) {
        athlete::frame_pose p = run_frame(f, lj::start_step(f));
        p.lean = 0.3f * (1 - static_cast<float>(f) / lj::kStartFrames);
        return p;
    }));
}

Bytes run_cycle() {
    return kit::write_o3d(athlete::motion(lj::kCycleFrames, [](int f) { return run_frame(f, lj::kRunStep); }));
}

// 0..9 the last strides and take-off, 10..49 the flight (the hips rise and
// fall, the legs come forward), 50 heels into the sand, then getting up.
Bytes jump() {
    return kit::write_o3d(athlete::motion(lj::kJumpFrames, [](int f) {
        if (f < 10) return run_frame(f, lj::kRunStep);
        athlete::frame_pose p;
        if (f < 50) {
            const float t = static_cast<float>(f - 10) / 40.0f;
            p.step = lj::kFlight / 40.0f;
            p.height = athlete::kHipHeight + 70 * std::sin(kPi * t) - 40 * t;
            p.legs_forward = 1.6f * t;
            p.arms_up = 2.4f * (1 - t);
            p.phase = 0;
            return p;
        }
        const float t = static_cast<float>(f - 50) / 74.0f;
        p.step = f < 60 ? 1.0f : 0.3f;
        p.height = 45 + (athlete::kHipHeight - 45) * std::fmin(1.0f, t * 1.5f);
        p.legs_forward = f < 70 ? 1.4f * (1 - static_cast<float>(f - 50) / 20.0f) : 0;
        p.lean = 0.4f * (1 - t);
        p.phase = t * 2 * kPi;
        return p;
    }));
}

// The foul: running through, braking, stumbling into the sand, hands on the head.
Bytes no_jump() {
    return kit::write_o3d(athlete::motion(lj::kFoulFrames, [](int f) {
        if (f < 12) return run_frame(f, lj::kRunStep - 1.2f * static_cast<float>(f));
        athlete::frame_pose p;
        p.step = std::fmax(0.5f, 12.0f - 0.4f * static_cast<float>(f - 12));
        const float t = static_cast<float>(f - 12) / 68.0f;
        p.height = athlete::kHipHeight - 30 * std::sin(kPi * std::fmin(1.0f, t * 2));
        p.lean = 0.6f * std::sin(kPi * std::fmin(1.0f, t * 2));
        p.arms_up = f > 50 ? 2.8f : 0;
        p.phase = t * 2 * kPi;
        return p;
    }));
}

// The standings frame: transparent inside (near-black), the grey panel shows through.
Bytes standings_frame() {
    Image24 p(440, 220, 0);
    for (int t = 0; t < 6; ++t)
        for (int x = 0; x < 440; ++x) p.set(x, t, 0xC0C8D0), p.set(x, 219 - t, 0xC0C8D0);
    for (int t = 0; t < 6; ++t)
        for (int y = 0; y < 220; ++y) p.set(t, y, 0xC0C8D0), p.set(439 - t, y, 0xC0C8D0);
    p.fill_rect(6, 6, 428, 18, 0x204080);
    for (int k = 0; k < 3; ++k) p.fill_rect(290 - 100 + 85 * k - 6, 10, 12, 10, 0xFFFFFF);  // the mark columns
    return kit::write_bmp(p);
}

Bytes marker(int kind) {
    Image24 p(18, 18, 0);
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 18; ++x) {
            const float d = std::hypot(static_cast<float>(x) - 8.5f, static_cast<float>(y) - 8.5f);
            if (d > 6.5f && d < 8.5f) p.set(x, y, 0xE0E0E0);
        }
    if (kind == 1)
        for (int i = 0; i < 10; ++i) p.fill_rect(3 + i, i < 4 ? 8 + i : 12 - (i - 4), 2, 2, 0x20E020);
    if (kind == 2)
        for (int i = 0; i < 10; ++i) p.fill_rect(4 + i, 4 + i, 2, 2, 0xE02020), p.fill_rect(13 - i, 4 + i, 2, 2, 0xE02020);
    return kit::write_bmp(p);
}

// ---- the figures of "figurant.dat": people standing in place ----

using field_art::figure_at;

// Several standing figures in one model, placed in stadium coordinates:
// beside the runway on the stands' side or by the pit, never on the runway
// or the sand.
Bytes figures(std::initializer_list<figure_at> list) { return kit::write_o3d(field_art::figure_group(list)); }

// Officials in blazers and athletes waiting their turn in tracksuits, a
// different group in each file (the event picks one).
Bytes runway_group(int k) {
    const uint32_t suits[6] = {0x2040C0, 0xC02020, 0x20A040, 0xE0C020, 0x404040, 0x8020A0};
    const uint32_t blazer = 0x202A50, grey = 0x505058;
    const float dx = 60.0f * static_cast<float>(k);
    return figures({
        {-2300.0f + dx, -5760.0f, 0.3f, suits[k], 0x202020},
        {-2200.0f + dx, -5820.0f, -0.4f, suits[(k + 2) % 6], 0x303030},
        {-1900.0f - dx, -5790.0f, 0.0f, suits[(k + 4) % 6], 0x202020},
        {1820.0f + dx, -5760.0f, 1.2f, blazer, grey},
    });
}

Bytes pit_group() {
    const uint32_t blazer = 0x202A50, grey = 0x505058;
    return figures({
        {2500.0f, -5720.0f, 3.1416f, blazer, grey},   // the measuring officials
        {2950.0f, -5700.0f, 3.1416f, blazer, grey},
        {3250.0f, -5495.0f, -1.5708f, 0xE0E0E0, 0x202040},  // the rake, past the pit's end
    });
}

const bool registered = [] {
    const char* a = "longjump.dat";
    kit::add_row({a, "basicos.ini", basicos});
    field_art::add_runway_rows(a);
    kit::add_row({a, "long678.o3d", furniture});
    kit::add_row({a, "antesal.o3d", walk_in});
    kit::add_row({a, "carrera.o3d", run_start});
    kit::add_row({a, "ciclo.o3d", run_cycle});
    kit::add_row({a, "salto.o3d", jump});
    kit::add_row({a, "saltonul.o3d", no_jump});
    field_art::add_hud_rows(a);
    for (int k = 0; k < 6; ++k)
        kit::add_row({"figurant.dat", "figuand" + std::to_string(k) + ".o3d", [k] { return runway_group(k); }});
    kit::add_row({"figurant.dat", "pistsalt.o3d", pit_group});
    kit::add_row({"marcador.dat", "rinter.bmp", standings_frame});
    kit::add_row({"marcador.dat", "vacio.bmp", [] { return marker(0); }});
    kit::add_row({"marcador.dat", "valido.bmp", [] { return marker(1); }});
    kit::add_row({"marcador.dat", "invalido.bmp", [] { return marker(2); }});
    return true;
}();

}  // namespace

namespace long_jump_data {
kit::Bytes walk_in_clip() { return walk_in(); }
kit::Bytes run_cycle_clip() { return run_cycle(); }
athlete::frame_pose run_pose(int f, float step) { return run_frame(f, step); }
}  // namespace long_jump_data
