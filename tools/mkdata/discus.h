// The discus's archive as the data set makes it: the tuning and the clip's
// frames are the event's own constants (events/attempts/discus.h), with the
// head's heading of each frame the release window is judged by.
#pragma once
#include "events/attempts/discus.h"

namespace discus_data {

using disco::kAngInit;
using disco::kAngVelocidad;
using disco::kCpuAngulo;
using disco::kCpuMaxdis;
using disco::kMaxMen;
using disco::kMaxWomen;
using disco::kThrowFrames;
using disco::kVelVelocimetro;

// The heading of "CABEZA" at frame f of "discot.o3d" (0..2 pi).
float head_heading(int f);

}  // namespace discus_data
