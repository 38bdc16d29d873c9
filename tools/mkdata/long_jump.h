// The long jump's clips as the data set makes them: their lengths and the
// athlete's forward steps, so the tests can drive a run-up by the clips.
#pragma once
#include "tools/kit/athlete.h"
#include "tools/kit/bytes.h"

namespace long_jump_data {

constexpr int kWalkFrames = 113;     // "antesal.o3d": getting set, no forward motion
constexpr int kStartFrames = 89;     // "carrera.o3d": the first strides
constexpr float kStartFirstStep = 4.0f, kStartLastStep = 27.0f;
constexpr int kCycleFrames = 20;     // "ciclo.o3d": full speed
constexpr float kRunStep = 27.0f;
constexpr int kJumpFrames = 125;     // "salto.o3d"
constexpr float kFlight = 268.0f;    // root motion of frames 10..49 at factor 1
constexpr int kFoulFrames = 80;      // "saltonul.o3d"
constexpr float kLenJump = 1000.0f;
constexpr float kAngInit = 0.3491f, kAngVelocidad = 0.06f, kVelVelocimetro = 0.3f;
constexpr float kMaxMen = 3.13f, kMaxWomen = 2.77f;  // the power ceilings

// Forward step of "carrera.o3d" at frame f.
constexpr float start_step(int f) {
    return kStartFirstStep + (kStartLastStep - kStartFirstStep) * static_cast<float>(f) / (kStartFrames - 1);
}

// The clips the triple jump takes as they are: the walk-in and the run cycle;
// and a running pose of the cycle at frame f with a forward step.
kit::Bytes walk_in_clip();
kit::Bytes run_cycle_clip();
athlete::frame_pose run_pose(int f, float step);

}  // namespace long_jump_data
