// The event framework's helpers: HUD (clock, time texts, loading bar, small
// scoreboard), effort meters and country tuning, event cameras, computer
// results, sound banks, venues and competitors, and the data set they open.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "datakit_util.h"
#include "engine/draw2d/font_tables.h"
#include "engine/files/image.h"
#include "engine/files/inifile.h"
#include "engine/files/pack.h"
#include "engine/input/input.h"
#include "engine/render/renderer.h"
#include "engine/scene/camera.h"
#include "engine/scene/complex2.h"
#include "engine/scene/map2d.h"
#include "event_fixture.h"
#include "events/attempts/attempt_state.h"
#include "events/common/cpu_sim.h"
#include "events/common/effort.h"
#include "events/common/event_camera.h"
#include "events/common/event_launch.h"
#include "events/common/hud.h"
#include "events/common/radar.h"
#include "events/common/sound_banks.h"
#include "events/common/venue.h"
#include "events/races/race_state.h"
#include "game/athlete_db.h"
#include "game/career.h"
#include "game/config.h"
#include "frontend/generation.h"

namespace {

using event_test::EventFramework;

// ---------------------------------------------------------------- HUD

class Hud : public EventFramework {};

// Follows 61234.5 ms through the splitter: 1 minute, 1 second, 23 hundredths and 4.5 ms left over.
// The rest is kept in tenths of a millisecond, hence 45.
TEST_F(Hud, ClockTextsAndSplitter) {
    race_time = 61234.5f;
    split_race_clock();
    EXPECT_EQ(race_minutes, 1);
    EXPECT_EQ(race_seconds, 1);
    EXPECT_EQ(race_hundredths, 23);
    EXPECT_EQ(race_rest, 45);
    char buf[32];
    EXPECT_EQ(format_race_time(buf, sizeof buf, 61234.5f), 8);
    EXPECT_STREQ(buf, "01.01.23");
    EXPECT_EQ(format_race_time(buf, sizeof buf, 3600000.0f), 8);
    EXPECT_STREQ(buf, "60.00.00");
    // 6000000 ms is 100 minutes: the minutes are padded to two digits but may grow to three, so a
    // caller's buffer needs room for a ninth character.
    format_race_time(buf, sizeof buf, 6000000.0f);
    EXPECT_STREQ(buf, "100.00.00");
    char small[6];
    // Six bytes hold five characters and the terminator. The text is cut to fit, and the return
    // value is the length actually written, not the full length snprintf would report.
    EXPECT_EQ(format_race_time(small, sizeof small, 61234.5f), 5);
    EXPECT_STREQ(small, "01.01");

    // Milliseconds in, then minutes, seconds, hundredths and rest. 125999 is 2 min 5 s and 999 ms:
    // 99 hundredths and 9 ms, which the rest counts as 90.
    struct split_case {
        int32_t ms, m, s, h, r;
    } cases[] = {{125999, 2, 5, 99, 90}, {61234, 1, 1, 23, 40}, {0, 0, 0, 0, 0}, {3600000, 60, 0, 0, 0}};
    for (const split_case& c : cases) {
        int32_t m = -1, s = -1, h = -1, r = -1;
        split_time(c.ms, &m, &s, &h, &r);
        EXPECT_EQ(m, c.m);
        EXPECT_EQ(s, c.s);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(r, c.r);
        split_time(c.ms, nullptr, &s, nullptr, nullptr);  // absent outs are skipped
        EXPECT_EQ(s, c.s);
    }
}

// The bar is revealed by cropping from the right: crop_right is the part still hidden. Half
// loaded, a bar 198 wide hides 99 columns and one 247 wide hides 123, the half column being cut
// off.
TEST_F(Hud, LoadingBarCropsByTheLoadedWidth) {
    for (int size : {640, 800}) {
        SCOPED_TRACE(size);
        // Three quarters of the width gives 640x480 and 800x600. The bar grows with the mode: 198
        // x 1.25 = 247.5, cut to 247.
        ASSERT_EQ(sys->change_res(size, size * 3 / 4), 1);
        open_loading_bar();
        ASSERT_GE(loading_bar_sprite, 0);
        const int width = sys->rend->bitmap(sys->sprites[loading_bar_sprite].bitmap)->width();
        EXPECT_EQ(width, size == 640 ? 198 : 247);
        // A bar just opened is wholly cropped, so nothing of it shows before the first
        // draw_loading_bar.
        EXPECT_EQ(sys->sprites[loading_bar_sprite].crop_right, width);
        for (float f : {0.0f, 0.5f, 1.0f}) {
            draw_loading_bar(f);
            EXPECT_EQ(sys->sprites[loading_bar_sprite].crop_right, static_cast<int>((1.0f - f) * width)) << f;
        }
        // the full bar is on the shown page at its place
        const plat::Surface* shown = plat::shown_picture();
        ASSERT_NE(shown, nullptr);
        // The loop ended on a full bar, so a pixel at its middle, a few rows down, must be lit.
        // The place is scaled from the 640x480 layout, as the bar itself is.
        const int x = static_cast<int>(kLoadingBarX * g_scale_x) + width / 2;
        const int y = static_cast<int>(kLoadingBarY * g_scale_y) + 5;
        EXPECT_NE(shown->row(y)[x], 0);
        close_loading_bar();
        // Drops this mode's bitmaps so that the next pass loads the bar anew at its own size.
        sys->unload_all_bmp();
    }
}

// The board is redrawn on every fifth call and not on each one, so the test follows a single texel
// from call to call.
TEST_F(Hud, SmallScoreboardEveryFifthCall) {
    pack venue("estadio.dat");
    ASSERT_GE(sys->rend->loadtexture("marcp.bmp", &venue, 0), 0);
    // The fonts must land in slots 0 to 5 in this order, since the slot number is how the text
    // code refers to them.
    for (int f = 0; f < 6; ++f) ASSERT_EQ(sys->load_font_unscaled("hf12.bmp", data_pack, k_font_table_b, -2), f);
    int row = 0, h = 0;
    // Locks, reads one texel and unlocks again, so no lock is held while the board is updated. The
    // position uses the row length the lock returns, and a texture that cannot be locked reads as
    // 0.
    auto texel = [&](int x, int y) {
        uint16_t* t = sys->rend->lock_texture("marcp.bmp", &row, &h);
        const uint16_t v = t ? t[y * row + x] : 0;
        sys->rend->unlock_texture("marcp.bmp");
        return v;
    };
    sys->back->fill(0xF800);
    small_scoreboard_on = 1;
    small_scoreboard_tick = 0;
    const uint16_t before = texel(20, 20);
    for (int call = 1; call <= 10; ++call) {
        if (call == 6) sys->back->fill(0x07E0);
        update_small_scoreboard(call == 10 ? "LINE" : nullptr, nullptr);
        const uint16_t now = texel(20, 20);
        // Calls 1 to 4 must leave the texture alone and the fifth must change it. The later calls
        // are only run, the tenth with a line of text so that the second redraw also passes
        // through the text drawing.
        if (call < 5) {
            EXPECT_EQ(now, before) << call;
        } else if (call == 5) {
            EXPECT_NE(now, before);
        }
    }
    // Switched off, the board must neither touch the texture nor count calls; otherwise its first
    // redraw after being switched on would come early.
    small_scoreboard_on = 0;
    small_scoreboard_tick = 0;
    sys->back->fill(0x001F);
    const uint16_t still = texel(20, 20);
    for (int call = 0; call < 10; ++call) update_small_scoreboard("A", "B");
    EXPECT_EQ(texel(20, 20), still);
    EXPECT_EQ(small_scoreboard_tick, 0);
}

// ---------------------------------------------------------------- effort

class Effort : public EventFramework {
protected:
    // The effort code keeps its speeds, latches, guards and gains in globals, so every one these
    // tests depend on gets a known value here. The round gains let the expected speeds be worked
    // out by hand.
    void SetUp() override {
        EventFramework::SetUp();
        max_velocidad = 1.0f;
        for (float& v : runner_speed) v = 0.0f;
        pla_one = 0;
        pla_two = 1;
        tap_armed_p1 = tap_armed_p2 = 0;
        release_guard_p1 = release_guard_p2 = 0;
        use_teclado = 0;
        cfg_keys_one[2] = 30;
        cfg_keys_one[3] = 31;
        cfg_keys_two[2] = 36;
        cfg_keys_two[3] = 37;
        tap_gain = 0.1f;
        green_press_gain = 0.2f;
        red_press_loss = 0.05f;
        std::memset(g_keys, 0, sizeof g_keys);
        std::memset(g_keys_prev, 0, sizeof g_keys_prev);
    }
    // Stands for one frame of input: the present keys become the previous ones, then only the
    // listed keys are down. A key named in two calls running is held, not pressed again; an empty
    // call releases everything.
    void frame(std::initializer_list<int> keys) {
        std::memcpy(g_keys_prev, g_keys, sizeof g_keys);
        std::memset(g_keys, 0, sizeof g_keys);
        for (int k : keys) g_keys[k] = 0x80;
    }
};

// Each row names a country and an event section and tells whether its file is found. The code is
// case sensitive, so JAP reads and jap does not. The handicap multiplies the red-press loss by
// 1.25 or 1.5, but only in game mode 0. Stamina comes only with the long event's section.
TEST_F(Effort, TuningFiles) {
    struct tuning_case {
        const char* code;
        const char* key;
        int mode, handicap;
        bool reads;
        bool stamina_read;
        float red_factor;
    } cases[] = {
        {"JAP", "100M", 0, 0, true, false, 1.0f},   {"jap", "100M", 0, 0, false, false, 1.0f},
        {"KEN", "3000MO", 0, 0, true, true, 1.0f},  {"ESP", "100M", 0, 2, true, false, 1.5f},
        {"ESP", "100M", 1, 2, true, false, 1.0f},   {"ESP", "100M", 0, 1, true, false, 1.25f},
        {"XXX", "100M", 0, 0, false, false, 1.0f},
    };
    for (const tuning_case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.key);
        // Marker values: a field still at 0.5, or stamina still at 7, was not written by the load.
        tap_gain = green_press_gain = red_press_loss = effort_decay = 0.5f;
        stamina = 7.0f;
        game_mode = c.mode;
        handicap = c.handicap;
        load_effort_tuning(c.code, c.key);
        if (!c.reads) {
            EXPECT_EQ(tap_gain, 0.5f);
            EXPECT_EQ(red_press_loss, 0.5f);
            continue;
        }
        const char* file = effort_tuning_file(c.code);
        ASSERT_NE(file, nullptr);
        // The expected numbers are read from the same file, so retuning a country does not break
        // the test; only the keys used and the handicap factor are fixed.
        inifile ini(file, data_pack);
        EXPECT_FLOAT_EQ(tap_gain, ini.get_float(c.key, "INC_TECLA_OK"));
        EXPECT_FLOAT_EQ(red_press_loss, ini.get_float(c.key, "DEC_PULSA_ROJO") * c.red_factor);
        EXPECT_EQ(stamina != 7.0f, c.stamina_read);
    }
}

