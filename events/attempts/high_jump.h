// The high jump: the bar height chosen before each attempt, the approach on
// a curve between the uprights in the east end of the infield, the take-off
// with the power built on the run, the arch over the bar and the landing on
// the mat, or the bar knocked down onto it. Built on the attempt skeleton
// and the bar events' code (bar_jumps.h).
#pragma once
#include <cstdint>

namespace altura {

// The replay frame record: 36 bytes, little-endian, field by field.
struct altura_frame {
    int16_t anim;
    int16_t frame;
    float x, z, y;
    int32_t state;
    int32_t camera;
    float bar_y;
    float mat_frame;
    int32_t mat_shown;
};
constexpr int kRecordSize = 36;
static_assert(sizeof(altura_frame) == kRecordSize, "the high jump's frame record is 36 bytes");
constexpr int kCap = 2500;

void write_frame(const altura_frame& f, uint8_t* out);
altura_frame read_frame(const uint8_t* in);

inline constexpr float kBarX = 3583.034f;
// The clearance of a power: (power + 0.6) x 280 cm.
float clearance(float power);

int Initaltura();
void register_high_jump_module();  // event 7
int Loopaltura();
void Endaltura();
void altura_LoadIni();
void altura_Inicializa();
void altura_ResultsTable();
void altura_HudPanels();
void altura_TitlePanel();
void altura_SaveReplay();
int altura_BarContact();
void altura_Step();

}  // namespace altura
