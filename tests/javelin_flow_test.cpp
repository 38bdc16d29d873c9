// The javelin played headless from pon_prueba in a competition of eight
// teams: a scripted player taps the run keys through the approach and
// holds the angle key in the last strides. Three attempts (a fair throw,
// one never let go, one weak), the cameras of the run-up and the flight,
// the stick-in and the quiver, the judge, the standings, the reaction, the
// leading attempt's replay file, the results screen, then that replay in
// the viewer. Every run has a frame budget.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "datakit_util.h"
#include "engine/core/shell.h"
#include "engine/core/sys.h"
#include "engine/input/input.h"
#include "engine/scene/complex2.h"
#include "attempt_flow.h"
#include "event_fixture.h"
#include "events/attempts/attempt_event.h"
#include "events/attempts/attempt_state.h"
#include "events/attempts/javelin.h"
#include "events/attempts/throw_core.h"
#include "events/common/event_camera.h"
#include "events/common/event_launch.h"
#include "events/common/replay_file.h"
#include "events/races/race_state.h"
#include "frontend/generation.h"
#include "frontend/results_saltos.h"
#include "game/config.h"
#include "platform/input.h"

namespace {

using attempt_flow::kAngle;
using attempt_flow::kF12;
using attempt_flow::kRunA;
using attempt_flow::kRunB;
// the computers' marks: below attempt 1's, two of them equal
const float k_cpu_marks[7] = {54.10f, 53.50f, 52.80f, 53.90f, 53.50f, 52.95f, 54.00f};

struct flow_seen : attempt_flow::screens_seen {
    bool flying_before_throw = false;
    int camera_at[400] = {};          // attempt 1's camera by athlete frame
    int throw_frame[4] = {};
    float angle_at_throw[4] = {};
    float angle_after_let_go[4] = {};
    float speed_at_throw[4] = {};
    float power_at_throw[4] = {};
    bool stuck[4] = {};
    bool quivered[4] = {};            // the stuck javelin's frame moved on
    int quiver_frame_at_6[4] = {};
    bool judge_walked[4] = {};
    float judge_stop[4] = {};
    bool target_flying_at_300 = false;
    float min_clearance = 1e9f;       // the falling javelin over its grip floor
    bool standings_after[4] = {};
    bool reaction = false;
};
flow_seen g_flow;

struct driver {
    int frame = 0;
};
driver g_drive;

int init_with_known_marks() {
    attempt_flow::seed_cpu_marks(k_cpu_marks, 30.0f);
    return jabalina::InitJabalina();
}

void drive_live() {
    ++g_drive.frame;
    if (!attempt_flow::keyboard_frame(g_drive.frame, g_flow)) return;
    const int s = g_attempt_state;
    g_flow.states |= 1 << s;
    // attempt 3 taps only now and then: a weak throw
    const bool tap = g_attempt == 3 ? g_drive.frame % 16 < 2 : g_drive.frame % 4 < 2;
    if (s == 3 && tap) plat::input_on_key(g_drive.frame % 8 < 4 ? kRunA : kRunB, true);
    // attempts 1 and 3: the angle key held from the window's start and let
    // go at frame 266 (about 40 degrees); attempt 2: never let go
    const int fr = static_cast<int>(g_scene.athlete->frame);
    if ((g_attempt == 1 || g_attempt == 3) && (s == 3 || s == 4) && fr < 266) plat::input_on_key(kAngle, true);
    if (g_attempt == 2 && (s == 3 || s == 4)) plat::input_on_key(kAngle, true);
    if (g_attempt == 1 && s == 4 && fr == 272 && g_flow.shots_requested == 0) {
        plat::input_on_key(kF12, true);
        ++g_flow.shots_requested;
    }
    if (g_attempt == 1 && s == 5 && !jabalina::g_landed && jabalina::flying_javelin()->y > 500 && g_flow.shots_requested == 1) {
        plat::input_on_key(kF12, true);
        ++g_flow.shots_requested;
    }
    if (g_attempt == 1 && s == 6 && g_scene.judge && g_scene.judge->current_anim == 3 && g_scene.judge->frame >= 20 &&
        g_flow.shots_requested == 2) {
        plat::input_on_key(kF12, true);
        ++g_flow.shots_requested;
        return;
    }
    if (g_attempt == 1 && s == 6 && throw_core::g_judge.results_shown && g_flow.shots_requested == 3) {
        plat::input_on_key(kF12, true);
        ++g_flow.shots_requested;
        return;
    }
    if ((s == 6 && throw_core::g_judge.results_shown && throw_core::g_judge.timer > 3000) || s == 7)
        if (g_drive.frame % 2 == 0) plat::input_on_key(kRunA, true);
}

void observe_live() {
    attempt_flow::watch_results(g_flow);
    if (g_screen_loop != attempt_loop || !g_scene.athlete) return;
    const int a = g_attempt, s = g_attempt_state;
    if (a < 1 || a > 3) return;
    const complex2& ath = *g_scene.athlete;
    const int fr = static_cast<int>(ath.frame);
    complex2* f = jabalina::flying_javelin();
    complex2* st = jabalina::stuck_javelin();
    if (s <= 4 && f->visible) g_flow.flying_before_throw = true;
    if (a == 1 && s <= 5 && fr >= 0 && fr < 400 && !g_flow.camera_at[fr]) g_flow.camera_at[fr] = g_camera_mode;
    if (s == 4 && fr == 268) g_flow.angle_after_let_go[a] = g_angulo;
    if (s == 5 && !g_flow.throw_frame[a]) {
        g_flow.throw_frame[a] = fr;
        g_flow.angle_at_throw[a] = jabalina::g_elevation;
        g_flow.speed_at_throw[a] = jabalina::g_speed;
        g_flow.power_at_throw[a] = g_fuerza;
    }
    if (s == 5 && a == 1 && fr >= jabalina::kTargetFrame && !jabalina::g_landed && attempt_camera_target() == f)
        g_flow.target_flying_at_300 = true;
    if (s == 5 && !jabalina::g_landed && f->visible && f->angle_x != 0)
        g_flow.min_clearance = std::fmin(g_flow.min_clearance, f->y - jabalina::grip_floor(f->angle_x));
    if (s == 5 && jabalina::g_landed) {
        g_flow.stuck[a] = st->visible;
        if (st->frame > 5) g_flow.quivered[a] = true;
    }
    if (s == 6 && !g_flow.quiver_frame_at_6[a]) g_flow.quiver_frame_at_6[a] = static_cast<int>(st->frame);
    if (s == 6 && g_scene.judge && g_scene.judge->visible && g_scene.judge->current_anim == 2) g_flow.judge_walked[a] = true;
    if (s == 6 && g_scene.judge && g_scene.judge->current_anim == 3 && g_flow.judge_stop[a] == 0)
        g_flow.judge_stop[a] = std::hypot(g_scene.judge->x - cam_landing_x, g_scene.judge->z - cam_landing_z);
    if (s == 6 && throw_core::g_judge.results_shown && g_scene.spr_standings >= 0) g_flow.standings_after[a] = true;
    if (s == 7) g_flow.reaction = true;
}

void observe_replay() {
    const int c = attempt_flow::viewer_record();
    if (c < 0) return;
    ++g_flow.viewer_frames;
    g_flow.last_cnt = c;
    const jabalina::jabalina_frame r = jabalina::read_frame(g_frame_buffer.data() + static_cast<size_t>(c) * 72);
    const complex2& a = *g_scene.athlete;
    const complex2* j = r.which == 0 ? jabalina::flying_javelin() : r.which == 2 ? jabalina::stuck_javelin() : jabalina::hand_javelin();
    const bool same = a.current_anim == r.anim && static_cast<int>(a.frame) == r.frame && a.x == r.x && a.z == r.z &&
                      j->visible && (r.which == 1 || (j->x == r.jav_x && j->y == r.jav_y)) && cam_script[0] == r.cam_x &&
                      cam_script[1] == r.cam_y && cam_script[2] == r.cam_z && g_camera_mode == r.camera;
    if (!same) g_flow.viewer_matches = false;
}

class JavelinFlow : public attempt_flow::AttemptFlow {
protected:
    void SetUp() override {
        EventFramework::SetUp();
        g_flow = flow_seen{};
        g_drive = driver{};
        start_competition(10, init_with_known_marks);
    }
    int run(int budget, void (*before)(), void (*after)()) {
        return attempt_flow::run_to_final(&g_flow.final_reached, budget, before, after);
    }
};

TEST_F(JavelinFlow, CompetitionThreeAttemptsThenItsReplay) {
    current_event = 10;
    team_sex = 0;
    const float saved_record = world_records_men[10];
    world_records_men[10] = 110.00f;
    ASSERT_LT(run(9000, drive_live, observe_live), 9000) << "the event waited for a frame that never came";
    world_records_men[10] = saved_record;
    ASSERT_TRUE(g_flow.final_reached);
    const team_record& me = MiVPartida.e[0];
    std::printf("marks %.2f %.2f %.2f shots %d\n", me.results[1], me.results[2], me.results[3], g_flow.shots_requested);
    // the cameras: 37 on the run-up, 31 from frame 105, 32 at the throw, 21 from 349
    EXPECT_EQ(g_flow.camera_at[100], 37);
    EXPECT_EQ(g_flow.camera_at[110], 31);
    EXPECT_EQ(g_flow.camera_at[280], 32);
    EXPECT_EQ(g_flow.camera_at[350], 21);
    // attempt 1: fair, the angle kept from the let-go to the throw at 275
    EXPECT_GT(me.results[1], 55.0f);
    EXPECT_LT(me.results[1], 110.0f);
    EXPECT_EQ(g_flow.throw_frame[1], jabalina::kThrowFrame + 1) << "seen once the frame has advanced";
    EXPECT_GT(g_flow.angle_at_throw[1], 0.6f);
    EXPECT_FLOAT_EQ(g_flow.angle_at_throw[1], g_flow.angle_after_let_go[1]);
    EXPECT_NEAR(g_flow.speed_at_throw[1], g_flow.power_at_throw[1] * 10 + 500, 1e-2);
    EXPECT_TRUE(g_flow.stuck[1]);
    EXPECT_TRUE(g_flow.quivered[1]);
    EXPECT_EQ(g_flow.quiver_frame_at_6[1], jabalina::kQuiverEnd);
    EXPECT_TRUE(g_flow.judge_walked[1]);
    EXPECT_GT(g_flow.judge_stop[1], 0.0f);
    EXPECT_LE(g_flow.judge_stop[1], jabalina::kJudgeStop + 6.0f);
    EXPECT_TRUE(g_flow.target_flying_at_300);
    EXPECT_GE(g_flow.min_clearance, -0.01f) << "the falling javelin never sinks below its grip floor";
    // attempt 2: never let go, a foul at half power; attempt 3: weak but fair
    EXPECT_EQ(me.results[2], 0.0f);
    EXPECT_NEAR(g_flow.speed_at_throw[2], g_flow.power_at_throw[2] * 0.5f * 10 + 300, 1e-2);
    EXPECT_GT(me.results[3], 0.0f);
    EXPECT_LT(me.results[3], me.results[1]);
    EXPECT_FALSE(g_flow.flying_before_throw);
    EXPECT_TRUE(g_flow.standings_after[1]);
    EXPECT_TRUE(g_flow.standings_after[2]);
    EXPECT_TRUE(g_flow.reaction);
    for (int s : {0, 2, 3, 4, 5, 6, 7}) EXPECT_TRUE(g_flow.states & (1 << s)) << s;

    // the leading attempt's replay, and only that one
    std::vector<uint8_t> f;
    int32_t count = 0;
    ASSERT_NO_FATAL_FAILURE(check_leading_replay("LANZAMIENTO DE JABALINA", me, 10, 300, 72, &f, &count));
    const jabalina::jabalina_frame last =
        jabalina::read_frame(f.data() + kReplayFramesOffset + static_cast<size_t>(count - 1) * 72);
    EXPECT_EQ(last.which, 2) << "the recording ends on the quivering javelin";
    EXPECT_EQ(last.jav_anim, -1);

    ASSERT_NO_FATAL_FAILURE(check_rows_by_place(g_flow.results_seen, g_flow.rows));
    EXPECT_EQ(g_flow.rows[0].competitor, 0);
    EXPECT_EQ(g_flow.rows[1].competitor, 1);  // 54.10
    EXPECT_EQ(g_flow.rows[2].competitor, 7);  // 54.00

    ASSERT_NO_FATAL_FAILURE(keep_shots("javelin", {"release.bmp", "flight.bmp", "judge.bmp", "standings.bmp"}));

    // the replay in the viewer: every frame shows its record, nothing is booked
    check_replay_in_viewer(
        g_flow, count,
        [] {
            g_flow = flow_seen{};
            g_drive = driver{};
        },
        observe_replay);
}

}  // namespace
