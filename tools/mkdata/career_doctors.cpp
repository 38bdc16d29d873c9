// The career's doctors page, "manager\mmedico.dat": the body with its seven
// regions, the care rows, the plates of the care points and the check-up
// counters, the diagnosis well; the bar, the buttons, the fonts, the texts
// and the doctors' messages.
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

const char* const kArchive = "manager\\mmedico.dat";
constexpr int kBarW = 50, kBarH = 10;
constexpr int kBarY[7] = {119, 142, 167, 191, 217, 241, 266};
constexpr int kButtonY[7] = {111, 135, 160, 184, 209, 234, 259};
// The order of the regions on the page, shared by kSpots and both lists of rows. It differs from
// the ARTICULACIONES section of manager.ini, which starts with CUELLO, so an index from one does
// not fit the other.
constexpr const char* kRegions[7] = {"Codo", "Hombro", "Cuello", "Rodilla", "Tobillo", "Pie", "Cadera"};
// Where each region lies on the body outline (x, y in the figure's box).
constexpr int kSpots[7][2] = {{22, 92}, {30, 62}, {55, 48}, {46, 178}, {44, 222}, {40, 236}, {44, 130}};

// (x0, y0) is the top left of a 110 by 250 box. The outline is mirrored about x = 55, so a point
// at x pairs with one at 110 - x, as the shoulders at 30 and 80 do.
void body(Image24& img, int x0, int y0) {
    const ms::Palette& p = ms::palette();
    ms::Mask m(110, 250);
    m.disc(55, 26, 16);
    m.line(55, 40, 55, 56, 6);
    m.polygon({{30, 56}, {80, 56}, {74, 130}, {36, 130}});
    m.line(30, 60, 20, 96, 6);
    m.line(20, 96, 16, 130, 5);
    m.line(80, 60, 90, 96, 6);
    m.line(90, 96, 94, 130, 5);
    m.line(45, 128, 45, 226, 8);
    m.line(65, 128, 65, 226, 8);
    m.rect(34, 226, 16, 10);
    m.rect(60, 226, 16, 10);
    for (int y = 0; y < 250; ++y)
        for (int x = 0; x < 110; ++x) {
            if (!m.at(x, y)) continue;
            // A pixel of the figure is an edge when one of its four neighbours lies outside the
            // figure. The test reads one pixel further in each direction, so the figure is kept
            // clear of the mask's border: its feet end at y 236 of 250.
            const bool edge = !m.at(x - 1, y) || !m.at(x + 1, y) || !m.at(x, y - 1) || !m.at(x, y + 1);
            img.set(x0 + x, y0 + y, ms::lift(edge ? p.cream : 0x1C3468));
        }
    // Painted after the figure so that the spots lie on top. Each 12 by 12 mask is centred by
    // taking 6 off: the elbow at (22, 92), with the body at (10, 78), lands at (32, 170) on the
    // page.
    for (const auto& s : kSpots) {
        ms::Mask d(12, 12);
        d.disc(6, 6, 4.5);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x)
                if (d.at(x, y)) img.set(x0 + s[0] - 6 + x, y0 + s[1] - 6 + y, ms::lift(0xE04040));
    }
}

Image24 doctors_page() {
    const ms::Palette& p = ms::palette();
    Image24 img = cf::page_background(kit::cp1252("MÉDICOS — REVISIÓN"), cf::TAB_DOCTORS);
    ms::plate(img, 4, 70, 290, 262, p.plate_lit, p.plate);
    body(img, 10, 78);
    // These rows have an even pitch of 28, from y 110 to 278, and do not use kBarY, which belongs
    // to the list with the bars and buttons on the right.
    for (int r = 0; r < 7; ++r) {
        const int y = 110 + 28 * r;
        ms::text(img, 124, y - 2, 80, 18, kRegions[r], 10, p.gold);
        cf::trough(img, 206, y - 1, 76, 18);
    }
    ms::plate(img, 296, 108, 104, 80, p.plate_lit, p.plate);
    ms::text(img, 298, 112, 100, 18, "CUIDADOS", 10, p.gold);
    cf::trough(img, 303, 138, 90, 42);
    ms::plate(img, 296, 190, 104, 108, p.plate_lit, p.plate);
    ms::text(img, 298, 192, 100, 18, kit::cp1252("DÍAS DESDE"), 8, p.gold);
    cf::trough(img, 302, 212, 90, 26);
    ms::text(img, 298, 244, 100, 18, kit::cp1252("DÍAS HASTA"), 8, p.gold);
    cf::trough(img, 302, 266, 90, 26);
    ms::text(img, 298, 292, 100, 12, kit::cp1252("LA REVISIÓN"), 7, p.gold);
    ms::plate(img, 420, 96, 214, 196, p.plate_lit, p.plate);
    for (int r = 0; r < 7; ++r) {
        ms::text(img, 424, kBarY[r] - 5, 72, 18, kRegions[r], 9, p.cream);
        cf::trough(img, 497, kBarY[r] - 1, kBarW + 2, kBarH + 2);
        cf::round_button(img, 553, kButtonY[r], true, false);
        cf::round_button(img, 590, kButtonY[r], false, false);
    }
    ms::plate(img, 20, 334, 466, 58, p.plate_lit, p.plate);
    cf::trough(img, 27, 337, 452, 49);
    return img;
}

