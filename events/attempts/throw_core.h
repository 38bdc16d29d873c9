// What the four throws share on the attempt skeleton: the implement's
// object pairs, the release input, the sector and the cage net, the flight
// arc, the speed and mark rules, the foul, the release and landing samples,
// the judge who walks out to measure, and the implement's part of a frame
// record. Each event passes its own constants.
#pragma once
#include <cstdint>
#include <initializer_list>

class animlib;
class Bitmap3d;
class complex2;
class pack;

namespace throw_core {

// ---- the implement: a model and its planar shadow, in the hand and flying ----
struct implement_pair {
    complex2* model = nullptr;
    complex2* shadow = nullptr;
};
struct throw_implement {
    implement_pair in_hand, flying, resting;
    int hand_shadow = 1;           // the hand's shadow shows (with shadows on)
    float flying_shadow_y = 0;     // the flying shadow's height (the discus's sits at -3)
    int flying_shown = 0;

    void show_in_hand();
    void show_flying();
    void show_resting();           // the implement at rest on its own keys (the others hidden)
    void hide_all();
    void sync_shadows();
    complex2* shown() const;       // what the judge faces and the recorder stores (flying, in hand, resting)
    void add_to_scene();
    void free_all();
};

// The rules, as plain functions.
inline constexpr double kSectorLow = 1.0471666666666668, kSectorHigh = 2.0943333333333336;
inline constexpr float kSectorLowF = 1.0471667f, kSectorHighF = 2.0943334f;
inline constexpr double kNetLow = 1.2216944444444444, kNetHigh = 2.268861111111111;
inline constexpr float kFoulElevation = 0.3926875f;
inline constexpr float kAngleCap = 1.1781125f;
inline constexpr float kTiltLimit = 0.52358335f;

bool sector_fair(float heading, bool float_bounds);
bool net_hit(float distance, float heading, float beyond);
float throw_speed(float power, bool foul, float foul_share, float fair_base = 300.0f);
float throw_mark(float distance_cm, bool foul, float plus = 0.8f);
// The arc: horizontal travel d and the height of the clock t (s) at speed v (m/s), elevation a.
struct arc_point {
    float d, up, down, height;
};
arc_point flight_arc(float t, float v, float a, float y0);
// The position along heading h + k at distance d (cm x 100 of the arc), tilt b.
void arc_position(float x0, float z0, float h, float k, float d, float b, float* x, float* z);
float follow_tilt(float up, float down, float v, float a, float offset);

// ---- input and scene rules ----
// The release input of one frame; true on a let-go with g_angulo above ANG_INIT.
// The mouse setting's angle stops at mouse_cap (the keyboard's at kAngleCap).
bool throw_release_input(float mouse_cap = kAngleCap);
// g_foul, the foul text and picture, the sample, the marker.
void throw_foul(const char* foul_text);
void throw_fair_marker();
// The release cheer: [8] over the share of the ceiling (and inside the angle window), else [9].
int release_cheer_slot(float share, bool angle_window);
void release_cheer(float share, bool angle_window);
int landing_slot(float distance, float beyond);
void landing_sample(float distance, float beyond);
// The mark into the competitor's results, and its text.
void book_mark(float distance_cm, bool foul, float plus = 0.8f);
void mark_text(char* out, int size, float mark);

// ---- the judge ----
struct judge_walk {
    float timer = 0;        // the after-landing timer, ms
    int drift = 1;          // the judge camera drifts
    int results_shown = 0;
    int walking = 0;        // walks out to a fair throw
};
extern judge_walk g_judge;
void judge_reset();
void judge_at_landing(float dx, float dz);
void judge_hide();
// A new attempt's judge: back at his place, hidden in the tutorial.
void judge_ready();
// One frame of state 6; the mark text shows at his frame 29.
void judge_measure(float stop, int reaction_slot, int reaction_variant, void (*show_mark)());
void judge_face(const complex2* target);

// A float of a record: a non-finite one reads 0.
float sane(float v);

// ---- what every throw's frame does the same way ----
// A sample of the event's bank (nothing without a sound player or a slot).
void play_sample(int slot, int loop = 0);
// The landing splashes go once past their frame 17.
void hide_splashes(Bitmap3d* const* splashes, int count);
// The landing splashes all hidden.
void clear_splashes(Bitmap3d* const* splashes, int count);
// The throwing hand's point in the world (150 above the feet without a hand).
void hand_point(const complex2& athlete, int hand, float* x, float* y, float* z);
// A record's frame, held inside the clip of o (a non-finite one reads 0).
float clamp_frame(float frame, const complex2& o);
// A record's athlete (and his twin) on its clip, held still on its frame and
// place. A clip outside [lowest, the library's count) reads 1; without a
// library the count is fallback_count.
void apply_athlete(int anim, float frame, float x, float z, int lowest, int fallback_count = 2);
// The end of every frame of a throw: the judge faces the implement (but
// while he measures) and his shadow stands under him.
void judge_follow(const complex2* target);

// A new attempt's camera: the spline at its start, no follow, no offset, no blend.
void camera_reset();

// ---- the scenery every throw loads and frees ----
// The two landing splashes (48 and 32 wide) on the sand clip, hidden.
void load_splashes(pack* p, Bitmap3d** splashes);
// The ground arrow of the release window, hidden.
Bitmap3d* load_arrow(pack* p);
// The figures from "figurant.dat" with figures on (none without).
void load_figures(const char* const* files, int count, complex2** out);
// Each object out of the scene and deleted, its pointer cleared.
void free_objects(std::initializer_list<complex2**> objects);
void free_objects(std::initializer_list<Bitmap3d**> objects);

}  // namespace throw_core
