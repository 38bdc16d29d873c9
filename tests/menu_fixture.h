// A headless engine with a menu session open on the generated data set, the
// blend table loaded, and the kit's sounds and music going to a recorder.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/settings.h"
#include "engine/core/shell.h"
#include "engine/core/sys.h"
#include "engine/draw2d/bmpfont.h"
#include "engine/files/pack.h"
#include "engine/input/input.h"
#include "engine/menu/menu.h"
#include "engine/menu/widgets.h"
#include "engine/menu/window.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/platform.h"

namespace test {

// Sounds and music as text lines: "sample boton.wav", "music x", "stop", "volume 8".
struct RecordingAudio : menu_audio {
    // The position in this list is the slot number that load_sample hands out, so entries are
    // never removed.
    std::vector<std::string> names;  // by slot
    std::vector<std::string> log;
    int load_sample(const char* file, pack*) override {
        names.push_back(file);
        return static_cast<int>(names.size()) - 1;
    }
    // Does nothing, so that a slot keeps its name for the rest of the test.
    void unload_sample(int) override {}
    void play_sample(int slot) override {
        // An unknown slot is logged as "?" rather than read outside the list.
        log.push_back("sample " + (slot >= 0 && slot < static_cast<int>(names.size()) ? names[slot] : "?"));
    }
    void play_music(const char* file) override { log.push_back(std::string("music ") + file); }
    void stop_music() override { log.push_back("stop"); }
    void set_music_volume(int v) override { log.push_back("volume " + std::to_string(v)); }
    int count(const std::string& line) const {
        int n = 0;
        for (const std::string& l : log) n += l == line;
        return n;
    }
};

// A plain widget for test pages: a rectangle of one colour (or a pattern).
struct FillWidget : widget {
    FillWidget(int fx, int fy, int w, int h, uint16_t colour, int st = WS_OPAQUE) {
        style = st;
        x = fx;
        y = fy;
        // Has to come before the fill, which runs over the pixels that exist by then.
        set_size(w, h);
        for (uint16_t& p : pix) p = colour;
    }
    // Rows follow one another with pix_w pixels each; the coordinates are not checked.
    uint16_t& at(int px, int py) { return pix[static_cast<size_t>(py) * pix_w + px]; }
};

// Loaded by every test: other tests (the 15-bit start-up) replace the table.
inline void load_blend_table_565() {
    pack data("data.dat");
    size_t size = 0;
    uint8_t* p = data.load("shad16.dat", &size);
    // The copy below takes the full size of the table whatever was loaded, so the sizes must agree
    // exactly.
    ASSERT_EQ(size, sizeof blend_table);
    std::memcpy(blend_table, p, sizeof blend_table);
    std::free(p);
}

inline uint16_t blend(int old_weight, uint16_t old_px, uint16_t new_px) {
    // The two weights add up to 15: an old_weight of 5 takes row 5 for the old pixel and row 10
    // for the new one.
    return static_cast<uint16_t>(blend_table[old_weight][old_px] + blend_table[15 - old_weight][new_px]);
}

class MenuSession : public ::testing::Test {
protected:
    void SetUp() override { start(); }
    void TearDown() override { stop(); }

    // A derived fixture can leave SetUp empty and call this itself with a script, or without an
    // open menu.
    void start(const std::string& script = "", bool open_menu = true,
               plat::PixelFormat format = plat::PixelFormat::RGB565) {
        user_dir = plat::make_temp_dir("menu");
        ASSERT_FALSE(user_dir.empty());
        plat::Options o;
        o.headless = true;
        o.user_dir = user_dir;
        o.data_dir = VELMORA_DATA_DIR;
        o.script = script;
        o.format = format;
        std::string error;
        ASSERT_TRUE(plat::start(o, error)) << error;
        plat::input_reset();
        ASSERT_TRUE(plat::open_window(g_window_title, 640, 480));
        // The variable sys hides the class of the same name, so the word class is needed here.
        sys = new class sys(640, 480);
        ASSERT_TRUE(sys->ok());
        g_input->set_devices(3);
        load_blend_table_565();
        // Tests change these settings, which are globals; stop puts the values back for the next
        // test.
        saved_curtains = cfg_curtains;
        saved_music = cfg_music;
        saved_volume = cfg_music_volume;
        // Set before GOpenMenu, so that what the session asks of the audio goes to the recorder
        // from the beginning.
        set_menu_audio(&audio);
        g_screen_ready = 1;
        g_frame_delta = 16;
        if (open_menu) GOpenMenu();
    }
    // Undoes start in roughly the reverse order: the menu ends while the recorder is still
    // attached, and sys is deleted before the platform stops. GEndMenu may already have been
    // called by the test's own pages.
    void stop() {
        GEndMenu();
        // The recorder is a member of the fixture and dies with it, so the global pointer to it
        // must not remain.
        set_menu_audio(nullptr);
        cfg_curtains = saved_curtains;
        cfg_music = saved_music;
        cfg_music_volume = saved_volume;
        g_screen_ready = 1;
        delete sys;
        sys = nullptr;
        plat::stop();
        std::error_code ec;
        // With an error code the removal reports failure instead of throwing; the name is empty if
        // no directory was made.
        if (!user_dir.empty()) std::filesystem::remove_all(user_dir, ec);
    }

    // The mouse of the menu session for one widget update.
    static void mouse(int mx, int my, int buttons) {
        // The old state is kept before it is overwritten, so a change can be told from a held
        // button: calls with 0 and then 1 leave previous 0 and current 1.
        g_mouse_buttons_prev = g_mouse_buttons;
        g_mouse_x = mx;
        g_mouse_y = my;
        g_mouse_buttons = buttons;
    }

    RecordingAudio audio;
    std::string user_dir;
    int saved_curtains = 1, saved_music = 1, saved_volume = 75;
};

// A page's pixel.
inline uint16_t page_px(int px, int py) { return g_window->page().row(py)[px]; }

inline std::string test_output_dir() {
    const std::string dir = std::string(VELMORA_BINARY_DIR) + "/test-output";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return dir;
}

}  // namespace test
