// The measuring judge of the throws in "figurant.dat": an official in a
// blazer and cap on the athlete skeleton, standing, walking and bending to
// set the prism at the mark.
#include <cmath>

#include "tools/kit/athlete.h"
#include "tools/kit/o3d_writer.h"
#include "tools/kit/registry.h"

namespace {

using kit::Bytes;
constexpr float kPi = 3.14159265f;

Bytes judge_model() {
    o3d::File f = athlete::model(0, athlete::build::heavy);
    // his own pictures, so no other figure's change touches him
    f.materials = {{1, 1, 1, "jqmide.bmp"}, {1, 1, 1, "jqdorsal.bmp"}};
    return kit::write_o3d(f);
}

Bytes standing() {
    return kit::write_o3d(athlete::motion(40, [](int) { return athlete::frame_pose{}; }));
}

// A walk cycle of 40 frames; the code moves him 6 cm a frame.
Bytes walking() {
    return kit::write_o3d(athlete::motion(40, [](int f) {
        athlete::frame_pose p;
        p.running = false;
        p.phase = 2 * kPi * static_cast<float>(f) / 40.0f;
        return p;
    }));
}

// Bends and sets the prism at the mark by frame 29, and stays.
Bytes measuring() {
    return kit::write_o3d(athlete::motion(40, [](int f) {
        athlete::frame_pose p;
        const float t = std::fmin(1.0f, static_cast<float>(f) / 29.0f);
        p.lean = 1.0f * t;
        p.height = athlete::kHipHeight - 25 * t;
        p.arms_up = 0.8f * t;
        return p;
    }));
}

const bool registered = [] {
    const char* a = "figurant.dat";
    kit::add_row({a, "jqmide.o3d", judge_model});
    kit::add_row({a, "jqmide1.o3d", standing});
    kit::add_row({a, "jqmide2.o3d", walking});
    kit::add_row({a, "jqmide3.o3d", measuring});
    kit::add_row({a, "jqmide.bmp", [] { return kit::write_bmp(athlete::skin_texture(0x202A50, 0x505058, 0xC08A68)); }});
    kit::add_row({a, "jqdorsal.bmp", [] { return kit::write_bmp(athlete::bib_texture(0)); }});
    return true;
}();

}  // namespace
