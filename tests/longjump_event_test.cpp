// The long jump's pieces inside a loaded event: the standings between
// attempts, the take-off, foul and landing rules through the state step,
// the replay file and the viewer's buttons, and what the end of an attempt
// decides (the leading attempt's replay, the world record's viewer).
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
#include "engine/scene/bitmap3d.h"
#include "engine/scene/complex2.h"
#include "engine/scene/pipeline.h"
#include "event_fixture.h"
#include "events/attempts/attempt_event.h"
#include "events/attempts/attempt_state.h"
#include "events/attempts/long_jump.h"
#include "events/common/ceremony.h"
#include "events/common/event_camera.h"
#include "events/common/event_launch.h"
#include "events/common/menu_session.h"
#include "events/common/replay_file.h"
#include "events/common/venue.h"
#include "events/races/race_state.h"
#include "game/config.h"
#include "frontend/generation.h"
#include "platform/input.h"

namespace {

using namespace saltol;

// Player one's run keys and angle key, player two's angle key.
constexpr int kRunA = 0x1E, kRunB = 0x1F, kAngleKey = 0x20, kTwoAngle = 0x48;

// Counts the runs of stub_return. It shows whether an event handed control back and did so only
// once, so a test that reads it sets it to 0 first.
int g_returned = 0;
int stub_loop() { return 1; }
// Passed to run_from_launch as the screen to return to. It puts harmless Loop and End functions in
// place of the event's, so nothing of the event runs afterwards, and sets g_quit so that the main
// loop stops before its frame budget is used up.
int stub_return() {
    ++g_returned;
    g_screen_loop = stub_loop;
    g_screen_end = no_op;
    g_quit = 1;
    return 1;
}

// The long jump loaded from pon_prueba and left in its first frame; the
// tests then set the state they need and call its pieces.
class LongJumpEvent : public event_test::EventFramework {
protected:
    // The mode and event globals are set after Arcade_Genera_Partida, so whatever the generation
    // leaves in them cannot change the test's setting. event_mode 1 matters: the leading-attempt
    // and record tests at the end of an attempt are skipped when it is 0.
    void SetUp() override {
        EventFramework::SetUp();
        Arcade_Genera_Partida();
        participants = 8;
        game_mode = 0;
        event_mode = 1;
        current_event = 5;
        g_returned = 0;
    }
    // attempt_end runs only while it is still the installed End. A test that calls it itself must
    // clear g_screen_end, or it would run a second time here. The mode flags are globals and would
    // otherwise leak into the next test.
    void TearDown() override {
        if (g_screen_end == attempt_end) attempt_end();
        g_screen_end = nullptr;
        split_mode = network_game = replay_mode = 0;
        EventFramework::TearDown();
    }
    // Runs the main loop until the event's Loop is installed (or the budget).
    int run_until(int budget, bool (*done)()) {
        // The result is the number of frames run. A result equal to the budget means that done
        // never held, which is why callers compare with less-than.
        return event_test::run_from_launch(stub_return, budget, {}, {}, done);
    }
    // A fatal assertion here leaves only this helper, not the test, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE. The key slots are filled after the loading so that these codes
    // stand whatever the configuration held. Slots 2 and 3 are the run keys and slot 4 is the
    // angle key.
    void load() {
        ASSERT_LT(run_until(50, [] { return g_screen_loop == attempt_loop; }), 50) << "the long jump never loaded";
        ASSERT_NE(g_scene.athlete, nullptr);
        cfg_keys_one[2] = kRunA, cfg_keys_one[3] = kRunB, cfg_keys_one[4] = kAngleKey;
        cfg_keys_two[4] = kTwoAngle;
    }
    // Attempts are stored from index 1, in step with g_attempt; results[0] is left untouched.
    static void marks(int team, float a, float b, float c) {
        MiVPartida.e[team].results[1] = a;
        MiVPartida.e[team].results[2] = b;
        MiVPartida.e[team].results[3] = c;
    }
    // The text item drawn at (x, y), or null.
    static const char* text_at(int x, int y) {
        // The match is on exact coordinates, so a test that looks for null proves only that
        // nothing starts at that very point. The pointer goes into the item table and is good only
        // until the items are drawn again.
        for (const sys_text_item& t : sys->text_items)
            if (t.used && t.x == x && t.y == y) return t.text;
        return nullptr;
    }
    // One viewer frame with the left button held over x (the bar's row).
    static int click_viewer(int x) {
        // The mouse movement is zeroed so that the viewer frame does not shift the cursor off the
        // button just chosen.
        g_viewer.cursor_x = x;
        g_viewer.cursor_y = 440;
        g_input->mouse_dx = g_input->mouse_dy = 0;
        g_input->mouse_buttons = 1;
        const int r = attempt_viewer_frame();
        g_input->mouse_buttons = 0;
        return r;
    }
    // Both tables must go: a press counts as fresh when the key is down in g_keys and up in
    // g_keys_prev, so a leftover in the second would make a new press look like a held key.
    static void clear_keys() {
        std::memset(g_keys, 0, sizeof g_keys);
        std::memset(g_keys_prev, 0, sizeof g_keys_prev);
    }
    std::string replay_path(int n) const {
        char name[32];
        std::snprintf(name, sizeof name, "/rep/rep%05d.sav", n);
        return user_dir + name;
    }
};

// ------------------------------------------------------------------ standings

TEST_F(LongJumpEvent, StandingsRankByBestAndShowOnlyTheAttemptsMade) {
    ASSERT_NO_FATAL_FAILURE(load());
    // Each row of marks is one competitor and each column one attempt; attempt is how many have
    // been made. In the last case 9.00 is already stored as a second attempt, but with attempt at
    // 1 only 6.00 and 5.00 are compared, so the first competitor leads.
    struct c {
        const char* name;
        int n, attempt;
        float marks[3][3];
        int places[3];
    } cases[] = {
        {"one competitor", 1, 1, {{7.31f, 0, 0}}, {1}},
        {"7.31 twice: by index", 2, 2, {{7.31f, 0, 0}, {0, 7.31f, 0}}, {1, 2}},
        {"the 7.80 above two 7.50s", 3, 3, {{7.50f, 0, 0}, {0, 7.50f, 0}, {0, 0, 7.80f}}, {2, 3, 1}},
        {"three equal", 3, 1, {{6.0f, 0, 0}, {6.0f, 0, 0}, {6.0f, 0, 0}}, {1, 2, 3}},
        {"three fouls: best 0, last", 2, 3, {{0, 0, 0}, {5.0f, 0, 0}}, {2, 1}},
        {"6.50, 6.50 and the computer's 6.80", 3, 1, {{6.5f, 0, 0}, {6.5f, 0, 0}, {6.8f, 0, 0}}, {2, 3, 1}},
        {"bests of 1e30 end, texts cut", 3, 2, {{1e30f, 0, 0}, {0, 1e30f, 0}, {3e7f, 0, 0}}, {1, 2, 3}},
        {"a later attempt not yet made does not count", 2, 1, {{6.0f, 0, 0}, {5.0f, 9.0f, 0}}, {1, 2}},
    };
    // With an empty foul text the comparisons below could pass on a blank item.
    ASSERT_GT(std::strlen(g_foul_text), 0u);
    // a long athlete name is cut to the line's 31 characters
    char long_name[64];
    // Sixty-three letters and the terminator make 64 bytes, copied whole, so the name field must
    // hold at least that many. The expected line is then 31 times N, with no room left for the
    // initials.
    std::memset(long_name, 'N', 63);
    long_name[63] = 0;
    std::memcpy(competitor_athletes[0]->name, long_name, sizeof long_name);
    for (const c& k : cases) {
        SCOPED_TRACE(k.name);
        n_play = k.n;
        g_attempt = k.attempt;
        // All eight entries are cleared, not just the first n, so marks from the case before
        // cannot take part in the ranking.
        for (int i = 0; i < 8; ++i) marks(i, 0, 0, 0);
        for (int i = 0; i < k.n; ++i) marks(i, k.marks[i][0], k.marks[i][1], k.marks[i][2]);
        SaltoL_ResultsTable();
        for (int i = 0; i < k.n; ++i) {
            SCOPED_TRACE(i);
            const int p = MiVPartida.e[i].place;
            ASSERT_EQ(p, k.places[i]);
            // Rows follow the place, not the competitor: place 1 is at y 148, place 2 at 170,
            // place 3 at 192.
            const int y = 148 + 22 * (p - 1);
            const athlete_record& a = *competitor_athletes[i];
            char line[160];
            std::snprintf(line, sizeof line, "%.63s %s", a.name, a.initials);
            line[31] = 0;
            const char* shown = text_at(130, y);
            ASSERT_NE(shown, nullptr);
            EXPECT_STREQ(shown, line);
            const int xs[3] = {290, 375, 460};
            for (int t = 0; t < 3; ++t) {
                const char* m = text_at(xs[t], y);
                // t counts from 0, so with one attempt made only column 290 may hold text. Cases
                // with fewer attempts follow cases with more, which also shows that the old items
                // are gone.
                if (t >= k.attempt) {
                    EXPECT_EQ(m, nullptr) << "attempt " << t + 1 << " is not made yet";
                    continue;
                }
                ASSERT_NE(m, nullptr);
                // The bound matters for the huge marks: 3e7 prints as 30000000.00, which is 11
                // characters. Their exact text is not compared, only its length.
                EXPECT_LE(std::strlen(m), 9u);
                const float v = k.marks[i][t];
                if (v < 0.001f) {
                    EXPECT_STREQ(m, g_foul_text);
                } else if (v < 1000) {
                    char want[16];
                    std::snprintf(want, sizeof want, "%.2f", static_cast<double>(v));
                    EXPECT_STREQ(m, want);
                }
            }
        }
        // For two competitors this looks at y 192, where the three-competitor case just before had
        // its last row. A table that kept its old items would fail here.
        EXPECT_EQ(text_at(130, 148 + 22 * k.n), nullptr) << "a row for nobody";
    }
}

// ------------------------------------------------------------------ rules in the state step

TEST_F(LongJumpEvent, TakeOffFoulAndLandingThroughTheStateStep) {
    ASSERT_NO_FATAL_FAILURE(load());
    complex2& a = *g_scene.athlete;
    struct c {
        const char* name;
        // The cases call for a release with the key up and a forced take-off with it held. At
        // 1.5708, a quarter turn, the whole power of 3.0 becomes the jump factor; past the board
        // or above pi the factor drops to 0.35.
        float x, angle, power;
        bool held;
        int state;      // after one step of state 6
        float factor;   // checked when the state is 8 or 10
        bool foul;
    } cases[] = {
        {"the angle kept past the board: 0.35, then a foul", 2016.0f, 1.2f, 3.0f, true, 10, 0.35f, true},
        {"a release at the starting angle: no take-off", 1900.0f, g_ini_ang_init, 3.0f, false, 6, 0, false},
        {"an angle above pi: 0.35", 1900.0f, 3.5f, 3.0f, false, 8, 0.35f, false},
        {"hips exactly on 1976.28: valid at the take-off", 1976.28f, 1.5708f, 3.0f, false, 8, 3.0f, false},
        {"hips just beyond: a foul at the take-off", 1976.5f, 1.5708f, 3.0f, false, 10, 3.0f, true},
    };
    // In keyboard mode the angle is on slot 4, the key the held case presses. In timed mode it
    // would be slot 3.
    use_teclado = 1;
    for (const c& k : cases) {
        SCOPED_TRACE(k.name);
        // This must come before the settings below, because it puts the athlete back at the start
        // of the run-up and resets the attempt's state.
        SaltoL_Inicializa();
        clear_keys();
        if (k.held) g_keys[kAngleKey] = 1;
        g_attempt = 1;
        // A mark already stands here, so the 0 expected after a foul must have been written by the
        // step.
        MiVPartida.e[pla_one].results[1] = 5.0f;
        g_attempt_state = 6;
        a.set_anim(3, 0);
        a.x = k.x;
        g_angulo = k.angle;
        g_fuerza = k.power;
        saltol::SaltoL_Step();
        EXPECT_EQ(g_attempt_state, k.state);
        // The case that stays in state 6 does not take off, so its jump factor is only what an
        // earlier case left and is not compared.
        if (k.state == 8 || k.state == 10) {
            EXPECT_NEAR(saltol::g_jump_factor, k.factor, 1e-4f);
            EXPECT_EQ(g_foul != 0, k.foul);
        }
        if (k.foul) {
            EXPECT_EQ(MiVPartida.e[pla_one].results[1], 0.0f);
            EXPECT_STREQ(g_attempt_text1, g_foul_text);
            // Markers count from 0 and attempts from 1: attempt 1 owns spr_marker[0], attempt 2
            // owns spr_marker[1].
            EXPECT_EQ(sys->sprites[g_scene.spr_marker[0]].bitmap, g_scene.bmp_invalid);
        } else if (k.state == 8) {
            EXPECT_EQ(sys->sprites[g_scene.spr_marker[0]].bitmap, g_scene.bmp_valid);
        }
    }

    // valid at the take-off, then beyond 1976.28 at jump frame 7: a foul
    SaltoL_Inicializa();
    clear_keys();
    g_attempt_state = 8;
    g_foul = 0;
    a.set_anim(4, 0);
    a.set_frame(7);
    a.x = 1990.0f;
    saltol::SaltoL_Step();
    EXPECT_EQ(g_attempt_state, 10);
    EXPECT_EQ(g_foul, 1);

    // a landing behind the board: mark 0 (never negative), FALTA, the invalid marker
    struct landing {
        // The line for a foul is 1976.28, but the mark is measured from 2014, so landings at 1990
        // and 2000 give a negative distance. The trough has a limit of its own, 2151.2 - 154 =
        // 1997.2: it stays hidden at 1990 and shows at 2000, though both marks are 0.
        const char* name;
        float x;
        bool trough;
    } landings[] = {
        {"behind the board", 1990.0f, false},
        {"behind the board, over the trough's threshold", 2000.0f, true},
        {"a short jump: a part of the trough", 2151.2f - 154.0f + 100.0f, true},
        {"a good jump", 2845.0f, true},
    };
    for (const landing& l : landings) {
        SCOPED_TRACE(l.name);
        SaltoL_Inicializa();
        g_foul = 0;
        g_attempt = 2;
        // The negative seed is a value that no landing may leave, so both the 0 and the measured
        // mark are proved to be written.
        MiVPartida.e[pla_one].results[2] = -7.0f;
        a.x = l.x;
        saltol::SaltoL_Landing();
        const float m = MiVPartida.e[pla_one].results[2];
        if (l.x - 2014.0f <= 0) {
            EXPECT_EQ(m, 0.0f);
            EXPECT_STREQ(g_attempt_text2, g_foul_text);
            EXPECT_EQ(sys->sprites[g_scene.spr_marker[1]].bitmap, g_scene.bmp_invalid);
        } else {
            // One unit is a hundredth of a metre: 2845 - 2014 = 831 units, a mark of 8.31.
            EXPECT_NEAR(m, (l.x - 2014.0f) * 0.01f, 1e-4f);
        }
        EXPECT_EQ(saltol::g_trough->visible != 0, l.trough);
        if (l.trough) {
            EXPECT_NEAR(saltol::g_trough->x, l.x + 50, 1e-3f);
        }
        EXPECT_TRUE(saltol::g_splash->visible);
    }
}

// The jump factor stretches the athlete's movement along x and z between frames 10 and 49 only,
// and the height keeps scale 1. At frame 50 the scale returns to 1 and the mark is taken; frame 50
// comes twice in the table because an animation can stay on one frame for several steps.
TEST_F(LongJumpEvent, FlightScalesTheRootMotionAndLandsOnce) {
    ASSERT_NO_FATAL_FAILURE(load());
    complex2& a = *g_scene.athlete;
    SaltoL_Inicializa();
    g_attempt = 1;
    g_foul = 0;
    g_attempt_state = 8;
    saltol::g_jump_factor = 2.5f;
    a.set_anim(4, 0);
    a.set_speed(0);
    a.x = 2500.0f;
    struct c {
        int frame;
        float sx, sz;
    } frames[] = {{9, 1, 1}, {10, 2.5f, 2.5f}, {49, 2.5f, 2.5f}, {50, 1, 1}, {50, 1, 1}, {51, 1, 1}};
    a.set_scale(1, 1, 1);
    // Remembers the end of the log, so that only lines written by these steps are counted as
    // landings.
    const size_t before = log().size();
    for (const c& k : frames) {
        SCOPED_TRACE(k.frame);
        a.set_frame(static_cast<float>(k.frame));
        // With speed 0 the animation does not move on by itself, so the step sees exactly the
        // frame set above.
        a.set_speed(0);
        saltol::SaltoL_Step();
        ASSERT_EQ(g_attempt_state, 8);
        EXPECT_FLOAT_EQ(a.scale_x, k.sx);
        EXPECT_FLOAT_EQ(a.scale_y, 1.0f);
        EXPECT_FLOAT_EQ(a.scale_z, k.sz);
    }
    const std::string after = log().substr(before);
    size_t landings = 0;
    for (size_t at = after.find("vale nuevo mivpart:"); at != std::string::npos; at = after.find("vale nuevo mivpart:", at + 1))
        ++landings;
    EXPECT_EQ(landings, 1u) << "the landing runs once per jump";
    // The athlete has stayed at 2500, which gives 486 units or 4.86.
    EXPECT_NEAR(MiVPartida.e[pla_one].results[1], (2500.0f - 2014.0f) * 0.01f, 1e-4f);
    // Near the end of the jump the state passes from 8 to 9 and recording stops, which fixes the
    // number of frames the replay will have.
    a.set_frame(124);
    saltol::SaltoL_Step();
    EXPECT_EQ(g_attempt_state, 9);
    EXPECT_EQ(g_recording, 0);
}

TEST_F(LongJumpEvent, KeyboardModeFromTheControlSettingBeforePlayerTwosTurn) {
    ASSERT_NO_FATAL_FAILURE(load());
    struct c {
        const char* name;
        int split, turn, control;
        int teclado, control_after, turn_after;
    } cases[] = {
        {"mouse, one player", 0, 1, 0, 0, 0, 0},
        {"keyboard, one player", 0, 0, 1, 1, 1, 0},
        {"split, player one with the mouse", 1, 0, 0, 0, 0, 0},
        {"split, player two with the mouse: timed meter, keyboard forced", 1, 1, 0, 0, 1, 1},
        {"split, player two with the keyboard", 1, 1, 1, 1, 1, 1},
    };
    for (const c& k : cases) {
        SCOPED_TRACE(k.name);
        split_mode = k.split;
        bTurno = k.turn;
        iControl = k.control;
        // use_teclado follows the control setting as it was on entry, and only then is iControl
        // forced to 1 for player two. So the mouse case ends with use_teclado 0 and iControl 1.
        // Without split screen the turn goes back to 0.
        SaltoL_LoadIni();
        EXPECT_EQ(use_teclado, k.teclado);
        EXPECT_EQ(iControl, k.control_after);
        EXPECT_EQ(bTurno, k.turn_after);
    }
    // The keyboard forced for player two's turn lasts that turn only: the End
    // gives the mouse setting back for the next event and the settings file.
    split_mode = bTurno = 1;
    iControl = 0;
    SaltoL_LoadIni();
    ASSERT_EQ(iControl, 1);
    attempt_end();
    // attempt_end has already run, so TearDown must not find it installed.
    g_screen_end = nullptr;
    EXPECT_EQ(iControl, 0);
    split_mode = bTurno = 0;
    iControl = 1;
}

TEST_F(LongJumpEvent, TheAttemptEndsOnTheseInputs) {
    ASSERT_NO_FATAL_FAILURE(load());
    constexpr int kOther = 0x10;
    struct c {
        const char* name;
        // A key of 0 means that no key is pressed. Mouse buttons count while they are held, but
        // keys only when freshly pressed, so a runner still holding the run key after the jump
        // does not skip the standings.
        int key;
        bool held_before;
        int mouse;
        bool joy_down;
        bool over;
    } cases[] = {
        {"nothing", 0, false, 0, false, false},
        {"a held mouse button", 0, false, 1, false, true},
        {"the right mouse button", 0, false, 2, false, true},
        {"a fresh run key (slot 2)", kRunA, false, 0, false, true},
        {"the run key still held from before", kRunA, true, 0, false, false},
        {"the second run key (slot 3)", kRunB, false, 0, false, false},
        {"a fresh angle key (slot 4)", kAngleKey, false, 0, false, true},
        {"player two's angle key", kTwoAngle, false, 0, false, true},
        {"another key", kOther, false, 0, false, false},
        {"the joystick pushed down", 0, false, 0, true, true},
    };
    for (const c& k : cases) {
        SCOPED_TRACE(k.name);
        clear_keys();
        if (k.key) {
            g_keys[k.key] = 1;
            if (k.held_before) g_keys_prev[k.key] = 1;
        }
        g_input->mouse_buttons = k.mouse;
        g_input->joystick_present = k.joy_down ? 1 : 0;
        g_input->joy_down = k.joy_down ? 1 : 0;
        EXPECT_EQ(attempt_over_input(), k.over);
    }
    g_input->mouse_buttons = 0;
    g_input->joystick_present = g_input->joy_down = 0;
    clear_keys();
}

TEST_F(LongJumpEvent, TimedMeterStopsAtTheFirstAngleFrameKeyboardMeterGoesOn) {
    ASSERT_NO_FATAL_FAILURE(load());
    complex2& a = *g_scene.athlete;
    struct c {
        const char* name;
        int teclado;
        bool power_grows;
    } cases[] = {{"timed mode: the angle button stops the meter", 0, false},
                 {"keyboard mode: power still builds while the angle rises", 1, true}};
    for (const c& k : cases) {
        SCOPED_TRACE(k.name);
        SaltoL_Inicializa();
        use_teclado = k.teclado;
        // iControl stays at 1 in both cases, so the difference comes from use_teclado alone.
        iControl = 1;
        clear_keys();
        g_attempt_state = 6;
        saltol::g_meter_running = 1;
        g_scene.meter_running = 1;
        a.set_anim(3, 0);
        // Standing still at 1200, well short of the board, the athlete cannot overrun during the
        // eleven steps, which would end state 6 and the measurement.
        a.set_speed(0);
        a.x = 1200.0f;
        g_fuerza = 1.0f;
        // the first angle frame (slot 3 in timed mode, slot 4 in keyboard mode)
        g_keys[k.teclado ? kAngleKey : kRunB] = 1;
        saltol::SaltoL_Step();
        EXPECT_EQ(saltol::g_meter_running != 0, k.teclado == 1);
        const float before = g_fuerza;
        // then taps (and the run button held) with the angle still held
        for (int f = 0; f < 10; ++f) {
            // Copying the keys first makes the angle key count as held and each run key as a new
            // press when its turn comes. In timed mode kRunB is the angle button, so it stays down
            // and only kRunA changes.
            std::memcpy(g_keys_prev, g_keys, sizeof g_keys);
            g_keys[kRunA] = f % 2 == 0;
            if (k.teclado) g_keys[kRunB] = f % 2 == 1;
            saltol::SaltoL_Step();
            ASSERT_EQ(g_attempt_state, 6);
        }
        if (k.power_grows)
            EXPECT_GT(g_fuerza, before);
        else
            EXPECT_EQ(g_fuerza, before);
        EXPECT_GT(g_angulo, g_ini_ang_init);
    }
    use_teclado = 1;
}

TEST_F(LongJumpEvent, CameraRailSetForEachAttempt) {
    ASSERT_NO_FATAL_FAILURE(load());
    // Wrong values are put in first, so the checks pass only if SaltoL_Inicializa sets the rail
    // again. The athlete starts at 2014 - 4044 = -2030, which puts the rail's x at -1680.
    cam_rail = {0, 0, 0};
    cam_rail_count = 5;
    SaltoL_Inicializa();
    EXPECT_EQ(cam_rail_count, 0);
    EXPECT_NEAR(cam_rail.x, g_scene.athlete->x + 350.0f, 1e-3f);
    EXPECT_NEAR(cam_rail.y, 200.0f, 1e-3f);
    EXPECT_NEAR(cam_rail.z, -5850.0f, 1e-3f);
    EXPECT_NEAR(g_scene.athlete->x, 2014.0f - 4044.0f, 1e-3f);
    EXPECT_NEAR(g_scene.athlete->z, -5496.0f, 1e-3f);
}

// ------------------------------------------------------------------ replay file and viewer

TEST_F(LongJumpEvent, SaveReplayCutsTheTitleAndWritesTheFramesWhole) {
    ASSERT_NO_FATAL_FAILURE(load());
    std::snprintf(g_event_title, sizeof g_event_title, "SALTO DE LONGITUD MASCULINO");  // 27
    // 27 + 1 + 26 + 1 + 5 = 60 characters with "7.31m"
    std::snprintf(MiVPartida.e[0].name, sizeof MiVPartida.e[0].name, "%s", "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    g_attempt = 1;
    MiVPartida.e[0].results[1] = 7.31f;
    g_estadio = 3;
    const int frames = 25;
    g_num_frames = frames;
    // The byte pattern repeats only every 256 bytes, which is no multiple of the 36-byte record,
    // so records that are shifted, swapped or missing do not compare equal.
    for (size_t i = 0; i < static_cast<size_t>(frames) * 36; ++i) g_frame_buffer[i] = static_cast<uint8_t>(i * 7 + 1);
    const int first = attempt_save_replay();
    // an unreadable file stands at the next number: it is kept, the next one is used
    ASSERT_EQ(first, 0);
    std::filesystem::create_directories(user_dir + "/rep");
    {
        std::FILE* f = std::fopen(replay_path(1).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("not a replay", f);
        std::fclose(f);
        // The file was written with plain fopen, behind the platform layer's file index, so the
        // index must be dropped before the next number is looked for.
        plat::invalidate_file_index();
    }
    MiVPartida.e[0].results[1] = 1e30f;  // a mark of 34 characters
    const int second = attempt_save_replay();
    EXPECT_EQ(second, 2);
    EXPECT_EQ(testutil::read_host(replay_path(1)).size(), 12u) << "the foreign file is not overwritten";

    struct c {
        int number;
        const char* title;
    } cases[] = {{0, "SALTO DE LONGITUD MASCULINO/ABCDEFGHIJKLMNOPQRSTUVWXYZ/7.31m"},
                 {2, "SALTO DE LONGITUD MASCULINO/ABCDEFGHIJKLMNOPQRSTUVWXYZ/1000000015047466219876688855040.00m"}};
    for (const c& k : cases) {
        SCOPED_TRACE(k.number);
        const std::vector<uint8_t> f = testutil::read_host(replay_path(k.number));
        ASSERT_EQ(f.size(), kReplayFramesOffset + static_cast<size_t>(frames) * 36);
        // The title field has 52 bytes, the last one for the terminator, and the three numbers
        // follow at 52, 56 and 60. The 27 characters of the event and a slash leave 23 for the
        // name, so both titles end at the letter W and the mark is lost.
        char title[52];
        std::memcpy(title, f.data(), 52);
        EXPECT_EQ(title[51], 0);
        EXPECT_EQ(std::string(title), std::string(k.title).substr(0, 51)) << "cut to 51 characters";
        int32_t event, count, venue;
        std::memcpy(&event, f.data() + 52, 4);
        std::memcpy(&count, f.data() + 56, 4);
        std::memcpy(&venue, f.data() + 60, 4);
        EXPECT_EQ(event, 5);
        EXPECT_EQ(count, frames);
        EXPECT_EQ(venue, 3);
        EXPECT_EQ(std::memcmp(f.data() + kReplayFramesOffset, g_frame_buffer.data(), static_cast<size_t>(frames) * 36), 0);
    }
}

int g_pumps = 0;
// Stands in for the message pump while the viewer waits for the button to come up. It releases the
// button on the first call; from the 50th call on it returns false, so a wait that misses the
// release shows up as a count of 50.
bool release_pump() {
    plat::input_on_mouse_button(0, false);
    return ++g_pumps < 50;
}

TEST_F(LongJumpEvent, ViewerButtonsKeepTheFrameInRange) {
    ASSERT_NO_FATAL_FAILURE(load());
    g_num_frames = 10;
    for (int i = 0; i < 10; ++i) {
        saltol::SaltoL_frame r{};
        r.anim = 3;
        r.frame = static_cast<int16_t>(i);
        // Each record has its own x, so the athlete's position tells which record was applied:
        // record 9 puts it at 900.
        r.x = 100.0f * i;
        r.z = -5496.0f;
        saltol::write_frame(r, g_frame_buffer.data() + i * 36);
    }
    attempt_enter_viewer();
    ASSERT_EQ(g_live, 0);
    set_input_message_pump(release_pump);
    struct c {
        const char* name;
        // Buttons 0 and 4 step on each frame while held and do not wait. Buttons 1 and 3 step once
        // and then wait for the release, even when the frame is already at the end of the range.
        int x, from, to;
        bool waits;
    } cases[] = {
        {"button 0 held at frame 0 stays", 141, 0, 0, false},
        {"button 0 steps back", 160, 5, 4, false},
        {"button 1: one back, then the wait ends on the release", 202, 5, 4, true},
        {"button 3: one forward", 300, 5, 6, true},
        {"button 3 at the last frame stays", 339, 9, 9, true},
        {"button 4 held at the last frame stays", 360, 9, 9, false},
        {"button 4 steps forward", 385, 5, 6, false},
        {"button 7 does nothing", 499, 5, 5, false},
    };
    for (const c& k : cases) {
        SCOPED_TRACE(k.name);
        g_viewer.playing = 0;
        cnt_frame = static_cast<int16_t>(k.from);
        g_viewer.cursor_x = k.x;
        g_viewer.cursor_y = 440;
        // The order counts: the reset would wipe out the press, and the poll is what brings the
        // press into g_input. The movement is cleared after the poll so that the cursor stays on
        // the button.
        plat::input_reset();
        plat::input_on_mouse_button(0, true);
        g_input->poll();
        g_input->mouse_dx = g_input->mouse_dy = 0;
        g_pumps = 0;
        ASSERT_EQ(attempt_viewer_frame(), 1);
        EXPECT_EQ(cnt_frame, k.to);
        if (k.waits) {
            EXPECT_GE(g_pumps, 1);
            EXPECT_LT(g_pumps, 50) << "the wait ended on the scripted release";
        }
    }
    // button 2 toggles playing; playing stops at the last frame
    cnt_frame = 7;
    g_viewer.cursor_x = 258;
    plat::input_reset();
    plat::input_on_mouse_button(0, true);
    g_input->poll();
    g_input->mouse_dx = g_input->mouse_dy = 0;
    ASSERT_EQ(attempt_viewer_frame(), 1);
    EXPECT_EQ(g_viewer.playing, 1);
    // The button is let go before the frames that follow, since a press on button 2 would toggle
    // playing again. From frame 7, five frames are more than enough to reach 9, where it must
    // stop.
    plat::input_reset();
    g_input->poll();
    for (int f = 0; f < 5; ++f) attempt_viewer_frame();
    EXPECT_EQ(cnt_frame, 9);
    // the record applied shows its frame (the trough from the mark's x)
    EXPECT_NEAR(g_scene.athlete->x, 900.0f, 1e-3f);
    set_input_message_pump(nullptr);
    g_viewer.playing = 0;
}

TEST_F(LongJumpEvent, ReplayOfAVenueOutsideTheAthleticsVenuesIsRefused) {
    // 10..14 are venues of other sports; 99 and -1 no venue at all (the
    // shared reader would read them as venue 1).
    for (int venue : {10, 14, 99, -1}) {
        SCOPED_TRACE(venue);
        std::vector<uint8_t> frames(36 * 10, 0);
        const int n = write_replay("SALTO DE LONGITUD/X/1.00m", 5, venue, frames.data(), 10, 36);
        ASSERT_GE(n, 0);
        game_mode = 7;
        replay_mode = 1;
        replay_number = n;
        g_returned = 0;
        MiVPartida.best_marks[5] = 0;
        // The condition is never true, so the run can end early only through stub_return, when the
        // refused replay hands control back.
        const int frames_run = run_until(300, [] { return false; });
        EXPECT_LT(frames_run, 300);
        EXPECT_EQ(g_returned, 1);
        EXPECT_TRUE(logged("no valida para"));
        EXPECT_FALSE(logged("InitSaltoL P15"));
        EXPECT_EQ(MiVPartida.best_marks[5], 0.0f);
    }
}

// ------------------------------------------------------------------ the end of an attempt

TEST_F(LongJumpEvent, EndOfAttemptDecisions) {
    ASSERT_NO_FATAL_FAILURE(load());
    struct c {
        const char* name;
        int mode, split, network;
        // The two tests differ at equality: 7.50 against another's 7.50 still leads and keeps the
        // replay, but 8.80 against a record of 8.80 is no record.
        float mark, others_best, record;
        bool replay, record_view;
    } cases[] = {
        {"equal to another's best: the replay", 1, 0, 0, 7.50f, 7.50f, 8.80f, true, false},
        {"above every other: the replay", 1, 0, 0, 7.90f, 7.50f, 8.80f, true, false},
        {"below one other: none", 1, 0, 0, 7.40f, 7.50f, 8.80f, false, false},
        {"above the record: the record view", 1, 0, 0, 8.90f, 7.50f, 8.80f, true, true},
        {"equal to the record: only the leading replay", 1, 0, 0, 8.80f, 7.50f, 8.80f, true, false},
        {"qualification: no test", 0, 0, 0, 8.90f, 7.50f, 8.80f, false, false},
        {"split screen: no test", 1, 1, 0, 8.90f, 7.50f, 8.80f, false, false},
        {"network: no test", 1, 0, 1, 8.90f, 7.50f, 8.80f, false, false},
    };
    n_play = 3;
    for (const c& k : cases) {
        SCOPED_TRACE(k.name);
        // A saved replay takes the next free number, so a changed number afterwards is the sign
        // that one was written.
        const int before = next_replay_number();
        event_mode = k.mode;
        split_mode = k.split;
        network_game = k.network;
        world_records_men[5] = 8.80f;
        g_event_record = k.record;
        g_record_view = 0;
        g_live = 1;
        g_attempt = 1;
        g_attempt_state = 9;
        marks(0, k.mark, 0, 0);
        // The rival's best stands in attempt 2 although g_attempt is 1. A mark of 7.40 beats the
        // 5.00 beside it but not this 7.50, and no replay is kept, so the comparison covers all of
        // a rival's attempts.
        marks(1, 5.0f, k.others_best, 0);
        marks(2, 6.0f, 0, 0);
        clear_keys();
        // a narrowed clip window, which the record's viewer undoes
        const float h = static_cast<float>(sys->height);
        g_pipeline1->set_clip(0.0f, h * 0.1f, 1.0f, static_cast<float>(sys->width), h * 0.9f, 1.0f);
        // In state 9 a held button closes the attempt, so this single loop call runs all the
        // decisions.
        g_input->mouse_buttons = 1;
        EXPECT_EQ(attempt_loop(), 1);
        g_input->mouse_buttons = 0;
        EXPECT_EQ(g_pipeline1->clip_top_y == 0.0f && g_pipeline1->clip_bottom_y == h, k.record_view)
            << "the whole display for the record's viewer, and only for it";
        g_pipeline1->set_clip(0.0f, 0.0f, 1.0f, static_cast<float>(sys->width), h, 1.0f);
        EXPECT_EQ(next_replay_number() != before, k.replay);
        EXPECT_EQ(g_record_view != 0, k.record_view);
        EXPECT_EQ(g_live, k.record_view ? 0 : 1);
        EXPECT_EQ(g_attempt, k.record_view ? 1 : 2) << "the viewer comes before the next attempt";
        EXPECT_FLOAT_EQ(world_records_men[5], 8.80f) << "the event leaves the record table alone";
        if (k.record_view) {
            EXPECT_FLOAT_EQ(g_event_record, k.mark) << "a later attempt must beat this one";
            // leaving the viewer: the next attempt, live again
            EXPECT_EQ(click_viewer(460), 1);
            EXPECT_EQ(g_attempt, 2);
            EXPECT_EQ(g_live, 1);
            // The record text is drawn when an attempt is set up, so the new value can be read
            // only after this call.
            SaltoL_Inicializa();
            char want[16];
            std::snprintf(want, sizeof want, "%.2f", static_cast<double>(k.mark));
            ASSERT_NE(text_at(510, 40), nullptr);
            EXPECT_STREQ(text_at(510, 40), want) << "the record text shows the new record";
        }
    }
    split_mode = network_game = 0;
    event_mode = 1;
}

TEST_F(LongJumpEvent, ARecordOnTheThirdAttemptShowsTheViewerThenTheCeremony) {
    ASSERT_NO_FATAL_FAILURE(load());
    n_play = 3;
    world_records_men[5] = 8.80f;
    g_event_record = 8.80f;
    marks(0, 7.0f, 8.85f, 8.95f);  // attempt 2 raised the event's copy to 8.85
    marks(1, 7.5f, 0, 0);
    marks(2, 6.0f, 0, 0);
    // The mark to beat is the event's own copy, 8.85, not the table's 8.80. The third attempt's
    // 8.95 beats both.
    g_event_record = 8.85f;
    g_attempt = 3;
    g_attempt_state = 9;
    clear_keys();
    g_input->mouse_buttons = 1;
    ASSERT_EQ(attempt_loop(), 1) << "the viewer first";
    g_input->mouse_buttons = 0;
    EXPECT_EQ(g_live, 0);
    EXPECT_EQ(g_record_view, 1);
    EXPECT_FLOAT_EQ(world_records_men[5], 8.80f);
    const char* record_text = text_at(292, 30);
    ASSERT_NE(record_text, nullptr);
    EXPECT_STREQ(record_text, "NUEVO RECORD MUNDIAL");
    // button 6 ends the event: RetornaPrueba books the record and starts its ceremony
    EXPECT_EQ(click_viewer(460), 0);
    EXPECT_FLOAT_EQ(world_records_men[5], 8.95f);
    EXPECT_EQ(g_screen_init, Init_Record);
}

}  // namespace
