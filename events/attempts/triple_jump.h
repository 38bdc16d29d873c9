// The triple jump: the long jump's runway and run-up to a board 911 cm
// along it, then the hop, the step and the jump, each flown with its own
// factor from its own angle input; three sand splashes, the landing in the
// pit and the mark from the board. Built on the attempt skeleton.
#pragma once
#include <cstdint>

class Bitmap3d;

namespace tripsaltol {

// The replay frame record: 60 bytes, little-endian, field by field.
struct TripSaltoL_frame {
    struct splash_record {
        int16_t visible;
        int16_t frame;
        float x, z;
    };
    int16_t anim;
    int16_t frame;
    float x, z;
    splash_record splash[3];  // landing, hop, step
    int16_t mark_visible;
    int16_t unused;
    float mark_x, mark_z;
};
constexpr int kRecordSize = 60;
static_assert(sizeof(TripSaltoL_frame) == kRecordSize, "the triple jump's frame record is 60 bytes");

void write_frame(const TripSaltoL_frame& f, uint8_t* out);
TripSaltoL_frame read_frame(const uint8_t* in);

inline constexpr float kBoard = 911.0f;        // front edge of the board: marks start here
inline constexpr float kFoulLine = 873.28f;    // hips beyond this at the hop: a foul
inline constexpr float kTroughEdge = 1998.72f; // the trough shows beyond this
inline constexpr float kStartDistance = 4244.0f;
inline constexpr float kDemoTakeOff = 511.0f;  // the computer hops beyond this
inline constexpr int kCap = 1800;

// Phase factors and the step-armed flag.
extern float g_hop_factor, g_step_factor, g_jump_factor;
extern int32_t g_step_armed;
extern Bitmap3d* g_hop_splash;
extern Bitmap3d* g_step_splash;

// The rules, as plain functions.
// sin(angle) x power x weight, at least 0.35 (a human's floor).
float phase_factor(float angle, float power, float weight);
float mark_from(float x, bool foul);     // metres from the board; 0 for a foul or behind it
int crowd_sample(float distance_cm);     // the long jump's table, 10 m less
float trough_window(float x);            // 0 when no trough, else 0..1
// The root-motion scale's factor at a frame of the jump clip: the phase's
// factor in its flight, 1 outside.
float scale_at(int frame, float hop, float step, float jump);

int InitTripSaltoL();
// Puts InitTripSaltoL into the event table (event 6).
void register_triple_jump_module();
int LoopTripSaltoL();
void EndTripSaltoL();
void TripSaltoL_LoadIni();
void TripSaltoL_Inicializa();
void TripSaltoL_ResultsTable();
void TripSaltoL_HudPanels();
void TripSaltoL_TitlePanel();
void TripSaltoL_SaveReplay();
void TripSaltoL_Landing();
void TripSaltoL_PowerMeter();
// One frame of the attempt state machine.
void TripSaltoL_Step();

}  // namespace tripsaltol
