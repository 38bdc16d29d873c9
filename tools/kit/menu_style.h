// The look of every menu page: a night-blue gradient with a running track,
// gold frames, cream text with a dark outline. A control's normal look is
// painted into its page's background and its lit look is the overlay member,
// both by the same function, so the two match to the pixel.
//
// The game takes a pixel that is 0 in 5-6-5 as transparent: drawn colours go
// through lift(), and only a cut-out's background is 0.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/kit/bmp_writer.h"
#include "tools/kit/widget_art.h"

namespace kit {

class TrueType;

namespace menu_style {

struct Palette {
    uint32_t sky_top = 0x0E1A3A, sky_bottom = 0x1E3A78;  // background gradient
    uint32_t track = 0xB4472C, lane = 0xF4F4F4;
    uint32_t gold = 0xE8B54A, gold_lit = 0xFFD97A, gold_dark = 0x6A4A14;
    uint32_t cream = 0xF4EFE2, ink = 0x141C30;         // text and its outline
    uint32_t plate = 0x10204A, plate_lit = 0x28468C;    // plates, buttons
    uint32_t well = 0x0A1430;                           // dark text areas
    // The widget pictures (tools/kit/widget_art.h).
    uint32_t face_top = 0x3C5C8C, face_bottom = 0x1C2C4C;      // button face gradient
    uint32_t hover_top = 0x5A82BE, hover_bottom = 0x2A4270;
    uint32_t select_top = 0xF2CE62, select_bottom = 0xB07A1A;  // the selected (gold) face
    uint32_t border = 0x8A9CB8, border_hot = 0xF0C850;         // rim: normal, hovered or selected
    uint32_t highlight = 0xDCE6F4, shade = 0x0C1424;           // bevel light and dark
    uint32_t fill_left = 0xE8B030, fill_right = 0xFFE890;      // slider fill
    uint32_t groove = 0x141C2C, panel = 0x18243C;              // tracks, panel body
    uint32_t tick = 0xF0C850, glyph = 0xF8F8F8;                // marks, check mark and cursor
};
const Palette& palette();

// The colour itself, or the nearest one the game does not take as transparent.
uint32_t lift(uint32_t rgb);

// A w x h picture in a colour that is 0 (a cut-out's empty background).
Image24 cutout(int w, int h);

// The page background: gradient above, running track with lanes below y_track.
Image24 background(int y_track = 400);
// A gold frame (two pixels of gold, one dark inner line, a light top-left
// and a shaded bottom-right edge) on the rectangle's border.
void frame(Image24& img, int x, int y, int w, int h, bool lit = false);
// A framed plate filled with a vertical gradient.
void plate(Image24& img, int x, int y, int w, int h, uint32_t top, uint32_t bottom, bool lit = false);

// Cream text with a dark outline, centred in the rectangle; text in
// Windows-1252; DejaVu Sans Bold at `pixels`.
void text(Image24& img, int x, int y, int w, int h, const std::string& cp1252, int pixels,
          uint32_t colour = 0, bool outline = true);
// Text in a cut-out of its own (0 around the outline).
Image24 text_cutout(int w, int h, const std::string& cp1252, int pixels);

// A button face with a word: normal or lit, painted at (x, y) of img.
void answer_button(Image24& img, int x, int y, int w, int h, const std::string& cp1252, int pixels, bool lit);

// A framed panel of w x h with a title line.
Image24 panel(int w, int h);

// Shapes as masks: a filled disc, a thick segment, a filled polygon.
struct Mask {
    int width = 0, height = 0;
    std::vector<uint8_t> on;
    Mask(int w, int h) : width(w), height(h), on(static_cast<size_t>(w) * h, 0) {}
    bool at(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && on[static_cast<size_t>(y) * width + x]; }
    void set(int x, int y, bool v = true) {
        if (x >= 0 && y >= 0 && x < width && y < height) on[static_cast<size_t>(y) * width + x] = v;
    }
    void disc(double cx, double cy, double r, bool v = true);
    void ring(double cx, double cy, double r0, double r1, bool v = true);
    void line(double x0, double y0, double x1, double y1, double r, bool v = true);
    void rect(int x, int y, int w, int h, bool v = true);
    void polygon(const std::vector<std::pair<double, double>>& pts, bool v = true);
};
// Pictogram look: the mask in white, a gold rim of `rim` pixels around it,
// 0 elsewhere.
Image24 pictogram(const Mask& m, int rim = 2);

// The icons of the row at the bottom of the pages, about 36 x 36: a round
// plate with a symbol. The normal look goes into the page's background, the
// lit look is the icon's file; outside the plate the lit picture is 0.
enum class Icon { Help, Options, Exit, PreviousPage, NextPage, Left, Right };
constexpr int kIconSize = 36;
void icon(Image24& img, int x, int y, Icon kind, bool lit);
Image24 icon_image(Icon kind);  // the lit look in a cut-out of its own
// The event arrows beside a picture, about 68 x 40: a framed plate with a
// chevron pointing left or right.
constexpr int kArrowW = 68, kArrowH = 40;
void arrow(Image24& img, int x, int y, bool right, bool lit);
Image24 arrow_image(bool right);

}  // namespace menu_style
}  // namespace kit
