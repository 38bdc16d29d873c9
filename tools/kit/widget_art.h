// Pictures of the menu widgets in one style: rounded button faces in four
// states, slider fills and tracks, gauge frames, help panel frames, check
// boxes and the mouse cursor. Outside the shape every pixel is 0 (black,
// transparent in the game); the shapes never use true black, so their edges
// stay opaque and the kit can blend them into the page.
#pragma once
#include <cstdint>

#include "tools/kit/bmp_writer.h"

namespace kit {

struct WidgetPalette {
    uint32_t face_top = 0x3C5C8C, face_bottom = 0x1C2C4C;      // button face gradient
    uint32_t hover_top = 0x5A82BE, hover_bottom = 0x2A4270;
    uint32_t select_top = 0xF2CE62, select_bottom = 0xB07A1A;  // the selected (gold) face
    uint32_t border = 0x8A9CB8, border_hot = 0xF0C850;         // rim: normal, hovered or selected
    uint32_t highlight = 0xDCE6F4, shade = 0x0C1424;           // bevel light and dark
    uint32_t fill_left = 0xE8B030, fill_right = 0xFFE890;      // slider fill
    uint32_t groove = 0x141C2C, panel = 0x18243C;              // tracks, panel body
    uint32_t tick = 0xF0C850, ink = 0xF8F8F8;                  // marks, check mark and cursor
};

// The data set's style.
const WidgetPalette& widget_palette();

enum class ButtonLook { Normal, Hover, Pressed, Selected };

Image24 button_image(int width, int height, ButtonLook look, const WidgetPalette& p = widget_palette());
// The fill of a slider, shown from the left up to its value.
Image24 bar_fill_image(int width, int height, const WidgetPalette& p = widget_palette());
// The groove a slider or gauge lies in; `centre_tick` marks the middle (gauges).
Image24 track_image(int width, int height, bool centre_tick, const WidgetPalette& p = widget_palette());
// A help panel's frame: body, rim and corner marks.
Image24 panel_image(int width, int height, const WidgetPalette& p = widget_palette());
Image24 check_image(int size, bool on, const WidgetPalette& p = widget_palette());
// The arrow cursor, its tip at (0, 0).
Image24 cursor_image(const WidgetPalette& p = widget_palette());

}  // namespace kit
