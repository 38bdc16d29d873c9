// The hurdles' members: "110v.dat" (the 110 m hurdles of the men and the
// 100 m hurdles of the women) and "400v.dat": tuning, the fifteen clips, the
// sprints' lane paths, blocks and cones, the standing and the falling
// hurdle, the dial and bar pictures, the cards and the viewer's pictures;
// and the official with the flag by the finish line.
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

Bytes o3d(const o3d::File& f) { return kit::write_o3d(f); }

Bytes basicos_ini() {
    kit::IniWriter w;
    w.section("BASE")
        .key("USE_CPU", 0)
        .key("USE_TECLADO", 1)
        .key("JUGADORES", 8)
        .key("REPLAY", 1)
        .key("MAX_VELOCIDAD_TIOS", 1.0)
        .key("MAX_VELOCIDAD_TIAS", 0.93)
        .key("IMPULSO", 0.2)
        .key("VEL_VELOCIMETRO", 0.14);
    return w.bytes();
}

// The pictures the hurdles share with the sprints: the same bytes as the
// 100 m archive's.
Bytes sprint_member(const char* name) {
    for (const kit::Row& r : kit::rows())
        if (r.archive == "100m.dat" && r.member == name && !r.fallback) return r.make();
    throw std::runtime_error(std::string("hurdles: no 100m.dat member ") + name);
}

const bool hurdles_registered = [] {
    struct archive {
        const char* name;
        int sprint_event;  // whose lane paths
        const char* pattern;
        float step;
        float top;  // of the hurdle's bar above its origin
    };
    const archive archives[2] = {{"110v.dat", 0, "cam100-%d.o3d", athlete::kHurdleStep110, race_props::kHurdleTop},
                                 {"400v.dat", 2, "cam400-%d.o3d", athlete::kHurdleStep400, race_props::kHurdleTop400}};
    for (const archive& ar : archives) {
        const std::string a = ar.name;
        const float step = ar.step, top = ar.top;
        kit::add_row({a, "basicos.ini", basicos_ini});
        kit::add_row({a, "estatico.o3d", [] { return o3d(athlete::idle()); }});
        kit::add_row({a, "antesala.o3d", [] { return o3d(athlete::start_sequence()); }});
        kit::add_row({a, "correr.o3d", [step] { return o3d(athlete::hurdle_run(step)); }});
        kit::add_row({a, "llegada.o3d", [] { return o3d(athlete::finish_slowdown()); }});
        kit::add_row({a, "prep1.o3d", [] { return o3d(athlete::blocks_idle()); }});
        kit::add_row({a, "saltov.o3d", [step] { return o3d(athlete::hurdle_clearance(step)); }});
        kit::add_row({a, "trops.o3d", [step] { return o3d(athlete::hurdle_trip(step)); }});
        kit::add_row({a, "hostiav.o3d", [step] { return o3d(athlete::hurdle_fall(step)); }});
        kit::add_row({a, "tropv.o3d", [] { return o3d(athlete::hurdle_stumble()); }});
        kit::add_row({a, "final1.o3d", [] { return o3d(athlete::finish_pose(2)); }});
        kit::add_row({a, "final2.o3d", [] { return o3d(athlete::finish_pose(3)); }});
        kit::add_row({a, "final3.o3d", [] { return o3d(athlete::finish_pose(4)); }});
        kit::add_row({a, "finalv.o3d", [] { return o3d(athlete::finish_pose(0)); }});
        kit::add_row({a, "finald.o3d", [] { return o3d(athlete::finish_pose(1)); }});
        kit::add_row({a, "anda.o3d", [] { return o3d(athlete::walk_cycle()); }});
        kit::add_row({a, "topes.o3d", [] { return o3d(race_props::blocks()); }});
        kit::add_row({a, "conos.o3d", [] { return o3d(race_props::cones()); }});
        kit::add_row({a, "valla.o3d", [top] { return o3d(race_props::hurdle(top)); }});
        kit::add_row({a, "vallpaf.o3d", [top] { return o3d(race_props::hurdle_falling(top)); }});
        const int e = ar.sprint_event;
        for (int lane = 1; lane <= 8; ++lane) {
            char name[32];
            std::snprintf(name, sizeof name, ar.pattern, lane);
            kit::add_row({a, name, [e, lane] { return o3d(kit::make_path(race_props::sprint_path(e, lane))); }});
        }
        for (const char* pic : {"angulo1.bmp", "barrita.bmp", "barrita2.bmp", "moviola.bmp", "Pause.bmp", "cursor.bmp",
                                "r.bmp", "roja.bmp", "amarilla.bmp"})
            kit::add_row({a, pic, [pic] { return sprint_member(pic); }});
    }
    // the official with the flag by the finish line, on the infield side
    kit::add_row({"figurant.dat", "variado3.o3d",
                  [] { return o3d(race_props::figure(0xE0C020, 0x202040, false, 2350, -3760, -1.5708f)); }});
    return true;
}();

}  // namespace
