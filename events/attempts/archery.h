// Archery: three attempts of three arrows at the boss down the range. Each
// arrow is a draw with the power meter, the two-phase aim on the corner
// target, then the arrow's flight into the face. Points add up into running
// totals. Built on the attempt skeleton and the ranges' shared routines.
#pragma once
#include <cstdint>

class complex2;

namespace tiroarco {

// The frame record: 96 bytes, little-endian, field by field.
struct tiroarco_frame {
    int16_t anim = 0, frame = 0;
    float x = 0, y = 0, z = 0;
    int32_t state = 0, camera = 0, arrow = 0;
    float arrows[3][3] = {};
    int32_t arrow_visible[3] = {};
    float held_x = 0, held_y = 0, held_z = 0;
    int16_t held_anim = 0, held_frame = 0;
    int32_t held_visible = 0;
};
constexpr int kRecordSize = 96;
constexpr int kCap = 4500;
void write_frame(const tiroarco_frame& f, uint8_t* out);
tiroarco_frame read_frame(const uint8_t* in);

// The range's geometry.
inline constexpr float kArcherX = -2029.985f, kArcherZ = 504.201f, kHeading = -0.6f;
inline constexpr float kArrowX = -2016.985f, kArrowY = 154.0f, kArrowZ = 496.201f;
inline constexpr float kFaceX = 4952.0f;
inline constexpr int kDrawEnd = 60, kFullDraw = 156, kCameraFrame = 165, kRelease = 200;

// The arrow's end offsets for a stop point (cm).
float drop_of(int y);
float side_of(int x);
// One frame of the flight of an arrow at (x, y, z) towards the offsets;
// true once it is in the face.
bool fly(float& x, float& y, float& z, float drop, float side);

struct arrow_state {
    int shot = 0;          // the arrow flying (0..2)
    int stop_x = 0, stop_y = 0;
    float drop = 0, side = 0;
    int flying = 0, hit = 0;
    int32_t hit_ms = 0;
    int scored = 0;        // the flying arrow's points are booked
};
extern arrow_state g_arrow;
extern int32_t g_current_arrow;
complex2* arrow_model(int k);
complex2* held_arrow();

int Inittiroarco();
int Looptiroarco();
void Endtiroarco();
void tiroarco_LoadIni();
void tiroarco_Inicializa();
void tiroarco_HudPanels();
void tiroarco_TitlePanel();
void tiroarco_SaveReplay();
void tiroarco_Step();
void register_archery_module();

}  // namespace tiroarco
