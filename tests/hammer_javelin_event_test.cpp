// The hammer and the javelin inside a loaded event: hostile replay
// records, M and Space, the javelin's two angle caps and its let-go at
// ANG_INIT, and the pad's let-go waiting for the stick to come up.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "engine/core/shell.h"
#include "engine/core/sys.h"
#include "engine/input/input.h"
#include "engine/scene/camera.h"
#include "engine/scene/complex2.h"
#include "event_fixture.h"
#include "loaded_attempt.h"
#include "events/attempts/attempt_event.h"
#include "events/attempts/attempt_state.h"
#include "events/attempts/hammer.h"
#include "events/attempts/javelin.h"
#include "events/attempts/throw_core.h"
#include "events/common/event_camera.h"
#include "events/common/event_launch.h"
#include "events/races/race_state.h"
#include "frontend/generation.h"
#include "game/config.h"
#include "game/game_state.h"
#include "platform/input.h"

namespace {

class HammerJavelinEvent : public loaded_attempt::LoadedAttempt {
protected:
    void TearDown() override {
        end_event();
        event_paused = 0;
        std::memset(g_keys, 0, sizeof g_keys);
        EventFramework::TearDown();
    }
    void load() {
        ASSERT_NO_FATAL_FAILURE(LoadedAttempt::load());
        ASSERT_EQ(g_event->event_id, GetParam());
    }
    bool hammer() const { return GetParam() == 12; }
    complex2* hand() const { return hammer() ? martillo::hand_hammer() : jabalina::hand_javelin(); }
    complex2* flying() const { return hammer() ? martillo::flying_hammer() : jabalina::flying_javelin(); }
};

// Records out of every range: which 9, animation 99, NaN, camera 900. The
// file holding one is refused, and applied anyway it shows the implement
// in the hand at finite places with the event's rest camera.
TEST_P(HammerJavelinEvent, AHostileRecordShowsTheImplementInHand) {
    ASSERT_NO_FATAL_FAILURE(load());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    uint8_t rec[72] = {};
    if (hammer()) {
        martillo::martillo_frame f{};
        f.anim = 99, f.frame = 30000, f.x = nan, f.z = nan, f.camera = 900;
        f.hammer_x = nan, f.hammer_y = nan, f.hammer_frame = nan, f.hammer_anim = 99, f.which = 9;
        f.cam_x = nan, f.landing_x = nan;
        martillo::write_frame(f, rec);
    } else {
        jabalina::jabalina_frame f{};
        f.anim = 99, f.frame = 30000, f.x = nan, f.z = nan, f.heading = nan, f.camera = 900;
        f.jav_x = nan, f.jav_y = nan, f.jav_frame = nan, f.jav_anim = 99, f.which = 9, f.cam_y = nan;
        jabalina::write_frame(f, rec);
    }
    EXPECT_FALSE(g_event->valid(rec, 0));
    g_event->apply(rec);
    const complex2& a = *g_scene.athlete;
    EXPECT_EQ(a.current_anim, 1);
    for (float v : {a.x, a.z, a.angle_y, a.frame, cam_script[0], cam_script[1], cam_landing_x}) EXPECT_TRUE(std::isfinite(v));
    EXPECT_LT(a.frame, a.frame_count());
    EXPECT_TRUE(hand()->visible);
    EXPECT_FALSE(flying()->visible);
    if (!hammer()) {
        EXPECT_FALSE(jabalina::stuck_javelin()->visible);
    }
    for (float v : {hand()->x, hand()->y, hand()->z, hand()->frame}) EXPECT_TRUE(std::isfinite(v));
    EXPECT_EQ(g_camera_mode, hammer() ? 25 : 31);
}

// M toggles the small scoreboard; Space freezes the attempt and the camera.
TEST_P(HammerJavelinEvent, MAndSpace) {
    ASSERT_NO_FATAL_FAILURE(load());
    const int before = small_scoreboard_on;
    plat::input_reset();
    plat::input_on_key(50, true);
    main_loop_iteration();
    plat::input_reset();
    EXPECT_NE(small_scoreboard_on, before);
    small_scoreboard_on = before;
    for (int k = 0; k < 30; ++k) main_loop_iteration();
    plat::input_on_key(0x39, true);
    main_loop_iteration();
    plat::input_reset();
    ASSERT_TRUE(event_paused);
    const float frame = g_scene.athlete->frame, cx = g_camera1->x, cz = g_camera1->z;
    const int state = g_attempt_state;
    for (int k = 0; k < 20; ++k) main_loop_iteration();
    EXPECT_EQ(g_scene.athlete->frame, frame);
    EXPECT_EQ(g_attempt_state, state);
    EXPECT_EQ(g_camera1->x, cx);
    EXPECT_EQ(g_camera1->z, cz);
    event_paused = 0;
}

// The hammer's clip on a loaded thrower: the head faces the -z net at the
// window's start, the field in its middle and past the +z side of the
// opening at its end; the in-hand hammer's handle follows the right hand.
class HammerClip : public HammerJavelinEvent {};

TEST_P(HammerClip, TheWindowAndTheHand) {
    ASSERT_NO_FATAL_FAILURE(load());
    complex2& a = *g_scene.athlete;
    complex2& h = *martillo::hand_hammer();
    a.set_anim(1, 0);
    h.set_anim(1, 0);
    const int head = a.get_subobj_index("CABEZA"), hand = a.get_subobj_index("MANOD");
    ASSERT_GE(head, 0);
    ASSERT_GE(hand, 0);
    EXPECT_GE(a.frame_count(), martillo::kThrowFrames);
    float ox, oz;
    for (int f = martillo::kPowerEnd; f <= martillo::kReleaseFrame; ++f) {
        const float d = a.get_subobj_heading(head, static_cast<float>(f), &ox, &oz);
        if (f <= 294) {
            EXPECT_LT(d, 1.0471f) << f;
            EXPECT_TRUE(throw_core::net_hit(401, d, martillo::kNetBeyond)) << f;
        }
        if (f >= 297 && f <= 345) {
            EXPECT_TRUE(throw_core::sector_fair(d, false)) << f;
        }
        if (f >= 348) {
            EXPECT_GT(d, 2.2689f) << f;
        }
    }
    h.set_position(a.x, a.y, a.z);
    h.set_rotation(0, a.angle_y, 0);
    for (int f = 0; f < martillo::kHandFrames; f += 7) {
        float hx, hy, hz, gx, gy, gz;
        a.get_subobj_world(hand, static_cast<float>(f), &hx, &hy, &hz);
        h.get_subobj_world(0, static_cast<float>(f), &gx, &gy, &gz);
        EXPECT_LT(std::sqrt((hx - gx) * (hx - gx) + (hy - gy) * (hy - gy) + (hz - gz) * (hz - gz)), 5.0f) << f;
    }
}

INSTANTIATE_TEST_SUITE_P(HammerJavelin, HammerJavelinEvent, ::testing::Values(12, 10),
                         [](const auto& i) { return std::string(i.param == 12 ? "hammer" : "javelin"); });
INSTANTIATE_TEST_SUITE_P(Hammer, HammerClip, ::testing::Values(12));

class ThrowInput : public event_test::EventFramework {
protected:
    void TearDown() override {
        std::memset(g_keys, 0, sizeof g_keys);
        if (g_input) g_input->controls = 0, g_input->joystick_present = 0, g_input->joy_down = 0;
        iControl = 1;
        use_teclado = 1;
        g_joy_angle = 0;
        EventFramework::TearDown();
    }
};

// The javelin's caps: 1.3090082 with the mouse (shows 75), 1.1781125 with
// the keyboard (67); a let-go still at ANG_INIT does nothing.
TEST_F(ThrowInput, TheJavelinsTwoCapsAndALetGoAtAngInit) {
    ASSERT_NE(g_input, nullptr);
    g_ini_ang_init = jabalina::kAngInit;
    g_ini_ang_velocidad = jabalina::kAngVelocidad;
    bTurno = 0;
    struct cap_case {
        int keyboard;
        float cap;
        const char* shows;
    } cases[] = {{0, 1.3090082f, "75"}, {1, 1.1781125f, "67"}};
    for (const cap_case& c : cases) {
        SCOPED_TRACE(c.keyboard);
        iControl = c.keyboard;
        use_teclado = c.keyboard;
        g_angulo = g_ini_ang_init;
        g_input->controls = 0;
        std::memset(g_keys, 0, sizeof g_keys);
        EXPECT_FALSE(throw_core::throw_release_input(jabalina::kMouseCap)) << "let go at ANG_INIT";
        for (int k = 0; k < 60; ++k) {
            if (c.keyboard)
                g_keys[cfg_keys_one[4]] = 1;
            else
                g_input->controls = CTL_CTRL;
            EXPECT_FALSE(throw_core::throw_release_input(jabalina::kMouseCap));
        }
        EXPECT_FLOAT_EQ(g_angulo, c.cap);
        EXPECT_STREQ(g_angle_text, c.shows);
        g_input->controls = 0;
        std::memset(g_keys, 0, sizeof g_keys);
        EXPECT_TRUE(throw_core::throw_release_input(jabalina::kMouseCap));
    }
}

// With the pad the let-go waits for the stick to come up.
TEST_F(ThrowInput, ThePadsLetGoWaitsForTheStick) {
    ASSERT_NE(g_input, nullptr);
    iControl = 1;
    use_teclado = 1;
    bTurno = 0;
    g_ini_ang_init = martillo::kAngInit;
    g_angulo = 0.5f;
    g_joy_angle = 0;
    g_input->joystick_present = 1;
    g_input->joy_down = 1;
    for (int k = 0; k < 5; ++k) EXPECT_FALSE(throw_core::throw_release_input()) << "the stick still down";
    EXPECT_EQ(g_joy_angle, 1);
    g_input->joy_down = 0;
    EXPECT_TRUE(throw_core::throw_release_input());
}

}  // namespace
