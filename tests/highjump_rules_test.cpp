// The bar events' rules as plain functions: the height choice's bounds and
// steps, the clearance of a power, the bar-contact distances, the falling
// bar, the attempt's default height from outside marks, the booked mark and
// the high jump's frame record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "events/attempts/attempt_event.h"
#include "events/attempts/attempt_state.h"
#include "events/attempts/bar_jumps.h"
#include "events/attempts/high_jump.h"
#include "events/common/event_launch.h"
#include "game/competition.h"

namespace {

const bars::bar_spec k_high = {altura::kBarX, 10, 15, 190, 268, 140, 230};

TEST(HighJumpRules, HeightChoiceBoundsAndSteps) {
    struct row {
        int sex, attempt;
        float last, lo, hi;
    } rows[] = {
        {0, 1, 0, 190, 268}, {1, 1, 0, 140, 230},
        {0, 2, 215, 215, 268},  // later attempts start from the last choice, also after a foul
        {1, 3, 180, 180, 230}, {0, 2, 150, 190, 268},  // never below the minimum
        {1, 2, 400, 230, 230},
    };
    for (const row& r : rows) {
        float lo = 0, hi = 0;
        bars::limits(k_high, r.sex, r.attempt, r.last, &lo, &hi);
        EXPECT_EQ(lo, r.lo) << r.sex << " " << r.attempt;
        EXPECT_EQ(hi, r.hi) << r.sex << " " << r.attempt;
    }
    struct step {
        float h;
        int d;
        float want;
    } steps[] = {
        {200, 50, 200}, {200, 51, 201}, {200, 70, 201}, {200, -50, 200}, {200, -51, 199},
        {268, 70, 268}, {190, -70, 190}, {190, 0, 190},
    };
    for (const step& s : steps) EXPECT_EQ(bars::choose(s.h, s.d, 190, 268), s.want) << s.h << " " << s.d;
    // the whole men's range, one centimetre a frame
    float h = 190;
    int frames = 0;
    while (h < 268 && frames < 1000) h = bars::choose(h, 70, 190, 268), ++frames;
    EXPECT_EQ(frames, 78);
}

TEST(HighJumpRules, ClearanceOfThePower) {
    EXPECT_FLOAT_EQ(altura::clearance(0.2f), 224.0f);
    EXPECT_FLOAT_EQ(altura::clearance(0.5f), 308.0f);
    EXPECT_LT(altura::clearance(0.2f), 225.0f);  // a 225 bar is a foul without contact
}

TEST(HighJumpRules, BarContactDistancesPerPart) {
    struct row {
        int part;
        float dist;
        int want;
    } rows[] = {
        {0, 9.99f, 1}, {0, 10.0f, 1}, {0, 10.01f, 0}, {3, 14.99f, 1}, {3, 15.0f, 1}, {3, 15.01f, 0},
        {7, 15.0f, 1}, {7, 15.01f, 0},
    };
    for (const row& r : rows) {
        float px[8], py[8];
        for (int k = 0; k < 8; ++k) px[k] = 0, py[k] = 1000;  // far from the bar
        // straight above the bar line, and the same distance on a slant
        px[r.part] = altura::kBarX;
        py[r.part] = 200 + r.dist;
        EXPECT_EQ(bars::bar_contact(px, py, altura::kBarX, 200, 10, 15), r.want) << r.part << " " << r.dist;
        px[r.part] = altura::kBarX - r.dist * 0.6f;
        py[r.part] = 200 - r.dist * 0.8f;
        // on a slant in the x/y plane (the exact boundaries are left to the straight case)
        if (r.dist != 10.0f && r.dist != 15.0f)
            EXPECT_EQ(bars::bar_contact(px, py, altura::kBarX, 200, 10, 15), r.want) << "slant " << r.part;
    }
}

TEST(HighJumpRules, KnockedBarFallsOntoTheMat) {
    float y = 230;
    int frames = 0;
    while (y > 68 && frames < 100) y = bars::bar_fall(y, 8, 68), ++frames;
    EXPECT_EQ(y, 68.0f);
    EXPECT_EQ(frames, 21);  // 8 cm a frame, never below the mat
    EXPECT_EQ(bars::bar_fall(68, 8, 68), 68.0f);
    EXPECT_EQ(bars::bar_fall(500, 10, 110), 490.0f);
}

TEST(HighJumpRules, DefaultHeightFromOutsideMarksStaysInRange) {
    const float saved[3] = {bar_heights[0], bar_heights[1], bar_heights[2]};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct row {
        float value;
        int sex;
        float want;
    } rows[] = {{205, 0, 205}, {1e30f, 0, 268}, {nan, 0, 190}, {-5, 1, 140}, {180.4f, 1, 180}};
    bars::reset();
    for (const row& r : rows) {
        bar_heights[0] = r.value;
        EXPECT_EQ(bars::default_height(k_high, r.sex, 1), r.want) << r.value;
    }
    // a huge mark makes a bounded attempt text
    g_attempt = 1;
    bars::show_height(1e30f);
    EXPECT_LT(std::strlen(attempt_text(1)), 16u);
    for (int k = 0; k < 3; ++k) bar_heights[k] = saved[k];
}

TEST(HighJumpRules, MarkIsMetresAndZeroOnAFoul) {
    const float saved = MiVPartida.e[0].results[2];
    const int saved_one = pla_one;
    pla_one = 0;
    g_attempt = 2;
    g_cpu_plays = 0;
    bars::g_height = 230;
    g_foul = 0;
    EXPECT_FLOAT_EQ(bars::book_mark(), 2.30f);
    EXPECT_FLOAT_EQ(MiVPartida.e[0].results[2], 2.30f);
    g_foul = 1;
    EXPECT_EQ(bars::book_mark(), 0.0f);
    EXPECT_EQ(MiVPartida.e[0].results[2], 0.0f);
    g_foul = 0;
    MiVPartida.e[0].results[2] = saved;
    pla_one = saved_one;
}

TEST(HighJumpRules, FrameRecordIsLittleEndianFieldByField) {
    altura::altura_frame f{};
    f.anim = 1;
    f.frame = 357;
    f.x = 3583.034f, f.z = -30.5f, f.y = 123.25f;
    f.state = 6;
    f.camera = 42;
    f.bar_y = 201.0f;
    f.mat_frame = 12.5f;
    f.mat_shown = 1;
    uint8_t b[altura::kRecordSize];
    altura::write_frame(f, b);
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[2] | (b[3] << 8), 357);
    EXPECT_EQ(b[16], 6);
    EXPECT_EQ(b[20], 42);
    EXPECT_EQ(b[32], 1);
    const altura::altura_frame g = altura::read_frame(b);
    EXPECT_EQ(std::memcmp(&f, &g, sizeof f), 0);
}

}  // namespace
