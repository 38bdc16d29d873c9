// The jumps inside a loaded event: the viewer's camera and leave buttons of
// the runway and bar events, hostile replay records of the pole vault, player
// two's turn of the vault in split screen, and the countries' tuning.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/files/inifile.h"
#include "engine/core/shell.h"
#include "engine/scene/complex2.h"
#include "event_fixture.h"
#include "events/attempts/attempt_event.h"
#include "events/attempts/attempt_state.h"
#include "events/attempts/bar_jumps.h"
#include "events/attempts/pole_vault.h"
#include "events/common/event_camera.h"
#include "events/common/event_launch.h"
#include "events/common/replay_viewer.h"
#include "frontend/generation.h"
#include "events/common/effort.h"
#include "game/archives.h"
#include "game/competition.h"
#include "game/game_state.h"
#include "platform/input.h"
#include "tools/mkdata/high_jump.h"
#include "tools/mkdata/long_jump.h"
#include "tools/mkdata/pole_vault.h"
#include "tools/mkdata/triple_jump.h"

namespace {

// Loads real events through the launch path and then steps in by hand: it calls the viewer's
// hooks, feeds replay records to the event, or presses keys frame by frame. The fixture builds the
// game, runs the launch until the attempt loop is current, and ends the event afterwards. Nearly
// everything checked is global state, so values a test changes have to be put back before the next
// event loads. The last test reads tuning files and needs no loaded event.
int stub_loop() { return 1; }
// The screen handed to the launch as the place to return to: it installs a loop that does nothing,
// with nothing to end, and raises g_quit.
int stub_return() {
    g_screen_loop = stub_loop;
    g_screen_end = no_op;
    g_quit = 1;
    return 1;
}

// The base fixture comes up first and goes down last, since the game and the event are built on
// top of it.
class LoadedJump : public event_test::EventFramework {
protected:
    void SetUp() override {
        EventFramework::SetUp();
        Arcade_Genera_Partida();
        participants = 8;
    }
    void TearDown() override {
        // Ends the event only while its end function is still installed. A test that has called
        // attempt_end itself clears g_screen_end, so the event is not ended twice.
        if (g_screen_end == attempt_end) attempt_end();
        g_screen_end = nullptr;
        camera_state = camera_state_t{};
        EventFramework::TearDown();
    }
    // Runs the launch until attempt_loop is the current screen; a result of 50 means the limit was
    // used up first. A failed ASSERT here leaves only this function, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    void load(int event) {
        current_event = event;
        ASSERT_LT(event_test::run_from_launch(stub_return, 50, {}, {}, [] { return g_screen_loop == attempt_loop; }), 50);
        ASSERT_NE(g_scene.athlete, nullptr);
        ASSERT_NE(g_event, nullptr);
    }
};

// Button 5 cycles the cameras of the runway jumps and does nothing in the bar
// events; button 6 of the bar events also starts the spline shot afresh.
TEST_F(LoadedJump, ViewerCameraButtonAndLeaveButtonPerEvent) {
    // `cycles` tells whether a camera hook is expected, `spline_reset` whether leaving clears the
    // spline position.
    struct row {
        int event;
        bool cycles, spline_reset;
    } const rows[] = {{6, true, false}, {7, false, true}, {8, false, true}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.event);
        ASSERT_NO_FATAL_FAILURE(load(r.event));
        // Gives the viewer a recording one frame long without an attempt having been played.
        g_num_frames = 1;
        attempt_enter_viewer();
        EXPECT_EQ(g_viewer.hooks.camera_mode != nullptr, r.cycles);
        ASSERT_NE(g_viewer.hooks.leave, nullptr);
        // Seeded with values that differ from a fresh start, so both outcomes show: events 7 and 8
        // must bring them to 0 and 0, event 6 must leave 0.75 and 3.
        camera_state.spline_t = 0.75f;
        camera_state.spline_segment = 3;
        EXPECT_EQ(g_viewer.hooks.leave(), 1) << "the record view goes on to attempt 2";
        EXPECT_EQ(g_attempt, 2);
        EXPECT_EQ(g_live, 1);
        EXPECT_EQ(camera_state.spline_t, r.spline_reset ? 0.0f : 0.75f);
        EXPECT_EQ(camera_state.spline_segment, r.spline_reset ? 0 : 3);
        // The next row loads another event, so this one is ended here. The camera is cleared too,
        // or event 6 would hand its 0.75 on.
        attempt_end();
        g_screen_end = nullptr;
        camera_state = camera_state_t{};
    }
}

