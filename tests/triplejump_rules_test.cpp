// The triple jump's rules as plain functions: the phase factors, the mark,
// the crowd's sample, the trough's window, the root-motion scale by frame
// and the 60-byte frame record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "events/attempts/triple_jump.h"

namespace {

using namespace tripsaltol;

TEST(TripleJumpRules, PhaseFactorsWithTheirWeightsAndFloor) {
    struct c {
        float angle, power, weight, expected;
    } cases[] = {
        {1.5708f, 1.3f, 0.7f, 1.3f * 0.7f},    // hop
        {1.5708f, 1.3f, 0.85f, 1.3f * 0.85f},  // step
        {1.5708f, 1.3f, 1.0f, 1.3f},           // jump
        {0.3491f, 1.3f, 1.0f, 0.44467f},       // a never-raised angle flies with sin(ANG_INIT)
        {0.3491f, 0.5f, 0.7f, 0.35f},          // below the floor
        {1.0f, std::nanf(""), 1.0f, 0.35f},
    };
    for (const c& k : cases)
        EXPECT_NEAR(phase_factor(k.angle, k.power, k.weight), k.expected, 1e-4f) << k.angle << " " << k.power;
}

TEST(TripleJumpRules, MarksCrowdAndTrough) {
    EXPECT_FLOAT_EQ(mark_from(911.0f + 1500.0f, false), 15.0f);
    EXPECT_EQ(mark_from(800.0f, false), 0.0f);  // behind the board: nothing, never negative
    EXPECT_EQ(mark_from(2500.0f, true), 0.0f);
    struct c {
        float metres;
        int sample;
    } crowd[] = {{10.99f, 14}, {11.00f, 11}, {12.5f, 9}, {13.0f, 10}, {14.2f, 12}, {15.00f, 16}, {16.9f, 16},
                 {17.00f, 15}, {18.5f, 15}};
    for (const c& k : crowd) EXPECT_EQ(crowd_sample(k.metres * 100.0f), k.sample) << k.metres;
    EXPECT_EQ(trough_window(1998.72f), 0.0f);
    EXPECT_GT(trough_window(1998.73f), 0.0f);
    EXPECT_NEAR(trough_window(1998.72f + 96.0f), 0.5f, 1e-4f);
    EXPECT_EQ(trough_window(2500.0f), 1.0f);  // clamped
}

TEST(TripleJumpRules, RootMotionScaleByFrame) {
    struct c {
        int frame;
        float scale;
    } cases[] = {{9, 1}, {10, 0.7f}, {47, 0.7f}, {48, 1}, {56, 1}, {57, 0.8f}, {84, 0.8f},
                 {85, 1}, {93, 1}, {94, 0.9f}, {127, 0.9f}, {128, 1}};
    for (const c& k : cases) EXPECT_FLOAT_EQ(scale_at(k.frame, 0.7f, 0.8f, 0.9f), k.scale) << k.frame;
}

TEST(TripleJumpRules, FrameRecordIsLittleEndianFieldByField) {
    TripSaltoL_frame f{};
    f.anim = 4;
    f.frame = 128;
    f.x = 2400.5f;
    f.z = -5496.0f;
    for (int k = 0; k < 3; ++k) f.splash[k] = {static_cast<int16_t>(k & 1), static_cast<int16_t>(k + 3), 100.0f * k, -5496.0f};
    f.mark_visible = 1;
    f.mark_x = 2450.5f;
    f.mark_z = -5496.0f;
    uint8_t out[kRecordSize];
    std::memset(out, 0xCC, sizeof out);
    write_frame(f, out);
    EXPECT_EQ(out[0], 4);
    EXPECT_EQ(out[2], 128);
    float x;
    std::memcpy(&x, out + 4, 4);
    EXPECT_EQ(x, 2400.5f);
    EXPECT_EQ(out[26], 4);  // the hop splash's frame at 26
    std::memcpy(&x, out + 40, 4);
    EXPECT_EQ(x, 200.0f);  // the step splash's x at 40
    EXPECT_EQ(out[48], 1);
    EXPECT_EQ(out[50], 0);  // unused, written as zero
    std::memcpy(&x, out + 52, 4);
    EXPECT_EQ(x, 2450.5f);
    const TripSaltoL_frame back = read_frame(out);
    EXPECT_EQ(back.frame, 128);
    EXPECT_EQ(back.splash[2].frame, 5);
    EXPECT_EQ(back.mark_z, -5496.0f);
}

}  // namespace
