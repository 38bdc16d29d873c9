// The pool races' members: "natacion.dat" with the eight races' tuning, the
// lane start points, the swimmer's twelve clips for each stroke, the five
// splash films, the breath sign and the sprint's dial and viewer pictures;
// and the dive and stroke sounds of "sonidos\varios.dat".
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "tools/kit/athlete.h"
#include "tools/kit/bmp_writer.h"
#include "tools/kit/ini_writer.h"
#include "tools/kit/o3d_writer.h"
#include "tools/kit/registry.h"
#include "tools/kit/sound_maker.h"

namespace {

using kit::Bytes;
using athlete::body_pose;

constexpr float kPi = 3.14159265f;
constexpr float kDeck = 300.0f, kWater = 270.0f, kBlockTop = 70.0f;
constexpr float kHip = athlete::kHipHeight;
// The freestyle step a frame at stride scale 1.
constexpr float kStrokeStep = 4.6f;

Bytes o3d(const o3d::File& f) { return kit::write_o3d(f); }

Bytes race_ini(double men, double women) {
    kit::IniWriter w;
    w.section("BASE")
        .key("USE_CPU", 0)
        .key("USE_TECLADO", 1)
        .key("JUGADORES", 8)
        .key("REPLAY", 1)
        .key("MAX_VELOCIDAD_TIOS", men)
        .key("MAX_VELOCIDAD_TIAS", women)
        .key("IMPULSO", 0.2)
        .key("VEL_VELOCIMETRO", 0.14);
    return w.bytes();
}

Bytes sprint_member(const char* name) {
    for (const kit::Row& r : kit::rows())
        if (r.archive == "100m.dat" && r.member == name && !r.fallback) return r.make();
    throw std::runtime_error(std::string("swimming: no 100m.dat member ") + name);
}

enum class stroke { free, back, breast, fly };

// A swimmer lying in the water: face down (face up on the back), arms by
// the stroke's cycle at phase p, the hips at `hip`, stepping `step` along -z.
body_pose swim_pose(stroke s, float p, float hip, float step) {
    body_pose b;
    b.root_y = hip;
    b.root_z = -step;
    b.j[athlete::BASE].x = s == stroke::back ? kPi / 2 : -kPi / 2;
    switch (s) {
        case stroke::free:
        case stroke::back:
            b.j[athlete::BRAZOD].x = p;
            b.j[athlete::BRAZOI].x = p + kPi;
            b.j[athlete::MUSLOD].x = 0.3f * std::sin(3 * p);
            b.j[athlete::MUSLOI].x = -0.3f * std::sin(3 * p);
            break;
        case stroke::breast:
            b.j[athlete::BRAZOD].x = kPi * 0.8f;
            b.j[athlete::BRAZOI].x = kPi * 0.8f;
            b.j[athlete::BRAZOD].z = -0.8f * (0.5f - 0.5f * std::cos(p));
            b.j[athlete::BRAZOI].z = 0.8f * (0.5f - 0.5f * std::cos(p));
            b.j[athlete::MUSLOD].x = 0.9f * (0.5f - 0.5f * std::cos(p));
            b.j[athlete::MUSLOI].x = 0.9f * (0.5f - 0.5f * std::cos(p));
            b.j[athlete::PANTORRILLAD].x = -1.6f * (0.5f - 0.5f * std::cos(p));
            b.j[athlete::PANTORRILLAI].x = -1.6f * (0.5f - 0.5f * std::cos(p));
            break;
        case stroke::fly:
            b.j[athlete::BRAZOD].x = p;
            b.j[athlete::BRAZOI].x = p;
            b.j[athlete::MUSLOD].x = 0.4f * std::sin(2 * p);
            b.j[athlete::MUSLOI].x = 0.4f * std::sin(2 * p);
            break;
    }
    return b;
}

int stroke_frames(stroke s) { return s == stroke::free ? 30 : s == stroke::back ? 46 : 36; }
float stroke_step(stroke s) {
    return s == stroke::free ? kStrokeStep : s == stroke::back ? kStrokeStep * 0.92f : s == stroke::fly ? kStrokeStep * 0.95f : kStrokeStep * 0.82f;
}

o3d::File stroke_clip(stroke s) {
    const int n = stroke_frames(s);
    const float step = stroke_step(s);
    return athlete::make_clip(n, [s, n, step](int f) {
        const float p = 2 * kPi * static_cast<float>(f) / static_cast<float>(n);
        return swim_pose(s, s == stroke::free || s == stroke::back ? 2 * p : p, 260.0f + 3.0f * std::sin(2 * p), step);
    });
}

// The start from the deck: stepping up onto the block by 84, crouching to
// the set pose at 204, the flight and entry at 232, the glide to 314.
o3d::File dive_clip() {
    return athlete::make_clip(316, [](int f) {
        body_pose b;
        if (f < 84) {  // walking up onto the block, about 60 forward and 70 up
            const float t = static_cast<float>(f) / 84.0f;
            b.root_y = kDeck + kHip + kBlockTop * t;
            b.root_z = -60.0f / 84.0f;
            b.j[athlete::MUSLOD].x = 0.5f * std::sin(kPi * t);
        } else if (f < 204) {  // on the block, bending into the set pose
            const float t = static_cast<float>(f - 84) / 120.0f;
            b.root_y = kDeck + kBlockTop + kHip - 35.0f * t;
            b.j[athlete::BASE].x = -1.3f * t;
            b.j[athlete::BRAZOD].x = 1.2f * t;
            b.j[athlete::BRAZOI].x = 1.2f * t;
            b.j[athlete::MUSLOD].x = 0.9f * t;
            b.j[athlete::MUSLOI].x = 0.9f * t;
            b.j[athlete::PANTORRILLAD].x = -1.0f * t;
            b.j[athlete::PANTORRILLAI].x = -1.0f * t;
        } else if (f < 232) {  // the flight: about 3 m out, into the water
            const float t = static_cast<float>(f - 204) / 28.0f;
            b.root_y = kDeck + kBlockTop + kHip - 35.0f + 40.0f * std::sin(kPi * t * 0.7f) - 230.0f * t * t;
            b.root_z = -300.0f / 28.0f;
            b.j[athlete::BASE].x = -1.3f - 0.5f * t;
            b.j[athlete::BRAZOD].x = 2.8f;
            b.j[athlete::BRAZOI].x = 2.8f;
        } else {  // under the surface, gliding up to the stroke's depth
            const float t = static_cast<float>(f - 232) / 84.0f;
            b.root_y = 240.0f + 20.0f * t;
            b.root_z = -(8.0f - 5.0f * t);
            b.j[athlete::BASE].x = -kPi / 2;
            b.j[athlete::BRAZOD].x = kPi;
            b.j[athlete::BRAZOI].x = kPi;
        }
        return b;
    });
}

// The backstroke start: in the water facing the wall, pulled up by 84,
// set at 119, the arch back and entry at 142, the glide to 195.
o3d::File back_start_clip() {
    return athlete::make_clip(197, [](int f) {
        body_pose b;
        b.j[athlete::BASE].y = kPi;  // facing the wall, its back to the pool
        b.j[athlete::BRAZOD].x = 2.6f;
        b.j[athlete::BRAZOI].x = 2.6f;
        b.j[athlete::MUSLOD].x = 1.4f;
        b.j[athlete::MUSLOI].x = 1.4f;
        b.j[athlete::PANTORRILLAD].x = -1.8f;
        b.j[athlete::PANTORRILLAI].x = -1.8f;
        if (f < 119) {
            const float t = static_cast<float>(f < 84 ? f : 84) / 84.0f;
            b.root_y = 250.0f + 25.0f * t;
        } else if (f < 142) {
            const float t = static_cast<float>(f - 119) / 23.0f;
            b.root_y = 275.0f - 30.0f * t;
            b.root_z = -200.0f / 23.0f;
            b.j[athlete::BASE].y = 0;
            b.j[athlete::BASE].x = kPi / 2 * t;
            b.j[athlete::MUSLOD].x = 1.4f * (1 - t);
            b.j[athlete::MUSLOI].x = 1.4f * (1 - t);
            b.j[athlete::PANTORRILLAD].x = -1.8f * (1 - t);
            b.j[athlete::PANTORRILLAI].x = -1.8f * (1 - t);
            b.j[athlete::BRAZOD].x = kPi;
            b.j[athlete::BRAZOI].x = kPi;
        } else {
            const float t = static_cast<float>(f - 142) / 55.0f;
            b = swim_pose(stroke::back, kPi, 240.0f + 20.0f * t, 7.0f - 3.0f * t);
        }
        return b;
    });
}

// The turn: to the wall, the tumble (or the two-hand touch), push-off back.
// The last pose is turned half round, as the stroke of the way back starts.
o3d::File turn_clip(stroke s, float distance) {
    const int n = 72;
    const int wall = 36;
    return athlete::make_clip(n, [s, n, wall, distance](int f) {
        const float in = (distance - 30.0f) / static_cast<float>(wall);
        if (f < wall) {
            body_pose b = swim_pose(s, 2 * kPi * f / 18.0f, 258.0f, in);
            if (s == stroke::free || s == stroke::back) b.j[athlete::BASE].x += kPi * static_cast<float>(f) / wall;
            return b;
        }
        const float t = static_cast<float>(f - wall) / static_cast<float>(n - 1 - wall);
        body_pose b = swim_pose(s == stroke::back ? stroke::back : stroke::free, kPi, 250.0f, -400.0f / (n - wall));
        b.j[athlete::BASE].y = kPi * t;
        b.j[athlete::BRAZOD].x = kPi;
        b.j[athlete::BRAZOI].x = kPi;
        return b;
    });
}

// The finish: the last strokes, the hand on the wall at the touch frame,
// then hanging at the wall. Frames 12 to 14 are the photo's poses.
o3d::File arrival_clip(stroke s, float distance, int touch, int frames) {
    return athlete::make_clip(frames, [s, distance, touch](int f) {
        const float step = (distance - 30.0f) / static_cast<float>(touch);
        if (f < touch) return swim_pose(s, 2 * kPi * f / static_cast<float>(touch), 260.0f, step);
        body_pose b = swim_pose(s, 0, 255.0f, 0);
        b.j[athlete::BRAZOD].x = kPi;
        b.j[athlete::BRAZOI].x = f == touch ? kPi : 2.8f;
        return b;
    });
}

// A deck idle: standing, the arms swinging and stretching, no root motion.
o3d::File deck_idle() {
    return athlete::make_clip(540, [](int f) {
        body_pose b;
        const float p = 2 * kPi * static_cast<float>(f) / 90.0f;
        b.j[athlete::BRAZOD].x = 0.6f * std::sin(p);
        b.j[athlete::BRAZOI].x = -0.6f * std::sin(p);
        b.j[athlete::BRAZOD].z = -0.3f - 0.3f * std::sin(p * 0.5f);
        b.j[athlete::BRAZOI].z = 0.3f + 0.3f * std::sin(p * 0.5f);
        return b;
    });
}

// The splash films: additive, bright on black.
kit::Image24 plume(int k, int n) {
    kit::Image24 p(64, 64, 0);
    const float t = static_cast<float>(k) / static_cast<float>(n - 1);
    const float h = 30.0f * std::sin(kPi * t);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            const float dx = (static_cast<float>(x) - 32.0f) / (6.0f + 14.0f * t);
            const float dy = (32.0f - static_cast<float>(y)) / (h + 1.0f);
            const float d = dx * dx + dy;
            if (dy <= 1.0f && d < 1.0f && ((x * 7 + y * 13 + k) % 5) != 0) {
                const int v = static_cast<int>(255.0f * (1.0f - d) * (1.0f - 0.6f * t));
                p.set(x, y, static_cast<uint32_t>(v * 0x010101));
            }
        }
    return p;
}

