// The two-player pages: the mode page "manager\selectp.dat" (split screen or
// network, a picture for each) and the split-screen setup page
// "manager\split.dat" (two player panels, the sex, the thirty event boxes),
// in the menu style of tools/kit/menu_style.h.
#include <string>

#include "engine/draw2d/font_tables.h"
#include "events/common/series_boxes.h"
#include "frontend/two_players.h"
#include "tools/kit/bmp_writer.h"
#include "tools/kit/font_writer.h"
#include "tools/kit/ini_writer.h"
#include "tools/kit/menu_style.h"
#include "tools/kit/registry.h"
#include "tools/mkdata/event_names.h"
#include "tools/mkdata/two_player_art.h"

namespace {

using namespace two_player_art;

// ---- the mode page ------------------------------------------------------------------------

constexpr int kPicW = 160, kPicH = 100;

// A running figure at (x, y) (the hip), size s.
void runner(ms::Mask& m, double x, double y, double s) {
    // All offsets are fractions of s with y growing downwards. At s = 40 and hip (48, 40) the
    // head's centre is (54.4, 20) and the leading foot (57.6, 56.8), so the figure needs about 0.6
    // s of room above the hip and a little over 0.42 s below.
    m.disc(x + 0.16 * s, y - 0.5 * s, 0.1 * s);
    m.line(x + 0.1 * s, y - 0.38 * s, x, y, 0.065 * s);
    m.line(x + 0.08 * s, y - 0.32 * s, x + 0.3 * s, y - 0.16 * s, 0.045 * s);
    m.line(x + 0.08 * s, y - 0.32 * s, x - 0.18 * s, y - 0.2 * s, 0.045 * s);
    // The knee's coordinates are repeated as the start of the shin, here and for the trailing leg;
    // change both lines together or the leg comes apart.
    m.line(x, y, x + 0.26 * s, y + 0.16 * s, 0.055 * s);
    m.line(x + 0.26 * s, y + 0.16 * s, x + 0.24 * s, y + 0.42 * s, 0.05 * s);
    m.line(x, y, x - 0.2 * s, y + 0.24 * s, 0.055 * s);
    m.line(x - 0.2 * s, y + 0.24 * s, x - 0.42 * s, y + 0.2 * s, 0.05 * s);
}

// A solid bar 12 pixels high with two rows of 3-pixel keys cut out of it at a pitch of 6. A width
// of 60 gives ten keys a row, the last one ending a pixel short of the edge; a remainder of the
// division by 6 stays solid at the right.
void keyboard(ms::Mask& m, int x, int y, int w) {
    m.rect(x, y, w, 12);
    for (int r = 0; r < 2; ++r)
        for (int k = 0; k < w / 6; ++k) m.rect(x + 2 + k * 6, y + 2 + r * 5, 3, 3, false);
}

// One screen split in two halves, a runner in each, a keyboard before each.
ms::Mask split_mask() {
    ms::Mask m(kPicW, kPicH);
    // The frame is filled first and the two halves are then cut out, which leaves a 3-pixel rim
    // and a 2-pixel divider at x 79 and 80.
    m.rect(20, 6, 120, 64);
    m.rect(23, 9, 56, 58, false);
    m.rect(81, 9, 56, 58, false);
    // The runners get a mask of their own and are merged by setting pixels only, so the frame is
    // kept. This has to follow the cutting of the halves, which would erase them.
    ms::Mask r(kPicW, kPicH);
    runner(r, 48, 40, 40);
    runner(r, 106, 40, 40);
    for (int y = 0; y < kPicH; ++y)
        for (int x = 0; x < kPicW; ++x)
            if (r.at(x, y)) m.set(x, y);
    // The stand starts at y 70, the first row under the frame, so it touches the screen.
    m.rect(76, 70, 8, 6);
    keyboard(m, 14, 82, 60);
    keyboard(m, 86, 82, 60);
    return m;
}

// Three monitors joined by a cable, a runner on each.
ms::Mask network_mask() {
    ms::Mask m(kPicW, kPicH);
    // The monitors are 44 wide at a pitch of 50, which leaves 6 pixels between them and ends the
    // last at x 151, inside the 160 of the picture.
    const int xs[3] = {8, 58, 108};
    for (int i = 0; i < 3; ++i) {
        const int x = xs[i];
        m.rect(x, 10, 44, 34);
        m.rect(x + 3, 13, 38, 28, false);
        // A fresh mask for each monitor, merged after its screen has been cut out. At size 22 the
        // runner reaches from about y 14 to 36, within the hole's 13 to 40.
        ms::Mask r(kPicW, kPicH);
        runner(r, x + 20, 27, 22);
        for (int y = 0; y < kPicH; ++y)
            for (int k = 0; k < kPicW; ++k)
                if (r.at(k, y)) m.set(k, y);
        m.rect(x + 19, 44, 6, 8);
        m.rect(x + 10, 52, 24, 4);
        // The drop from the foot ends at y 78, the height of the cable drawn after the loop from
        // the first monitor's centre to the last one's.
        m.line(x + 22, 56, x + 22, 78, 1.5);
    }
    m.line(xs[0] + 22, 78, xs[2] + 22, 78, 1.5);
    return m;
}

// Gives the same picture in two states: the unlit one is painted into the page, the lit one is
// stored as a file of its own. Both are kPicW by kPicH, so one covers the other exactly.
Image24 picture(const ms::Mask& m, bool lit) {
    const ms::Palette& p = ms::palette();
    Image24 img(kPicW, kPicH);
    ms::plate(img, 0, 0, kPicW, kPicH, lit ? p.plate_lit : p.plate, p.well, lit);
    const Image24 pic = ms::pictogram(m, 2);
    // A zero pixel of the pictogram counts as empty and lets the plate show through. Unlit ink is
    // blended with the plate's colour, so it stands out less than the lit ink.
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x)
            if (pic.get(x, y)) img.set(x, y, lit ? pic.get(x, y) : ms::lift(kit::mix(pic.get(x, y), p.plate, 110)));
    return img;
}

