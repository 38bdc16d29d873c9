// The sprints' members: the three event archives (tuning, the eleven clips,
// blocks, cones, lane paths, the dial and speed-bar pictures, the cards and
// the replay viewer's pictures), the figures of "figurant.dat", the
// false-start sign, and the scoreboard's presentation panel, divider and
// country flags.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/kit/athlete.h"
#include "tools/kit/bmp_writer.h"
#include "tools/kit/ini_writer.h"
#include "tools/kit/o3d_writer.h"
#include "tools/kit/race_props.h"
#include "tools/kit/registry.h"
#include "tools/mkdata/countries.h"

namespace {

using kit::Bytes;
using kit::Image24;

// One tuning text serves all three sprint archives, so a value changed here changes every sprint.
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

// The rhythm dial's icon: a half disc with a green sector.
Bytes dial_icon() {
    Image24 p(44, 36);
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 44; ++x) {
            const float dx = static_cast<float>(x) - 22, dy = static_cast<float>(y) - 30;
            const float r2 = dx * dx + dy * dy;
            // Pixels beyond radius 21, or more than 2 rows below the hub at (22, 30), keep the
            // picture's starting colour. That cut makes the half disc, whose last row is y 32.
            if (r2 > 21 * 21 || dy > 2) continue;
            // The sector lies where dx exceeds six tenths of the distance above or below the hub:
            // 10 rows up it starts at dx 7, which is x 29.
            const bool green = dx > 6 * (dy < 0 ? -dy : dy) / 10 && dx > 0;
            p.set(x, y, r2 > 19 * 19 ? 0xF0F0F0 : (green ? 0x20C020 : 0x303A50));
        }
    // The needle is drawn after the disc, which would otherwise paint over it.
    for (int y = 10; y < 30; ++y) p.set(22, y, 0xFFE020);
    return kit::write_bmp(p);
}

// The speed bar: green at the bottom to red at the top.
Bytes speed_bar() {
    Image24 p(16, 144);
    for (int y = 0; y < 144; ++y) {
        // Row 143 gives 0 and row 0 gives 255. Multiplying first matters: (143 - y) / 143 in whole
        // numbers would be 0 for every row but the top one.
        const int t = (143 - y) * 255 / 143;
        // Two blends meet at yellow, and doubling t stretches each half over nearly the whole
        // weight range. Row 72 has t 126, weight 252 in the first blend; row 71 has t 128, weight
        // 0 in the second.
        const uint32_t c = t < 128 ? kit::mix(0x20C020, 0xF0E020, t * 2) : kit::mix(0xF0E020, 0xE02020, (t - 128) * 2);
        for (int x = 1; x < 15; ++x) p.set(x, y, c);
        p.set(0, y, 0xF0F0F0);
        p.set(15, y, 0xF0F0F0);
    }
    return kit::write_bmp(p);
}

Bytes card(uint32_t colour) {
    Image24 p(32, 40);
    p.fill_rect(1, 1, 30, 38, colour);
    p.fill_rect(3, 3, 26, 2, kit::mix(colour, 0xFFFFFF, 90));
    return kit::write_bmp(p);
}

// The picture starts in the border colour and the fill covers all but 2 pixels on each side, so w
// and h must be above 4 to show any fill.
Bytes plain(int w, int h, uint32_t fill, uint32_t border) {
    Image24 p(w, h, border);
    p.fill_rect(2, 2, w - 4, h - 4, fill);
    return kit::write_bmp(p);
}

// The replay viewer's control bar: seven 46-wide buttons from x 16.
Bytes viewer_bar() {
    Image24 p(360, 72, 0x283040);
    p.fill_rect(0, 0, 360, 3, 0x8090B0);
    for (int b = 0; b < 7; ++b) {
        const int x = 16 + 46 * b;
        p.fill_rect(x + 2, 14, 42, 44, 0x506080);
        // The mark sits in the middle of its button: 16 + 14 + 16 makes up the 46-pixel pitch.
        p.fill_rect(x + 16, 28, 14, 16, b == 6 ? 0xD03030 : 0xF0F0F0);
    }
    return kit::write_bmp(p);
}

Bytes cursor_arrow() {
    Image24 p(16, 16);
    // Row y runs from x 0 to y / 2 + 1 with both ends dark: row 0 is two dark pixels, row 13 is
    // eight with six light ones between. The tip is the top left corner.
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x <= y / 2 + 1 && x < 10; ++x) p.set(x, y, x == 0 || x == y / 2 + 1 ? 0x101010 : 0xF8F8F8);
    return kit::write_bmp(p);
}

