// An O3D file as input: the model loader (all levels, the animation library
// binding, a pose and root motion), the animation library and the path reader
// must hold whatever the input.
#include <cstdint>
#include <vector>

#include "engine/scene/anim.h"
#include "engine/scene/complex2.h"
#include "engine/scene/o3d.h"
#include "engine/scene/path.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    animlib lib;
    lib.add_anim_data("fuzz.o3d", data, size, size & 1);
    lib.root_to_deltas(0);
    complex2 c("fuzz.o3d", bytes, 2);
    c.add_data("fuzz2.o3d", bytes, 2, 100);
    c.set_animlib(&lib);
    c.set_anim(0, 3);
    for (int i = 0; i < 3; ++i) {
        c.move(0);
        c.advance();
    }
    float x, y, z, dx, dy, dz;
    c.get_subobj_world(c.get_subobj_index("MANOD"), 1, &x, &y, &z, &dx, &dy, &dz);
    c.get_subobj_heading(0, 0, &x, &z);
    path p("fuzz.o3d", data, size);
    p.follow(1, 2, 3);
    int key = 0;
    p.follow_key(&key, 4, 5, 6);
    return 0;
}
