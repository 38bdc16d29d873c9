// The hidden content's bodies: "models\cerdo.dat" ... "models\vaca.dat",
// each the athlete's body archive (four levels of detail, "skin1.bmp",
// "dorsal.bmp") in the same skeleton and object order, so every clip plays,
// with the head "CABEZA" in a material of its own ("cabeza.bmp") that the
// events' skin and bib pictures leave alone: the animal's colours.
#include <cmath>
#include <string>

#include "tools/kit/athlete.h"
#include "tools/kit/bmp_writer.h"
#include "tools/kit/o3d_writer.h"
#include "tools/kit/registry.h"

namespace {

struct animal {
    const char* archive;
    uint32_t base, mark;  // the head's colour and its markings
    int pattern;          // 0 plain with a snout band, 1 spots, 2 a comb on top, 3 wool
};
const animal kAnimals[] = {
    {"models\\cerdo.dat", 0xF0A0B0, 0xD07088, 0},    // a pink pig, its snout
    {"models\\conejo.dat", 0xC8C0B8, 0xF0E8E0, 2},   // a rabbit, its long ears lighter
    {"models\\gallina.dat", 0xF4F0E8, 0xD02020, 2},  // a hen, a red comb
    {"models\\hipopota.dat", 0x808898, 0x606878, 0},  // a grey hippopotamus
    {"models\\loro.dat", 0x30B040, 0xE8C020, 0},     // a green parrot, its beak
    {"models\\oveja.dat", 0xF8F8F0, 0xD8D8D0, 3},    // a woolly white sheep
    {"models\\vaca.dat", 0xF4F4F4, 0x181818, 1},     // a black-and-white cow
};

kit::Image24 head_picture(const animal& a) {
    kit::Image24 img(64, 64, a.base);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            bool mark = false;
            switch (a.pattern) {
            case 0: mark = y > 36 && y < 52; break;                            // snout or beak band
            case 1: mark = std::sin(x * 0.35) * std::cos(y * 0.3) > 0.45; break;  // patches
            case 2: mark = y < 14; break;                                      // comb or ears
            case 3: mark = (x / 4 + y / 4) % 2 == 0; break;                    // wool
            }
            if (mark) img.set(x, y, a.mark);
        }
    return img;
}

o3d::File animal_model(int level) {
    o3d::File f = athlete::model(level, athlete::build::normal);
    const int32_t head_material = static_cast<int32_t>(f.materials.size());
    f.materials.push_back({1, 1, 1, "cabeza.bmp"});
    for (o3d::Object& o : f.objects)
        if (o.name == "CABEZA")
            for (o3d::Face& face : o.faces) face.material = head_material;
    return f;
}

const bool animals_registered = [] {
    for (const animal& a : kAnimals) {
        for (int level = 0; level < 4; ++level)
            kit::add_row({a.archive, athlete::model_member(level), [level] { return kit::write_o3d(animal_model(level)); }});
        kit::add_row({a.archive, "skin1.bmp", [] { return kit::write_bmp(athlete::skin_texture()); }});
        kit::add_row({a.archive, "dorsal.bmp", [] { return kit::write_bmp(athlete::bib_texture(1)); }});
        const animal copy = a;
        kit::add_row({a.archive, "cabeza.bmp", [copy] { return kit::write_bmp(head_picture(copy)); }});
    }
    return true;
}();

}  // namespace
