// The shot put's archive ("lanzpeso.dat"): tuning, the putter's clips (the
// stance, the glide, the drive), the shot and its clips, the circle with
// its stop board, lines and boards, the splashes and the HUD pictures;
// and the officials of "figurant.dat" at the circle and by the 20 m board.
#include <cmath>
#include <cstdio>
#include <string>

#include "tools/kit/athlete.h"
#include "tools/kit/field_art.h"
#include "tools/kit/ini_writer.h"
#include "tools/kit/o3d_writer.h"
#include "tools/kit/race_props.h"
#include "tools/kit/registry.h"
#include "tools/kit/throw_props.h"
#include "tools/mkdata/shot_put.h"

namespace {

using kit::Bytes;
namespace sp = shot_put_data;
constexpr float kPi = 3.14159265f;
// The direction of the put on the ground.
constexpr float kDirX = 0.848f, kDirZ = 0.530f;

Bytes basicos() {
    return throw_props::basicos({sp::kAngInit, sp::kAngVelocidad, sp::kVelVelocimetro, sp::kMaxMen,
                                 sp::kMaxWomen, sp::kCpuAngulo, sp::kCpuMaxdis});
}

using throw_props::ramp;

// Into the back of the circle, the shot at the neck, settling, then
// sinking into the crouch (no root motion: the code places the putter).
o3d::File stance_clip() {
    return athlete::motion(sp::kStanceFrames, [](int f) {
        athlete::frame_pose p;
        p.phase = f < 120 ? 2 * kPi * static_cast<float>(f) / 60.0f : 0;
        const float c = ramp(f, 220, 288);
        p.height = athlete::kHipHeight - 22 * c;
        p.lean = 0.6f * c;
        p.arms_up = 0.4f;
        return p;
    });
}

// The glide across the circle, low, the shot at the neck.
o3d::File glide_clip() {
    return athlete::motion(sp::kGlideFrames, [](int f) {
        athlete::frame_pose p;
        const float t = static_cast<float>(f) / (sp::kGlideFrames - 1);
        p.height = athlete::kHipHeight - 22 + 6 * std::sin(kPi * t);
        p.lean = 0.6f - 0.2f * t;
        p.legs_forward = 0.5f * std::sin(kPi * t);
        p.arms_up = 0.4f;
        return p;
    });
}

// The drive: rising, the arm at full stretch at the put (frame 31), then the reverse.
o3d::File drive_clip() {
    return athlete::motion(sp::kPutFrames, [](int f) {
        athlete::frame_pose p;
        const float up = f <= 31 ? ramp(f, 0, 31) : 1 - 0.6f * ramp(f, 31, 53);
        p.height = athlete::kHipHeight - 22 + 26 * up;
        p.lean = 0.4f - 0.6f * up;
        p.arms_up = 0.4f + 2.4f * up;
        p.phase = f > 31 ? kPi * ramp(f, 31, 53) : 0;
        return p;
    });
}

Bytes shot() {
    throw_props::mesh m;
    m.ball(6.0f, 6, 10, 0x404448);
    return kit::write_o3d(m.done());
}

// The shot's clip for one of the putter's: the shot stands where he does,
// unattached, so each root key is his right hand's place in his model at
// that frame (the clips have no root motion to add).
Bytes shot_clip(const o3d::File& putter) {
    const size_t frames = putter.objects.empty() ? 0 : putter.objects[0].keys.size();
    o3d::File f = throw_props::single_clip(static_cast<int>(frames), 0, 0, 0);
    const int hand = athlete::index_of("MANOD");
    std::vector<o3d::Key> pose(putter.objects.size());
    for (size_t fr = 0; fr < frames; ++fr) {
        for (size_t o = 0; o < putter.objects.size(); ++o) pose[o] = putter.objects[o].keys[fr];
        float at[3];
        athlete::model_position(pose, hand, at);
        o3d::Key& k = f.objects[0].keys[fr];
        k.px = at[0], k.py = at[1], k.pz = at[2];
    }
    return kit::write_o3d(f);
}

Bytes circle() { return kit::write_o3d(throw_props::shot_circle(lpeso::kStartX, lpeso::kStartZ, kDirX, kDirZ)); }

Bytes figures(std::initializer_list<throw_props::official> list) { return kit::write_o3d(throw_props::officials(list)); }

// Officials beside the circle, off the lines: behind it and to its sides.
Bytes circle_officials() {
    const uint32_t blazer = 0x202A50, grey = 0x505058;
    const float x = lpeso::kStartX, z = lpeso::kStartZ;
    return figures({
        {x - 300 * kDirX + 200 * kDirZ, z - 300 * kDirZ - 200 * kDirX, 0.5f, blazer, grey},
        {x + 100 * kDirX - 350 * kDirZ, z + 100 * kDirZ + 350 * kDirX, -1.0f, blazer, grey},
    });
}

// By the 20 m board, 3 m outside the left line.
Bytes board_officials() {
    const uint32_t blazer = 0x202A50, grey = 0x505058;
    const float a = std::atan2(kDirZ, kDirX) - 17.46f * kPi / 180.0f - 0.2f;
    const float x = lpeso::kStartX + 2000 * std::cos(a), z = lpeso::kStartZ + 2000 * std::sin(a);
    return figures({{x, z, 2.0f, blazer, grey}, {x + 120, z - 60, 2.4f, 0xE0E0E0, 0x202040}});
}

const bool registered = [] {
    const char* a = "lanzpeso.dat";
    kit::add_row({a, "basicos.ini", basicos});
    kit::add_row({a, "posicion.o3d", [] { return kit::write_o3d(stance_clip()); }});
    kit::add_row({a, "preparar.o3d", [] { return kit::write_o3d(glide_clip()); }});
    kit::add_row({a, "lanzar.o3d", [] { return kit::write_o3d(drive_clip()); }});
    kit::add_row({a, "bola.o3d", shot});
    kit::add_row({a, "bolaposi.o3d", [] { return shot_clip(stance_clip()); }});
    kit::add_row({a, "bolaprep.o3d", [] { return shot_clip(glide_clip()); }});
    kit::add_row({a, "bolalanz.o3d", [] { return shot_clip(drive_clip()); }});
    kit::add_row({a, "lanzpes.o3d", circle});
    field_art::add_splash_rows(a);
    field_art::add_hud_rows(a);
    kit::add_row({"figurant.dat", "pistpeso.o3d", circle_officials});
    kit::add_row({"figurant.dat", "pistpes2.o3d", board_officials});
    return true;
}();

}  // namespace
