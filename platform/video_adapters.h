// The video cards and their display modes, as the setup dialog lists them.
// Our display is one adapter, the primary one (an all-zero id), and it draws
// 3D with our own device; its modes are the 16-bit ones the display offers,
// 640 x 480 first, and 320 x 200 last.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace plat {

struct VideoAdapterId {
    uint8_t bytes[16] = {};  // all zero: the primary display driver
};

struct VideoAdapter {
    std::string description;  // UTF-8
    VideoAdapterId id;
    bool has_3d = true;
};

struct VideoMode {
    int width = 0, height = 0;
    int bits = 16;
};

std::vector<VideoAdapter> list_video_adapters();
// The modes of an adapter, in the order the display reports them; none for
// an unknown adapter.
std::vector<VideoMode> list_adapter_modes(const VideoAdapterId& adapter);

// Tests: other adapters and modes in place of the display's (null restores them).
void set_video_adapters_for_test(std::function<std::vector<VideoAdapter>()> adapters,
                                 std::function<std::vector<VideoMode>(const VideoAdapterId&)> modes);

}  // namespace plat
