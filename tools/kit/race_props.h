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

// The lap of `lane` (1..8) of a distance race, closed, counter-clockwise,
// key 0 the lane's start point: race 0 the 800 m (a one-bend stagger, the
// keys before the lane's break key spaced evenly from the start), 1 the
// 1500 m, 2 the 3000 m steeplechase and 3 the 5000 m (lines across the
// lanes). kDistanceKeys keys.
constexpr int kDistanceKeys = 500;
// "obstacul.o3d": the steeplechase barrier, a heavy square beam along x,
// about 640 long, white with black bands, its top 81.4 above the origin (the
// model stands at y 10) on three legs with feet reaching y -10; symmetric
// front to back.
constexpr float kBarrierTop = 81.4f, kBarrierHalfLength = 320.0f, kBarrierBeam = 12.7f;
o3d::File barrier();
extern const int kBreakKeys[8];  // by slot
std::vector<kit::point3> distance_path(int race, int lane);

// "testigo.o3d": the relay baton, a yellow tube with red ends about 30 long
// and 4 across, its origin at its middle and its axis along z (across the
// fist's grip, so it sticks out of the hand in front and behind).
o3d::File baton();

// Where the 4x100's leg `leg` (1..3) runner of `lane` waits: the relay's walk
// of 400 x leg steps of 25 units along the 400 m lane path, from key 0, each
// step towards key k while it lies ahead and towards k + 1 once passed. The
// direction of the last step in dir_x, dir_z.
kit::point3 relay_waiting_point(int lane, int leg, float* dir_x = nullptr, float* dir_z = nullptr);

}  // namespace race_props
