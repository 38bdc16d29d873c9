// The arcade competition's pages in the menu style of tools/kit/menu_style.h:
// the team menu "manager\menue.dat", the event menu "manager\menupru.dat",
// its medal table "manager\medaller.dat" and medal message
// "manager\mensaje.dat", and the pre-event summary "manager\mcorrect.dat".
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/draw2d/font_tables.h"
#include "tools/kit/bmp_writer.h"
#include "tools/kit/font_writer.h"
#include "tools/kit/ini_writer.h"
#include "tools/kit/menu_style.h"
#include "tools/kit/registry.h"
#include "tools/mkdata/countries.h"
#include "tools/mkdata/event_art.h"
#include "tools/mkdata/event_names.h"

namespace {

namespace ms = kit::menu_style;
using kit::Bytes;
using kit::Image24;

const char* const kTeam = "manager\\menue.dat";
const char* const kEvents = "manager\\menupru.dat";
const char* const kMedals = "manager\\medaller.dat";
const char* const kMessage = "manager\\mensaje.dat";
const char* const kSummary = "manager\\mcorrect.dat";
// The characters handed to the font writer for brod28-a.bmp; kCountTable does the same for
// swis16_v.bmp with digits and the point alone.
const char* const kMarkTable = "0123456789.:ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
const char* const kCountTable = "0123456789.";

Bytes bmp(const Image24& img) { return kit::write_bmp(img); }

// Opens the typeface anew on each call and renders the characters of `table` at `pixels` in one
// colour; the other marker options keep their defaults.
Bytes font(const char* ttf, int pixels, const std::string& table, uint32_t colour) {
    kit::TrueType face(ttf, pixels);
    kit::MarkerFontOptions opt;
    opt.colour = colour;
    return kit::font_bmp(face, table, opt);
}

// Takes the text as written in the source and converts it to code page 1252 here, as caption()
// does, so callers must not convert it first.
void title(Image24& img, const char* big) {
    ms::text(img, 170, 14, 300, 44, kit::cp1252(big), 32, ms::palette().gold);
}

// The rectangle given is the usable inside. The frame lies 3 pixels further out, so a well at (85,
// 212) of 85 x 20 is framed from (82, 209) with 91 x 26, and neighbours have to leave that room.
void well(Image24& img, int x, int y, int w, int h) {
    img.fill_rect(x, y, w, h, ms::lift(ms::palette().well));
    ms::frame(img, x - 3, y - 3, w + 6, h + 6);
}

void caption(Image24& img, int x, int y, int w, const char* text) {
    ms::text(img, x, y, w, 20, kit::cp1252(text), 13, ms::palette().gold);
}

// A round button of w x h with a symbol drawn by the mask, normal or lit.
void symbol_button(Image24& img, int x, int y, int w, int h, const ms::Mask& m, bool lit) {
    // The mask is neither scaled nor centred: its top left pixel falls on the button's, so a mask
    // should have the button's size. It is drawn after the plate, which would otherwise cover the
    // symbol.
    const ms::Palette& p = ms::palette();
    ms::plate(img, x, y, w, h, lit ? p.plate_lit : p.plate, lit ? p.plate : p.well, lit);
    for (int yy = 0; yy < m.height; ++yy)
        for (int xx = 0; xx < m.width; ++xx)
            if (m.at(xx, yy)) img.set(x + xx, y + yy, ms::lift(lit ? p.gold_lit : p.cream));
}
// The lit button as a picture of its own. The pages draw the unlit one through the same function
// with the same size and mask, so the two match pixel for pixel when one is laid over the other.
Image24 symbol_image(int w, int h, const ms::Mask& m) {
    Image24 img = ms::cutout(w, h);
    symbol_button(img, 0, 0, w, h, m, true);
    return img;
}

// The bar is centred in the 36 x 36 button: 9 pixels free left and right, 16 above and below.
ms::Mask minus_mask() {
    ms::Mask m(36, 36);
    m.rect(9, 16, 18, 4);
    return m;
}
// Adds the minus bar with its sides exchanged, so both strokes cross at the button's middle.
ms::Mask plus_mask() {
    ms::Mask m = minus_mask();
    m.rect(16, 9, 4, 18);
    return m;
}
ms::Mask person_mask(bool woman) {
    ms::Mask m(36, 36);
    m.disc(18, 9, 4);
    if (woman) m.polygon({{18, 13}, {26, 28}, {10, 28}});
    else m.rect(14, 13, 8, 13);
    // Both legs start at y = 26. The man's body fills rows 13 to 25, so they join it there; the
    // woman's triangle reaches down to 28, so they come out from under it.
    m.line(15, 26, 14, 32, 1.6);
    m.line(21, 26, 22, 32, 1.6);
    return m;
}
// Drawn at 38 x 34, the size of the event page's buttons. The knob ends at row 6, just above the
// ring, whose top is 19 - 12 = 7.
ms::Mask stopwatch_mask() {
    ms::Mask m(38, 34);
    m.ring(19, 19, 9, 12);
    m.rect(17, 3, 4, 4);
    m.line(19, 19, 19, 11, 1.3);
    m.line(19, 19, 24, 22, 1.3);
    return m;
}
// The three steps differ in height but share one base line: 10 + 18, 16 + 12 and 20 + 8 are each
// 28.
ms::Mask podium_mask() {
    ms::Mask m(38, 34);
    m.rect(14, 10, 10, 18);
    m.rect(5, 16, 9, 12);
    m.rect(24, 20, 9, 8);
    return m;
}

// ---- the team menu ----------------------------------------------------------------

// A large waving flag of a country, about 150 x 90.
Image24 flag(int c) {
    // `c` counts from 0 and is not checked, so it must be a valid index into the country table.
    const mkdata::Country& k = mkdata::kCountryTable[c];
    Image24 img = ms::cutout(150, 90);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 140; ++x) {
            // One wave is about 113 pixels long, so the cloth shows a little more than one.
            const double wave = std::sin(x / 18.0) * 4.0;
            // The cloth is 80 rows high and moves by up to 4 either way, so with the offset of 5
            // it stays within rows 1 to 88 of the 90. Colours are chosen by the unmoved x and y,
            // which makes the stripes wave with the cloth.
            const int yy = static_cast<int>(y + 5 + wave);
            uint32_t col = 0;
            switch (k.flag) {
            // Splits the 80 rows into thirds: rows 0 to 26 give band 0, 27 to 53 band 1, 54 to 79
            // band 2.
            case mkdata::FlagLayout::Horizontal: col = k.bands[std::min(2, y * 3 / 80)]; break;
            case mkdata::FlagLayout::Vertical: col = k.bands[std::min(2, x * 3 / 140)]; break;
            case mkdata::FlagLayout::Disc: {
                // The disc sits in the middle of the 140 x 80 cloth; band 1 is its colour and band
                // 0 the field around it.
                const double d = std::hypot(x - 70.0, y - 40.0);
                col = d < 20 ? k.bands[1] : k.bands[0];
                break;
            }
            }
            // The cosine is the slope of the wave above, so light and shadow follow the folds: up
            // to 40 parts of white where the cloth runs down, up to 40 of black where it runs up.
            // The sign picks white or black, and the weight passed on is never negative.
            const int shade = static_cast<int>(std::cos(x / 18.0) * 40);
            col = shade > 0 ? kit::mix(col, 0xFFFFFF, shade) : kit::mix(col, 0x000000, -shade);
            img.set(x + 8, yy, ms::lift(col));
        }
    // The pole.
    img.fill_rect(2, 0, 5, 90, ms::lift(ms::palette().gold_dark));
    return img;
}

