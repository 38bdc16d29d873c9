// The career's trainer page, "manager\mentrena.dat": the men's and women's
// pages with the event buttons, the plan rows, the plates and the time bar;
// the markers, the event buttons' lit looks, the fonts, the texts and the
// trainer's messages.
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

const char* const kArchive = "manager\\mentrena.dat";
constexpr int kBarW = 50, kBarH = 10;
// kBarY, kButtonY and kRows are read with the same index, so a row must keep its place in all
// three. The buttons are 20 tall against the bar's 10 and start seven or eight pixels higher to
// sit about level with it.
constexpr int kBarY[7] = {119, 142, 167, 191, 217, 241, 266};
constexpr int kButtonY[7] = {111, 135, 160, 184, 209, 234, 259};
constexpr const char* kRows[7] = {"Fuerza", "Velocidad", "Aceleración", "Salto", "Resistencia", "Reflejos", "General"};
constexpr int kEventW = 90, kEventH = 22;

// One table serves both pages and the lit members. The men and women flags say which page shows a
// button, and four events have both set. Two events may share a place if no page shows both: 100 m
// and 200 m are both at (22, 188).
struct EventButton {
    const char* file;
    const char* name;
    int x, y;
    bool men, women;
};
constexpr EventButton kEvents[13] = {
    {"100m.bmp", "100 m", 22, 188, true, false},          {"400m.bmp", "400 m", 22, 215, true, false},
    {"110mv.bmp", "110 m vallas", 22, 239, true, false},  {"1500m.bmp", "1500 m", 118, 188, true, false},
    {"jabalina.bmp", "Jabalina", 213, 188, true, true},   {"peso.bmp", "Peso", 213, 215, true, true},
    {"disco.bmp", "Disco", 213, 239, true, false},        {"longitud.bmp", "Longitud", 309, 188, true, true},
    {"altura.bmp", "Altura", 309, 215, true, true},       {"pertiga.bmp", "Pértiga", 309, 239, true, false},
    {"200m.bmp", "200 m", 22, 188, false, true},          {"100mv.bmp", "100 m vallas", 22, 215, false, true},
    {"800m.bmp", "800 m", 118, 188, false, true},
};

// Draws a button for the page and for its lit member alike, so the two stay the same size and
// carry the same text. The name is UTF-8 and is converted here.
void event_button(Image24& img, int x, int y, const char* name, bool lit) {
    ms::answer_button(img, x, y, kEventW, kEventH, kit::cp1252(name), 10, lit);
}

Image24 trainer_page(bool women) {
    const ms::Palette& p = ms::palette();
    Image24 img = cf::page_background(kit::cp1252("ENTRENADOR — PLANIFICACIÓN"), cf::TAB_TRAINER);
    ms::plate(img, 206, 70, 110, 110, p.plate_lit, p.plate);
    ms::text(img, 208, 74, 106, 18, kit::cp1252("DÍAS DESDE"), 8, p.gold);
    cf::trough(img, 216, 96, 90, 26);
    ms::text(img, 208, 127, 106, 18, kit::cp1252("DÍAS HASTA"), 8, p.gold);
    cf::trough(img, 216, 149, 90, 26);
    // This plate starts at column 308 and covers the right end of the previous one, which reaches
    // 315. The day wells end at 305, so they are not cut.
    ms::plate(img, 308, 100, 104, 80, p.plate_lit, p.plate);
    ms::text(img, 310, 104, 100, 18, "PUNTOS", 10, p.gold);
    cf::trough(img, 315, 130, 90, 42);
    ms::plate(img, 12, 180, 396, 90, p.plate_lit, p.plate);
    // Picks the buttons by the page's flag and paints them unlit. The men's page gets ten and the
    // women's seven.
    for (const EventButton& e : kEvents)
        if (women ? e.women : e.men) event_button(img, e.x, e.y, e.name, false);
    ms::plate(img, 420, 96, 214, 196, p.plate_lit, p.plate);
    for (int r = 0; r < 7; ++r) {
        ms::text(img, 424, kBarY[r] - 5, 72, 18, kit::cp1252(kRows[r]), 9, p.cream);
        // The well is one pixel larger than the bar on each side, 52 x 12 around 50 x 10, so a
        // thin dark edge stays visible around a full bar.
        cf::trough(img, 497, kBarY[r] - 1, kBarW + 2, kBarH + 2);
        // The plus is on the left and the minus on the right. Both are unlit here; mas.bmp and
        // menos.bmp hold the lit looks at the same 30 x 20 size.
        cf::round_button(img, 553, kButtonY[r], true, false);
        cf::round_button(img, 590, kButtonY[r], false, false);
    }
    // The time bar: a gold track between the last and the next competition.
    ms::plate(img, 30, 300, 440, 100, p.plate_lit, p.plate);
    ms::text(img, 34, 304, 430, 20, "PICO DE FORMA", 11, p.gold);
    // The track covers columns 54 to 439 and is 11 rows high. The marker made by handle is 20 high
    // and so stands out above and below it.
    img.fill_rect(54, 336, 386, 11, ms::lift(p.gold));
    ms::text(img, 34, 372, 100, 18, kit::cp1252("ÚLTIMA"), 9, p.cream);
    ms::text(img, 380, 372, 100, 18, kit::cp1252("PRÓXIMA"), 9, p.cream);
    return img;
}

