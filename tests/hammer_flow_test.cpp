// The hammer played headless from pon_prueba in a competition of eight
// teams: a scripted player taps the run keys through the turns and holds
// the angle key into the release window. Three attempts (a fair throw, one
// never let go and forced into the net, one let go early into the other
// side of the net), the standings, the reaction, the leading attempt's
// replay file, the results screen, then that replay in the viewer. Every
// run has a frame budget.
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
#include "events/attempts/hammer.h"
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
const float k_cpu_marks[7] = {49.10f, 48.50f, 47.80f, 48.90f, 48.50f, 47.95f, 49.00f};

struct flow_seen : attempt_flow::screens_seen {
    bool flying_before_release = false;
    bool net[4] = {};
    float net_z[4] = {};             // where the hammer hit the net (z - circle z)
    bool judge_walked[4] = {};
    float judge_stop[4] = {};        // the judge's distance to the landing as he measures
    bool mark_at_judge_29 = false;
    bool standings_after[4] = {};
    bool reaction = false;
    int cameras = 0;                 // bits of 25, 26, 21, 43
    bool recording_after_10 = false; // still recording past the landing clip's frame 10
    float speed_at_release[4] = {};
    float power_at_release[4] = {};
};
flow_seen g_flow;

struct driver {
    int frame = 0;
    int prev_attempt = 0;
};
driver g_drive;

int init_with_known_marks() {
    attempt_flow::seed_cpu_marks(k_cpu_marks, 30.0f);
    return martillo::Initmartillo();
}

