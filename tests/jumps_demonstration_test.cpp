// The tutorial's demonstrations of the triple jump and the high jump: the
// computer jumps once, as attempt 3, with the tutorial box up and no human
// input but the key that ends the attempt; no standings, markers or HUD
// pictures, nothing booked, and straight back to the page that launched it.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/sys.h"
#include "engine/scene/complex2.h"
#include "event_fixture.h"
#include "events/attempts/attempt_event.h"
#include "events/attempts/attempt_state.h"
#include "events/attempts/bar_jumps.h"
#include "events/attempts/triple_jump.h"
#include "events/common/event_launch.h"
#include "events/common/radar.h"
#include "events/common/tutorial.h"
#include "frontend/generation.h"
#include "game/competition.h"
#include "game/config.h"
#include "game/game_state.h"
#include "platform/input.h"

namespace {

bool g_back = false;
int back_loop() { return 1; }
int back_init() {
    g_back = true;
    g_screen_loop = back_loop;
    g_screen_end = no_op;
    g_quit = 1;
    return 1;
}

struct seen {
    int first_attempt = 0;
    int top_state = 0;
    bool over = false, standings = false, human_pictures = false, prompt = false, knocked = false;
    bool dial = false, input_free = true;
    float landing_x = 0, bar_y = -1, top_hips = 0;
    int frames_over = 0;
};
seen g_seen;

struct demo_case {
    const char* name;
    int event;
    int over_state;
    bool dial;  // the dial shows in the mouse setting
};

class JumpDemonstration : public event_test::EventFramework, public ::testing::WithParamInterface<demo_case> {};

TEST_P(JumpDemonstration, OneComputerAttemptNumberedThreeThenBackWithoutBooking) {
    const demo_case& c = GetParam();
    const int32_t control = iControl;
    iControl = 0;  // the mouse setting: the dial would show for a human
    Arcade_Genera_Partida();
    current_event = c.event;
    game_mode = 4;  // the tutorial's: the event goes straight back
    tutorial_mode = 1;
    g_seen = seen{};
    g_back = false;
    const int n = event_test::run_from_launch(
        back_init, 4000,
        [] {
            plat::input_reset();
            if (g_screen_loop != attempt_loop || !g_scene.athlete) return;
            if (g_seen.over && ++g_seen.frames_over > 30 && g_frame_count % 2)
                plat::input_on_key(cfg_keys_one[2], true);
        },
        [&c] {
            if (g_screen_loop != attempt_loop || !g_scene.athlete) return;
            if (!g_seen.first_attempt) g_seen.first_attempt = g_attempt;
            if (g_attempt_state > g_seen.top_state) g_seen.top_state = g_attempt_state;
            if (g_attempt_state == c.over_state) g_seen.over = true;
            auto shown = [](int s) { return s >= 0 && (sys->sprites[s].state & 3) == 3; };
            if (shown(g_scene.spr_standings)) g_seen.standings = true;
            if (shown(g_scene.spr_power) || shown(g_scene.spr_marker[0]) || shown(g_scene.spr_flag))
                g_seen.human_pictures = true;
            if (g_radar && g_radar->dial && g_radar->dial->visible && g_attempt_state >= 2) g_seen.dial = true;
            if (!g_cpu_plays) g_seen.input_free = false;
            const complex2& a = *g_scene.athlete;
            if (c.event == 6 && g_attempt_state == 13 && a.frame >= 128 && g_seen.landing_x == 0)
                g_seen.landing_x = a.x;
            if (c.event == 7) {
                if (bars::g_choice_open) g_seen.prompt = true;
                if (bars::g_bar_knocked) g_seen.knocked = true;
                g_seen.bar_y = bars::g_height;
                if (a.y > g_seen.top_hips) g_seen.top_hips = a.y;
            }
        });
    iControl = control;
    EXPECT_LT(n, 4000) << "the demonstration ends within its frame budget";
    EXPECT_TRUE(g_back) << "the key after the attempt goes straight back";
    EXPECT_EQ(g_seen.first_attempt, 3);
    EXPECT_TRUE(g_seen.over);
    EXPECT_TRUE(g_seen.input_free) << "the computer performs the whole attempt";
    EXPECT_FALSE(g_seen.standings);
    EXPECT_FALSE(g_seen.human_pictures);
    EXPECT_EQ(g_seen.dial, c.dial);
    EXPECT_GT(tutorial_text_count, 0) << "the tutorial box shows";
    // the computer's marks of the other teams are simulated before the event; the demonstration books none
    ASSERT_GE(pla_one, 0);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(MiVPartida.e[pla_one].results[k], 0.0f) << "entry " << k;
    if (c.event == 6) {
        EXPECT_GT(g_seen.landing_x, 2193.0f) << "the demonstration lands in the sand";
    } else {
        EXPECT_FALSE(g_seen.prompt) << "no height choice in the demonstration";
        EXPECT_FALSE(g_seen.knocked) << "the demonstration clears its 200 cm bar";
    }
    EXPECT_EQ(tutorial_mode, 0);
    tutorial_mode = 0;
    g_cpu_plays = 0;
}

INSTANTIATE_TEST_SUITE_P(Jumps, JumpDemonstration,
                         ::testing::Values(demo_case{"triple_jump", 6, 14, true},
                                           demo_case{"high_jump", 7, 7, false}),
                         [](const ::testing::TestParamInfo<demo_case>& i) { return std::string(i.param.name); });

}  // namespace