TEST_F(Effort, KeyAlternationGuardAndCap) {
    // same key twice: one gain
    frame({30});
    speed_tap_player1();
    // From a standstill the first tap gives 0 + (1 - 0) x 0.1 = 0.1.
    const float one = runner_speed[0];
    EXPECT_FLOAT_EQ(one, 0.1f);
    frame({});
    // Released and pressed again, the same key is a new press, yet it earns nothing: the latch now
    // waits for the other key.
    frame({30});
    speed_tap_player1();
    EXPECT_FLOAT_EQ(runner_speed[0], one);
    // the other key counts: speed + (1 - v / cap) x gain
    frame({31});
    speed_tap_player1();
    // The gain shrinks as the speed nears the cap: 0.1 + 0.9 x 0.1 = 0.19.
    EXPECT_FLOAT_EQ(runner_speed[0], one + (1.0f - one) * 0.1f);
    // player two uses its own map and latch
    frame({36});
    speed_tap_player2();
    EXPECT_FLOAT_EQ(runner_speed[1], 0.1f);
    // at the cap nothing changes
    runner_speed[0] = 1.0f;
    frame({30});
    speed_tap_player1();
    frame({31});
    speed_tap_player1();
    EXPECT_FLOAT_EQ(runner_speed[0], 1.0f);
    // half the cap and gain g: 0.5 cap + 0.5 g
    max_velocidad = 2.0f;
    runner_speed[0] = 1.0f;
    // Puts the latch back to its starting state so that key 30 counts, whatever the presses at the
    // cap left in it.
    tap_armed_p1 = 0;
    frame({30});
    speed_tap_player1();
    EXPECT_FLOAT_EQ(runner_speed[0], 1.05f);
    // a cap that is not positive leaves the speed alone
    max_velocidad = -1.0f;
    // Without the guard a negative cap would turn the formula round: 1 - 1.05 / -1 = 2.05, a
    // larger gain than from a standstill.
    frame({31});
    speed_tap_player1();
    EXPECT_FLOAT_EQ(runner_speed[0], 1.05f);
}

