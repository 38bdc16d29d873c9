// The career's athletes page, "manager\matleta.dat": the men's and women's
// pages with the frame, the attribute and effectiveness names, the table of
// the combined events and the medals; the bar, the tick, the fonts, the
// texts and the athlete's messages.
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

const char* const kArchive = "manager\\matleta.dat";
constexpr int kBarW = 90, kBarH = 10;
// Row i pairs this array with kAttrNames, and kEffY pairs the same way with kEffNames, so
// positions and names must keep the same order and length.
constexpr int kAttrY[7] = {168, 182, 197, 213, 228, 242, 258};
constexpr int kEffY[5] = {310, 325, 341, 356, 372};
constexpr const char* kAttrNames[7] = {"Fuerza", "Velocidad", "Aceleración", "Salto", "Resistencia", "Reflejos", "Fatiga"};
constexpr const char* kEffNames[5] = {"Fuerza", "Velocidad", "Aceleración", "Salto", "Resistencia"};
// The index is the table row. Pértiga comes before Altura here, while Minimums in career.cpp holds
// altura first, so an index from one does not fit the other.
constexpr const char* kMen[10] = {"100 m", "400 m", "1500 m", "110 m vallas", "Longitud",
                                  "Pértiga", "Altura", "Peso", "Jabalina", "Disco"};
constexpr const char* kWomen[10] = {"", "200 m", "800 m", "100 m vallas", "Longitud", "", "Altura", "Peso", "Jabalina", ""};
constexpr int kMedalX[3] = {504, 465, 558}, kMedalY[3] = {111, 250, 184};
constexpr uint32_t kMedalColour[3] = {0xF0C030, 0xC8CCD4, 0xC07838};

// (cx, cy) is the middle of a 40 by 60 box. The disc's centre lies at (20, 38) in it, 8 pixels
// below cy, and the disc covers the ends of the ribbon because it is painted after them.
void medal(Image24& img, int cx, int cy, uint32_t colour) {
    ms::Mask ribbon(40, 60), disc(40, 60);
    ribbon.polygon({{10, 0}, {18, 0}, {22, 26}, {14, 26}});
    ribbon.polygon({{22, 0}, {30, 0}, {26, 26}, {18, 26}});
    disc.disc(20, 38, 15);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 40; ++x) {
            if (ribbon.at(x, y)) img.set(cx - 20 + x, cy - 30 + y, ms::lift(0x2A50C0));
            if (disc.at(x, y)) {
                // d is the squared distance from the disc's centre, which spares a root: beyond
                // 150, about 12.2 pixels out of a radius of 15, the colour is darkened to form a
                // rim.
                const double d = (x - 20) * (x - 20) + (y - 38) * (y - 38);
                img.set(cx - 20 + x, cy - 30 + y, ms::lift(d > 150 ? kit::mix(colour, 0x000000, 60) : colour));
            }
        }
}

Image24 athletes_page(bool women) {
    const ms::Palette& p = ms::palette();
    Image24 img = cf::page_background(kit::cp1252(women ? "ATLETA — HEPTATLÓN" : "ATLETA — DECATLÓN"), cf::TAB_ATHLETES);
    // The attributes and the effectiveness.
    ms::plate(img, 4, 140, 206, 136, p.plate_lit, p.plate);
    ms::text(img, 8, 143, 198, 18, kit::cp1252("CARACTERÍSTICAS"), 11, p.gold);
    for (int i = 0; i < 7; ++i) {
        ms::text(img, 8, kAttrY[i] - 3, 104, 16, kit::cp1252(kAttrNames[i]), 10, p.cream);
        cf::trough(img, 114, kAttrY[i] - 1, kBarW + 2, kBarH + 2);
    }
    ms::plate(img, 4, 284, 206, 104, p.plate_lit, p.plate);
    ms::text(img, 8, 287, 198, 18, "EFECTIVIDAD", 11, p.gold);
    for (int i = 0; i < 5; ++i) {
        ms::text(img, 8, kEffY[i] - 3, 104, 16, kit::cp1252(kEffNames[i]), 10, p.cream);
        cf::trough(img, 114, kEffY[i] - 1, kBarW + 2, kBarH + 2);
    }
    // The table of the combined events.
    ms::plate(img, 210, 76, 232, 334, p.plate_lit, p.plate);
    ms::text(img, 230, 82, 104, 18, "PRUEBA", 11, p.gold);
    ms::text(img, 334, 82, 48, 18, "MEJOR", 10, p.gold);
    ms::text(img, 386, 82, 54, 18, kit::cp1252("MÍNIMA"), 10, p.gold);
    for (int row = 0; row < 10; ++row) {
        const int y = 106 + 28 * row;
        const char* name = women ? kWomen[row] : kMen[row];
        // y comes from the row number, so an empty name leaves its slot blank and the rows below
        // stay where they are.
        if (!*name) continue;
        // Room for the 16 by 16 tick with a pixel to spare on every side.
        img.fill_rect(213, y - 5, 18, 18, ms::lift(0x060A18));
        ms::text(img, 232, y - 2, 102, 20, kit::cp1252(name), 10, p.cream);
        cf::trough(img, 335, y - 1, 46, 20);
        cf::trough(img, 389, y - 1, 46, 20);
    }
    // The medals and their counts.
    ms::plate(img, 448, 60, 188, 280, p.plate_lit, p.plate);
    ms::text(img, 452, 64, 180, 18, "MEDALLAS", 11, p.gold);
    for (int c = 0; c < 3; ++c) {
        medal(img, kMedalX[c] - 20 + (c == 1 ? 0 : 0), kMedalY[c] + 10, kMedalColour[c]);
        // The medal's box ends at kMedalX[c], so the trough starts 12 pixels to its right. Both
        // are centred on kMedalY[c] + 10: the medal's box spans 60 rows, the trough 20.
        cf::trough(img, kMedalX[c] + 12, kMedalY[c], 52, 20);
    }
    return img;
}

