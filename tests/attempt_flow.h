// What the whole-event tests of the attempt events (the jumps and the
// throws) share: the screen after the event that ends a run, the computer
// competitors' known marks, the replay viewer driven with the mouse (play,
// then exit once the last frame shows), and the checks on the leading
// attempt's replay file, the results rows and the screenshots.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "datakit_util.h"
#include "engine/core/shell.h"
#include "engine/input/input.h"
#include "event_fixture.h"
#include "events/attempts/attempt_event.h"
#include "events/attempts/attempt_state.h"
#include "events/common/event_launch.h"
#include "events/common/replay_file.h"
#include "events/common/replay_viewer.h"
#include "events/races/race_state.h"
#include "frontend/generation.h"
#include "frontend/results_saltos.h"
#include "game/competition.h"
#include "game/config.h"
#include "platform/input.h"

namespace attempt_flow {

// The keys the flows play with: Esc, F12 (a screenshot), the run keys and the angle key.
inline constexpr int kEsc = 0x01, kF12 = 0x58, kRunA = 0x1E, kRunB = 0x1F, kAngle = 0x20;

// What every flow watches the same way.
struct screens_seen {
    bool final_reached = false;
    int states = 0;              // bits of the attempt states seen
    int shots_requested = 0;
    bool results_seen = false;
    res_row rows[8];
    int results_frames = 0;
    int viewer_frames = 0;
    bool viewer_matches = true;
    int last_cnt = -1;
};

// The start of a live frame on the keyboard, player one on the run keys and
// the angle key. Outside the event the results screen is left with Enter on
// its 8th shown frame and the podium with Esc every 4 frames. True inside
// the event, where the flow's own script goes on.
inline bool keyboard_frame(int frame, screens_seen& seen) {
    plat::input_reset();
    iControl = 1;
    cfg_keys_one[2] = kRunA;
    cfg_keys_one[3] = kRunB;
    cfg_keys_one[4] = kAngle;
    if (g_screen_loop == Loop_ResSaltos) {
        if (!g_screen_ready) return false;
        ++seen.results_frames;
        if (seen.results_frames == 8) plat::input_on_key(0x1C, true);
        return false;
    }
    const bool in_event = g_screen_loop == attempt_loop && g_scene.athlete;
    if (!in_event) {
        if (frame % 4 == 0) plat::input_on_key(kEsc, true);  // the podium
        return false;
    }
    return true;
}

// The results screen's rows, kept while it shows.
inline void watch_results(screens_seen& seen) {
    if (g_screen_loop != Loop_ResSaltos) return;
    seen.results_seen = true;
    std::memcpy(seen.rows, field_results_widgets().rows, sizeof seen.rows);
}

// ---- the screen after the event: it ends the run ----
inline bool* final_flag = nullptr;
inline int final_loop() { return 1; }
inline int final_init() {
    if (final_flag) *final_flag = true;
    g_screen_loop = final_loop;
    g_screen_end = no_op;
    g_quit = 1;
    return 1;
}

// The event from its launch until the screen after it (which sets *reached)
// or the budget is spent. Returns the frames run.
inline int run_to_final(bool* reached, int budget, const std::function<void()>& before = {},
                        const std::function<void()>& after = {}) {
    final_flag = reached;
    return event_test::run_from_launch(final_init, budget, before, after);
}

// The computer competitors' marks, known before a live event starts: their
// attempt 2 from `marks`, the others `others`.
inline void seed_cpu_marks(const float (&marks)[7], float others) {
    if (replay_mode) return;
    for (int i = 1; i < 8; ++i)
        for (int k = 1; k <= 3; ++k) MiVPartida.e[i].results[k] = k == 2 ? marks[i - 1] : others;
}

// ---- the replay viewer, driven with the mouse ----
// The mouse on play (button 2) at the viewer's frame 6; once the last frame
// shows, on exit (button 6) and a click the frame after.
struct viewer_drive {
    int frame = 0;
    bool exit_armed = false;
    int exit_frame = 0;
    int cnt_before = -1;  // the record the frame about to run shows, -1 outside the viewer
    int pump_calls = 0;
};
inline viewer_drive g_viewer_drive;

// The message pump while the viewer waits for the button to come up: it
// lets it up, and an unsatisfied wait ends after 100 calls, never hangs.
inline bool release_pump() {
    plat::input_on_mouse_button(0, false);
    return ++g_viewer_drive.pump_calls < 100;
}

inline void drive_viewer() {
    viewer_drive& d = g_viewer_drive;
    ++d.frame;
    plat::input_reset();
    d.cnt_before = g_screen_loop == attempt_loop && !g_live ? cnt_frame : -1;
    if (d.cnt_before < 0) return;
    if (d.frame == 5) plat::input_on_mouse_motion(258 - 320, 0);
    if (d.frame == 6) plat::input_on_mouse_button(0, true);
    if (g_viewer.playing && cnt_frame >= g_num_frames - 1 && !d.exit_armed) {
        plat::input_on_mouse_motion(442 - 258, 0);
        d.exit_armed = true;
        d.exit_frame = d.frame;
    }
    if (d.exit_armed && d.frame == d.exit_frame + 1) plat::input_on_mouse_button(0, true);
}

// The record the frame just run showed, -1 outside the viewer.
inline int viewer_record() { return g_screen_loop == attempt_loop ? g_viewer_drive.cnt_before : -1; }

// ---- the fixture ----
class AttemptFlow : public event_test::EventFramework {
protected:
    // The competition of eight the flows play, screenshots into the user
    // folder; the flows read no pixels, so 3D is drawn for the shots only.
    void start_competition(int event, screen_init_fn init) {
        event_test::shots_only_3d = true;
        event_inits[event] = init;
        Arcade_Genera_Partida();
        participants = 8;
        std::snprintf(sys->screenshot_dir, sizeof sys->screenshot_dir, "%s", ".");
    }

