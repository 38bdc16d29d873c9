// The discus played headless from pon_prueba in a competition of eight
// teams: a scripted player taps the run keys through the turns and holds
// the angle key into the release window. Three attempts (a fair throw,
// one never let go, one let go early into the net), the standings, the
// reaction, the leading attempt's replay file, the results screen, then
// that replay in the viewer. Every run has a frame budget.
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
#include "events/attempts/discus.h"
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
const float k_cpu_marks[7] = {44.10f, 43.50f, 42.80f, 43.90f, 43.50f, 42.95f, 44.00f};

struct flow_seen : attempt_flow::screens_seen {
    bool shot_at_origin = false;     // a flying disc shown before any release
    bool net[4] = {};
    bool judge_walked[4] = {};
    bool standings_after[4] = {};
    bool reaction = false;
    int cameras = 0;                 // bits of 27..30, 43
    float growing_max[4] = {};       // the small scoreboard's text while flying
};
flow_seen g_flow;

struct driver {
    int frame = 0;
    int prev_attempt = 0;
    int angle_hold = 0;
    int taps = 0;
};
driver g_drive;

int init_with_known_marks() {
    attempt_flow::seed_cpu_marks(k_cpu_marks, 30.0f);
    return disco::InitDisco();
}

void drive_live() {
    ++g_drive.frame;
    if (!attempt_flow::keyboard_frame(g_drive.frame, g_flow)) return;
    if (g_attempt != g_drive.prev_attempt) {
        g_drive.prev_attempt = g_attempt;
        g_drive.angle_hold = 0;
        g_drive.taps = 0;
    }
    const int s = g_attempt_state;
    g_flow.states |= 1 << s;
    if (s == 3) {
        if (g_drive.frame % 4 < 2) {
            plat::input_on_key(g_drive.frame % 8 < 4 ? kRunA : kRunB, true);
            ++g_drive.taps;
        }
    }
    // attempt 1: the angle key held from the window's start, let go at the
    // window's frame 290 (facing the field); attempt 3: let go at once (the net)
    const int fr = static_cast<int>(g_scene.athlete->frame);
    if (s == 4 && g_attempt == 1 && fr < 290) plat::input_on_key(kAngle, true);
    if (s == 4 && g_attempt == 3 && fr < 271) plat::input_on_key(kAngle, true);
    if (g_attempt == 1 && s == 4 && fr == 289 && g_flow.shots_requested == 0) {
        plat::input_on_key(kF12, true);
        ++g_flow.shots_requested;
    }
    if (g_attempt == 1 && s == 5 && disco::g_bounce == 0 && disco::flying_disc()->y > 600 &&
        g_flow.shots_requested == 1) {
        plat::input_on_key(kF12, true);
        ++g_flow.shots_requested;
    }
    if (g_attempt == 1 && s == 6 && g_scene.judge && g_scene.judge->current_anim == 3 &&
        g_scene.judge->frame >= 20 && g_flow.shots_requested == 2) {
        plat::input_on_key(kF12, true);
        ++g_flow.shots_requested;
        return;
    }
    if (g_attempt == 1 && s == 6 && throw_core::g_judge.results_shown && g_flow.shots_requested == 3) {
        plat::input_on_key(kF12, true);
        ++g_flow.shots_requested;
        return;
    }
    // the attempt over: a key once the standings (or the reaction) are up
    if ((s == 6 && throw_core::g_judge.results_shown && throw_core::g_judge.timer > 3000) || s == 7)
        if (g_drive.frame % 2 == 0) plat::input_on_key(kRunA, true);
}

void observe_live() {
    attempt_flow::watch_results(g_flow);
    if (g_screen_loop != attempt_loop || !g_scene.athlete) return;
    const int a = g_attempt, s = g_attempt_state;
    if (a < 1 || a > 3) return;
    if (s <= 4 && disco::flying_disc() && disco::flying_disc()->visible) g_flow.shot_at_origin = true;
    if (s == 5 && disco::g_net) g_flow.net[a] = true;
    if (s == 6 && g_scene.judge && g_scene.judge->visible && g_scene.judge->current_anim == 2) g_flow.judge_walked[a] = true;
    if (s == 6 && throw_core::g_judge.results_shown && g_scene.spr_standings >= 0) g_flow.standings_after[a] = true;
    if (s == 7) g_flow.reaction = true;
    const int cams[5] = {25, 26, 21, 43, 43};
    for (int k = 0; k < 5; ++k)
        if (g_camera_mode == cams[k]) g_flow.cameras |= 1 << k;
    if (s == 5) g_flow.growing_max[a] = std::fmax(g_flow.growing_max[a], static_cast<float>(std::atof(attempt_text(a))));
}

