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
#include "shooting_flow.h"
#include "events/attempts/archery.h"
#include "events/attempts/attempt_event.h"
#include "events/attempts/attempt_state.h"
#include "events/attempts/shooting.h"
#include "events/common/event_camera.h"
#include "events/common/event_launch.h"
#include "events/common/radar.h"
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
    int states = 0;
    bool standings_after[4] = {};
    bool reaction = false;
    bool archer_shown_in_reaction = false;
    int cameras = 0;  // bits of 50, 51, 52
    int shots = 0;
    attempt_flow::screens_seen screens;  // the results screen's rows
    int viewer_frames = 0;
    int frame = 0;
    int ground_checks = 0;   // frames looked at in the first arrow's flight
    int ground_green = 0;    // of which the ground left of the archer was grass
};
seen g_seen;

// Stops each marker where it lands within the gold on the next move.
bool fire_now() {
    const int next = shooting_flow::next_marker();
    if (shooting::g_aim.phase == 0) return next >= 561 && next <= 567;
    return next >= 400 && next <= 406 && shooting_flow::fire_counts_next();
}

void drive() {
    ++g_seen.frame;
    if (!attempt_flow::keyboard_frame(g_seen.frame, g_seen.screens)) return;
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
    attempt_flow::watch_results(g_seen.screens);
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

class ArcheryFlow : public shooting_flow::ShootingFlow {
protected:
    void SetUp() override {
        ShootingFlow::SetUp();
        g_seen = seen{};
        start_competition(28, shooting_flow::init_with_low_marks<tiroarco::Inittiroarco>);
        event_test::shots_only_3d = false;  // the flow reads the range's floor off the page
    }
};

TEST_F(ArcheryFlow, CompetitionNineArrowsAtTheGold) {
    game_mode = 0;
    event_mode = 1;
    current_event = 28;
    team_sex = 0;
    bool reached = false;
    const int n = attempt_flow::run_to_final(&reached, 9000, drive, observe);
    ASSERT_LT(n, 9000) << "the event waited for a frame that never came";
    ASSERT_TRUE(reached);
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
    ASSERT_TRUE(g_seen.screens.results_seen);
    EXPECT_EQ(g_seen.screens.rows[0].competitor, 0);
    EXPECT_STREQ(g_seen.screens.rows[0].marks[2], "90");
    // the results screen's log line of the player's row, with the running totals
    EXPECT_NE(log_text.find(" 30 60 90"), std::string::npos);
    EXPECT_NE(log_text.find("Resultado 1: "), std::string::npos);

    // the leading attempt's replay: event 28, "%d Puntos" in the title, 96-byte records
    check_points_replay(28, "/30 Puntos", 96);
    keep_hit_shot("archery");
}

// The mouse setting in qualification, the first attempt: the left button
// pressed while the dial's needle is in the green draws the bow, the right
// button held stops each marker at the gold. Three arrows, 30 points; the
// run stops at the second attempt's draw.
void drive_mouse() {
    ++g_seen.frame;
    plat::input_reset();
    iControl = 0;
    if (g_screen_loop != attempt_loop || !g_live) return;
    const int s = g_attempt_state;
    if ((s == 3 || s == 4) && g_radar && g_radar->in_green_zone()) plat::input_on_mouse_button(0, true);
    if (s == 5 && fire_now()) plat::input_on_mouse_button(1, true);
    if (s == 7 && g_seen.frame % 2 == 0) plat::input_on_mouse_button(0, true);
}

TEST_F(ArcheryFlow, QualificationOnTheMouseFirstAttempt) {
    const int32_t control = iControl;
    game_mode = 0;
    event_mode = 0;
    current_event = 28;
    team_sex = 0;
    bool reached = false;
    const int n = attempt_flow::run_to_final(&reached, 4000, drive_mouse, [] {
        observe();
        if (g_screen_loop == attempt_loop && g_attempt == 2 && g_attempt_state == 3) g_quit = 1;
    });
    iControl = control;
    ASSERT_LT(n, 4000) << "the event waited for a frame that never came";
    EXPECT_EQ(g_attempt, 2);
    EXPECT_EQ(MiVPartida.e[0].results[1], 30.0f);
    EXPECT_NE(log().find("Flecha 3 intento 1: 10 puntos, total 30"), std::string::npos);
    if (g_screen_end == attempt_end) attempt_end();
    g_screen_end = nullptr;
    g_quit = 0;
}

}  // namespace