    std::string replay_file(int n) const {
        char name[32];
        std::snprintf(name, sizeof name, "/rep/rep%05d.sav", n);
        return user_dir + name;
    }

    // Replay 0 of event `event` is the leading attempt's, and only that one:
    // its title "<title>/<name>/<mark>m" cut to 51 characters, more than
    // `min_count` records of `record` bytes each. *file and *count return it.
    void check_leading_replay(const char* title_prefix, const team_record& me, int event, int min_count, size_t record,
                              std::vector<uint8_t>* file, int32_t* count) {
        const std::vector<uint8_t> f = testutil::read_host(replay_file(0));
        ASSERT_GE(f.size(), kReplayFramesOffset);
        EXPECT_FALSE(std::filesystem::exists(replay_file(1)));
        char title[53] = {};
        std::memcpy(title, f.data(), 52);
        char expected[160];
        std::snprintf(expected, sizeof expected, "%s/%s/%.2fm", title_prefix, me.name, static_cast<double>(me.results[1]));
        expected[51] = 0;
        EXPECT_STREQ(title, expected);
        int32_t ev, n;
        std::memcpy(&ev, f.data() + 52, 4);
        std::memcpy(&n, f.data() + 56, 4);
        EXPECT_EQ(ev, event);
        ASSERT_GT(n, min_count);
        ASSERT_EQ(f.size(), kReplayFramesOffset + static_cast<size_t>(n) * record);
        *file = f;
        *count = n;
    }

    // The results screen was seen: eight rows by place.
    static void check_rows_by_place(bool seen, const res_row (&rows)[8]) {
        ASSERT_TRUE(seen);
        for (int i = 0; i < 8; ++i) {
            ASSERT_TRUE(rows[i].used) << i;
            EXPECT_EQ(std::atoi(rows[i].place), i + 1);
        }
    }

    // The screenshots SHOOT0.BMP.. copied to test-output/<topic>/ under `names`.
    void keep_shots(const char* topic, const std::vector<const char*>& names) const {
        const std::filesystem::path out = std::filesystem::path(VELMORA_DATA_DIR).parent_path() / "test-output" / topic;
        std::filesystem::create_directories(out);
        for (size_t k = 0; k < names.size(); ++k) {
            const std::string shot = user_dir + "/SHOOT" + std::to_string(k) + ".BMP";
            ASSERT_TRUE(std::filesystem::exists(shot)) << shot;
            std::filesystem::copy_file(shot, out / names[k], std::filesystem::copy_options::overwrite_existing);
        }
    }

    // Replay 0 in the viewer, driven by drive_viewer, then `after` every frame.
    int run_viewer(bool* reached, int budget, const std::function<void()>& after) {
        game_mode = 7;
        replay_mode = 1;
        replay_number = 0;
        g_viewer_drive = viewer_drive{};
        set_input_message_pump(release_pump);
        const int n = run_to_final(reached, budget, drive_viewer, after);
        set_input_message_pump(nullptr);
        return n;
    }

    // Replay 0 in the viewer after the live run (`reset` clears the flow's
    // own watch first): it ends within count + 400 frames, every frame showed
    // its record up to the last (count - 1), nothing is booked and no second
    // replay is written.
    void check_replay_in_viewer(screens_seen& seen, int32_t count, const std::function<void()>& reset,
                                const std::function<void()>& after) {
        const competition_state before = MiVPartida;
        reset();
        const int n = run_viewer(&seen.final_reached, count + 400, after);
        EXPECT_LT(n, count + 400);
        EXPECT_TRUE(seen.final_reached);
        EXPECT_TRUE(seen.viewer_matches);
        EXPECT_EQ(seen.last_cnt, count - 1);
        EXPECT_EQ(std::memcmp(before.medals, MiVPartida.medals, sizeof before.medals), 0);
        EXPECT_FALSE(std::filesystem::exists(replay_file(1)));
        replay_mode = 0;
    }
};

}  // namespace attempt_flow
