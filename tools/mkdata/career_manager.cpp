// The career's manager page, "manager\mmanager.dat": the calendar's month
// strip with the month looks, the four rows with their entry boxes, the
// advice well; the tick, the fonts, the texts and the manager's messages.
#include <string>

#include "engine/draw2d/font_tables.h"
#include "tools/kit/menu_style.h"
#include "tools/mkdata/career_frame.h"

namespace {

namespace ms = kit::menu_style;
namespace cf = mkdata::career_frame;
using kit::Bytes;
using kit::Image24;

Bytes bmp(const Image24& img) { return kit::write_bmp(img); }

const char* const kArchive = "manager\\mmanager.dat";
// The steps between months vary from 36 to 39 pixels, so the positions are listed and not
// computed. None is below the cell width of 36, so cells never overlap; March and April, at 201
// and 237, just touch.
constexpr int kMonthX[12] = {126, 164, 201, 237, 276, 313, 351, 388, 425, 462, 500, 538};
constexpr int kCellW = 36, kCellH = 24, kMonthY = 127;
constexpr const char* kMonths[12] = {"ENE", "FEB", "MAR", "ABR", "MAY", "JUN",
                                     "JUL", "AGO", "SEP", "OCT", "NOV", "DIC"};
// The last step is 21 and the others 22. The tallest well of a row covers y - 3 to y + 16, so the
// third row's ends at 239 and the fourth's starts at 241.
constexpr int kRowY[4] = {179, 201, 223, 244};
constexpr int kBoxW = 20, kBoxH = 16;

Image24 manager_page() {
    const ms::Palette& p = ms::palette();
    Image24 img = cf::page_background(kit::cp1252("MÁNAGER — CALENDARIO"), cf::TAB_MANAGER);
    ms::plate(img, 116, 118, 466, 42, p.plate_lit, p.plate);
    for (int m = 0; m < 12; ++m) {
        // The fill stays two pixels inside the cell. That margin is as wide as the border
        // shown_frame draws, so the gold frame surrounds the dark field without covering it.
        img.fill_rect(kMonthX[m] + 2, kMonthY + 2, kCellW - 4, kCellH - 4, ms::lift(0x142656));
        ms::text(img, kMonthX[m], kMonthY, kCellW, kCellH, kMonths[m], 9, p.cream);
    }
    ms::plate(img, 10, 184, 96, 52, p.plate_lit, p.plate);
    ms::text(img, 14, 186, 88, 18, "MES", 10, p.gold);
    cf::trough(img, 18, 207, 80, 23);
    ms::plate(img, 124, 164, 492, 106, p.plate_lit, p.plate);
    ms::text(img, 130, 163, 90, 16, "FECHA", 9, p.gold);
    ms::text(img, 226, 163, 263, 16, kit::cp1252("COMPETICIÓN"), 9, p.gold);
    ms::text(img, 500, 163, 50, 16, "NIVEL", 9, p.gold);
    ms::text(img, 560, 163, 56, 16, "APUNTAR", 8, p.gold);
    // All parts of a row hang from its y, so moving a row means changing kRowY alone. The wells
    // start two or three pixels higher to give the text room.
    for (int y : kRowY) {
        cf::trough(img, 136, y - 2, 82, 19);
        cf::trough(img, 225, y - 3, 266, 20);
        cf::trough(img, 513, y - 2, 25, 19);
        img.fill_rect(584, y, kBoxW, kBoxH, ms::lift(p.cream));
        // The dark fill leaves a two-pixel cream border of the box painted just before, so the two
        // calls cannot change places. The tick from entry_tick has the outer size, 20 x 16.
        img.fill_rect(586, y + 2, kBoxW - 4, kBoxH - 4, ms::lift(0x060A18));
    }
    ms::plate(img, 18, 282, 464, 100, p.plate_lit, p.plate);
    ms::text(img, 22, 285, 200, 18, "CONSEJO", 10, p.gold);
    cf::trough(img, 25, 307, 450, 70);
    return img;
}

// The shown month: a lit gold frame.
Image24 shown_frame() {
    const ms::Palette& p = ms::palette();
    Image24 img = ms::cutout(kCellW, kCellH);
    // Pixels further than two from an edge keep what cutout put there, which leaves the month's
    // name visible inside the frame.
    for (int y = 0; y < kCellH; ++y)
        for (int x = 0; x < kCellW; ++x)
            if (x < 2 || y < 2 || x >= kCellW - 2 || y >= kCellH - 2) img.set(x, y, ms::lift(p.gold_lit));
    return img;
}

// An entered competition: a green tick in the corner.
Image24 entered_tick() {
    Image24 img = ms::cutout(kCellW, kCellH);
    ms::Mask m(kCellW, kCellH);
    // With a cell 36 wide the strokes run from (24, 6) to (28, 10) and on to (34, 1). They share
    // the point (28, 10), so the tick has no break, and they keep to the right of the centred
    // name.
    m.line(kCellW - 12, 6, kCellW - 8, 10, 1.4);
    m.line(kCellW - 8, 10, kCellW - 2, 1, 1.4);
    for (int y = 0; y < kCellH; ++y)
        for (int x = 0; x < kCellW; ++x)
            if (m.at(x, y)) img.set(x, y, ms::lift(0x30E050));
    return img;
}

// Nothing to enter: a grey cross.
Image24 grey_cross() {
    Image24 img = ms::cutout(kCellW, kCellH);
    ms::Mask m(kCellW, kCellH);
    m.line(4, 3, kCellW - 5, kCellH - 4, 1.3);
    m.line(kCellW - 5, 3, 4, kCellH - 4, 1.3);
    for (int y = 0; y < kCellH; ++y)
        for (int x = 0; x < kCellW; ++x)
            if (m.at(x, y)) img.set(x, y, ms::lift(0x8C8C8C));
    return img;
}

// The same two-stroke tick as in entered_tick, but sized for the entry box and a little thicker.
// The strokes meet at (8, 13).
Image24 entry_tick() {
    Image24 img = ms::cutout(kBoxW, kBoxH);
    ms::Mask m(kBoxW, kBoxH);
    m.line(4, 8, 8, 13, 1.8);
    m.line(8, 13, 17, 2, 1.8);
    for (int y = 0; y < kBoxH; ++y)
        for (int x = 0; x < kBoxW; ++x)
            if (m.at(x, y)) img.set(x, y, ms::lift(0x30E050));
    return img;
}

// The strings are UTF-8 here and page_texts converts them. In section E1 the first %d stands for
// the events needed and the second for those the player has, so a rewording must keep that order.
Bytes texts() {
    return cf::page_texts(
        {{"OPC_MES", "Elige el mes del calendario"},
         {"OPC_FECHA", "Fecha de la competición"},
         {"OPC_NOMBRE", "Nombre de la competición"},
         {"OPC_NIVEL", "Nivel: C, B o A"},
         {"OPC_PRESENTAR", "Apunta al atleta a la competición"},
         {"NEGACION", "A este ritmo no llegarás a tiempo."}},
        {"El calendario de la temporada: elige un mes arriba.",
         "Marca la casilla de una competición para apuntar al atleta.",
         "Luego pon en marcha el reloj con los botones de la derecha; se para en el día de la competición.",
         "Para competir hace falta el número de pruebas clasificadas que pide la competición."},
        {{"E1", {"Necesitas %d pruebas clasificadas y tienes %d.", "%s"}}});
}

// The number in a font's member name is not its size: arial14.bmp is made at 13 pixels. Some fonts
// cover a few characters only, digits for arial14.bmp and digits with a slash for arial14v.bmp, so
// text drawn with them must keep to that set.
const kit::Table manager_table({
    {kArchive, "base.bmp", [] { return bmp(manager_page()); }},
    {kArchive, "menu.bmp", [] { return bmp(shown_frame()); }},
    {kArchive, "vr.bmp", [] { return bmp(entered_tick()); }},
    {kArchive, "x.bmp", [] { return bmp(grey_cross()); }},
    {kArchive, "va.bmp", [] { return bmp(entry_tick()); }},
    {kArchive, "arial14.bmp", [] { return cf::page_font(13, "0123456789"); }},
    {kArchive, "arial14v.bmp", [] { return cf::page_font(12, "0123456789/"); }},
    {kArchive, "arialn14.bmp", [] { return cf::page_font(12, k_font_table_menu); }},
    {kArchive, "swis.bmp", [] { return cf::page_font(12, "01234ABCDE"); }},
    {kArchive, "swis9.bmp", [] { return cf::page_font(9, k_font_table_menu); }},
    {kArchive, "arroyo14.bmp", [] { return cf::page_font(13, k_font_table_menu); }},
    {kArchive, "spanish.ini", texts},
});

// The constructor is there for its side effect, adding the shared frame rows to this archive. The
// messages become sections M1 to M6 in the order given, so a new one belongs at the end: the
// promotion to class B, for instance, is M4.
struct FrameRows {
    FrameRows() {
        cf::add_frame_rows(kArchive, "EL MÁNAGER",
                           {{"Hoy compites: el atleta está en forma y clasificado.", "Suerte en la competición."},
                            {"Hoy había competición, pero el atleta no tiene las pruebas clasificadas que pide.",
                             "Entrena y apúntalo a otra."},
                            {"No hay ninguna competición a la vista: apunta al atleta en el calendario."},
                            {"Enhorabuena: tus puntos te suben a la clase B."},
                            {"Enhorabuena: tus puntos te suben a la clase A."},
                            {"Hoy había competición, pero el atleta está lesionado y no puede competir."}});
    }
};
// Creating this object during static initialisation is what registers the rows; nothing else
// refers to it. kArchive is a constant and is ready by then.
const FrameRows frame_rows;

}  // namespace
