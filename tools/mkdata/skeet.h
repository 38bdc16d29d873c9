// The skeet range's clips as the data set makes them: the shooter's clip
// and its keyed parts, so the tests can check them against the event.
#pragma once

namespace skeet_data {

constexpr int kShooterFrames = 196;  // "Disparo.o3d"
constexpr int kAimedFrame = 180;     // gun mounted, aimed
constexpr int kShotEnd = 190;        // the recoil's last frame
constexpr int kBurstFrames = 13;     // "Pla0000.bmp" .. "Pla0012.bmp"
constexpr int kClayRadius = 15;      // cm, larger than life

}  // namespace skeet_data
