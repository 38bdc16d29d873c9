// The high jump played headless from pon_prueba in a competition on the
// keyboard: a scripted player raises the bar 2 cm and confirms it, taps the
// run keys for power and holds the arch key over the bar; then a jump never
// arched and a weak one. The bar, the marks in metres, the standings, the
// replay of the leading attempt and the results screen. Every run has a
// frame budget.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "datakit_util.h"
#include "engine/core/sys.h"
#include "engine/scene/complex2.h"
#include "attempt_flow.h"
#include "bar_flow.h"
#include "event_fixture.h"
#include "events/attempts/attempt_event.h"
#include "events/attempts/attempt_state.h"
#include "events/attempts/bar_jumps.h"
#include "events/attempts/high_jump.h"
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
    int results_frames = 0;
    float default_height = 0;
};
seen g_seen;
driver g_drive;

int init_with_known_marks() {
    for (int i = 1; i < 8; ++i)
        for (int k = 1; k <= 3; ++k) MiVPartida.e[i].results[k] = 1.90f + 0.02f * static_cast<float>(i % 3);
    bar_heights[0] = 200.0f, bar_heights[1] = 205.0f, bar_heights[2] = 210.0f;
    g_seen.default_height = bar_heights[0];
    return altura::Initaltura();
}

void drive() {
    ++g_drive.frame;
    plat::input_reset();
    keyboard_keys();
    if (g_screen_loop == Loop_ResSaltos) {
        if (!g_screen_ready) return;
        ++g_seen.results_frames;
        if (g_seen.results_frames == 3) plat::input_on_key(kF12, true);
        if (g_seen.results_frames == 8) plat::input_on_key(0x1C, true);
        return;
    }
    int s = 0, f = 0;
    if (!in_attempt(g_drive, &s, &f)) return;
    if (s == 2 && bars::g_choice_open) {
        // attempt 1: two frames up, then confirm; later attempts confirm the default
        if (g_attempt == 1 && g_drive.hold <= 2) plat::input_on_key(kUp, true);
        else if (g_drive.hold > 4) plat::input_on_key(kRunB, true);
        if (g_attempt == 1 && g_drive.hold == 3) {
            plat::input_on_key(kF12, true);  // the bar across the height choice
            ++g_seen.shots;
        }
        return;
    }
    if (s >= 3 && s <= 4 && g_drive.taps < (g_attempt == 3 ? 2 : 1000)) {
        plat::input_on_key(g_drive.frame % 2 ? kRunA : kRunB, true);
        ++g_drive.taps;
    }
    if (s == 6 && g_attempt == 1 && f < 378) plat::input_on_key(kArch, true);
    if (g_attempt == 1 && s == 6 && f == 375 && g_seen.shots == 1) {
        plat::input_on_key(kF12, true);
        ++g_seen.shots;
    }
    if (s == 7 && g_drive.frame % 2 == 0) plat::input_on_key(kRunA, true);
}

// The bar's height as the frame record holds it.
float bar_y_now() { return altura::read_frame(last_record(altura::kRecordSize)).bar_y; }

void observe() {
    if (!watch(g_seen, 6, false)) return;
    const int a = g_attempt, s = g_attempt_state;
    if (getenv("HJ_DEBUG") && s == 6 && a == 1) {
        static const char* const names[8] = {"BASE", "MANOI", "MANOD", "TALONI", "TALOND", "PANTD", "PANTI", "CABEZA"};
        std::printf("f %.0f x %.1f y %.1f sy %.3f pitch %.2f fuerza %.3f:", g_scene.athlete->frame, g_scene.athlete->x,
                    g_scene.athlete->y, g_scene.athlete->scale_y, g_scene.athlete->angle_x, g_fuerza);
        for (int k = 0; k < 8; ++k) {
            float x, y, z;
            g_scene.athlete->get_subobj_pos(bars::g_parts[k], &x, &y, &z);
            std::printf(" %s(%.0f,%.0f)", names[k], x, y);
        }
        std::printf(" knocked %d\n", bars::g_bar_knocked);
    }
    if (s == 7 && bars::g_bar_knocked) g_seen.bar_rest[a] = g_scene.athlete ? bar_y_now() : 0;
}

class HighJumpFlow : public attempt_flow::AttemptFlow {
protected:
    void SetUp() override {
        EventFramework::SetUp();
        g_seen = seen{};
        g_drive = driver{};
        start_competition(7, init_with_known_marks);
    }
};