// 330 x 72 is the inside of the name frame in team_page(), which is 4 pixels larger on each side;
// change both together.
Image24 team_name(int c) { return ms::text_cutout(330, 72, kit::cp1252(mkdata::kCountryTable[c].name), 40); }

Image24 bar_fill() {
    Image24 img(200, 14);
    // The colour depends on the column, from green at x = 0 to amber at x = 199, so a bar cut off
    // at a lower value ends in a greener tone. The top four rows are lightened as a gloss.
    for (int x = 0; x < 200; ++x)
        for (int y = 0; y < 14; ++y)
            img.set(x, y, ms::lift(kit::mix(kit::mix(0x30C040, 0xF0C040, x * 255 / 199), 0xFFFFFF, y < 4 ? 60 : 0)));
    return img;
}

// Bakes in what stays the same: captions, unlit buttons, empty wells and frames. Flags, names, the
// bar fill and lit buttons are separate pictures, so moving or resizing something here can put it
// out of step with them.
Image24 team_page() {
    const ms::Palette& p = ms::palette();
    Image24 img = ms::background(430);
    title(img, "COMPETICIÓN");
    caption(img, 30, 150, 130, "DIFICULTAD");
    // Two 36-pixel buttons with one pixel between them: the first ends at 83, the second starts at
    // 85.
    symbol_button(img, 48, 175, 36, 36, minus_mask(), false);
    symbol_button(img, 85, 175, 36, 36, plus_mask(), false);
    well(img, 85, 212, 85, 20);
    caption(img, 30, 255, 130, "INTEGRANTES");
    symbol_button(img, 48, 280, 36, 36, person_mask(false), false);
    symbol_button(img, 85, 280, 36, 36, person_mask(true), false);
    well(img, 85, 315, 85, 20);
    ms::frame(img, 299, 67, 338, 80);
    ms::arrow(img, 286, 151, false, false);
    ms::arrow(img, 450, 151, true, false);
    const char* const caps[4] = {"FUERZA", "VELOCIDAD", "SALTO", "RESISTENCIA"};
    for (int i = 0; i < 4; ++i) {
        // Rows at 233, 279, 325 and 371; the last frame ends at 389, above the icons at 423.
        const int y = 233 + 46 * i;
        caption(img, 296, y - 3, 106, caps[i]);
        // The groove is 2 pixels larger on each side than the 200 x 14 picture of bar_fill(), and
        // the frame 2 pixels larger again.
        img.fill_rect(404, y - 2, 204, 18, ms::lift(p.well));
        ms::frame(img, 402, y - 4, 208, 22);
    }
    ms::plate(img, 0, 340, 160, 100, p.plate, p.well);
    ms::icon(img, 369, 423, ms::Icon::Help, false);
    ms::icon(img, 409, 423, ms::Icon::Options, false);
    ms::icon(img, 462, 423, ms::Icon::Exit, false);
    ms::icon(img, 581, 424, ms::Icon::NextPage, false);
    return img;
}

