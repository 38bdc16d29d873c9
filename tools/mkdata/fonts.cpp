// The bitmap fonts: the six HUD fonts the events load from "data.dat" and
// the menu kit's small font of "manager\base.dat". Each image has exactly
// one marker run per character of its table; glyphs are white unless the
// font's callers show it in its own colour.
#include <stdexcept>
#include <string>

#include "engine/draw2d/font_tables.h"
#include "tools/kit/bmp_writer.h"
#include "tools/kit/font_writer.h"
#include "tools/kit/registry.h"

namespace {

kit::Bytes make_font(const char* ttf, int pixels, const char* table, uint32_t colour) {
    kit::TrueType face(ttf, pixels);
    kit::MarkerFontOptions opt;
    opt.colour = colour;
    const std::string t = table;
    kit::Image24 img = kit::make_marker_font(face, t, opt);
    if (kit::count_marker_runs(img) != static_cast<int>(t.size()))
        throw std::runtime_error(std::string("font with a marker run count unlike its table: ") + ttf);
    return kit::write_bmp(img);
}

const kit::Table fonts_table({
    {"data.dat", "swi16mw.bmp", [] { return make_font("DejaVuSans.ttf", 16, k_font_table_a, 0xFFFFFF); }},
    {"data.dat", "swi16ma.bmp", [] { return make_font("DejaVuSans.ttf", 16, k_font_table_b, 0xFFD848); }},
    {"data.dat", "hf16mw.bmp", [] { return make_font("DejaVuSans-Bold.ttf", 16, k_font_table_b, 0xFFFFFF); }},
    {"data.dat", "fontang.bmp", [] { return make_font("DejaVuSans-Bold.ttf", 28, k_font_table_digits, 0xFFFFFF); }},
    {"data.dat", "hf12.bmp", [] { return make_font("DejaVuSans.ttf", 12, k_font_table_b, 0xFFFFFF); }},
    {"manager\\base.dat", "fnt.bmp", [] { return make_font("DejaVuSans.ttf", 11, k_font_table_tooltip, 0xFFFFFF); }},
});

}  // namespace
