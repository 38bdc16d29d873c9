// The long jump's rules as plain functions (take-off factor, fouls, marks,
// crowd sounds, the trough's window, the angle display), its frame record,
// the viewer's buttons, the bounded mark texts and the one ranking rule.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "events/attempts/attempt_event.h"
#include "events/attempts/long_jump.h"

namespace {

using namespace saltol;

// Calls the rule functions with hand-picked inputs and compares the results with fixed numbers,
// many of them at or just past a threshold. The tests share no state and can run in any order.
// Where a rule has several cases, a table holds them and SCOPED_TRACE names the failing row, so a
// new case is just a new row. The frame record is checked in both directions, written to bytes and
// then read back.
TEST(LongJumpRules, TakeOffFactor) {
    struct c {
        const char* name;
        // The expected factor is power times the sine of the angle, but not below 0.35: 0.5 at
        // 0.3491 radians gives about 0.17 and is raised, while 2.0 at 0.7854 gives about 1.41 and
        // stands.
        float angle, power, factor;
    } cases[] = {
        {"full power near the right angle", 1.5708f, 3.13f, 3.13f},
        {"weak: held at the floor", 0.3491f, 0.5f, 0.35f},
        {"overrun without power", 0.3491f, 0.0f, 0.35f},
        {"an angle above pi has a negative sine", 3.5f, 3.0f, 0.35f},
        {"the angle's cap", 6.2832f, 3.0f, 0.35f},
        {"45 degrees", 0.7854f, 2.0f, 2.0f * std::sin(0.7854f)},
    };
    for (const c& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_NEAR(jump_factor(k.angle, k.power), k.factor, 1e-4f);
    }
}

TEST(LongJumpRules, FoulsAndMarks) {
    EXPECT_FALSE(is_foul(1976.28f));          // exactly on the line: valid at the take-off
    EXPECT_TRUE(is_foul(1976.29f));           // beyond it at jump frame 7: a foul
    // Marks count from 2014, in hundredths of a metre: (2845 - 2014) / 100 = 8.31.
    EXPECT_FLOAT_EQ(mark_from(2845.0f, false), 8.31f);
    EXPECT_EQ(mark_from(2845.0f, true), 0.0f);  // a foul books nothing
    EXPECT_EQ(mark_from(1990.0f, false), 0.0f);  // behind the board: 0, never negative
    EXPECT_EQ(mark_from(2014.0f, false), 0.0f);
}

TEST(LongJumpRules, CrowdByWholeMetres) {
    struct c {
        float metres;
        int sample;
    } cases[] = {{0.99f, 14}, {1.0f, 11}, {2.0f, 9}, {3.0f, 10}, {4.0f, 12}, {5.0f, 16}, {6.99f, 16}, {7.0f, 15}, {9.5f, 15}};
    for (const c& k : cases) {
        SCOPED_TRACE(k.metres);
        EXPECT_EQ(crowd_sample(k.metres * 100.0f), k.sample);
    }
}

TEST(LongJumpRules, TroughWindow) {
    EXPECT_EQ(trough_window(2151.2f - 154.0f), 0.0f);  // not beyond the threshold: no trough
    // The window grows from 0 to 1 over the 192 units past 1997.2, so 96 units give a half.
    EXPECT_NEAR(trough_window(2151.2f - 154.0f + 96.0f), 0.5f, 1e-4f);
    EXPECT_EQ(trough_window(2151.2f - 154.0f + 192.0f), 1.0f);
    EXPECT_EQ(trough_window(2800.0f), 1.0f);  // clamped
}

TEST(LongJumpRules, AngleDisplay) {
    EXPECT_EQ(angle_display(0.3491f), 10);
    // The number is about half the angle in degrees, landing just under the round value: a right
    // angle shows 44, not 45, and a full turn 179, not 180.
    EXPECT_EQ(angle_display(1.5708f), 44);
    EXPECT_EQ(angle_display(6.2832f), 179);
}

TEST(LongJumpRules, FrameRecordIsLittleEndianFieldByField) {
    SaltoL_frame f{};
    f.anim = 4;
    f.frame = 50;
    f.x = 2845.5f;
    f.z = -5496.0f;
    f.splash_visible = 1;
    f.splash_frame = 3;
    f.splash_x = 2895.5f;
    f.splash_z = -5496.0f;
    f.mark_visible = 1;
    f.mark_x = 2895.5f;
    f.mark_z = -5496.0f;
    uint8_t b[36];
    // The fill makes a byte that write_frame leaves alone stay 0xEE, so the zero checks on bytes
    // 1, 26 and 27 prove a write.
    std::memset(b, 0xEE, sizeof b);
    write_frame(f, b);
    EXPECT_EQ(b[0], 4);
    EXPECT_EQ(b[1], 0);
    EXPECT_EQ(b[2], 50);
    float x;
    std::memcpy(&x, b + 4, 4);
    EXPECT_EQ(x, 2845.5f);
    EXPECT_EQ(b[12], 1);
    EXPECT_EQ(b[24], 1);
    EXPECT_EQ(b[26], 0);  // the unused pair is written as zero
    EXPECT_EQ(b[27], 0);
    std::memcpy(&x, b + 28, 4);
    EXPECT_EQ(x, 2895.5f);
    const SaltoL_frame g = read_frame(b);
    EXPECT_EQ(g.anim, 4);
    EXPECT_EQ(g.frame, 50);
    EXPECT_EQ(g.mark_z, -5496.0f);
    // a damaged float reads as it is stored; the frame-record rule refuses it
    const uint32_t nan = 0x7FC00000u;
    std::memcpy(b + 4, &nan, 4);
    EXPECT_FALSE(replay_value_sane(read_frame(b).x));
}

TEST(AttemptViewer, ButtonUnderTheCursor) {
    struct c {
        // The rows fit seven buttons 46 wide from x = 156: 477 gives 321 / 46 = 6, and 478 would
        // start an eighth, so it is -1. The strip from 141 to 155 still counts as button 0.
        int x, button;
    } cases[] = {{141, 0}, {155, 0}, {156, 0}, {201, 0}, {202, 1}, {477, 6}, {478, -1}, {479, -1}, {499, -1}};
    for (const c& k : cases) {
        SCOPED_TRACE(k.x);
        EXPECT_EQ(viewer_button(k.x), k.button);
    }
}

TEST(AttemptTexts, MarksAreBounded) {
    char small[10];
    format_mark(small, sizeof small, "%.2f", 1e30f);
    // Nine characters and the terminator fill the buffer; 1e30 in full would need over thirty, so
    // the text is cut.
    EXPECT_EQ(std::strlen(small), 9u);
    char text[16];
    format_mark(text, sizeof text, "%.2fm", 7.31f);
    EXPECT_STREQ(text, "7.31m");
    format_mark(text, sizeof text, "%.2fm", 1e30f);
    EXPECT_EQ(std::strlen(text), 15u);
    format_mark(text, sizeof text, "%.2fm", std::nanf(""));
    EXPECT_STREQ(text, "0.00m");
}

TEST(AttemptRanking, BestThenLowerIndex) {
    struct c {
        const char* name;
        int n;
        float best[8];
        int places[8];
    } cases[] = {
        {"one competitor", 1, {7.31f}, {1}},
        {"equal bests by index", 2, {7.31f, 7.31f}, {1, 2}},
        {"7.80 above two 7.50s", 3, {7.50f, 7.50f, 7.80f}, {2, 3, 1}},
        {"three equal", 3, {6.0f, 6.0f, 6.0f}, {1, 2, 3}},
        {"three fouls", 3, {0, 0, 0}, {1, 2, 3}},
        {"split: 6.50, 6.50, the computer's 6.80", 3, {6.5f, 6.5f, 6.8f}, {2, 3, 1}},
        {"bests beyond 2^24 end", 3, {1e30f, 1e30f, 3e7f}, {1, 2, 3}},
    };
    for (const c& k : cases) {
        SCOPED_TRACE(k.name);
        // A place is one plus the number of better bests and of equal bests at a lower index: for
        // 7.50, 7.50, 7.80 index 1 has one of each and comes third.
        for (int i = 0; i < k.n; ++i) EXPECT_EQ(best_place(k.best, k.n, i), k.places[i]);
    }
}

}  // namespace
