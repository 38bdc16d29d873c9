// Which sound device runs: opened on first use, after the backend is chosen.
#include <mutex>

#include "platform/log.h"
#include "platform/platform.h"
#include "platform/sound_mixer.h"
#include "platform/timer.h"

namespace plat {
namespace {
std::mutex g_device_mutex;
std::unique_ptr<SoundDevice> g_device;
HeadlessSoundDevice* g_headless = nullptr;
bool g_tried = false;
int g_frames = 1024;
}  // namespace

void set_sound_buffer_frames(int frames) {
    // Rounds up to a power of two from 256 to 8192: 1000 gives 1024, 0 gives 256, 10000 gives
    // 8192. sound_device() reads the result when it opens SDL, so a later change waits for the
    // next opening.
    int f = 256;
    while (f < frames && f < 8192) f *= 2;
    g_frames = f;
}

int sound_buffer_frames() { return g_frames; }

SoundDevice* sound_device() {
    std::lock_guard<std::mutex> lock(g_device_mutex);
    // A failed opening counts as tried too: callers get null without another attempt until
    // close_sound_device clears the flag.
    if (g_tried) return g_device.get();
    g_tried = true;
    if (headless()) {
        auto dev = open_headless_sound_device(44100);
        // Taken before the move below, which leaves dev empty.
        g_headless = dev.get();
        if (started() && !options().sound_wav.empty()) dev->record_to(options().sound_wav);
        g_device = std::move(dev);
    } else {
        std::string error;
        g_device = open_sdl_sound_device(g_frames, error);
        if (!g_device) log("sound: no sound device: %s", error.c_str());
    }
    return g_device.get();
}

HeadlessSoundDevice* headless_sound_device() {
    std::lock_guard<std::mutex> lock(g_device_mutex);
    return g_headless;
}

void close_sound_device() {
    std::lock_guard<std::mutex> lock(g_device_mutex);
    // The pump goes before the device, so later clock moves no longer find it.
    if (g_headless) set_virtual_sound_pump(nullptr);
    g_device.reset();
    g_headless = nullptr;
    g_tried = false;
}

}  // namespace plat
