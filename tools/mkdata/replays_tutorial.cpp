// The replay browser "manager\repetic.dat" and the tutorial page
// "manager\tutorial.dat" in the menu style of tools/kit/menu_style.h.
#include <string>

#include "frontend/tutorial.h"
#include "tools/kit/bmp_writer.h"
#include "tools/kit/ini_writer.h"
#include "tools/kit/menu_style.h"
#include "tools/kit/registry.h"

namespace {

namespace ms = kit::menu_style;
using kit::Bytes;
using kit::Image24;

Bytes bmp(const Image24& img) { return kit::write_bmp(img); }

// Opens the AYUDA section itself, so callers write their other keys first; a key added afterwards
// would land among the help lines. LINEAS holds the count and the lines are numbered from 1: two
// lines give LINEAS 2, L1 and L2.
void help_lines(kit::IniWriter& w, std::initializer_list<const char*> lines) {
    w.section("AYUDA").key("LINEAS", static_cast<int>(lines.size()));
    int n = 1;
    for (const char* l : lines) w.key("L" + std::to_string(n++), kit::cp1252(l));
}

// ---- the replay browser ----------------------------------------------------------------------

constexpr int kIconSize = 34;

// The browser's own icons: a bin, arrows up and down, on a round plate.
enum class Tool { Bin, Up, Down };
// Works from two masks, the round plate and the symbol, and colours each pixel by the first that
// applies: symbol, then rim, then the plate's shading. The lit flag changes colours only, so both
// looks cover the same pixels.
void tool_icon(Image24& img, int x, int y, Tool t, bool lit) {
    const ms::Palette& p = ms::palette();
    ms::Mask plate(kIconSize, kIconSize);
    plate.disc(16.5, 16.5, 16);
    ms::Mask sym(kIconSize, kIconSize);
    switch (t) {
    case Tool::Bin:
        sym.rect(11, 12, 12, 13);
        // The slots are cleared out of the bin's body, so they have to come after it: the body
        // spans x 11 to 22, the slots 13 to 14 and 19 to 20.
        sym.rect(13, 14, 2, 9, false);
        sym.rect(19, 14, 2, 9, false);
        sym.rect(9, 9, 16, 2);
        sym.rect(14, 7, 6, 2);
        break;
    case Tool::Up: sym.polygon({{17, 7}, {27, 20}, {20, 20}, {20, 27}, {14, 27}, {14, 20}, {7, 20}}); break;
    // The up arrow mirrored about the middle, each y becoming 34 - y: the tip at 7 moves to 27.
    case Tool::Down: sym.polygon({{17, 27}, {27, 14}, {20, 14}, {20, 7}, {14, 7}, {14, 14}, {7, 14}}); break;
    }
    for (int yy = 0; yy < kIconSize; ++yy)
        for (int xx = 0; xx < kIconSize; ++xx) {
            // Pixels off the disc are left as they are, so the page or the cut-out ground shows at
            // the corners.
            if (!plate.at(xx, yy)) continue;
            // The weight of the dark gold grows down the plate, from 0 in the top row to 99 in row
            // 33.
            uint32_t c = kit::mix(lit ? p.plate_lit : p.plate, p.gold_dark, yy * 3);
            if (sym.at(xx, yy)) c = lit ? p.gold_lit : p.cream;
            else if (!plate.at(xx - 1, yy) || !plate.at(xx + 1, yy) || !plate.at(xx, yy - 1) || !plate.at(xx, yy + 1))
                c = lit ? p.gold_lit : p.gold;
            img.set(x + xx, y + yy, ms::lift(c));
        }
}
// The lit look alone on a cut-out ground; the unlit look is painted into the page by replays_page.
Image24 tool_image(Tool t) {
    Image24 img = ms::cutout(kIconSize, kIconSize);
    tool_icon(img, 0, 0, t, true);
    return img;
}

// The whole page with its icons unlit; their lit looks are separate members of the same archive.
Image24 replays_page() {
    const ms::Palette& p = ms::palette();
    Image24 img = ms::background(440);
    ms::text(img, 120, 20, 400, 50, "REPETICIONES", 32, p.gold);
    ms::plate(img, 54, 128, 572, 290, p.plate_lit, p.plate);
    ms::text(img, 64, 136, 250, 22, "FICHERO", 14, p.gold);
    ms::text(img, 364, 136, 250, 22, kit::cp1252("DESCRIPCIÓN"), 14, p.gold);
    // Twelve rows 21 apart and 19 high, in two columns: the last starts at 162 + 231 = 393 and
    // ends at 411, inside the plate, which reaches 417. The help text in replays_texts also speaks
    // of twelve.
    for (int r = 0; r < 12; ++r) {
        img.fill_rect(64, 162 + 21 * r, 250, 19, ms::lift(p.well));
        img.fill_rect(364, 162 + 21 * r, 250, 19, ms::lift(p.well));
    }
    tool_icon(img, 149, 424, Tool::Up, false);
    tool_icon(img, 191, 424, Tool::Down, false);
    tool_icon(img, 232, 424, Tool::Bin, false);
    ms::icon(img, 369, 424, ms::Icon::Help, false);
    ms::icon(img, 408, 424, ms::Icon::Options, false);
    ms::icon(img, 461, 424, ms::Icon::Exit, false);
    ms::icon(img, 544, 424, ms::Icon::PreviousPage, false);
    ms::icon(img, 578, 424, ms::Icon::NextPage, false);
    return img;
}

// The row icons stand 34 apart: the lit looks are cut to that.
Image24 small_icon(ms::Icon kind) {
    const Image24 full = ms::icon_image(kind);
    Image24 img = ms::cutout(kIconSize, kIconSize);
    // Picks the nearest source pixel and never blends, so no mixed colours arise along the cut-out
    // edge. The integer division stays inside the source: at a width of 68, x = 33 reads column
    // 66.
    for (int y = 0; y < kIconSize; ++y)
        for (int x = 0; x < kIconSize; ++x) img.set(x, y, full.get(x * full.width / kIconSize, y * full.height / kIconSize));
    return img;
}

Bytes replays_texts() {
    kit::IniWriter w;
    w.section("GLOBAL")
        .key("OPC_AYUDA", "Ayuda")
        .key("OPC_OPCIONES", "Opciones")
        .key("OPC_SALIDA", kit::cp1252("Volver al menú principal"))
        .key("OPC_PANTERIOR", kit::cp1252("Volver al menú principal"))
        .key("OPC_PSIGUIENTE", kit::cp1252("Ver la repetición elegida"))
        .key("OPC_BORRAR", kit::cp1252("Borrar la repetición elegida"))
        .key("OPC_ARRIBA", kit::cp1252("Página anterior de la lista"))
        .key("OPC_ABAJO", kit::cp1252("Página siguiente de la lista"))
        .key("OPC_TEXTN", "Fichero de la repeticion")
        .key("OPC_TEXTR", "Prueba, atleta y marca");
    help_lines(w, {"Aquí están las repeticiones que has grabado en las pruebas.",
                   "Pulsa sobre una fila para elegirla; el icono de página siguiente la muestra.",
                   "La papelera borra la repetición elegida; las siguientes se renumeran.",
                   "Las flechas pasan de doce en doce."});
    return w.bytes();
}

// ---- the tutorial page -------------------------------------------------------------------

struct TutorialLook {
    // The plate's size only; its place comes from the entry of tutorial_pictures with the same
    // index.
    int w, h;
    const char* caption;
};
// Matched to tutorial_pictures by position, so both must keep the same order. An entry left out
// would still compile, but with a zero size and a null caption, which cannot become a string.
const TutorialLook kLooks[TUTORIAL_PICTURES] = {
    {120, 64, "LANZAMIENTOS"}, {140, 44, "SALTOS LONGITUD"}, {140, 44, "SALTOS ALTURA"},
    {118, 40, "FONDO"},         {150, 90, "VELOCIDAD"},       {150, 38, "RELEVOS"},
    {130, 90, "HALTEROFILIA"},  {120, 56, "NATACIÓN"},
    {140, 70, "TIRO"},          {140, 70, "PLATO"},
};

// A family's marker on the stadium: a plate with its caption, lit or not.
void family(Image24& img, int x, int y, int w, int h, const std::string& caption, bool lit) {
    const ms::Palette& p = ms::palette();
    ms::plate(img, x, y, w, h, lit ? p.plate_lit : kit::mix(p.plate, p.well, 120), lit ? p.plate : p.well, lit);
    // Plates taller than 50 get the larger lettering: 64 high takes 14, 44 high takes 11.
    ms::text(img, x + 2, y + 2, w - 4, h - 4, caption, h > 50 ? 14 : 11, lit ? p.gold_lit : p.cream);
}

// Paints back to front: background, title, track and field, then the family plates over them and
// the icons below.
Image24 tutorial_page() {
    const ms::Palette& p = ms::palette();
    Image24 img = ms::background(460);
    ms::text(img, 220, 14, 200, 44, "TUTORIAL", 30, p.gold);
    // The stadium from above: the track's oval round the field.
    ms::Mask track(640, 480);
    track.ring(320, 270, 120, 200);
    for (int y = 0; y < 427; ++y)
        for (int x = 0; x < 640; ++x) {
            // Dividing x by 1.6 turns the circle test into an ellipse centred on (320, 265), its
            // outer edge 240 across and 150 down from the centre. At y 265, x = 540 gives 137.5,
            // which is track; x = 480 gives 100, which is field; x = 600 gives 175 and keeps the
            // background.
            const double dx = (x - 320) / 1.6, dy = y - 265;
            const double d = dx * dx + dy * dy;
            if (d < 150.0 * 150.0 && d > 110.0 * 110.0) img.set(x, y, ms::lift(p.track));
            else if (d <= 110.0 * 110.0) img.set(x, y, ms::lift(0x2E7A36));
        }
    for (int i = 0; i < TUTORIAL_PICTURES; ++i) {
        const tutorial_picture& t = tutorial_pictures[i];
        family(img, t.x, t.y, kLooks[i].w, kLooks[i].h, kit::cp1252(kLooks[i].caption), false);
    }
    ms::icon(img, 371, 427, ms::Icon::Help, false);
    ms::icon(img, 409, 427, ms::Icon::Options, false);
    ms::icon(img, 461, 427, ms::Icon::Exit, false);
    return img;
}

// Same size and caption as the unlit plate in tutorial_page, drawn from the corner, so laid at the
// family's place it covers that plate exactly.
Image24 tutorial_lit(int i) {
    Image24 img(kLooks[i].w, kLooks[i].h);
    family(img, 0, 0, kLooks[i].w, kLooks[i].h, kit::cp1252(kLooks[i].caption), true);
    return img;
}

Bytes tutorial_texts() {
    kit::IniWriter w;
    w.section("GLOBAL")
        .key("OPC_AYUDA", "Ayuda")
        .key("OPC_OPCIONES", "Opciones")
        .key("OPC_SALIDA", kit::cp1252("Volver al menú principal"))
        .key("OPC_LANZAR", "Lanzamientos: disco")
        .key("OPC_LONGITUD", "Saltos de longitud: triple salto")
        .key("OPC_ALTURA", "Saltos de altura")
        .key("OPC_FONDO", "Pruebas de fondo: 800 m")
        .key("OPC_VELOZ", "Velocidad: 200 m")
        .key("OPC_RELEVOS", "Relevos: 4 x 100 m");
    help_lines(w, {"Pulsa sobre una familia de pruebas para practicarla con sus explicaciones.",
                   "Al terminar la prueba vuelves a esta página."});
    return w.bytes();
}

const char* const kReplays = "manager\\repetic.dat";
const char* const kTutorial = "manager\\tutorial.dat";

// Each row pairs a member's name with the function that makes its bytes. The browser's ico1 to
// ico5 follow the page's icons from left to right.
const kit::Table replays_tutorial_table({
    {kReplays, "replays.bmp", [] { return bmp(replays_page()); }},
    {kReplays, "ico1.bmp", [] { return bmp(small_icon(ms::Icon::Help)); }},
    {kReplays, "ico2.bmp", [] { return bmp(small_icon(ms::Icon::Options)); }},
    {kReplays, "ico3.bmp", [] { return bmp(small_icon(ms::Icon::Exit)); }},
    {kReplays, "ico4.bmp", [] { return bmp(small_icon(ms::Icon::PreviousPage)); }},
    {kReplays, "ico5.bmp", [] { return bmp(small_icon(ms::Icon::NextPage)); }},
    {kReplays, "borra.bmp", [] { return bmp(tool_image(Tool::Bin)); }},
    {kReplays, "arriba.bmp", [] { return bmp(tool_image(Tool::Up)); }},
    {kReplays, "abajo.bmp", [] { return bmp(tool_image(Tool::Down)); }},
    {kReplays, "spanish.ini", replays_texts},
    {kTutorial, "base.bmp", [] { return bmp(tutorial_page()); }},
    {kTutorial, "ico1.bmp", [] { return bmp(ms::icon_image(ms::Icon::Help)); }},
    {kTutorial, "ico2.bmp", [] { return bmp(ms::icon_image(ms::Icon::Options)); }},
    {kTutorial, "ico3.bmp", [] { return bmp(ms::icon_image(ms::Icon::Exit)); }},
    {kTutorial, "spanish.ini", tutorial_texts},
});

// These members take their names from tutorial_pictures, so they are added in a loop instead of
// being listed in the table.
struct TutorialRows {
    TutorialRows() {
        // The index is captured by value because the maker can be called after the loop has ended.
        for (int i = 0; i < TUTORIAL_PICTURES; ++i)
            kit::add_row({kTutorial, tutorial_pictures[i].file, [i] { return bmp(tutorial_lit(i)); }});
    }
};
// Exists for its constructor, which adds the rows during static initialisation.
const TutorialRows tutorial_rows;

}  // namespace
