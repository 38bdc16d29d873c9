// The pole vault's clips as the data set makes them: their lengths and the
// frames the event waits on, so the tests can check them.
#pragma once

namespace pole_vault_data {

constexpr int kVaultFrames = 501;    // "animatio.o3d"
constexpr int kRefusalFrames = 472;  // "anitioma.o3d"
constexpr int kMatFrames = 475;      // "colchon.o3d", "colchon2.o3d"
constexpr int kCarriedFrames = 379;  // "pertiga.o3d"
constexpr int kErrorFrames = 391;    // "error.o3d"
constexpr int kBendFrames = 475;     // "animaper.o3d"
constexpr int kFallFrames = 472;     // "aniperma.o3d"
constexpr float kStartX = 517.665f, kRunwayZ = 4882.294f, kSurface = 5.0f;
constexpr float kBarX = -3834.0f, kBarZ = 4905.0f, kBoxX = -3740.0f;
constexpr float kPlantX = -3400.0f;      // the hips at the plant (frame 345)
constexpr float kReleaseX = -3770.0f;    // the hips at the release (378)
constexpr float kMatX = -4214.542f, kMatZ = 4905.294f;
constexpr int kFullSpeed = 172, kPlant = 345, kRelease = 378, kTop = 388, kOnMat = 421, kStill = 500;
// The hips' height over the bar line (scale 1, above the runway): well over
// the highest reach, so a vaulter laid out by the arch clears any bar he planted for.
constexpr float kPeak = 735.0f;
constexpr float kAngVelocidad = 0.06f, kVelVelocimetro = 0.3f;
constexpr float kMaxMen = 0.48f, kMaxWomen = 0.33f;  // the power ceilings

}  // namespace pole_vault_data
