// The attempt events' shared pictures: the sand or earth splash frames,
// the power bar, the angle panels and the replay viewer's pictures (bar,
// pause sign, cursor, replay sign). Each event's archive holds its copies.
#pragma once
#include <cstdint>

#include "tools/kit/bmp_writer.h"
#include "tools/kit/bytes.h"

namespace attempt_hud {

kit::Image24 framed(int w, int h, uint32_t fill, uint32_t edge);
kit::Bytes splash(int k);  // frame k of 18, additive grains
kit::Bytes power_bar();
kit::Bytes angle_panel(bool digits);
kit::Bytes replay_bar();
kit::Bytes pause_sign();
kit::Bytes cursor();
kit::Bytes replay_sign();
// The 18 splash frames ("arena02.bmp".."arena19.bmp") of an archive, and its eight HUD pictures.
void add_splash_rows(const char* archive);
void add_hud_rows(const char* archive);

}  // namespace attempt_hud
