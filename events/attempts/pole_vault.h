// The pole vault: the bar height chosen before each attempt as in the high
// jump, the run with the pole down the back straight's apron, the plant in
// the box (a weak run is refused and the pole falls away), the swing on the
// bending pole, the release, the arch over the bar and the drop onto the
// mat, or the bar knocked down onto it. Built on the attempt skeleton and
// the bar events' code (bar_jumps.h).
#pragma once
#include <cstdint>

class complex2;

namespace pertiga {

// The replay frame record: 60 bytes, little-endian, field by field.
struct pertiga_frame {
    int16_t anim;
    int16_t frame;
    float x, y, z;
    float pitch;
    int32_t state;
    int32_t camera;
    float bar_y;
    int32_t pole;
    int16_t pole_anim;
    int16_t pole_frame;
    float pole_x, pole_y, pole_z;
    float mat_frame;
    int32_t mat_refused;  // 0: "colchon.o3d" shown, 1: "colchon2.o3d"
};
constexpr int kRecordSize = 60;
static_assert(sizeof(pertiga_frame) == kRecordSize, "the pole vault's frame record is 60 bytes");
constexpr int kCap = 3500;

void write_frame(const pertiga_frame& f, uint8_t* out);
pertiga_frame read_frame(const uint8_t* in);

inline constexpr float kBarX = -3834.0f;
inline constexpr int kEndFrame = 500;
// The height a run of this power plants for, cm: (power + 0.5) x 634 for
// men, (power + 0.6) x 500 for women.
float reach(float power, int sex);
// The pitch a frame adds on the way to the landing turn (4.4506): a
// nineteenth of what is left at frame 400, or what is left over the frames
// up to 419; from 419 on all of it at once. Always finite.
float arch_step(float pitch, int frame);
// The pole pairs: 0 carried, 1 refused, 2 bending and released, 3 falling.
int current_pole();
complex2* pole_body(int pair);
complex2* pole_shadow(int pair);

int Initpertiga();
void register_pole_vault_module();  // event 8
int Looppertiga();
void Endpertiga();
void pertiga_LoadIni();
void pertiga_Inicializa();
void pertiga_ResultsTable();
void pertiga_HudPanels();
void pertiga_TitlePanel();
void pertiga_SaveReplay();
int pertiga_BarContact();
// Makes a pole pair current: it takes the athlete's place and angles and
// the current pole's frame; the old pair is hidden, the new one shown
// (shadows only while shadows are on).
void pertiga_SwapModels(complex2* body, complex2* shadow);
void pertiga_Step();

}  // namespace pertiga