// Writes the number of lines first and then L1, L2 and so on. The count comes from the list, so
// adding or removing a line keeps the two in agreement.
void help_lines(kit::IniWriter& w, std::initializer_list<const char*> lines) {
    w.section("AYUDA").key("LINEAS", static_cast<int>(lines.size()));
    int n = 1;
    for (const char* l : lines) w.key("L" + std::to_string(n++), kit::cp1252(l));
}

// Values with accents go through cp1252(); the plain ones can skip it, because ASCII is the same
// in both encodings. A translation that adds an accent needs the call.
Bytes team_texts() {
    kit::IniWriter w;
    w.section("GLOBAL")
        .key("OPC_AYUDA", "Ayuda")
        .key("OPC_OPCIONES", "Opciones")
        .key("OPC_SALIDA", kit::cp1252("Volver al menú principal"))
        .key("OPC_PSIGUIENTE", "Ir a las pruebas")
        .key("OPC_HANDICAP", "Dificultad de la competición")
        .key("OPC_INTEGRANTES", "Equipo masculino o femenino")
        .key("OPC_ANTERIOR", kit::cp1252("País anterior"))
        .key("OPC_SIGUIENTE", kit::cp1252("País siguiente"))
        .key("OPC_FUERZA", "Fuerza del equipo")
        .key("OPC_VELOCIDAD", "Velocidad del equipo")
        .key("OPC_SALTO", "Salto del equipo")
        .key("OPC_RESISTE", "Resistencia del equipo");
    w.section("HANDICAP").key("BAJO", "BAJO").key("MEDIO", "MEDIO").key("ALTO", "ALTO");
    w.section("INTEGRANTES").key("HOMBRES", "HOMBRES").key("MUJERES", "MUJERES");
    // Comes last because it opens a section of its own, and keys written after it would land
    // there.
    help_lines(w, {"Elige con las flechas el país de tu equipo: las barras muestran sus virtudes.",
                   "La dificultad cambia lo que cuesta cada error en las pruebas.",
                   "Elige también si compites con el equipo masculino o con el femenino.",
                   "El icono de página siguiente empieza una competición nueva."});
    return w.bytes();
}

// ---- the event menu ---------------------------------------------------------------

