// Whole sprints on the real main loop: from pon_prueba to RetornaPrueba with a
// frame budget, a scripted player, and the marks every competitor gets.
#include <algorithm>
#include <cmath>
#include <set>

#include "engine/scene/complex2.h"
#include "events/common/ceremony.h"
#include "events/races/race_state.h"
#include "frontend/race_results.h"
#include "platform/input_scancodes.h"
#include "race_fixture.h"

namespace {

using race_test::RaceFixture;
using race_test::key_event;

using race_test::launch_event;
using race_test::g_returned;

// One row of the table at the end. The last two members have defaults, so a row that needs neither
// the tutorial nor the close finish stops after completes.
struct flow_case {
    const char* name;
    int event;
    int mode;          // event_mode
    int split;
    int early_taps;    // taps while the runners are set, before the gun
    // When false, the test expects an aborted event and an unchanged best mark, and checks no
    // places or times.
    bool completes;    // the race runs to its arrivals
    bool tutorial = false;  // the computer runs the player's runner
    bool close_finish = false;  // player 1 keeps level with the leading computer
};

class SprintFlow : public RaceFixture, public ::testing::WithParamInterface<flow_case> {
protected:
    void SetUp() override {
        RaceFixture::SetUp();
        event_test::shots_only_3d = true;
    }
};

// Sets the competition's globals, then lets a per-frame callback play: it looks at which screen
// loop is running, then at the race phase, and taps keys to suit. The outcome is judged after the
// run, from MiVPartida and from flags latched during the frames.
TEST_P(SprintFlow, RunsToTheReturn) {
    const flow_case& c = GetParam();
    Arcade_Genera_Partida();
    event_mode = c.mode;
    current_event = c.event;
    game_mode = 0;
    split_mode = c.split;
    iControl = 1;  // keyboard: the run keys alternate
    tutorial_mode = c.tutorial ? 1 : 0;
    if (c.tutorial) game_mode = 4;
    bool gun = false;
    int arrived = 0;
    const float best_before = MiVPartida.best_marks[c.event];
    // Cleared before each run because it is the stop condition, and a value left over from an
    // earlier case could end this one early.
    g_returned = false;

    int early_left = c.early_taps;
    int phase_seen_false = 0;
    int shots = 0, photo_frame = -1, taps = 0;
    bool after_gun_timed = false;
    const int kBudget = 4000;
    const int frames = run(launch_event, kBudget, [&](int n) {
        // The podium after a won competition race, and the results screen,
        // end on a fresh Esc.
        if (g_screen_loop == Looppodium || g_screen_loop == Loop_ResCarreras) {
            if (n % 4 == 0) tap(plat::KEY_ESCAPE);
            return;
        }
        if (g_screen_loop != Loopvelocidad) return;
        // A world record opens the replay viewer: leave it by its button.
        if (!g_live) {
            leave_viewer();
            return;
        }
        const int phase = velocidad.race_phase;
        gun |= phase == PH_RUNNING;
        // Copied on each live race frame so that the last count is still at hand once the race has
        // been torn down.
        arrived = race_state.step_count;
        if (phase == PH_PRESENTATION && n % 10 == 5) tap(cfg_keys_one[4]);
        // the photo-finish still: a screenshot, then Space leaves it
        if (race_state.photo_finish_shown && photo_frame < 0) {
            // Remembers the first frame of the still, so Space comes more than five frames after
            // the screenshot key. First seen at frame 1203, it is left at 1210.
            photo_frame = n;
            tap(plat::KEY_F12);
        } else if (race_state.photo_finish_shown && n > photo_frame + 5 && n % 10 == 0) {
            tap(plat::KEY_SPACE);
        }
        if (velocidad.runner_state[0] == RS_FALSE_START) phase_seen_false = 1;
        // an early tap once every runner is set and the gun is still to come
        if (early_left > 0 && phase == PH_SET && velocidad.runner_state[0] == RS_SET && race_state.phase_timer < 1500 &&
            race_state.false_starts[0] == c.early_taps - early_left) {
            tap(cfg_keys_one[2]);
            --early_left;
            return;
        }
        if (phase == PH_RUNNING && n % 2 == 0) {
            bool press = true;
            if (c.close_finish) {  // only while behind the leading computer
                // Starts far below the track positions, and the loop skips index 0, so lead is the
                // best of the others. The player stops tapping once 10 units ahead of it.
                float lead = -1e9f;
                for (int i = 1; i < n_play; ++i) lead = std::max(lead, race_state.runner_body[i]->x);
                press = race_state.runner_body[0]->x < lead + 10.0f;
            }
            // The counter moves only on a real tap, so the two run keys still alternate after
            // skipped frames. Using the frame number, taps at 100 and 104 with 102 skipped would
            // hit the same key.
            if (press) tap(cfg_keys_one[2 + taps++ % 2]);
            if (split_mode) tap(cfg_keys_two[2 + (n / 2) % 2]);
        }
        // screenshots of the 100 m: every runner set, mid-race, the first arrival
        const complex2* b = race_state.runner_body[0];
        if (c.event == 0 && !c.close_finish) {
            const bool at_set = phase == PH_SET && race_state.phase_timer < 1000 && race_state.phase_timer > 0;
            // The shot count is part of each condition, so the three pictures come in order and
            // once each.
            if ((shots == 0 && at_set) || (shots == 1 && phase == PH_RUNNING && b && b->x > -4000.0f) ||
                (shots == 2 && race_state.step_count >= 1 && phase == PH_RUNNING)) {
                tap(plat::KEY_F12);
                ++shots;
            }
        }
        // An arrival flag this soon cannot be a finished run, since the marks checked below must
        // be at least 8000.
        if (phase == PH_RUNNING && c.event == 2 && race_time < 500)
            for (int i = 0; i < n_play; ++i) after_gun_timed |= race_state.runner_arrived[i] != 0;
    }, [] { return g_returned; });
    EXPECT_LT(frames, kBudget) << "the race never returned";
    EXPECT_EQ(velocidad.archive, nullptr) << "the race's End never freed its archive";
    EXPECT_EQ(race_state.runner_body[0], nullptr);
    EXPECT_NE(log().find("RetornaPrueba INIT"), std::string::npos);
    EXPECT_EQ(log().find("se ha quedado algo sin borrar"), std::string::npos);
    EXPECT_FALSE(after_gun_timed) << "a runner was timed at the start";
    // The tutorial case ends here: places need only be 1 or more, and times are not checked.
    if (c.tutorial) {
        EXPECT_TRUE(gun) << "the gun fires when the computer runs the player";
        EXPECT_EQ(arrived, n_play);
        for (int i = 0; i < n_play; ++i) EXPECT_GE(MiVPartida.e[i].place, 1);
        return;
    }
    if (c.early_taps > 0) {
        EXPECT_EQ(phase_seen_false, 1);
    }
    if (!c.completes) {
        EXPECT_EQ(event_aborted, 1);
        EXPECT_EQ(MiVPartida.best_marks[c.event], best_before);
        return;
    }
    EXPECT_EQ(event_aborted, 0);
    // A set drops duplicates, so the size, lowest and highest checks together prove places 1 to
    // n_play are each held once. Places 1, 2, 2, 4 among four runners would leave only three
    // entries.
    std::set<int> places;
    std::vector<std::pair<int, float>> by_place;
    for (int i = 0; i < n_play; ++i) {
        const team_record& t = MiVPartida.e[i];
        places.insert(t.place);
        by_place.push_back({t.place, t.results[0]});
        // Times are in milliseconds: at least 8 seconds, and at most 30 for event 0 or 90 for the
        // longer ones.
        EXPECT_GE(t.results[0], 8000.0f) << "competitor " << i;
        EXPECT_LE(t.results[0], c.event == 0 ? 30000.0f : 90000.0f) << "competitor " << i;
        EXPECT_EQ(t.lane, lane_order[i]);
    }
    EXPECT_EQ(static_cast<int>(places.size()), n_play);
    EXPECT_EQ(*places.begin(), 1);
    EXPECT_EQ(*places.rbegin(), n_play);
    std::sort(by_place.begin(), by_place.end());
    // Neighbours in place order may share a time, but a better place must not have a slower one.
    for (size_t k = 1; k < by_place.size(); ++k) EXPECT_LE(by_place[k - 1].second, by_place[k].second);
    EXPECT_GE(MiVPartida.e[0].start_reaction, 0.0f);
    EXPECT_LE(MiVPartida.e[0].start_reaction, 900.0f);
    if (c.close_finish) {
        EXPECT_GE(photo_frame, 0) << "the photo-finish still was shown";
        const photo_pose* p = race_state.photo_snapshot;
        // Stays -1 if nobody is second, and the assertion then stops the test before it indexes
        // the snapshot.
        int second = -1;
        for (int i = 0; i < n_play; ++i)
            if (MiVPartida.e[i].place == 2) second = i;
        ASSERT_GE(second, 0);
        EXPECT_LT(std::fabs(p[race_state.photo_winner].x - p[second].x), 150.0f);
    }
    if (split_mode) {
        // Tighter than the 30000 limit above, to show that the second key set drove this runner.
        EXPECT_LT(MiVPartida.e[1].results[0], 15000.0f) << "player 2 ran";
    }
    keep_screenshots(c.name);
}

const flow_case k_flows[] = {
    {"competition_100m", 0, 1, 0, 0, true},
    {"qualification_100m", 0, 0, 0, 0, true},
    {"competition_200m", 1, 1, 0, 0, true},
    {"competition_400m", 2, 1, 0, 0, true},
    {"one_false_start", 0, 0, 0, 1, true},
    {"two_false_starts", 0, 0, 0, 2, false},
    {"split_100m", 0, 1, 1, 0, true},
    {"tutorial_100m", 0, 0, 0, 0, true, true},
    {"photo_finish_100m", 0, 1, 0, 0, true, false, true},
};

// Names each test after its row, so row names must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Races, SprintFlow, ::testing::ValuesIn(k_flows),
                         [](const ::testing::TestParamInfo<flow_case>& i) { return std::string(i.param.name); });

}  // namespace