// Records of a file whose fields are out of every range pose the vault at
// finite places with a pole pair, row, state, camera and mat it knows.
TEST_F(LoadedJump, HostileVaultRecordsPlayClean) {
    ASSERT_NO_FATAL_FAILURE(load(8));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Each case spoils one field or a group of them; the name goes into the trace of a failure.
    struct hostile {
        const char* what;
        int32_t pole;
        int16_t anim, frame;
        float x, pitch, bar, mat_frame;
        int32_t state, camera, mat;
    } const cases[] = {
        {"pole 4", 4, 0, 10, 517, 0, 450, 0, 2, 38, 0},
        {"pole -1", -1, 1, 10, 517, 0, 450, 0, 3, 33, 0},
        {"pole 1e9", 1000000000, 2, 10, 517, 0, 450, 0, 4, 58, 1},
        {"row 99", 2, 99, 30000, 517, 0, 450, 0, 5, 38, 0},
        {"NaN x and pitch", 3, -7, -5, nan, nan, nan, nan, 99, 900, 0},
        {"infinite", 1, 0, 0, inf, -inf, inf, inf, -4, -1, 1},
        {"mat 7", 0, 0, 0, -3834, 1e9f, 1e30f, -3, 8, 12345, 7},
    };
    for (const hostile& c : cases) {
        SCOPED_TRACE(c.what);
        pertiga::pertiga_frame f{};
        // One value fills all three coordinates, and below the pole's three as well, so a single
        // NaN or infinity reaches six floats.
        f.anim = c.anim, f.frame = c.frame, f.x = c.x, f.y = c.x, f.z = c.x, f.pitch = c.pitch;
        f.state = c.state, f.camera = c.camera, f.bar_y = c.bar, f.pole = c.pole;
        f.pole_anim = c.anim, f.pole_frame = c.frame, f.pole_x = c.x, f.pole_y = c.x, f.pole_z = c.x;
        f.mat_frame = c.mat_frame, f.mat_refused = c.mat;
        // The frame goes through its byte form, so the values meet the same decoding in apply as a
        // stored record.
        uint8_t rec[pertiga::kRecordSize];
        pertiga::write_frame(f, rec);
        g_event->apply(rec);
        const complex2& a = *g_scene.athlete;
        EXPECT_GE(a.current_anim, 0);
        EXPECT_LT(a.current_anim, 4);
        for (float v : {a.x, a.y, a.z, a.angle_x, a.angle_y, a.frame}) EXPECT_TRUE(std::isfinite(v));
        // Row 99 with frame 30000 must end up on a frame that the chosen animation has.
        EXPECT_LT(a.frame, a.frame_count());
        const int pair = pertiga::current_pole();
        ASSERT_GE(pair, 0);
        ASSERT_LE(pair, 3);
        // A pair in range must be kept as it is; for 4, -1 and 1000000000 any pair from 0 to 3
        // will do.
        if (c.pole >= 0 && c.pole <= 3) EXPECT_EQ(pair, c.pole);
        // A pair may have no body, and then there is nothing to check.
        if (complex2* p = pertiga::pole_body(pair)) {
            EXPECT_TRUE(p->visible);
            for (float v : {p->x, p->y, p->z, p->frame}) EXPECT_TRUE(std::isfinite(v));
        }
        // States 1 and 8 are refused along with those outside 0 to 9, so the cases with 99, -4 and
        // 8 must all come out as another state.
        EXPECT_TRUE(g_attempt_state >= 0 && g_attempt_state <= 9 && g_attempt_state != 1 && g_attempt_state != 8)
            << g_attempt_state;
        EXPECT_TRUE(g_camera_mode == 33 || g_camera_mode == 34 || g_camera_mode == 35 || g_camera_mode == 38 ||
                    g_camera_mode == 58 || g_camera_mode == 13)
            << g_camera_mode;
    }
}