constexpr int kPicW = 190, kPicH = 96;

// Free play's picture at this page's size.
Image24 event_picture(int entry) {
    // The qualifier matters: without it this function would call itself. Scaling takes the nearest
    // source pixel without blending, and x = 189 still falls inside the large picture because the
    // division rounds down.
    const Image24 big = mkdata::event_picture(entry);
    Image24 img(kPicW, kPicH);
    for (int y = 0; y < kPicH; ++y)
        for (int x = 0; x < kPicW; ++x) img.set(x, y, ms::lift(big.get(x * big.width / kPicW, y * big.height / kPicH)));
    return img;
}

Image24 closed_stamp() {
    const ms::Palette& p = ms::palette();
    Image24 img = ms::cutout(90, 60);
    img.fill_rect(2, 14, 86, 44, ms::lift(0x8A1A1A));
    ms::frame(img, 2, 14, 86, 44);
    // The padlock's shackle.
    ms::Mask m(90, 60);
    // A full ring about (45, 16); the next call clears the mask from row 14 down, which leaves the
    // arch in rows 3 to 13, standing on the red plate that begins at row 14.
    m.ring(45, 16, 9, 13);
    m.rect(0, 14, 90, 46, false);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 90; ++x)
            if (m.at(x, y)) img.set(x, y, ms::lift(p.gold));
    ms::text(img, 4, 24, 82, 28, "CERRADA", 13, p.cream);
    return img;
}

Image24 medal_icon(bool lit) {
    Image24 img = ms::cutout(56, 60);
    const ms::Palette& p = ms::palette();
    ms::Mask m(56, 60);
    // The disc covers rows 18 to 54 and the ribbons reach down to 20. Since the disc is set after
    // the ribbon at each pixel, it hides their ends.
    m.disc(28, 36, 18);
    ms::Mask ribbon(56, 60);
    ribbon.polygon({{16, 0}, {26, 0}, {30, 20}, {22, 20}});
    ribbon.polygon({{30, 0}, {40, 0}, {34, 20}, {26, 20}});
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 56; ++x) {
            if (ribbon.at(x, y)) img.set(x, y, ms::lift(lit ? 0x4070E0 : 0x2040A0));
            if (m.at(x, y)) img.set(x, y, ms::lift(lit ? p.gold_lit : p.gold));
        }
    return img;
}

// (x, y) is the corner of a 24 x 24 box, not the disc's centre, which lies 12 further in. Pixels
// outside the disc keep what was there.
void medal(Image24& img, int x, int y, uint32_t colour) {
    ms::Mask m(24, 24);
    m.disc(12, 12, 10);
    for (int yy = 0; yy < 24; ++yy)
        for (int xx = 0; xx < 24; ++xx)
            if (m.at(xx, yy)) img.set(x + xx, y + yy, ms::lift(colour));
}

Image24 event_page() {
    Image24 img = ms::background(430);
    title(img, "PRUEBAS");
    caption(img, 30, 152, 130, "MODALIDAD");
    symbol_button(img, 47, 177, 38, 34, stopwatch_mask(), false);
    symbol_button(img, 87, 177, 38, 34, podium_mask(), false);
    well(img, 85, 212, 85, 20);
    // The medal corner.
    {
        // Copies the icon onto the page but skips pixels of 0, so the background shows around it.
        // The lit icon has the same 56 x 60 size and fits the same place at (40, 293).
        Image24 icon = medal_icon(false);
        for (int y = 0; y < icon.height; ++y)
            for (int x = 0; x < icon.width; ++x)
                if (icon.get(x, y)) img.set(40 + x, 293 + y, icon.get(x, y));
    }
    // Gold, silver and bronze, each medal beside its well. The boxes keep clear of the frames:
    // gold starts at 168, where its well's frame ends (98 + 70), and bronze ends at 42, where its
    // frame begins.
    well(img, 101, 294, 64, 20);
    medal(img, 168, 292, 0xE8B54A);
    well(img, 160, 361, 64, 20);
    medal(img, 132, 359, 0xC0C8D0);
    well(img, 45, 361, 64, 20);
    medal(img, 18, 359, 0xB87333);
    // Leaves 4 pixels on each side of the event picture, and follows its size through the
    // constants.
    ms::frame(img, 292, 71, kPicW + 8, kPicH + 8);
    ms::arrow(img, 289, 175, false, false);
    ms::arrow(img, 449, 175, true, false);
    caption(img, 365, 258, 180, "MARCA MÍNIMA");
    well(img, 365, 280, 180, 40);
    caption(img, 365, 322, 180, "MEJOR MARCA");
    well(img, 365, 344, 180, 40);
    ms::icon(img, 369, 423, ms::Icon::Help, false);
    ms::icon(img, 409, 423, ms::Icon::Options, false);
    ms::icon(img, 462, 423, ms::Icon::Exit, false);
    ms::icon(img, 543, 424, ms::Icon::PreviousPage, false);
    ms::icon(img, 581, 424, ms::Icon::NextPage, false);
    return img;
}