// Starts from a cutout because the strokes leave part of the square unwritten. They share the
// point (6, 13), so the mark has no gap at its corner.
Image24 tick() {
    Image24 img = ms::cutout(16, 16);
    ms::Mask m(16, 16);
    m.line(2, 8, 6, 13, 1.8);
    m.line(6, 13, 14, 2, 1.8);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (m.at(x, y)) img.set(x, y, ms::lift(0x30E050));
    return img;
}

// The accented texts are handed to page_texts as they stand in the source, while the drawing code
// converts its own with cp1252. In the third help line two adjacent literals join into one string;
// a comma between them would make two lines.
Bytes texts() {
    return cf::page_texts(
        {{"OPC_CARACTER", "Características del atleta"},
         {"OPC_EFECTIVI", "Efectividad en cada tipo de prueba"},
         {"OPC_CLASIFICADO", "Prueba clasificada: la marca llega a la mínima"},
         {"OPC_MMINIMA", "Tu mejor marca en la prueba"},
         {"OPC_MMAXIMA", "La marca mínima de tu clase"}},
        {"Esta es la ficha de tu atleta.", "A la izquierda, sus características y su efectividad.",
         "En la tabla, la mejor marca de cada prueba y la mínima de su clase; la marca verde indica una prueba "
         "clasificada.",
         "Con las pestañas de abajo vas al médico, al entrenador y al mánager.",
         "Los botones de la derecha paran el reloj, lo ponen en marcha o lo aceleran."});
}

const kit::Table athletes_table({
    {kArchive, "base.bmp", [] { return bmp(athletes_page(false)); }},
    {kArchive, "base2.bmp", [] { return bmp(athletes_page(true)); }},
    {kArchive, "barra.bmp", [] { return bmp(cf::gradient_bar(kBarW, kBarH)); }},
    {kArchive, "v.bmp", [] { return bmp(tick()); }},
    {kArchive, "arial10.bmp", [] { return cf::page_font(10, "0123456789%"); }},
    {kArchive, "arial12.bmp", [] { return cf::page_font(12, "0123456789.:"); }},
    {kArchive, "arial14.bmp", [] { return cf::page_font(14, k_font_table_menu); }},
    {kArchive, "arroyo14.bmp", [] { return cf::page_font(14, k_font_table_menu); }},
    {kArchive, "swis16_v.bmp", [] { return cf::page_font(16, k_font_table_menu); }},
    {kArchive, "spanish.ini", texts},
});

// Holds no data; its constructor is the point. The doctors' page reuses the names FrameRows, texts
// and bmp, which do not clash because each file keeps them in an unnamed namespace.
struct FrameRows {
    FrameRows() {
        cf::add_frame_rows(kArchive, "EL ATLETA",
                           {{"Me siento en plena forma, listo para competir."},
                            {"Estoy cansado: necesito unos días de descanso."},
                            {"Quiero mejorar mis marcas: planifica bien mis entrenamientos."}});
    }
};
// Constructing this object during static initialisation makes the add_frame_rows call; without it
// that call would not happen for this archive.
const FrameRows frame_rows;

}  // namespace
