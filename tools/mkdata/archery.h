// The archery archive's shapes the game and the tests rely on.
#pragma once

namespace archery_data {

constexpr int kClipFrames = 250;      // "tiro.o3d": the follow-through ends after the arrow lands
constexpr int kRelease = 200;
constexpr int kHudSize = 106;         // "diana.bmp"
constexpr float kBodyTurn = 0.0f;     // the body's turn in the clip about the vertical
constexpr float kHeldForward = -20.0f, kHeldHeight = 140.0f;

}  // namespace archery_data
