// The credits page "manager\creditos.dat": a dark stage on the page's
// background, the tall picture of the credits that scrolls over it, and the
// exit button.
#include <string>
#include <vector>

#include "tools/kit/bmp_writer.h"
#include "tools/kit/ini_writer.h"
#include "tools/kit/menu_style.h"
#include "tools/kit/registry.h"

namespace {

namespace ms = kit::menu_style;
using kit::Bytes;
using kit::Image24;

// Builds the credits page as separate pictures: a fixed background with the exit button unlit, the
// tall text strip, and the lit button. The strip takes its width from the stage and the two button
// pictures share one drawing function, so the pieces line up when laid over the page. The table at
// the end hands out the makers by member name.
const char* const kPage = "manager\\creditos.dat";
constexpr int kStageX = 136, kStageW = 368;

Bytes bmp(const Image24& img) { return kit::write_bmp(img); }

// Both states come from here at 64 by 54, so they differ only in what lit changes.
void exit_look(Image24& img, int x, int y, bool lit) {
    ms::answer_button(img, x, y, 64, 54, "SALIR", 12, lit);
}

Image24 page() {
    Image24 img = ms::background(430);
    img.fill_rect(kStageX, 0, kStageW, 480, ms::lift(0x080C1C));
    // The frame starts 4 px outside the stage on all four sides, so its top and bottom edges begin
    // beyond the 480 px the stage fills.
    ms::frame(img, kStageX - 4, -4, kStageW + 8, 488);
    exit_look(img, 571, 421, false);
    return img;
}

Image24 exit_image() {
    Image24 img = ms::cutout(64, 54);
    exit_look(img, 0, 0, true);
    return img;
}

struct Line {
    const char* text;
    int pixels;
    bool gold;
};

// The list is built on the first call and the same one is returned afterwards.
const std::vector<Line>& lines() {
    static const std::vector<Line> l = {
        {"VELMORA 2000", 30, true},
        {"OSTREVO", 22, true},
        {"un juego de atletismo en 3D", 15, false},
        {"", 20, false},
        {"EL JUEGO", 20, true},
        {"Motor 3D y escenas", 14, false},
        {"Rasterizador por software", 14, false},
        {"Menús y páginas", 14, false},
        {"Pruebas: carreras, saltos,", 14, false},
        {"lanzamientos, natación y tiro", 14, false},
        {"Datos del juego generados", 14, false},
        {"Música y sonidos", 14, false},
        {"", 20, false},
        {"SOFTWARE LIBRE", 20, true},
        {"SDL2 - licencia zlib", 14, false},
        {"zlib - licencia zlib", 14, false},
        {"ENet - licencia MIT", 14, false},
        {"FFmpeg - LGPL 2.1", 14, false},
        {"FreeType - licencia FreeType", 14, false},
        {"Fuentes DejaVu - licencia libre", 14, false},
        {"de Bitstream Vera", 14, false},
        {"LAME - LGPL", 14, false},
        {"", 20, false},
        {"KORVANE MULTIMEDIA", 20, true},
        {"Gracias por jugar", 16, false},
    };
    return l;
}

Image24 credits_picture() {
    const int h = 1400;
    Image24 img = ms::cutout(kStageW, h);
    // Two spare slots leave room above and below the text: 25 entries give 1400 / 27 = 51 px each,
    // the first at y 51 and the last ending at 1326. More entries shrink the slot, which must stay
    // taller than the largest type, 30.
    const int step = h / static_cast<int>(lines().size() + 2);
    int y = step;
    for (const Line& l : lines()) {
        // An empty entry draws nothing but still takes a full slot, so its pixels value has no
        // effect on the gap.
        if (*l.text)
            ms::text(img, 0, y, kStageW, step, kit::cp1252(l.text), l.pixels,
                     l.gold ? ms::palette().gold : ms::palette().cream);
        y += step;
    }
    return img;
}

Bytes texts() {
    kit::IniWriter w;
    w.section("GLOBAL").key("OPC_SALIR", kit::cp1252("Volver al menú principal"));
    return w.bytes();
}

const kit::Table credits_table({
    {kPage, "base.bmp", [] { return bmp(page()); }},
    {kPage, "creditos.bmp", [] { return bmp(credits_picture()); }},
    {kPage, "xsalir.bmp", [] { return bmp(exit_image()); }},
    {kPage, "spanish.ini", texts},
});

}  // namespace