// Here a press is judged by the dial: in the green zone it adds a share of what is missing to the
// cap, outside it subtracts a fixed loss. The steps build on each other, so their order matters.
TEST_F(Effort, TimedPresses) {
    radar dial;
    iControl = 1;
    // With the guard up, a key still held from before pins the speed to 0.001 whatever it was;
    // only a frame without the key lowers the guard.
    release_guard_p1 = 1;
    runner_speed[0] = 0.3f;
    frame({30});
    speed_press_player1(0, 1, &dial);
    EXPECT_FLOAT_EQ(runner_speed[0], 0.001f);  // pinned until released
    frame({});
    speed_press_player1(0, 1, &dial);
    EXPECT_EQ(release_guard_p1, 0);
    // Angles wrap by a full turn: -7 + 6.2832 = -0.7168. The offset set further down wraps the
    // other way, from 7 to 0.7168.
    dial.set_angle(-7.0f);  // about -0.7168: green
    ASSERT_TRUE(dial.in_green_zone());
    runner_speed[0] = 0.5f;
    frame({30});
    speed_press_player1(0, 1, &dial);
    // Green at half speed: 0.5 + (1 - 0.5) x 0.2 = 0.6.
    EXPECT_FLOAT_EQ(runner_speed[0], 0.5f + 0.5f * 0.2f);
    dial.set_angle(-3.0f);
    ASSERT_FALSE(dial.in_green_zone());
    // No frame has passed since the green press, so key 30 still reads as newly pressed, and this
    // time the dial is outside the zone: 0.6 - 0.05 = 0.55.
    speed_press_player1(0, 1, &dial);
    EXPECT_FLOAT_EQ(runner_speed[0], 0.6f - 0.05f);
    runner_speed[0] = 0.01f;
    speed_press_player1(0, 1, &dial);
    // A loss larger than the speed left stops at 0: 0.01 - 0.05 must not make the athlete run
    // backwards.
    EXPECT_FLOAT_EQ(runner_speed[0], 0.0f);
    dial.set_angle(-5.2f);
    EXPECT_TRUE(dial.in_green_zone());
    dial.set_offset(7.0f);
    EXPECT_NEAR(dial.offset, 0.7168f, 1e-3);
    // player two's control is the other device: with the keyboard setting, Shift
    runner_speed[1] = 0.5f;
    frame({30});
    g_input->controls = CTL_SHIFT;
    speed_press_player2(0, 1, &dial);
    EXPECT_GT(runner_speed[1], 0.5f);
    g_input->controls = 0;
    // the computer's demonstration
    g_cpu_plays = 1;
    // The speed was 0 a moment ago, so reaching 0.9 in one call cannot come from a timed press,
    // which adds at most 0.2.
    speed_press_player1(3, 3, &dial);
    EXPECT_GE(runner_speed[0], 0.9f);
    g_cpu_plays = 0;
}

// A bar shows the speed by blanking rows of its texture. The test counts the blank rows for each
// speed and cap.
TEST_F(Effort, SpeedBars) {
    pack m("marcador.dat");
    const int full = sys->load_bmp("barload.bmp", &m, 0);
    ASSERT_GE(full, 0);
    plat::Surface* src = sys->rend->bitmap(full);
    // The target starts as a copy of the full bar, so any blank row beyond the picture's own was
    // made by draw_speed_bars.
    std::vector<uint16_t> px(src->pixels(), src->pixels() + src->width() * src->height());
    const int target = sys->rend->load_bmp_pixels("BAR1", src->width(), src->height(), px.data(), 0);
    ASSERT_GE(target, 0);
    // Counts the rows in which every texel is zero; one lit texel is enough to keep a row out of
    // the count.
    auto cleared_rows = [&] {
        int row = 0, h = 0, bits = 0;
        uint16_t* p = sys->lock_bmp(target, &row, &h, &bits);
        int n = 0;
        for (int y = 0; y < h; ++y) {
            bool clear = true;
            for (int x = 0; x < row; ++x) clear = clear && p[y * row + x] == 0;
            n += clear;
        }
        sys->unlock_bmp(target);
        return n;
    };
    const int h = src->height();
    struct bar_case {
        float speed, cap;
        // For a bar 40 rows high, standing still blanks all 40, half speed blanks 40 - 20 + 1 = 21
        // and full speed still blanks 1. A cap of zero or less counts as no speed, which also
        // avoids dividing by it.
        int rows;
    } cases[] = {{0.0f, 1.0f, h}, {1.0f, 1.0f, 1}, {0.5f, 1.0f, h - h / 2 + 1}, {0.5f, 0.0f, h}, {0.5f, -1.0f, h}};
    for (const bar_case& c : cases) {
        max_velocidad = c.cap;
        runner_speed[0] = c.speed;
        draw_speed_bars(full, target, -1);
        EXPECT_EQ(cleared_rows(), c.rows) << c.speed << " " << c.cap;
    }
}

// ---------------------------------------------------------------- cameras

class Cameras : public EventFramework {
protected:
    // The engine must be up before the body loads. The camera state is cleared because several
    // modes smooth from the last frame's values, and an earlier test's would shift every expected
    // position.
    void SetUp() override {
        EventFramework::SetUp();
        athlete_pack = std::make_unique<pack>("models\\hombre1.dat");
        target = std::make_unique<complex2>("alta.o3d", athlete_pack.get(), 1);
        cam = g_camera1;
        camera_state = camera_state_t{};
        current_event = 0;
    }
    // The body goes before its archive, and both the body and the dome before the engine they were
    // loaded into. The dome is a bare global that one test creates, so it is cleared here or the
    // next test would meet a dead pointer.
    void TearDown() override {
        target.reset();
        delete sky_dome;
        sky_dome = nullptr;
        athlete_pack.reset();
        EventFramework::TearDown();
    }
    std::unique_ptr<pack> athlete_pack;
    std::unique_ptr<complex2> target;
    camera* cam = nullptr;
};

// The curve must pass through its points: at 0 it gives v[s] and at 1 it gives v[s + 1]. Inside,
// the slope at a point is half the step between its neighbours: at point 1 that is (5 - 0) / 2 =
// 2.5.
TEST_F(Cameras, SplineEndsAndTangents) {
    const float v[5] = {0, 10, 5, 20, 30};
    for (int s = 0; s < 4; ++s) {
        EXPECT_FLOAT_EQ(camera_spline(v, 0, s, 5), v[s]);
        EXPECT_FLOAT_EQ(camera_spline(v, 1, s, 5), v[s + 1]);
    }
    // one-sided slopes at the segment ends
    const float e = 1e-3f;
    auto start_slope = [&](int s) { return (camera_spline(v, e, s, 5) - camera_spline(v, 0, s, 5)) / e; };
    auto end_slope = [&](int s) { return (camera_spline(v, 1, s, 5) - camera_spline(v, 1 - e, s, 5)) / e; };
    for (int s = 1; s < 4; ++s) {
        // The slope leaving one segment equals the slope entering the next, so the camera does not
        // jerk where segments meet. The tolerance covers the error of the small finite step.
        EXPECT_NEAR(end_slope(s - 1), start_slope(s), 0.15f) << s;
        EXPECT_NEAR(start_slope(s), (v[s + 1] - v[s - 1]) / 2, 0.15f) << s;
    }
    // The end points lack a neighbour, so their slope comes from three points on one side: 2 x 10
    // - 0 - 2.5 = 17.5 at the start and 45 - 40 + 2.5 = 7.5 at the end.
    EXPECT_NEAR(start_slope(0), 2 * v[1] - 1.5f * v[0] - 0.5f * v[2], 0.15f);
    EXPECT_NEAR(end_slope(3), 1.5f * v[4] - 2 * v[3] + 0.5f * v[2], 0.15f);
}

