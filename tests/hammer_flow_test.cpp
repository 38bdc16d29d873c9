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

constexpr int kEsc = 0x01, kF12 = 0x58, kRunA = 0x1E, kRunB = 0x1F, kAngle = 0x20;
// the computers' marks: below attempt 1's, two of them equal
const float k_cpu_marks[7] = {49.10f, 48.50f, 47.80f, 48.90f, 48.50f, 47.95f, 49.00f};

struct flow_seen {
    bool final_reached = false;
    int states = 0;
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
    int shots_requested = 0;
    bool results_seen = false;
    res_row rows[8];
    int results_frames = 0;
    int viewer_frames = 0;
    bool viewer_matches = true;
    int last_cnt = -1;
};
flow_seen g_flow;

struct driver {
    int frame = 0;
    int prev_attempt = 0;
    bool exit_armed = false;
    int exit_frame = 0;
};
driver g_drive;

int final_loop() { return 1; }
int final_init() {
    g_flow.final_reached = true;
    g_screen_loop = final_loop;
    g_screen_end = no_op;
    g_quit = 1;
    return 1;
}

int init_with_known_marks() {
    if (!replay_mode)
        for (int i = 1; i < 8; ++i)
            for (int k = 1; k <= 3; ++k) MiVPartida.e[i].results[k] = k == 2 ? k_cpu_marks[i - 1] : 30.0f;
    return martillo::Initmartillo();
}

void drive_live() {
    ++g_drive.frame;
    plat::input_reset();
    iControl = 1;
    cfg_keys_one[2] = kRunA;
    cfg_keys_one[3] = kRunB;
    cfg_keys_one[4] = kAngle;
    if (g_screen_loop == Loop_ResSaltos) {
        if (!g_screen_ready) return;
        ++g_flow.results_frames;
        if (g_flow.results_frames == 8) plat::input_on_key(0x1C, true);
        return;
    }
    const bool in_event = g_screen_loop == attempt_loop && g_scene.athlete;
    if (!in_event) {
        if (g_drive.frame % 4 == 0) plat::input_on_key(kEsc, true);  // the podium
        return;
    }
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
    if (g_screen_loop == Loop_ResSaltos) {
        g_flow.results_seen = true;
        std::memcpy(g_flow.rows, field_results_widgets().rows, sizeof g_flow.rows);
    }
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

int g_cnt_before = -1;
int g_pump_calls = 0;
bool release_pump() {
    plat::input_on_mouse_button(0, false);
    return ++g_pump_calls < 100;
}

// The viewer: the mouse on play (button 2), then exit (button 6).
void drive_replay() {
    ++g_drive.frame;
    plat::input_reset();
    g_cnt_before = g_screen_loop == attempt_loop && !g_live ? cnt_frame : -1;
    if (g_cnt_before < 0) return;
    if (g_drive.frame == 5) plat::input_on_mouse_motion(258 - 320, 0);
    if (g_drive.frame == 6) plat::input_on_mouse_button(0, true);
    if (g_viewer.playing && cnt_frame >= g_num_frames - 1 && !g_drive.exit_armed) {
        plat::input_on_mouse_motion(442 - 258, 0);
        g_drive.exit_armed = true;
        g_drive.exit_frame = g_drive.frame;
    }
    if (g_drive.exit_armed && g_drive.frame == g_drive.exit_frame + 1) plat::input_on_mouse_button(0, true);
}

void observe_replay() {
    if (g_cnt_before < 0 || g_screen_loop != attempt_loop) return;
    const int c = g_cnt_before;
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

class HammerFlow : public event_test::EventFramework {
protected:
    void SetUp() override {
        EventFramework::SetUp();
        g_flow = flow_seen{};
        g_drive = driver{};
        event_inits[12] = init_with_known_marks;
        Arcade_Genera_Partida();
        participants = 8;
        std::snprintf(sys->screenshot_dir, sizeof sys->screenshot_dir, "%s", ".");
    }
    int run(int budget, void (*before)(), void (*after)()) { return event_test::run_from_launch(final_init, budget, before, after); }
    std::string replay_file(int n) const {
        char name[32];
        std::snprintf(name, sizeof name, "/rep/rep%05d.sav", n);
        return user_dir + name;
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
    const std::vector<uint8_t> f = testutil::read_host(replay_file(0));
    ASSERT_GE(f.size(), kReplayFramesOffset);
    EXPECT_FALSE(std::filesystem::exists(replay_file(1)));
    char title[53] = {};
    std::memcpy(title, f.data(), 52);
    char expected[160];
    std::snprintf(expected, sizeof expected, "LANZAMIENTO DE MARTILLO/%s/%.2fm", me.name, static_cast<double>(me.results[1]));
    expected[51] = 0;
    EXPECT_STREQ(title, expected);
    int32_t event, count;
    std::memcpy(&event, f.data() + 52, 4);
    std::memcpy(&count, f.data() + 56, 4);
    EXPECT_EQ(event, 12);
    ASSERT_GT(count, 400);
    ASSERT_EQ(f.size(), kReplayFramesOffset + static_cast<size_t>(count) * 72);
    const martillo::martillo_frame last =
        martillo::read_frame(f.data() + kReplayFramesOffset + static_cast<size_t>(count - 1) * 72);
    EXPECT_EQ(last.which, 1);
    EXPECT_LE(last.hammer_y, martillo::kFloor + 0.01f);
    EXPECT_EQ(last.camera, 21) << "the judge's camera is stored as 21";

    // the results screen: eight rows by place, the player first
    ASSERT_TRUE(g_flow.results_seen);
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(g_flow.rows[i].used) << i;
        EXPECT_EQ(std::atoi(g_flow.rows[i].place), i + 1);
    }
    EXPECT_EQ(g_flow.rows[0].competitor, 0);
    EXPECT_EQ(g_flow.rows[1].competitor, 1);  // 49.10
    EXPECT_EQ(g_flow.rows[2].competitor, 7);  // 49.00

    const std::filesystem::path out = std::filesystem::path(VELMORA_DATA_DIR).parent_path() / "test-output" / "hammer";
    std::filesystem::create_directories(out);
    const char* names[4] = {"release.bmp", "flight.bmp", "judge.bmp", "standings.bmp"};
    for (int k = 0; k < 4; ++k) {
        const std::string shot = user_dir + "/SHOOT" + std::to_string(k) + ".BMP";
        ASSERT_TRUE(std::filesystem::exists(shot)) << shot;
        std::filesystem::copy_file(shot, out / names[k], std::filesystem::copy_options::overwrite_existing);
    }

    // the replay in the viewer: every frame shows its record, nothing is booked
    const competition_state before = MiVPartida;
    game_mode = 7;
    replay_mode = 1;
    replay_number = 0;
    g_flow = flow_seen{};
    g_drive = driver{};
    set_input_message_pump(release_pump);
    const int n = run(count + 400, drive_replay, observe_replay);
    set_input_message_pump(nullptr);
    EXPECT_LT(n, count + 400);
    EXPECT_TRUE(g_flow.final_reached);
    EXPECT_TRUE(g_flow.viewer_matches);
    EXPECT_EQ(g_flow.last_cnt, count - 1);
    EXPECT_EQ(std::memcmp(before.medals, MiVPartida.medals, sizeof before.medals), 0);
    EXPECT_FALSE(std::filesystem::exists(replay_file(1)));
    replay_mode = 0;
}

}  // namespace
