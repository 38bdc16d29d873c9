// The skeet shooter's shotgun: a sub-object "ESCOPETA" after the athlete
// skeleton, a child of the right hand, turned with it. Every clip played on
// the shooter's model carries its track so the gun stays in the hand.
#pragma once
#include "engine/scene/o3d.h"

namespace shotgun {

// Appends the gun's track to a clip of the athlete skeleton.
void add_track(o3d::File& clip);
// Appends the gun (barrel, action and stock) to the athlete's model.
void add_model(o3d::File& model, int material);

}  // namespace shotgun
