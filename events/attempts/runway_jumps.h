// What the long jump and the triple jump share: the runway, its board, the
// painted zone, the trough and the sand splash, the judge's flag, the
// attempt markers, the angle input, the walk-in and the run-up, the foul,
// the crowd after a landing and the trough's window. Each jump gives its
// own numbers in a runway_spec.
#pragma once
#include <cstdint>

class Bitmap3d;
class complex2;

namespace runway {

struct runway_spec {
    float board;            // front edge of the board: marks start here
    float start_distance;   // the start is board - s x this
    int walk_end;           // walk-in frame where the run-up starts
    int strides_end;        // frame of the first strides where the run cycle starts
    float foul_line;        // hips beyond this at the take-off: a foul
    float trough_offset;    // the trough shows when x + offset > edge
    float trough_edge;
    int crowd_offset;       // metres taken off the mark before the crowd's table
    const char* furniture;  // the furniture by the pit
    int foul_anim;          // the foul clip's row
    int foul_state;         // the state a foul leads to
    void (*meter)();        // the power meter of the run-up
    void (*inicializa)();   // the attempt set-up of attempts 2 and 3
};

// The scenery the runway's events show.
extern complex2* g_board;
extern Bitmap3d* g_zone;
extern Bitmap3d* g_trough;
extern Bitmap3d* g_splash;

void play(int slot, int loop = 0);
void stop(int slot);
void set_both(int anim);       // athlete and twin on one clip, from frame 0
void judge_anim(int anim);
void set_marker(int bitmap);   // the marker of the running attempt
float& my_mark();              // the attempt's entry of the player's results
// The attempt's text becomes the foul word, the foul picture shows, the
// marker turns invalid and the judge raises the red flag; g_foul is set.
void mark_foul();
// The angle input of the take-off; true while it is held.
bool angle_input();
void raise_angle();
// The attempt's text shows "%.2fm" of d cm.
void show_distance(float d);

int crowd_sample(const runway_spec& s, float distance_cm);
float trough_window(const runway_spec& s, float x);

void load_scenery(const runway_spec& s);
void free_scenery();
void place(const runway_spec& s);
// States 0 and 2 to 5: the walk-in and the run-up to the zone. False for
// any other state.
bool run_up_step(const runway_spec& s);
// The landing's splash, crowd, trough and angle text; d is the distance
// from the board.
void landing_show(const runway_spec& s, float d);

}  // namespace runway