Bytes pause_mark() {
    Image24 p(30, 30);
    p.fill_rect(7, 5, 6, 20, 0xF0F0F0);
    p.fill_rect(17, 5, 6, 20, 0xF0F0F0);
    return kit::write_bmp(p);
}

// "REPLAY" in red, a few blocks a letter.
Bytes replay_mark() {
    // Each character becomes a 4-pixel block. The 23 columns and the margin of 4 end at x 96 of
    // 100, so only one more column would fit.
    static const char* const kRows[5] = {"### ### ### #    #  # #", "# # #   # # #   # # # #", "##  ##  ### #   ###  # ",
                                         "# # #   #   #   # #  # ", "# # ### #   ### # #  # "};
    Image24 p(100, 28);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; kRows[r][c]; ++c)
            if (kRows[r][c] == '#') p.fill_rect(4 + c * 4, 4 + r * 4, 4, 4, 0xE02020);
    return kit::write_bmp(p);
}

Bytes presentation_panel() {
    Image24 p(430, 72, 0x102A60);
    p.fill_rect(0, 0, 430, 3, 0xF0C020);
    p.fill_rect(0, 69, 430, 3, 0xF0C020);
    // This leaves 2 pixels on each side of the 48 by 32 picture that flag() makes, so the two
    // sizes have to change together.
    p.fill_rect(18, 17, 52, 36, 0x0A1A40);  // room for the flag at (122,406)
    return kit::write_bmp(p);
}

Bytes divider() {
    Image24 p(6, 480, 0x101010);
    p.fill_rect(2, 0, 2, 480, 0xE0E0E0);
    return kit::write_bmp(p);
}

// The bands fill the 46 by 30 area inside a one-pixel dark border. A layout without a case here
// would come out plain dark.
Bytes flag(const mkdata::Country& c) {
    Image24 p(48, 32, 0x202020);
    switch (c.flag) {
        case mkdata::FlagLayout::Horizontal:
            for (int b = 0; b < 3; ++b) p.fill_rect(1, 1 + b * 10, 46, b == 2 ? 10 : 10, c.bands[b]);
            break;
        case mkdata::FlagLayout::Vertical:
            // 46 does not divide by 3, so the last stripe takes the odd pixel: 15 + 15 + 16.
            for (int b = 0; b < 3; ++b) p.fill_rect(1 + b * 15, 1, b == 2 ? 16 : 15, 30, c.bands[b]);
            break;
        case mkdata::FlagLayout::Disc:
            p.fill_rect(1, 1, 46, 30, c.bands[0]);
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 48; ++x)
                    if ((x - 24) * (x - 24) + (y - 16) * (y - 16) < 81) p.set(x, y, c.bands[1]);
            break;
    }
    return kit::write_bmp(p);
}

// This shares its name with the o3d namespace. o3d::File still resolves, because a name before ::
// is looked up only among namespaces, types and templates.
Bytes o3d(const o3d::File& f) { return kit::write_o3d(f); }

