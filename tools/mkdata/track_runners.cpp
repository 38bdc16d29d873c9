// The runners who train on the track behind the field events ("400m.dat"):
// their standing and running clips and four closed paths round the track,
// one per outer lane, 500 points each.
#include <cmath>
#include <cstdio>
#include <vector>

#include "tools/kit/athlete.h"
#include "tools/kit/o3d_writer.h"
#include "tools/kit/registry.h"
#include "tools/kit/stadium.h"

namespace {

constexpr int kPoints = 500;
constexpr float kPi = 3.14159265f;

// Lane `lane` (1..8) centre line: the two straights and the two bends.
kit::Bytes lane_path(int lane) {
    const float r = stadium::kInnerEdge + stadium::kLaneWidth * (static_cast<float>(lane) - 0.5f);
    const float straight = stadium::kEastX - stadium::kWestX;
    const float total = 2 * straight + 2 * kPi * r;
    std::vector<kit::point3> pts;
    for (int i = 0; i < kPoints; ++i) {
        float s = total * static_cast<float>(i) / kPoints;
        kit::point3 p{0, 0, 0};
        if (s < straight) {
            p = {stadium::kWestX + s, 0, stadium::kAxisZ - r};
        } else if ((s -= straight) < kPi * r) {
            const float a = s / r;
            p = {stadium::kEastX + r * std::sin(a), 0, stadium::kAxisZ - r * std::cos(a)};
        } else if ((s -= kPi * r) < straight) {
            p = {stadium::kEastX - s, 0, stadium::kAxisZ + r};
        } else {
            s -= straight;
            const float a = s / r;
            p = {stadium::kWestX - r * std::sin(a), 0, stadium::kAxisZ + r * std::cos(a)};
        }
        pts.push_back(p);
    }
    return kit::write_o3d(kit::make_path(pts));
}

const bool registered = [] {
    kit::add_row({"400m.dat", "estatico.o3d", [] { return kit::write_o3d(athlete::idle()); }});
    kit::add_row({"400m.dat", "correr.o3d", [] { return kit::write_o3d(athlete::run_cycle()); }});
    for (int k = 1; k <= 4; ++k) {
        char name[20];
        std::snprintf(name, sizeof name, "cam400-%d.o3d", k);
        kit::add_row({"400m.dat", name, [k] { return lane_path(4 + k); }});
    }
    return true;
}();

}  // namespace
