// The ranges' shared rules as plain functions: the points of a stop point,
// the aim's sweep and its fire input, the step by power, the running
// totals, the reaction choice, whole-point texts and the arrow's flight.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "engine/core/pump.h"
#include "engine/input/input.h"
#include "events/attempts/archery.h"
#include "events/attempts/attempt_event.h"
#include "events/attempts/attempt_state.h"
#include "events/attempts/shooting.h"
#include "events/common/event_state.h"
#include "game/competition.h"
#include "game/game_state.h"
#include "platform/random.h"

namespace {

// Globals these routines read, put back after each test.
class RangeRules : public ::testing::Test {
protected:
    // Saves each global before changing it, then sets a known start: a human player on player
    // one's turn, keyboard input, no key held, and 20 ms per frame. The frame counts expected
    // below depend on that 20 ms, since the half-second wait is then exactly 25 frames. A test
    // that touches another global has to save and restore it here as well.
    void SetUp() override {
        saved_ = MiVPartida;
        saved_delta_ = g_frame_delta;
        saved_cpu_ = g_cpu_plays;
        saved_teclado_ = use_teclado;
        saved_control_ = iControl;
        saved_turn_ = bTurno;
        saved_n_ = n_play;
        saved_attempt_ = g_attempt;
        std::memcpy(keys1_, cfg_keys_one, sizeof keys1_);
        std::memcpy(keys2_, cfg_keys_two, sizeof keys2_);
        // The aim is not saved like the rest. It is reset to its defaults here and again in
        // TearDown, so no phase, position or step passes from one test to the next.
        shooting::g_aim = shooting::aim_state{};
        g_cpu_plays = 0;
        use_teclado = 1;
        iControl = 1;
        bTurno = 0;
        g_frame_delta = 20;
        std::memcpy(saved_keys_, g_keys, sizeof saved_keys_);
        std::memset(g_keys, 0, sizeof g_keys);
    }
    void TearDown() override {
        MiVPartida = saved_;
        g_frame_delta = saved_delta_;
        g_cpu_plays = saved_cpu_;
        use_teclado = saved_teclado_;
        iControl = saved_control_;
        bTurno = saved_turn_;
        n_play = saved_n_;
        g_attempt = saved_attempt_;
        std::memcpy(cfg_keys_one, keys1_, sizeof keys1_);
        std::memcpy(cfg_keys_two, keys2_, sizeof keys2_);
        shooting::g_aim = shooting::aim_state{};
        std::memcpy(g_keys, saved_keys_, sizeof saved_keys_);
    }
    // Sized from g_keys itself, so the memcpy calls in SetUp and TearDown cover the whole key
    // table if its size changes.
    uint8_t saved_keys_[sizeof g_keys];
    competition_state saved_;
    uint32_t saved_delta_ = 0;
    int32_t saved_cpu_ = 0, saved_teclado_ = 0, saved_control_ = 0, saved_turn_ = 0, saved_n_ = 0, saved_attempt_ = 0;
    int32_t keys1_[5], keys2_[5];
};

TEST(RingScore, PointsOfStopPoints) {
    struct row {
        int x, y, points;
    };
    // The rows sit on both sides of ring edges measured from (564, 403), with rings about 5 pixels
    // wide: 5 pixels to the right still gives 10 and 6 gives 9; 10 pixels down gives 9 and 11
    // gives 8; 50 gives 1 and 51 gives 0. The point (515, 353) is under 51 pixels away on each
    // axis but about 70 in a straight line, so it scores 0 and shows that distance is what counts.
    const row rows[] = {{564, 403, 10}, {569, 403, 10}, {570, 403, 9}, {614, 403, 1},
                        {515, 353, 0},  {564, 453, 1},  {564, 454, 0}, {564, 413, 9}, {564, 414, 8}};
    for (const row& r : rows) EXPECT_EQ(tiroarco_RingScore(r.x, r.y), r.points) << r.x << "," << r.y;
}

TEST(AimStep, ByPowerAndCeiling) {
    struct row {
        float power, ceiling;
        int step;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // More power means a slower marker: no power gives step 9, half the ceiling 6 and the full
    // ceiling 3. Beyond that the step stops at 1, so the marker never stands still. A ceiling of
    // zero or less, a NaN power and a negative power all give the fastest step, 9.
    const row rows[] = {{3.13f, 3.13f, 3}, {0, 3.13f, 9}, {1.565f, 3.13f, 6}, {6.26f, 3.13f, 1},
                        {100, 3.13f, 1},   {1, -1, 9},    {1, 0, 9},         {nan, 3.13f, 9}, {-5, 3.13f, 9}};
    for (const row& r : rows) EXPECT_EQ(shooting::aim_step(r.power, r.ceiling), r.step) << r.power << "/" << r.ceiling;
}

// Runs the aim until it shoots or `frames` pass; the frames it took, or -1.
int aim_until_shot(int frames, bool (*fire)(int frame) = nullptr, int fire_key = 0x20) {
    for (int f = 0; f < frames; ++f) {
        // Keys are cleared before each call, so a key counts as held only on frames where the
        // callback returns true. Without a callback nothing is ever pressed, which is how the
        // computer's turn is run.
        std::memset(g_keys, 0, sizeof g_keys);
        if (fire && fire(f)) g_keys[fire_key] = 1;
        if (tiroarco_Aim() == 0) return f + 1;
    }
    return -1;
}

TEST_F(RangeRules, WithoutFireBothPhasesEndAfterTurning) {
    shooting::g_aim.step = 9;
    bool reached_right = false, reached_bottom = false;
    int frames = 0;
    while (frames < 200) {
        ++frames;
        const int r = tiroarco_Aim();
        // The edge is compared for equality, so the sweep has to land exactly on kMaxX while still
        // in the horizontal phase. With the final checks on kMinX and kMinY, this shows that each
        // marker goes out, turns and comes back before its phase ends unaided.
        if (shooting::g_aim.phase == 0 && shooting::g_aim.x == shooting::kMaxX) reached_right = true;
        if (shooting::g_aim.phase == 1 && shooting::g_aim.y == shooting::kMaxY) reached_bottom = true;
        if (r == 0) break;
    }
    ASSERT_LT(frames, 200) << "an aim without fire must shoot by itself";
    EXPECT_TRUE(reached_right);
    EXPECT_TRUE(reached_bottom);
    EXPECT_EQ(shooting::g_aim.x, shooting::kMinX);
    EXPECT_EQ(shooting::g_aim.y, shooting::kMinY);
}

TEST_F(RangeRules, FireInputsAndTheHalfSecond) {
    cfg_keys_one[4] = 0x20;
    cfg_keys_one[3] = 0x21;
    cfg_keys_two[4] = 0x11;
    struct row {
        const char* what;
        int teclado, control, turn, key;
    };
    // Each row selects a different source for the fire key: slot 4 of player one's keys, slot 3
    // when use_teclado is 0, and slot 4 of player two's keys when bTurno is 1. The three codes
    // differ, so reading the wrong slot would leave the aim without fire.
    const row rows[] = {{"keyboard slot 4", 1, 1, 0, 0x20},
                        {"timed mode, slot 3", 0, 1, 0, 0x21},
                        {"player two's slot 4", 1, 1, 1, 0x11}};
    for (const row& r : rows) {
        use_teclado = r.teclado;
        iControl = r.control;
        bTurno = r.turn;
        shooting::g_aim = shooting::aim_state{};
        shooting::g_aim.step = 1;
        // held from the start: the horizontal phase ends at once, the vertical waits 500 ms (25 frames of 20 ms)
        const int n = aim_until_shot(100, [](int) { return true; }, r.key);
        // One frame ends the horizontal phase, then 25 frames of 20 ms make up the 500 ms before
        // the vertical phase accepts fire, 26 in all.
        EXPECT_EQ(n, 1 + 25) << r.what;
        EXPECT_EQ(shooting::g_aim.x, 516) << r.what;
    }
    // player one's key does nothing on player two's turn
    use_teclado = 1;
    bTurno = 1;
    shooting::g_aim = shooting::aim_state{};
    shooting::g_aim.step = 1;
    EXPECT_EQ(aim_until_shot(50, [](int) { return true; }, 0x20), -1);
}

TEST_F(RangeRules, VerticalFireBeforeHalfASecondIsIgnored) {
    cfg_keys_one[4] = 0x20;
    shooting::g_aim.step = 1;
    // Starts directly in the vertical phase, so the frame index alone gives the time spent in it:
    // index 23 is the 24th frame, 480 ms, and index 24 is the 25th, 500 ms.
    shooting::g_aim.phase = 1;
    // fire only on the frame at 480 ms (the 24th): ignored, the sweep goes on
    EXPECT_EQ(aim_until_shot(30, [](int f) { return f == 23; }), -1);
    shooting::g_aim = shooting::aim_state{};
    shooting::g_aim.step = 1;
    shooting::g_aim.phase = 1;
    EXPECT_EQ(aim_until_shot(30, [](int f) { return f == 24; }), 25) << "at 500 ms it shoots";
}

TEST_F(RangeRules, ComputerStopsEvenAtTwiceTheCeiling) {
    g_cpu_plays = 1;
    // The stop points expected for the computer's three arrows, indexed by g_aim.shot.
    const int xs[3] = {560, 540, 580}, ys[3] = {380, 420, 400};
    for (int power_times : {1, 2}) {
        for (int k = 0; k < 3; ++k) {
            shooting::g_aim = shooting::aim_state{};
            shooting::g_aim.shot = k;
            shooting::start_aim(3.13f * static_cast<float>(power_times), 3.13f);
            EXPECT_GE(shooting::g_aim.step, 1);
            ASSERT_GT(aim_until_shot(500), 0) << "arrow " << k;
            // The marker moves in whole steps, so it stops on the first position at or past the
            // target, less than one step beyond it. At the ceiling the step is 3, so the first
            // arrow may stop at x 560, 561 or 562; at twice the ceiling the step is 1 and it must
            // stop at exactly 560.
            EXPECT_GE(shooting::g_aim.x, xs[k]);
            EXPECT_LT(shooting::g_aim.x, xs[k] + shooting::g_aim.step);
            EXPECT_GE(shooting::g_aim.y, ys[k]);
            EXPECT_LT(shooting::g_aim.y, ys[k] + shooting::g_aim.step);
        }
    }
}

TEST_F(RangeRules, RunningTotalsAndTexts) {
    pla_one = 0;
    const int points[3] = {25, 20, 27};
    const float totals[3] = {25, 45, 72};
    for (int a = 1; a <= 3; ++a) {
        g_attempt = a;
        MiVPartida.e[0].results[a] = 0;
        // The points arrive in two calls, 15 and then 10 for the first attempt, to check that
        // add_points accumulates.
        shooting::add_points(points[a - 1] - 10);
        shooting::add_points(10);
        char expected[16];
        std::snprintf(expected, sizeof expected, "%d Puntos", points[a - 1]);
        EXPECT_STREQ(attempt_text(a), expected);
        // The text is checked before this call because form_total turns the attempt's own points
        // into the running total. The second attempt reads "20 Puntos" first, then becomes 25 + 20
        // = 45. Attempts must be totalled in order, as each one builds on the one before.
        shooting::form_total(a);
        EXPECT_EQ(MiVPartida.e[0].results[a], totals[a - 1]);
    }
}

TEST_F(RangeRules, PlayerStandingByTotals) {
    struct row {
        int n;
        float totals[3];
        int expected;  // 3: the lost draw (1 or 2)
    };
    // Leading, tying for the lead or playing alone gives 0, a middle place gives -1, and last
    // place gives a random 1 or 2. In the rows for two players the third total lies outside
    // n_play.
    const row rows[] = {{1, {5, 0, 0}, 0},   {3, {40, 40, 40}, 0}, {3, {10, 50, 60}, 3},
                        {3, {50, 10, 60}, -1}, {2, {-4, 0, 0}, 0},  {2, {-4, 3, 0}, 3}};
    for (const row& r : rows) {
        n_play = r.n;
        for (int i = 0; i < 3; ++i) MiVPartida.e[i].results[3] = r.totals[i];
        // The fixed seed makes the draw repeatable, while the check below accepts either value, so
        // it does not depend on the generator's sequence.
        plat::fix_random_seed(7);
        const int got = tiroarco_PlayerStanding();
        plat::unfix_random_seed();
        if (r.expected == 3)
            EXPECT_TRUE(got == 1 || got == 2) << got;
        else
            EXPECT_EQ(got, r.expected) << r.totals[0];
    }
}

TEST(PointsText, WholePointsOfAnyFloat) {
    struct row {
        float v;
        const char* text;
    };
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    // Fractions are dropped, so 72.9 reads 72. Huge values are held at 2000000000 either way, and
    // NaN or infinity reads 0, so no float reaches an integer conversion it cannot fit.
    const row rows[] = {{72.9f, "72 Puntos"}, {0, "0 Puntos"}, {nan, "0 Puntos"}, {1e30f, "2000000000 Puntos"},
                        {-1e30f, "-2000000000 Puntos"}, {-inf, "0 Puntos"}};
    for (const row& r : rows) {
        // Twelve bytes hold 11 characters and the terminator, so long texts are cut: 1e30 leaves
        // "2000000000 " with its trailing space. The expected text is shortened to the same length
        // before comparing.
        char out[12];
        format_points(out, sizeof out, "%d Puntos", r.v);
        std::string want = r.text;
        EXPECT_EQ(std::string(out), want.substr(0, sizeof out - 1));
    }
}

TEST(ArrowFlight, IntoTheFaceIn35Frames) {
    struct row {
        int x, y;
    };
    const row rows[] = {{564, 403}, {569, 403}, {530, 380}, {600, 430}, {515, 353}};
    for (const row& r : rows) {
        float x = tiroarco::kArrowX, y = tiroarco::kArrowY, z = tiroarco::kArrowZ;
        // Both offsets are worked out once from the stop point and then passed unchanged to every
        // fly call, which moves x, y and z in place.
        const float drop = tiroarco::drop_of(r.y), side = tiroarco::side_of(r.x);
        int frames = 0;
        while (!tiroarco::fly(x, y, z, drop, side) && frames < 100) ++frames;
        // The loop does not count the call that returns true, hence the + 1. An arrow that never
        // lands leaves the loop at 100 and fails here instead of hanging.
        EXPECT_EQ(frames + 1, 35) << r.x << "," << r.y;
        // The arrow must end exactly on the face's plane, so x is compared without tolerance,
        // while y and z are allowed a hundredth for rounding.
        EXPECT_EQ(x, tiroarco::kFaceX);
        EXPECT_NEAR(y, 128.0f - drop, 0.01f);
        EXPECT_NEAR(z, 504.5f - side, 0.01f);
    }
    // the gold's centre lands within the face's gold ring round (130, 505)
    EXPECT_NEAR(128.0f - tiroarco::drop_of(403), 130.0f, 5.7f);
    EXPECT_NEAR(504.5f - tiroarco::side_of(564), 505.0f, 5.7f);
}

}  // namespace
