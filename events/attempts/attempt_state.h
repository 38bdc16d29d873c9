// State shared by the attempt-based events (the power, the angle, the
// attempt and its texts); the skeleton's own is in attempt_event.h.
#pragma once
#include <cstdint>

#include "events/common/event_state.h"  // g_cpu_plays
#include "events/common/replay_viewer.h"

class radar;

extern float g_cpu_fuerza;   // the power of the computer's attempt (g_cpu_plays)
extern float g_fuerza;       // power, kept in 0..g_ini_max_fuerza
extern float g_ini_max_fuerza;  // the power ceiling of the event's "basicos.ini"
extern int32_t g_run_button;    // the run (power) button held in this frame
extern float g_angulo;          // release angle, radians
extern float g_ini_ang_velocidad;  // its increase per frame
extern int32_t g_joy_angle;     // the angle was raised with the joystick in this attempt
extern char g_angle_text[8];    // "%02d" degrees, shown at (564, 424)
extern int32_t g_attempt;       // attempt number 1..3
extern char g_attempt_text1[16], g_attempt_text2[16], g_attempt_text3[16];
extern int32_t g_power_bar;       // "barrita2.bmp", the visible bar
extern int32_t g_power_bar_full;  // "barrita.bmp", its full copy
extern radar* g_radar;            // the rhythm dial
