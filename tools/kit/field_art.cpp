/*
 * Paints the small pictures and builds the plain models the field events share, then registers
 * them under an archive and a file name. Pictures are drawn into a kit::Image24 and turned into
 * bytes by write_bmp; models come from box_model or the athlete code and go through write_o3d. The
 * add_ functions give kit::add_row a callable that makes the bytes, and add_runway_rows pulls in
 * the sand frames through add_splash_rows. figure_group and measuring_standard register nothing:
 * they return o3d data for the caller to assemble. Nothing here keeps state between calls.
 */
#include "tools/kit/field_art.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "tools/kit/athlete.h"
#include "tools/kit/race_props.h"
#include "tools/kit/registry.h"

namespace field_art {

using kit::Image24;
namespace {
constexpr float kPi = 3.14159265f;
}

// The board: 20 cm along the runway, 122 across, 1 high, front edge at x = 0.
Bytes board() {
    box_model m;
    m.box(-20, 0, -1, 0, -61, 61, 0xF4F4F4);
    return m.bytes();
}

// The judge stands; his flag arm goes up within 20 frames and stays.
Bytes judge_flag() {
    // The raise is linear and then clamped: frame 10 gives half of 2.8, and from frame 20 to the
    // end fmin holds the full value.
    return kit::write_o3d(athlete::motion(100, [](int f) {
        athlete::frame_pose p;
        p.arms_up = 2.8f * std::fmin(1.0f, static_cast<float>(f) / 20.0f);
        p.phase = 0;
        return p;
    }));
}

// The edge is painted over the outermost pixels, so the usable field inside is w - 2 by h - 2.
Image24 framed(int w, int h, uint32_t fill, uint32_t edge) {
    Image24 p(w, h, fill);
    for (int x = 0; x < w; ++x) p.set(x, 0, edge), p.set(x, h - 1, edge);
    for (int y = 0; y < h; ++y) p.set(0, y, edge), p.set(w - 1, y, edge);
    return p;
}

Bytes zone() {  // additive: black shows nothing
    Image24 p(64, 256, 0);
    for (int y = 0; y < 256; ++y) p.set(0, y, 0xFFFFFF), p.set(1, y, 0xFFFFFF), p.set(62, y, 0xFFFFFF), p.set(63, y, 0xFFFFFF);
    // Eleven tick rows run from 0 to 255, for example k = 5 at row 127. Each tick covers ten
    // columns at either side and leaves the middle black.
    for (int k = 0; k <= 10; ++k)
        for (int x = 0; x < 64; ++x)
            if (x < 10 || x > 53) p.set(x, std::min(255, k * 255 / 10), 0xFFFFFF);
    return kit::write_bmp(p);
}

Bytes trough() {  // multiplicative: white changes nothing
    Image24 p(96, 64, 0xFFFFFF);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 96; ++x) {
            // The dip is an ellipse centred on (40, 32) with half axes 34 and 22. d is the squared
            // distance, 0 at the centre and 1 on the rim, so the brown fades out to white there
            // without a visible edge.
            const float dx = (static_cast<float>(x) - 40) / 34, dy = (static_cast<float>(y) - 32) / 22;
            const float d = dx * dx + dy * dy;
            if (d < 1) p.set(x, y, kit::mix(0x806040, 0xFFFFFF, static_cast<int>(255 * d)));
        }
    return kit::write_bmp(p);
}

