// Whole sprints on the real main loop: from pon_prueba to RetornaPrueba with a
// frame budget, a scripted player, and the marks every competitor gets.
#include <algorithm>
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

struct flow_case {
    const char* name;
    int event;
    int mode;          // event_mode
    int split;
    int early_taps;    // taps while the runners are set, before the gun
    bool completes;    // the race runs to its arrivals
    bool tutorial = false;  // the computer runs the player's runner
};

class SprintFlow : public RaceFixture, public ::testing::WithParamInterface<flow_case> {};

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
    g_returned = false;
    velocidad.end_ran = 0;

    int early_left = c.early_taps;
    int phase_seen_false = 0;
    int shots = 0;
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
        if (!race_state.g_live) {
            leave_viewer();
            return;
        }
        const int phase = velocidad.race_phase;
        gun |= phase == PH_RUNNING;
        arrived = race_state.step_count;
        gun |= phase == PH_RUNNING;
        arrived = race_state.step_count;
        static int last = -1;
        if (getenv("RACE_TRACE") && velocidad.runner_state[0] * 100 + phase != last) {
            last = velocidad.runner_state[0] * 100 + phase;
            fprintf(stderr, "frame %d phase %d state %d timer %.0f ptimer %.0f speed %.3f early %d fs %d\n", n, phase,
                    velocidad.runner_state[0], race_state.runner_timer[0], race_state.phase_timer, runner_speed[0],
                    early_left, race_state.false_starts[0]);
        }
        if (phase == PH_PRESENTATION && n % 10 == 5) tap(cfg_keys_one[4]);
        if (race_state.photo_finish_shown && n % 10 == 0) tap(plat::KEY_SPACE);
        if (velocidad.runner_state[0] == RS_FALSE_START) phase_seen_false = 1;
        // an early tap once every runner is set and the gun is still to come
        if (early_left > 0 && phase == PH_SET && velocidad.runner_state[0] == RS_SET && race_state.phase_timer < 1500 &&
            race_state.false_starts[0] == c.early_taps - early_left) {
            tap(cfg_keys_one[2]);
            --early_left;
            return;
        }
        if (phase == PH_RUNNING && n % 2 == 0) {
            tap(cfg_keys_one[2 + (n / 2) % 2]);
            if (split_mode) key_event(cfg_keys_two[2 + (n / 2) % 2], true), key_event(cfg_keys_two[2 + (n / 2) % 2], false);
        }
        const complex2* b = race_state.runner_body[0];
        if (phase == PH_RUNNING && shots == 0 && b && b->x > -4000.0f && c.event == 0) {
            tap(plat::KEY_F12);
            ++shots;
        }
        if (shots == 1 && race_state.step_count >= 1 && phase == PH_RUNNING) {
            tap(plat::KEY_F12);
            ++shots;
        }
        if (phase == PH_RUNNING && c.event == 2 && race_time < 500)
            for (int i = 0; i < n_play; ++i) after_gun_timed |= race_state.runner_arrived[i] != 0;
    }, [] { return g_returned; });
    EXPECT_LT(frames, kBudget) << "the race never returned";
    EXPECT_EQ(velocidad.end_ran, 1);
    EXPECT_NE(log().find("RetornaPrueba INIT"), std::string::npos);
    EXPECT_EQ(log().find("se ha quedado algo sin borrar"), std::string::npos);
    EXPECT_FALSE(after_gun_timed) << "a runner was timed at the start";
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
    std::set<int> places;
    std::vector<std::pair<int, float>> by_place;
    for (int i = 0; i < n_play; ++i) {
        const team_record& t = MiVPartida.e[i];
        places.insert(t.place);
        by_place.push_back({t.place, t.results[0]});
        EXPECT_GE(t.results[0], 8000.0f) << "competitor " << i;
        EXPECT_LE(t.results[0], c.event == 0 ? 30000.0f : 90000.0f) << "competitor " << i;
        EXPECT_EQ(t.lane, lane_order[i]);
    }
    EXPECT_EQ(static_cast<int>(places.size()), n_play);
    EXPECT_EQ(*places.begin(), 1);
    EXPECT_EQ(*places.rbegin(), n_play);
    std::sort(by_place.begin(), by_place.end());
    for (size_t k = 1; k < by_place.size(); ++k) EXPECT_LE(by_place[k - 1].second, by_place[k].second);
    EXPECT_GE(MiVPartida.e[0].start_reaction, 0.0f);
    EXPECT_LE(MiVPartida.e[0].start_reaction, 900.0f);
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
};

INSTANTIATE_TEST_SUITE_P(Races, SprintFlow, ::testing::ValuesIn(k_flows),
                         [](const ::testing::TestParamInfo<flow_case>& i) { return std::string(i.param.name); });

}  // namespace