// Runs the camera modes one after another on the same target. Most modes read and write state that
// outlives the call, so each block first sets what its mode depends on; moving a block can change
// its result.
TEST_F(Cameras, ModeTable) {
    target->set_position(1000, 0, -4000);
    target->angle_y = 0.3f;
    tv_cameras[0] = {2000, 500, -4000};
    tv_cameras[1] = {0, 500, -4000};  // the same estimated distance: the first wins
    tv_cameras[2] = {9000, 500, 9000};
    tv_cameras[3] = {-9000, 500, 9000};
    auto pos = [&] { return vec3f{cam->x, cam->y, cam->z}; };
    auto expect_pos = [&](vec3f p, float x, float y, float z) {
        EXPECT_NEAR(p.x, x, 0.05f);
        EXPECT_NEAR(p.y, y, 0.05f);
        EXPECT_NEAR(p.z, z, 0.05f);
    };
    const float h = 0.3f;
    // 0: smoothed from zero
    place_camera(cam, 0, target.get());
    // The goal lies 800 units away, an eighth of a turn off the heading. Starting from 0, x and z
    // cover a tenth of the way in one frame, while the height is taken over at once.
    expect_pos(pos(), (1000 + 800 * std::sin(h - 0.7854f)) * 0.1f, 500, (-4000 - 800 * std::cos(h - 0.7854f)) * 0.1f);
    // 1: follow behind (first frame, target moved from 0,0)
    camera_state = camera_state_t{};
    place_camera(cam, 1, target.get());
    {
        // The smoothing divisor grows with the distance the target moved since the last frame.
        // With the state cleared it seems to have moved 1000 in x and 4000 in z, giving weights of
        // about 45455 and 181818, so the camera hardly leaves 0.
        const float wx = 1000 * 0.454545f * 100, wz = 4000 * 0.454545f * 100;
        expect_pos(pos(), (1000 - 350 * std::sin(h)) / (wx + 10), 300, (-4000 + 350 * std::cos(h)) / (wz + 10));
    }
    // 47 at the pool and not
    for (int event : {0, 20}) {
        current_event = event;
        camera_state = camera_state_t{};
        camera_state.prev_x = 1000;
        // The previous position equals the present one, so both weights are 0 and the divisor is
        // the bare 10. Only the height depends on the event: 600 for event 20 and 400 for event 0.
        camera_state.prev_z = -4000;  // standing still: weights 0
        place_camera(cam, 47, target.get());
        const float g = h + 1.5708f;
        expect_pos(pos(), (1000 - 850 * std::sin(g)) / 10, event == 20 ? 600 : 400, (-4000 + 850 * std::cos(g)) / 10);
    }
    current_event = 0;
    // 2: the nearest TV camera, moved forward by distance - 800
    place_camera(cam, 2, target.get());
    {
        const vec3f p = pos();
        // Distance from TV camera 0 to where the camera ended, which is how far it was moved
        // forward.
        const float d = std::sqrt((p.x - 2000) * (p.x - 2000) + (p.y - 500) * (p.y - 500) + (p.z + 4000) * (p.z + 4000));
        // The forward step uses the rough estimate of 1125 and gives 325. The exact distance,
        // about 1118, would give 318 and fall outside the tolerance.
        EXPECT_NEAR(d, 1000 + 125 - 800 + 0.0f, 1.0f);  // estimate 1000 + 500/4, then forward
        // Moving 325 units from x = 2000 towards 1000 stays above 1000; starting from camera 1 at
        // x = 0 it could not get there.
        EXPECT_GT(p.x, 1000);  // from camera 0, not camera 1
    }
    current_event = 20;
    place_camera(cam, 2, target.get());
    EXPECT_GT(cam->y, 500);  // raised by 250 before moving forward
    current_event = 0;
    // 4: the mouse orbit holds 200..1200
    g_input->mouse_dy = 5000;
    place_camera(cam, 4, target.get());
    EXPECT_FLOAT_EQ(camera_state.orbit_distance, 1200);
    g_input->mouse_dy = -5000;
    place_camera(cam, 4, target.get());
    EXPECT_FLOAT_EQ(camera_state.orbit_distance, 200);
    g_input->mouse_dy = 0;
    // 13: the rail count grows by 2 while below 191
    cam_rail = {100, 50, 100};
    cam_rail_count = 188;
    // Traced: the count goes 188 to 190 and the camera to 102; then 190 to 192 and 104. At 192 it
    // is no longer below 191, so the third call leaves the camera where it was.
    place_camera(cam, 13, target.get());
    expect_pos(pos(), 102, 50, 98);
    place_camera(cam, 13, target.get());
    EXPECT_EQ(cam_rail_count, 192);
    place_camera(cam, 13, target.get());
    expect_pos(pos(), 104, 50, 96);
    // 17: the fly-over stops after segment 6
    camera_state.spline_t = 0;
    camera_state.spline_segment = 0;
    // Far more frames than the flight needs, so the checks below see it at rest.
    for (int f = 0; f < 2000; ++f) place_camera(cam, 17, target.get());
    EXPECT_EQ(camera_state.spline_segment, 6);
    const vec3f end = pos();
    place_camera(cam, 17, target.get());
    // One more call at the end must not move the camera: the last segment holds instead of
    // starting over.
    expect_pos(pos(), end.x, end.y, end.z);
    EXPECT_FLOAT_EQ(end.y, 200);
    // 26: the blend point glides, the offset sinks
    cam_blend = 0;
    cam_offset = {0, 100, 0};
    place_camera(cam, 26, target.get());
    expect_pos(pos(), -6797.21f, 131.142f, -265.605f);
    // One call moves the blend from 0 to 0.03 and the offset from 100 to 85, so the checked
    // position belongs to the first step only.
    EXPECT_FLOAT_EQ(cam_blend, 0.03f);
    EXPECT_FLOAT_EQ(cam_offset.y, 85);
    // 34: the circle holds at 1.57075 and the height at 250 or above
    cam_script[0] = 1.5f;
    cam_script[2] = 0;
    for (int f = 0; f < 40; ++f) place_camera(cam, 34, target.get());
    EXPECT_FLOAT_EQ(cam_script[0], 1.57075f);
    EXPECT_GE(cam_script[2], 250);
    // 64: the free camera moves forward by 50 with the left button
    cam->set_pos(0, 0, 0);
    cam->set_angles(0, 0, 0);
    g_input->mouse_buttons = 1;
    place_camera(cam, 64, target.get());
    g_input->mouse_buttons = 0;
    // Only the length of the step is checked, so the test does not depend on which way a camera
    // with zero angles looks.
    EXPECT_NEAR(std::sqrt(cam->x * cam->x + cam->y * cam->y + cam->z * cam->z), 50, 0.1f);
    // 3, 60, 65, 2000: only the dome follows the camera
    pack venue("estadio.dat");
    // Owned by the global from here on; TearDown deletes it, also when a check below stops the
    // test.
    sky_dome = new complex2("cupula.o3d", &venue, 9);
    for (int mode : {3, 60, 65, 2000}) {
        // Put back before every mode, so that each one is shown to leave the camera alone and not
        // just to repeat the last position.
        cam->set_pos(11, 22, 33);
        place_camera(cam, mode, target.get());
        expect_pos(pos(), 11, 22, 33);
        EXPECT_FLOAT_EQ(sky_dome->x, 11);
        EXPECT_FLOAT_EQ(sky_dome->z, 33);
    }
}

