// The archery archive's shapes the game and the tests rely on.
#pragma once
#include "tools/kit/bytes.h"

namespace archery_data {

constexpr int kClipFrames = 250;      // "tiro.o3d": the follow-through ends after the arrow lands
constexpr int kRelease = 200;
constexpr int kHudSize = 106;         // "diana.bmp"
constexpr float kBodyTurn = -2.5416f;  // the body's turn in the clip about the vertical: side-on, bow arm to the boss at the heading -0.6
constexpr float kHeldForward = -20.0f, kHeldHeight = 140.0f;

// Shared with the shooting range's archive: the tuning (the long jump's
// ceilings), the HUD target, its markers (up: the one under it) and the cross.
kit::Bytes basicos();
kit::Bytes hud_target();
kit::Bytes marker(bool up);
kit::Bytes hit_cross();

}  // namespace archery_data
