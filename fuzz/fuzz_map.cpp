// A MAP file as input: the reader and the scenery object, walked by a camera
// looking down on it, must hold whatever the input.
#include <cstdint>
#include <vector>

#include "engine/scene/camera.h"
#include "engine/scene/map2d.h"
#include "engine/scene/pipeline.h"
#include "engine/core/sys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static camera cam(64, 48);
    static pipeline pipe(nullptr, 64, 48, cam);
    g_camera1 = &cam;
    g_pipeline1 = &pipe;
    cam.set_pos(0, 5000, 1);
    cam.look_at(0, 0, 0, 1.0f);
    cam.update();
    const std::vector<uint8_t> bytes(data, data + size);
    map2d m("fuzz.map", bytes, 100);
    m.set_flag(64);
    m.draw();
    return 0;
}
