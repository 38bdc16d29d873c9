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

}  // namespace shot_put_data
