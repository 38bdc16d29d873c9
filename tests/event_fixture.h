// The event framework's tests: a headless engine on the data set built with
// the program, the game's start-up run (archives, database, fonts' data), a
// silent sample player and a fixed seed.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <fstream>
#include <string>

#include "bench/discard_device.h"
#include "engine/core/debug_log.h"
#include "engine/render/renderer.h"
#include "engine/core/object3d.h"
#include "engine/input/input.h"
#include "engine/menu/menu.h"
#include "engine/sound/sound.h"
#include "engine_fixture.h"
#include "event_table.h"
#include "events/common/event_launch.h"
#include "events/common/replay_viewer.h"
#include "events/common/event_state.h"
#include "events/races/race_state.h"
#include "game/competition.h"
#include "game/config.h"
#include "game/game_state.h"
#include "frontend/startup.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/input_scancodes.h"
#include "platform/random.h"

namespace event_test {

// The first screen of a flow: it opens the menu session as the menus leave
// it, then launches current_event through pon_prueba with `back_to` as the
// screen to come back to.
inline screen_init_fn back_to = nullptr;
inline int launch_loop() {
    pon_prueba(back_to);
    return 0;
}
inline int launch_init() {
    GOpenMenu();
    g_screen_loop = launch_loop;
    g_screen_end = no_op;
    return 1;
}

// With this set, the runs below draw the 3D scene only on the frames of a
// screenshot (F12 held, or one requested): the others go through a device
// that throws the triangles away, so a whole event costs the game's work and
// not the rasterizer's. For tests that read no pixels but their screenshots.
// The fixture clears it after every test.
inline bool shots_only_3d = false;
inline std::unique_ptr<plat::Device3D> held_3d_device;  // the rasterizer's, while discarding
inline const plat::Device3D* installed_discard = nullptr; // the device put in its place
inline bool screenshot_due() {
    return plat::key_held(plat::KEY_F12) || (sys && sys->screenshot_request);
}
// The rasterizer's device back (true) or the discarding one in its place. A
// mode change makes a new renderer with a device of its own: the device held
// for the old one (flushed when it was taken out) is then dropped, never
// given to the new renderer.
inline void draw_3d(bool on) {
    const bool ours = sys && sys->rend && installed_discard && sys->rend->device() == installed_discard;
    if (held_3d_device && !ours) {
        held_3d_device.reset();
        installed_discard = nullptr;
    }
    if (!sys || !sys->rend || sys->rend->in_scene || on == !held_3d_device) return;
    if (on) {
        sys->rend->swap_device(std::move(held_3d_device));
        installed_discard = nullptr;
        return;
    }
    auto discard = std::make_unique<DiscardDevice>();
    const plat::Device3D* d = discard.get();
    held_3d_device = sys->rend->swap_device(std::move(discard));
    installed_discard = held_3d_device ? d : nullptr;
}
// Before a frame of a run: the device that frame draws with. A key read at
// the start of a frame may reach the event's screenshot key only on the next
// one, so the frame after an F12 is drawn as well.
inline int shot_frames_left = 0;
inline void pick_3d_device(bool shot) {
    if (!shots_only_3d) return;
    if (shot) shot_frames_left = 2;
    draw_3d(shot_frames_left > 0);
    if (shot_frames_left > 0) --shot_frames_left;
}

// The main loop from the launch screen, coming back to `back`, until the
// program quits, `done` says so or the budget is spent; `before` and
// `after` run around every frame. Returns the frames run.
inline int run_from_launch(screen_init_fn back, int budget, const std::function<void()>& before = {},
                           const std::function<void()>& after = {}, const std::function<bool()>& done = {}) {
    g_quit = 0;
    g_active = 1;
    g_frame_count = 0;
    back_to = back;
    g_screen_init = launch_init;
    g_screen_loop = nullptr;
    g_screen_end = no_op;
    run_first_screen();
    int n = 0;
    while (!g_quit && n < budget && !(done && done())) {
        if (before) before();
        pick_3d_device(screenshot_due());
        main_loop_iteration();
        if (after) after();
        ++n;
    }
    draw_3d(true);
    return n;
}

// A headless engine (run_screens with a frame budget) whose set-up boots
// the game instead of the bare engine.
class EventFramework : public test::HeadlessEngine {
protected:
    void SetUp() override {
        start(plat::PixelFormat::RGB565);
        plat::Directories d = plat::directories();
        d.game = VELMORA_DATA_DIR;
        plat::set_directories(d);
        g_log_on = 1;
        debug_log_restart();
        ASSERT_TRUE(plat::open_window(g_window_title, 640, 480));
        sys = new class sys(640, 480);
        ASSERT_TRUE(sys->ok());
        g_sound = new sound();
        ASSERT_EQ(InitSys(), 1);
        plat::fix_random_seed(4242);
        reset_game();
    }
    void TearDown() override {
        draw_3d(true);
        shots_only_3d = false;
        shot_frames_left = 0;
        // the End of a screen the test stopped in (an event cut short by its
        // budget or its `done`), so what its Init loaded is freed here
        end_running_screen();
        GEndMenu();  // a session the test left open closes with this engine, not the next test's
        plat::unfix_random_seed();
        EndSys();
        delete g_sound;
        g_sound = nullptr;
        delete sys;
        sys = nullptr;
        stop();
    }
    static void reset_game() {
        game_mode = 0;
        event_mode = 1;
        split_mode = bTurno = network_game = replay_mode = tutorial_mode = 0;
        event_aborted = juego_abortado = 0;
        team_sex = 0;
        team_country = team_country_p2 = 0;
        handicap = 0;
        participants = 8;
        // the viewer of an earlier test held handles of a display that is gone
        g_viewer = replay_viewer_t{};
        g_live = 1;
        g_recording = 0;
        cnt_frame = g_num_frames = 0;
        g_foul = g_camera_locked = 0;
        pla_one = 0;  // a network test may have left another slot
        pla_two = 1;
        // keys an earlier test wrote straight into the tables read as held
        // (Space would pause the next event), and a pause it left on
        std::memset(g_keys, 0, sizeof g_keys);
        std::memset(g_keys_prev, 0, sizeof g_keys_prev);
        event_paused = 0;
        g_cpu_plays = 0;
    }
    std::string log() const {
        std::ifstream in(user_dir + "/debug.txt", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool logged(const char* line) const { return log().find(line) != std::string::npos; }

private:
    test::saved_event_inits saved_inits_;  // tests put their own events in the table
};

}  // namespace event_test
