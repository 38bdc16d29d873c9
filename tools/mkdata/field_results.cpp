// The field-event results screen's page ("manager\resultad.dat"): the
// background with its title, headings and eight row boxes, the hover icons,
// the page font and the page's texts.
#include <string>

#include "engine/draw2d/font_tables.h"
#include "tools/kit/bmp_writer.h"
#include "tools/kit/font_writer.h"
#include "tools/kit/ini_writer.h"
#include "tools/kit/menu_style.h"
#include "tools/kit/registry.h"

namespace {

using kit::Image24;

// Paints a 44 x 44 button at (x, y): a 2-pixel border around a 40 x 40 face, then a white sign.
// With next set, the sign is a triangle pointing right, built from fourteen overlapping columns
// whose height falls from 28 to 2 around one middle line; otherwise it is a bar with a dot below.
// background() and hover() share it, so the resting and the lit icon differ in face colour alone.
void icon(Image24& p, int x, int y, uint32_t face, bool next) {
    p.fill_rect(x, y, 44, 44, 0x1A2A40);
    p.fill_rect(x + 2, y + 2, 40, 40, face);
    if (next)
        for (int i = 0; i < 14; ++i) p.fill_rect(x + 14 + i, y + 8 + i, 3, 28 - 2 * i, 0xFFFFFF);
    else
        p.fill_rect(x + 19, y + 10, 6, 16, 0xFFFFFF), p.fill_rect(x + 19, y + 30, 6, 6, 0xFFFFFF);
}

kit::Bytes background() {
    Image24 p(640, 480, 0x203858);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) p.set(x, y, kit::mix(0x284878, 0x101C30, y * 255 / 479));
    p.fill_rect(40, 20, 560, 40, 0x3060A0);   // the title band
    p.fill_rect(40, 70, 568, 24, 0x18304C);   // the headings
    // Headings and row boxes take their left edges and widths from the same two arrays, which
    // keeps the columns aligned. The last column ends at 548 + 60 = 608, the right edge of the
    // headings band (40 + 568).
    const int xs[6] = {45, 100, 310, 378, 463, 548}, ws[6] = {30, 200, 55, 60, 60, 60};
    kit::menu_style::text(p, 40, 20, 560, 40, "RESULTADOS", 26);
    const char* heads[6] = {"N.", "ATLETA", "PAIS", "1", "2", "3"};
    for (int k = 0; k < 6; ++k) kit::menu_style::text(p, xs[k], 72, ws[k], 20, heads[k], 13);
    for (int i = 0; i < 8; ++i)
        for (int k = 0; k < 6; ++k) {
            // Rows are 36 pixels apart: the eighth box starts at 104 + 36 * 7 = 356 and ends at
            // 381, clear of the icons at 423.
            const int y = 104 + 36 * i;
            // Drawn one pixel larger on each side and before the fill, so a thin frame is left.
            p.fill_rect(xs[k] - 1, y - 1, ws[k] + 2, 27, 0x7090C0);
            p.fill_rect(xs[k], y, ws[k], 25, 0x142440);
        }
    icon(p, 371, 423, 0x406090, false);
    icon(p, 579, 423, 0x406090, true);
    return kit::write_bmp(p);
}

kit::Bytes hover(bool next) {
    Image24 p(44, 44, 0);
    icon(p, 0, 0, 0x60A0E0, next);
    return kit::write_bmp(p);
}

kit::Bytes page_font() {
    kit::TrueType face("DejaVuSans-Bold.ttf", 16);
    kit::MarkerFontOptions opt;
    opt.colour = 0xFFFFFF;
    return kit::write_bmp(kit::make_marker_font(face, k_font_table_b, opt));
}

kit::Bytes texts() {
    kit::IniWriter w;
    w.section("GLOBAL");
    w.key("OPC_POSICION", "Puesto").key("OPC_NOMBRE", "Nombre del atleta").key("OPC_PAIS", "Pais");
    w.key("OPC_DISTANCIA", "Marca del intento").key("OPC_AYUDA", "Ayuda").key("OPC_PSIGUIENTE", "Continuar");
    w.key("NULO", "NULO");
    // LINEAS is written by hand here and has to match the number of L keys below.
    w.section("AYUDA").key("LINEAS", 3);
    w.key("L1", "Clasificacion de la prueba por el mejor intento.");
    w.key("L2", "NULO: intento no valido.");
    w.key("L3", "Pulsa Enter para continuar.");
    return w.bytes();
}

const kit::Table table({
    {"manager\\resultad.dat", "resalto.bmp", background},
    {"manager\\resultad.dat", "ico1a.bmp", [] { return hover(false); }},
    {"manager\\resultad.dat", "ico5a.bmp", [] { return hover(true); }},
    {"manager\\resultad.dat", "hf16mw.bmp", page_font},
    {"manager\\resultad.dat", "spanish.ini", texts},
});

}  // namespace