// Built like team_texts(): the GLOBAL texts, then a section with the words for a choice, then the
// help lines.
Bytes event_texts() {
    kit::IniWriter w;
    w.section("GLOBAL")
        .key("OPC_AYUDA", "Ayuda")
        .key("OPC_OPCIONES", "Opciones")
        .key("OPC_SALIDA", kit::cp1252("Abandonar la competición"))
        .key("OPC_PANTERIOR", "Volver a elegir equipo")
        .key("OPC_PSIGUIENTE", "Ir a la prueba")
        .key("OPC_MODALIDAD", kit::cp1252("Clasificación o competición"))
        .key("OPC_MEDALLERO", "Medallero")
        .key("OPC_ANTERIOR", "Prueba anterior")
        .key("OPC_SIGUIENTE", "Prueba siguiente")
        .key("OPC_MARCMIN", kit::cp1252("Marca mínima para clasificarse"))
        .key("OPC_MARCMAX", "Tu mejor marca");
    w.section("MODALIDAD").key("CLASIFICARSE", "CLASIFICAR").key("COMPETIR", "COMPETIR");
    help_lines(w, {"Con las flechas pasas de una prueba abierta a otra.",
                   "En clasificación corres solo: supera la marca mínima para poder competir.",
                   "En competición te enfrentas a los demás equipos por las medallas.",
                   "Cada medalla abre nuevas pruebas. El medallero las muestra todas."});
    return w.bytes();
}

// ---- the popups -------------------------------------------------------------------

Image24 medal_table() {
    const ms::Palette& p = ms::palette();
    Image24 img = ms::panel(514, 380);
    ms::text(img, 0, 8, 514, 36, "MEDALLERO", 24, p.gold);
    // These x values are page coordinates; taking off 56, and 45 for y, turns them into the
    // panel's own, whose corner is thus at (56, 45) on the page. The first column, 211, lands at
    // 155 in the panel.
    const int columns[2][3] = {{211, 261, 317}, {444, 487, 542}};
    const uint32_t colours[3] = {0xE8B54A, 0xC0C8D0, 0xB87333};
    for (int half = 0; half < 2; ++half) {
        for (int m = 0; m < 3; ++m) medal(img, columns[half][m] - 56 + 3, 46, colours[m]);
        // Events 0 to 18 fill the left half and 19 to 30 the right, so the name table must hold at
        // least 31 entries in that order.
        const int first = half ? 19 : 0, last = half ? 30 : 18;
        for (int e = first; e <= last; ++e) {
            // The first row is at 116 - 45 = 71, just under the medals, which end at 69. The
            // nineteenth is at 359 and its cells end at 374, inside the panel's 380.
            const int y = 116 + 16 * (e - first) - 45;
            const int name_x = half ? 282 : 12;
            ms::text(img, name_x, y, half ? 102 : 138, 16, kit::cp1252(mkdata::kEventNames[e]), 10, p.cream, false);
            for (int m = 0; m < 3; ++m) img.fill_rect(columns[half][m] - 56, y + 1, 26, 15, ms::lift(p.well));
        }
    }
    return img;
}

// The heading takes rows 4 to 23; the rest of the plate is left empty for the message.
Image24 message_panel() {
    const ms::Palette& p = ms::palette();
    Image24 img(458, 64);
    ms::plate(img, 0, 0, 458, 64, p.plate_lit, p.plate);
    ms::text(img, 0, 4, 458, 20, kit::cp1252("¡MEDALLA!"), 14, p.gold);
    return img;
}

