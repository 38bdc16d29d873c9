/*
 * Defines the attempt events' shared variables with their starting values; the bar handles start
 * at -1, which redraw_power_bitmap skips.
 */
#include "events/attempts/attempt_state.h"

float g_cpu_fuerza = 0;
float g_fuerza = 0;
float g_ini_max_fuerza = 0;
int32_t g_run_button = 0;
float g_angulo = 0;
float g_ini_ang_velocidad = 0;
int32_t g_joy_angle = 0;
char g_angle_text[8] = {};
int32_t g_attempt = 1;
char g_attempt_text1[16] = {}, g_attempt_text2[16] = {}, g_attempt_text3[16] = {};
int32_t g_power_bar = -1;
int32_t g_power_bar_full = -1;
radar* g_radar = nullptr;
