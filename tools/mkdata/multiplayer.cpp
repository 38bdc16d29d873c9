// The network lobby page "manager\multip.dat": eight player rows (name and
// country code, the own row's arrows at their right), the sex control and
// the thirty event boxes as on the split-screen page, and the icons (the
// start icon is the host's).
#include "tools/kit/registry.h"
#include "tools/mkdata/two_player_art.h"

namespace {

using namespace two_player_art;

// Sizes both the plate and the row loop. With 8 rows the plate is 30 + 25 * 8 = 230 high and ends
// at y 348, just where the last row's field ends (153 + 25 * 7 + 20).
constexpr int kRows = 8;

// Paints the fixed part of the page, back to front: the background must come first because the
// later calls draw into the same image. Names and countries are left as empty fields.
Image24 lobby_page() {
    const ms::Palette& p = ms::palette();
    Image24 img = ms::background(430);
    title(img, "PARTIDA EN RED", "JUGADORES, PAÍSES Y PRUEBAS");
    ms::plate(img, 350, 118, 284, 30 + 25 * kRows, p.plate_lit, p.plate);
    ms::text(img, 365, 124, 133, 20, "JUGADOR", 13, p.gold, false);
    ms::text(img, 505, 124, 60, 20, kit::cp1252("PAÍS"), 13, p.gold);
    for (int i = 0; i < kRows; ++i) {
        // Rows start at 153, below the two column headings, and step by 25, so 20-pixel fields
        // leave a 5-pixel gap.
        const int y = 153 + 25 * i;
        field(img, 365, y, 133, 20);
        field(img, 513, y, 42, 20);
    }
    sex_control(img);
    boxes(img);
    icons(img, 370, 409, 461, 580, 426);
    return img;
}

// Builds the page's INI text. The GLOBAL keys are written before help_lines adds its lines.
Bytes lobby_texts() {
    kit::IniWriter w;
    w.section("GLOBAL")
        .key("OPC_AYUDA", "Ayuda")
        .key("OPC_OPCIONES", "Opciones")
        .key("OPC_SALIDA", kit::cp1252("Volver al menú principal"))
        .key("OPC_NOMBRE", "Pulsa en tu fila para escribir tu nombre")
        .key("OPC_PAIS", kit::cp1252("Las flechas cambian tu país"))
        .key("OPC_INTEGRANTES", kit::cp1252("Hombres o mujeres (lo elige el anfitrión)"))
        .key("OPC_PRESENTAR", kit::cp1252("El anfitrión marca las pruebas"))
        .key("OPC_PSIGUIENTE", "Empezar la partida en red");
    help_lines(w, {"Cada jugador de la red local tiene una fila con su nombre y su país.",
                   "Pulsa sobre tu nombre para cambiarlo y elige tu país con las flechas de tu fila.",
                   "El anfitrión (el primer ordenador) elige hombres o mujeres y marca las pruebas.",
                   "El anfitrión empieza la partida con el icono de página siguiente."});
    return w.bytes();
}

const char* const kLobby = "manager\\multip.dat";

// Each row pairs an archive and member name with a function that returns the bytes. lobby_texts
// already has that form, so it needs no lambda.
const kit::Table lobby_table({
    {kLobby, "base.bmp", [] { return bmp(lobby_page()); }},
    {kLobby, "ico1.bmp", [] { return bmp(ms::icon_image(ms::Icon::Help)); }},
    {kLobby, "ico2.bmp", [] { return bmp(ms::icon_image(ms::Icon::Options)); }},
    {kLobby, "ico3.bmp", [] { return bmp(ms::icon_image(ms::Icon::Exit)); }},
    {kLobby, "ico5.bmp", [] { return bmp(ms::icon_image(ms::Icon::NextPage)); }},
    {kLobby, "izqp.bmp", [] { return bmp(small_arrow_image(false)); }},
    {kLobby, "derp.bmp", [] { return bmp(small_arrow_image(true)); }},
    {kLobby, "v.bmp", [] { return bmp(tick_image()); }},
    {kLobby, "arialb.bmp", [] { return page_font(15); }},
    {kLobby, "swis11.bmp", [] { return page_font(11); }},
    {kLobby, "spanish.ini", lobby_texts},
});

}  // namespace
