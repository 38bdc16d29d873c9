// The shot put's archive as the data set makes it: the tuning and the
// clips' lengths are the event's own constants (events/attempts/shot_put.h).
#pragma once
#include "events/attempts/shot_put.h"

namespace shot_put_data {

using lpeso::kAngInit;
using lpeso::kAngVelocidad;
using lpeso::kCpuAngulo;
using lpeso::kCpuMaxdis;
using lpeso::kGlideFrames;
using lpeso::kMaxMen;
using lpeso::kMaxWomen;
using lpeso::kPutFrames;
using lpeso::kStanceFrames;
using lpeso::kVelVelocimetro;
// The shot in the hand, in the model's space: at the neck, on the right.
inline constexpr float kHandX = 14.0f, kHandY = 152.0f, kHandZ = -10.0f;

}  // namespace shot_put_data
