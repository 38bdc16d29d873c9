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
    bool final_reached = false;
    int states = 0;
    bool standings_after[4] = {};
    bool reaction = false;
    int cameras = 0;  // bits of 53, 54, 55
    bool smoke_seen = false;
    int face_before = -1, face_after = -1;  // the face's centre texel before and after the first hit
    int steps[3][3] = {};                   // the aim's step of every shot
    int shots = 0;
    bool results_seen = false;
    res_row rows[8];
    int results_frames = 0;
    int viewer_frames = 0;
    int frame = 0;
};
seen g_seen;

int final_loop() { return 1; }
int final_init() {
    g_seen.final_reached = true;
    g_screen_loop = final_loop;
    g_screen_end = no_op;
    g_quit = 1;
    return 1;
}

int init_with_low_marks() {
    const int r = tiroprecision::Inittiroprecision();
    if (!replay_mode)
        for (int i = 1; i < 8; ++i)
            for (int k = 1; k <= 3; ++k) MiVPartida.e[i].results[k] = 5.0f * k;
    return r;
}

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
    const shooting::aim_state& a = shooting::g_aim;
    if (a.phase == 0) {
        const int next = a.direction == 0 ? a.x + a.step : a.x - a.step;
        return next >= 562 && next <= 566;
    }
    static const int lo[3] = {401, 409, 414}, hi[3] = {405, 413, 418};
    const int k = tiroprecision::g_shot.shot < 0 || tiroprecision::g_shot.shot > 2 ? 0 : tiroprecision::g_shot.shot;
    const int next = a.direction == 0 ? a.y + a.step : a.y - a.step;
    return next >= lo[k] && next <= hi[k] && a.vertical_ms + static_cast<int>(g_frame_delta) >= 500;
}

void drive() {
    ++g_seen.frame;
    plat::input_reset();
    iControl = 1;
    cfg_keys_one[2] = kRunA;
    cfg_keys_one[3] = kRunB;
    cfg_keys_one[4] = kFire;
    if (g_screen_loop == Loop_ResSaltos) {
        if (!g_screen_ready) return;
        if (++g_seen.results_frames == 8) plat::input_on_key(0x1C, true);
        return;
    }
    if (g_screen_loop != attempt_loop || !g_scene.athlete) {
        if (g_seen.frame % 4 == 0) plat::input_on_key(kEsc, true);  // the podium
        return;
    }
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
    if (g_screen_loop == Loop_ResSaltos) {
        g_seen.results_seen = true;
        std::memcpy(g_seen.rows, field_results_widgets().rows, sizeof g_seen.rows);
    }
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

class PrecisionFlow : public event_test::EventFramework {
protected:
    void SetUp() override {
        EventFramework::SetUp();
        g_seen = seen{};
        event_inits[30] = init_with_low_marks;
        Arcade_Genera_Partida();
        participants = 8;
        std::snprintf(sys->screenshot_dir, sizeof sys->screenshot_dir, "%s", ".");
    }
};

TEST_F(PrecisionFlow, CompetitionTenNineEightThreeTimes) {
    game_mode = 0;
    event_mode = 1;
    current_event = 30;
    team_sex = 0;
    const int n = event_test::run_from_launch(final_init, 9000, drive, observe);
    ASSERT_LT(n, 9000) << "the event waited for a frame that never came";
    ASSERT_TRUE(g_seen.final_reached);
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
    ASSERT_TRUE(g_seen.results_seen);
    EXPECT_EQ(g_seen.rows[0].competitor, 0);
    EXPECT_STREQ(g_seen.rows[0].marks[2], "81");

    // the leading attempt's replay: event 30, "%d Puntos" in the title, 68-byte records
    const std::string file = user_dir + "/rep/rep00000.sav";
    const std::vector<uint8_t> f = testutil::read_host(file);
    ASSERT_GE(f.size(), kReplayFramesOffset);
    char title[53] = {};
    std::memcpy(title, f.data(), 52);
    EXPECT_NE(std::string(title).find("/27 Puntos"), std::string::npos) << title;
    int32_t event = 0, count = 0;
    std::memcpy(&event, f.data() + 52, 4);
    std::memcpy(&count, f.data() + 56, 4);
    EXPECT_EQ(event, 30);
    ASSERT_GT(count, 100);
    EXPECT_EQ(f.size(), kReplayFramesOffset + static_cast<size_t>(count) * 68);

    const std::filesystem::path out = std::filesystem::path(VELMORA_DATA_DIR).parent_path() / "test-output" / "precision";
    std::filesystem::create_directories(out);
    const std::string shot = user_dir + "/SHOOT0.BMP";
    if (std::filesystem::exists(shot))
        std::filesystem::copy_file(shot, out / "hit.bmp", std::filesystem::copy_options::overwrite_existing);
}

}  // namespace
