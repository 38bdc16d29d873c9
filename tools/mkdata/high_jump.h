// The high jump's clips as the data set makes them: their lengths and the
// frames the event waits on, so the tests can check them.
#pragma once

namespace high_jump_data {

constexpr int kJumpFrames = 425;     // "altura.o3d" and "autoani.o3d"
constexpr int kMatFrames = 60;       // "Colchani.o3d"
constexpr float kStartX = 5409.13f, kStartZ = 893.6f;
constexpr float kBarX = 3583.034f, kBarZ = -30.0f;
constexpr float kTakeOffX = 3673.0f; // the take-off spot, 90 cm before the bar line
constexpr int kTakeOff = 353, kTopFrom = 366, kTopTo = 376, kOnMat = 382;
constexpr float kFlightStep = 10.0f;  // cm a frame from 357 to the mat: the hips cross the bar line at about 364
// The hips' height at the top of the flight (scale 1); the stretch of the
// vertical steps by clearance / 220 brings them well above the clearance, so
// a body laid out by the arch clears a bar 10 cm below it.
constexpr float kPeak = 255.0f;
constexpr float kAngVelocidad = 0.06f, kVelVelocimetro = 0.3f;
constexpr float kMaxMen = 0.30f, kMaxWomen = 0.17f;  // the power ceilings

}  // namespace high_jump_data
