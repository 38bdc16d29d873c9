// What the whole-event tests of the two ranges (archery and precision
// shooting) share: the computer competitors' low marks, the aim's next
// marker position, and the checks on the leading attempt's replay file
// (titled in points) and the kept screenshot.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "attempt_flow.h"
#include "datakit_util.h"
#include "engine/core/pump.h"
#include "events/attempts/shooting.h"
#include "events/common/replay_file.h"
#include "game/competition.h"

namespace shooting_flow {

// The event's init, then the computer competitors on 5, 10, 15 points.
template <int (*Init)()>
int init_with_low_marks() {
    const int r = Init();
    if (!replay_mode)
        for (int i = 1; i < 8; ++i)
            for (int k = 1; k <= 3; ++k) MiVPartida.e[i].results[k] = 5.0f * k;
    return r;
}

// Where the sweeping marker stands after its next move.
inline int next_marker() {
    const shooting::aim_state& a = shooting::g_aim;
    if (a.phase == 0) return a.direction == 0 ? a.x + a.step : a.x - a.step;
    return a.direction == 0 ? a.y + a.step : a.y - a.step;
}

// The vertical sweep takes the fire key from its next frame on.
inline bool fire_counts_next() { return shooting::g_aim.vertical_ms + static_cast<int>(g_frame_delta) >= 500; }

class ShootingFlow : public attempt_flow::AttemptFlow {
protected:
    // Replay 0: event `event`, `points_in_title` in its title, more than 100
    // records of `record` bytes each.
    void check_points_replay(int event, const char* points_in_title, size_t record) {
        const std::vector<uint8_t> f = testutil::read_host(replay_file(0));
        ASSERT_GE(f.size(), kReplayFramesOffset);
        char title[53] = {};
        std::memcpy(title, f.data(), 52);
        EXPECT_NE(std::string(title).find(points_in_title), std::string::npos) << title;
        int32_t ev = 0, count = 0;
        std::memcpy(&ev, f.data() + 52, 4);
        std::memcpy(&count, f.data() + 56, 4);
        EXPECT_EQ(ev, event);
        ASSERT_GT(count, 100);
        EXPECT_EQ(f.size(), kReplayFramesOffset + static_cast<size_t>(count) * record);
    }

    // The first screenshot, where one was taken, to test-output/<topic>/hit.bmp.
    void keep_hit_shot(const char* topic) const {
        const std::filesystem::path out = std::filesystem::path(VELMORA_DATA_DIR).parent_path() / "test-output" / topic;
        std::filesystem::create_directories(out);
        const std::string shot = user_dir + "/SHOOT0.BMP";
        if (std::filesystem::exists(shot))
            std::filesystem::copy_file(shot, out / "hit.bmp", std::filesystem::copy_options::overwrite_existing);
    }
};

}  // namespace shooting_flow
