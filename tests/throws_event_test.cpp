// The throws inside a loaded event: hostile replay records, the keys of the
// throws' family, the implements' shadows, the discus clip's release window
// judged on a loaded athlete, the shot in the putter's hand, and player
// two's turn in split screen on each throw.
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
#include "events/attempts/hammer.h"
#include "events/attempts/javelin.h"
#include "events/attempts/shot_put.h"
#include "events/attempts/throw_core.h"
#include "events/common/event_launch.h"
#include "events/races/race_state.h"
#include "frontend/generation.h"
#include "game/config.h"
#include "game/game_state.h"
#include "platform/input.h"
#include "events/common/radar.h"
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

// The shot in the hand stands at the putter's place, unattached: its clips
// keep it on his right hand through the stance, the glide and the drive.
class ShotInHand : public loaded_attempt::LoadedAttempt {};

TEST_P(ShotInHand, TheShotFollowsTheHand) {
    ASSERT_NO_FATAL_FAILURE(load());
    complex2& a = *g_scene.athlete;
    complex2& s = *lpeso::hand_shot();
    const int hand = a.get_subobj_index("MANOD");
    ASSERT_GE(hand, 0);
    for (int anim = 1; anim <= 3; ++anim) {
        a.set_anim(anim, 0);
        s.set_anim(anim, 0);
        ASSERT_EQ(s.frame_count(), a.frame_count()) << "the shot's clip has the putter's length";
        for (int f = 0; f < a.frame_count(); f += 5) {
            float hx, hy, hz, sx, sy, sz;
            a.get_subobj_world(hand, static_cast<float>(f), &hx, &hy, &hz);
            s.get_subobj_world(0, static_cast<float>(f), &sx, &sy, &sz);
            EXPECT_LT(std::sqrt((hx - sx) * (hx - sx) + (hy - sy) * (hy - sy) + (hz - sz) * (hz - sz)), 5.0f)
                << "animation " << anim << " frame " << f;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ShotPut, ShotInHand, ::testing::Values(9));

// One attempt of a throw played from its launch, a row per way of playing:
// - split screen, player two's turn on the keyboard: he taps his own run
//   keys and lets go of his own angle key (player one's angle key, held all
//   along, changes nothing);
// - split screen, player two configured for the mouse: his turn plays on
//   the timed meter, the power on player one's first action key in the
//   green and the angle on player one's slot-3 key;
// - a qualification attempt with the mouse setting: the left button in the
//   green, the right one held for the angle.
// Each holds the angle 18 frames from the release phase's start and lets
// go: a fair release with power and an angle near 35 degrees; the
// qualification attempts run on to the landing and book a fair mark. The
// long waits of the wind-ups on the spot (the putter's stance, the
// hammer's winds) are skipped.
enum class play { p2_keys, p2_mouse, mouse };
struct run_case {
    int event;
    play how;
};
struct run_seen {
    int state4_frames = 0;
    bool released = false;
    int foul = -1, keyboard_mode = -1, control = -1;
    float power = 0, angle = 0;
};
run_seen g_run;
run_case g_run_case;

int released_flag(int event) {
    return event == 9 ? lpeso::g_released : event == 10 ? jabalina::g_released : event == 11 ? disco::g_released
                                                                                              : martillo::g_released;
}

// The wind-up on the spot moved on to `to`, the implement in the hand with it.
void skip_wind_up(int event, int to) {
    complex2* hand = event == 9 ? lpeso::hand_shot() : martillo::hand_hammer();
    complex2* shadow = event == 9 ? lpeso::hand_shadow() : martillo::hand_shadow();
    for (complex2* o : {g_scene.athlete, g_scene.twin, hand, shadow})
        if (o && o->current_anim == g_scene.athlete->current_anim) o->set_frame(static_cast<float>(to));
}

void drive_attempt() {
    plat::input_reset();
    if (g_screen_loop != attempt_loop || !g_scene.athlete) return;
    const int s = g_attempt_state, e = g_run_case.event;
    const play how = g_run_case.how;
    if (s == 2 && (e == 9 || e == 12) && g_scene.athlete->frame < 100) skip_wind_up(e, e == 9 ? 270 : 150);
    const bool green = g_radar && g_radar->in_green_zone();
    const bool angle = s == 4 && ++g_run.state4_frames <= 18;
    switch (how) {
    case play::p2_keys:
        plat::input_on_key(cfg_keys_one[4], true);
        if (s == 3 && g_frame_count % 4 < 2) plat::input_on_key(g_frame_count % 8 < 2 ? cfg_keys_two[2] : cfg_keys_two[3], true);
        if (angle) plat::input_on_key(cfg_keys_two[4], true);
        break;
    case play::p2_mouse:
        if (s == 3 && green) plat::input_on_key(cfg_keys_one[2], true);
        if (angle) plat::input_on_key(cfg_keys_one[3], true);
        break;
    case play::mouse:
        if (s == 3 && green) plat::input_on_mouse_button(0, true);
        if (angle) plat::input_on_mouse_button(1, true);
        break;
    }
}

void watch_release() {
    if (g_screen_loop != attempt_loop || g_attempt_state != 5 || g_run.foul >= 0) return;
    g_run.foul = g_foul;
    g_run.released = released_flag(g_run_case.event) != 0;
    g_run.power = g_fuerza;
    g_run.angle = g_angulo;
    g_run.keyboard_mode = use_teclado;
    g_run.control = iControl;
}

std::string run_name(const ::testing::TestParamInfo<run_case>& i) {
    const char* const names[] = {"shot_put", "javelin", "discus", "hammer"};
    const char* const hows[] = {"_player_two_keys", "_player_two_mouse", "_mouse_qualification"};
    return std::string(names[i.param.event - 9]) + hows[static_cast<int>(i.param.how)];
}

class ThrowAttempt : public event_test::EventFramework, public ::testing::WithParamInterface<run_case> {
protected:
    void TearDown() override {
        if (g_screen_end == attempt_end) attempt_end();
        g_screen_end = nullptr;
        split_mode = bTurno = 0;
        iControl = 1;
        EventFramework::TearDown();
    }
};

TEST_P(ThrowAttempt, AFairReleaseOnTheRightControls) {
    g_run_case = GetParam();
    g_run = run_seen{};
    const bool qualification = g_run_case.how == play::mouse;
    Arcade_Genera_Partida();
    participants = 8;
    current_event = g_run_case.event;
    event_mode = qualification ? 0 : 1;
    split_mode = qualification ? 0 : 1;
    bTurno = qualification ? 0 : 1;
    iControl = g_run_case.how == play::p2_keys ? 1 : 0;
    const int budget = qualification ? 900 : 500;
    const int n = event_test::run_from_launch(loaded_attempt::stub_return, budget, drive_attempt, watch_release, [qualification] {
        return qualification ? g_screen_loop == attempt_loop && g_attempt_state == 6 : g_run.foul >= 0;
    });
    EXPECT_LT(n, budget) << "the throw never left or never came down";
    EXPECT_EQ(g_run.foul, 0);
    EXPECT_TRUE(g_run.released);
    EXPECT_GT(g_run.power, 0.3f * g_ini_max_fuerza);
    EXPECT_GT(g_run.angle, 0.5f) << "the angle rose for 18 frames";
    EXPECT_LT(g_run.angle, 0.8f);
    EXPECT_EQ(g_run.keyboard_mode, g_run_case.how == play::p2_keys ? 1 : 0);
    EXPECT_EQ(g_run.control, qualification ? 0 : 1) << "player two's turn plays on the keys";
    if (qualification) {
        const float mark = MiVPartida.e[0].results[1];
        std::printf("%s mark %.2f\n", run_name({g_run_case, 0}).c_str(), static_cast<double>(mark));
        EXPECT_GT(mark, 30.0f);
        EXPECT_LT(mark, 100.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Throws, ThrowAttempt,
                         ::testing::Values(run_case{11, play::p2_keys}, run_case{10, play::p2_keys},
                                           run_case{9, play::p2_mouse}, run_case{12, play::mouse},
                                           run_case{10, play::mouse}),
                         run_name);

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