// The lambda runs for its side effects while the program's statics are initialised; the true it
// returns only gives the constant a value. Rows carry functions, so no picture or model is built
// until a row's function is called.
const bool races_registered = [] {
    const char* const archives[3] = {"100m.dat", "200m.dat", "400m.dat"};
    const char* const patterns[3] = {"cam100-%d.o3d", "cam200-%d.o3d", "cam400-%d.o3d"};
    for (int e = 0; e < 3; ++e) {
        const std::string a = archives[e];
        kit::add_row({a, "basicos.ini", basicos_ini});
        kit::add_row({a, "estatico.o3d", [] { return o3d(athlete::idle()); }});
        kit::add_row({a, "antesala.o3d", [] { return o3d(athlete::start_sequence()); }});
        kit::add_row({a, "correr.o3d", [] { return o3d(athlete::sprint_run()); }});
        kit::add_row({a, "llegada.o3d", [] { return o3d(athlete::finish_slowdown()); }});
        kit::add_row({a, "prep1.o3d", [] { return o3d(athlete::blocks_idle()); }});
        // The pose numbers do not follow the names: final1 to final3 take 2 to 4, finalv and
        // finald take 0 and 1.
        kit::add_row({a, "final1.o3d", [] { return o3d(athlete::finish_pose(2)); }});
        kit::add_row({a, "final2.o3d", [] { return o3d(athlete::finish_pose(3)); }});
        kit::add_row({a, "final3.o3d", [] { return o3d(athlete::finish_pose(4)); }});
        kit::add_row({a, "finalv.o3d", [] { return o3d(athlete::finish_pose(0)); }});
        kit::add_row({a, "finald.o3d", [] { return o3d(athlete::finish_pose(1)); }});
        kit::add_row({a, "anda.o3d", [] { return o3d(athlete::walk_cycle()); }});
        kit::add_row({a, "topes.o3d", [] { return o3d(race_props::blocks()); }});
        kit::add_row({a, "conos.o3d", [] { return o3d(race_props::cones()); }});
        for (int lane = 1; lane <= 8; ++lane) {
            char name[32];
            std::snprintf(name, sizeof name, patterns[e], lane);
            // The captures are by value because e and lane change and then go out of scope. With e
            // 1 and lane 3 the row is "cam200-3.o3d", made from sprint_path(1, 3), so both name
            // arrays must keep the event order sprint_path expects.
            kit::add_row({a, name, [e, lane] { return o3d(kit::make_path(race_props::sprint_path(e, lane))); }});
        }
        kit::add_row({a, "angulo1.bmp", dial_icon});
        kit::add_row({a, "barrita.bmp", speed_bar});
        kit::add_row({a, "barrita2.bmp", speed_bar});
        kit::add_row({a, "moviola.bmp", viewer_bar});
        kit::add_row({a, "Pause.bmp", pause_mark});
        kit::add_row({a, "cursor.bmp", cursor_arrow});
        kit::add_row({a, "r.bmp", replay_mark});
        kit::add_row({a, "roja.bmp", [] { return card(0xD01818); }});
        kit::add_row({a, "amarilla.bmp", [] { return card(0xF0D010); }});
    }

    // the start assistants in four outfits and their shadow twins; the judge
    // and the photographer by the finish line
    const uint32_t outfits[4][2] = {{0x2050C0, 0x202028}, {0xE0E0E0, 0x303060}, {0xD06020, 0x202020}, {0x30A050, 0x404040}};
    const char* const bodies[4] = {"ayudante.o3d", "ayudant2.o3d", "ayudant3.o3d", "ayudant4.o3d"};
    const char* const shadows[4] = {"sombra1.o3d", "sombra2.o3d", "sombra3.o3d", "sombra4.o3d"};
    for (int k = 0; k < 4; ++k) {
        const uint32_t shirt = outfits[k][0], trousers = outfits[k][1];
        kit::add_row({"figurant.dat", bodies[k], [shirt, trousers] { return o3d(race_props::figure(shirt, trousers, false)); }});
        // The shadow gets the same colours as its body and differs only in the last argument.
        kit::add_row({"figurant.dat", shadows[k], [shirt, trousers] { return o3d(race_props::figure(shirt, trousers, true)); }});
    }
    kit::add_row({"figurant.dat", "puconos.o3d", [] { return o3d(race_props::pylons()); }});
    kit::add_row({"figurant.dat", "variado1.o3d",
                  [] { return o3d(race_props::figure(0xF0F0F0, 0x202040, false, 2350, -3700, -1.5708f)); }});
    kit::add_row({"figurant.dat", "variado2.o3d",
                  [] { return o3d(race_props::figure(0x404040, 0x303030, false, 2450, -5150, -0.8f)); }});
    kit::add_row({"data.dat", "radar_m2.o3d", [] { return o3d(race_props::false_start_sign()); }});

    kit::add_row({"marcador.dat", "presind.bmp", presentation_panel});
    kit::add_row({"marcador.dat", "finalcar.bmp", [] { return plain(256, 128, 0x102A60, 0xF0C020); }});
    kit::add_row({"marcador.dat", "separad.bmp", divider});
    for (int c = 1; c <= mkdata::kCountries; ++c) {
        char name[16];
        std::snprintf(name, sizeof name, "f%d.bmp", c);
        // File numbers start at 1 and the table at 0, so "f1.bmp" is entry 0. Inserting a country
        // in the middle of the table renumbers the flags after it.
        kit::add_row({"marcador.dat", name, [c] { return flag(mkdata::kCountryTable[c - 1]); }});
    }
    return true;
}();

}  // namespace
