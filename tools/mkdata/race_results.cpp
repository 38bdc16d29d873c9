// The results screens' archive "manager\resultad.dat": the race and the
// field-event results boards, their font, icons and the reaction bar, and
// the texts both screens read.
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

constexpr int kRows = 8, kRowY = 104, kRowStep = 36, kRowH = 25;
constexpr int kBoardX = 38, kBoardW = 578;

struct Column {
    int x, w;
    const char* heading;
};
constexpr Column kColumns[6] = {{45, 30, "POS."},    {82, 30, "CALLE"},   {130, 200, "ATLETA"},
                                {340, 55, "PAÍS"},   {435, 90, "TIEMPO"}, {522, 85, "REACCIÓN"}};

constexpr Column kFieldColumns[6] = {{45, 30, "N."},   {100, 200, "ATLETA"}, {310, 55, "PAÍS"},
                                     {378, 60, "1"},    {463, 60, "2"},       {548, 60, "3"}};

// A results board: title, headings, a band per place with a cell behind
// each column, and the two icons un-hovered where the page puts them.
Image24 results_board(const Column (&columns)[6], bool reaction_groove, int help_x, int help_y, int next_x,
                      int next_y) {
    const ms::Palette& p = ms::palette();
    Image24 img = ms::background(440);
    ms::text(img, 120, 12, 400, 44, "RESULTADOS", 30, p.gold);
    ms::plate(img, kBoardX - 6, 62, kBoardW + 12, kRowY + kRowStep * (kRows - 1) + kRowH + 10 - 62, p.plate_lit,
              p.plate);
    for (const Column& c : columns) ms::text(img, c.x - 8, 72, c.w + 16, 22, kit::cp1252(c.heading), 10, p.gold);
    for (int i = 0; i < kRows; ++i) {
        const int y = kRowY + kRowStep * i;
        img.fill_rect(kBoardX, y - 4, kBoardW, kRowH + 6, ms::lift(p.well));
        for (const Column& c : columns)
            img.fill_rect(c.x - 3, y - 2, c.w + 4, kRowH + 2, ms::lift(kit::mix(p.well, p.plate_lit, 70)));
        if (reaction_groove) img.fill_rect(523, y + 10, 82, 8, ms::lift(0x060A18));
    }
    ms::icon(img, help_x, help_y, ms::Icon::Help, false);
    ms::icon(img, next_x, next_y, ms::Icon::NextPage, false);
    return img;
}

Image24 race_board() { return results_board(kColumns, true, 365, 426, 578, 426); }
// The field events' board: three attempts instead of time and reaction.
Image24 field_board() { return results_board(kFieldColumns, false, 371, 423, 579, 423); }

// The reaction bar, shown from the left as far as the start's percentage:
// red at the left to green at the right, so a quick start is a long bar
// ending in green and a slow one a short red stub.
Image24 reaction_bar() {
    Image24 img(80, 6);
    for (int x = 0; x < 80; ++x) {
        const uint32_t c = kit::mix(0xE02020, 0x20E040, x * 255 / 79);
        for (int y = 0; y < 6; ++y) img.set(x, y, ms::lift(y == 0 ? kit::mix(c, 0xFFFFFF, 90) : c));
    }
    return img;
}

Bytes board_font() {
    kit::TrueType face("DejaVuSans-Bold.ttf", 16);
    kit::MarkerFontOptions opt;
    opt.padding = 3;  // the screen draws it with a spacing of -3
    return kit::font_bmp(face, k_font_table_b, opt);
}

Bytes results_texts() {
    kit::IniWriter w;
    w.section("GLOBAL")
        .key("OPC_POSICION", kit::cp1252("Puesto en la clasificación"))
        .key("OPC_CALLE", "Calle")
        .key("OPC_NOMBRE", "Nombre del atleta")
        .key("OPC_PAIS", kit::cp1252("País"))
        .key("OPC_TIEMPO", "Tiempo")
        .key("OPC_BARRA", "Reflejos en la salida")
        .key("OPC_PORCENTAJE", "Reflejos en la salida, en porcentaje")
        .key("OPC_DISTANCIA", "Marca del intento")
        .key("NULO", "NULO")
        .key("OPC_AYUDA", "Ayuda")
        .key("OPC_PSIGUIENTE", "Continuar");
    const char* const lines[] = {
        "Estos son los resultados de la prueba, del primero al último.",
        "Tu atleta aparece en verde.",
        "En las carreras de velocidad y de vallas y en las de natación se muestran los reflejos en la salida: cuanto "
        "más rápida, más alto el porcentaje y más larga la barra.",
        "En los concursos la clasificación es por el mejor intento de los tres; NULO es un intento no válido.",
        "Pulsa Intro o el icono de página siguiente para continuar.",
    };
    w.section("AYUDA").key("LINEAS", 5);
    for (int n = 0; n < 5; ++n) w.key("L" + std::to_string(n + 1), kit::cp1252(lines[n]));
    return w.bytes();
}

const char* const kArchive = "manager\\resultad.dat";

const kit::Table race_results_table({
    {kArchive, "veloci1.bmp", [] { return bmp(race_board()); }},
    {kArchive, "hf16mw.bmp", board_font},
    {kArchive, "ico1.bmp", [] { return bmp(ms::icon_image(ms::Icon::Help)); }},
    {kArchive, "ico5.bmp", [] { return bmp(ms::icon_image(ms::Icon::NextPage)); }},
    {kArchive, "barratr.bmp", [] { return bmp(reaction_bar()); }},
    {kArchive, "spanish.ini", results_texts},
    {kArchive, "resalto.bmp", [] { return bmp(field_board()); }},
    {kArchive, "ico1a.bmp", [] { return bmp(ms::icon_image(ms::Icon::Help)); }},
    {kArchive, "ico5a.bmp", [] { return bmp(ms::icon_image(ms::Icon::NextPage)); }},
});

}  // namespace
