// The reaction after a competitor's last attempt or race: the athlete
// celebrates or despairs while the camera circles in a letterbox. Archery,
// skeet and precision shooting play it on a standing pair of models of their
// own, since their athletes stand in a shooting pose.
#pragma once
#include <cstdint>

class animlib;
class complex2;

extern int32_t reaction_active;
extern int32_t reaction_end_frame;
extern float reaction_look_height;
extern float reaction_cam_height;
extern complex2* reaction_stand;
extern complex2* reaction_stand_twin;
extern animlib* reaction_anims;

// The reaction file of a variant and outcome (0 won, 1 lost, 2 lost the
// second way), or null for a variant without one.
const char* reaction_file(int variant, int outcome);
// The end frame of an event and outcome.
int reaction_end_for(int event, int outcome);

// `anim` is the index the added reaction receives in `lib` (its count before
// the call). Placement 0 in every caller (1 lowers the model by 82, 2 by 28).
void load_reaction(animlib* lib, complex2* body, complex2* shadow, int anim, int outcome, float look_height,
                   float cam_height, int placement, int variant);
// Once per frame: 1 while the reaction runs, 0 on the frame it ends.
int update_reaction(complex2* body, complex2* shadow);
void free_reaction();
