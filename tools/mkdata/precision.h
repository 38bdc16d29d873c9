// The shooting range archive's shapes the game and the tests rely on.
#pragma once

namespace precision_data {

constexpr int kClipFrames = 200;  // "tiro.o3d"
constexpr int kAimed = 136, kHit = 156;
constexpr int kFaceSize = 256;    // "dianaca2.bmp"
constexpr float kFaceCentreX = 130.0f, kFaceCentreY = 135.0f;
constexpr float kFaceRing = 5.0f * 256.0f / 99.0f;  // 12.93 pixels a ring
// "diana.o3d": the face's centre and its half size (cm), towards -x.
constexpr float kTargetX = 3600.0f, kTargetY = 230.0f, kTargetZ = -1000.0f, kTargetHalf = 60.0f;

}  // namespace precision_data
