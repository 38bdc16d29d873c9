// The discus: the thrower walks into the circle inside the cage, turns
// while the player builds power, and lets the disc go in the release
// window; the disc flies, bounces twice, rolls flat and spins to rest, and
// the judge walks out to measure. Built on the attempt skeleton and the
// throws' core.
#pragma once
#include <cstdint>

class complex2;

namespace disco {

// The replay frame record: 60 bytes, fifteen little-endian words.
struct disco_frame {
    int32_t anim;
    float frame;
    float x, z;
    int32_t state;
    int32_t camera;
    float disc_x, disc_y, disc_z;
    float disc_rx, disc_ry, disc_rz;
    float disc_frame;
    int32_t disc_anim;
    int32_t which;  // 0 the disc in the hand, 1 the flying disc
};
static_assert(sizeof(disco_frame) == 60, "the discus's frame record is 60 bytes");

void write_frame(const disco_frame& f, uint8_t* out);
disco_frame read_frame(const uint8_t* in);

// Places and the event's constants.
inline constexpr float kStartX = 2014.0f - 4044.0f - 4490.0f + 20.0f;  // with root-motion scale 1: -6500
inline constexpr float kStartZ = -281.0f;
inline constexpr float kCircleX = -6425.0f, kCircleZ = -281.0f;
inline constexpr int kEntryEnd = 149, kTurnsEnd = 269, kReleaseFrame = 308;
inline constexpr int kFollowFrame = 365;
inline constexpr float kFoulShare = 0.5f, kCheerShare = 0.7692308f;
inline constexpr float kNetBeyond = 450.0f;
inline constexpr float kJudgeFrom = 3000.0f, kLandingBeyond = 6500.0f, kJudgeStop = 20.0f;
inline constexpr float kSpin = 0.06283f, kRollStep = 0.2617917f, kLieStill = 5.96885f;
inline constexpr float kClearance = 7.4074074074074066f;
inline constexpr int kCap = 5000;
// The tuning of "basicos.ini": a full-power release near 40 degrees lands a
// little beyond the records (73.80 / 76.00 m).
inline constexpr float kMaxMen = 235.0f, kMaxWomen = 240.0f;
inline constexpr float kAngInit = 0.1745f, kAngVelocidad = 0.03f, kVelVelocimetro = 0.3f;
inline constexpr float kCpuAngulo = 2.2f, kCpuMaxdis = 0;
inline constexpr int kThrowFrames = 367;

// State the tests read.
extern int32_t g_released;
extern int32_t g_bounce;
extern int32_t g_net;
extern float g_distance;
extern float g_direction;
complex2* hand_disc();
complex2* flying_disc();
complex2* hand_shadow();
complex2* flying_shadow();

int InitDisco();
void register_discus_module();
int Loopdisco();
void Enddisco();
void disco_LoadIni();
void disco_Inicializa();
void disco_Release();
void disco_Flight();
void disco_ResultsTable();
void disco_HudPanels();
void disco_TitlePanel();
void disco_SaveReplay();
void disco_Step();

}  // namespace disco