void observe_replay() {
    const int c = attempt_flow::viewer_record();
    if (c < 0) return;
    ++g_flow.viewer_frames;
    g_flow.last_cnt = c;
    const disco::disco_frame r = disco::read_frame(g_frame_buffer.data() + static_cast<size_t>(c) * 60);
    const complex2& a = *g_scene.athlete;
    const complex2* disc = r.which == 1 ? disco::flying_disc() : disco::hand_disc();
    const bool same = a.current_anim == r.anim && a.frame == r.frame && a.x == r.x && a.z == r.z && disc->visible &&
                      (r.which == 0 || (disc->x == r.disc_x && disc->z == r.disc_z));
    if (!same) g_flow.viewer_matches = false;
}

class DiscusFlow : public attempt_flow::AttemptFlow {
protected:
    void SetUp() override {
        EventFramework::SetUp();
        g_flow = flow_seen{};
        g_drive = driver{};
        start_competition(11, init_with_known_marks);
    }
    int run(int budget, void (*before)(), void (*after)()) {
        return attempt_flow::run_to_final(&g_flow.final_reached, budget, before, after);
    }
};

TEST_F(DiscusFlow, CompetitionThreeAttemptsThenItsReplay) {
    game_mode = 0;
    event_mode = 1;
    current_event = 11;
    team_sex = 0;
    world_records_men[11] = 80.00f;
    ASSERT_LT(run(9000, drive_live, observe_live), 9000) << "the event waited for a frame that never came";
    ASSERT_TRUE(g_flow.final_reached);
    const team_record& me = MiVPartida.e[0];
    std::printf("marks %.2f %.2f %.2f shots %d\n", me.results[1], me.results[2], me.results[3], g_flow.shots_requested);
    // attempt 1: a fair throw, the judge walks out
    EXPECT_GT(me.results[1], 45.0f);
    EXPECT_LT(me.results[1], 80.0f);
    EXPECT_TRUE(g_flow.judge_walked[1]);
    // attempt 2: never let go, a foul; attempt 3: let go facing the net
    EXPECT_EQ(me.results[2], 0.0f);
    EXPECT_EQ(me.results[3], 0.0f);
    EXPECT_TRUE(g_flow.net[3]);
    EXPECT_FALSE(g_flow.net[1]);
    EXPECT_FALSE(g_flow.shot_at_origin);
    EXPECT_TRUE(g_flow.standings_after[1]);
    EXPECT_TRUE(g_flow.standings_after[2]);
    EXPECT_TRUE(g_flow.reaction);
    EXPECT_EQ(g_flow.cameras & 15, 15) << "cameras 25, 26, 21 and 43";
    for (int s : {0, 2, 3, 4, 5, 6, 7}) EXPECT_TRUE(g_flow.states & (1 << s)) << s;

    // the leading attempt's replay, and only that one
    std::vector<uint8_t> f;
    int32_t count = 0;
    ASSERT_NO_FATAL_FAILURE(check_leading_replay("LANZAMIENTO DE DISCO", me, 11, 400, 60, &f, &count));
    // the last record is the attempt's own: the disc lies at its landing
    const disco::disco_frame last = disco::read_frame(f.data() + kReplayFramesOffset + static_cast<size_t>(count - 1) * 60);
    EXPECT_EQ(last.which, 1);
    EXPECT_LE(last.disc_y, 12.0f);

    // the results screen: eight rows by place, the player first and green, NULO in attempt 2
    ASSERT_NO_FATAL_FAILURE(check_rows_by_place(g_flow.results_seen, g_flow.rows));
    EXPECT_EQ(g_flow.rows[0].competitor, 0);
    EXPECT_EQ(g_flow.rows[0].green, 1);
    EXPECT_STREQ(g_flow.rows[0].marks[1], "NULO");
    EXPECT_EQ(g_flow.rows[1].competitor, 1);  // 44.10
    EXPECT_EQ(g_flow.rows[2].competitor, 7);  // 44.00

    ASSERT_NO_FATAL_FAILURE(keep_shots("discus", {"release.bmp", "flight.bmp", "judge.bmp", "standings.bmp"}));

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