// With centre (100, 200), radius 200 and angle 0 the first camera stands at x = 100 + 0 and z =
// 200 + 200 = 400.
TEST_F(Cameras, OrbitPlacesBothCameras) {
    start_orbit_camera(100, 0, 200, 0.0f);
    // The height may lie anywhere from 101 to 150, so the second camera is compared with the value
    // chosen and not with a constant.
    const float h = camera_state.orbit_height;
    EXPECT_GE(h, 101);
    EXPECT_LE(h, 150);
    EXPECT_NEAR(g_camera1->x, 100, 0.01);
    EXPECT_NEAR(g_camera1->z, 400, 0.01);
    EXPECT_NEAR(g_camera2->y, h, 0.01);
    update_orbit_camera();
    // One update turns the angle from 0 to one step, so x moves to 100 + 200 x sin(step).
    EXPECT_NEAR(g_camera2->x, 100 + 200 * std::sin(camera_state.orbit_step), 0.01);
}

// ---------------------------------------------------------------- computer results

class Simulation : public EventFramework {
protected:
    // Every team gets the same athlete in every slot, so differences between simulated marks come
    // from the random draws alone, and it does not matter which slot an event uses.
    void SetUp() override {
        EventFramework::SetUp();
        MiVPartida = {};
        for (team_record& t : MiVPartida.e)
            for (athlete_record& a : t.p) a = athlete();
    }
    static athlete_record athlete() {
        athlete_record a{};
        a.nPais = 1;
        a.b_fuerza = 40;
        a.b_reflejos = 85;
        a.b_salto = 40;
        a.b_lanzamiento = 40;
        a.e_fuerza = 14;
        a.e_concentracion = 8;
        return a;
    }
};

// Repeats the simulation by hand from the same seed. It fixes the order of the draws as well as
// the formula: one draw more or less would shift every later number, and with it every result that
// follows from a given seed.
TEST_F(Simulation, JumpsPinTheFormulaAndDrawOrder) {
    plat::fix_random_seed(99);
    simulate_cpu_jumps(5, 7);
    // the same draws by hand
    plat::fix_random_seed(99);
    // The archive is a temporary that closes at the end of this statement, so the ini reader must
    // have taken in its text by then; the values are read afterwards.
    inifile ini("basicos.ini", std::make_unique<pack>("longjump.dat").get());
    const float g = ini.get_float("BASE", "MAX_FUERZA_TIOS"), a = ini.get_float("BASE", "CPU_ANGULO"),
                f = ini.get_float("BASE", "CPU_MAXDIS");
    const athlete_record s = athlete();
    for (int k = 1; k <= 3; ++k) {
        // The modulus is the athlete's e_fuerza of 14, so b is 0 to 13.
        const float b = static_cast<float>(plat::random15() % 14);
        // A remainder of division by 1 is 0, so a1 is -8 every time. The call must stay all the
        // same, because it uses up one number of the sequence.
        const float a1 = static_cast<float>(plat::random15() % 1) - 8.0f;
        const float a2 = static_cast<float>(plat::random15() % 8);
        // With b = 10 the strength part is (10 + 40 + 40) x 0.01 = 0.9 of g; with a2 = 4 the angle
        // is (100 - 44) x 0.01 = 0.56 of a.
        const float P = (b + s.b_salto + s.b_fuerza) * g * 0.01f, A = (100 - (a2 + s.b_salto)) * a * 0.01f;
        const float r = static_cast<float>(plat::random15() % 20);
        // The jump term has a floor of 0.35, so a poor draw still gives 7.9 x 0.35 = 2.765 m
        // before the loss is taken off. That loss starts from (100 - 77) x 0.01 = 0.23 of f.
        const float v = 7.9f * std::fmax(0.35f, std::sin(A) * P) - ((100 - (a1 + s.b_reflejos)) * f * 0.01f - r + 330) * 0.001f;
        EXPECT_FLOAT_EQ(MiVPartida.e[7].results[k], v) << k;
    }
    EXPECT_EQ(MiVPartida.e[6].results[1], 0.0f);  // teams before the first are left alone
}

// Checks rules rather than exact numbers over twenty seeds: a team's three heights rise in steps
// of 5 cm, and no two teams end on the same best.
TEST_F(Simulation, HeightsProperties) {
    world_records_men[7] = 2.45f;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        plat::fix_random_seed(seed);
        for (int t = 1; t <= 7; ++t) MiVPartida.e[t].p[3].e_fuerza = static_cast<float>(seed % 3);  // many ties
        n_play = 8;
        simulate_cpu_heights(7, 0);
        // A set keeps equal values once, so seven entries for seven teams means that every tie was
        // broken.
        std::set<float> heights;
        for (int t = 1; t <= 7; ++t) {
            const float* r = MiVPartida.e[t].results;
            heights.insert(r[3]);
            EXPECT_NEAR(r[2] - r[1], 0.05f, 1e-4);
            EXPECT_NEAR(r[3] - r[2], 0.05f, 1e-4);
        }
        EXPECT_EQ(heights.size(), 7u) << seed;
    }
    // the example: n_play 3, bests 2.20 and 2.10
    MiVPartida = {};
    n_play = 3;
    for (int t = 1; t <= 7; ++t) MiVPartida.e[t].p[3] = athlete();
    simulate_cpu_heights(7, 0);
    // the places follow the simulated bests: the player last
    EXPECT_EQ(MiVPartida.e[0].place, 3);
    // Finds the better of the two computers first and then expects it in first place, so the check
    // holds whichever one the draws favour.
    EXPECT_EQ(MiVPartida.e[1].results[3] > MiVPartida.e[2].results[3] ? MiVPartida.e[1].place : MiVPartida.e[2].place, 1);
}

