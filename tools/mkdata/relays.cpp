// The relays' members: "rel100.dat" (4x100 m) and "rel400.dat" (4x400 m):
// tuning, the eleven clips (the sprint's start, run, finish and poses, the
// runner who handed over slowing to a stand, the waiting runner's ready pose
// and take-over run), the 400 m lane paths, the blocks, the baton, the
// exchange sign and the sprint's HUD and viewer pictures.
#include <cmath>
#include <stdexcept>
#include <string>

#include "tools/kit/athlete.h"
#include "tools/kit/bmp_writer.h"
#include "tools/kit/ini_writer.h"
#include "tools/kit/o3d_writer.h"
#include "tools/kit/race_props.h"
#include "tools/kit/registry.h"

namespace {

using kit::Bytes;
using kit::Image24;

constexpr float kPi = 3.14159265f;

Bytes o3d(const o3d::File& f) { return kit::write_o3d(f); }

Bytes basicos_ini(double cap_men, double cap_women) {
    kit::IniWriter w;
    w.section("BASE")
        .key("USE_CPU", 0)
        .key("USE_TECLADO", 1)
        .key("JUGADORES", 8)
        .key("REPLAY", 1)
        .key("MAX_VELOCIDAD_TIOS", cap_men)
        .key("MAX_VELOCIDAD_TIAS", cap_women)
        .key("IMPULSO", 0.2)
        .key("VEL_VELOCIMETRO", 0.14);
    return w.bytes();
}

// The members the relays share with the 400 m: the same bytes.
Bytes sprint_member(const char* name) {
    for (const kit::Row& r : kit::rows())
        if (r.archive == "400m.dat" && r.member == name && !r.fallback) return r.make();
    throw std::runtime_error(std::string("relays: no 400m.dat member ") + name);
}

// "relevoda.o3d": the runner who has handed over runs on, his strides
// shortening to a stand by frame 140, then stands to 217 (held there).
o3d::File handed_over() {
    return athlete::motion(218, [](int f) {
        athlete::frame_pose p;
        const float t = static_cast<float>(f) / 140.0f;
        if (t < 1.0f) {
            p.running = true;
            p.phase = 2 * kPi * static_cast<float>(f) / 20.0f * (1.0f - 0.5f * t);
            p.step = athlete::kSprintStep * (1.0f - t) * (1.0f - t);
            p.lean = 0.1f * (1.0f - t);
        } else {
            p.phase = 0;
        }
        return p;
    });
}

// "relevoco.o3d": 0 to 119 and 156 the ready pose (leaning, waiting for the
// baton, no root motion); 120 to 155 a hesitant standing start; 156 to 190
// the take-over, accelerating into the run's step by 190.
o3d::File take_over() {
    return athlete::motion(191, [](int f) {
        athlete::frame_pose p;
        if (f < 120 || f == 156) {
            p.lean = 0.35f;
            p.phase = 0;
            return p;
        }
        p.running = true;
        if (f < 156) {
            const float t = static_cast<float>(f - 120) / 36.0f;
            p.phase = 2 * kPi * static_cast<float>(f - 120) / 30.0f;
            p.step = 2.0f + 4.0f * t;
            p.lean = 0.35f - 0.1f * t;
        } else {
            const float t = static_cast<float>(f - 156) / 34.0f;
            p.phase = 2 * kPi * static_cast<float>(f - 156) / 20.0f;
            p.step = 6.0f + (athlete::kSprintStep - 6.0f) * t;
            p.lean = 0.3f * (1.0f - t);
        }
        return p;
    });
}

// "icorel.bmp": two hands passing a baton with an arrow, bright on a dark plate.
Bytes exchange_sign() {
    Image24 p(70, 48, 0x101820);
    p.fill_rect(1, 1, 68, 1, 0xF0C020);
    p.fill_rect(1, 46, 68, 1, 0xF0C020);
    p.fill_rect(1, 1, 1, 46, 0xF0C020);
    p.fill_rect(68, 1, 1, 46, 0xF0C020);
    // the hands
    p.fill_rect(6, 20, 14, 12, 0xE0A878);
    p.fill_rect(50, 20, 14, 12, 0xE0A878);
    // the baton between them
    p.fill_rect(18, 23, 34, 6, 0xF8E020);
    p.fill_rect(18, 23, 4, 6, 0xE02020);
    p.fill_rect(48, 23, 4, 6, 0xE02020);
    // the arrow, left to right
    p.fill_rect(14, 10, 36, 4, 0xF0F0F0);
    for (int k = 0; k < 8; ++k) p.fill_rect(50 + k, 4 + k, 1, 16 - 2 * k, 0xF0F0F0);
    // the zone's lines under them
    p.fill_rect(8, 38, 54, 3, 0xF0E040);
    return kit::write_bmp(p);
}

const bool relays_registered = [] {
    struct archive {
        const char* name;
        double cap_men, cap_women;
    };
    const archive archives[2] = {{"rel100.dat", 1.0, 0.93}, {"rel400.dat", 0.6, 0.52}};
    for (const archive& ar : archives) {
        const std::string a = ar.name;
        const double cm = ar.cap_men, cw = ar.cap_women;
        kit::add_row({a, "basicos.ini", [cm, cw] { return basicos_ini(cm, cw); }});
        for (const char* m : {"estatico.o3d", "antesala.o3d", "correr.o3d", "llegada.o3d", "prep1.o3d", "finalv.o3d",
                              "finald.o3d", "anda.o3d", "topes.o3d", "angulo1.bmp", "barrita.bmp", "barrita2.bmp",
                              "moviola.bmp", "Pause.bmp", "cursor.bmp", "r.bmp", "roja.bmp", "amarilla.bmp"})
            kit::add_row({a, m, [m] { return sprint_member(m); }});
        kit::add_row({a, "antesal2.o3d", [] { return sprint_member("antesala.o3d"); }});
        kit::add_row({a, "relevoda.o3d", [] { return o3d(handed_over()); }});
        kit::add_row({a, "relevoco.o3d", [] { return o3d(take_over()); }});
        kit::add_row({a, "testigo.o3d", [] { return o3d(race_props::baton()); }});
        kit::add_row({a, "icorel.bmp", exchange_sign});
        for (int lane = 1; lane <= 8; ++lane) {
            const std::string name = "cam400-" + std::to_string(lane) + ".o3d";
            kit::add_row({a, name, [name] { return sprint_member(name.c_str()); }});
        }
    }
    return true;
}();

}  // namespace
