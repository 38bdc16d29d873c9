// The triple jump played headless from pon_prueba in a competition: a
// scripted player taps the run keys and holds the angle key once in the
// zone and once in each of the hop and the step; three attempts (a good
// jump, a run past the board, a weak jump), the standings, the reaction,
// the replay of the leading attempt and the results screen. Every run has
// a frame budget.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "datakit_util.h"
#include "engine/core/sys.h"
#include "engine/scene/complex2.h"
#include "attempt_flow.h"
#include "event_fixture.h"
#include "events/attempts/attempt_event.h"
#include "events/attempts/attempt_state.h"
#include "events/attempts/triple_jump.h"
#include "events/common/event_launch.h"
#include "events/common/radar.h"
#include "events/common/replay_file.h"
#include "frontend/generation.h"
#include "frontend/results_saltos.h"
#include "game/competition.h"
#include "game/config.h"
#include "platform/input.h"

namespace {

constexpr int kEsc = 0x01, kF12 = 0x58, kRunA = 0x1E, kRunB = 0x1F, kAngle = 0x20;
const float k_cpu_marks[7] = {16.10f, 15.20f, 14.80f, 15.90f, 15.20f, 14.95f, 15.60f};

struct seen {
    bool final_reached = false;
    float x_at_landing[4] = {};
    bool landed[4] = {};
    bool foul_wait[4] = {}, foul_fall[4] = {};
    bool standings_after[4] = {};
    bool reaction = false;
    int states = 0;
    int shots = 0;
    int frames_after_first = 0;
    bool results_seen = false;
    res_row rows[8];
    int results_frames = 0;
};
seen g_seen;

struct driver {
    int frame = 0, prev_attempt = 0, prev_state = -1, hold = 0, taps = 0;
} g_drive;

int init_with_known_marks() {
    attempt_flow::seed_cpu_marks(k_cpu_marks, 10.0f);
    return tripsaltol::InitTripSaltoL();
}

void drive() {
    ++g_drive.frame;
    plat::input_reset();
    iControl = 1;
    cfg_keys_one[2] = kRunA;
    cfg_keys_one[3] = kRunB;
    cfg_keys_one[4] = kAngle;
    if (g_screen_loop == Loop_ResSaltos) {
        if (!g_screen_ready) return;
        ++g_seen.results_frames;
        if (g_seen.results_frames == 3) plat::input_on_key(kF12, true);
        if (g_seen.results_frames == 8) plat::input_on_key(0x1C, true);
        return;
    }
    if (g_screen_loop != attempt_loop || !g_scene.athlete) {
        if (g_drive.frame % 4 == 0) plat::input_on_key(kEsc, true);  // the podium
        return;
    }
    if (g_attempt != g_drive.prev_attempt) g_drive = {g_drive.frame, g_attempt, -1, 0, 0};
    const int s = g_attempt_state;
    if (s != g_drive.prev_state) g_drive.hold = 0, g_drive.prev_state = s;
    const float x = g_scene.athlete->x;
    g_seen.states |= 1 << s;
    if (s >= 3 && s <= 6 && g_drive.taps < (g_attempt == 3 ? 4 : 1000)) {
        plat::input_on_key(g_drive.frame % 2 ? kRunA : kRunB, true);
        ++g_drive.taps;
    }
    // the angle: 20 frames held in the zone (never in attempt 2), in the hop and in the step
    const bool phase = (s == 6 && x > 90.0f && g_attempt != 2) || s == 8 || s == 10;
    if (phase && ++g_drive.hold <= 20) plat::input_on_key(kAngle, true);
    if (g_attempt == 1 && s == 13 && static_cast<int>(g_scene.athlete->frame) == 140 && g_seen.shots == 0) {
        plat::input_on_key(kF12, true);
        ++g_seen.shots;
    }
    if ((s == 14 || s == 17) && g_drive.frame % 2 == 0) plat::input_on_key(kRunA, true);
}

void observe() {
    if (g_screen_loop == Loop_ResSaltos) {
        g_seen.results_seen = true;
        std::memcpy(g_seen.rows, field_results_widgets().rows, sizeof g_seen.rows);
    }
    if (g_screen_loop != attempt_loop || !g_scene.athlete) return;
    const int a = g_attempt, s = g_attempt_state;
    if (a < 1 || a > 3) return;
    if (s == 13 && static_cast<int>(g_scene.athlete->frame) == 128 && !g_seen.landed[a]) {
        g_seen.landed[a] = true;
        g_seen.x_at_landing[a] = g_scene.athlete->x;
    }
    if (s == 16) g_seen.foul_wait[a] = true;
    if (s == 15) g_seen.foul_fall[a] = true;
    if (s == 14 && g_scene.spr_standings >= 0) g_seen.standings_after[a] = true;
    if (s == 17) g_seen.reaction = true;
    if (a == 1 && s == 14 && g_seen.frames_after_first == 0) g_seen.frames_after_first = g_num_frames;
}

class TripleJumpFlow : public attempt_flow::AttemptFlow {
protected:
    void SetUp() override {
        EventFramework::SetUp();
        g_seen = seen{};
        g_drive = driver{};
        start_competition(6, init_with_known_marks);
    }
};

TEST_F(TripleJumpFlow, CompetitionThreeAttemptsOnTheKeyboard) {
    game_mode = 0;
    event_mode = 1;
    current_event = 6;
    team_sex = 0;
    world_records_men[6] = 19.50f;
    ASSERT_LT(attempt_flow::run_to_final(&g_seen.final_reached, 8000, drive, observe), 8000)
        << "the event waited for a frame that never came";
    ASSERT_TRUE(g_seen.final_reached);
    const team_record& me = MiVPartida.e[0];
    std::printf("marks %.2f %.2f %.2f landing x %.1f\n", me.results[1], me.results[2], me.results[3],
                g_seen.x_at_landing[1]);
    // attempt 1: hop, step and jump into the pit
    ASSERT_TRUE(g_seen.landed[1]);
    EXPECT_NEAR(me.results[1], (g_seen.x_at_landing[1] - 911.0f) * 0.01f, 0.02f);
    EXPECT_GT(me.results[1], 12.3f);  // into the sand
    EXPECT_LT(me.results[1], 18.3f);
    EXPECT_TRUE(g_seen.states & (1 << 8) && g_seen.states & (1 << 10) && g_seen.states & (1 << 13));
    // attempt 2: past the board without a hop, a foul at once
    EXPECT_EQ(me.results[2], 0.0f);
    EXPECT_TRUE(g_seen.foul_wait[2]);
    EXPECT_TRUE(g_seen.foul_fall[2]);
    EXPECT_FALSE(g_seen.landed[2]);
    // attempt 3: four taps, every phase at the floor
    EXPECT_GT(me.results[3], 0.0f);
    EXPECT_LT(me.results[3], me.results[1]);
    EXPECT_TRUE(g_seen.standings_after[1]);
    EXPECT_TRUE(g_seen.standings_after[2]);
    EXPECT_TRUE(g_seen.reaction);
    EXPECT_TRUE(logged("nuevo valor puesto :"));
    EXPECT_TRUE(logged("InitTripSaltoL P15"));
    EXPECT_TRUE(logged("EndTripSaltoL END"));
    // the leading attempt's replay: 60-byte records of event 6
    if (me.results[1] > k_cpu_marks[0]) {
        const std::vector<uint8_t> f = testutil::read_host(user_dir + "/rep/rep00000.sav");
        ASSERT_GE(f.size(), kReplayFramesOffset);
        int32_t event, count;
        std::memcpy(&event, f.data() + 52, 4);
        std::memcpy(&count, f.data() + 56, 4);
        EXPECT_EQ(event, 6);
        EXPECT_EQ(count, g_seen.frames_after_first);
        EXPECT_EQ(f.size(), kReplayFramesOffset + static_cast<size_t>(count) * 60);
    }
    // the results screen: eight rows by place
    ASSERT_TRUE(g_seen.results_seen);
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(g_seen.rows[i].used) << i;
        EXPECT_EQ(MiVPartida.e[g_seen.rows[i].competitor].place, i + 1);
    }
    ASSERT_NO_FATAL_FAILURE(keep_shots("triple_jump", {"landing.bmp", "results.bmp"}));
}

