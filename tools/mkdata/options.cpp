// The settings pages and the save/load page in the menu style of
// tools/kit/menu_style.h: the configuration page "manager\configu.dat", the
// options panel and the key page "manager\configp.dat", and the save/load
// panels "manager\grabar.dat".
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

Bytes bmp(const Image24& img) { return kit::write_bmp(img); }

// A page font in cream; `padding` keeps the letters apart at a negative spacing.
Bytes page_font(int pixels, int padding) {
    // The pixel size is fixed when the face is opened, so each size is a separate font picture.
    // The glyph table comes from the engine's own header, so a change to that table reaches these
    // fonts too.
    kit::TrueType face("DejaVuSans-Bold.ttf", pixels);
    kit::MarkerFontOptions opt;
    opt.colour = ms::palette().cream;
    opt.padding = padding;
    return kit::font_bmp(face, k_font_table_menu, opt);
}

// A small plate with a chevron pointing left or right: the lit look brighter
// with a gold rim.
void chevron(Image24& img, int x, int y, int w, int h, bool right, bool lit) {
    // Draws straight into a larger image at (x, y). The page painters use it for the normal look
    // and chevron_image for the lit one, so both looks share the same shape.
    const ms::Palette& p = ms::palette();
    ms::plate(img, x, y, w, h, lit ? p.plate_lit : p.plate, lit ? p.plate : p.well, lit);
    // The mask has its own coordinates from 0, and x and y are added only when the pixels are
    // copied.
    ms::Mask m(w, h);
    // The arrow scales with the height, not the width. At 34 by 18, s is 5.4, so a right arrow
    // runs from x 13.2 to its tip at 21.9, and from y 3.6 to 14.4. A much narrower plate would
    // need another factor to keep the tip inside.
    const double cx = w / 2.0, cy = h / 2.0, s = h * 0.3;
    if (right)
        m.polygon({{cx - s * 0.7, cy - s}, {cx + s * 0.9, cy}, {cx - s * 0.7, cy + s}});
    else
        m.polygon({{cx + s * 0.7, cy - s}, {cx - s * 0.9, cy}, {cx + s * 0.7, cy + s}});
    for (int yy = 0; yy < h; ++yy)
        for (int xx = 0; xx < w; ++xx)
            if (m.at(xx, yy)) img.set(x + xx, y + yy, ms::lift(lit ? p.gold_lit : p.gold));
}
// Gives the lit look as a picture of its own. Pass the same size constants as the page painter
// uses, or the lit arrow will differ in size from the normal one on the page.
Image24 chevron_image(int w, int h, bool right) {
    Image24 img = ms::cutout(w, h);
    chevron(img, 0, 0, w, h, right, true);
    return img;
}

// A dark text well.
void well(Image24& img, int x, int y, int w, int h) {
    img.fill_rect(x, y, w, h, ms::lift(ms::palette().well));
}

// A word on a button face of its own size, normal or lit.
Image24 word_button(int w, int h, const char* word, int pixels, bool lit) {
    // The word is converted to code page 1252 here, so callers pass it as written in the source.
    Image24 img(w, h);
    ms::answer_button(img, 0, 0, w, h, kit::cp1252(word), pixels, lit);
    return img;
}

// The volume bars' fill: a gold gradient from left to right.
Image24 volume_fill(int w, int h) {
    // The gradient divides by w - 1, so the width must be at least 2. At width 76, x 0 gives
    // weight 0 (gold_dark) and x 75 gives 75 * 255 / 75 = 255 (gold_lit).
    const ms::Palette& p = ms::palette();
    Image24 img(w, h);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) img.set(x, y, ms::lift(kit::mix(p.gold_dark, p.gold_lit, x * 255 / (w - 1))));
    return img;
}

// Starts the section AYUDA with the line count, then the lines as L1, L2 and so on. Four lines
// give LINEAS 4 and the keys L1 to L4. The count comes from the list, so adding a line needs no
// other change. Since this switches the section, keys for GLOBAL must be written before the call.
void help_lines(kit::IniWriter& w, std::initializer_list<const char*> lines) {
    w.section("AYUDA").key("LINEAS", static_cast<int>(lines.size()));
    int n = 1;
    for (const char* l : lines) w.key("L" + std::to_string(n++), kit::cp1252(l));
}

// Adds the setting values' words to whatever section is open, and returns the writer so that calls
// can be chained. It must run while GLOBAL is still the current section.
kit::IniWriter& words(kit::IniWriter& w) {
    return w.key("BAJO", "BAJO").key("MEDIO", "MEDIO").key("ALTO", "ALTO").key("SI", kit::cp1252("SÍ"))
        .key("NO", "NO").key("SILENCIO", "SILENCIO").key("ACTIVO", "ACTIVO");
}