void drive_live() {
    ++g_drive.frame;
    if (!attempt_flow::keyboard_frame(g_drive.frame, g_flow)) return;
    const int s = g_attempt_state;
    g_flow.states |= 1 << s;
    if (s == 3 && g_drive.frame % 4 < 2) plat::input_on_key(g_drive.frame % 8 < 4 ? kRunA : kRunB, true);
    // attempt 1: the angle key held from frame 303, let go at 320 (facing the
    // field, about 40 degrees); attempt 3: let go at 291 (facing the -z net)
    const int fr = static_cast<int>(g_scene.athlete->frame);
    if (s == 4 && g_attempt == 1 && fr >= 303 && fr < 320) plat::input_on_key(kAngle, true);
    if (s == 4 && g_attempt == 3 && fr < 291) plat::input_on_key(kAngle, true);
    if (g_attempt == 1 && s == 4 && fr == 315 && g_flow.shots_requested == 0) {
        plat::input_on_key(kF12, true);
        ++g_flow.shots_requested;
    }
    if (g_attempt == 1 && s == 5 && martillo::flying_hammer()->y > 500 && g_flow.shots_requested == 1) {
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
    complex2* f = martillo::flying_hammer();
    if (s <= 4 && f->visible) g_flow.flying_before_release = true;
    if (s == 5 && g_flow.speed_at_release[a] == 0) {
        g_flow.speed_at_release[a] = martillo::g_speed;
        g_flow.power_at_release[a] = g_fuerza;
    }
    if (s == 5 && martillo::g_net && !g_flow.net[a]) {
        g_flow.net[a] = true;
        g_flow.net_z[a] = f->z - martillo::kCircleZ;
    }
    if (s == 6 && g_scene.judge && g_scene.judge->visible && g_scene.judge->current_anim == 2) g_flow.judge_walked[a] = true;
    if (s == 6 && g_scene.judge && g_scene.judge->current_anim == 3 && g_flow.judge_stop[a] == 0)
        g_flow.judge_stop[a] = std::hypot(g_scene.judge->x - cam_landing_x, g_scene.judge->z - cam_landing_z);
    if (s == 6 && a == 1 && g_scene.judge && g_scene.judge->current_anim == 3 && static_cast<int>(g_scene.judge->frame) == 29 &&
        std::atof(attempt_text(1)) > 40)
        g_flow.mark_at_judge_29 = true;
    if ((s == 6 || s == 7) && martillo::g_landed && f->current_anim == 1 && f->frame > 11 && g_recording)
        g_flow.recording_after_10 = true;
    if (s == 6 && throw_core::g_judge.results_shown && g_scene.spr_standings >= 0) g_flow.standings_after[a] = true;
    if (s == 7) g_flow.reaction = true;
    const int cams[4] = {25, 26, 21, 43};
    for (int k = 0; k < 4; ++k)
        if (g_camera_mode == cams[k]) g_flow.cameras |= 1 << k;
}

void observe_replay() {
    const int c = attempt_flow::viewer_record();
    if (c < 0) return;
    ++g_flow.viewer_frames;
    g_flow.last_cnt = c;
    const martillo::martillo_frame r = martillo::read_frame(g_frame_buffer.data() + static_cast<size_t>(c) * 72);
    const complex2& a = *g_scene.athlete;
    const complex2* h = r.which == 1 ? martillo::flying_hammer() : martillo::hand_hammer();
    const bool same = a.current_anim == r.anim && static_cast<int>(a.frame) == r.frame && a.x == r.x && a.z == r.z &&
                      h->visible && h->x == r.hammer_x && h->z == r.hammer_z && cam_landing_x == r.landing_x &&
                      cam_script[0] == r.cam_x && g_camera_mode == r.camera;
    if (!same) g_flow.viewer_matches = false;
}

class HammerFlow : public attempt_flow::AttemptFlow {
protected:
    void SetUp() override {
        EventFramework::SetUp();
        g_flow = flow_seen{};
        g_drive = driver{};
        start_competition(12, init_with_known_marks);
    }
    int run(int budget, void (*before)(), void (*after)()) {
        return attempt_flow::run_to_final(&g_flow.final_reached, budget, before, after);
    }
};

TEST_F(HammerFlow, CompetitionThreeAttemptsThenItsReplay) {
    current_event = 12;
    team_sex = 0;
    const float saved_record = world_records_men[12];
    world_records_men[12] = 95.00f;
    ASSERT_LT(run(9000, drive_live, observe_live), 9000) << "the event waited for a frame that never came";
    world_records_men[12] = saved_record;
    ASSERT_TRUE(g_flow.final_reached);
    const team_record& me = MiVPartida.e[0];
    std::printf("marks %.2f %.2f %.2f shots %d\n", me.results[1], me.results[2], me.results[3], g_flow.shots_requested);
    // attempt 1: fair, the judge walks out and stops within his distance
    EXPECT_GT(me.results[1], 50.0f);
    EXPECT_LT(me.results[1], 95.0f);
    EXPECT_TRUE(g_flow.judge_walked[1]);
    EXPECT_GT(g_flow.judge_stop[1], 0.0f);
    EXPECT_LE(g_flow.judge_stop[1], martillo::kJudgeStop + 6.0f);
    EXPECT_TRUE(g_flow.mark_at_judge_29);
    EXPECT_TRUE(logged("ivelocidad es:"));
    EXPECT_FALSE(g_flow.net[1]);
    // attempt 2: never let go, forced at the window's end at half power into the +z net
    EXPECT_EQ(me.results[2], 0.0f);
    EXPECT_TRUE(g_flow.net[2]);
    EXPECT_GT(g_flow.net_z[2], 0.0f);
    EXPECT_NEAR(g_flow.speed_at_release[2], g_flow.power_at_release[2] * 0.5f * 10 + 300, 1e-2);
    // attempt 3: let go early, the -z side of the net
    EXPECT_EQ(me.results[3], 0.0f);
    EXPECT_TRUE(g_flow.net[3]);
    EXPECT_LT(g_flow.net_z[3], 0.0f);
    EXPECT_FALSE(g_flow.flying_before_release);
    EXPECT_FALSE(g_flow.recording_after_10) << "the recorder stops at the landing clip's frame 10";
    EXPECT_TRUE(g_flow.standings_after[1]);
    EXPECT_TRUE(g_flow.standings_after[2]);
    EXPECT_TRUE(g_flow.reaction);
    EXPECT_EQ(g_flow.cameras, 15) << "cameras 25, 26, 21 and 43";
    for (int s : {0, 2, 3, 4, 5, 6, 7}) EXPECT_TRUE(g_flow.states & (1 << s)) << s;

    // the leading attempt's replay, and only that one
    std::vector<uint8_t> f;
    int32_t count = 0;
    ASSERT_NO_FATAL_FAILURE(check_leading_replay("LANZAMIENTO DE MARTILLO", me, 12, 400, 72, &f, &count));
    const martillo::martillo_frame last =
        martillo::read_frame(f.data() + kReplayFramesOffset + static_cast<size_t>(count - 1) * 72);
    EXPECT_EQ(last.which, 1);
    EXPECT_LE(last.hammer_y, martillo::kFloor + 0.01f);
    EXPECT_EQ(last.camera, 21) << "the judge's camera is stored as 21";

    // the results screen: eight rows by place, the player first
    ASSERT_NO_FATAL_FAILURE(check_rows_by_place(g_flow.results_seen, g_flow.rows));
    EXPECT_EQ(g_flow.rows[0].competitor, 0);
    EXPECT_EQ(g_flow.rows[1].competitor, 1);  // 49.10
    EXPECT_EQ(g_flow.rows[2].competitor, 7);  // 49.00

    ASSERT_NO_FATAL_FAILURE(keep_shots("hammer", {"release.bmp", "flight.bmp", "judge.bmp", "standings.bmp"}));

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
