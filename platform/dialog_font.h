// The dialogs' built-in font (see dialog_font.cpp).
#pragma once
#include <cstdint>

namespace plat {

struct DialogGlyph {
    uint8_t code;
    int8_t advance, left, top;  // pixels; top is measured up from the baseline
    uint8_t width, height;
    const char* coverage;       // width x height hex digits 0..f
};

inline constexpr int kDialogFontAscent = 10;  // baseline below the top of a line
inline constexpr int kDialogFontHeight = 13;  // line height
inline constexpr int kDialogFontAverage = 6;  // average character width

// The glyph of a Windows-1252 character ('?' for one without).
const DialogGlyph* dialog_glyph(uint8_t c);

}  // namespace plat