Bytes splash(int k) {  // additive sand grains: up, then falling back
    Image24 p(64, 64, 0);
    const float t = static_cast<float>(k) / 17.0f;
    // Every frame starts from the same seed, so grain g draws the same speeds in each frame and
    // only t moves it along its arc.
    uint32_t seed = 12345u + static_cast<uint32_t>(k) * 0;
    for (int g = 0; g < 60; ++g) {
        seed = seed * 1103515245u + 12345u;
        // The upper bits are used because the low bits of a power-of-two congruential generator
        // repeat after very few draws.
        const float vx = static_cast<float>(static_cast<int>((seed >> 16) % 61) - 30) / 30.0f;
        seed = seed * 1103515245u + 12345u;
        const float vy = 0.5f + static_cast<float>((seed >> 16) % 50) / 100.0f;
        const float x = 32 + 28 * vx * t, h = 60 * (vy * t - 0.9f * t * t);
        // Heights below zero are clamped, so a landed grain rests on row 32. With vy 0.5, frame 5
        // has h about 4 and draws at row 30, while frame 10 is already back on the ground.
        const int px = static_cast<int>(x), py = 32 - static_cast<int>(std::fmax(0.0f, h) / 2);
        const uint32_t c = kit::mix(0xE8D098, 0x000000, static_cast<int>(200 * t));
        p.fill_rect(px, py, 2, 2, c);
    }
    return kit::write_bmp(p);
}

Bytes power_bar() {
    Image24 p = framed(20, 140, 0, 0xFFFFFF);
    // Only the inside of the frame is filled, from red at the top to green at the bottom; y = 138
    // reaches the full weight of 255.
    for (int y = 1; y < 139; ++y)
        for (int x = 1; x < 19; ++x) p.set(x, y, kit::mix(0xFF2010, 0x20E020, y * 255 / 138));
    return kit::write_bmp(p);
}

Bytes angle_panel(bool digits) {
    Image24 p = framed(70, 48, 0x203040, 0xE0E0E0);
    if (digits) p.fill_rect(54, 10, 6, 6, 0xFFFFFF), p.fill_rect(56, 12, 2, 2, 0x203040);  // degree sign
    else
        for (int k = 0; k < 30; ++k) p.set(10 + k, 38 - k, 0xFFFFFF), p.set(10 + k, 38, 0xFFFFFF);
    return kit::write_bmp(p);
}

// Seven 46-wide buttons from x 16 of the picture (156 on screen).
Bytes replay_bar() {
    // Seven steps of 46 after a margin of 16 end at 338, inside the 346 columns. Each button is 44
    // wide, which leaves two columns of background between neighbours.
    Image24 p = framed(346, 64, 0x202830, 0xB0B0B0);
    for (int k = 0; k < 7; ++k) {
        const int x0 = 16 + 46 * k;
        Image24 b = framed(44, 40, 0x405060, 0xFFFFFF);
        const int cx = 22;
        // Cases 0 and 1 widen column by column to the right and so point left; 3 and 4 are the
        // mirror image. The last button gets a cross from two diagonals.
        switch (k) {
        case 0: case 1: for (int i = 0; i < 10; ++i) b.fill_rect(cx - 5 + i, 20 - i, 1, 2 * i + 1, 0xFFFFFF); break;
        case 2: b.fill_rect(cx - 6, 10, 4, 20, 0xFFFFFF), b.fill_rect(cx + 2, 10, 4, 20, 0xFFFFFF); break;
        case 3: case 4: for (int i = 0; i < 10; ++i) b.fill_rect(cx + 5 - i, 20 - i, 1, 2 * i + 1, 0xFFFFFF); break;
        case 5: b.fill_rect(cx - 8, 14, 16, 12, 0xFFFFFF); break;
        default: for (int i = 0; i < 16; ++i) b.set(cx - 8 + i, 12 + i, 0xFFFFFF), b.set(cx + 8 - i, 12 + i, 0xFFFFFF);
        }
        p.paste(b, x0 + 1, 12);
    }
    return kit::write_bmp(p);
}

Bytes pause_sign() {
    Image24 p = framed(30, 30, 0x302020, 0xFFFFFF);
    p.fill_rect(8, 6, 5, 18, 0xFFD020), p.fill_rect(17, 6, 5, 18, 0xFFD020);
    return kit::write_bmp(p);
}

Bytes cursor() {
    Image24 p(16, 16, 0);
    // The right edge moves out one column every two rows. The outline is 0x303030, not 0, so it
    // stays distinct from the background.
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x <= y / 2 + 1 && x < 12; ++x) p.set(x, y, x == 0 || x == y / 2 + 1 ? 0x101010 + 0x202020 : 0xFFFFFF);
    return kit::write_bmp(p);
}