TEST_F(HighJumpFlow, CompetitionThreeAttemptsOnTheKeyboard) {
    game_mode = 0;
    event_mode = 1;
    current_event = 7;
    team_sex = 0;
    world_records_men[7] = 2.60f;
    ASSERT_LT(attempt_flow::run_to_final(&g_seen.final_reached, 8000, drive, observe), 8000)
        << "the event waited for a frame that never came";
    ASSERT_TRUE(g_seen.final_reached);
    const team_record& me = MiVPartida.e[0];
    std::printf("marks %.2f %.2f %.2f chosen %.0f %.0f %.0f knocked %d %d %d\n", me.results[1], me.results[2],
                me.results[3], g_seen.chosen[1], g_seen.chosen[2], g_seen.chosen[3], g_seen.knocked[1],
                g_seen.knocked[2], g_seen.knocked[3]);
    EXPECT_TRUE(g_seen.prompt_seen);
    // the height: the default plus two frames of the up key, 1 cm a frame
    EXPECT_EQ(g_seen.chosen[1], g_seen.default_height + 2);
    // later attempts start from the last choice
    EXPECT_GE(g_seen.chosen[2], g_seen.chosen[1]);
    EXPECT_GE(g_seen.chosen[3], g_seen.chosen[2]);
    // centimetres are never booked as a mark while the attempt runs
    for (int a = 1; a <= 3; ++a) EXPECT_LT(g_seen.max_result_during[a], 3.0f) << a;
    // attempt 1 cleared, marked in metres
    EXPECT_FLOAT_EQ(me.results[1], g_seen.chosen[1] * 0.01f);
    EXPECT_FALSE(g_seen.knocked[1]);
    // attempt 2: never arched, a heel takes the bar down onto the mat
    EXPECT_TRUE(g_seen.knocked[2]);
    EXPECT_EQ(me.results[2], 0.0f);
    EXPECT_LE(g_seen.bar_rest[2], 68.0f);
    // attempt 3: two taps, the clearance below the bar
    EXPECT_EQ(me.results[3], 0.0f);
    EXPECT_TRUE(g_seen.standings_after[1]);
    EXPECT_TRUE(logged("nuevo valor puesto :"));
    EXPECT_TRUE(logged("Initaltura P15"));
    EXPECT_TRUE(logged("Endaltura END"));
    // the leading attempt's replay: 36-byte records of event 7
    ASSERT_NO_FATAL_FAILURE(check_replay(user_dir, 7, g_seen.frames_after_first, 36));
    // the results screen: eight rows by place
    ASSERT_NO_FATAL_FAILURE(check_rows(g_seen));
    ASSERT_NO_FATAL_FAILURE(keep_shots("high_jump", {"height_choice.bmp", "flight.bmp", "results.bmp"}));
}

// The mouse setting in qualification: the mouse moved left lowers the bar
// 1 cm a frame down to its floor (attempt 1), moved right raises it
// (attempt 2), and the right button confirms; the left button pressed in the
// dial's green builds the power (out of it, in attempt 2, too little for the
// bar); the right button held in the air arches. The run stops once the
// third attempt is set up.
void drive_mouse() {
    ++g_drive.frame;
    plat::input_reset();
    iControl = 0;
    int s = 0, f = 0;
    if (leave_results(g_drive) || !in_attempt(g_drive, &s, &f)) return;
    if (s == 2 && bars::g_choice_open) {
        if (g_attempt == 1 && g_drive.hold > 3 && g_drive.hold <= 33) plat::input_on_mouse_motion(-60, 0);
        if (g_attempt == 2 && g_drive.hold > 3 && g_drive.hold <= 5) plat::input_on_mouse_motion(60, 0);
        if (g_drive.hold > (g_attempt == 1 ? 36 : 8)) plat::input_on_mouse_button(1, true);
        return;
    }
    if (s >= 3 && s <= 4 && g_radar) {
        const bool green = g_radar->in_green_zone();
        if (g_attempt == 2 ? !green : green) plat::input_on_mouse_button(0, true);
    }
    if (s == 6 && g_attempt == 1 && f < 378) plat::input_on_mouse_button(1, true);
    if (s == 7 && g_drive.frame % 2 == 0) plat::input_on_mouse_button(0, true);
}

TEST_F(HighJumpFlow, QualificationOnTheMouseTwoAttempts) {
    const int32_t control = iControl;
    game_mode = 0;
    event_mode = 0;
    current_event = 7;
    team_sex = 0;
    const int n = attempt_flow::run_to_final(&g_seen.final_reached, 3000, drive_mouse, [] {
        observe();
        if (g_screen_loop == attempt_loop && g_attempt == 3) g_quit = 1;
    });
    iControl = control;
    ASSERT_LT(n, 3000) << "the event waited for a frame that never came";
    const team_record& me = MiVPartida.e[0];
    EXPECT_EQ(g_seen.chosen[1], 190.0f) << "thirty frames of the mouse moved left stop at the men's floor";
    EXPECT_EQ(g_seen.chosen[2], 192.0f) << "two frames moved right, from the last choice";
    EXPECT_FALSE(g_seen.knocked[1]);
    EXPECT_FLOAT_EQ(me.results[1], 1.90f);
    EXPECT_EQ(me.results[2], 0.0f) << "presses out of the green build too little power for the bar";
    for (int a = 1; a <= 2; ++a) EXPECT_LT(g_seen.max_result_during[a], 3.0f) << a;
    if (g_screen_end == attempt_end) attempt_end();
    g_screen_end = nullptr;
    g_quit = 0;
}

}  // namespace