TEST_F(Simulation, ScoresCapsTotalsAndDegenerateStatistics) {
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        plat::fix_random_seed(seed);
        // Alternates men and women from seed to seed, so both caps of event 27 are tried: 270 for
        // men and 161 for women.
        team_sex = seed % 2;
        simulate_cpu_scores(27, 1);
        const float cap = team_sex ? 161.0f : 270.0f;
        for (int t = 1; t <= 7; ++t) {
            EXPECT_LE(MiVPartida.e[t].results[2], cap);
            EXPECT_LE(MiVPartida.e[t].results[3], cap);
            EXPECT_GE(MiVPartida.e[t].results[2], 0.0f);
        }
        for (int event : {28, 29, 30}) {
            simulate_cpu_scores(event, 1);
            for (int t = 1; t <= 7; ++t) {
                const float* r = MiVPartida.e[t].results;
                // In these events the later results never fall below the earlier ones.
                EXPECT_GE(r[2], r[1]);
                EXPECT_GE(r[3], r[2]);
            }
        }
    }
    team_sex = 0;
    // In the draws written out above the statistic serves as the modulus. Below 1 it would be cut
    // to 0 and divide by zero, and NaN has no integer value, so all three cases have to yield 0.
    EXPECT_EQ(stat_draw(0.5f), 0);
    EXPECT_EQ(stat_draw(0.0f), 0);
    EXPECT_EQ(stat_draw(std::nanf("")), 0);
    // EF + BF = 0 gives marks of 0
    for (team_record& t : MiVPartida.e) {
        t.p[5].e_fuerza = 0;
        t.p[5].b_fuerza = 0;
    }
    for (int event : {27, 28, 29})
        simulate_cpu_scores(event, 0);
    // With both strengths at 0 any division by their sum would give infinity or NaN, which would
    // then spread into places and tables.
    for (const team_record& t : MiVPartida.e)
        for (int k = 1; k <= 3; ++k) EXPECT_TRUE(std::isfinite(t.results[k]));
    // NaN statistics: the flight ends and the mark is 0
    for (team_record& t : MiVPartida.e) t.p[5].b_lanzamiento = std::nanf("");
    // Comparisons with NaN are false, so a flight loop that waits for one could run for ever.
    // Starting at team 0 puts the player's row under the same check.
    simulate_cpu_throws(9, 0);
    for (int t = 0; t <= 7; ++t)
        for (int k = 1; k <= 3; ++k) EXPECT_EQ(MiVPartida.e[t].results[k], 0.0f);
}

// Simulates with the athletes of the real database to catch data or tuning that gives marks nobody
// would believe. It checks the mean for each country, since single marks scatter more.
TEST_F(Simulation, DatabaseAthletesMarkRanges) {
    struct range {
        // The group is the slot in a team's athletes that the simulated event reads: 2 for the
        // jumps and 5 for the throws.
        int event, group;
        float men_lo, men_hi, women_lo, women_hi;
    } ranges[] = {{5, 2, 7.2f, 8.6f, 5.8f, 7.3f},   {6, 2, 15.0f, 17.8f, 12.5f, 15.2f}, {9, 5, 17, 22.5f, 15, 21},
                  {10, 5, 56, 90, 42, 68},          {11, 5, 50, 75, 45, 74},            {12, 5, 56, 90, 42, 68}};
    // The discus is wider than the others on purpose: its ceiling is the
    // one the played throw needs, and the countries' throwing spread then
    // gives the weakest and strongest countries means near 49 and 77 m (men).
    // The hammer's and the javelin's likewise: their ceilings give the countries means of about
    // 56-90 m (men) and 42-68 m (women).
    for (int sex = 0; sex < 2; ++sex) {
        team_sex = sex;
        const athlete_record* table = sex ? athletes_women : athletes_men;
        const int count = sex ? athletes_women_count : athletes_men_count;
        ASSERT_GT(count, 0);
        for (const range& r : ranges) {
            SCOPED_TRACE(r.event);
            const float lo = sex ? r.women_lo : r.men_lo, hi = sex ? r.women_hi : r.men_hi;
            for (int i = 0; i < count; i += athletes_per_country) {  // one athlete per country
                double sum = 0;
                int n = 0;
                for (uint32_t seed = 1; seed <= 6; ++seed) {
                    plat::fix_random_seed(seed);
                    // The same athlete goes into every team, and teams 6 and 7 are simulated. Six
                    // seeds, two teams and three attempts give 36 marks for each mean.
                    for (team_record& t : MiVPartida.e) t.p[r.group] = table[i];
                    if (r.event <= 6)
                        simulate_cpu_jumps(r.event, 6);
                    else
                        simulate_cpu_throws(r.event, 6);
                    for (int t = 6; t <= 7; ++t)
                        for (int k = 1; k <= 3; ++k) {
                            const float m = MiVPartida.e[t].results[k];
                            ASSERT_TRUE(std::isfinite(m));
                            // Asserted on each mark, because a single zero or a NaN could hide in
                            // the mean or make it useless.
                            ASSERT_GT(m, 0.0f);
                            sum += m;
                            ++n;
                        }
                }
                const double mean = sum / n;
                // the typical mark in range; the countries' strengths spread the
                // throws a little wider than the ranges, so 5 % either side
                EXPECT_GE(mean, lo * 0.95) << table[i].initials << " sex " << sex;
                // For the men's long jump the two limits come to 7.2 x 0.95 = 6.84 and 8.6 x 1.05
                // = 9.03.
                EXPECT_LE(mean, hi * 1.05) << table[i].initials << " sex " << sex;
            }
        }
    }
    team_sex = 0;
}

// ---------------------------------------------------------------- sound banks

class Banks : public EventFramework {};

TEST_F(Banks, LoadFreeAndAmbient) {
    // One row ties a bank's description to its load and free functions and to the two arrays that
    // receive the slots, so all four banks pass through the same checks.
    struct bank_case {
        const sound_bank* bank;
        void (*load)();
        void (*release)();
        int32_t* own;
        int32_t* common;
    } cases[] = {{&k_throw_bank, load_throw_sounds, free_throw_sounds, throw_samples, throw_common_samples},
                 {&k_jump_bank, load_jump_sounds, free_jump_sounds, jump_samples, jump_common_samples},
                 {&k_race_bank, load_race_sounds, free_race_sounds, race_samples, race_common_samples},
                 {&k_distance_bank, load_distance_sounds, free_distance_sounds, distance_samples, distance_common_samples}};
    for (const bank_case& c : cases) {
        SCOPED_TRACE(c.bank->archive);
        c.load();
        std::set<int32_t> slots;
        for (int i = 0; i < c.bank->own_count; ++i) {
            EXPECT_GE(c.own[i], 0) << c.bank->own[i];
            slots.insert(c.own[i]);
        }
        for (int i = 0; i < c.bank->common_count; ++i) {
            EXPECT_GE(c.common[i], 0) << c.bank->common[i];
            slots.insert(c.common[i]);
        }
        // As many different slots as names: no two samples of a bank share a slot, so freeing one
        // cannot silence another.
        EXPECT_EQ(slots.size(), static_cast<size_t>(c.bank->own_count + c.bank->common_count));
        c.release();
        // The slot numbers were copied into the set before the release, which is why the buffers
        // can still be looked up after the bank has cleared its own.
        for (int32_t s : slots) EXPECT_EQ(g_sound->buffer(s), nullptr);
        for (int i = 0; i < c.bank->own_count; ++i) EXPECT_EQ(c.own[i], -1);
    }
    EXPECT_EQ(std::string(k_race_bank.common[3]), "07_1.wav");
    // The sound plays for the four draws 1351 to 1354; both neighbours are tested because the
    // limits themselves are excluded.
    const std::pair<int, bool> draws[] = {{1350, false}, {1351, true}, {1354, true}, {1355, false}};
    for (const auto& [r, plays] : draws) EXPECT_EQ(ambient_draw_plays(r), plays) << r;
    play_random_ambient();  // with the bank freed: silent, no failure
}