// The third argument, which the athletes' page leaves out, adds further sections, each with its
// own list of strings. NIVELES runs from the best state to the worst, so its order carries
// meaning; E2 has two strings.
Bytes texts() {
    return cf::page_texts(
        {{"OPC_NLESION", "Estado de la zona en la última revisión"},
         {"OPC_NCUIDADOS", "Cuidados de la zona"},
         {"OPC_BCUIDADOS", "Quitar un punto de cuidados"},
         {"OPC_SCUIDADOS", "Dar un punto de cuidados"},
         {"OPC_PCUIDADOS", "Puntos de cuidados por repartir"},
         {"OPC_DPASADOS", "Días desde la última revisión"},
         {"OPC_DQUEDAN", "Días hasta la próxima revisión"}},
        {"Los médicos revisan al atleta cada cierto tiempo y el día de cada competición.",
         "A la izquierda, el estado de cada zona del cuerpo en la última revisión.",
         "Reparte los puntos de cuidados con + y -: una zona cuidada se desgasta menos.",
         "Una zona en estado grave termina la carrera."},
        {{"NIVELES", {"Perfecto", "Bien", "Cargado", "Lesionado", "Grave"}},
         {"E1", {"El atleta está en forma."}},
         {"E2", {"El atleta está lesionado: no entrenará la zona dañada.", "Dale cuidados."}},
         {"E3", {"El atleta está muy cansado: baja la planificación y deja que descanse."}}});
}

// The size passed to page_font sets the height of the glyphs, not the number in the file name:
// swis24 is built at 20 pixels and swis32 at 30.
const kit::Table doctors_table({
    {kArchive, "base.bmp", [] { return bmp(doctors_page()); }},
    {kArchive, "barra.bmp", [] { return bmp(cf::gradient_bar(kBarW, kBarH)); }},
    {kArchive, "mas.bmp", [] { return bmp(cf::round_button_image(true)); }},
    {kArchive, "menos.bmp", [] { return bmp(cf::round_button_image(false)); }},
    {kArchive, "arial14.bmp", [] { return cf::page_font(14, k_font_table_menu); }},
    {kArchive, "arroyo10.bmp", [] { return cf::page_font(10, k_font_table_menu); }},
    {kArchive, "swis24.bmp", [] { return cf::page_font(20, k_font_table_menu); }},
    {kArchive, "swis32.bmp", [] { return cf::page_font(30, k_font_table_menu); }},
    {kArchive, "arroyo14.bmp", [] { return cf::page_font(14, k_font_table_menu); }},
    {kArchive, "spanish.ini", texts},
});

struct FrameRows {
    // The title and the five messages go to the same helper that the athletes' page uses, but
    // under this file's own kArchive, so each archive gets its frame rows by a call of its own.
    FrameRows() {
        cf::add_frame_rows(kArchive, "LOS MÉDICOS",
                           {{"Dentro de quince días toca revisión médica."},
                            {"Revisión: el atleta está sano. Puede seguir entrenando."},
                            {"Revisión: el atleta tiene una lesión. Dale cuidados en esa zona."},
                            {"Revisión: la lesión sigue desde la revisión anterior. Dale más cuidados."},
                            {"Lesión muy grave: el atleta no puede seguir. La carrera termina aquí."}});
    }
};
// Nothing refers to this object again; it is kept because constructing it runs the call above
// during static initialisation.
const FrameRows frame_rows;

}  // namespace
