// The procedural athlete: a jointed body with the skeleton the events attach
// to, four levels of detail, its two textures, and the first animations (an
// idle and a run cycle with root motion). All pure functions: same bytes on
// every run.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/o3d.h"
#include "tools/kit/bmp_writer.h"

namespace athlete {

// The skeleton in file order; parents have lower indexes than their children.
const std::vector<std::string>& names();
const std::vector<int32_t>& parents();
int index_of(const std::string& name);  // -1 when missing

// The standing hip height (position y of "BASE" in every level and in the
// first key of every clip).
constexpr float kHipHeight = 97.0f;

// Builds of body: the skeleton is the same (the animations carry it), only
// the girth of the body parts differs.
enum class build { normal, slim, heavy };

// The body. level 0 "alta.o3d" .. 3 "rebaja.o3d". One key: the rest pose.
o3d::File model(int level, build b = build::normal);
const char* model_member(int level);

// Clips, in the skeleton's order. The run covers two strides in 20 frames;
// its root keys step kRunStep along -z per frame (the body faces -z).
constexpr int kRunFrames = 20;
constexpr float kRunStep = 27.0f;
constexpr int kIdleFrames = 60;
o3d::File run_cycle();
o3d::File idle();

// The races' clips. The sprint's run steps kSprintStep per frame; the start
// walks about 88 cm into the blocks by frame 247, crouches ("on your
// marks"), rises to "set" by 269 and drives out into the run by 303.
constexpr float kSprintStep = 19.0f;
constexpr int kStartFrames = 304;
constexpr int kFinishFrames = 120;
constexpr int kWalkFrames = 40;
constexpr int kBlocksIdleFrames = 540;
constexpr int kCelebrationFrames = 360;
o3d::File sprint_run();
o3d::File start_sequence();   // "antesala.o3d"
o3d::File finish_slowdown();  // "llegada.o3d": the dip at 12..14, then slowing to a walk
o3d::File walk_cycle();       // "anda.o3d"
o3d::File blocks_idle();      // "prep1.o3d"
// 0 the winner ("finalv.o3d"), 1 the others ("finald.o3d"), 2..4 standing
// variants ("final1.o3d" .. "final3.o3d").
o3d::File finish_pose(int kind);
// The hurdles' clips. Each archive's run steps its own `step` a frame.
constexpr float kHurdleStep110 = 17.0f;  // "110v.dat"
constexpr float kHurdleStep400 = 15.0f;  // "400v.dat"
constexpr int kClearanceFrames = 13, kTripFrames = 25, kFallFrames = 77;
o3d::File hurdle_run(float step);
// "saltov.o3d": lead leg up, over the bar about frames 6 to 9, trail leg
// over, landing into the run at 12; 0.8 of the run's step a frame.
o3d::File hurdle_clearance(float step);
// "trops.o3d": the trail leg clips the bar, the body lurches and recovers
// (played from frame 5 to 24).
o3d::File hurdle_trip(float step);
// "hostiav.o3d": trips over the hurdle, falls to the track, gets up and
// runs on by 76.
o3d::File hurdle_fall(float step);
o3d::File hurdle_stumble();  // "tropv.o3d": one frame, loaded and never played
// Clips from a pose per frame. Each joint turns by (x, y, z) radians
// relative to its parent: x swings a hanging limb forwards, z towards +x, y
// about the vertical; applied z, then x, then y. The root's x and z are its
// per-frame steps (or a constant offset for clips used without root motion),
// its y the absolute height.
struct joint_turn {
    float x = 0, y = 0, z = 0;
};
struct body_pose {
    joint_turn j[15];
    float root_x = 0, root_y = kHipHeight, root_z = 0;
};
// Joint numbers of body_pose::j, in the skeleton's order.
enum joint { BASE, TORSO, CABEZA, BRAZOD, ANTEBRAZOD, MANOD, BRAZOI, ANTEBRAZOI, MANOI,
             MUSLOD, PANTORRILLAD, TALOND, MUSLOI, PANTORRILLAI, TALONI };
o3d::File make_clip(int frames, const std::function<body_pose(int frame)>& at);
// The keys of one pose (absolute rotations, positions relative to the
// parent), one per skeleton object.
std::vector<o3d::Key> pose_keys(const body_pose& p);
// A clip of any length, one pose per frame: the run or the standing pose at a
// phase, with the root's forward step (along -z) and height of the frame.
struct frame_pose {
    bool running = false;
    float phase = 0;          // radians of the run or idle cycle
    float step = 0;           // forward root motion of the frame, cm
    float height = kHipHeight;
    float lean = 0;           // forward lean of the body, radians
    float legs_forward = 0;   // both thighs raised (the landing), radians
    float arms_up = 0;        // both arms raised, radians
};
o3d::File motion(int frames, const std::function<frame_pose(int)>& at);

// The pictures: "skin1.bmp" (skin, vest, shorts, hair and shoes in four
// quarters) and "dorsal.bmp" (a bib with its number).
kit::Image24 skin_texture(uint32_t vest_rgb = 0x2050C0, uint32_t shorts_rgb = 0x202028, uint32_t skin_rgb = 0xC08A68);
kit::Image24 bib_texture(int number = 1);

// The distance races' clips. "antesala.o3d" walks about kDistanceWalk
// forward by frame 157, steps into the standing start by 268 (the set pose:
// one foot forward, bent, arms ready). The run steps `step` a frame; the
// last-lap run (kick) lifts the knees and drives the arms harder.
constexpr float kDistanceWalk = 430.0f;
constexpr int kDistanceStartFrames = 270;
o3d::File distance_start();
o3d::File distance_run(float step, bool kick);
// The steeplechase: "saltoo.o3d" over the barrier, landing running at 12,
// about `step` a frame; "hostiao.o3d" runs into it, tumbles onto the track,
// gets up and jogs on by 114, moving all the way (more than 260 by 67).
constexpr int kBarrierJumpFrames = 13, kBarrierFallFrames = 115;
o3d::File barrier_jump(float step);
o3d::File barrier_fall();
// The model-space position of skeleton object `index` in one frame's keys
// (pose_keys), composed as the engine poses a model.
void model_position(const std::vector<o3d::Key>& keys, int index, float out[3]);

}  // namespace athlete