Image24 mode_page() {
    const ms::Palette& p = ms::palette();
    Image24 img = ms::background(430);
    title(img, "DOS JUGADORES", "ELIGE EL MODO DE JUEGO");
    // The pictures start at x 104 and 371, and the captions below reuse those positions with kPicW
    // as their width; move a picture and its caption together.
    img.paste(picture(split_mask(), false), 104, 198);
    img.paste(picture(network_mask(), false), 371, 198);
    ms::text(img, 104, 172, kPicW, 24, "PANTALLA PARTIDA", 14, p.cream);
    ms::text(img, 371, 172, kPicW, 24, "EN RED", 14, p.cream);
    ms::arrow(img, 173, 305, false, false);
    ms::arrow(img, 337, 305, true, false);
    ms::icon(img, 371, 426, ms::Icon::Help, false);
    ms::icon(img, 409, 426, ms::Icon::Options, false);
    ms::icon(img, 462, 426, ms::Icon::Exit, false);
    ms::icon(img, 579, 426, ms::Icon::NextPage, false);
    return img;
}

Image24 split_page() {
    const ms::Palette& p = ms::palette();
    Image24 img = ms::background(430);
    title(img, "PANTALLA PARTIDA", "NOMBRES, PAÍSES Y PRUEBAS");
    // The second player's row is the first one moved down by 75 in all three arrays. The code
    // field sits 3 pixels below the name field and the arrows 1 pixel above it, so a shift must be
    // made in each array.
    const int name_y[2] = {256, 331}, code_y[2] = {259, 334}, arrow_y[2] = {255, 330};
    for (int k = 0; k < 2; ++k) {
        // The panel goes first because it would cover what is drawn on it. It spans 34 pixels
        // either side of name_y, so the two panels run from 222 to 289 and from 297 to 364 without
        // touching.
        ms::plate(img, 350, name_y[k] - 34, 284, 68, p.plate_lit, p.plate);
        ms::text(img, 356, name_y[k] - 30, 200, 20, k == 0 ? "JUGADOR 1" : "JUGADOR 2", 13, p.gold);
        field(img, 362, name_y[k], 124, 24);
        field(img, 516, code_y[k], 36, 25);
        small_arrow(img, 563, arrow_y[k], false, false);
        small_arrow(img, 599, arrow_y[k], true, false);
    }
    // The sex control ends above y 204, where the heading of the event boxes begins, and that
    // heading ends at x 338, left of the panels at 350.
    sex_control(img);
    boxes(img);
    icons(img, 371, 409, 463, 580, 427);
    return img;
}


