// The long jump's archive ("longjump.dat"): tuning, the take-off board, the
// painted zone, the trough and the sand splash, the board judge and his
// flags, the athlete's clips from the walk-in to the landing, the furniture
// by the pit, the power bar, angle panels and the replay viewer's pictures.
// Also the standings frame and the attempt markers of "marcador.dat".
#include <cmath>
#include <cstdio>
#include <string>

#include "tools/kit/athlete.h"
#include "tools/kit/attempt_hud.h"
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
using attempt_hud::framed;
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

// ---- plain models: boxes of one colour, seen from both sides ----

struct box_model {
    o3d::File f;
    box_model() {
        f.key_count = 1;
        f.materials = {{1, 1, 1, "NULL"}};
        o3d::Object o;
        o.name = "CUERPO";
        o.keys.push_back(o3d::Key{});
        f.objects.push_back(o);
    }
    void box(float x0, float x1, float y0, float y1, float z0, float z1, uint32_t rgb) {
        o3d::Object& o = f.objects[0];
        const float r = ((rgb >> 16) & 255) / 255.0f, g = ((rgb >> 8) & 255) / 255.0f, b = (rgb & 255) / 255.0f;
        const float xs[2] = {x0, x1}, ys[2] = {y0, y1}, zs[2] = {z0, z1};
        const int base = static_cast<int>(o.vertices.size());
        for (int i = 0; i < 8; ++i) {
            o3d::Vertex v;
            v.x = xs[i & 1];
            v.y = ys[(i >> 1) & 1];
            v.z = zs[(i >> 2) & 1];
            v.r = r, v.g = g, v.b = b;
            kit::set_normal(v, 0, 1, 0);
            o.vertices.push_back(v);
        }
        static const int quads[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
        for (const auto& q : quads)
            for (int side = 0; side < 2; ++side) {
                o3d::Face a, c;
                a.v[0] = base + q[0], a.v[1] = base + q[side ? 2 : 1], a.v[2] = base + q[side ? 1 : 2];
                c.v[0] = base + q[0], c.v[1] = base + q[side ? 3 : 2], c.v[2] = base + q[side ? 2 : 3];
                o.faces.push_back(a);
                o.faces.push_back(c);
            }
        o.flags = o3d::kObjectPrelit;
        kit::fit_box(o);
    }
    Bytes bytes() const { return kit::write_o3d(f); }
};

// The board: 20 cm along the runway, 122 across, 1 high, front edge at x = 0.
Bytes board() {
    box_model m;
    m.box(-20, 0, -1, 0, -61, 61, 0xF4F4F4);
    return m.bytes();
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

// The judge stands; his flag arm goes up within 20 frames and stays.
Bytes judge_flag() {
    return kit::write_o3d(athlete::motion(100, [](int f) {
        athlete::frame_pose p;
        p.arms_up = 2.8f * std::fmin(1.0f, static_cast<float>(f) / 20.0f);
        p.phase = 0;
        return p;
    }));
}

// ---- pictures ----

Bytes zone() {  // additive: black shows nothing
    Image24 p(64, 256, 0);
    for (int y = 0; y < 256; ++y) p.set(0, y, 0xFFFFFF), p.set(1, y, 0xFFFFFF), p.set(62, y, 0xFFFFFF), p.set(63, y, 0xFFFFFF);
    for (int k = 0; k <= 10; ++k)
        for (int x = 0; x < 64; ++x)
            if (x < 10 || x > 53) p.set(x, std::min(255, k * 255 / 10), 0xFFFFFF);
    return kit::write_bmp(p);
}

Bytes trough() {  // multiplicative: white changes nothing
    Image24 p(96, 64, 0xFFFFFF);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 96; ++x) {
            const float dx = (static_cast<float>(x) - 40) / 34, dy = (static_cast<float>(y) - 32) / 22;
            const float d = dx * dx + dy * dy;
            if (d < 1) p.set(x, y, kit::mix(0x806040, 0xFFFFFF, static_cast<int>(255 * d)));
        }
    return kit::write_bmp(p);
}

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

struct figure_at {
    float x, z, heading;
    uint32_t shirt, trousers;
};

// One model of several standing figures, each its own object, placed in
// stadium coordinates: beside the runway on the stands' side or by the pit,
// never on the runway or the sand.
Bytes figures(std::initializer_list<figure_at> list) {
    o3d::File f;
    int n = 0;
    for (const figure_at& g : list) {
        o3d::File one = race_props::figure(g.shirt, g.trousers, false, g.x, g.z, g.heading);
        if (f.objects.empty()) {
            f.key_count = one.key_count;
            f.materials = one.materials;
        }
        for (o3d::Object& o : one.objects) {
            o.name = "FIGURA" + std::to_string(++n);
            f.objects.push_back(std::move(o));
        }
    }
    return kit::write_o3d(f);
}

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

Bytes judge_texture() { return kit::write_bmp(athlete::skin_texture(0x202A50, 0x505058, 0xC08A68)); }

const bool registered = [] {
    const char* a = "longjump.dat";
    kit::add_row({a, "basicos.ini", basicos});
    kit::add_row({a, "liston.o3d", board});
    kit::add_row({a, "long678.o3d", furniture});
    kit::add_row({a, "cuadro.bmp", zone});
    kit::add_row({a, "marca.bmp", trough});
    attempt_hud::add_splash_rows(a);
    kit::add_row({a, "fajuez.o3d", [] { return kit::write_o3d(athlete::model(0, athlete::build::heavy)); }});
    kit::add_row({a, "skin1.bmp", judge_texture});
    kit::add_row({a, "dorsal.bmp", [] { return kit::write_bmp(athlete::bib_texture(0)); }});
    kit::add_row({a, "faan.o3d", judge_flag});
    kit::add_row({a, "okan.o3d", judge_flag});
    kit::add_row({a, "antesal.o3d", walk_in});
    kit::add_row({a, "carrera.o3d", run_start});
    kit::add_row({a, "ciclo.o3d", run_cycle});
    kit::add_row({a, "salto.o3d", jump});
    kit::add_row({a, "saltonul.o3d", no_jump});
    attempt_hud::add_hud_rows(a);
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
