/*
 * Answers the setup dialog's questions about adapters and modes from one built-in adapter and the
 * display's mode list, each answer replaced whole by a test's function while one is set.
 */
#include "platform/video_adapters.h"

#include <cstring>

#include "platform/display.h"

namespace plat {
namespace {

// An empty function means the real list. The two are set together but checked apart, so a test may
// replace just one.
std::function<std::vector<VideoAdapter>()> g_adapters_override;
std::function<std::vector<VideoMode>(const VideoAdapterId&)> g_modes_override;

bool is_primary(const VideoAdapterId& id) {
    static const VideoAdapterId zero;
    return std::memcmp(id.bytes, zero.bytes, sizeof zero.bytes) == 0;
}

}  // namespace

std::vector<VideoAdapter> list_video_adapters() {
    if (g_adapters_override) return g_adapters_override();
    VideoAdapter a;
    a.description = "Velmora 3D (rasterizador propio)";
    return {a};
}

std::vector<VideoMode> list_adapter_modes(const VideoAdapterId& adapter) {
    if (g_modes_override) return g_modes_override(adapter);
    std::vector<VideoMode> out;
    // A single non-zero byte in the id is enough to get the empty list.
    if (!is_primary(adapter)) return out;
    for (const DisplayMode& m : list_display_modes()) out.push_back({m.width, m.height, 16});
    // and the low mode the display runs in when "SOFT" is set
    out.push_back({320, 200, 16});
    return out;
}

void set_video_adapters_for_test(std::function<std::vector<VideoAdapter>()> adapters,
                                 std::function<std::vector<VideoMode>(const VideoAdapterId&)> modes) {
    g_adapters_override = std::move(adapters);
    g_modes_override = std::move(modes);
}

}  // namespace plat
