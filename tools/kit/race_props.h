// The races' props and lane paths: starting blocks, cones, the start
// assistants and the two figures by the finish, the false-start sign, and
// the lane paths of the sprints (every one from 88 cm behind its slot's
// blocks, along the lane, past the finish line).
#pragma once
#include <vector>

#include "engine/scene/o3d.h"
#include "tools/kit/o3d_writer.h"

namespace race_props {

o3d::File blocks();          // "topes.o3d": two angled pedals on a rail along -z
o3d::File cones();           // "conos.o3d": in stadium coordinates by the 100 m start
o3d::File pylons();          // "puconos.o3d": in stadium coordinates along the home straight
// A standing figure (an assistant, a judge, a photographer) in an outfit;
// low = the few-box twin drawn as its shadow. at_x / at_z place it (stadium
// coordinates for the two figures by the finish, 0 for the assistants).
o3d::File figure(uint32_t shirt, uint32_t trousers, bool low, float at_x = 0, float at_z = 0, float heading = 0);
o3d::File false_start_sign();  // "radar_m2.o3d"

// The hurdle: the runner comes from -x; the bar lies along z, 118 across,
// its top 96.7 above the origin (the model stands at y 10); white with black
// bands on two uprights, the L-shaped feet towards -x reaching y -10. The
// 400 m hurdles are lower (kHurdleTop400).
constexpr float kHurdleTop = 96.7f, kHurdleTop400 = 81.4f, kHurdleHalfWidth = 59.0f, kHurdleFeetY = -10.0f;
constexpr int kHurdleFallKeys = 30;
o3d::File hurdle(float top = kHurdleTop);  // "valla.o3d"
// "vallpaf.o3d": the same hurdle with its own keys; key 0 is the standing
// pose, it tips forward (towards +x) on its feet, lies flat by about 18 and
// lies still to the last key.
o3d::File hurdle_falling(float top = kHurdleTop);

// The sprints' crouch points: [event 0..2][x or z][slot], and the lanes of the slots.
extern const float kStartBlocks[3][2][8];
extern const int kLaneOrder[8];

// The path of `lane` (1..8) for event 0 (100 m), 1 (200 m) or 2 (400 m).
std::vector<kit::point3> sprint_path(int event, int lane);

}  // namespace race_props
