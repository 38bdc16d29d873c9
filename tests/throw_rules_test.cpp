// The throws' rules as plain functions: the sector and the net, speeds and
// marks, the arc and the tilt that follows it, the samples by distance, and
// the shot put's frame record field by field.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "events/attempts/shot_put.h"
#include "events/attempts/throw_core.h"

namespace {

using namespace throw_core;

// Both ends of the sector count as fair, and the flag picks float or double bounds. A NaN heading
// fails every ordered comparison and so must come out as not fair.
TEST(ThrowRules, SectorBothBoundsFairAndTheNextFloatOut) {
    // Rounding a double bound to float can land on either side of it. The table therefore tests
    // where lo and hi fell and steps one float when needed, to get the last fair heading and the
    // first unfair one.
    const float lo = static_cast<float>(kSectorLow), hi = static_cast<float>(kSectorHigh);
    struct c {
        float heading;
        bool float_bounds, fair;
    } cases[] = {
        {1.5708f, false, true},
        {kSectorLowF, true, true},
        {kSectorHighF, true, true},
        {std::nextafter(kSectorLowF, 0.0f), true, false},
        {std::nextafter(kSectorHighF, 9.0f), true, false},
        // the double bounds: the float nearest each, compared unrounded
        {static_cast<double>(lo) >= kSectorLow ? lo : std::nextafter(lo, 9.0f), false, true},
        {static_cast<double>(hi) <= kSectorHigh ? hi : std::nextafter(hi, 0.0f), false, true},
        {static_cast<double>(lo) >= kSectorLow ? std::nextafter(lo, 0.0f) : lo, false, false},
        {static_cast<double>(hi) <= kSectorHigh ? std::nextafter(hi, 9.0f) : hi, false, false},
        {std::numeric_limits<float>::quiet_NaN(), false, false},
    };
    for (const c& k : cases) EXPECT_EQ(sector_fair(k.heading, k.float_bounds), k.fair) << k.heading << " " << k.float_bounds;
}

// A hit needs both a distance strictly greater than the net's, so 450 misses and 451 may hit, and
// a heading outside the opening. The offsets of 1e-4 keep the headings inside the opening despite
// float rounding.
TEST(ThrowRules, NetBeyondItsDistanceOutsideItsOpening) {
    struct c {
        float distance, heading;
        bool hit;
    } cases[] = {
        {450, 0.5f, false}, {451, 0.5f, true}, {451, 2.5f, true}, {451, 1.5708f, false},
        {451, static_cast<float>(kNetLow) + 1e-4f, false}, {451, static_cast<float>(kNetHigh) - 1e-4f, false},
        {2000, 1.2f, true},
    };
    for (const c& k : cases) EXPECT_EQ(net_hit(k.distance, k.heading, 450), k.hit) << k.distance << " " << k.heading;
}

TEST(ThrowRules, SpeedsMarksAndSamples) {
    // The results fit 300 + 10 * strength, where the last argument scales only the strength part
    // and only when the flag is set: 300 + 1000, 300 + 500 and 300 + 100.
    EXPECT_FLOAT_EQ(throw_speed(100, false, 0.5f), 1300);
    EXPECT_FLOAT_EQ(throw_speed(100, true, 0.5f), 800);     // the discus's half
    EXPECT_FLOAT_EQ(throw_speed(80, true, 0.125f), 400);    // the shot's eighth
    EXPECT_FLOAT_EQ(throw_mark(2000, false), 20.8f);
    EXPECT_FLOAT_EQ(throw_mark(2000, true), 0);
    // An infinite distance scores 0 instead of becoming an unbeatable mark.
    EXPECT_FLOAT_EQ(throw_mark(std::numeric_limits<float>::infinity(), false), 0);
    // The limit itself belongs to the nearer side: only a distance greater than it gives 7.
    EXPECT_EQ(landing_slot(6501, 6500), 7);
    EXPECT_EQ(landing_slot(6500, 6500), 10);
    EXPECT_EQ(landing_slot(1701, 1700), 7);
    EXPECT_EQ(landing_slot(1700, 1700), 10);
}

TEST(ThrowRules, ArcAndTiltStayFiniteAtAZeroElevation) {
    const arc_point p = flight_arc(1.0f, 20.0f, 0.6981f, 200);
    EXPECT_NEAR(p.d, std::cos(0.6981f) * 20, 1e-4);
    // After one second gravity has taken 4.905 off the rise. Heights are scaled by 50 and added to
    // the starting height: (12.86 - 4.905) * 50 + 200 is about 597.5.
    EXPECT_NEAR(p.height, (20 * std::sin(0.6981f) - 4.905f) * 50 + 200, 1e-2);
    // the clamp, both ways
    EXPECT_FLOAT_EQ(follow_tilt(100, 0, 1, 0.5f, 0), -kTiltLimit);
    EXPECT_FLOAT_EQ(follow_tilt(0, 100, 1, 0.5f, 0), kTiltLimit);
    // a level throw: no slope, and an arc that comes down
    const float t = follow_tilt(0, 0, 20, 0, 0);
    EXPECT_TRUE(std::isfinite(t));
    const arc_point level = flight_arc(0.5f, 20.0f, 0, 100);
    EXPECT_TRUE(std::isfinite(level.height));
    // Half a second of falling costs 4.905 * 0.25 * 50 = 61.3, so the height is about 38.7.
    EXPECT_LT(level.height, 100);
    float x = 0, z = 0;
    // A distance of 10 moves the position 1000 units, so the ground scale is 100 where the height
    // scale is 50.
    arc_position(0, 0, lpeso::kDirection, lpeso::kDirectionOffset, 10, 0, &x, &z);
    EXPECT_NEAR(x, 848, 2);  // the put goes along (0.848, 0.530)
    EXPECT_NEAR(z, 530, 2);
}

TEST(ThrowRules, ShotPutFrameRecordFieldByField) {
    lpeso::lpeso_frame f{};
    f.anim = 3;
    f.frame = -2;
    f.x = 1.5f;
    f.z = -2.25f;
    f.heading = 2.1292388f;
    f.state = 5;
    f.camera = 28;
    f.shot_x = -6000;
    f.shot_y = 150;
    f.shot_z = -3000;
    f.shot_frame = 30;
    f.shot_anim = 3;
    f.which = 1;
    // The record is 48 bytes long, and the last field checked, which, starts at byte 44.
    uint8_t b[48];
    lpeso::write_frame(f, b);
    // The first two fields are 16-bit with the low byte first, so -2 is stored as FE FF.
    const uint8_t head[4] = {3, 0, 0xFE, 0xFF};
    EXPECT_EQ(std::memcmp(b, head, 4), 0);
    float v;
    // Copied out with memcpy, since reading the bytes through a float pointer would break the
    // aliasing rules.
    std::memcpy(&v, b + 4, 4);
    EXPECT_FLOAT_EQ(v, 1.5f);
    EXPECT_EQ(b[16], 5);
    EXPECT_EQ(b[20], 28);
    std::memcpy(&v, b + 28, 4);
    EXPECT_FLOAT_EQ(v, 150);
    EXPECT_EQ(b[40], 3);
    EXPECT_EQ(b[44], 1);
    // Reading the record back also covers fields whose offsets are not checked above, such as
    // heading, shot_z and shot_frame.
    const lpeso::lpeso_frame r = lpeso::read_frame(b);
    EXPECT_EQ(r.anim, 3);
    EXPECT_EQ(r.frame, -2);
    EXPECT_FLOAT_EQ(r.heading, f.heading);
    EXPECT_EQ(r.camera, 28);
    EXPECT_FLOAT_EQ(r.shot_z, -3000);
    EXPECT_FLOAT_EQ(r.shot_frame, 30);
    EXPECT_EQ(r.which, 1);
}

}  // namespace
