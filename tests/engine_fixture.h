// A headless engine for tests: a fresh user directory, the platform started
// headless (virtual clock), the window open and `sys` built.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/debug_log.h"
#include "engine/core/settings.h"
#include "engine/core/shell.h"
#include "engine/core/sys.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/events.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/platform.h"

namespace test {

inline std::string make_temp_dir(const char* tag) { return plat::make_temp_dir(tag); }

// A whole file as bytes in a string ("" when it cannot be read).
inline std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The display and menu settings a test may change (the set-up dialog, the
// options pages, a mode change), put back when the test ends so the next
// test meets the defaults whatever ran before it.
struct saved_settings {
    int32_t soft = cfg_soft, adapter = cfg_adapter, resolution = cfg_resolution, joy = cfg_joy;
    int32_t lod = cfg_lod, curtains = cfg_curtains, music = cfg_music, music_volume = cfg_music_volume;
    int32_t adapters = nadap, force_rgb = g_force_rgb, mode_count = nmodes;
    display_mode_entry modes[32];
    saved_settings() { std::copy(std::begin(g_modes), std::end(g_modes), std::begin(modes)); }
    void restore() const {
        cfg_soft = soft, cfg_adapter = adapter, cfg_resolution = resolution, cfg_joy = joy;
        cfg_lod = lod, cfg_curtains = curtains, cfg_music = music, cfg_music_volume = music_volume;
        nadap = adapters, g_force_rgb = force_rgb, nmodes = mode_count;
        std::copy(std::begin(modes), std::end(modes), std::begin(g_modes));
    }
};

class HeadlessPlatform : public ::testing::Test {
protected:
    void SetUp() override { start(plat::PixelFormat::RGB565); }
    void TearDown() override { stop(); }

    void start(plat::PixelFormat format) {
        settings_ = saved_settings{};
        user_dir = make_temp_dir("user");
        ASSERT_FALSE(user_dir.empty());
        plat::Options o;
        o.headless = true;
        o.user_dir = user_dir;
        o.data_dir = user_dir + "/nodata";
        o.format = format;
        std::string error;
        ASSERT_TRUE(plat::start(o, error)) << error;
        plat::input_reset();
    }
    void stop() {
        settings_.restore();
        plat::stop();
        g_log_on = 0;
        plat::set_log_sink(nullptr);
        std::error_code ec;
        if (!user_dir.empty()) std::filesystem::remove_all(user_dir, ec);
        user_dir.clear();
    }
    std::string user_dir;

private:
    saved_settings settings_;
};

// Runs `init` as the first screen, then the main loop until g_quit or
// `budget` iterations, whichever comes first. Returns the iterations run;
// a screen that never ends shows as budget reached, not as a hang.
inline int run_screens(screen_init_fn init, int budget) {
    g_quit = 0;
    g_active = 1;
    g_frame_count = 0;
    g_screen_init = init;
    g_screen_loop = nullptr;
    g_screen_end = no_op;
    run_first_screen();
    int n = 0;
    while (!g_quit && n < budget) {
        main_loop_iteration();
        ++n;
    }
    return n;
}

class HeadlessEngine : public HeadlessPlatform {
protected:
    static int run_screens(screen_init_fn init, int budget) { return test::run_screens(init, budget); }

    void SetUp() override {
        HeadlessPlatform::SetUp();
        make_sys();
    }
    void TearDown() override {
        delete sys;
        sys = nullptr;
        HeadlessPlatform::TearDown();
    }
    void make_sys(int w = 64, int h = 48) {
        ASSERT_TRUE(plat::open_window(g_window_title, 640, 480));
        sys = new class sys(w, h);
        ASSERT_TRUE(sys->ok());
    }
};

}  // namespace test
