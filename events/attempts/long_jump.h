// The long jump: the walk-in, the run-up with the power meter, the take-off
// by the angle input, the flight scaled by angle and power, the landing in
// the pit and the mark from the board. Built on the attempt skeleton.
#pragma once
#include <cstdint>

class Bitmap3d;

namespace saltol {

// The replay frame record: 36 bytes, little-endian, field by field.
struct SaltoL_frame {
    int16_t anim;
    int16_t frame;
    float x, z;
    int16_t splash_visible;
    int16_t splash_frame;
    float splash_x, splash_z;
    int16_t mark_visible;
    int16_t unused;
    float mark_x, mark_z;
};
static_assert(sizeof(SaltoL_frame) == 36, "the long jump's frame record is 36 bytes");

void write_frame(const SaltoL_frame& f, uint8_t* out);
SaltoL_frame read_frame(const uint8_t* in);

inline constexpr float kBoard = 2014.0f;       // front edge of the board: marks start here
inline constexpr float kFoulLine = 1976.28f;   // hips beyond this at the take-off: a foul
inline constexpr float kPitEdge = 2151.2f;     // the trough's threshold (x + 154 beyond it)
inline constexpr float kStartDistance = 4044.0f;
inline constexpr float kRunwayZ = -5496.0f;
inline constexpr int kCap = 1800;

extern float g_jump_factor;
extern int32_t& g_meter_running;  // the run-up's power meter runs
extern int32_t g_angle_button;
extern Bitmap3d*& g_splash;
extern Bitmap3d*& g_trough;

// The rules, as plain functions.
float jump_factor(float angle, float power);       // sin(angle) x power, at least 0.35
bool is_foul(float x);                             // beyond 1976.28
float mark_from(float x, bool foul);               // metres from the board; 0 for a foul or behind it
int crowd_sample(float distance_cm);               // the jump sample played by whole metres
float trough_window(float x);                      // 0 when no trough, else 0..1
int angle_display(float angle);                    // trunc(angle x 28.6478)

int InitSaltoL();
// Puts InitSaltoL into the event table (event 5).
void register_long_jump_module();
int LoopSaltoL();
void EndSaltoL();
void SaltoL_LoadIni();
void SaltoL_Inicializa();
void SaltoL_ResultsTable();
void SaltoL_HudPanels();
void SaltoL_TitlePanel();
void SaltoL_SaveReplay();
void SaltoL_Landing();
// One frame of the attempt state machine.
void SaltoL_Step();

}  // namespace saltol