kit::Image24 ring(int size, int k, int n, float r0, float r1, float width, float fade) {
    kit::Image24 p(size, size, 0);
    const float t = static_cast<float>(k) / static_cast<float>(n);
    const float r = r0 + (r1 - r0) * t;
    const float c = static_cast<float>(size) / 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float d = std::hypot(static_cast<float>(x) - c, static_cast<float>(y) - c);
            const float a = 1.0f - std::fabs(d - r) / width;
            if (a > 0 && ((x * 5 + y * 3 + k) % 4) != 0) {
                const int v = static_cast<int>(230.0f * a * (1.0f - fade * t));
                p.set(x, y, static_cast<uint32_t>(v * 0x010101));
            }
        }
    return p;
}

// The wake: churned water trailing away towards +y of the picture.
kit::Image24 wake_picture(int k) {
    kit::Image24 p(128, 128, 0);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const float w = 10.0f + static_cast<float>(y) * 0.3f;
            const float dx = std::fabs(static_cast<float>(x) - 64.0f);
            if (dx < w && ((x * 11 + y * 7 + k * 5) % 6) < 3) {
                const int v = static_cast<int>(200.0f * (1.0f - dx / w) * (1.0f - static_cast<float>(y) / 140.0f));
                p.set(x, y, static_cast<uint32_t>(v * 0x010101));
            }
        }
    return p;
}

