// The throws inside a loaded event: hostile replay records, the keys of the
// throws' family, the implements' shadows, and the discus clip's release
// window judged on a loaded athlete.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "engine/core/shell.h"
#include "engine/core/sys.h"
#include "engine/input/input.h"
#include "engine/scene/complex2.h"
#include "event_fixture.h"
#include "loaded_attempt.h"
#include "events/attempts/attempt_event.h"
#include "events/attempts/attempt_state.h"
#include "events/attempts/discus.h"
#include "events/attempts/shot_put.h"
#include "events/attempts/throw_core.h"
#include "events/common/event_launch.h"
#include "events/races/race_state.h"
#include "frontend/generation.h"
#include "game/config.h"
#include "game/game_state.h"
#include "platform/input.h"
#include "events/common/tutorial.h"

namespace {

class ThrowEvent : public loaded_attempt::LoadedAttempt {
protected:
    bool shot_put() const { return GetParam() == 9; }
    complex2* hand() const { return shot_put() ? lpeso::hand_shot() : disco::hand_disc(); }
    complex2* flying() const { return shot_put() ? lpeso::flying_shot() : disco::flying_disc(); }
};

// A record of a file whose fields are out of every range shows the in-hand
// implement at finite places with the event's rest camera.
TEST_P(ThrowEvent, AHostileRecordShowsTheImplementInHandAtFinitePlaces) {
    ASSERT_NO_FATAL_FAILURE(load());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    uint8_t rec[60] = {};
    if (shot_put()) {
        lpeso::lpeso_frame f{};
        f.anim = 99, f.frame = 30000, f.x = nan, f.z = nan, f.heading = nan;
        f.camera = 900, f.shot_x = nan, f.shot_y = nan, f.shot_z = nan, f.shot_frame = nan, f.shot_anim = 99, f.which = 7;
        lpeso::write_frame(f, rec);
    } else {
        disco::disco_frame f{};
        f.anim = 99, f.frame = nan, f.x = nan, f.z = nan, f.camera = 900;
        f.disc_x = nan, f.disc_y = nan, f.disc_rx = nan, f.disc_anim = 99, f.which = 7;
        disco::write_frame(f, rec);
    }
    EXPECT_FALSE(g_event->valid(rec, 0)) << "a file holding it is refused";
    g_event->apply(rec);  // and applied anyway, nothing breaks
    const complex2& a = *g_scene.athlete;
    EXPECT_EQ(a.current_anim, 1);
    for (float v : {a.x, a.z, a.angle_y, a.frame}) EXPECT_TRUE(std::isfinite(v));
    EXPECT_LT(a.frame, a.frame_count());
    EXPECT_TRUE(hand()->visible);
    EXPECT_FALSE(flying()->visible);
    for (float v : {hand()->x, hand()->y, hand()->z, hand()->frame}) EXPECT_TRUE(std::isfinite(v));
    EXPECT_EQ(g_camera_mode, shot_put() ? 27 : 25);
}

// M toggles the small scoreboard in the shot put only; F11 gives the free
// camera and its log; the viewer's camera button cycles nothing.
TEST_P(ThrowEvent, TheFamilysKeys) {
    ASSERT_NO_FATAL_FAILURE(load());
    const int before = small_scoreboard_on;
    plat::input_reset();
    plat::input_on_key(50, true);
    main_loop_iteration();
    plat::input_reset();
    EXPECT_EQ(small_scoreboard_on != before, shot_put());
    main_loop_iteration();
    plat::input_on_key(0x57, true);
    main_loop_iteration();
    plat::input_reset();
    EXPECT_EQ(g_camera_mode, 64);
    EXPECT_TRUE(logged("posiciones camara:"));
    attempt_enter_viewer();
    EXPECT_EQ(g_viewer.hooks.camera_mode, nullptr);
}

// With shadows off no implement shadow shows, in the hand or flying; the
// flying implement waits hidden for the first throw.
TEST_P(ThrowEvent, ShadowsOffShowNoImplementShadow) {
    ASSERT_NO_FATAL_FAILURE(load());
    EXPECT_FALSE(flying()->visible) << "nothing stands at the origin before the throw";
    cfg_shadows = 0;
    attempt_setup();
    complex2* hand_shadow = shot_put() ? lpeso::hand_shadow() : disco::hand_shadow();
    complex2* flying_shadow = shot_put() ? lpeso::flying_shadow() : disco::flying_shadow();
    ASSERT_NE(hand_shadow, nullptr);
    ASSERT_NE(flying_shadow, nullptr);
    EXPECT_TRUE(hand()->visible);
    EXPECT_FALSE(hand_shadow->visible);
    EXPECT_FALSE(flying_shadow->visible);
    EXPECT_FALSE(g_scene.twin->visible);
    cfg_shadows = 1;
}

INSTANTIATE_TEST_SUITE_P(Throws, ThrowEvent, ::testing::Values(9, 11), [](const auto& i) {
    return std::string(i.param == 9 ? "shot_put" : "discus");
});

// The discus clip on a loaded athlete: the head faces the net at the
// window's start and the field from about frame 275 to the release frame.
class DiscusClip : public event_test::EventFramework {};

TEST_F(DiscusClip, TheHeadFacesTheFieldInTheReleaseWindow) {
    Arcade_Genera_Partida();
    current_event = 11;
    ASSERT_LT(event_test::run_from_launch(loaded_attempt::stub_return, 50, {}, {}, [] { return g_screen_loop == attempt_loop; }), 50);
    complex2& a = *g_scene.athlete;
    a.set_anim(1, 0);
    const int head = a.get_subobj_index("CABEZA");
    ASSERT_GE(head, 0);
    ASSERT_GE(a.get_subobj_index("MANOD"), 0);
    EXPECT_GE(a.frame_count(), disco::kThrowFrames);
    float ox, oz;
    for (int f = disco::kTurnsEnd; f < disco::kTurnsEnd + 4; ++f) {
        const float h = a.get_subobj_heading(head, static_cast<float>(f), &ox, &oz);
        EXPECT_FALSE(throw_core::sector_fair(h, false)) << f;
        EXPECT_TRUE(throw_core::net_hit(451, h, 450)) << f;
    }
    for (int f = 276; f <= disco::kReleaseFrame; ++f) {
        const float h = a.get_subobj_heading(head, static_cast<float>(f), &ox, &oz);
        EXPECT_TRUE(throw_core::sector_fair(h, false)) << f;
        EXPECT_TRUE(throw_core::sector_fair(h, true)) << f;
    }
    EXPECT_NEAR(a.get_subobj_heading(head, 290, &ox, &oz), 1.5708f, 0.02f);
    EXPECT_GT(g_ini_ang_init, 0.0f);
    attempt_end();
    g_screen_end = nullptr;
}

}  // namespace

