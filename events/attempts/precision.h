// Precision shooting: three attempts of three shots at the target down the
// range. One power phase per attempt, then three aims on the corner target
// with the shared two-phase aim; each hit scores by ring and leaves a hole
// in the 3D target's face for the rest of the event. Built on the attempt
// skeleton and the ranges' shared routines (shooting.h).
#pragma once
#include <cstdint>

class Bitmap3d;
class complex2;

namespace tiroprecision {

// The frame record: 68 bytes, little-endian, field by field.
struct tiroprecision_frame {
    int16_t anim = 0, frame = 0;
    float x = 0, y = 0, z = 0;
    int32_t state = 0, camera = 0;
    int16_t smoke_visible = 0, smoke_frame = 0;
    float smoke_x = 0, smoke_y = 0, smoke_z = 0;
    int32_t shot = 0;
    int32_t holes[3][2] = {};
};
constexpr int kRecordSize = 68;
constexpr int kCap = 1800;
void write_frame(const tiroprecision_frame& f, uint8_t* out);
tiroprecision_frame read_frame(const uint8_t* in);

// The firing point and the clip's frames.
inline constexpr float kShooterX = -1969.534f, kShooterY = 84.0f, kShooterZ = -999.625f, kHeading = 1.5708f;
inline constexpr int kReload = 32, kRaised = 40, kAimed = 136, kBackOnAim = 135, kHit = 156;
inline constexpr const char* kFaceTexture = "dianaca2.bmp";

// A stop point on the 256 x 256 face: side from x, drop from y.
float side_of(int x);
float drop_of(int y);
// The hole's rectangle for the truncated side and drop on a face texture
// `width` pixels wide (the face is laid out for 256): corner and size.
struct hole_rect {
    int x, y, size;
};
hole_rect hole_at(int side, int drop, int width);
// Paints a hole onto the face as loaded now.
void paint_hole(int side, int drop);

struct shot_state {
    int shot = 0;            // the shot of the attempt (0..2)
    int stop_x = 0, stop_y = 0;
    float side = 0, drop = 0;
    int holes[3][2] = {};    // the truncated side and drop of each shot
    int step = 9;            // the aim's step of the attempt's power phase
    int ended = 0;           // the attempt's end has run: waiting for the key
};
extern shot_state g_shot;
complex2* target_model();
Bitmap3d* smoke();

int Inittiroprecision();
int Looptiroprecision();
void Endtiroprecision();
void tiroprecision_LoadIni();
void tiroprecision_Inicializa();
void tiroprecision_HudPanels();
void tiroprecision_TitlePanel();
void tiroprecision_SaveReplay();
void tiroprecision_Step();
void register_precision_module();

}  // namespace tiroprecision