// ---- the configuration page ---------------------------------------------------------------

constexpr int kConfigY[10] = {147, 168, 189, 210, 231, 302, 323, 344, 365, 386};
// Matched to kConfigY by index, so the two arrays must keep the same order and length. The first
// five rows lie on the upper plate (y 130 to 255) and the last five on the lower one (285 to 410),
// hence the jump from 231 to 302.
constexpr const char* kConfigCaptions[10] = {"RESOLUCIÓN",      "DETALLE",         "SONIDO",
                                             "VOLUMEN MÚSICA",  "VOLUMEN EFECTOS", "COMPLEJIDAD",
                                             "SOMBRAS ATLETAS", "SOMBRAS ESTADIO", "FIGURANTES",
                                             "MOBILIARIO"};
// Shared by the arrows painted into the page and their lit pictures in the table, which keeps the
// two the same size.
constexpr int kSmallW = 34, kSmallH = 18, kBigW = 34, kBigH = 34;

// Paints the fixed parts of the page: captions, empty wells and arrows in their normal look.
// Plates come before what lies on them, since later drawing covers earlier drawing.
Image24 configuration_page() {
    const ms::Palette& p = ms::palette();
    Image24 img = ms::background(440);
    ms::text(img, 120, 20, 400, 50, kit::cp1252("CONFIGURACIÓN"), 32, p.gold);
    ms::plate(img, 30, 130, 360, 125, p.plate_lit, p.plate);
    ms::plate(img, 30, 285, 360, 125, p.plate_lit, p.plate);
    for (int r = 0; r < 10; ++r) {
        const int y = kConfigY[r];
        ms::text(img, 36, y - 1, 186, 20, kit::cp1252(kConfigCaptions[r]), 11, p.cream);
        if (r == 0)
            well(img, 226, y + 1, 80, 12);
        else
            well(img, 229, y + 1, 76, 12);
        // The pair fits between the wells and the plate's right edge at 390: the left arrow covers
        // 309 to 343, and the right one starts at 346 and ends at 380.
        chevron(img, 309, y, kSmallW, kSmallH, false, false);
        chevron(img, 346, y, kSmallW, kSmallH, true, false);
    }
    // The protocol and control frames with their big arrows.
    ms::text(img, 400, 108, 140, 22, kit::cp1252("CONEXIÓN"), 14, p.gold);
    // The frame is 4 pixels larger each way than the 130 by 90 protocol picture, which leaves a
    // 2-pixel border when centred. The control frame below, 134 by 100, has the same margin around
    // its 130 by 96 picture. Change the frame and picture sizes together.
    ms::plate(img, 403, 131, 134, 94, p.well, p.well);
    chevron(img, 464, 228, kBigW, kBigH, false, false);
    chevron(img, 500, 228, kBigW, kBigH, true, false);
    ms::text(img, 400, 262, 140, 22, "CONTROL", 14, p.gold);
    ms::plate(img, 403, 282, 134, 100, p.well, p.well);
    chevron(img, 464, 388, kBigW, kBigH, false, false);
    chevron(img, 500, 388, kBigW, kBigH, true, false);
    ms::icon(img, 369, 427, ms::Icon::Help, false);
    ms::icon(img, 462, 427, ms::Icon::Exit, false);
    return img;
}

// A framed picture with a pictogram and its caption.
Image24 framed(int w, int h, const ms::Mask& m, const char* caption) {
    // Layers a plate, the pictogram and the caption. The mask is drawn by the caller, and its
    // height must leave the bottom 22 rows to the caption: 68 of 90 for the protocol pictures, 72
    // of 96 for the control ones.
    const ms::Palette& p = ms::palette();
    Image24 img(w, h);
    ms::plate(img, 0, 0, w, h, 0x1C3470, p.well);
    const Image24 pic = ms::pictogram(m, 2);
    // Pixels of value 0 are skipped so that the plate shows through around the pictogram. Copying
    // them as well would put a black box over the plate.
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x)
            if (pic.get(x, y)) img.set(x, y, pic.get(x, y));
    ms::text(img, 4, h - 22, w - 8, 20, kit::cp1252(caption), 12, p.cream);
    return img;
}

