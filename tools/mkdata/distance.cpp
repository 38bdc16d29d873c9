// The distance races' members: "800m.dat", "1500m.dat", "3000mo.dat" and
// "5000m.dat" (tuning, the clips, the lane laps, the three bars and their
// labels, the dial and the viewer's pictures); the official with the bell
// and the lap board of "figurant.dat".
#include <cstdio>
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

Bytes o3d(const o3d::File& f) { return kit::write_o3d(f); }

struct tuning {
    double max_men, max_women, impulse, cruise;
};

Bytes basicos_ini(const tuning& t) {
    kit::IniWriter w;
    w.section("BASE")
        .key("USE_CPU", 0)
        .key("USE_TECLADO", 1)
        .key("JUGADORES", 8)
        .key("REPLAY", 1)
        .key("MAX_VELOCIDAD_TIOS", t.max_men)
        .key("MAX_VELOCIDAD_TIAS", t.max_women)
        .key("IMPULSO", t.impulse)
        .key("VEL_VELOCIMETRO", 0.14)
        .key("VELOCIDAD_CRUCERO", t.cruise)
        .key("ZONA_RITMO_SUP", 0.75)
        .key("ZONA_RITMO_INF", 0.45)
        .key("FACTOR_BAJ_RES", 0.00075)
        .key("FACTOR_SUB_RES", 0.0011)
        .key("FACTOR_BAJ_VEL", 0.0034)
        .key("FACTOR_SUB_VEL", 0.0034);
    return w.bytes();
}

// The pictures shared with the sprints: the same bytes as the 100 m archive's.
Bytes sprint_member(const char* name) {
    for (const kit::Row& r : kit::rows())
        if (r.archive == "100m.dat" && r.member == name && !r.fallback) return r.make();
    throw std::runtime_error(std::string("distance: no 100m.dat member ") + name);
}

constexpr int kBarW = 12, kBarH = 150;

// The full bar: green at the bottom to red at the top.
Bytes full_bar() {
    Image24 p(kBarW, kBarH);
    for (int y = 0; y < kBarH; ++y) {
        const int t = (kBarH - 1 - y) * 255 / (kBarH - 1);
        const uint32_t c = t < 128 ? kit::mix(0x20C020, 0xF0E020, t * 2) : kit::mix(0xF0E020, 0xE02020, (t - 128) * 2);
        for (int x = 1; x < kBarW - 1; ++x) p.set(x, y, c);
    }
    return kit::write_bmp(p);
}

// The visible bar before anything is copied on it: dark, the full bar's size.
Bytes dark_bar() { return kit::write_bmp(Image24(kBarW, kBarH, 0x0C0C10)); }

// A label: a frame 21 px left of its bar and 7 above, the caption's blocks
// down the left (one colour a bar), the bar's window near-black.
Bytes label(uint32_t caption) {
    Image24 p(40, 166, 0x283040);
    p.fill_rect(0, 0, 40, 2, 0xD0D0D0);
    p.fill_rect(0, 164, 40, 2, 0xD0D0D0);
    p.fill_rect(20, 6, 14, 154, 0x040404);
    for (int k = 0; k < 8; ++k) p.fill_rect(6, 12 + 18 * k, 9, 12, caption);
    return kit::write_bmp(p);
}

const bool distance_registered = [] {
    struct archive {
        const char* name;
        int race;             // of the lane paths
        const char* pattern;  // "%d" the lane
        float step;           // of the run, cm a frame at scale 1
        tuning t;
    };
    const archive archives[4] = {
        {"800m.dat", 0, "cam800-%d.o3d", 17.6f, {1.0, 0.92, 0.2, 0.95}},
        {"1500m.dat", 1, "ca1500-%d.o3d", 16.2f, {1.0, 0.92, 0.2, 0.88}},
        {"3000mo.dat", 2, "ca3000-%d.o3d", 13.9f, {1.0, 0.92, 0.2, 0.95}},
        {"5000m.dat", 3, "ca5000-%d.o3d", 14.4f, {1.0, 0.92, 0.2, 0.85}},
    };
    for (const archive& ar : archives) {
        const std::string a = ar.name;
        const float step = ar.step;
        const tuning t = ar.t;
        kit::add_row({a, "basicos.ini", [t] { return basicos_ini(t); }});
        kit::add_row({a, "estatico.o3d", [] { return o3d(athlete::idle()); }});
        kit::add_row({a, "antesala.o3d", [] { return o3d(athlete::distance_start()); }});
        kit::add_row({a, "correr.o3d", [step] { return o3d(athlete::distance_run(step, false)); }});
        kit::add_row({a, "llegada.o3d", [] { return o3d(athlete::finish_slowdown()); }});
        kit::add_row({a, "prep1.o3d", [] { return o3d(athlete::blocks_idle()); }});
        kit::add_row({a, "correr2.o3d", [step] { return o3d(athlete::distance_run(step, true)); }});
        kit::add_row({a, "final1.o3d", [] { return o3d(athlete::finish_pose(2)); }});
        kit::add_row({a, "final2.o3d", [] { return o3d(athlete::finish_pose(3)); }});
        kit::add_row({a, "final3.o3d", [] { return o3d(athlete::finish_pose(4)); }});
        kit::add_row({a, "finalv.o3d", [] { return o3d(athlete::finish_pose(0)); }});
        kit::add_row({a, "finald.o3d", [] { return o3d(athlete::finish_pose(1)); }});
        kit::add_row({a, "anda.o3d", [] { return o3d(athlete::walk_cycle()); }});
        const int race = ar.race;
        for (int lane = 1; lane <= 8; ++lane) {
            char name[32];
            std::snprintf(name, sizeof name, ar.pattern, lane);
            kit::add_row({a, name, [race, lane] { return o3d(kit::make_path(race_props::distance_path(race, lane))); }});
        }
        if (a == "3000mo.dat") {
            kit::add_row({a, "saltoo.o3d", [] { return o3d(athlete::barrier_jump(17.0f)); }});
            kit::add_row({a, "hostiao.o3d", [] { return o3d(athlete::barrier_fall()); }});
            kit::add_row({a, "obstacul.o3d", [] { return o3d(race_props::barrier()); }});
        }
        kit::add_row({a, "bbarra.bmp", full_bar});
        kit::add_row({a, "bnegro.bmp", dark_bar});
        kit::add_row({a, "britmo.bmp", [] { return label(0x30A0E0); }});
        kit::add_row({a, "bresis.bmp", [] { return label(0xE0A030); }});
        kit::add_row({a, "bveloc.bmp", [] { return label(0x40D040); }});
        for (const char* pic : {"angulo1.bmp", "barrita.bmp", "barrita2.bmp", "moviola.bmp", "Pause.bmp", "cursor.bmp", "r.bmp"})
            kit::add_row({a, pic, [pic] { return sprint_member(pic); }});
    }
    // the official with the bell by the line, and the lap board, infield side
    kit::add_row({"figurant.dat", "variado4.o3d",
                  [] { return o3d(race_props::figure(0xE02020, 0x202040, false, 2350, -3880, -1.5708f)); }});
    kit::add_row({"figurant.dat", "variado5.o3d",
                  [] { return o3d(race_props::figure(0x101010, 0xF0F0F0, false, 2420, -3790, -1.5708f)); }});
    return true;
}();

}  // namespace
