// The triple jump's clips as the data set makes them: their lengths and the
// athlete's forward steps, so the tests can drive a run-up by the clips.
#pragma once

namespace triple_jump_data {

constexpr int kStartFrames = 48;     // "carrera.o3d": the first strides, full speed by 47
constexpr float kStartFirstStep = 4.0f, kRunStep = 27.0f;
constexpr int kJumpFrames = 251;     // "salto.o3d": hop, step and jump, the landing at 128
constexpr float kHopFlight = 615.0f;   // root motion of frames 10..47 at factor 1 (D1)
constexpr float kStepFlight = 434.0f;  // frames 57..84 (D2)
constexpr float kJumpFlight = 441.0f;  // frames 94..127 (D3)
constexpr float kContactStep = 10.0f;  // each frame of the two contacts
constexpr int kFoulFrames = 80;      // "saltomal.o3d"
constexpr float kLenJump = 1000.0f;
constexpr float kAngInit = 0.3491f, kAngVelocidad = 0.06f, kVelVelocimetro = 0.3f;
constexpr float kMaxMen = 1.30f, kMaxWomen = 1.08f;  // the power ceilings
constexpr float kCpuAngulo = 2.0f, kCpuMaxdis = -6000.0f;

constexpr float start_step(int f) {
    return kStartFirstStep + (kRunStep - kStartFirstStep) * static_cast<float>(f) / (kStartFrames - 1);
}

}  // namespace triple_jump_data
