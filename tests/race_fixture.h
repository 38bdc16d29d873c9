// The races' tests: a headless engine on the generated data set with the
// game's start-up run, a silent sample player, a fixed seed, and a scripted
// player: a feeder called before every frame that pushes key events chosen
// by the race's phase and the runners' states.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/core/debug_log.h"
#include "engine/core/shell.h"
#include "engine/core/sys.h"
#include "engine/sound/sound.h"
#include "engine_fixture.h"
#include "event_fixture.h"
#include "events/attempts/attempt_state.h"
#include "game/competition.h"
#include "events/common/event_launch.h"
#include "game/game_state.h"
#include "events/races/race_replay.h"
#include "events/races/sprint.h"
#include "game/config.h"
#include "frontend/generation.h"
#include "frontend/startup.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/random.h"

namespace race_test {

inline void key_event(int code, bool down) {
    plat::Event e;
    e.type = down ? plat::EventType::KeyDown : plat::EventType::KeyUp;
    e.code = code;
    plat::push_event(e);
}

// The screen an event returns to in the tests: it sets g_returned and stays.
inline bool g_returned = false;
inline int stay_screen() { return 1; }
inline int leave_screen() { return 0; }
inline void no_end() {}
inline int test_return_screen() {
    g_returned = true;
    g_screen_loop = stay_screen;
    g_screen_end = no_end;
    return 1;
}
// A first screen that launches current_event with the test's return screen.
inline int launch_event() {
    pon_prueba(test_return_screen);
    g_screen_loop = leave_screen;
    g_screen_end = no_end;
    return 1;
}

inline void mouse_motion(int dx, int dy) {
    plat::Event e;
    e.type = plat::EventType::MouseMotion;
    e.dx = dx;
    e.dy = dy;
    plat::push_event(e);
}

inline void mouse_button(bool down) {
    plat::Event e;
    e.type = down ? plat::EventType::MouseDown : plat::EventType::MouseUp;
    e.code = 0;
    plat::push_event(e);
}

class RaceFixture : public event_test::EventFramework {
protected:
    void SetUp() override {
        EventFramework::SetUp();
        participants = 8;  // a competition has eight runners, whatever ran before
        velocidad.cpu_false_start_chance = 0;
        race_replay_use(nullptr);  // the sprint's records until a race Init picks its own
    }
    void TearDown() override {
        velocidad.cpu_false_start_chance = 2;
        EventFramework::TearDown();
    }
    // A key held for one frame: down now, up before the next frame. Several
    // keys may be held in one frame (two players).
    void tap(int code) {
        key_event(code, true);
        if (pending_count_ < kPending) pending_up_[pending_count_++] = code;
    }
    void release_pending() {
        for (int i = 0; i < pending_count_; ++i) key_event(pending_up_[i], false);
        pending_count_ = 0;
        if (mouse_pending_up_) mouse_button(false);
        mouse_pending_up_ = false;
    }
    // The left button held for one frame.
    void click() {
        mouse_button(true);
        mouse_pending_up_ = true;
    }
    // The cursor of the replay viewer to x (its y stays on the bar).
    static void viewer_cursor_to(int x) { mouse_motion(x - g_viewer.cursor_x, 0); }
    // One step of leaving the replay viewer: the cursor to its leave button,
    // then a click. Events reach the game one frame after they are queued,
    // so every other frame only waits.
    void leave_viewer() {
        if (++viewer_step_ % 2) return;
        if (viewer_button(g_viewer.cursor_x) != 6)
            viewer_cursor_to(450);
        else
            click();
    }
    int viewer_step_ = 0;
    // Runs the main loop from `init` until `done` or the budget; `feed` is
    // called before every frame. Returns the frames run.
    int run(screen_init_fn init, int budget, const std::function<void(int)>& feed,
            const std::function<bool()>& done) {
        g_quit = 0;
        g_active = 1;
        g_frame_count = 0;
        g_screen_init = init;
        g_screen_loop = nullptr;
        g_screen_end = nullptr;
        run_first_screen();
        int n = 0;
        while (!g_quit && n < budget && !done()) {
            release_pending();
            feed(n);
            event_test::pick_3d_device(shot_pending());
            main_loop_iteration();
            ++n;
        }
        release_pending();
        event_test::draw_3d(true);
        return n;
    }
    // A screenshot on the frame about to run: F12 tapped by `feed`, or one
    // requested (see event_test::shots_only_3d).
    bool shot_pending() const {
        for (int i = 0; i < pending_count_; ++i)
            if (pending_up_[i] == plat::KEY_F12) return true;
        return sys && sys->screenshot_request;
    }
    // The screenshots of the run into build/test-output/races/ with a prefix.
    void keep_screenshots(const std::string& prefix) const {
        const std::string out = VELMORA_BINARY_DIR "/test-output/races";
        std::filesystem::create_directories(out);
        for (int i = 0; i < 4; ++i) {
            const std::string name = "SHOOT" + std::to_string(i) + ".BMP";
            const std::string from = user_dir + "/" + name;
            if (std::filesystem::exists(from))
                std::filesystem::copy_file(from, out + "/" + prefix + "_" + name,
                                           std::filesystem::copy_options::overwrite_existing);
        }
    }
    static constexpr int kPending = 4;
    int pending_up_[kPending] = {};
    int pending_count_ = 0;
    bool mouse_pending_up_ = false;
};

}  // namespace race_test
