// The intro flyover: "exterior.dat" (the stadium's scenery, shadow layer,
// sky dome, TV cameras and textures) and, in "data.dat", the camera and
// target paths of the flight and the four title cards shown over it.
#include <cmath>
#include <string>
#include <vector>

#include "tools/kit/bmp_writer.h"
#include "tools/kit/ini_writer.h"
#include "tools/kit/map_writer.h"
#include "tools/kit/menu_style.h"
#include "tools/kit/o3d_writer.h"
#include "tools/kit/registry.h"
#include "tools/kit/stadium.h"

namespace {

namespace ms = kit::menu_style;
using kit::Bytes;
using kit::Image24;
using kit::point3;

const char* const kArchive = "exterior.dat";
constexpr int kKeys = 640;
constexpr float kCentreX = (stadium::kEastX + stadium::kWestX) / 2.0f;
constexpr float kCentreZ = stadium::kAxisZ;
constexpr float kStraightZ = -4400.0f;  // over the home straight's lanes

float smooth(float t) { return t * t * (3 - 2 * t); }

// From high and far outside, circling down round the stadium, in over the
// stands and low along the home straight towards the finish line.
std::vector<point3> camera_keys() {
    std::vector<point3> k;
    const float pi = 3.14159265f;
    for (int i = 0; i < kKeys; ++i) {
        const float t = static_cast<float>(i) / (kKeys - 1);
        if (t < 0.7f) {
            const float u = t / 0.7f;
            const float a = pi * 0.25f + u * pi * 1.25f;  // ends on the home straight's side
            const float r = 20000.0f - 11000.0f * smooth(u);
            const float y = 10000.0f - 6500.0f * smooth(u);
            k.push_back({kCentreX + r * std::cos(a), y, kCentreZ - r * std::sin(a)});
        } else {
            const float u = smooth((t - 0.7f) / 0.3f);
            const point3 from{kCentreX + 9000.0f * std::cos(pi * 1.5f), 3500.0f, kCentreZ - 9000.0f * std::sin(pi * 1.5f)};
            const point3 to{stadium::kFinishX - 2500.0f, 350.0f, kStraightZ};
            // Over the stands first, then down onto the straight.
            const float down = u < 0.5f ? 0.0f : smooth((u - 0.5f) / 0.5f);
            k.push_back({from.x + (to.x - from.x) * u, from.y + (to.y - from.y) * down,
                         from.z + (to.z - from.z) * u});
        }
    }
    return k;
}

std::vector<point3> target_keys() {
    std::vector<point3> k;
    for (int i = 0; i < kKeys; ++i) {
        const float u = smooth(static_cast<float>(i) / (kKeys - 1));
        k.push_back({kCentreX + (stadium::kFinishX - kCentreX) * u, 100.0f, kCentreZ + (kStraightZ - kCentreZ) * u});
    }
    return k;
}

Image24 card(const char* text, int pixels) {
    const int w = 600, h = 120;
    Image24 img = ms::cutout(w, h);
    ms::text(img, 0, 0, w, h, kit::cp1252(text), pixels, ms::palette().gold);
    return img;
}

const Bytes& scenery() {
    static const Bytes b = kit::write_map_from_scene(stadium::interior(), 100);
    return b;
}
const Bytes& shadows() {
    static const Bytes b = kit::write_map_from_scene(stadium::shadows(), 100);
    return b;
}

struct Rows {
    Rows() {
        kit::add_row({kArchive, "exterior.map", [] { return scenery(); }});
        kit::add_row({kArchive, "sombrase.map", [] { return shadows(); }});
        kit::add_row({kArchive, "cupula.o3d", [] { return kit::write_o3d(stadium::dome()); }});
        kit::add_row({kArchive, "camaras.ini", [] { return stadium::cameras_ini(); }});
        for (const stadium::texture& t : stadium::textures()) {
            auto make = t.make;
            kit::add_row({kArchive, t.name, [make] { return kit::write_bmp(make()); }});
        }
        kit::add_row({"data.dat", "camara.o3d", [] { return kit::write_o3d(kit::make_path(camera_keys())); }});
        kit::add_row({"data.dat", "objetivo.o3d", [] { return kit::write_o3d(kit::make_path(target_keys())); }});
        kit::add_row({"data.dat", "pres1.bmp", [] { return kit::write_bmp(card("KORVANE MULTIMEDIA", 44)); }});
        kit::add_row({"data.dat", "pres2.bmp", [] { return kit::write_bmp(card("PRESENTA", 40)); }});
        kit::add_row({"data.dat", "pres3.bmp", [] { return kit::write_bmp(card("VELMORA 2000", 60)); }});
        kit::add_row({"data.dat", "pres4.bmp", [] { return kit::write_bmp(card("OSTREVO", 60)); }});
    }
};
const Rows rows;

}  // namespace
