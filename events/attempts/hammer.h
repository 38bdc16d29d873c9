// The hammer: the thrower stands in the circle inside the netted cage,
// swings the hammer round his head and turns while the player builds
// power, and lets it fly in the release window; the hammer lands with a
// puff of earth, its wire falling beside it, and the judge walks out to
// measure. Built on the attempt skeleton and the throws' core.
#pragma once
#include <cstdint>

class complex2;

namespace martillo {

// The replay frame record: 72 bytes, little-endian, field by field.
struct martillo_frame {
    int16_t anim;
    int16_t frame;
    float x, z;
    int32_t state;
    int32_t camera;  // the judge's camera is stored as 21
    float hammer_x, hammer_y, hammer_z;
    float hammer_rx, hammer_ry, hammer_rz;
    float hammer_frame;
    int32_t hammer_anim;
    int32_t which;  // 0 the hammer in the hand, 1 the flying hammer
    float cam_x, cam_z;          // the scripted camera's drift
    float landing_x, landing_z;
};
static_assert(sizeof(martillo_frame) == 72, "the hammer's frame record is 72 bytes");

void write_frame(const martillo_frame& f, uint8_t* out);
martillo_frame read_frame(const uint8_t* in);

// Places and the event's constants.
inline constexpr float kStartX = 2014.0f - 4044.0f - 4490.0f;  // with root-motion scale 1: -6520
inline constexpr float kStartZ = -271.0f;
inline constexpr float kCircleX = kStartX, kCircleZ = kStartZ;
inline constexpr int kTurnsStart = 163, kPowerEnd = 287, kReleaseFrame = 356;
inline constexpr int kFollowFrame = 408;
inline constexpr int kLandingStill = 69, kRecordStop = 10;
inline constexpr float kFoulShare = 0.5f, kCheerShare = 0.71428573f;
inline constexpr float kNetBeyond = 400.0f;
inline constexpr float kJudgeFrom = 2000.0f, kLandingBeyond = 7400.0f, kJudgeStop = 45.0f;
inline constexpr float kSpin = 0.06283f, kFloor = 10.0f;
inline constexpr int kCap = 3500;
// The tuning of "basicos.ini": a full-power release near 40 degrees lands a
// little beyond the records (86.50 / 72.00 m).
inline constexpr float kMaxMen = 258.0f, kMaxWomen = 232.0f;
inline constexpr float kAngInit = 0.1745f, kAngVelocidad = 0.03f, kVelVelocimetro = 0.3f;
inline constexpr float kCpuAngulo = 2.2f, kCpuMaxdis = 0;
// The clips' lengths in the data set.
inline constexpr int kThrowFrames = 410, kHandFrames = 357, kFlyingFrames = 70, kFallFrames = 70;

// State the tests read.
extern int32_t g_released;
extern int32_t g_net;
extern int32_t g_landed;
extern float g_distance;
extern float g_direction;
extern float g_speed;
extern float g_elevation;
complex2* hand_hammer();
complex2* flying_hammer();
complex2* hand_shadow();
complex2* flying_shadow();

int Initmartillo();
void register_hammer_module();
int Loopmartillo();
void Endmartillo();
void martillo_LoadIni();
void martillo_Inicializa();
void martillo_Release();
void martillo_Flight();
void martillo_ResultsTable();
void martillo_HudPanels();
void martillo_TitlePanel();
void martillo_SaveReplay();
void martillo_Step();

}  // namespace martillo
