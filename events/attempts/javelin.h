// The javelin: the thrower runs down the runway while the player builds
// power, raises the release angle in the last strides and throws at the
// arc; the javelin flies straight down the field, sticks in the grass and
// quivers, and the judge walks out to measure. Built on the attempt
// skeleton and the throws' core.
#pragma once
#include <cstdint>

class complex2;

namespace jabalina {

// The replay frame record: 72 bytes, little-endian, field by field.
struct jabalina_frame {
    int16_t anim;
    int16_t frame;
    float x, z;
    float heading;
    int32_t state;
    int32_t camera;
    float jav_x, jav_y, jav_z;
    float jav_rx, jav_ry, jav_rz;
    float jav_frame;
    int32_t jav_anim;  // -1: the javelins play their own keys (not read back)
    int32_t which;     // 0 the flying javelin, 1 in the hand, 2 stuck in the grass
    float cam_x, cam_y, cam_z;  // the scripted camera
};
static_assert(sizeof(jabalina_frame) == 72, "the javelin's frame record is 72 bytes");

void write_frame(const jabalina_frame& f, uint8_t* out);
jabalina_frame read_frame(const uint8_t* in);

// Places and the event's constants.
inline constexpr float kStartX = 2014.0f - 4044.0f - 7200.0f;  // with root-motion scale 1: -9230
inline constexpr float kStartZ = 789.0f;
inline constexpr float kWaitDx = 6.64f, kWaitZ = 791.41f;  // the flying javelin, hidden before the throw
inline constexpr float kCamera37X = -9037.98f;
inline constexpr int kCutFrame = 105, kRunEnd = 123, kPowerEnd = 250, kThrowFrame = 275;
inline constexpr int kTargetFrame = 300, kFollowFrame = 349;
inline constexpr int kQuiverEnd = 59;
inline constexpr float kMouseCap = 1.3090082f;  // shows 75; the keyboard's is the throws' 1.1781125 (67)
inline constexpr float kDirection = 1.57075f;
inline constexpr float kFairBase = 500.0f, kFoulShare = 0.5f, kCheerShare = 0.7692308f, kMarkPlus = 1.5f;
inline constexpr float kTip = 98.0f, kPuffAhead = 98.5f;
inline constexpr float kJudgeFrom = 2000.0f, kLandingBeyond = 8900.0f, kJudgeStop = 140.0f;
inline constexpr int kCap = 3500;
// The tuning of "basicos.ini": a full-power throw near 40 degrees lands a
// little beyond the records (97.50 / 80.00 m).
inline constexpr float kMaxMen = 255.0f, kMaxWomen = 224.0f;
inline constexpr float kAngInit = 0.1745f, kAngVelocidad = 0.03f, kVelVelocimetro = 0.3f;
inline constexpr float kCpuAngulo = 2.2f, kCpuMaxdis = 0;
// The clips' lengths in the data set.
inline constexpr int kThrowFrames = 351, kQuiverFrames = 60;

// The grip's height when the tip touches the grass at pitch p.
float grip_floor(float pitch);
// The stuck javelin's quiver is over at its frame 59 or its clip's last
// frame, whichever comes first (a clip too short still ends).
bool quiver_over(float frame, float frame_count);

// State the tests read.
extern int32_t g_released;
extern int32_t g_angle_done;
extern int32_t g_landed;
extern float g_distance;
extern float g_speed;
extern float g_elevation;
complex2* hand_javelin();
complex2* flying_javelin();
complex2* stuck_javelin();
complex2* flying_shadow();

int InitJabalina();
void register_javelin_module();
int Loopjabalina();
void Endjabalina();
void jabalina_LoadIni();
void jabalina_Inicializa();
void jabalina_Release();
void jabalina_Flight();
void jabalina_ResultsTable();
void jabalina_HudPanels();
void jabalina_TitlePanel();
void jabalina_SaveReplay();
void jabalina_Step();

}  // namespace jabalina
