// The standings page of the career's combined events, "manager\deca.dat":
// the board, the next icon, its 111-character font and its texts.
#include <string>

#include "engine/draw2d/font_tables.h"
#include "tools/kit/bmp_writer.h"
#include "tools/kit/font_writer.h"
#include "tools/kit/ini_writer.h"
#include "tools/kit/menu_style.h"
#include "tools/kit/registry.h"

namespace {

namespace ms = kit::menu_style;
using kit::Bytes;
using kit::Image24;

// Paints the standings page in code and offers it as four members of one archive. The table at the
// end is built during static initialisation and pairs member names with functions that return
// finished bytes. The board is painted back to front, from background and plate to headings, rows
// and icon, because later fills cover earlier ones.
Bytes bmp(const Image24& img) { return kit::write_bmp(img); }

constexpr int kRows = 8, kRowY = 104, kRowStep = 36, kRowH = 25;
constexpr int kBoardX = 38, kBoardW = 578;

struct Column {
    int x, w;
    const char* heading;
};
constexpr Column kColumns[5] = {{45, 30, "POS."}, {94, 200, "ATLETA"}, {300, 55, "PAÍS"}, {384, 90, "PUNTOS"},
                                {515, 90, "TOTAL"}};

Image24 standings_board() {
    const ms::Palette& p = ms::palette();
    Image24 img = ms::background(440);
    ms::text(img, 120, 12, 400, 44, kit::cp1252("CLASIFICACIÓN"), 30, p.gold);
    // The plate ends 10 px below the last row: that row starts at 104 + 36 * 7 = 356, so the
    // height is 356 + 25 + 10 - 62 = 329.
    ms::plate(img, kBoardX - 6, 62, kBoardW + 12, kRowY + kRowStep * (kRows - 1) + kRowH + 10 - 62, p.plate_lit,
              p.plate);
    for (const Column& c : kColumns) ms::text(img, c.x - 8, 72, c.w + 16, 22, kit::cp1252(c.heading), 10, p.gold);
    for (int i = 0; i < kRows; ++i) {
        const int y = kRowY + kRowStep * i;
        // A band is 31 px tall in a step of 36, which leaves 5 px of plate between rows; the 27 px
        // cells painted next leave 2 px of band above and below.
        img.fill_rect(kBoardX, y - 4, kBoardW, kRowH + 6, ms::lift(p.well));
        for (const Column& c : kColumns)
            img.fill_rect(c.x - 3, y - 2, c.w + 4, kRowH + 2, ms::lift(kit::mix(p.well, p.plate_lit, 70)));
    }
    ms::icon(img, 581, 427, ms::Icon::NextPage, false);
    return img;
}

// The padding cancels the negative letter spacing, so the two values have to change together.
Bytes board_font() {
    kit::TrueType face("DejaVuSans-Bold.ttf", 16);
    kit::MarkerFontOptions opt;
    opt.padding = 3;  // drawn with a letter spacing of -3
    return kit::font_bmp(face, k_font_table_menu, opt);
}

Bytes standings_texts() {
    kit::IniWriter w;
    w.section("GLOBAL")
        .key("OPC_POSICION", kit::cp1252("Puesto en la clasificación"))
        .key("OPC_NOMBRE", "Nombre del atleta")
        .key("OPC_PAIS", kit::cp1252("País"))
        .key("OPC_TIEMPO", "Puntos de la prueba y total")
        .key("OPC_PSIGUIENTE", "Siguiente prueba");
    return w.bytes();
}

const char* const kArchive = "manager\\deca.dat";

const kit::Table combined_events_table({
    {kArchive, "base.bmp", [] { return bmp(standings_board()); }},
    {kArchive, "ico5.bmp", [] { return bmp(ms::icon_image(ms::Icon::NextPage)); }},
    {kArchive, "hf16mw.bmp", board_font},
    {kArchive, "spanish.ini", standings_texts},
});

}  // namespace