// The number in the key tells the case: M1 to M3 the medal won, M4 and M5 the opening of events.
// Reordering the texts without their keys would announce the wrong thing.
Bytes message_texts() {
    kit::IniWriter w;
    w.section("MENSAJES")
        .key("M1", kit::cp1252("Has ganado la medalla de oro."))
        .key("M2", kit::cp1252("Has ganado la medalla de plata."))
        .key("M3", kit::cp1252("Has ganado la medalla de bronce."))
        .key("M4", kit::cp1252("Medalla ganada: se abre una prueba nueva."))
        .key("M5", kit::cp1252("Oro: se abren pruebas nuevas."));
    return w.bytes();
}

// ---- the summary ------------------------------------------------------------------

Image24 summary_page() {
    Image24 img = ms::background(430);
    title(img, "RESUMEN");
    // Captions and rows are paired by index, so a new entry needs both lists and the loop's limit
    // changed.
    const char* const caps[4] = {"MODALIDAD", "EQUIPO", "PRUEBA", "MARCA MÍNIMA"};
    const int ys[4] = {152, 214, 278, 340};
    for (int i = 0; i < 4; ++i) {
        // The caption's box is 24 high and starts 18 down, which centres it on the 60-pixel well:
        // 18 + 24 + 18.
        ms::text(img, 90, ys[i] + 18, 220, 24, kit::cp1252(caps[i]), 16, ms::palette().gold);
        well(img, 323, ys[i], 250, 60);
    }
    ms::icon(img, 369, 423, ms::Icon::Help, false);
    ms::icon(img, 409, 423, ms::Icon::Options, false);
    ms::icon(img, 462, 423, ms::Icon::Exit, false);
    ms::icon(img, 543, 424, ms::Icon::PreviousPage, false);
    ms::icon(img, 581, 424, ms::Icon::NextPage, false);
    return img;
}

Bytes summary_texts() {
    kit::IniWriter w;
    w.section("GLOBAL")
        .key("OPC_AYUDA", "Ayuda")
        .key("OPC_OPCIONES", "Opciones")
        .key("OPC_SALIDA", kit::cp1252("Volver al menú principal"))
        .key("OPC_PANTERIOR", "Volver a las pruebas")
        .key("OPC_PSIGUIENTE", "Empezar la prueba")
        .key("OPC_MODODEJUEGO", "Modalidad")
        .key("OPC_EQUIPO", "Tu equipo")
        .key("OPC_PRUEBA", "La prueba")
        .key("OPC_MARCAMINIMA", kit::cp1252("Marca mínima"));
    help_lines(w, {"Comprueba la prueba que vas a jugar.",
                   "Intro o el icono de página siguiente la empiezan; Esc vuelve a las pruebas."});
    return w.bytes();
}

// Statics in one file are initialised from top to bottom, so with this above the tables a row's
// function finds the string ready even if it runs during start-up.
const std::string kMenuTable = k_font_table_menu;

