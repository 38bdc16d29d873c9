// How hard a press pushes an athlete: per-country control constants (one ini
// file per country code, one section per event) and the speed inputs of the
// races (key alternation, timed presses against the rhythm dial) with their
// speed bars.
#pragma once
#include <cstdint>

class radar;

extern float tap_gain;           // "INC_TECLA_OK"
extern float green_press_gain;   // "INC_PULSA_VERDE"
extern float red_press_loss;     // "DEC_PULSA_ROJO"
extern float effort_decay;       // "DEC_TEMPORAL"
extern float stamina;            // "RESISTENCIA", distance races only

// The tuning file of a country code ("ESP" .. "JAP", exact) read for an event key.
void load_effort_tuning(const char* country, const char* event_key);
// The file of a code, or null when the code is not in the list.
const char* effort_tuning_file(const char* country);

// The gain rule: speed += (1 - speed / cap) x gain, held at the cap; nothing
// at or above the cap, nothing when the cap is not positive.
void apply_speed_gain(float& speed, float gain);
// The same with the speed's share weighed: (1 - k x speed / cap) x gain.
void apply_speed_gain_weighted(float& speed, float gain, float k);
// One frame of key alternation (the two keys pressed this frame) and of the
// timed press (held this frame, against the dial) on runner `runner`'s speed,
// with the weight k of the gain and the release guard given.
void speed_tap(int32_t& armed, int runner, bool first_key, bool second_key, float k);
void speed_press(int runner, int32_t& guard, bool held, const radar* dial, float k);

void speed_tap_player1();
void speed_tap_player2();
void speed_press_player1(int a, int b, const radar* dial);
void speed_press_player2(int a, int b, const radar* dial);

// The speed bar of each human runner: the full image copied onto the bar's
// bitmap, its top lines cleared in proportion to the missing speed.
void draw_speed_bars(int full_bar, int bar1, int bar2);
// A bar filled from the bottom: the full picture copied onto the bar, then
// h + 1 - h x fill of its top rows cleared (at most h, at least 0).
void draw_fill_bar(int bar, int full_bar, float fill);
