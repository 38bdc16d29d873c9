// What the two-player pages' pictures share: the small arrows, the tick, the
// fields, the thirty event boxes with their names, the sex control, the
// icons, the page fonts and the help lines.
#pragma once
#include <initializer_list>
#include <string>

#include "engine/draw2d/font_tables.h"
#include "events/common/series_boxes.h"
#include "frontend/two_players.h"
#include "tools/kit/bmp_writer.h"
#include "tools/kit/font_writer.h"
#include "tools/kit/ini_writer.h"
#include "tools/kit/menu_style.h"
#include "tools/mkdata/event_names.h"

namespace two_player_art {

namespace ms = kit::menu_style;
using kit::Bytes;
using kit::Image24;

inline Bytes bmp(const Image24& img) { return kit::write_bmp(img); }

// Both lines share the span x 120 to 520, so they stay aligned on one centre. The strings pass
// through kit::cp1252 here, so callers hand over plain literals, accents included.
inline void title(Image24& img, const char* big, const char* small) {
    const ms::Palette& p = ms::palette();
    ms::text(img, 120, 14, 400, 44, kit::cp1252(big), 32, p.gold);
    ms::text(img, 120, 56, 400, 24, kit::cp1252(small), 16, p.cream);
}


// ---- the setup page -----------------------------------------------------------------------

inline constexpr int kSmallArrowW = 30, kSmallArrowH = 20, kTick = 16, kBox = 18;

// Draws into an image of its own and pastes it, so the chevron's coordinates stay local whatever x
// and y are.
inline void small_arrow(Image24& img, int x, int y, bool right, bool lit) {
    const ms::Palette& p = ms::palette();
    Image24 b(kSmallArrowW, kSmallArrowH);
    ms::plate(b, 0, 0, kSmallArrowW, kSmallArrowH, lit ? p.plate_lit : kit::mix(p.plate, p.plate_lit, 90), p.plate,
              lit);
    ms::Mask chevron(kSmallArrowW, kSmallArrowH);
    // With a width of 30, the right arrow has its tip at 22 and its back at 10; the left one
    // mirrors it with 8 and 20.
    const double cy = kSmallArrowH / 2.0, tip = right ? kSmallArrowW - 8 : 8, back = right ? tip - 12 : tip + 12;
    chevron.polygon({{tip, cy}, {back, cy - 6}, {back, cy + 6}});
    for (int r = 0; r < kSmallArrowH; ++r)
        for (int k = 0; k < kSmallArrowW; ++k)
            if (chevron.at(k, r)) b.set(k, r, ms::lift(lit ? p.gold_lit : p.cream));
    img.paste(b, x, y);
}

// The pasted arrow covers the whole cutout, and it is the lit state; the pages draw the unlit one
// at the same size.
inline Image24 small_arrow_image(bool right) {
    Image24 img = ms::cutout(kSmallArrowW, kSmallArrowH);
    small_arrow(img, 0, 0, right, true);
    return img;
}

// The tick alone, drawn inside an 18-pixel box one pixel in.
inline Image24 tick_image() {
    ms::Mask m(kTick, kTick);
    m.line(3, 8, 6.5, 12, 1.8);
    m.line(6.5, 12, 13, 3, 1.8);
    Image24 img = ms::cutout(kTick, kTick);
    for (int y = 0; y < kTick; ++y)
        for (int x = 0; x < kTick; ++x)
            if (m.at(x, y)) img.set(x, y, ms::lift(ms::palette().gold_lit));
    return img;
}

// x, y, w and h are the inside of the field; the plate grows 3 pixels on each side, so neighbours
// must leave that margin.
inline void field(Image24& img, int x, int y, int w, int h) {
    ms::plate(img, x - 3, y - 3, w + 6, h + 6, ms::palette().well, ms::palette().well);
}

// (x, y) is the inner corner: the 18-pixel border square starts one pixel before it and the
// 16-pixel well covers all but a one-pixel frame. The well is therefore exactly the size of the
// tick.
inline void empty_box(Image24& img, int x, int y) {
    const ms::Palette& p = ms::palette();
    img.fill_rect(x - 1, y - 1, kBox, kBox, ms::lift(p.border));
    img.fill_rect(x, y, kBox - 2, kBox - 2, ms::lift(p.well));
}

inline void boxes(Image24& img) {
    const ms::Palette& p = ms::palette();
    ms::text(img, 8, 204, 330, 20, "PRUEBAS", 14, p.gold);
    for (int i = 0; i < kSeriesBoxCount; ++i) {
        const int x = series_box_x(i), y = series_box_y(i);
        empty_box(img, x, y);
        // The box's place on the page and the event's number are separate: the table maps one to
        // the other, and its value must be a valid index into kEventNames.
        const int event = series_box_events[i].event;
        // Converted before it is measured, so an accented letter counts as one byte in the size
        // test below.
        const std::string name = kit::cp1252(mkdata::kEventNames[event]);
        // The long throw names in a smaller size, to stay within the column.
        ms::text(img, x + kBox + 1, y - 1, 90, kBox, name, name.size() > 17 ? 7 : 9, p.cream, false);
    }
}

inline void sex_control(Image24& img) {
    const ms::Palette& p = ms::palette();
    ms::text(img, 28, 154, 190, 20, "SEXO", 13, p.gold);
    small_arrow(img, 28, 178, false, false);
    small_arrow(img, 64, 178, true, false);
    field(img, 115, 181, 97, 13);
}

inline void icons(Image24& img, int help, int options, int exit, int next, int y) {
    ms::icon(img, help, y, ms::Icon::Help, false);
    ms::icon(img, options, y, ms::Icon::Options, false);
    ms::icon(img, exit, y, ms::Icon::Exit, false);
    ms::icon(img, next, y, ms::Icon::NextPage, false);
}

// ---- fonts and texts ----------------------------------------------------------------------

inline Bytes page_font(int pixels) {
    kit::TrueType face("DejaVuSans-Bold.ttf", pixels);
    return kit::font_bmp(face, k_font_table_menu);
}

// Numbering starts at 1: four lines give LINEAS 4 and L1 to L4. It opens its own section, so keys
// written after it would land in AYUDA; call it last.
inline void help_lines(kit::IniWriter& w, std::initializer_list<const char*> lines) {
    w.section("AYUDA").key("LINEAS", static_cast<int>(lines.size()));
    int n = 1;
    for (const char* l : lines) w.key("L" + std::to_string(n++), kit::cp1252(l));
}


}  // namespace two_player_art
