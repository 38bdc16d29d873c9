// The javelin's archive as the data set makes it: the tuning and the clips'
// frames are the event's own constants (events/attempts/javelin.h), with
// the run-up's forward steps the runway and its arc are placed by.
#pragma once
#include "events/attempts/javelin.h"

namespace javelin_data {

using jabalina::kAngInit;
using jabalina::kAngVelocidad;
using jabalina::kCpuAngulo;
using jabalina::kCpuMaxdis;
using jabalina::kMaxMen;
using jabalina::kMaxWomen;
using jabalina::kQuiverFrames;
using jabalina::kThrowFrames;
using jabalina::kVelVelocimetro;

// The thrower's forward step (cm) into frame f of "jabalint.o3d" (frame 0's
// step is zeroed when loaded), and the distance covered from frame 0 to f.
float run_step(int f);
float covered(int f);
// The arc's x: about 1 m beyond the thrower at the throw frame.
float arc_x();

}  // namespace javelin_data
