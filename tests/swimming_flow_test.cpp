// The pool races: a whole 50 m freestyle on the real main loop with a frame
// budget: a scripted swimmer who strokes with the run keys and breathes when
// the sign asks.
#include <filesystem>
#include <set>
#include <string>

#include "engine/scene/bitmap3d.h"
#include "engine/scene/complex2.h"
#include "events/races/race_state.h"
#include "events/races/swimming.h"
#include "frontend/race_results.h"
#include "platform/input_scancodes.h"
#include "race_fixture.h"

namespace {

using race_test::RaceFixture;
using race_test::g_returned;
using race_test::launch_event;

// Plays a solo 50 m freestyle from launch to return, with a callback in the loop standing in for
// the player. The callback reads the race phase, runner state and animation row to choose its key
// taps, and latches what it saw into flags that the assertions read once the loop has ended. F12
// taps leave SHOOT0.BMP to SHOOT7.BMP in user_dir, and keep_shots copies the ones that exist to
// the build's output folder, replacing those of an earlier run.
class SwimmingFlow : public RaceFixture {
protected:
    void keep_shots(const std::string& prefix) const {
        const std::string out = VELMORA_BINARY_DIR "/test-output/swimming";
        std::filesystem::create_directories(out);
        for (int i = 0; i < 8; ++i) {
            const std::string name = "SHOOT" + std::to_string(i) + ".BMP";
            const std::string from = user_dir + "/" + name;
            if (std::filesystem::exists(from))
                std::filesystem::copy_file(from, out + "/" + prefix + "_" + name,
                                           std::filesystem::copy_options::overwrite_existing);
        }
    }
};

TEST_F(SwimmingFlow, FiftyMetresFreestyleToTheReturn) {
    Arcade_Genera_Partida();
    event_mode = 0;
    current_event = 19;
    team_sex = 0;
    game_mode = 0;
    split_mode = 0;
    iControl = 1;
    g_returned = false;
    bool gun = false, dive_shot = false, mid_shot = false, touch_shot = false, blocks_shot = false;
    bool breath_seen = false, turned = false;
    int taps = 0;
    const int budget = 3000;
    const int frames = run(launch_event, budget, [&](int n) {
        if (g_screen_loop == Loop_ResCarreras) {
            if (n % 4 == 0) tap(plat::KEY_ESCAPE);
            return;
        }
        if (g_screen_loop != Loopnatacion || !g_live) return;
        const int phase = natacion.race.race_phase;
        const int st = natacion.race.runner_state[0];
        gun |= phase == PH_RUNNING;
        // The post-increment alternates the two run keys, indexes 2, 3, 2, 3, on even frames. The
        // breath key goes out on odd frames, so a stroke and a breath never share a frame.
        if (phase == PH_RUNNING && st >= 7 && n % 2 == 0) tap(cfg_keys_one[2 + taps++ % 2]);
        if (natacion.breath_due_p1) {
            breath_seen = true;
            if (n % 2 == 1) tap(cfg_keys_one[4]);
        }
        turned |= race_row(0) == SR_TURN;
        const complex2* b = race_state.runner_body[0];
        // The else-if chain takes at most one screenshot a frame, and each flag limits its moment
        // to a single shot.
        if (!blocks_shot && st == 4) {
            tap(plat::KEY_F12);
            blocks_shot = true;
        } else if (!dive_shot && natacion.dive_splash[0] && natacion.dive_splash[0]->visible &&
                   natacion.dive_splash[0]->frame >= 4) {
            tap(plat::KEY_F12);
            dive_shot = true;
        } else if (!mid_shot && st == 8 && b && b->x < -1200) {
            tap(plat::KEY_F12);
            mid_shot = true;
        } else if (!touch_shot && race_row(0) == SR_ARRIVAL && race_frame(0) >= 27) {
            tap(plat::KEY_F12);
            touch_shot = true;
        }
    }, [] { return g_returned; });
    // A race that hangs would otherwise fail with a bare frame count, so each slot's state, row,
    // frame and x are reported first; a missing body prints as x 0.
    if (frames >= budget) {
        std::string why = "phase " + std::to_string(natacion.race.race_phase);
        for (int i = 0; i < n_play; ++i) {
            const complex2* b = race_state.runner_body[i];
            why += "\n slot " + std::to_string(i) + " state " + std::to_string(natacion.race.runner_state[i]) +
                   " row " + std::to_string(race_row(i)) + " frame " + std::to_string(race_frame(i)) + " x " +
                   std::to_string(b ? b->x : 0.0f);
        }
        ADD_FAILURE() << why;
    }
    EXPECT_LT(frames, budget) << "the race never returned";
    EXPECT_TRUE(gun);
    EXPECT_TRUE(breath_seen) << "the breath sign asked for a breath";
    EXPECT_FALSE(turned) << "a 50 m race has no turn";
    EXPECT_EQ(natacion.race.archive, nullptr) << "the End closed the archive";
    EXPECT_EQ(natacion.wake[0], nullptr) << "the End freed the splashes";
    EXPECT_EQ(event_aborted, 0);
    EXPECT_EQ(MiVPartida.e[0].place, 1);
    // The time is kept in three parts: 0 min, 31 s and 50 cs make 31.5 s, inside the 15 to 60 s
    // window.
    const float t = race_state.runner_time_min[0] * 60.0f + race_state.runner_time_sec[0] +
                    race_state.runner_time_cs[0] / 100.0f;
    EXPECT_GT(t, 15.0f);
    EXPECT_LT(t, 60.0f);
    EXPECT_NE(log().find("Resultado"), std::string::npos);
    keep_shots("freestyle50");
}

}  // namespace
