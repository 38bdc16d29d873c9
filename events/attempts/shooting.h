// What archery and precision shooting share: the two-phase aim on the small
// target in the corner of the HUD, the points of a stop point, the running
// totals, the hit crosses, the reaction choice and the standings table.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "events/common/le_fields.h"

class pack;

namespace shooting {

// The aim: the marker under the target sweeps x, then the one beside it y.
struct aim_state {
    int32_t x = 515, y = 353;  // the markers
    int32_t phase = 0;         // 0 horizontal, 1 vertical
    int32_t direction = 0;     // 0 increasing, 1 decreasing
    int32_t vertical_ms = 0;   // time in the vertical sweep
    int32_t step = 9;          // pixels a frame
    int32_t shot = 0;          // the arrow or shot of the attempt (0..2): the computer's stop points
};
extern aim_state g_aim;

constexpr int kMinX = 515, kMaxX = 614, kMinY = 353, kMaxY = 452;
constexpr int kMarkerY = 465, kMarkerX = 629;  // where the two markers run
constexpr int kCentreX = 564, kCentreY = 403;  // the gold's centre on the screen
constexpr int kFireWaitMs = 500;               // fire counts in the vertical sweep from here

// The sweep's step for a power: 9 - trunc(6 x power / ceiling), kept in
// 1..9; 9 for a ceiling that is not positive or a power that is no number.
int aim_step(float power, float ceiling);
// The markers back at their start (515, 465) and (629, 353), shown, the
// sweep horizontal and increasing, the step from the power now.
void start_aim(float power, float ceiling);
// The fire input of this frame (held, not an edge).
bool fire_held();

// The target picture, the two markers and the three hit crosses of an event pack.
void load_pictures(pack* p);
void free_pictures();
void show_markers(int on);
void hide_hits();
void show_hit(int shot, int x, int y);
int hit_sprite(int shot);
int marker_sprite(int which);  // 0 under, 1 beside

// Adds a hit's points to this attempt of the played competitor, and its text.
void add_points(int points);
// The attempt's running total: results[n] += results[n - 1] from attempt 2 on.
void form_total(int attempt);
// The played competitor's three attempts back at 0 (at the event's start).
void clear_results();
// The played competitor's row in the team table.
int me();

// The little things both ranges do the same way.
void play(int sound);          // once, where it is loaded
void set_speeds(float s);      // the shooter and his twin
void set_frames(float f);
void prepare_anims();          // every clip's root at rest
void unload_sounds(std::initializer_list<int*> sounds);
// State 0: the attempt starts, its number shown unless `show_number` is 0.
void begin_attempt(int show_number);
// State 3: the power phase starts, the attempt numbers hidden.
void begin_power();

// The shooter's part of a frame record: clip, frame, position, state, camera.
float sane(float v);
bool known_camera(int m);
// Every record plays: each field is kept in its range as it is applied.
bool any_record(const uint8_t* record, int size);
// The viewer shows no aim markers.
void viewer_extras(int viewer);
void apply_pose(int anim, int frame, float x, float y, float z, int state, int camera);

template <class F>
void capture_pose(F& f);
template <class F>
void apply_pose(const F& f) {
    apply_pose(f.anim, f.frame, f.x, f.y, f.z, f.state, f.camera);
}
template <class F>
void put_pose(uint8_t*& p, const F& f) {
    le_fields::put16(p, f.anim);
    le_fields::put16(p, f.frame);
    le_fields::putf(p, f.x), le_fields::putf(p, f.y), le_fields::putf(p, f.z);
    le_fields::put32(p, f.state);
    le_fields::put32(p, f.camera);
}
template <class F>
void get_pose(const uint8_t*& p, F& f) {
    f.anim = le_fields::get16(p);
    f.frame = le_fields::get16(p);
    f.x = le_fields::getf(p), f.y = le_fields::getf(p), f.z = le_fields::getf(p);
    f.state = le_fields::get32(p);
    f.camera = le_fields::get32(p);
}
struct pose_fields {
    int16_t anim = 0, frame = 0;
    float x = 0, y = 0, z = 0;
    int32_t state = 0, camera = 0;
};
pose_fields current_pose();
template <class F>
void capture_pose(F& f) {
    const pose_fields p = current_pose();
    f.anim = p.anim, f.frame = p.frame;
    f.x = p.x, f.y = p.y, f.z = p.z;
    f.state = p.state, f.camera = p.camera;
}

}  // namespace shooting

// One frame of the aim: 1 while it goes on, 0 at the shot (the stop point is
// g_aim.x, g_aim.y).
int tiroarco_Aim();
// 10 in the gold (d <= 5 pixels from the centre), one less per 5 pixels, 0 beyond 50.
int tiroarco_RingScore(int x, int y);
// The reaction after the last attempt by the totals: 0 won, 1 or 2 lost, -1 neither.
int tiroarco_PlayerStanding();
// The standings by total ("%d").
void tiroprecision_ResultsTable();
