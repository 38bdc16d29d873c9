// The shot put: the putter stands behind the stop board, crouches and
// glides while the player builds power, sets the angle and puts at a fixed
// frame of the drive; the shot flies, bounces three times and lies still,
// and the judge walks out to measure. Built on the attempt skeleton and
// the throws' core.
#pragma once
#include <cstdint>

class complex2;

namespace lpeso {

// The replay frame record: 48 bytes, little-endian, field by field.
struct lpeso_frame {
    int16_t anim;
    int16_t frame;
    float x, z;
    float heading;
    int32_t state;
    int32_t camera;
    float shot_x, shot_y, shot_z;
    float shot_frame;
    int32_t shot_anim;
    int32_t which;  // 1 the shot in the hand, 0 the flying shot
};
static_assert(sizeof(lpeso_frame) == 48, "the shot put's frame record is 48 bytes");

void write_frame(const lpeso_frame& f, uint8_t* out);
lpeso_frame read_frame(const uint8_t* in);

// Places and the event's constants.
inline constexpr float kStartX = -6270.0f, kStartZ = -3215.0f, kHeading = 2.1292388f;
inline constexpr float kDirection = 1.57075f, kDirectionOffset = 1.57f + 0.5584888888888889f;
inline constexpr float kCircleX = -5049.401f, kCircleY = 43.60401f, kCircleZ = -3448.047f;
inline constexpr int kStanceEnd = 288, kGlideEnd = 89, kPutFrame = 31;
inline constexpr float kFoulShare = 0.125f, kCheerShare = 0.7692308f;
inline constexpr float kStopHeight = 265.567f, kStopDistance = 490.0f;
inline constexpr float kJudgeFrom = 900.0f, kLandingBeyond = 1700.0f, kJudgeStop = 20.0f;
inline constexpr float kBounceKeep = 0.2f;
inline constexpr int kCap = 3500;
// The tuning of "basicos.ini": a full-power put near 40 degrees lands a
// little beyond the records (23.00 / 22.10 m).
inline constexpr float kMaxMen = 107.0f, kMaxWomen = 104.0f;
inline constexpr float kAngInit = 0.1745f, kAngVelocidad = 0.03f, kVelVelocimetro = 0.3f;
inline constexpr float kCpuAngulo = 1.1f, kCpuMaxdis = 0;

// The clips' lengths in the data set.
inline constexpr int kStanceFrames = 290, kGlideFrames = 91, kPutFrames = 56;

// State the tests read.
extern int32_t g_released;
extern int32_t g_bounce;
extern int32_t g_stopped;
extern float g_distance;
extern float g_speed;
extern float g_elevation;
complex2* hand_shot();
complex2* flying_shot();
complex2* hand_shadow();
complex2* flying_shadow();

int InitPeso();
void register_shot_put_module();
int Looplpeso();
void Endlpeso();
void lpeso_LoadIni();
void lpeso_Inicializa();
void lpeso_Release();
void lpeso_Flight();
void lpeso_SyncShadows();
void lpeso_ResultsTable();
void lpeso_HudPanels();
void lpeso_TitlePanel();
void lpeso_SaveReplay();
void lpeso_Step();

}  // namespace lpeso