// The mouse setting in qualification, the first attempt: the left button
// pressed while the dial's needle is in the green builds the power, the
// right button held in the zone and let go takes off into the hop, held and
// let go in the hop and in the step sets their angles. The run stops once the
// second attempt is set up.
void drive_mouse() {
    ++g_drive.frame;
    plat::input_reset();
    iControl = 0;
    if (g_screen_loop != attempt_loop || !g_scene.athlete || !g_live) return;
    if (g_attempt != g_drive.prev_attempt) g_drive = {g_drive.frame, g_attempt, -1, 0, 0};
    const int s = g_attempt_state;
    if (s != g_drive.prev_state) g_drive.hold = 0, g_drive.prev_state = s;
    g_seen.states |= 1 << s;
    if (s >= 3 && s <= 6 && g_radar && g_radar->in_green_zone()) plat::input_on_mouse_button(0, true);
    const bool phase = (s == 6 && g_scene.athlete->x > 90.0f) || s == 8 || s == 10;
    if (phase && ++g_drive.hold <= 20) plat::input_on_mouse_button(1, true);
    if (s == 14 && g_drive.frame % 2 == 0) plat::input_on_mouse_button(0, true);
}

TEST_F(TripleJumpFlow, QualificationOnTheMouseFirstAttempt) {
    const int32_t control = iControl;
    game_mode = 0;
    event_mode = 0;
    current_event = 6;
    team_sex = 0;
    const int n = attempt_flow::run_to_final(&g_seen.final_reached, 3000, drive_mouse, [] {
        observe();
        if (g_screen_loop == attempt_loop && g_attempt == 2) g_quit = 1;
    });
    iControl = control;
    ASSERT_LT(n, 3000) << "the event waited for a frame that never came";
    const team_record& me = MiVPartida.e[0];
    ASSERT_TRUE(g_seen.landed[1]);
    EXPECT_TRUE(g_seen.states & (1 << 8) && g_seen.states & (1 << 10) && g_seen.states & (1 << 13));
    EXPECT_FALSE(g_seen.foul_wait[1]);
    EXPECT_GT(me.results[1], 0.0f);
    EXPECT_NEAR(me.results[1], (g_seen.x_at_landing[1] - 911.0f) * 0.01f, 0.02f);
    if (g_screen_end == attempt_end) attempt_end();
    g_screen_end = nullptr;
    g_quit = 0;
}

}  // namespace