namespace {

bool g_back = false;
int back_loop() { return 1; }
int back_init() {
    g_back = true;
    g_screen_loop = back_loop;
    g_screen_end = no_op;
    g_quit = 1;
    return 1;
}

struct demo_seen {
    int attempts_seen = 0;
    int first_attempt = 0;
    bool released = false, foul = false, rested = false, standings = false, human_pictures = false;
    float power = 0, angle = 0;
    int frames_after_rest = 0;
};
demo_seen g_demo;

// The tutorial's demonstration of the discus: the computer throws once, as
// attempt 3, fair at the release frame with its own power and angle; no
// standings, markers or HUD pictures; a key after the disc rests ends it.
class DiscusDemonstration : public event_test::EventFramework {};

TEST_F(DiscusDemonstration, OneComputerAttemptNumberedThreeThenBack) {
    Arcade_Genera_Partida();
    current_event = 11;
    game_mode = 4;  // the tutorial's: the event goes straight back
    tutorial_mode = 1;
    g_demo = demo_seen{};
    g_back = false;
    const int n = event_test::run_from_launch(
        back_init, 3000,
        [] {
            plat::input_reset();
            if (g_screen_loop != attempt_loop || !g_scene.athlete) return;
            if (g_demo.rested && ++g_demo.frames_after_rest > 200 && g_frame_count % 2) plat::input_on_key(cfg_keys_one[2], true);
        },
        [] {
            if (g_screen_loop != attempt_loop || !g_scene.athlete) return;
            if (!g_demo.first_attempt) g_demo.first_attempt = g_attempt;
            if (g_attempt_state == 5 && !g_demo.released) {
                g_demo.released = true;
                g_demo.foul = g_foul != 0;
                g_demo.power = g_fuerza;
                g_demo.angle = g_angulo;
            }
            if (g_attempt_state == 6) g_demo.rested = true;
            auto shown = [](int s) { return s >= 0 && (sys->sprites[s].state & 3) == 3; };
            if (shown(g_scene.spr_standings)) g_demo.standings = true;
            if (shown(g_scene.spr_power) || shown(g_scene.spr_marker[0]) || shown(g_scene.spr_flag))
                g_demo.human_pictures = true;
        });
    EXPECT_LT(n, 3000);
    EXPECT_TRUE(g_back) << "the key after the rest goes straight back";
    EXPECT_EQ(g_demo.first_attempt, 3);
    EXPECT_TRUE(g_demo.released);
    EXPECT_FALSE(g_demo.foul) << "the computer's throw is judged by its direction";
    EXPECT_NEAR(g_demo.angle, g_cpu_angulo, 1e-5);
    EXPECT_GT(g_demo.angle, 0.1f);
    EXPECT_NEAR(g_demo.power, g_cpu_fuerza, 1e-3);
    EXPECT_TRUE(g_demo.rested);
    EXPECT_FALSE(g_demo.standings);
    EXPECT_FALSE(g_demo.human_pictures);
    EXPECT_GT(tutorial_text_count, 0);
    EXPECT_EQ(tutorial_mode, 0);
    tutorial_mode = 0;
    g_cpu_plays = 0;
}

}  // namespace