Image24 protocol_picture(bool tcp) {
    ms::Mask m(130, 68);
    // Two computers joined by a line; TCP/IP with a globe between them.
    for (int k = 0; k < 2; ++k) {
        // The computers stand at x 14 and 94. The first is 24 wide and so ends at 38, which is
        // where the joining line starts; it ends at 94, the left edge of the second.
        const int x = 14 + k * 80;
        m.rect(x, 18, 24, 18);
        // Cuts the screen out of the filled case and leaves a 3-pixel rim, so it has to follow the
        // case.
        m.rect(x + 3, 21, 18, 12, false);
        m.rect(x + 8, 36, 8, 5);
    }
    m.line(38, 28, 94, 28, 1.5);
    if (tcp) {
        // The globe is centred on x 66, halfway between the line's ends (38 and 94), and on the
        // line's own height. Its two cross lines reach 12 pixels each way, into the ring.
        m.ring(66, 28, 11, 13);
        m.line(66, 16, 66, 40, 1);
        m.line(54, 28, 78, 28, 1);
    }
    return framed(130, 90, m, tcp ? "TCP/IP" : "IPX");
}

Image24 control_picture(bool keyboard) {
    ms::Mask m(130, 72);
    if (keyboard) {
        m.rect(15, 22, 100, 34);
        // The keys are cut out of the solid body, which must be drawn first. A step of 11 by 10
        // with keys of 8 by 7 leaves 3-pixel ridges between them.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 9; ++c) m.rect(19 + c * 11, 26 + r * 10, 8, 7, false);
    } else {
        // The order shapes the mouse. The large disc covers y 20 to 60, the cleared rectangle
        // removes its upper half, and the smaller disc then forms a narrower top. The button split
        // is cut after that, or the disc would fill it again, and the cable is added last.
        m.disc(65, 40, 20);
        m.rect(45, 20, 40, 20, false);
        m.disc(65, 32, 16);
        m.line(65, 18, 65, 36, 1.2, false);
        m.line(65, 16, 80, 4, 1.5);
    }
    return framed(130, 96, m, keyboard ? "TECLADO" : "RATÓN");
}

Bytes configuration_texts() {
    kit::IniWriter w;
    w.section("GLOBAL")
        .key("OPC_AYUDA", "Ayuda")
        .key("OPC_SALIDA", kit::cp1252("Volver al menú principal"))
        .key("OPC_RESOLUCION", "Modo de pantalla")
        .key("OPC_NDETALLE", "Nivel de detalle")
        .key("OPC_SONIDO", "Sonido activo o silencio")
        .key("OPC_VMUSICA", kit::cp1252("Volumen de la música"))
        .key("OPC_VSONIDO", "Volumen de los efectos")
        .key("OPC_COMPLEX", "Complejidad de los modelos")
        .key("OPC_SOMATLE", "Sombras de los atletas")
        .key("OPC_SOMESTA", "Sombras del estadio")
        .key("OPC_FIGURANTES", "Figurantes")
        .key("OPC_MOBILIAR", "Mobiliario del estadio")
        .key("OPC_CONEXION", "Protocolo de red")
        .key("OPC_CONTROL", kit::cp1252("Control con ratón o teclado"));
    // These words belong to GLOBAL, so they go in before help_lines opens AYUDA.
    words(w);
    help_lines(w, {"Con las flechas cambias cada ajuste; el cambio vale desde la siguiente prueba.",
                   "El detalle fija de una vez la complejidad, las sombras, los figurantes y el mobiliario.",
                   "El modo de pantalla cambia al volver a empezar el juego.",
                   "Los ajustes se guardan al salir de esta página."});
    return w.bytes();
}

// ---- the options panel and the key page -------------------------------------------------------

constexpr int kPanelX = 134, kPanelY = 77, kPanelW = 352, kPanelH = 306;
// Row positions in page coordinates, matched by index to the captions below. The painter subtracts
// kPanelX and kPanelY, as the panel is a picture of its own: the first row, 158, lands at 158 - 77
// = 81.
constexpr int kOptionsY[6] = {158, 181, 204, 227, 250, 273};
constexpr const char* kOptionsCaptions[6] = {"SONIDO", "VOLUMEN MÚSICA", "VOLUMEN EFECTOS",
                                             "CORTINAS", "DETALLE", "PARTICIPANTES"};
constexpr int kOptArrowW = 34, kOptArrowH = 20;

// One place for the button's size and caption, used for the normal button on the panel and for the
// lit picture, so the two stay alike.
void redefine_button(Image24& img, int x, int y, bool lit) {
    ms::answer_button(img, x, y, 180, 26, "REDEFINIR TECLAS", 12, lit);
}