const kit::Table arcade_table({
    {kTeam, "fondoe.bmp", [] { return bmp(team_page()); }},
    {kTeam, "ico1.bmp", [] { return bmp(ms::icon_image(ms::Icon::Help)); }},
    {kTeam, "ico2.bmp", [] { return bmp(ms::icon_image(ms::Icon::Options)); }},
    {kTeam, "ico3.bmp", [] { return bmp(ms::icon_image(ms::Icon::Exit)); }},
    {kTeam, "ico5.bmp", [] { return bmp(ms::icon_image(ms::Icon::NextPage)); }},
    {kTeam, "bv1.bmp", [] { return bmp(symbol_image(36, 36, minus_mask())); }},
    {kTeam, "bv2.bmp", [] { return bmp(symbol_image(36, 36, plus_mask())); }},
    {kTeam, "bv3.bmp", [] { return bmp(symbol_image(36, 36, person_mask(false))); }},
    {kTeam, "bv4.bmp", [] { return bmp(symbol_image(36, 36, person_mask(true))); }},
    {kTeam, "botmeizq.bmp", [] { return bmp(ms::arrow_image(false)); }},
    {kTeam, "botmeder.bmp", [] { return bmp(ms::arrow_image(true)); }},
    {kTeam, "barra.bmp", [] { return bmp(bar_fill()); }},
    {kTeam, "bs14v.bmp", [] { return font("DejaVuSansCondensed-Bold.ttf", 11, kMenuTable, 0xF4EFE2); }},
    {kTeam, "spanish.ini", team_texts},
    {kEvents, "fondopru.bmp", [] { return bmp(event_page()); }},
    {kEvents, "ico1.bmp", [] { return bmp(ms::icon_image(ms::Icon::Help)); }},
    {kEvents, "ico2.bmp", [] { return bmp(ms::icon_image(ms::Icon::Options)); }},
    {kEvents, "ico3.bmp", [] { return bmp(ms::icon_image(ms::Icon::Exit)); }},
    {kEvents, "ico4.bmp", [] { return bmp(ms::icon_image(ms::Icon::PreviousPage)); }},
    {kEvents, "ico5.bmp", [] { return bmp(ms::icon_image(ms::Icon::NextPage)); }},
    {kEvents, "bv1.bmp", [] { return bmp(symbol_image(38, 34, stopwatch_mask())); }},
    {kEvents, "bv2.bmp", [] { return bmp(symbol_image(38, 34, podium_mask())); }},
    {kEvents, "medailum.bmp", [] { return bmp(medal_icon(true)); }},
    {kEvents, "botmeizq.bmp", [] { return bmp(ms::arrow_image(false)); }},
    {kEvents, "botmeder.bmp", [] { return bmp(ms::arrow_image(true)); }},
    {kEvents, "cerrada.bmp", [] { return bmp(closed_stamp()); }},
    {kEvents, "bs14v.bmp", [] { return font("DejaVuSansCondensed-Bold.ttf", 11, kMenuTable, 0xF4EFE2); }},
    {kEvents, "brod28-a.bmp", [] { return font("DejaVuSansCondensed-Bold.ttf", 24, kMarkTable, 0xFFFFFF); }},
    {kEvents, "swis16_v.bmp", [] { return font("DejaVuSans.ttf", 16, kCountTable, 0xFFFFFF); }},
    {kEvents, "spanish.ini", event_texts},
    {kMedals, "base.bmp", [] { return bmp(medal_table()); }},
    {kMessage, "base.bmp", [] { return bmp(message_panel()); }},
    {kMessage, "ARIALB.bmp", [] { return font("DejaVuSans-Bold.ttf", 16, kMenuTable, 0xFFFFFF); }},
    {kMessage, "spanish.ini", message_texts},
    {kSummary, "fondocor.bmp", [] { return bmp(summary_page()); }},
    {kSummary, "ico1.bmp", [] { return bmp(ms::icon_image(ms::Icon::Help)); }},
    {kSummary, "ico2.bmp", [] { return bmp(ms::icon_image(ms::Icon::Options)); }},
    {kSummary, "ico3.bmp", [] { return bmp(ms::icon_image(ms::Icon::Exit)); }},
    {kSummary, "ico4.bmp", [] { return bmp(ms::icon_image(ms::Icon::PreviousPage)); }},
    {kSummary, "ico5.bmp", [] { return bmp(ms::icon_image(ms::Icon::NextPage)); }},
    {kSummary, "arroyo32.bmp", [] { return font("DejaVuSansCondensed-Bold.ttf", 17, kMenuTable, 0xFFFFFF); }},
    {kSummary, "spanish.ini", summary_texts},
});

// Adds the rows whose number depends on the country and event tables, so that a longer table
// brings its pictures along without new lines here.
struct NumberedRows {
    NumberedRows() {
        for (int c = 0; c < mkdata::kCountries; ++c) {
            // Indexes count from 0 but member names from 1: country 0 becomes f1.bmp and n1.bmp,
            // event 0 becomes 1.bmp. The lambdas capture the index by value, since the loop
            // variable is gone by the time they run.
            const std::string n = std::to_string(c + 1);
            kit::add_row({kTeam, "f" + n + ".bmp", [c] { return bmp(flag(c)); }});
            kit::add_row({kTeam, "n" + n + ".bmp", [c] { return bmp(team_name(c)); }});
        }
        for (int e = 0; e < mkdata::kEventNameCount; ++e)
            kit::add_row({kEvents, std::to_string(e + 1) + ".bmp", [e] { return bmp(event_picture(e)); }});
    }
};
// Exists for its constructor, which adds the rows during static initialisation.
const NumberedRows numbered_rows;

}  // namespace
