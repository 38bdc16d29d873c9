// Precision shooting played headless from pon_prueba in a competition of
// eight teams: a scripted player taps the run keys through the one power
// phase of each attempt and holds the fire key to stop each marker at a
// chosen ring (10, 9, 8 in every attempt). Three attempts of three shots,
// the running totals, the holes left on the target's face, the standings,
// the reaction, the leading attempt's replay and the results screen; then
// that replay in the viewer. Frame budgets.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "datakit_util.h"
#include "engine/core/pump.h"
#include "engine/core/sys.h"
#include "engine/scene/complex2.h"
#include "event_fixture.h"
#include "shooting_flow.h"
#include "engine/render/renderer.h"
#include "engine/scene/bitmap3d.h"
#include "events/attempts/precision.h"
#include "events/attempts/attempt_event.h"
#include "events/attempts/attempt_state.h"
#include "events/attempts/shooting.h"
#include "events/common/event_camera.h"
#include "events/common/event_launch.h"
#include "events/common/replay_file.h"
#include "frontend/generation.h"
#include "frontend/results_saltos.h"
#include "game/config.h"
#include "platform/input.h"

namespace {

constexpr int kEsc = 0x01, kF12 = 0x58, kRunA = 0x1E, kRunB = 0x1F, kFire = 0x20;

struct seen {
    int states = 0;
    bool standings_after[4] = {};
    bool reaction = false;
    int cameras = 0;  // bits of 53, 54, 55
    bool smoke_seen = false;
    int face_before = -1, face_after = -1;  // the face's centre texel before and after the first hit
    int steps[3][3] = {};                   // the aim's step of every shot
    int shots = 0;
    attempt_flow::screens_seen screens;  // the results screen's rows
    int viewer_frames = 0;
    int frame = 0;
};
seen g_seen;

// The red channel (0..31) of the face texture's texel (x, y), -1 without it.
int face_red(int x, int y) {
    renderer* r = sys->get_renderer();
    int w = 0, h = 0;
    uint16_t* px = r ? r->lock_texture(tiroprecision::kFaceTexture, &w, &h) : nullptr;
    if (!px) return -1;
    const int v = x < w && y < h ? px[y * w + x] >> 11 : -1;
    r->unlock_texture(tiroprecision::kFaceTexture);
    return v;
}

// Stops the markers on the centre's column and, vertically, in ring 10, 9
// or 8 for shots 1, 2, 3 on the next move.
bool fire_now() {
    const int next = shooting_flow::next_marker();
    if (shooting::g_aim.phase == 0) return next >= 562 && next <= 566;
    static const int lo[3] = {401, 409, 414}, hi[3] = {405, 413, 418};
    const int k = tiroprecision::g_shot.shot < 0 || tiroprecision::g_shot.shot > 2 ? 0 : tiroprecision::g_shot.shot;
    return next >= lo[k] && next <= hi[k] && shooting_flow::fire_counts_next();
}

void drive() {
    ++g_seen.frame;
    if (!attempt_flow::keyboard_frame(g_seen.frame, g_seen.screens)) return;
    const int s = g_attempt_state;
    if ((s == 3 || s == 4) && g_seen.frame % 2 == 0) plat::input_on_key(g_seen.frame % 4 == 0 ? kRunA : kRunB, true);
    if (s == 5 && fire_now()) plat::input_on_key(kFire, true);
    if (s == 6 && g_attempt == 1 && g_seen.shots == 0 && tiroprecision::smoke() && tiroprecision::smoke()->visible) {
        plat::input_on_key(kF12, true);
        ++g_seen.shots;
    }
    // the key once the rifle is down (a key while it comes down would also end the reaction at once)
    if (((s == 7 && tiroprecision::g_shot.ended) || s == 9) && g_seen.frame % 2 == 0) plat::input_on_key(kRunA, true);
}

void observe() {
    attempt_flow::watch_results(g_seen.screens);
    if (g_screen_loop != attempt_loop || !g_scene.athlete) return;
    if (!g_live) {
        ++g_seen.viewer_frames;
        return;
    }
    const int a = g_attempt, s = g_attempt_state;
    if (a < 1 || a > 3) return;
    g_seen.states |= 1 << s;
    if (s == 7 && g_scene.spr_standings >= 0) g_seen.standings_after[a] = true;
    if (s == 9) g_seen.reaction = true;
    for (int k = 0; k < 3; ++k)
        if (g_camera_mode == 53 + k) g_seen.cameras |= 1 << k;
    if (s == 5) g_seen.steps[a - 1][tiroprecision::g_shot.shot] = shooting::g_aim.step;
    if (s == 6 && tiroprecision::smoke() && tiroprecision::smoke()->visible) g_seen.smoke_seen = true;
    // the texel in the middle of the first hole, before and after it is made
    const int hx = tiroprecision::g_shot.holes[0][0] + 4, hy = tiroprecision::g_shot.holes[0][1] - 6 + 4;
    if (a == 1 && s == 6 && tiroprecision::g_shot.shot == 0 && g_seen.face_before < 0) g_seen.face_before = face_red(hx, hy);
    if (a == 1 && s == 5 && tiroprecision::g_shot.shot == 1 && g_seen.face_after < 0) g_seen.face_after = face_red(hx, hy);
}

class PrecisionFlow : public shooting_flow::ShootingFlow {
protected:
    void SetUp() override {
        ShootingFlow::SetUp();
        g_seen = seen{};
        start_competition(30, shooting_flow::init_with_low_marks<tiroprecision::Inittiroprecision>);
    }
};

TEST_F(PrecisionFlow, CompetitionTenNineEightThreeTimes) {
    game_mode = 0;
    event_mode = 1;
    current_event = 30;
    team_sex = 0;
    bool reached = false;
    const int n = attempt_flow::run_to_final(&reached, 9000, drive, observe);
    ASSERT_LT(n, 9000) << "the event waited for a frame that never came";
    ASSERT_TRUE(reached);
    const team_record& me = MiVPartida.e[0];
    EXPECT_EQ(me.results[1], 27.0f);
    EXPECT_EQ(me.results[2], 54.0f);
    EXPECT_EQ(me.results[3], 81.0f);
    for (const auto& attempt : g_seen.steps) {
        EXPECT_GE(attempt[0], 1);
        EXPECT_EQ(attempt[1], attempt[0]) << "one power phase: the same step for the three shots";
        EXPECT_EQ(attempt[2], attempt[0]);
    }
    EXPECT_TRUE(g_seen.smoke_seen);
    EXPECT_GE(g_seen.face_before, 20) << "the gold before the first hit";
    EXPECT_GE(g_seen.face_after, 0);
    EXPECT_LT(g_seen.face_after, 12) << "the hole stays on the face";
    EXPECT_TRUE(g_seen.standings_after[1]);
    EXPECT_TRUE(g_seen.standings_after[2]);
    EXPECT_TRUE(g_seen.reaction);
    EXPECT_EQ(g_seen.cameras, 7) << "cameras 53, 54 and 55";
    for (int s : {2, 3, 4, 5, 6, 9}) EXPECT_TRUE(g_seen.states & (1 << s)) << s;
    const std::string log_text = log();
    EXPECT_NE(log_text.find("Disparo 3 intento 3: 8 puntos, total 27"), std::string::npos);

    // the results screen: the player first with 81
    ASSERT_TRUE(g_seen.screens.results_seen);
    EXPECT_EQ(g_seen.screens.rows[0].competitor, 0);
    EXPECT_STREQ(g_seen.screens.rows[0].marks[2], "81");

    // the leading attempt's replay: event 30, "%d Puntos" in the title, 68-byte records
    check_points_replay(30, "/27 Puntos", 68);
    keep_hit_shot("precision");
}

}  // namespace
