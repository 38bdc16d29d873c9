// The hammer's and the javelin's rules on the throws' core with their own
// constants: the sector and the cage net, the cheer, the samples by
// distance, the speeds and marks, the flights' height floors and tilts,
// the zero elevation, and both frame records field by field.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "events/attempts/attempt_event.h"
#include "events/attempts/attempt_state.h"
#include "events/attempts/hammer.h"
#include "events/attempts/javelin.h"
#include "events/attempts/throw_core.h"

namespace {

using namespace throw_core;

// Each rule is probed just inside and just outside its limit, so a changed constant or a
// comparison flipped between strict and inclusive fails here. The shared core functions take the
// hammer's constants as arguments; the cheer also reads the global power, angle and ceiling.
TEST(HammerRules, SectorNetCheerAndSamples) {
    // the sector's double bounds hold for the player's and the forced release alike
    const float lo = static_cast<float>(kSectorLow), hi = static_cast<float>(kSectorHigh);
    // The limits are doubles, and casting one to float may round it to the wrong side. Stepping
    // one float inward when that happens makes lo_in the smallest float inside the sector and
    // hi_in the largest, so their outer neighbours must be unfair.
    const float lo_in = static_cast<double>(lo) >= kSectorLow ? lo : std::nextafter(lo, 9.0f);
    const float hi_in = static_cast<double>(hi) <= kSectorHigh ? hi : std::nextafter(hi, 0.0f);
    EXPECT_TRUE(sector_fair(lo_in, false));
    EXPECT_TRUE(sector_fair(hi_in, false));
    EXPECT_FALSE(sector_fair(std::nextafter(lo_in, 0.0f), false));
    EXPECT_FALSE(sector_fair(std::nextafter(hi_in, 9.0f), false));
    // A hit needs both a distance over 400 and a heading outside the opening between kNetLow and
    // kNetHigh. Thus 400 at heading 0.8 misses and 401 hits, while 401 at 1.5708 goes out through
    // the opening.
    struct net_case {
        float distance, heading;
        bool hit;
    } nets[] = {
        {400, 0.8f, false}, {401, 0.8f, true}, {401, 2.4f, true}, {401, 1.5708f, false},
        {401, static_cast<float>(kNetLow) + 1e-4f, false}, {401, static_cast<float>(kNetHigh) - 1e-4f, false},
        {401, static_cast<float>(kNetHigh) + 1e-4f, true},
    };
    for (const net_case& c : nets)
        EXPECT_EQ(net_hit(c.distance, c.heading, martillo::kNetBeyond), c.hit) << c.distance << " " << c.heading;
    // the loud cheer: over 0.71428573 of the ceiling and inside the angle window
    const float saved_max = g_ini_max_fuerza, saved_power = g_fuerza, saved_angle = g_angulo;
    g_ini_max_fuerza = 100;
    // With a ceiling of 100 the power limit is about 71.43, so 71.5 gets the loud slot 8 and 71.4
    // gets slot 9. The angles 0.5236 and 1.0472 lie just past the two ends of the window and give
    // 9 even at power 90.
    struct cheer_case {
        float power, angle;
        int slot;
    } cheers[] = {{71.5f, 0.7f, 8}, {71.4f, 0.7f, 9}, {90, 0.5236f, 9}, {90, 0.53f, 8}, {90, 1.0472f, 9}, {90, 1.04f, 8}};
    for (const cheer_case& c : cheers) {
        g_fuerza = c.power, g_angulo = c.angle;
        EXPECT_EQ(release_cheer_slot(martillo::kCheerShare, true), c.slot) << c.power << " " << c.angle;
    }
    g_ini_max_fuerza = saved_max, g_fuerza = saved_power, g_angulo = saved_angle;
    // Slot 7 needs a distance strictly over the limit; exactly 7400 still gives slot 10.
    EXPECT_EQ(landing_slot(7400.5f, martillo::kLandingBeyond), 7);
    EXPECT_EQ(landing_slot(7400.0f, martillo::kLandingBeyond), 10);
    EXPECT_FLOAT_EQ(throw_speed(200, true, martillo::kFoulShare), 1300);
    EXPECT_FLOAT_EQ(throw_speed(200, false, martillo::kFoulShare), 2300);
}

// The same core functions as for the hammer, with the javelin's constants. The extra kFairBase
// argument matters only for a fair throw: power 200 gives 2500 here against the hammer's 2300,
// while a foul gives 1300 in both.
TEST(JavelinRules, SpeedsMarksSamplesAndTheGripFloor) {
    EXPECT_FLOAT_EQ(throw_speed(200, false, jabalina::kFoulShare, jabalina::kFairBase), 2500);
    EXPECT_FLOAT_EQ(throw_speed(200, true, jabalina::kFoulShare, jabalina::kFairBase), 1300);
    // A distance of 6000 gives 60 plus the javelin's 1.5. A foul books 0, so the addition must not
    // survive it.
    EXPECT_FLOAT_EQ(throw_mark(6000, false, jabalina::kMarkPlus), 61.5f);
    EXPECT_FLOAT_EQ(throw_mark(6000, true, jabalina::kMarkPlus), 0);
    EXPECT_EQ(landing_slot(8900.5f, jabalina::kLandingBeyond), 7);
    EXPECT_EQ(landing_slot(8900.0f, jabalina::kLandingBeyond), 10);
    // The floor rises with the tilt because a tilted javelin reaches below its grip: 98 times the
    // sine of the tilt, with the sign dropped so that nose up and nose down need the same height.
    // A level javelin has floor 0.
    EXPECT_FLOAT_EQ(jabalina::grip_floor(kTiltLimit), std::fabs(98 * std::sin(kTiltLimit)));
    EXPECT_FLOAT_EQ(jabalina::grip_floor(-kTiltLimit), jabalina::grip_floor(kTiltLimit));
    EXPECT_FLOAT_EQ(jabalina::grip_floor(0), 0);
    // the javelin's pitch: offset 1, clamped both ways
    EXPECT_FLOAT_EQ(follow_tilt(0, 0, 20, 0.7f, 1), kTiltLimit * 1.0f);
    EXPECT_FLOAT_EQ(follow_tilt(1000, 0, 1, 0.7f, 1), -kTiltLimit);
    // s is the starting vertical speed. With down at 0 and offset 1, an up value of 1.5 * s gives
    // 1 - 1.5 = -0.5 of the tilt limit, a value between the clamps that pins the slope as well as
    // the ends.
    const float s = 20 * std::sin(0.7f);
    EXPECT_NEAR(follow_tilt(s * 1.5f, 0, 20, 0.7f, 1), -0.5f * kTiltLimit, 1e-5);
}

// The quiver ends at frame 59, or at a shorter clip's last frame: a clip
// of 59 keys (frames 0..58, then it wraps) still ends the attempt.
TEST(JavelinRules, TheQuiverAlwaysEnds) {
    // The end is the smaller of 59 and count - 1, so 58 ends a clip of 59 but not one of 60. An
    // empty clip and a NaN frame must also count as over, otherwise the attempt would wait
    // forever.
    struct quiver_case {
        float frame, count;
        bool over;
    } cases[] = {
        {58, 60, false}, {59, 60, true},  {58.5f, 200, false}, {59, 200, true}, {57.9f, 59, false},
        {58, 59, true},  {0, 1, true},    {0, 0, true},        {std::numeric_limits<float>::quiet_NaN(), 60, true},
    };
    for (const quiver_case& c : cases) EXPECT_EQ(jabalina::quiver_over(c.frame, c.count), c.over) << c.frame << " of " << c.count;
}

// Whole flights on the core's arc with each event's floor: the height
// never goes below the floor, the tilt stays in its limits, one landing;
// at elevation 0 everything stays finite and the implement comes down.
TEST(ThrowFlights, FloorsTiltsAndAZeroElevation) {
    struct flight_case {
        const char* name;
        float v, a, y0, offset;
        bool javelin;
    } cases[] = {
        {"hammer at 40 degrees", 28.0f, 0.698f, 180, 0, false},
        {"hammer at 0", 28.0f, 0, 180, 0, false},
        {"javelin at 40 degrees", 30.0f, 0.698f, 200, 1, true},
        {"javelin at 0", 30.0f, 0, 200, 1, true},
    };
    // Steps each flight at 60 frames a second until the first landing. The loop stops there or
    // after 2000 frames, about 33 seconds, so a final count of 1 means that the implement did come
    // down.
    for (const flight_case& c : cases) {
        SCOPED_TRACE(c.name);
        int landings = 0;
        float y = c.y0;
        for (int frame = 0; frame < 2000 && landings == 0; ++frame) {
            const float t = frame * (1000.0f / 60) * 0.001f;
            const arc_point p = flight_arc(t, c.v, c.a, c.y0);
            const float tilt = follow_tilt(p.up, p.down, c.v, c.a, c.offset);
            // At angle 0 the starting vertical speed is 0, and the tilt is measured against it, so
            // a plain division would give NaN or infinity. The ASSERT ends the test before such a
            // value spreads into the floor.
            ASSERT_TRUE(std::isfinite(tilt));
            EXPECT_LE(std::fabs(tilt), kTiltLimit);
            const bool falling = p.up < p.down;
            const float floor = c.javelin ? jabalina::grip_floor(tilt) : martillo::kFloor;
            // A height that is not finite, or one under the floor while falling, is replaced by
            // the floor. The javelin's floor is taken from this frame's tilt, so the tilt has to
            // be worked out first.
            y = std::isfinite(p.height) && !(falling && p.height < floor) ? p.height : floor;
            if (!c.javelin && y < floor) y = floor;
            EXPECT_GE(y, floor - 1e-3f);
            // The javelin's floor moves with its tilt, so being within 1 unit of it counts as
            // landed; the hammer's is fixed and must be reached.
            if (falling && y <= floor + (c.javelin ? 1.0f : 0.0f)) ++landings;
        }
        EXPECT_EQ(landings, 1);
        EXPECT_TRUE(std::isfinite(y));
    }
}

// Reads the written bytes at fixed offsets and then does a round trip. The offsets catch a
// reordered field, which a writer and reader changed together would hide.
TEST(ThrowRecords, HammerAndJavelinFieldByField) {
    martillo::martillo_frame h{};
    h.anim = 1, h.frame = 356, h.x = -6520, h.z = -271, h.state = 5, h.camera = 21;
    h.hammer_x = -6400, h.hammer_y = 180, h.hammer_z = -250, h.hammer_rx = 0.2f, h.hammer_ry = 1.5f, h.hammer_rz = 0;
    h.hammer_frame = 12, h.hammer_anim = 1, h.which = 1, h.cam_x = -40, h.cam_z = 12, h.landing_x = -1000, h.landing_z = 30;
    uint8_t b[72];
    martillo::write_frame(h, b);
    // memcpy reads the four bytes without needing p to be aligned for a float or an int.
    auto f32 = [](const uint8_t* p) {
        float v;
        std::memcpy(&v, p, 4);
        return v;
    };
    auto i32 = [](const uint8_t* p) {
        int32_t v;
        std::memcpy(&v, p, 4);
        return v;
    };
    EXPECT_EQ(b[0], 1);
    // The frame is stored low byte first: 356 is 100 in b[2] plus 1 * 256 in b[3].
    EXPECT_EQ(b[2] | b[3] << 8, 356);
    EXPECT_FLOAT_EQ(f32(b + 4), -6520);
    EXPECT_EQ(i32(b + 16), 21);
    EXPECT_FLOAT_EQ(f32(b + 24), 180);
    EXPECT_FLOAT_EQ(f32(b + 44), 12);
    EXPECT_EQ(i32(b + 52), 1);
    EXPECT_FLOAT_EQ(f32(b + 56), -40);
    EXPECT_FLOAT_EQ(f32(b + 60), 12);
    EXPECT_FLOAT_EQ(f32(b + 64), -1000);
    EXPECT_FLOAT_EQ(f32(b + 68), 30);
    const martillo::martillo_frame hr = martillo::read_frame(b);
    // memcmp compares the whole structs bit for bit, so a field that read_frame drops or rounds
    // fails even without an offset check of its own.
    EXPECT_EQ(std::memcmp(&hr, &h, sizeof h), 0);

    jabalina::jabalina_frame j{};
    j.anim = 1, j.frame = 275, j.x = -5700, j.z = 789, j.heading = 1.5708f, j.state = 5, j.camera = 32;
    j.jav_x = -5650, j.jav_y = 210, j.jav_z = 791, j.jav_rx = -0.3f, j.jav_ry = 1.5708f, j.jav_rz = 0;
    j.jav_frame = 0, j.jav_anim = -1, j.which = 0, j.cam_x = -5900, j.cam_y = 145.695f, j.cam_z = 797.398f;
    jabalina::write_frame(j, b);
    // The heading sits at offset 12 in the javelin's record, which puts the camera at 20 where the
    // hammer has it at 16. The two 72-byte layouts are not interchangeable.
    EXPECT_FLOAT_EQ(f32(b + 12), 1.5708f);
    EXPECT_EQ(i32(b + 20), 32);
    EXPECT_FLOAT_EQ(f32(b + 28), 210);
    // -1 checks that the animation number keeps its sign through the record.
    EXPECT_EQ(i32(b + 52), -1);
    EXPECT_EQ(i32(b + 56), 0);
    EXPECT_FLOAT_EQ(f32(b + 60), -5900);
    EXPECT_FLOAT_EQ(f32(b + 68), 797.398f);
    const jabalina::jabalina_frame jr = jabalina::read_frame(b);
    EXPECT_EQ(std::memcmp(&jr, &j, sizeof j), 0);
}

}  // namespace
