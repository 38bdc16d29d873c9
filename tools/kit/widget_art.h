// Pictures of the menu widgets in one style: rounded button faces in four
// states, slider fills and tracks, gauge frames, help panel frames, check
// boxes and the mouse cursor. Outside the shape every pixel is 0 (black,
// transparent in the game); the shapes never use true black, so their edges
// stay opaque and the kit can blend them into the page.
#pragma once
#include <cstdint>

#include "tools/kit/bmp_writer.h"

namespace kit {

namespace menu_style {
struct Palette;
const Palette& palette();  // tools/kit/menu_style.h: the one palette of the data set
}  // namespace menu_style

enum class ButtonLook { Normal, Hover, Pressed, Selected };

Image24 button_image(int width, int height, ButtonLook look, const menu_style::Palette& p = menu_style::palette());
// The fill of a slider, shown from the left up to its value.
Image24 bar_fill_image(int width, int height, const menu_style::Palette& p = menu_style::palette());
// The groove a slider or gauge lies in; `centre_tick` marks the middle (gauges).
Image24 track_image(int width, int height, bool centre_tick, const menu_style::Palette& p = menu_style::palette());
// A help panel's frame: body, rim and corner marks.
Image24 panel_image(int width, int height, const menu_style::Palette& p = menu_style::palette());
Image24 check_image(int size, bool on, const menu_style::Palette& p = menu_style::palette());
// The arrow cursor, its tip at (0, 0).
Image24 cursor_image(const menu_style::Palette& p = menu_style::palette());

}  // namespace kit
