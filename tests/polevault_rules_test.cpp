// The pole vault's rules as plain functions: the reach of a run and the
// plant's limit, the height choice's bounds, the bar-contact distances with
// one limit for every part, the bar falling onto the mat, the pitch's step
// to the landing turn near its last frames, and the frame record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "events/attempts/bar_jumps.h"
#include "events/attempts/pole_vault.h"

namespace {

const bars::bar_spec k_vault = {pertiga::kBarX, 10, 10, 450, 635, 320, 490};

TEST(PoleVaultRules, ReachOfTheRunDecidesThePlant) {
    struct row {
        float power;
        int sex;
        float bar;
        bool planted;
    } rows[] = {
        {0.3f, 0, 507, true},  {0.3f, 0, 508, false},   // (0.3 + 0.5) x 634 = 507.2
        {0.48f, 0, 621, true}, {0.48f, 0, 622, false},  // the men's ceiling
        {0.3f, 1, 450, true},  {0.3f, 1, 451, false},   // (0.3 + 0.6) x 500
        {0.33f, 1, 465, true}, {0.0f, 0, 450, false},
    };
    for (const row& r : rows)
        EXPECT_EQ(pertiga::reach(r.power, r.sex) >= r.bar, r.planted) << r.power << " " << r.sex << " " << r.bar;
    EXPECT_NEAR(pertiga::reach(0.3f, 0), 507.2f, 0.01f);
}

TEST(PoleVaultRules, HeightChoiceBounds) {
    struct row {
        int sex, attempt;
        float last, lo, hi;
    } rows[] = {{0, 1, 0, 450, 635}, {1, 1, 0, 320, 490}, {0, 2, 520, 520, 635}, {1, 3, 700, 490, 490}, {0, 2, 300, 450, 635}};
    for (const row& r : rows) {
        float lo = 0, hi = 0;
        bars::limits(k_vault, r.sex, r.attempt, r.last, &lo, &hi);
        EXPECT_EQ(lo, r.lo) << r.sex << " " << r.attempt;
        EXPECT_EQ(hi, r.hi) << r.sex << " " << r.attempt;
    }
}

TEST(PoleVaultRules, EveryPartTouchesAtTenCentimetres) {
    for (int part = 0; part < 8; ++part)
        for (float d : {9.99f, 10.0f, 10.01f, 15.0f}) {
            float px[8], py[8];
            for (int k = 0; k < 8; ++k) px[k] = 0, py[k] = 2000;
            px[part] = pertiga::kBarX;
            py[part] = 500 + d;
            EXPECT_EQ(bars::bar_contact(px, py, pertiga::kBarX, 500, 10, 10), d <= 10.0f ? 1 : 0) << part << " " << d;
        }
}

TEST(PoleVaultRules, KnockedBarStopsOnTheMat) {
    float y = 635;
    int frames = 0;
    while (y > 110 && frames < 200) y = bars::bar_fall(y, 10, 110), ++frames;
    EXPECT_EQ(y, 110.0f);
    EXPECT_EQ(frames, 53);
    EXPECT_LE(y, 125.0f);  // the attempt may end
}

TEST(PoleVaultRules, ArchStepStaysFiniteAtTheLastFrames) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_NEAR(pertiga::arch_step(0.5f, 400), (4.4505997f - 0.5f) / 19.0f, 1e-6f);
    EXPECT_NEAR(pertiga::arch_step(1.0f, 409), (4.4505997f - 1.0f) / 10.0f, 1e-6f);
    for (int f : {393, 417, 418, 419, 420, 421, 3499})
        for (float p : {0.0f, 2.0f, 4.4506f, nan}) {
            const float s = pertiga::arch_step(p, f);
            EXPECT_TRUE(std::isfinite(s)) << f << " " << p;
            // never past the turn
            if (std::isfinite(p)) EXPECT_LE(p + s, 4.4506f + 1e-5f) << f << " " << p;
        }
    // from 419 on the pitch goes to the turn at once
    EXPECT_NEAR(1.0f + pertiga::arch_step(1.0f, 419), 4.4505997f, 1e-6f);
    EXPECT_NEAR(1.0f + pertiga::arch_step(1.0f, 420), 4.4505997f, 1e-6f);
}

TEST(PoleVaultRules, FrameRecordIsLittleEndianFieldByField) {
    pertiga::pertiga_frame f{};
    f.anim = 2;
    f.frame = 390;
    f.x = -3834.5f, f.y = 655.25f, f.z = 4882.294f;
    f.pitch = 1.25f;
    f.state = 9;
    f.camera = 34;
    f.bar_y = 505.0f;
    f.pole = 3;
    f.pole_anim = 0;
    f.pole_frame = 391;
    f.pole_x = -3310.4036f, f.pole_y = 5, f.pole_z = 4882.825f;
    f.mat_frame = 400;
    f.mat_refused = 1;
    uint8_t b[pertiga::kRecordSize];
    pertiga::write_frame(f, b);
    EXPECT_EQ(b[0], 2);
    EXPECT_EQ(b[2] | (b[3] << 8), 390);
    EXPECT_EQ(b[20], 9);
    EXPECT_EQ(b[24], 34);
    EXPECT_EQ(b[32], 3);
    EXPECT_EQ(b[38] | (b[39] << 8), 391);
    EXPECT_EQ(b[56], 1);
    float x;
    std::memcpy(&x, b + 4, 4);  // the test machine is little-endian
    EXPECT_EQ(x, -3834.5f);
    const pertiga::pertiga_frame g = pertiga::read_frame(b);
    EXPECT_EQ(std::memcmp(&f, &g, sizeof f), 0);
}

}  // namespace
