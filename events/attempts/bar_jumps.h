// What the high jump and the pole vault share: the bar height chosen before
// each attempt ("SELECCIONE ALTURA"), the bar-contact test, the falling bar,
// the foul's crowd sound, the foul/valid display of the flight and the mark
// written at the attempt's end. Heights are centimetres everywhere; the mark
// booked in `results` is metres, and only once the attempt is over.
#pragma once
#include <cstdint>

class complex2;
struct attempt_event;

namespace bars {

struct bar_spec {
    float bar_x;                // the bar line in the athlete's x/y plane
    float limit_base, limit_other;  // contact distances of BASE and of every other part
    float min_men, max_men, min_women, max_women;  // the height choice's limits, cm
};

// The state of the bar events.
extern int32_t g_choice_open;   // the prompt is up
extern char g_prompt[18];       // "SELECCIONE ALTURA", or one blank once confirmed
extern float g_last_height;     // lower bound of the next attempt's choice
extern float g_height;          // this attempt's height, cm
extern int32_t g_bar_knocked;
extern int32_t g_foul_sound;    // the foul's crowd sound was played
extern float g_arch_step;
extern int g_parts[8];          // BASE, MANOI, MANOD, TALONI, TALOND, PANTORRILLAD, PANTORRILLAI, CABEZA

// Clears the state (each Init).
void reset();

// The choice's bounds for a sex and attempt: attempt 1 starts at the
// minimum, later attempts at the last chosen height.
void limits(const bar_spec& s, int sex, int attempt, float last, float* lo, float* hi);
// One frame of the choice: |d| above 50 moves the height 1 cm towards d's sign within the bounds.
float choose(float height, int d, float lo, float hi);
// The frame's direction and confirmation from the turn's controls.
void choice_input(int* d, bool* confirm);
// The arch key of this frame: the mouse's button or key slot 3 in the timed
// mode, key slot 4 of the turn's keys (or the joystick down) in the keyboard mode.
bool arch_input();

// The attempt's default height: bar_heights[attempt - 1], within the bounds.
float default_height(const bar_spec& s, int sex, int attempt);
// Opens the choice (state 0 of a live human attempt).
void open_choice();
// One frame of the open choice; true once confirmed. On confirmation the
// next attempt's default becomes this height (attempts 1 and 2 only:
// bar_heights holds three).
bool choice_frame(const bar_spec& s);

// 1 when one of the eight (px, py) lies within its limit of (bar_x, bar_y);
// BASE is the first, every other part uses limit_other.
int bar_contact(const float px[8], const float py[8], float bar_x, float bar_y, float limit_base, float limit_other);
// The same on the athlete's last drawn pose.
int athlete_contact(const bar_spec& s, const complex2& athlete, float bar_y);
void find_parts(const complex2& athlete);

// The knocked bar: `step` cm a frame down to `rest`.
float bar_fall(float y, float step, float rest);

// The foul's crowd sound, once (outside the training ground).
void foul_sound();
// The foul/valid display of a flight frame.
void show_verdict();
// The attempt's end: results[g_attempt] = 0 on a foul, else the height in metres.
float book_mark();
// The attempt text "%.2fm" of a height in cm, bounded.
void show_height(float cm);

// The rows both bar events fill alike: no judge, no reaction state, the
// long jump's labels, the crowd held while the height is chosen.
void fill_row(attempt_event& e);
// The run-up's crowd (not in the tutorial) at an attempt's set-up.
void start_sound();
// An attempt's placing: the foul, the knocked bar and the prompt cleared,
// the default height set, and the choice opened for a live human attempt
// (true then).
bool reset_attempt(const bar_spec& s);
// The replay hooks neither event needs: every record is accepted, the
// viewer draws nothing of its own.
bool any_record(const uint8_t* record, int size);
void no_extras(int frame);
// A replayed value: finite and within a million, else 0.
float sane(float v);
// The athlete's pitch, and setting it (a value not finite gives 0).
float pitch();
void set_pitch(float p);

// The officials, the measuring standard and the waiting athletes of
// "figurant.dat" round the bar (figures on only); freed with the scenery.
void load_figures(const char* member);
void free_figures();
const complex2* figures();

}  // namespace bars