kit::Image24 breath_picture() {
    kit::Image24 p(64, 64, 0x1A4A8A);
    for (int y = 40; y < 64; ++y) p.fill_rect(0, y, 64, 1, 0x2C7CC8);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const float d = std::hypot(static_cast<float>(x) - 30.0f, static_cast<float>(y) - 36.0f);
            if (d < 14) p.set(x, y, 0xE0B090);  // the head turned out of the water
        }
    p.fill_rect(38, 30, 6, 4, 0x101010);  // the open mouth
    for (int b = 0; b < 4; ++b) {         // the bubbles
        const int bx = 46 + b * 4, by = 24 - b * 6;
        for (int y = -3; y <= 3; ++y)
            for (int x = -3; x <= 3; ++x)
                if (x * x + y * y <= 9 && x * x + y * y >= 4) p.set(bx + x, by + y, 0xFFFFFF);
    }
    return p;
}

struct stroke_files {
    stroke s;
    const char *swim, *turn, *arrival, *start;
    float turn_distance, arrival_distance;
    int touch, arrival_frames;
};
const stroke_files k_strokes[4] = {
    {stroke::free, "croll.o3d", "cambio.o3d", "llegada.o3d", "salida.o3d", 375, 330, 27, 37},
    {stroke::back, "espalda.o3d", "ecambio.o3d", "ellegada.o3d", "esalida.o3d", 395, 426, 42, 50},
    {stroke::breast, "braza.o3d", "bzcambio.o3d", "bzlegada.o3d", "bzsalida.o3d", 281, 330, 27, 36},
    {stroke::fly, "mariposa.o3d", "mcambio.o3d", "mllegada.o3d", "msalida.o3d", 281, 330, 27, 36},
};