// Player two's turn in split screen: his keys (raise, confirm, the two run
// keys) set the bar and build the power; player one's keys do nothing.
TEST_F(LoadedJump, SplitScreenVaultTurnOnPlayerTwosKeys) {
    // Saves the keys and the control setting when built and puts them back in its destructor,
    // which also runs when an ASSERT leaves the test early. It must therefore be built before the
    // settings below are changed.
    struct restore {
        int32_t one[5], two[5], control = iControl;
        restore() {
            std::copy(cfg_keys_one, cfg_keys_one + 5, one);
            std::copy(cfg_keys_two, cfg_keys_two + 5, two);
        }
        ~restore() {
            split_mode = 0;
            bTurno = 0;
            iControl = control;
            std::copy(one, one + 5, cfg_keys_one);
            std::copy(two, two + 5, cfg_keys_two);
        }
    } const keep;
    // Slot 0 raises the bar, slots 2 and 3 are the run keys, and slot 3 also confirms the height.
    // The two sets share no key, so a press can belong to one player only.
    const int32_t p1[5] = {0x4D, 0x4B, 0x25, 0x26, 0x48}, p2[5] = {0x20, 0x1E, 0x21, 0x22, 0x11};
    std::copy(p1, p1 + 5, cfg_keys_one);
    std::copy(p2, p2 + 5, cfg_keys_two);
    split_mode = 1;
    bTurno = 1;
    iControl = 1;  // the keyboard setting
    // Runs n frames with `key` down; -1 means no key. With `other` given, odd frames hold that one
    // instead, so 10 frames alternate the two keys five times each. The reset before each press
    // keeps the last frame's key from staying down.
    auto frames = [](int n, int32_t key, int32_t other = -1) {
        for (int i = 0; i < n; ++i) {
            plat::input_reset();
            if (key >= 0) plat::input_on_key(static_cast<uint8_t>(key), true);
            if (other >= 0 && i % 2) {
                plat::input_reset();
                plat::input_on_key(static_cast<uint8_t>(other), true);
            }
            main_loop_iteration();
        }
        plat::input_reset();
    };
    ASSERT_NO_FATAL_FAILURE(load(8));
    EXPECT_EQ(use_teclado, 1);
    EXPECT_EQ(bTurno, 1);
    // Idle frames until the height choice opens, with a limit so that a choice that stays shut
    // fails instead of hanging.
    for (int i = 0; i < 200 && !bars::g_choice_open; ++i) frames(1, -1);
    ASSERT_TRUE(bars::g_choice_open);
    const float h0 = bars::g_height;
    frames(5, p1[0]);
    EXPECT_EQ(bars::g_height, h0) << "player one's raise key";
    frames(5, p2[0]);
    EXPECT_EQ(bars::g_height, h0 + 5) << "player two's raise key, 1 cm a frame";
    frames(3, p1[3]);
    EXPECT_TRUE(bars::g_choice_open) << "player one's confirm key";
    frames(3, p2[3]);
    EXPECT_FALSE(bars::g_choice_open);
    // Confirming does not start the run at once; idle frames pass until state 3 is reached.
    for (int i = 0; i < 400 && g_attempt_state < 3; ++i) frames(1, -1);
    ASSERT_GE(g_attempt_state, 3);
    // Cleared so that the two checks below measure nothing but the keys pressed after this point.
    g_fuerza = 0;
    frames(10, p1[2], p1[3]);
    EXPECT_EQ(g_fuerza, 0.0f) << "player one's run keys";
    frames(10, p2[2], p2[3]);
    EXPECT_GT(g_fuerza, 0.0f) << "player two's run keys";
}

// Every country's effort tuning of the jumps follows each event's power
// ceiling: the tap gain of a section over the long jump's is the ratio of
// their ceilings (the same country strength scales both).
TEST_F(LoadedJump, CountryTuningOfTheJumpsFollowsTheirCeilings) {
    struct row {
        const char* section;
        float ceiling;
    } const rows[] = {{"TRIPLE", triple_jump_data::kMaxMen},
                      {"ALTURA", high_jump_data::kMaxMen},
                      {"PERTIGA", pole_vault_data::kMaxMen}};
    // Without countries the loop would check nothing and the test would still pass.
    ASSERT_GT(country_count, 0);
    for (int c = 0; c < country_count; ++c) {
        const char* file = effort_tuning_file(country_initials[c]);
        ASSERT_NE(file, nullptr) << country_initials[c];
        inifile ini(file, data_pack);
        const float base = ini.get_float("LONGITUD", "INC_TECLA_OK");
        // The gain is a divisor below, so it must be above zero.
        ASSERT_GT(base, 0.0f) << file;
        // With a country strength s the two gains are s x ceiling and s x long jump ceiling; s
        // cancels in the quotient, so one expected ratio serves for all countries.
        for (const row& r : rows)
            EXPECT_NEAR(ini.get_float(r.section, "INC_TECLA_OK") / base, r.ceiling / long_jump_data::kMaxMen, 1e-4)
                << file << " " << r.section;
    }
}

}  // namespace
