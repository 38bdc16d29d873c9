// The pole vault played headless from pon_prueba in a competition on the
// keyboard: a scripted player confirms the default height, taps the run keys
// for power and holds the arch key over the bar; then a weak run refused at
// the box and a vault never arched. The bar, the poles, the marks in metres,
// the standings, the replay of the leading attempt watched frame by frame and
// the results screen. Every run has a frame budget.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "attempt_flow.h"
#include "bar_flow.h"
#include "datakit_util.h"
#include "engine/core/sys.h"
#include "engine/scene/complex2.h"
#include "event_fixture.h"
#include "events/attempts/attempt_event.h"
#include "events/attempts/attempt_state.h"
#include "events/attempts/bar_jumps.h"
#include "events/attempts/pole_vault.h"
#include "events/common/event_launch.h"
#include "events/common/radar.h"
#include "events/common/replay_file.h"
#include "frontend/generation.h"
#include "frontend/results_saltos.h"
#include "game/competition.h"
#include "game/config.h"
#include "platform/input.h"

namespace {

using namespace bar_flow;

struct seen : bar_seen {
    bool refused[4] = {};
    bool released[4] = {};
    bool arched_over[4] = {};
    int last_pole[4] = {};
};
seen g_seen;
driver g_drive;

int init_with_known_marks() {
    for (int i = 1; i < 8; ++i)
        for (int k = 1; k <= 3; ++k) MiVPartida.e[i].results[k] = 4.50f + 0.02f * static_cast<float>(i % 3);
    bar_heights[0] = 460.0f, bar_heights[1] = 470.0f, bar_heights[2] = 480.0f;
    return pertiga::Initpertiga();
}

void drive() {
    ++g_drive.frame;
    plat::input_reset();
    keyboard_keys();
    int s = 0, f = 0;
    if (leave_results(g_drive) || !in_attempt(g_drive, &s, &f)) return;
    if (s == 2 && bars::g_choice_open) {
        if (g_drive.hold > 3) plat::input_on_key(kRunB, true);
        if (g_attempt == 1 && g_drive.hold == 2) {
            plat::input_on_key(kF12, true);  // the bar across the height choice
            ++g_seen.shots;
        }
        return;
    }
    if (s >= 3 && s <= 4 && g_drive.taps < (g_attempt == 2 ? 2 : 1000)) {
        plat::input_on_key(g_drive.frame % 2 ? kRunA : kRunB, true);
        ++g_drive.taps;
    }
    if ((s == 5 || s == 6) && g_attempt == 1 && f < 400) plat::input_on_key(kArch, true);
    if (g_attempt == 1 && f == 388 && g_seen.shots == 1) {
        plat::input_on_key(kF12, true);  // over the bar
        ++g_seen.shots;
    }
    if (s == 7 && g_drive.frame % 2 == 0) plat::input_on_key(kRunA, true);
}

void observe() {
    if (!watch(g_seen, 9, true)) return;
    const int a = g_attempt, s = g_attempt_state;
    if (s == 9) g_seen.refused[a] = true;
    if (s >= 4 && s <= 6 && pertiga::current_pole() == 2) g_seen.released[a] = true;
    if (s == 6 && g_scene.athlete->angle_x > 0.3f) g_seen.arched_over[a] = true;
    g_seen.last_pole[a] = pertiga::current_pole();
    if (s == 7 && bars::g_bar_knocked) g_seen.bar_rest[a] = pertiga::read_frame(last_record(pertiga::kRecordSize)).bar_y;
}

class PoleVaultFlow : public attempt_flow::AttemptFlow {
protected:
    void SetUp() override {
        EventFramework::SetUp();
        g_seen = seen{};
        g_drive = driver{};
        start_competition(8, init_with_known_marks);
    }
};

TEST_F(PoleVaultFlow, CompetitionThreeAttemptsOnTheKeyboard) {
    game_mode = 0;
    event_mode = 1;
    current_event = 8;
    team_sex = 0;
    world_records_men[8] = 6.50f;
    ASSERT_LT(attempt_flow::run_to_final(&g_seen.final_reached, 5000, drive, observe), 5000)
        << "the event waited for a frame that never came";
    ASSERT_TRUE(g_seen.final_reached);
    const team_record& me = MiVPartida.e[0];
    EXPECT_TRUE(g_seen.prompt_seen);
    EXPECT_EQ(g_seen.chosen[1], 460.0f);
    EXPECT_GE(g_seen.chosen[2], g_seen.chosen[1]);
    // centimetres are never booked as a mark while the attempt runs
    for (int a = 1; a <= 3; ++a) EXPECT_LT(g_seen.max_result_during[a], 7.0f) << a;
    // attempt 1: planted, released, arched over, cleared; the mark in metres
    EXPECT_TRUE(g_seen.released[1]);
    EXPECT_TRUE(g_seen.arched_over[1]);
    EXPECT_FALSE(g_seen.knocked[1]);
    EXPECT_FLOAT_EQ(me.results[1], g_seen.chosen[1] * 0.01f);
    // attempt 2: two taps, refused at the box, the pole dropped on the runway
    EXPECT_TRUE(g_seen.refused[2]);
    EXPECT_FALSE(g_seen.released[2]);
    EXPECT_EQ(g_seen.last_pole[2], 3);
    EXPECT_EQ(me.results[2], 0.0f);
    // attempt 3: never arched, the bar comes down onto the mat
    EXPECT_TRUE(g_seen.released[3]);
    EXPECT_TRUE(g_seen.knocked[3]);
    EXPECT_EQ(me.results[3], 0.0f);
    EXPECT_LE(g_seen.bar_rest[3], 125.0f);
    EXPECT_GE(g_seen.bar_rest[3], 110.0f);
    EXPECT_TRUE(g_seen.standings_after[1]);
    EXPECT_TRUE(logged("nuevo valor puesto :"));
    EXPECT_TRUE(logged("PUNTO2"));
    EXPECT_TRUE(logged("Initpertiga P15"));
    EXPECT_TRUE(logged("Endpertiga END"));
    // the leading attempt's replay: 60-byte records of event 8
    ASSERT_NO_FATAL_FAILURE(check_replay(user_dir, 8, g_seen.frames_after_first, pertiga::kRecordSize));
    ASSERT_NO_FATAL_FAILURE(check_rows(g_seen));
    ASSERT_NO_FATAL_FAILURE(keep_shots("pole_vault", {"height_choice.bmp", "flight.bmp"}));
}

// The mouse setting in qualification: the mouse moved right raises the bar
// 2 cm and the right button confirms; the left button pressed in the dial's
// green builds the power (out of it, in attempt 2, too little for the box);
// the right button held in the air arches.
void drive_mouse() {
    ++g_drive.frame;
    plat::input_reset();
    iControl = 0;
    int s = 0, f = 0;
    if (leave_results(g_drive) || !in_attempt(g_drive, &s, &f)) return;
    if (s == 2 && bars::g_choice_open) {
        if (g_attempt == 1 && g_drive.hold > 3 && g_drive.hold <= 5) plat::input_on_mouse_motion(60, 0);
        if (g_drive.hold > 8) plat::input_on_mouse_button(1, true);
        return;
    }
    if (s >= 3 && s <= 4 && g_radar) {
        const bool green = g_radar->in_green_zone();
        if (g_attempt == 2 ? !green : green) plat::input_on_mouse_button(0, true);
    }
    if ((s == 5 || s == 6) && g_attempt == 1 && f < 400) plat::input_on_mouse_button(1, true);
    if (s == 7 && g_drive.frame % 2 == 0) plat::input_on_mouse_button(0, true);
}

TEST_F(PoleVaultFlow, QualificationOnTheMouse) {
    const int32_t control = iControl;
    game_mode = 0;
    event_mode = 0;
    current_event = 8;
    team_sex = 0;
    const int n = attempt_flow::run_to_final(&g_seen.final_reached, 5000, drive_mouse, observe);
    iControl = control;
    ASSERT_LT(n, 5000) << "the event waited for a frame that never came";
    ASSERT_TRUE(g_seen.final_reached);
    const team_record& me = MiVPartida.e[0];
    EXPECT_EQ(g_seen.chosen[1], 462.0f) << "two frames of the mouse moved right";
    EXPECT_TRUE(g_seen.released[1]);
    EXPECT_TRUE(g_seen.arched_over[1]);
    EXPECT_FALSE(g_seen.knocked[1]);
    EXPECT_FLOAT_EQ(me.results[1], 4.62f);
    EXPECT_TRUE(g_seen.refused[2]) << "presses out of the green build no power";
    EXPECT_EQ(me.results[2], 0.0f);
    EXPECT_TRUE(g_seen.knocked[3]);
    EXPECT_EQ(me.results[3], 0.0f);
    for (int a = 1; a <= 3; ++a) EXPECT_LT(g_seen.max_result_during[a], 7.0f) << a;
    EXPECT_TRUE(g_seen.results_seen);
}

}  // namespace