Image24 options_panel() {
    const ms::Palette& p = ms::palette();
    Image24 img = ms::panel(kPanelW, kPanelH);
    ms::text(img, 20, 14, kPanelW - 40, 40, "OPCIONES", 26, p.gold);
    for (int r = 0; r < 6; ++r) {
        const int y = kOptionsY[r] - kPanelY;
        ms::text(img, 12, y - 1, 160, 20, kit::cp1252(kOptionsCaptions[r]), 11, p.cream);
        // In panel coordinates the well covers x 173 to 253, and the arrows 261 to 295 and 297 to
        // 331, all inside the width of 352.
        well(img, 307 - kPanelX, y + 2, 80, 14);
        chevron(img, 395 - kPanelX, y, kOptArrowW, kOptArrowH, false, false);
        chevron(img, 431 - kPanelX, y, kOptArrowW, kOptArrowH, true, false);
    }
    redefine_button(img, 255 - kPanelX, 302 - kPanelY, false);
    ms::icon(img, 442 - kPanelX, 347 - kPanelY, ms::Icon::Exit, false);
    return img;
}

// The image has exactly the 180 by 26 size that redefine_button draws; change both together.
Image24 redefine_lit() {
    Image24 img(180, 26);
    redefine_button(img, 0, 0, true);
    return img;
}

// The two wells have the same colour and overlap between y 65 and 71, so they form one dark area
// from y 15 to 93.
Image24 key_panel() {
    const ms::Palette& p = ms::palette();
    Image24 img = ms::panel(272, 117);
    well(img, 10, 15, 252, 56);
    well(img, 10, 65, 252, 28);
    (void)p;
    return img;
}

Bytes options_texts() {
    kit::IniWriter w;
    w.section("GLOBAL")
        .key("OPC_SALIDA", "Volver")
        .key("OPC_CARGAR", "Cargar una partida")
        .key("OPC_SALVAR", "Grabar la partida")
        .key("OPC_SONIDO", "Sonido activo o silencio")
        .key("OPC_VMUSICA", kit::cp1252("Volumen de la música"))
        .key("OPC_VSONIDO", "Volumen de los efectos")
        .key("OPC_CORTINAS", "Cortinas entre las páginas")
        .key("OPC_NDETALLE", "Nivel de detalle")
        .key("OPC_PARTICIP", "Participantes por prueba");
    // No help lines follow here, so GLOBAL is the only section of this text.
    words(w);
    return w.bytes();
}

// ---- the save/load page ---------------------------------------------------------------------

constexpr int kSaveX = 172, kSaveY = 88, kSaveW = 290, kSaveH = 294;
// Tops of the eight slots in page coordinates. They are listed rather than computed because the
// step is not even: 24 pixels, but 23 between the fourth and the fifth.
constexpr int kSlotY[8] = {152, 176, 200, 224, 247, 271, 295, 319};

// Paints both the load and the save panel, which differ only in the title and the first button's
// word. The title is converted to code page 1252 here, but the action goes through as given.
Image24 save_panel(const char* title, const char* action) {
    const ms::Palette& p = ms::palette();
    Image24 img = ms::panel(kSaveW, kSaveH);
    ms::text(img, 14, 14, kSaveW - 28, 40, kit::cp1252(title), 20, p.gold);
    for (int n = 0; n < 8; ++n) {
        const int y = kSlotY[n] - kSaveY;
        // Slots are numbered from 1 on the panel while the loop counts from 0, in step with the
        // names slot1.bmp to slot8.bmp.
        ms::text(img, 40, y, 60, 20, std::to_string(n + 1), 13, p.cream);
        well(img, 277 - kSaveX, y, 136, 19);
    }
    // Both buttons are 80 by 24 with 12-pixel text, the same values as the lit word buttons in the
    // table. Change them in both places.
    ms::answer_button(img, 231 - kSaveX, 345 - kSaveY, 80, 24, action, 12, false);
    ms::answer_button(img, 319 - kSaveX, 345 - kSaveY, 80, 24, "SALIR", 12, false);
    return img;
}

Image24 slot_bar() {
    const ms::Palette& p = ms::palette();
    Image24 img(206, 20);
    // The blend weight grows by 12 a row and reaches 19 * 12 = 228, so it stays under 255 and the
    // bottom row is not quite gold_dark. A taller bar needs a smaller step: from 22 rows on, the
    // weight would pass 255. The frame is drawn afterwards, or the gradient would cover it.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 206; ++x) img.set(x, y, ms::lift(kit::mix(p.plate_lit, p.gold_dark, y * 12)));
    ms::frame(img, 0, 0, 206, 20, true);
    return img;
}

