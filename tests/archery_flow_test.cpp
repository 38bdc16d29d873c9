// Archery played headless from pon_prueba in a competition of eight teams:
// a scripted player taps the run keys through the draw and holds the fire
// key to stop each marker at the gold. Three attempts of three arrows, the
// running totals, the standings, the reaction, the leading attempt's replay
// and the results screen; then that replay in the viewer. Frame budgets.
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
#include "events/attempts/archery.h"
#include "events/attempts/attempt_event.h"
#include "events/attempts/attempt_state.h"
#include "events/attempts/shooting.h"
#include "events/common/event_camera.h"
#include "events/common/event_launch.h"
#include "events/common/replay_file.h"
#include "frontend/generation.h"
#include "frontend/results_saltos.h"
#include "game/config.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/surface.h"

namespace {

constexpr int kEsc = 0x01, kF12 = 0x58, kRunA = 0x1E, kRunB = 0x1F, kFire = 0x20;

struct seen {
    bool final_reached = false;
    int states = 0;
    bool standings_after[4] = {};
    bool reaction = false;
    bool archer_shown_in_reaction = false;
    int cameras = 0;  // bits of 50, 51, 52
    int shots = 0;
    bool results_seen = false;
    res_row rows[8];
    int results_frames = 0;
    int viewer_frames = 0;
    int frame = 0;
    int ground_checks = 0;   // frames looked at in the first arrow's flight
    int ground_green = 0;    // of which the ground left of the archer was grass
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
    const int r = tiroarco::Inittiroarco();
    if (!replay_mode)
        for (int i = 1; i < 8; ++i)
            for (int k = 1; k <= 3; ++k) MiVPartida.e[i].results[k] = 5.0f * k;
    return r;
}

// Stops each marker where it lands within the gold on the next move.
bool fire_now() {
    const shooting::aim_state& a = shooting::g_aim;
    if (a.phase == 0) {
        const int next = a.direction == 0 ? a.x + a.step : a.x - a.step;
        return next >= 561 && next <= 567;
    }
    const int next = a.direction == 0 ? a.y + a.step : a.y - a.step;
    return next >= 400 && next <= 406 && a.vertical_ms + static_cast<int>(g_frame_delta) >= 500;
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
    if (s == 6 && g_attempt == 1 && tiroarco::g_arrow.hit && g_seen.shots == 0) {
        plat::input_on_key(kF12, true);
        ++g_seen.shots;
    }
    if ((s == 7 || s == 9) && g_seen.frame % 2 == 0) plat::input_on_key(kRunA, true);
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
    // Below the horizon on the left of the picture lies the range's grass
    // (drawn from inside the venue), not the page left from the loading
    // picture nor the sky dome.
    if (s == 6 && a == 1 && tiroarco::g_arrow.hit && g_seen.ground_checks < 8) {
        if (const plat::Surface* shown = plat::shown_picture()) {
            const uint16_t p = shown->row(350)[100];
            const int r = (p >> 11) << 3, g = ((p >> 5) & 63) << 2, b = (p & 31) << 3;
            ++g_seen.ground_checks;
            if (g > r + 20 && g > b + 20) ++g_seen.ground_green;
        }
    }
    g_seen.states |= 1 << s;
    if (s == 7 && g_scene.spr_standings >= 0) g_seen.standings_after[a] = true;
    if (s == 9) {
        g_seen.reaction = true;
        if (g_scene.athlete->visible) g_seen.archer_shown_in_reaction = true;
    }
    for (int k = 0; k < 3; ++k)
        if (g_camera_mode == 50 + k) g_seen.cameras |= 1 << k;
}

class ArcheryFlow : public event_test::EventFramework {
protected:
    void SetUp() override {
        EventFramework::SetUp();
        g_seen = seen{};
        event_inits[28] = init_with_low_marks;
        Arcade_Genera_Partida();
        participants = 8;
        std::snprintf(sys->screenshot_dir, sizeof sys->screenshot_dir, "%s", ".");
    }
};

TEST_F(ArcheryFlow, CompetitionNineArrowsAtTheGold) {
    game_mode = 0;
    event_mode = 1;
    current_event = 28;
    team_sex = 0;
    const int n = event_test::run_from_launch(final_init, 9000, drive, observe);
    ASSERT_LT(n, 9000) << "the event waited for a frame that never came";
    ASSERT_TRUE(g_seen.final_reached);
    const team_record& me = MiVPartida.e[0];
    EXPECT_EQ(me.results[1], 30.0f);
    EXPECT_EQ(me.results[2], 60.0f);
    EXPECT_EQ(me.results[3], 90.0f);
    EXPECT_TRUE(g_seen.standings_after[1]);
    EXPECT_TRUE(g_seen.standings_after[2]);
    EXPECT_TRUE(g_seen.reaction);
    EXPECT_FALSE(g_seen.archer_shown_in_reaction);
    EXPECT_EQ(g_seen.cameras, 7) << "cameras 50, 51 and 52";
    for (int s : {2, 3, 4, 5, 6, 9}) EXPECT_TRUE(g_seen.states & (1 << s)) << s;
    ASSERT_GT(g_seen.ground_checks, 0);
    EXPECT_EQ(g_seen.ground_green, g_seen.ground_checks) << "the range's floor is not drawn";
    const std::string log_text = log();
    EXPECT_NE(log_text.find("Flecha 3 intento 3: 10 puntos, total 30"), std::string::npos);

    // the results screen: the player first with 90
    ASSERT_TRUE(g_seen.results_seen);
    EXPECT_EQ(g_seen.rows[0].competitor, 0);
    EXPECT_STREQ(g_seen.rows[0].marks[2], "90");

    // the leading attempt's replay: event 28, "%d Puntos" in the title, 96-byte records
    const std::string file = user_dir + "/rep/rep00000.sav";
    const std::vector<uint8_t> f = testutil::read_host(file);
    ASSERT_GE(f.size(), kReplayFramesOffset);
    char title[53] = {};
    std::memcpy(title, f.data(), 52);
    EXPECT_NE(std::string(title).find("/30 Puntos"), std::string::npos) << title;
    int32_t event = 0, count = 0;
    std::memcpy(&event, f.data() + 52, 4);
    std::memcpy(&count, f.data() + 56, 4);
    EXPECT_EQ(event, 28);
    ASSERT_GT(count, 100);
    EXPECT_EQ(f.size(), kReplayFramesOffset + static_cast<size_t>(count) * 96);

    const std::filesystem::path out = std::filesystem::path(VELMORA_DATA_DIR).parent_path() / "test-output" / "archery";
    std::filesystem::create_directories(out);
    const std::string shot = user_dir + "/SHOOT0.BMP";
    if (std::filesystem::exists(shot))
        std::filesystem::copy_file(shot, out / "hit.bmp", std::filesystem::copy_options::overwrite_existing);
}

}  // namespace
