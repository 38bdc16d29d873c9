// The hammer's archive as the data set makes it: the tuning and the clips'
// frames are the event's own constants (events/attempts/hammer.h), with the
// head's heading of each frame the release window is judged by.
#pragma once
#include "events/attempts/hammer.h"

namespace hammer_data {

using martillo::kAngInit;
using martillo::kAngVelocidad;
using martillo::kCpuAngulo;
using martillo::kCpuMaxdis;
using martillo::kFallFrames;
using martillo::kFlyingFrames;
using martillo::kHandFrames;
using martillo::kMaxMen;
using martillo::kMaxWomen;
using martillo::kThrowFrames;
using martillo::kVelVelocimetro;

// The heading of "CABEZA" at frame f of "lanzamit.o3d" (0..2 pi).
float head_heading(int f);

}  // namespace hammer_data
