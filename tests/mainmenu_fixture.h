// The main menu and the pages around it on a headless engine: the generated
// data set, a fresh user directory with a "setup.ini" (curtains off unless a
// test asks), the kit's sounds to a recorder, and helpers that drive the
// main loop frame by frame with the mouse, keys and typed characters.
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/input/input.h"
#include "engine/menu/menu.h"
#include "engine/menu/widgets.h"
#include "engine/menu/window.h"
#include "engine/scene/complex2.h"
#include "engine_fixture.h"
#include "game/game_state.h"
#include "game/config.h"
#include "frontend/main_menu.h"
#include "frontend/menu_data.h"
#include "frontend/menu_page.h"
#include "menu_fixture.h"
#include "platform/files.h"
#include "platform/input.h"

namespace test {

class MenuPages : public HeadlessEngine {
protected:
    void SetUp() override { boot(0); }
    void TearDown() override {
        end_running_screen();
        GEndMenu();
        set_menu_audio(nullptr);
        for (int i = 0; i < GAME_MODES; ++i) main_menu_pages[i] = pages_[i];
        for (int32_t& f : hidden_flags) f = 0;  // a typed word must not reach the next test
        HeadlessEngine::TearDown();
    }
    void boot(int curtains) {
        for (int i = 0; i < GAME_MODES; ++i) pages_[i] = main_menu_pages[i];  // tests may change the table
        HeadlessPlatform::SetUp();
        plat::Directories d = plat::directories();
        d.game = VELMORA_DATA_DIR;
        plat::set_directories(d);
        put_user_file("setup.ini", "[GLOBAL]\r\nCORTINAS=" + std::to_string(curtains) + "\r\nMUSICA=1\r\nVMUSICA=75\r\n");
        make_sys(640, 480);
        g_input->set_devices(3);
        Read_Configuracion();  // the curtain switch of the setup file
        load_blend_table_565();
        set_menu_audio(&audio);
        menu_data_loaded = 0;
        game_mode = 0;
        for (int32_t& f : hidden_flags) f = 0;
        typed_word_reset();
        g_mouse_buttons = g_mouse_buttons_prev = 0;
    }
    void put_user_file(const std::string& name, const std::string& text) {
        const std::string path = user_dir + "/" + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
        plat::invalidate_file_index();
    }

    // The first screen, then the loop for `frames` iterations (or g_quit).
    static void open(screen_init_fn init, int frames = 3) { run_screens(init, frames); }
    static void step(int n = 1) {
        for (int i = 0; i < n && !g_quit; ++i) main_loop_iteration();
    }
    // Until the page takes input again (a curtain or a fade has ended), at
    // most `budget` frames; false when it never does.
    static bool settle(int budget = 120) {
        for (int i = 0; i < budget && !g_quit; ++i) {
            if (g_screen_ready && g_window && !g_window->in_transition()) return true;
            main_loop_iteration();
        }
        return g_screen_ready && g_window && !g_window->in_transition();
    }
    static void move_to(int x, int y) {
        plat::input_on_mouse_motion(x - g_mouse_x, y - g_mouse_y);
        step();
    }
    static void press() {
        plat::input_on_mouse_button(0, true);
        step();
    }
    static void release() {
        plat::input_on_mouse_button(0, false);
        step();
    }
    // A click as a player makes it: the kit reads no buttons during a fade,
    // so the release comes once the page takes input again.
    static void click() {
        press();
        settle();
        release();
    }
    static void click_at(int x, int y) {
        move_to(x, y);
        click();
    }
    static void key(int scan) {
        plat::input_on_key(static_cast<uint8_t>(scan), true);
        step();
        plat::input_on_key(static_cast<uint8_t>(scan), false);
        step();
    }
    // One character per frame, a key release in between (the typed-word
    // detector takes each character once).
    static void type(const std::string& text) {
        for (char c : text) {
            plat::input_on_char(static_cast<unsigned char>(c));
            step();
            plat::input_on_key(0x1E, false);
            step();
        }
    }

    RecordingAudio audio;
    screen_init_fn pages_[GAME_MODES] = {};
};

}  // namespace test