const bool swimming_registered = [] {
    const std::string a = "natacion.dat";
    const char* const inis[8] = {"50ml.ini", "100ml.ini", "50me.ini", "100me.ini",
                                 "50mb.ini", "100mb.ini", "50mm.ini", "100mm.ini"};
    // The swimmers' speed cap by race: the computers' best about a tenth
    // over the record (the 100 m and the slower strokes have longer times on
    // the same clips); the women's at 0.93 of the men's.
    static const double caps[8] = {0.96, 0.73, 0.85, 0.69, 0.85, 0.675, 0.91, 0.69};
    for (int k = 0; k < 8; ++k) {
        const double cap = caps[k];
        kit::add_row({a, inis[k], [cap] { return race_ini(cap, cap * 0.93); }});
    }
    for (int lane = 1; lane <= 8; ++lane) {
        char name[32];
        std::snprintf(name, sizeof name, "campis%d.o3d", lane);
        const float z = -925.0f + 150.0f * static_cast<float>(lane - 1);
        kit::add_row({a, name, [z] {
                          return o3d(kit::make_path({{1310.0f, kDeck - 90.0f, z}, {1000.0f, kDeck - 90.0f, z}}));
                      }});
    }
    kit::add_row({a, "estatico.o3d", [] { return o3d(athlete::idle()); }});
    kit::add_row({a, "prep1.o3d", [] { return o3d(deck_idle()); }});
    for (const stroke_files& k : k_strokes) {
        const stroke s = k.s;
        kit::add_row({a, k.swim, [s] { return o3d(stroke_clip(s)); }});
        const float td = k.turn_distance, ad = k.arrival_distance;
        const int touch = k.touch, frames = k.arrival_frames;
        kit::add_row({a, k.turn, [s, td] { return o3d(turn_clip(s, td)); }});
        kit::add_row({a, k.arrival, [s, ad, touch, frames] { return o3d(arrival_clip(s, ad, touch, frames)); }});
        if (s == stroke::back) kit::add_row({a, k.start, [] { return o3d(back_start_clip()); }});
        else kit::add_row({a, k.start, [] { return o3d(dive_clip()); }});
    }
    kit::add_row({a, "final1.o3d", [] { return o3d(athlete::finish_pose(2)); }});
    kit::add_row({a, "final2.o3d", [] { return o3d(athlete::finish_pose(3)); }});
    kit::add_row({a, "final3.o3d", [] { return o3d(athlete::finish_pose(4)); }});
    kit::add_row({a, "finalv.o3d", [] { return o3d(athlete::finish_pose(0)); }});
    kit::add_row({a, "finald.o3d", [] { return o3d(athlete::finish_pose(1)); }});
    kit::add_row({a, "anda.o3d", [] { return o3d(athlete::walk_cycle()); }});
    // the splash films
    for (int k = 0; k < 16; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "#chp%04d.bmp", 25 + k);
        kit::add_row({a, name, [k] { return kit::write_bmp(plume(k, 16)); }});
        std::snprintf(name, sizeof name, "#est%04d.bmp", 7 + k);
        kit::add_row({a, name, [k] { return kit::write_bmp(wake_picture(k)); }});
    }
    for (int k = 0; k < 20; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "#esp%04d.bmp", 10 + k);
        kit::add_row({a, name, [k] { return kit::write_bmp(ring(64, k % 10, 10, 18, 24, 6, 0.3f)); }});
    }
    for (int k = 0; k < 26; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "#fin%04d.bmp", k);
        kit::add_row({a, name, [k] { return kit::write_bmp(ring(128, k, 26, 8, 60, 12, 0.9f)); }});
    }
    for (int k = 0; k < 36; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "#end%04d.bmp", k);
        kit::add_row({a, name, [k] { return kit::write_bmp(ring(128, k, 36, 6, 62, 14, 0.95f)); }});
    }
    kit::add_row({a, "respirar.bmp", [] { return kit::write_bmp(breath_picture()); }});
    for (const char* pic : {"angulo1.bmp", "barrita.bmp", "barrita2.bmp", "moviola.bmp", "Pause.bmp", "cursor.bmp", "r.bmp"})
        kit::add_row({a, pic, [pic] { return sprint_member(pic); }});
    // the dive's splash and a stroke's slap
    kit::add_row({"sonidos\\varios.dat", "chapuzon.wav",
                  [] { return kit::Sound(0.6).noise(0, 0.6, 1, 0.55, 0.18, 301).tone(0, 0.08, 180, 80, 0.4).wav(0.85); }});
    kit::add_row({"sonidos\\varios.dat", "brazada.wav",
                  [] { return kit::Sound(0.3).noise(0, 0.3, 1, 0.7, 0.07, 311).noise(0.05, 0.25, 0.4, 0.3, 0.1, 312).wav(0.6); }});
    return true;
}();

}  // namespace