// The marker fills its whole rectangle, an ink outline one pixel wide around cream, so it needs no
// cutout image.
Image24 handle() {
    const ms::Palette& p = ms::palette();
    Image24 img(11, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 11; ++x) img.set(x, y, ms::lift(x == 0 || x == 10 || y == 0 || y == 19 ? p.ink : p.cream));
    return img;
}

Image24 arrow() {
    Image24 img = ms::cutout(9, 12);
    ms::Mask m(9, 12);
    // The tip is at the top, at 4.5, the middle of the nine columns. The shaft covers columns 3 to
    // 5 and begins on row 6, where the head ends, so the two parts join.
    m.polygon({{4.5, 0}, {9, 6}, {0, 6}});
    m.rect(3, 6, 3, 6);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 9; ++x)
            if (m.at(x, y)) img.set(x, y, ms::lift(0xF04040));
    return img;
}

// No extra sections are passed, so the result holds GLOBAL and AYUDA alone. The second help line
// is written as two adjacent literals that the language joins, which makes three lines, not four.
Bytes texts() {
    return cf::page_texts(
        {{"OPC_NPLANIFICA", "Entrenamiento de la característica"},
         {"OPC_BPLANIFICA", "Quitar un punto de entrenamiento"},
         {"OPC_SPLANIFICA", "Dar un punto de entrenamiento"},
         {"OPC_PPLANIFICA", "Puntos de planificación por repartir"},
         {"OPC_DPASADOS", "Días desde la última competición"},
         {"OPC_DQUEDAN", "Días hasta la próxima competición"},
         {"OPC_VARIAI", "Arrastra: principio del pico de forma"},
         {"OPC_VARIAF", "Arrastra: final del pico de forma"},
         {"OPC_COMPETIR", "Entrena la prueba: un intento para mejorar tu marca"}},
        {"Reparte los puntos de planificación entre las características con + y -.",
         "Arrastra las dos marcas de la barra para situar el pico de forma entre la última y la próxima "
         "competición: dentro de él se entrena cuatro veces más, pero se cansa el atleta.",
         "Los botones de las pruebas hacen un entrenamiento: si mejoras tu marca cuenta para clasificarte."});
}

// base.bmp is the men's page and base2.bmp the women's. Font sizes are set here and not by the
// member names: arial14.bmp is made at 16 pixels on this page and at 13 on the manager's.
const kit::Table trainer_table({
    {kArchive, "base.bmp", [] { return bmp(trainer_page(false)); }},
    {kArchive, "base2.bmp", [] { return bmp(trainer_page(true)); }},
    {kArchive, "barra.bmp", [] { return bmp(cf::gradient_bar(kBarW, kBarH)); }},
    {kArchive, "mas.bmp", [] { return bmp(cf::round_button_image(true)); }},
    {kArchive, "menos.bmp", [] { return bmp(cf::round_button_image(false)); }},
    {kArchive, "maneja.bmp", [] { return bmp(handle()); }},
    {kArchive, "flecha.bmp", [] { return bmp(arrow()); }},
    {kArchive, "arial14.bmp", [] { return cf::page_font(16, k_font_table_menu); }},
    {kArchive, "swis32.bmp", [] { return cf::page_font(30, k_font_table_menu); }},
    {kArchive, "arroyo14.bmp", [] { return cf::page_font(14, k_font_table_menu); }},
    {kArchive, "spanish.ini", texts},
});

struct EventRows {
    EventRows() {
        // Goes through the whole table whatever the flags say: an event shown on both pages needs
        // one lit member, as its place and text are the same on each.
        for (const EventButton& e : kEvents) {
            const std::string name = e.name;
            kit::add_row({kArchive, e.file, [name] {
                              Image24 img(kEventW, kEventH);
                              event_button(img, 0, 0, name.c_str(), true);
                              return bmp(img);
                          }});
        }
        // The order fixes the section numbers, M1 for the fifteen-day warning up to M4 for the end
        // of the peak, so new messages go at the end.
        cf::add_frame_rows(kArchive, "EL ENTRENADOR",
                           {{"Quedan quince días para la competición y no tienes bastantes pruebas clasificadas.",
                             "Entrena las pruebas que te faltan."},
                            {"Ya tienes las pruebas clasificadas que pide la próxima competición."},
                            {"Empieza el pico de forma: el atleta entrena más y se cansa más."},
                            {"Termina el pico de forma: el atleta descansa."}});
    }
};
// Its constructor runs during static initialisation and adds the rows. Without this object the lit
// event buttons and the shared frame members would not be registered.
const EventRows event_rows;

}  // namespace