Bytes mode_texts() {
    kit::IniWriter w;
    // Only strings with accents need kit::cp1252, since plain ASCII has the same bytes in that
    // code page. A new text with an accent must be wrapped too.
    w.section("GLOBAL")
        .key("OPC_AYUDA", "Ayuda")
        .key("OPC_OPCIONES", "Opciones")
        .key("OPC_SALIDA", kit::cp1252("Volver al menú principal"))
        .key("OPC_PSIGUIENTE", "Seguir")
        .key("OPC_LEFT", "Dos jugadores en una pantalla partida")
        .key("OPC_RIGHT", "Partida en red con otros ordenadores");
    // These go in unconverted because help_lines converts each one; it also switches the section,
    // so it comes after the GLOBAL keys.
    help_lines(w, {"Elige con las flechas cómo jugaréis dos o más jugadores.",
                   "Pantalla partida: dos jugadores en el mismo ordenador, cada uno con sus teclas.",
                   "En red: cada jugador en su ordenador de la red local (TCP/IP).",
                   "Pulsa Intro o el icono de página siguiente para seguir."});
    return w.bytes();
}

Bytes split_texts() {
    kit::IniWriter w;
    w.section("GLOBAL")
        .key("OPC_AYUDA", "Ayuda")
        .key("OPC_OPCIONES", "Opciones")
        .key("OPC_SALIDA", kit::cp1252("Volver al menú principal"))
        .key("OPC_PSIGUIENTE", "Empezar las pruebas marcadas")
        .key("OPC_PAIS1", kit::cp1252("País del jugador 1"))
        .key("OPC_PAIS2", kit::cp1252("País del jugador 2"))
        .key("OPC_INTEGRANTES", "Hombres o mujeres")
        .key("OPC_PRESENTAR", "Marca las pruebas que quieras jugar")
        .key("OPC_NOMBRE1", "Pulsa para escribir el nombre del jugador 1")
        .key("OPC_NOMBRE2", "Pulsa para escribir el nombre del jugador 2");
    // The names for men and women have their own section, so they must stay between the GLOBAL
    // keys and the help, which opens another.
    w.section("INTEGRANTES").key("HOMBRES", "Hombres").key("MUJERES", "Mujeres");
    help_lines(w, {"Pulsa sobre un nombre para escribirlo y termina con Intro.",
                   "Las flechas cambian el país de cada jugador; los dos países son siempre distintos.",
                   "Marca las pruebas y pulsa el icono de página siguiente para empezar.",
                   "En las carreras corréis a la vez en pantalla partida; en las demás pruebas, por turnos."});
    return w.bytes();
}

const char* const kMode = "manager\\selectp.dat";
const char* const kSplit = "manager\\split.dat";

// Rows hold functions rather than bytes, so listing them draws nothing. The two archives reuse
// names such as base.bmp and spanish.ini, so a row is told apart by archive and name together.
const kit::Table two_players_table({
    {kMode, "base.bmp", [] { return bmp(mode_page()); }},
    {kMode, "sscreen.bmp", [] { return bmp(picture(split_mask(), true)); }},
    {kMode, "mplayer.bmp", [] { return bmp(picture(network_mask(), true)); }},
    {kMode, "izq.bmp", [] { return bmp(ms::arrow_image(false)); }},
    {kMode, "der.bmp", [] { return bmp(ms::arrow_image(true)); }},
    {kMode, "ico1.bmp", [] { return bmp(ms::icon_image(ms::Icon::Help)); }},
    {kMode, "ico2.bmp", [] { return bmp(ms::icon_image(ms::Icon::Options)); }},
    {kMode, "ico3.bmp", [] { return bmp(ms::icon_image(ms::Icon::Exit)); }},
    {kMode, "ico5.bmp", [] { return bmp(ms::icon_image(ms::Icon::NextPage)); }},
    {kMode, "spanish.ini", mode_texts},
    {kSplit, "base.bmp", [] { return bmp(split_page()); }},
    {kSplit, "ico1.bmp", [] { return bmp(ms::icon_image(ms::Icon::Help)); }},
    {kSplit, "ico2.bmp", [] { return bmp(ms::icon_image(ms::Icon::Options)); }},
    {kSplit, "ico3.bmp", [] { return bmp(ms::icon_image(ms::Icon::Exit)); }},
    {kSplit, "ico5.bmp", [] { return bmp(ms::icon_image(ms::Icon::NextPage)); }},
    {kSplit, "izqp.bmp", [] { return bmp(small_arrow_image(false)); }},
    {kSplit, "derp.bmp", [] { return bmp(small_arrow_image(true)); }},
    {kSplit, "v.bmp", [] { return bmp(tick_image()); }},
    {kSplit, "arialb.bmp", [] { return page_font(15); }},
    {kSplit, "swis11.bmp", [] { return page_font(11); }},
    {kSplit, "spanish.ini", split_texts},
});

}  // namespace