Bytes replay_sign() {
    Image24 p(128, 40, 0);
    p.fill_rect(4, 4, 32, 32, 0xD02020);
    p.fill_rect(14, 10, 4, 20, 0xFFFFFF), p.fill_rect(18, 10, 8, 4, 0xFFFFFF), p.fill_rect(18, 18, 8, 4, 0xFFFFFF);
    p.fill_rect(24, 12, 4, 6, 0xFFFFFF), p.fill_rect(22, 22, 4, 8, 0xFFFFFF);
    return kit::write_bmp(p);
}

Bytes judge_texture() { return kit::write_bmp(athlete::skin_texture(0x202A50, 0x505058, 0xC08A68)); }


void add_splash_rows(const char* a) {
    for (int k = 2; k <= 19; ++k) {
        char name[16];
        std::snprintf(name, sizeof name, "arena%02d.bmp", k);
        // k is captured by value, so each row keeps its own frame number after the loop has moved
        // on; arena02 is frame 0 and arena19 is frame 17.
        kit::add_row({a, name, [k] { return splash(k - 2); }});
    }
}

void add_runway_rows(const char* a) {
    kit::add_row({a, "liston.o3d", board});
    kit::add_row({a, "cuadro.bmp", zone});
    kit::add_row({a, "marca.bmp", trough});
    add_splash_rows(a);
    kit::add_row({a, "fajuez.o3d", [] { return kit::write_o3d(athlete::model(0, athlete::build::heavy)); }});
    kit::add_row({a, "skin1.bmp", judge_texture});
    kit::add_row({a, "dorsal.bmp", [] { return kit::write_bmp(athlete::bib_texture(0)); }});
    kit::add_row({a, "faan.o3d", judge_flag});
    kit::add_row({a, "okan.o3d", judge_flag});
}

void add_hud_rows(const char* a) {
    kit::add_row({a, "barrita.bmp", power_bar});
    kit::add_row({a, "barrita2.bmp", power_bar});
    kit::add_row({a, "angulo1.bmp", [] { return angle_panel(false); }});
    kit::add_row({a, "angulo2.bmp", [] { return angle_panel(true); }});
    kit::add_row({a, "moviola.bmp", replay_bar});
    kit::add_row({a, "Pause.bmp", pause_sign});
    kit::add_row({a, "cursor.bmp", cursor});
    kit::add_row({a, "r.bmp", replay_sign});
}

o3d::File figure_group(std::initializer_list<figure_at> list) {
    o3d::File f;
    int n = 0;
    for (const figure_at& g : list) {
        o3d::File one = race_props::figure(g.shirt, g.trousers, false, g.x, g.z, g.heading);
        // Only the first figure's key count and materials are kept. The faces of later figures
        // index that same list, so all figures must have identical materials.
        if (f.objects.empty()) {
            f.key_count = one.key_count;
            f.materials = one.materials;
        }
        for (o3d::Object& o : one.objects) {
            // The number counts objects, not list entries, and so stays unique even if a figure
            // brings several objects.
            o.name = "FIGURA" + std::to_string(++n);
            f.objects.push_back(std::move(o));
        }
    }
    return f;
}

o3d::Object measuring_standard(float x, float z, float top) {
    box_model m;
    m.box(x - 20, x + 20, 0, 3, z - 20, z + 20, 0x505058);  // the foot
    // Bands start at 3, and y / 10 alternates their colour. With top 25 they are 3 to 13 white, 13
    // to 23 red and 23 to 25 white; min() trims the last one.
    for (float y = 3; y < top; y += 10)
        m.box(x - 2.5f, x + 2.5f, y, std::min(top, y + 10), z - 2.5f, z + 2.5f,
              static_cast<int>(y / 10) % 2 ? 0xD02020 : 0xF4F4F4);
    // Only the object leaves; box_model's material list stays behind, and the faces then refer to
    // the list of the file that receives them.
    o3d::Object o = m.f.objects[0];
    o.name = "MEDIDOR";
    return o;
}

}  // namespace field_art