TEST_F(Banks, AMissingSampleLeavesItsSlotEmpty) {
    // the throw bank from loose files, one sample left out
    pack lanza("sonidos\\lanza.dat"), common("sonidos\\samples.dat");
    testutil::ScratchDirs dirs;
    // Writes a sample out of its archive as a loose file, in a folder named after the archive:
    // sonidos\lanza.dat becomes sonidos/lanza/.
    auto copy = [&](pack& from, const std::string& dir, const char* name) {
        size_t n = 0;
        buffer_ptr data(from.load(name, &n));
        dirs.put(dir + name, std::vector<uint8_t>(data.get(), data.get() + n));
    };
    for (int i = 0; i < k_throw_bank.own_count; ++i)
        if (i != 4) copy(lanza, "sonidos/lanza/", k_throw_bank.own[i]);
    for (int i = 0; i < k_throw_bank.common_count; ++i) copy(common, "sonidos/samples/", k_throw_bank.common[i]);
    load_throw_sounds();
    // Compares two truths, so it checks both ways: slot 4 must be negative and every other one
    // must not, which shows that a gap neither stops the load nor shifts the samples after it.
    for (int i = 0; i < k_throw_bank.own_count; ++i) EXPECT_EQ(throw_samples[i] < 0, i == 4) << i;
    g_sound->play(throw_samples[4], 0);  // plays silently
    free_throw_sounds();
}

// ---------------------------------------------------------------- venues

class Venues : public EventFramework {
protected:
    // Frees the venue while the engine is still up. It also runs after a test that has already
    // freed its venue or never opened one, so free_venue must put up with being called again.
    void TearDown() override {
        free_venue();
        EventFramework::TearDown();
    }
};

TEST_F(Venues, ChooseVenueTable) {
    Arcade_Genera_Partida();
    participants = 6;
    // In mode 1 a flag of 0 draws a stadium and another value picks one: 1 gives venue 1, 2 gives
    // 8, 3 gives 9 and 7 gives 3. Events 20 and 27 to 30 have venues of their own and ignore the
    // flag, as event 28 with flag 2 shows. Mode 0 uses venue 0, unless the event has its own, and
    // leaves one player and no extras.
    struct venue_case {
        int mode, event, flag;
        int venue;  // -1: a random stadium 1..9
        int players, extras;
    } cases[] = {{1, 0, 0, -1, 6, 1}, {1, 5, 1, 1, 6, 1},  {1, 9, 2, 8, 6, 1},  {1, 13, 3, 9, 6, 1},
                 {1, 16, 7, 3, 6, 1}, {1, 20, 0, 10, 6, 1}, {1, 27, 0, 11, 6, 1}, {1, 28, 2, 12, 6, 1},
                 {1, 29, 0, 13, 6, 1}, {1, 30, 0, 14, 6, 1}, {0, 0, 1, 0, 1, 0},  {0, 22, 0, 10, 1, 0},
                 {0, 30, 0, 14, 1, 0}};
    for (const venue_case& c : cases) {
        SCOPED_TRACE(c.event);
        event_mode = c.mode;
        current_event = c.event;
        hidden_flags[7] = c.flag;
        choose_venue();
        if (c.venue >= 0) {
            EXPECT_EQ(g_estadio, c.venue);
        } else {
            EXPECT_GE(g_estadio, 1);
            EXPECT_LE(g_estadio, 9);
        }
        EXPECT_EQ(n_play, c.players);
        EXPECT_EQ(competition_extras, c.extras);
        EXPECT_EQ(iFigurantes, c.extras);
        // Compares addresses: a competitor points into MiVPartida and is no copy, so the team
        // table must outlive the event and changes to it are seen at once.
        EXPECT_EQ(competitor_athletes[2], &MiVPartida.e[2].p[event_kit_group(c.event)]);
        ASSERT_NE(sky_dome, nullptr);
        ASSERT_NE(venue_map, nullptr);
        EXPECT_EQ(pla_one, 0);
        EXPECT_EQ(pla_two, 1);
    }
    hidden_flags[7] = 0;
    event_mode = 1;
    current_event = 0;
    std::set<int> seen;
    // Different seeds must spread over the nine stadiums. Asking for only four different ones
    // keeps the test independent of the exact sequence.
    for (uint32_t seed = 1; seed <= 25; ++seed) {
        plat::fix_random_seed(seed);
        choose_venue();
        seen.insert(g_estadio);
    }
    EXPECT_GE(*seen.begin(), 1);
    EXPECT_LE(*seen.rbegin(), 9);
    EXPECT_GE(seen.size(), 4u);
    EXPECT_EQ(event_kit_group(32), 4);
    // a split-screen throw on player two's turn
    split_mode = 1;
    bTurno = 1;
    current_event = 11;
    choose_venue();
    // On the second player's turn the first competitor is team 1 and not team 0.
    EXPECT_EQ(competitor_athletes[0], &MiVPartida.e[1].p[0]);
    split_mode = bTurno = 0;
    // without the stadium items no shadow layer
    cfg_stadium = 0;
    choose_venue();
    EXPECT_EQ(venue_shadows, nullptr);
    free_venue();
    EXPECT_EQ(sky_dome, nullptr);
    EXPECT_EQ(scoreboard_pack, nullptr);
    // A number outside the table falls back to venue 1, so a damaged value cannot index past the
    // venue files.
    set_venue(99);
    EXPECT_EQ(g_estadio, 1);
}

// Checks how the rivals are dressed: with 0 they all share the player's country, with 1 they come
// from others. Names and skins are rebuilt here from the same seed.
TEST_F(Venues, CareerDressing) {
    Arcade_Genera_Partida();
    team_sex = 0;
    career.skin_number = 2;
    const int me = MiVPartida.e[0].p[0].nPais;
    plat::fix_random_seed(7);
    pon_equipamiento(0);
    // The same seed again, so the next draw repeats the first one made inside pon_equipamiento.
    plat::fix_random_seed(7);
    const int r = plat::random15() % 8;
    inifile names("hnombres.ini", data_pack);
    for (int t = 1; t <= 7; ++t) {
        const athlete_record& a = MiVPartida.e[t].p[0];
        EXPECT_EQ(a.nPais, me);
        // nPais counts from 1 and the initials from 0, hence the minus one.
        EXPECT_STREQ(MiVPartida.e[t].initials, country_initials[me - 1]);
        char key[16];
        // The names follow the drawn one in a circle of eight. With r = 5, team 1 takes NOMBRE7,
        // team 2 NOMBRE8, team 3 NOMBRE1 and team 7 NOMBRE5; NOMBRE6 is left out, so no two rivals
        // share a name.
        std::snprintf(key, sizeof key, "NOMBRE%d", (r + 1 + t - 1) % 8 + 1);
        EXPECT_STREQ(a.name, names.get_string(std::to_string(me).c_str(), key)) << t;
        EXPECT_EQ(std::strlen(a.skin), 9u);
        EXPECT_EQ(a.skin[0], 'h');
        // One athlete stands for the whole team: the other 13 slots are byte-for-byte copies of
        // slot 0.
        for (int k = 1; k < 14; ++k) EXPECT_EQ(std::memcmp(&MiVPartida.e[t].p[k], &a, sizeof a), 0);
    }
    // Skips the first five characters, the prefix and the country's initials, as in MHESP_12.BMP.
    EXPECT_EQ(std::string(MiVPartida.e[0].p[0].skin).substr(5), "_12.BMP");
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        Arcade_Genera_Partida();
        MiVPartida.e[0].p[0].nPais = 2;
        plat::fix_random_seed(seed);
        pon_equipamiento(1);
        for (int t = 1; t <= 7; ++t) {
            const int c = MiVPartida.e[t].p[0].nPais;
            if (std::strncmp(MiVPartida.e[t].p[0].skin, "mh", 2) != 0) continue;  // a team left as it was
            // The player's own country, 2, must not turn up among the rivals dressed this way, and
            // the countries stop at 8.
            EXPECT_NE(c, 2);
            EXPECT_LE(c, 8);
        }
    }
}

