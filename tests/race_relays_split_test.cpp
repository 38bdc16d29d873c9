// The 4x100 in split screen, reached as the players reach it: the
// two-player setup page with the relay's box, both teams side by side on the
// keyboard (player one K/L and Up, player two his own run keys and W), the
// race results, and back on the setup page.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/discard_device.h"
#include "engine/core/sys.h"
#include "engine/render/renderer.h"
#include "events/common/menu_session.h"
#include "events/races/race_state.h"
#include "events/races/relays.h"
#include "freeplay_fixture.h"
#include "frontend/race_results.h"
#include "frontend/two_players.h"
#include "game/config.h"
#include "platform/input_scancodes.h"

namespace {

using test::FreePlayFixture;

// Plays a whole two-player relay series through the program's own main loop, with scripted key
// events in place of players. The fixture saves the settings it changes and restores them
// afterwards, and tracks which keys are down and which render device is in use. On each pass the
// test lifts the last pass's taps, chooses input by the current screen's loop function, then runs
// one loop iteration, so a tap lasts one iteration. Held keys stay down until the relay screen is
// left.
class RelaySplit : public FreePlayFixture {
protected:
    void SetUp() override {
        FreePlayFixture::SetUp();
        game_mode = 3;
        kept_kind_ = two_player_kind;
        kept_figures_ = iFigurantes;
        kept_detail_ = cfg_detail;
        cfg_detail = 0;
        apply_detail_level();
        two_player_kind = 0;
    }
    void TearDown() override {
        for (uint8_t k : held_) plat::input_on_key(k, false);
        // A test that stops in mid-race still has the discarding device installed, so the real one
        // goes back before the base fixture's teardown.
        if (discarding_ && sys && sys->rend) sys->rend->swap_device(std::move(kept_device_));
        two_player_kind = kept_kind_;
        iFigurantes = kept_figures_;
        cfg_detail = kept_detail_;
        apply_detail_level();
        split_mode = bTurno = 0;
        team_country_p2 = 1;
        FreePlayFixture::TearDown();
    }
    void press(int scan) {
        plat::input_on_key(static_cast<uint8_t>(scan), true);
        down_.push_back(static_cast<uint8_t>(scan));
    }
    void hold(int scan) {
        // The race loop asks for the same key on every running frame; only the first call sends a
        // key-down and lists it.
        if (std::find(held_.begin(), held_.end(), scan) != held_.end()) return;
        plat::input_on_key(static_cast<uint8_t>(scan), true);
        held_.push_back(static_cast<uint8_t>(scan));
    }
    void release_taps() {
        for (uint8_t k : down_) plat::input_on_key(k, false);
        down_.clear();
    }
    // The race draws into a device that discards the triangles, except on
    // the frame of a screenshot.
    void discard(bool on) {
        // A repeated call must do nothing: a second switch off would hand the renderer the
        // discarding device again.
        if (!sys || !sys->rend || on == discarding_) return;
        kept_device_ = sys->rend->swap_device(on ? std::make_unique<DiscardDevice>() : std::move(kept_device_));
        discarding_ = on;
    }
    std::vector<uint8_t> down_, held_;
    std::unique_ptr<plat::Device3D> kept_device_;
    bool discarding_ = false;
    int32_t kept_kind_ = 0, kept_figures_ = 0, kept_detail_ = 0;
};

TEST_F(RelaySplit, BothTeamsSideBySideThroughTheSeries) {
    GOpenMenu();
    open(Init_Split);
    ASSERT_EQ(g_screen_loop, Loop_Split);
    ASSERT_TRUE(settle());
    click_widget(split_widgets().box[5]);  // the 4x100
    ASSERT_EQ(series_events[5], 1);
    click_widget(split_widgets().next);

    const int budget = 4200;
    int frames = 0, results_frames = 0, taps = 0;
    bool raced_split = false, shot = false;
    int legs[2] = {0, 0};
    float times[2] = {0, 0};
    // The setup page is still current when the loop starts, so its return counts only once the
    // results have been seen.
    for (; frames < budget && !(results_frames > 0 && g_screen_loop == Loop_Split); ++frames) {
        release_taps();
        if (g_screen_loop == Looprelevos) {
            discard(true);
            const int phase = relevos.race.race_phase;
            if (split_mode && n_play >= 2) raced_split = true;
            if (phase == PH_PRESENTATION && frames % 20 == 10) press(cfg_keys_one[2]);
            if (phase == PH_RUNNING) {
                hold(cfg_keys_one[4]);
                hold(cfg_keys_two[4]);
                // Taps go down on even frames and up on odd ones, so each is a fresh press; `taps`
                // alternates the bindings 2, 3, 2, 3, which brings each key down every fourth
                // frame.
                if (frames % 2 == 0) {
                    press(cfg_keys_one[2 + taps % 2]);
                    press(cfg_keys_two[2 + taps % 2]);
                    ++taps;
                }
                // The highest leg seen is kept, so a later reset of relay_leg cannot lose it.
                for (int p = 0; p < 2; ++p) legs[p] = std::max(legs[p], static_cast<int>(relevos.relay_leg[p]));
                if (!shot && (relevos.exchange_cue_p1 || relevos.exchange_cue_p2)) {
                    discard(false);  // both viewports at an exchange
                    press(plat::KEY_F12);
                    shot = true;
                }
            }
            if (race_state.photo_finish_shown && frames % 10 == 0) press(plat::KEY_SPACE);
        } else {
            discard(false);
            for (uint8_t k : held_) plat::input_on_key(k, false);
            held_.clear();
        }
        if (g_screen_loop == Loop_ResCarreras && g_screen_ready) {
            // Times are copied on the first results frame, before Enter on the eighth leaves the
            // page.
            if (results_frames == 0) {
                times[0] = MiVPartida.e[0].results[0];
                times[1] = MiVPartida.e[1].results[0];
            }
            if (++results_frames == 8) press(KEY_ENTER);
        }
        main_loop_iteration();
    }
    release_taps();
    discard(false);
    EXPECT_LT(frames, budget) << "the series never came back to the setup page";
    EXPECT_TRUE(raced_split);
    EXPECT_TRUE(shot);
    // Legs count from 0, so 3 is the fourth runner.
    EXPECT_EQ(legs[0], 3) << "player one's team ran all four legs";
    EXPECT_EQ(legs[1], 3) << "player two's team ran all four legs";
    for (int p = 0; p < 2; ++p) {
        EXPECT_GT(times[p], 30000.0f) << "player " << p + 1;
        EXPECT_LT(times[p], 80000.0f) << "player " << p + 1;
    }
    EXPECT_EQ(split_mode, 0);
    const std::string out = VELMORA_BINARY_DIR "/test-output/relays";
    std::filesystem::create_directories(out);
    for (int i = 0; i < 4; ++i) {
        const std::string name = "SHOOT" + std::to_string(i) + ".BMP";
        // Slots with no screenshot are skipped, and overwriting lets a rerun replace earlier
        // copies.
        if (std::filesystem::exists(user_dir + "/" + name))
            std::filesystem::copy_file(user_dir + "/" + name, out + "/split_" + name,
                                       std::filesystem::copy_options::overwrite_existing);
    }
}

}  // namespace
