// The discus's archive ("disco.dat"): tuning, the thrower's one clip (the
// walk in, the turns, the delivery and the reverse), the disc in the hand
// and lying flat, the circle in its cage with the sector lines and boards,
// the ground arrow, the splashes and the HUD pictures; and the officials of
// "figurant.dat" beside the cage.
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/scene/math3d.h"
#include "tools/kit/athlete.h"
#include "tools/kit/field_art.h"
#include "tools/kit/bmp_writer.h"
#include "tools/kit/ini_writer.h"
#include "tools/kit/o3d_writer.h"
#include "tools/kit/race_props.h"
#include "tools/kit/registry.h"
#include "tools/kit/throw_props.h"
#include "tools/mkdata/discus.h"

namespace discus_data {

float head_heading(int f) {
    constexpr float kPi = 3.14159265f;
    float h;
    if (f < 120) {
        h = 1.5708f + 0.3f * std::sin(2 * kPi * static_cast<float>(f) / 60.0f);  // the preliminary swings
    } else if (f < 149) {
        h = 1.5708f + (0.5f + kPi - 1.5708f) * static_cast<float>(f - 120) / 29.0f;  // back to the field
    } else if (f < 269) {
        h = 0.5f - 3 * kPi * (1 - static_cast<float>(f - 149) / 120.0f);  // one and a half turns
    } else if (f < 275) {
        h = 0.5f + 0.1f * static_cast<float>(f - 269);  // still facing the net
    } else if (f <= 290) {
        h = 1.10f + (1.5708f - 1.10f) * static_cast<float>(f - 275) / 15.0f;
    } else if (f <= 308) {
        h = 1.5708f + 0.02f * static_cast<float>(f - 290);
    } else {
        h = 1.93f + 0.1f * std::fmin(1.0f, static_cast<float>(f - 308) / 20.0f);
    }
    return throw_props::wrap_heading(h);
}

}  // namespace discus_data

namespace {

using kit::Bytes;
namespace dd = discus_data;
constexpr float kPi = 3.14159265f;

Bytes basicos() {
    return throw_props::basicos({dd::kAngInit, dd::kAngVelocidad, dd::kVelVelocimetro, dd::kMaxMen,
                                 dd::kMaxWomen, dd::kCpuAngulo, dd::kCpuMaxdis});
}

using throw_props::ramp;

Bytes throw_clip() {
    o3d::File f = athlete::make_clip(dd::kThrowFrames, [](int fr) {
        athlete::body_pose p;
        const float theta = throw_props::turn_for(dd::head_heading(fr));
        p.j[athlete::BASE].y = theta;
        // the disc arm trailing at shoulder height from the turns on
        const float out = ramp(fr, 120, 160) * (1 - 0.5f * ramp(fr, 310, 340));
        p.j[athlete::BRAZOD].z = -1.4f * out;
        p.j[athlete::BRAZOI].z = 1.0f * out;
        const float crouch = ramp(fr, 140, 160) * (1 - ramp(fr, 290, 308));
        p.root_y = athlete::kHipHeight - 12 * crouch;
        // across the circle: 150 cm forward over the turns and the delivery
        p.root_z = fr >= 149 && fr < 309 ? -150.0f / 160.0f : 0;
        if (fr < 120) {
            const float s = 2 * kPi * static_cast<float>(fr) / 60.0f;
            p.j[athlete::BRAZOD].x = 0.6f * std::sin(s);  // the swings
        }
        return p;
    });
    // the head's key: exactly the heading the release is judged by
    const int head = athlete::index_of("CABEZA");
    for (int fr = 0; fr < dd::kThrowFrames; ++fr) {
        o3d::Key& k = f.objects[static_cast<size_t>(head)].keys[static_cast<size_t>(fr)];
        const float t = throw_props::turn_for(dd::head_heading(fr));
        k.qx = 0, k.qy = std::sin(t * 0.5f), k.qz = 0, k.qw = std::cos(t * 0.5f);
    }
    return kit::write_o3d(f);
}

Bytes hand_disc() {
    throw_props::mesh m;
    m.disc_implement(7.4f, 4.0f, 0xD8D8E0, 0x302018);
    return kit::write_o3d(m.done());
}

Bytes cage() {
    return kit::write_o3d(throw_props::discus_cage(disco::kCircleX, disco::kCircleZ, 450, -20 * kPi / 180, 40 * kPi / 180,
                                                   30 * kPi / 180, 7400, 40, 70));
}

Bytes officials() {
    const uint32_t blazer = 0x202A50, grey = 0x505058;
    return kit::write_o3d(throw_props::officials({
        {disco::kCircleX - 300, disco::kCircleZ - 700, 0.3f, blazer, grey},
        {disco::kCircleX + 200, disco::kCircleZ - 750, -0.2f, blazer, grey},
        {disco::kCircleX - 200, disco::kCircleZ + 700, 2.8f, 0x2040C0, 0x202020},
        {disco::kCircleX - 350, disco::kCircleZ + 650, 3.0f, 0xC02020, 0x303030},
    }));
}

const bool registered = [] {
    const char* a = "disco.dat";
    kit::add_row({a, "basicos.ini", basicos});
    kit::add_row({a, "discot.o3d", throw_clip});
    kit::add_row({a, "disco3.o3d", hand_disc});
    kit::add_row({a, "disco2.o3d", hand_disc});
    kit::add_row({a, "lanzdis.o3d", cage});
    kit::add_row({a, "_flecha.bmp", throw_props::ground_arrow});
    field_art::add_splash_rows(a);
    field_art::add_hud_rows(a);
    kit::add_row({"figurant.dat", "redtios.o3d", officials});
    return true;
}();

}  // namespace