// ---------------------------------------------------------------- data set

class FrameworkData : public EventFramework {};

// Opens the files behind the names the framework uses, so a missing or misnamed one fails here and
// not in the middle of an event. A null name means the event has none and is skipped.
TEST_F(FrameworkData, EveryMemberTheFrameworkOpens) {
    for (int e = 0; e <= 32; ++e)
        for (int sex = 0; sex < 2; ++sex)
            if (const char* p = loading_picture(e, sex)) {
                EXPECT_GT(language_pack->member_size(p), 0u) << p;
            }
    for (const char* f : {"swi16mw.bmp", "swi16ma.bmp", "hf16mw.bmp", "fontang.bmp", "hf12.bmp"})
        EXPECT_GT(data_pack->member_size(f), 0u) << f;
    pack marcador("marcador.dat");
    EXPECT_GT(marcador.member_size("barload.bmp"), 0u);
    for (int v = 0; v < kVenues; ++v) {
        SCOPED_TRACE(venue_files[v]);
        pack venue(venue_files[v]);
        for (const char* m : {"cupula.o3d", "interior.map", "sombras.map", "camaras.ini", "marcp.bmp"})
            EXPECT_GT(venue.member_size(m), 0u) << m;
        load_tv_cameras(&venue);
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(std::isfinite(tv_cameras[i].x) && std::isfinite(tv_cameras[i].y) && std::isfinite(tv_cameras[i].z));
            // No two TV cameras of a venue may stand on the same spot. Between equal distances the
            // first wins, so the second of such a pair could never be chosen.
            for (int j = 0; j < i; ++j)
                EXPECT_FALSE(tv_cameras[i].x == tv_cameras[j].x && tv_cameras[i].z == tv_cameras[j].z);
        }
    }
    for (const sound_bank* b : {&k_throw_bank, &k_jump_bank, &k_race_bank, &k_distance_bank}) {
        pack own(b->archive), common("sonidos\\samples.dat");
        // The first pass takes the bank's own samples from its archive, the second the ones shared
        // by all banks.
        for (int pass = 0; pass < 2; ++pass)
            for (int i = 0; i < (pass ? b->common_count : b->own_count); ++i) {
                pack& p = pass ? common : own;
                const char* name = pass ? b->common[i] : b->own[i];
                size_t n = 0;
                buffer_ptr w(p.load(name, &n));
                // 44 bytes is the size of a plain WAV header. It is asserted before the fields are
                // read at fixed offsets, which would otherwise run past a short file.
                ASSERT_GE(n, 44u) << name;
                uint16_t channels, bits;
                uint32_t rate, data_bytes;
                std::memcpy(&channels, w.get() + 22, 2);
                std::memcpy(&rate, w.get() + 24, 4);
                std::memcpy(&bits, w.get() + 34, 2);
                std::memcpy(&data_bytes, w.get() + 40, 4);
                EXPECT_EQ(std::memcmp(w.get(), "RIFF", 4), 0) << name;
                // The data chunk must start right at byte 36; an extra chunk before it would move
                // every later field.
                EXPECT_EQ(std::memcmp(w.get() + 36, "data", 4), 0) << name;
                EXPECT_EQ(channels, 1);
                EXPECT_EQ(rate, 22050u);
                EXPECT_EQ(bits, 16);
                // One channel of 16-bit samples at 22050 Hz is 44100 bytes a second, so 88200
                // bytes would last 2 seconds.
                const double seconds = data_bytes / 44100.0;
                EXPECT_GE(seconds, 0.2) << name;
                EXPECT_LE(seconds, 4.0) << name;
            }
    }
    for (int c = 0; c < country_count; ++c) {
        const char* file = effort_tuning_file(country_initials[c]);
        ASSERT_NE(file, nullptr) << country_initials[c];
        inifile ini(file, data_pack);
        // A section that is missing from a country's file would not read as a positive gain, and
        // its athletes could then gain no speed from the taps.
        for (const char* s : {"LONGITUD", "altura", "Halterofilia", "TiroPlato", "100M", "3000MO", "100MM"})
            EXPECT_GT(ini.get_float(s, "INC_TECLA_OK"), 0.0f) << file << " " << s;
        EXPECT_GT(ini.get_float("5000M", "RESISTENCIA"), 0.0f);
        EXPECT_LE(ini.get_float("5000M", "RESISTENCIA"), 1.0f);
    }
    for (int e = 0; e <= 30; ++e)
        if (const char* a = simulation_archive(e)) {
            pack p(a);
            EXPECT_GT(p.member_size("basicos.ini"), 0u) << a;
        }
    pack skins("models\\skins.dat");
    for (int sex = 0; sex < 2; ++sex) {
        const athlete_record* t = sex ? athletes_women : athletes_men;
        const int n = sex ? athletes_women_count : athletes_men_count;
        // Walks every athlete of both tables, because each row names its own skin and model and
        // one wrong name would show only when that athlete is picked.
        for (int i = 0; i < n; ++i) {
            EXPECT_GT(skins.member_size(t[i].skin), 0u) << t[i].skin;
            pack body(t[i].model);
            for (const char* m : {"alta.o3d", "media.o3d", "baja.o3d", "rebaja.o3d", "skin1.bmp", "dorsal.bmp"})
                EXPECT_GT(body.member_size(m), 0u) << t[i].model << " " << m;
        }
    }
    // One or two samples of each form a skin name takes: the plain rivals' numbers and the ones
    // built from sex, country initials and kit number.
    for (const char* s : {"H0101.BMP", "M0810.BMP", "MHESP_01.BMP", "MMJAP_12.BMP", "MHKEN_11.BMP"})
        EXPECT_GT(skins.member_size(s), 0u) << s;
}

}  // namespace
