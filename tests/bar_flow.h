// What the whole-event tests of the high jump and the pole vault share: the
// keys they play with, the script's attempt and state tracking, what they
// watch of the bar events every frame, and the checks on the leading
// attempt's replay and the results rows.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "datakit_util.h"
#include "engine/scene/complex2.h"
#include "event_fixture.h"
#include "events/attempts/attempt_event.h"
#include "events/attempts/attempt_state.h"
#include "events/attempts/bar_jumps.h"
#include "events/common/event_launch.h"
#include "events/common/replay_file.h"
#include "frontend/results_saltos.h"
#include "game/competition.h"
#include "game/config.h"
#include "platform/input.h"

namespace bar_flow {

inline constexpr int kEsc = 0x01, kF12 = 0x58, kUp = 0x48, kDown = 0x50, kRunA = 0x1E, kRunB = 0x1F, kArch = 0x20;

// Player one on the keyboard: up/down choose the height, the run keys, the arch key.
inline void keyboard_keys() {
    iControl = 1;
    cfg_keys_one[0] = kUp;
    cfg_keys_one[1] = kDown;
    cfg_keys_one[2] = kRunA;
    cfg_keys_one[3] = kRunB;
    cfg_keys_one[4] = kArch;
}

// The script's count of frames, and of frames in the current attempt state.
struct driver {
    int frame = 0, prev_attempt = 0, prev_state = -1, hold = 0, taps = 0;
};

// On the results screen: left with Enter every 4 frames once shown; true.
inline bool leave_results(const driver& d) {
    if (g_screen_loop != Loop_ResSaltos) return false;
    if (g_screen_ready && d.frame % 4 == 0) plat::input_on_key(0x1C, true);
    return true;
}

// Outside the event: the podium left with Esc every 4 frames; false. Inside
// it: a new attempt starts the count afresh, a new state the hold; true,
// with the state and the athlete's frame.
inline bool in_attempt(driver& d, int* state, int* frame) {
    if (g_screen_loop != attempt_loop || !g_scene.athlete) {
        if (d.frame % 4 == 0) plat::input_on_key(kEsc, true);  // the podium
        return false;
    }
    if (g_attempt != d.prev_attempt) d = {d.frame, g_attempt, -1, 0, 0};
    const int s = g_attempt_state;
    if (s != d.prev_state) d.hold = 0, d.prev_state = s;
    ++d.hold;
    *state = s;
    *frame = static_cast<int>(g_scene.athlete->frame);
    return true;
}

// What both flows watch.
struct bar_seen {
    bool final_reached = false;
    float chosen[4] = {};
    float max_result_during[4] = {};
    bool knocked[4] = {};
    float bar_rest[4] = {};
    bool standings_after[4] = {};
    bool prompt_seen = false;
    int shots = 0;
    int frames_after_first = 0;
    bool results_seen = false;
    res_row rows[8];
};

// The results rows while that screen shows; in an attempt (1 to 3) the
// prompt, the height and the marks booked while states 2 to `last_running`
// run, the knocked bar, the standings after it and the first attempt's
// recorded frames. True in an attempt.
inline bool watch(bar_seen& seen, int last_running, bool live_only) {
    if (g_screen_loop == Loop_ResSaltos) {
        seen.results_seen = true;
        std::memcpy(seen.rows, field_results_widgets().rows, sizeof seen.rows);
    }
    if (g_screen_loop != attempt_loop || !g_scene.athlete || (live_only && !g_live)) return false;
    const int a = g_attempt, s = g_attempt_state;
    if (a < 1 || a > 3) return false;
    if (bars::g_choice_open && std::strcmp(bars::g_prompt, "SELECCIONE ALTURA") == 0) seen.prompt_seen = true;
    if (s >= 2 && s <= last_running) {
        seen.chosen[a] = bars::g_height;
        seen.max_result_during[a] = std::fmax(seen.max_result_during[a], MiVPartida.e[0].results[a]);
    }
    if (bars::g_bar_knocked) seen.knocked[a] = true;
    if (s == 7 && g_scene.spr_standings >= 0) seen.standings_after[a] = true;
    if (a == 1 && s == 7 && seen.frames_after_first == 0) seen.frames_after_first = g_num_frames;
    return true;
}

// The frame record last written, `size` bytes.
inline const uint8_t* last_record(size_t size) {
    return g_frame_buffer.data() + static_cast<size_t>(cnt_frame > 0 ? cnt_frame - 1 : 0) * size;
}

// The leading attempt's replay: records of `record` bytes of event `event`,
// as many as the first attempt recorded.
inline void check_replay(const std::string& user_dir, int event, int frames, size_t record) {
    const std::vector<uint8_t> f = testutil::read_host(user_dir + "/rep/rep00000.sav");
    ASSERT_GE(f.size(), kReplayFramesOffset);
    int32_t ev, count;
    std::memcpy(&ev, f.data() + 52, 4);
    std::memcpy(&count, f.data() + 56, 4);
    EXPECT_EQ(ev, event);
    EXPECT_EQ(count, frames);
    EXPECT_EQ(f.size(), kReplayFramesOffset + static_cast<size_t>(count) * record);
}

// The results screen was seen: eight rows, the competitor of each in its place.
inline void check_rows(const bar_seen& seen) {
    ASSERT_TRUE(seen.results_seen);
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(seen.rows[i].used) << i;
        EXPECT_EQ(MiVPartida.e[seen.rows[i].competitor].place, i + 1);
    }
}

}  // namespace bar_flow