Bytes save_texts() {
    kit::IniWriter w;
    w.section("GLOBAL")
        .key("OPC_CARGAR", "Cargar la partida elegida")
        .key("OPC_GRABAR", "Grabar en la casilla elegida")
        .key("OPC_SALIR", "Volver a las opciones");
    return w.bytes();
}

const char* const kConfig = "manager\\configu.dat";
const char* const kOptions = "manager\\configp.dat";
const char* const kSave = "manager\\grabar.dat";

// The same member name may stand under two archives with different content: izqg.bmp is 34 by 34
// in kConfig but 34 by 20 in kOptions. The arrow and word sizes here must follow those used by the
// page painters.
const kit::Table options_table({
    {kConfig, "base.bmp", [] { return bmp(configuration_page()); }},
    {kConfig, "ico1.bmp", [] { return bmp(ms::icon_image(ms::Icon::Help)); }},
    {kConfig, "ico3.bmp", [] { return bmp(ms::icon_image(ms::Icon::Exit)); }},
    {kConfig, "izqp.bmp", [] { return bmp(chevron_image(kSmallW, kSmallH, false)); }},
    {kConfig, "derp.bmp", [] { return bmp(chevron_image(kSmallW, kSmallH, true)); }},
    {kConfig, "izqg.bmp", [] { return bmp(chevron_image(kBigW, kBigH, false)); }},
    {kConfig, "derg.bmp", [] { return bmp(chevron_image(kBigW, kBigH, true)); }},
    {kConfig, "ipx.bmp", [] { return bmp(protocol_picture(false)); }},
    {kConfig, "tcp.bmp", [] { return bmp(protocol_picture(true)); }},
    {kConfig, "raton.bmp", [] { return bmp(control_picture(false)); }},
    {kConfig, "teclado.bmp", [] { return bmp(control_picture(true)); }},
    {kConfig, "barra.bmp", [] { return bmp(volume_fill(76, 8)); }},
    {kConfig, "swis11.bmp", [] { return page_font(11, 1); }},
    {kConfig, "spanish.ini", configuration_texts},
    {kOptions, "base.bmp", [] { return bmp(options_panel()); }},
    {kOptions, "ico3.bmp", [] { return bmp(ms::icon_image(ms::Icon::Exit)); }},
    {kOptions, "izqg.bmp", [] { return bmp(chevron_image(kOptArrowW, kOptArrowH, false)); }},
    {kOptions, "derg.bmp", [] { return bmp(chevron_image(kOptArrowW, kOptArrowH, true)); }},
    {kOptions, "redefine.bmp", [] { return bmp(redefine_lit()); }},
    {kOptions, "cargar.bmp", [] { return bmp(word_button(170, 22, "CARGAR PARTIDA", 12, false)); }},
    {kOptions, "salvar.bmp", [] { return bmp(word_button(170, 22, "GRABAR PARTIDA", 12, false)); }},
    {kOptions, "barra.bmp", [] { return bmp(volume_fill(90, 8)); }},
    {kOptions, "swis11.bmp", [] { return page_font(11, 1); }},
    {kOptions, "baset.bmp", [] { return bmp(key_panel()); }},
    {kOptions, "swis9.bmp", [] { return page_font(9, 0); }},
    {kOptions, "spanish.ini", options_texts},
    {kSave, "cargarg.bmp", [] { return bmp(save_panel("CARGAR PARTIDA", "CARGAR")); }},
    {kSave, "grabarg.bmp", [] { return bmp(save_panel("GRABAR PARTIDA", "GRABAR")); }},
    {kSave, "cargar.bmp", [] { return bmp(word_button(80, 24, "CARGAR", 12, true)); }},
    {kSave, "grabar.bmp", [] { return bmp(word_button(80, 24, "GRABAR", 12, true)); }},
    {kSave, "salir.bmp", [] { return bmp(word_button(80, 24, "SALIR", 12, true)); }},
    {kSave, "swis9.bmp", [] { return page_font(9, 0); }},
    {kSave, "spanish.ini", save_texts},
});

// Adds the eight slot members in a loop instead of eight table rows. They all use the same
// picture, and only the number in the name differs.
struct SlotRows {
    SlotRows() {
        for (int n = 1; n <= 8; ++n) kit::add_row({kSave, "slot" + std::to_string(n) + ".bmp", [] { return bmp(slot_bar()); }});
    }
};
// Exists for its constructor, which adds the rows during static initialisation. Nothing else
// refers to it, but without it slot1.bmp to slot8.bmp would not be registered.
const SlotRows slot_rows;

}  // namespace
