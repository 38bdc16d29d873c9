// The attempt events' shared routines: the power meters and their bar, key
// alternation, the release angle, the standing and the mark text.
#include <gtest/gtest.h>

#include <cstring>

#include "ceremony_fixture.h"
#include "events/common/effort.h"

namespace ceremony_test {
namespace {

// Drives the attempt events' shared routines directly, with no event loop running. Each test
// writes the globals the routines read (key tables, power, ceiling, turn, dial), calls one routine
// and checks the changed globals, the text or the power bar's pixels. SetUp puts the shared state
// back to known values, since the routines remember things between calls, such as the key tapped
// last. The bar is checked in the bitmap itself: clear rows count down from the top, and a marker
// pixel tells a redraw from an untouched bar.
class AttemptRoutines : public Ceremonies {
protected:
    void SetUp() override {
        Ceremonies::SetUp();
        // An ASSERT in the base SetUp returns only from that function, so without this check the
        // pictures would be loaded on a system that did not start.
        if (HasFatalFailure()) return;
        g_cpu_plays = 0;
        g_fuerza = 0;
        g_ini_max_fuerza = 100;
        // The expected powers below are built from these three steps: 5 for a tap, 3 gained in the
        // green, 2 lost in the red.
        tap_gain = 5;
        green_press_gain = 3;
        red_press_loss = 2;
        tap_armed_p1 = 0;
        bTurno = 0;
        // The two players share no key, so a press on the wrong turn can be told apart.
        cfg_keys_one[2] = 0x25, cfg_keys_one[3] = 0x26, cfg_keys_one[4] = 0xC8;
        cfg_keys_two[2] = 0x1E, cfg_keys_two[3] = 0x1F, cfg_keys_two[4] = 0x11;
        // two pictures of the data set stand in for the events' bars
        g_power_bar = sys->load_bmp("d1.bmp", data_pack, 0);
        g_power_bar_full = sys->load_bmp("d2.bmp", data_pack, 0);
        ASSERT_GE(g_power_bar, 0);
    }
    void TearDown() override {
        // Only the meter table makes a radar. Deleting null does nothing, and the reset keeps a
        // dangling pointer from the next test.
        delete g_radar;
        g_radar = nullptr;
        Ceremonies::TearDown();
    }
    // Builds two successive frames of key state: a key in both lists is held, one in now alone is
    // freshly pressed.
    static void keys(std::initializer_list<int> now, std::initializer_list<int> before = {}) {
        std::memset(g_keys, 0, sizeof g_keys);
        std::memset(g_keys_prev, 0, sizeof g_keys_prev);
        for (int k : now) g_keys[k] = 0x80;
        for (int k : before) g_keys_prev[k] = 0x80;
    }
    // Rows of the visible bar that are clear (0) from the top.
    static int clear_rows() {
        // Samples the first pixel of each row. The pitch is used as a count of 16-bit pixels, not
        // bytes.
        int pitch = 0, h = 0, bits = 0;
        uint16_t* px = sys->lock_bmp(g_power_bar, &pitch, &h, &bits);
        int rows = 0;
        while (rows < h && px[rows * pitch] == 0) ++rows;
        sys->unlock_bmp(g_power_bar);
        return rows;
    }
    // Any redraw leaves at least the top row clear, so it wipes this nonzero pixel; if the value
    // survives, nothing was drawn.
    static void mark_bar() {
        int pitch = 0, h = 0, bits = 0;
        uint16_t* px = sys->lock_bmp(g_power_bar, &pitch, &h, &bits);
        px[0] = 0x1234;
        sys->unlock_bmp(g_power_bar);
    }
};

TEST_F(AttemptRoutines, PowerMeterTable) {
    g_radar = new radar();
    struct power_case {
        const char* name;
        int cpu, keyboard, control;
        float dial;                 // the dial's angle
        std::vector<int> now, before;
        float start, expect;
        bool redrawn;
    };
    // Worked sums: 10 + 3 = 13 in the green, 10 - 2 = 8 in the red, 10 + 5 + 5 = 20 for two taps.
    // 99 + 3 stops at 100 and 1 - 2 at 0. Keyboard play redraws even when the power stays the
    // same; timed play without a key does not.
    const power_case cases[] = {
        {"timed, held in the green", 0, 0, 1, -0.5f, {0x25}, {0x25}, 10, 13, true},
        {"timed, held in the red", 0, 0, 1, -3.0f, {0x25}, {0x25}, 10, 8, true},
        {"timed, released: no change, no redraw", 0, 0, 1, -0.5f, {}, {}, 10, 10, false},
        {"the computer's power", 1, 0, 1, -0.5f, {0x25}, {}, 10, 42, false},
        {"keyboard, both keys in one frame: two gains", 0, 1, 1, 0, {0x25, 0x26}, {}, 10, 20, true},
        {"keyboard, one key held: nothing", 0, 1, 1, 0, {0x25}, {0x25}, 10, 10, true},
        {"clamped at the ceiling", 0, 0, 1, -0.5f, {0x25}, {}, 99, 100, true},
        {"clamped at 0", 0, 0, 1, -3.0f, {0x25}, {}, 1, 0, true},
    };
    for (const power_case& c : cases) {
        SCOPED_TRACE(c.name);
        g_cpu_plays = c.cpu;
        g_cpu_fuerza = 42;
        use_teclado = c.keyboard;
        iControl = c.control;
        // A key remembered from the row before would make this row's first tap count as a repeat.
        tap_armed_p1 = 0;
        g_radar->set_angle(c.dial);
        keys({}, {});
        for (int k : c.now) g_keys[k] = 0x80;
        for (int k : c.before) g_keys_prev[k] = 0x80;
        g_fuerza = c.start;
        mark_bar();
        update_power_meter();
        EXPECT_FLOAT_EQ(g_fuerza, c.expect);
        int pitch = 0, h = 0, bits = 0;
        uint16_t* px = sys->lock_bmp(g_power_bar, &pitch, &h, &bits);
        const bool untouched = px[0] == 0x1234;
        sys->unlock_bmp(g_power_bar);
        EXPECT_EQ(!untouched, c.redrawn);
    }
    g_cpu_plays = 0;
    // a ceiling that is not positive (a missing key): no power, an empty bar
    use_teclado = 1;
    g_ini_max_fuerza = -1;
    g_fuerza = 30;
    keys({0x25});
    update_power_meter();
    EXPECT_EQ(g_fuerza, 0.0f);
    int pitch = 0, h = 0, bits = 0;
    // Locked only to learn the height; it is unlocked again first because clear_rows locks the
    // same bitmap.
    sys->lock_bmp(g_power_bar, &pitch, &h, &bits);
    sys->unlock_bmp(g_power_bar);
    EXPECT_EQ(clear_rows(), h);
}

TEST_F(AttemptRoutines, BarRows) {
    EXPECT_EQ(power_bar_rows(100, 0, 130), 100);
    EXPECT_EQ(power_bar_rows(100, 130, 130), 1);
    EXPECT_EQ(jump_power_bar_rows(100, 0, 130), 100);
    EXPECT_EQ(jump_power_bar_rows(100, 130, 130), 1);
    EXPECT_EQ(power_bar_rows(100, 10, 0), 100);
    EXPECT_EQ(jump_power_bar_rows(100, 10, -1), 100);
    // The odd step lands between whole rows, where a difference in rounding between the two
    // formulas would show.
    for (float p = 0; p <= 130; p += 0.37f) {
        EXPECT_EQ(power_bar_rows(100, p, 130), jump_power_bar_rows(100, p, 130)) << p;
        EXPECT_GE(power_bar_rows(100, p, 130), 1);
    }
    // on the bitmap: full power leaves one clear row
    use_teclado = 1;
    g_ini_max_fuerza = 100;
    g_fuerza = 100;
    keys({});
    update_jump_power_meter();
    EXPECT_EQ(clear_rows(), 1);
}

// A tap pays only when the key was up the frame before and is not the key that paid last.
TEST_F(AttemptRoutines, KeyAlternation) {
    g_fuerza = 0;
    keys({0x25});
    tap_power_keys();
    EXPECT_FLOAT_EQ(g_fuerza, 5);
    keys({0x25}, {0x25});
    tap_power_keys();
    EXPECT_FLOAT_EQ(g_fuerza, 5) << "held: nothing";
    keys({0x25});
    tap_power_keys();
    EXPECT_FLOAT_EQ(g_fuerza, 5) << "the same key again: nothing";
    keys({0x26});
    tap_power_keys();
    EXPECT_FLOAT_EQ(g_fuerza, 10);
    bTurno = 1;
    keys({0x1E});
    tap_power_keys();
    EXPECT_FLOAT_EQ(g_fuerza, 15) << "player two's keys";
    keys({0x25});
    tap_power_keys();
    EXPECT_FLOAT_EQ(g_fuerza, 15) << "player one's key on player two's turn";
}

TEST_F(AttemptRoutines, ReleaseAngle) {
    g_angulo = 1.0f;
    g_ini_ang_velocidad = 0.1f;
    g_joy_angle = 0;
    keys({0xC8});
    raise_release_angle();
    EXPECT_FLOAT_EQ(g_angulo, 1.1f);
    // 1.1 radians is 63.03 degrees. The next raise would reach 1.2 but stops at 1.1781125, about
    // 67.5 degrees, and the text drops the fraction.
    EXPECT_STREQ(g_angle_text, "63");
    raise_release_angle();
    EXPECT_FLOAT_EQ(g_angulo, 1.1781125f);
    EXPECT_STREQ(g_angle_text, "67");
    bTurno = 1;
    g_angulo = 0.5f;
    raise_release_angle();
    EXPECT_FLOAT_EQ(g_angulo, 0.5f) << "player one's key on player two's turn";
    keys({0x11});
    raise_release_angle();
    EXPECT_FLOAT_EQ(g_angulo, 0.6f);
    bTurno = 0;
    keys({});
    g_input->joystick_present = 1;
    g_input->joy_down = 1;
    raise_release_angle();
    EXPECT_FLOAT_EQ(g_angulo, 0.7f);
    EXPECT_EQ(g_joy_angle, 1);
    g_input->joystick_present = 0;
    g_input->joy_down = 0;
}

TEST_F(AttemptRoutines, StandingAndMark) {
    // Puts each player's best in attempt 2 with zeros around it, so the standing must search all
    // three attempts; n_play becomes the number of bests given.
    auto set_bests = [](std::initializer_list<float> bests) {
        int i = 0;
        for (float b : bests) {
            MiVPartida.e[i].results[1] = 0, MiVPartida.e[i].results[2] = b, MiVPartida.e[i].results[3] = 0;
            ++i;
        }
        n_play = i;
    };
    set_bests({5});
    EXPECT_EQ(player_standing(), 0);
    set_bests({5, 5, 5});
    EXPECT_EQ(player_standing(), 0);
    set_bests({5, 6, 4});
    // 5 lies between 6 and 4, neither first nor last: the result is -1 and a line goes to the log.
    EXPECT_EQ(player_standing(), -1);
    EXPECT_TRUE(logged("nada de nada"));
    plat::fix_random_seed(1);
    set_bests({3, 6, 4});
    const int worst = player_standing();
    EXPECT_TRUE(worst == 1 || worst == 2);
    plat::fix_random_seed(1);
    EXPECT_EQ(player_standing(), worst) << "the same seed, the same way of losing";

    pla_one = 1;
    MiVPartida.e[1].results[1] = 7.456f;
    // A foul that wrote the mark anyway would replace the text with this 8.00.
    MiVPartida.e[1].results[2] = 8.0f;
    std::strcpy(g_event_title, "LONGITUD");
    g_foul = 0;
    g_attempt = 1;
    show_attempt_mark();
    EXPECT_STREQ(g_attempt_text1, "7.46m");
    g_attempt = 2;
    g_foul = 1;
    std::strcpy(g_attempt_text2, "NULO");
    show_attempt_mark();
    EXPECT_STREQ(g_attempt_text2, "NULO") << "a foul leaves the text";
}

}  // namespace
}  // namespace ceremony_test
