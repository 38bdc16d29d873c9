// The members the start-up opens before the first screen: the global
// archives "data.dat", "sonidos\varios.dat", "language.dat", the menu base
// archives, and the default "setup.ini".
#include <cmath>
#include <cstdio>
#include <string>

#include "tools/kit/bmp_writer.h"
#include "tools/kit/font_writer.h"
#include "tools/kit/ini_writer.h"
#include "tools/kit/registry.h"
#include "tools/kit/sound_maker.h"
#include "tools/mkdata/event_names.h"

namespace {

using kit::Bytes;
using kit::IniWriter;

// ---- data.dat -------------------------------------------------------------

Bytes make_lod_ini() {
    IniWriter w;
    // SOMBRAS is also written as 1 by make_setup_ini; the two are separate literals, so changing
    // one leaves the other as it is.
    w.section("DETALLE").key("NIVEL", 0).key("SOMBRAS", 1);
    return w.bytes();
}

// 16 levels of 65,536 pixels: entry [k][p] is pixel p with each channel
// scaled by k/15 (rounded; two entries whose levels sum to 15 never carry
// into the next channel).
Bytes make_blend_table(bool is555) {
    Bytes out;
    // The exact final size, 2,097,152 bytes: two for each entry, so the vector does not regrow
    // while it is filled.
    out.reserve(16 * 65536 * 2);
    // The level is the outer loop, so level k starts at byte k * 131072 and pixel p lies 2 * p
    // bytes further on.
    for (int k = 0; k < 16; ++k) {
        // The counter must be wider than 16 bits: a uint16_t would wrap from 65535 to 0 and the
        // loop would not end.
        for (uint32_t p = 0; p < 65536; ++p) {
            uint32_t r, g, b;
            if (is555) {
                // Bit 15 is dropped here, so in the 555 table p and p + 0x8000 give the same
                // entry.
                r = (p >> 10) & 31, g = (p >> 5) & 31, b = p & 31;
            } else {
                r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
            }
            // Rounds c * k / 15 to nearest in integers. For c = 31, level 7 gives 449 / 30 = 14
            // and level 8 gives 511 / 30 = 17, which add up to 31 again. An exact half cannot
            // occur because 15 is odd, and that keeps such pairs from exceeding c. Level 0 gives 0
            // and level 15 gives c unchanged.
            auto scale = [k](uint32_t c) { return (2 * c * k + 15) / 30; };
            r = scale(r), g = scale(g), b = scale(b);
            // No masking is needed, since a scaled channel is at most its old value and still fits
            // its field. In 565, white (0xFFFF) becomes 0x73AE at level 7 and 0x8C51 at level 8,
            // which sum to 0xFFFF.
            uint32_t v = is555 ? (r << 10 | g << 5 | b) : (r << 11 | g << 5 | b);
            kit::put16(out, v);
        }
    }
    return out;
}

// Holds pointers to string literals only, so entries own nothing and stay valid for the whole run.
struct EventTexts {
    const char* section;
    const char* title;  // UTF-8 here, Windows-1252 in the file
};

// Sections of the language texts: the attempt events and the races.
const EventTexts kEventTexts[] = {
    {"LONGJUMP", "SALTO DE LONGITUD"},
    {"TRIPLEJUMP", "TRIPLE SALTO"},
    {"ALTURA", "SALTO DE ALTURA"},
    {"PERTIGA", "SALTO CON PÉRTIGA"},
    {"PESO", "LANZAMIENTO DE PESO"},
    {"JABALINA", "LANZAMIENTO DE JABALINA"},
    {"DISCO", "LANZAMIENTO DE DISCO"},
    {"MARTILLO", "LANZAMIENTO DE MARTILLO"},
    {"HALTEROFILIA", "HALTEROFILIA"},
    {"TIROARCO", "TIRO CON ARCO"},
    {"TIROPLATO", "TIRO AL PLATO"},
    {"TIROPRECISION", "TIRO DE PRECISIÓN"},
    {"100M", "100 METROS LISOS"},
    {"200M", "200 METROS LISOS"},
    {"400M", "400 METROS LISOS"},
    {"110V", "110 METROS VALLAS"},
    {"100V", "100 METROS VALLAS"},
    {"400MV", "400 METROS VALLAS"},
    {"800M", "800 METROS"},
    {"1500M", "1500 METROS"},
    {"3000MO", "3000 METROS OBSTÁCULOS"},
    {"3000M", "3000 METROS"},
    {"5000M", "5000 METROS"},
    {"REL100M", "RELEVOS 4X100 METROS"},
    {"REL400M", "RELEVOS 4X400 METROS"},
    {"50ML", "50 METROS LIBRES"},
    {"100ML", "100 METROS LIBRES"},
    {"50ME", "50 METROS ESPALDA"},
    {"100ME", "100 METROS ESPALDA"},
    {"50MB", "50 METROS BRAZA"},
    {"100MB", "100 METROS BRAZA"},
    {"50MM", "50 METROS MARIPOSA"},
    {"100MM", "100 METROS MARIPOSA"},
};

Bytes make_language_texts() {
    IniWriter w;
    for (const EventTexts& e : kEventTexts) {
        // Only the title needs converting: É is two bytes in UTF-8 but one in Windows-1252. NULO
        // and INTENTO are plain ASCII, the same in both, and are repeated in every section, races
        // included.
        w.section(e.section).key("TITULO", kit::cp1252(e.title)).key("FALTA", "NULO").key("INTENTO", "INTENTO");
    }
    return w.bytes();
}

// ---- manager\base.dat ---------------------------------------------------------

Bytes make_event_names() {
    IniWriter w;
    w.section("GLOBAL");
    // Keys count from 1 while the array counts from 0, so kEventNames[0] is written as PRUEBA1.
    for (int i = 0; i < mkdata::kEventNameCount; ++i)
        w.key("PRUEBA" + std::to_string(i + 1), kit::cp1252(mkdata::kEventNames[i]));
    return w.bytes();
}

// Strength, speed, jump and endurance of the ten teams on 0..100, after the
// countries' statistics (the team menu shows them as bars).
Bytes make_country_bonus() {
    // One row for each team; the columns must stay in the order the keys are written below:
    // FUERZA, VELOCIDAD, SALTO, RESISTENCIA.
    static const int bonus[10][4] = {
        {72, 74, 70, 70}, {86, 72, 66, 64}, {66, 84, 76, 62}, {70, 85, 90, 60}, {82, 95, 84, 66},
        {68, 76, 72, 71}, {70, 72, 68, 80}, {58, 70, 56, 95}, {75, 73, 70, 68}, {62, 68, 64, 82},
    };
    IniWriter w;
    for (int c = 0; c < 10; ++c) {
        // Sections count from 0, PAIS0 to PAIS9, unlike the PRUEBA keys. The row's position is the
        // team's number, so reordering rows gives teams each other's values.
        w.section("PAIS" + std::to_string(c))
            .key("FUERZA", bonus[c][0])
            .key("VELOCIDAD", bonus[c][1])
            .key("SALTO", bonus[c][2])
            .key("RESISTENCIA", bonus[c][3]);
    }
    return w.bytes();
}

// ---- setup.ini --------------------------------------------------------------

// DirectInput scan codes.
enum : int { kA = 0x1E, kD = 0x20, kF = 0x21, kG = 0x22, kW = 0x11, kK = 0x25, kL = 0x26,
             // The arrow keys carry the extended bit 0x80: up is 0xC8, while 0x48 is the 8 on the
             // numeric pad.
             kUp = 0xC8, kLeft = 0xCB, kRight = 0xCD };

Bytes make_setup_ini() {
    IniWriter w;
    w.section("GLOBAL")
        .key("DETALLE", 2)
        .key("MUSICA", 1)
        .key("SONIDO", 1)
        .key("LOD", 0)
        .key("SOMBRAS", 1)
        .key("SESTADIO", 1)
        .key("FIGURANTES", 1)
        .key("MOBILIARION", 1)
        .key("VOLUMEN", 75)
        .key("VMUSICA", 75)
        .key("CONEXION", 1)
        .key("CONTROL", 0)
        .key("CORTINAS", 1)
        .key("VISIONADO", 0)
        .key("SILENCIO", 0)
        .key("SHADLVL", 2500.0)
        .key("LEVEL1", 1500.0)
        .key("LEVEL2", 3000.0)
        .key("LEVEL3", 6000.0);
    // Right, left, action 1, action 2, action 3.
    const int one[5] = {kRight, kLeft, kK, kL, kUp};
    // Must keep the same order as the first player's array, because the index becomes the digit in
    // the key name.
    const int two[5] = {kD, kA, kF, kG, kW};
    // Codes go out as numbers: PONE0 is kRight, 0xCD or 205, and PTWO0 below is kD, 0x20 or 32.
    for (int i = 0; i < 5; ++i) w.key("PONE" + std::to_string(i), one[i]);
    for (int i = 0; i < 5; ++i) w.key("PTWO" + std::to_string(i), two[i]);
    return w.bytes();
}

// ---- language.dat: pictures that carry words ---------------------------------

struct LoadingPicture {
    const char* member;
    const char* title;
};

// The titles repeat those of kEventTexts, so a renamed event has to be changed in both tables.
const LoadingPicture kLoadingPictures[] = {
    {"pant100.bmp", "100 METROS LISOS"},         {"pant200m.bmp", "200 METROS LISOS"},
    {"pant400.bmp", "400 METROS LISOS"},         {"pant110v.bmp", "110 METROS VALLAS"},
    {"pant100v.bmp", "100 METROS VALLAS"},       {"pant400v.bmp", "400 METROS VALLAS"},
    {"pantlong.bmp", "SALTO DE LONGITUD"},       {"panttrip.bmp", "TRIPLE SALTO"},
    {"pantalt.bmp", "SALTO DE ALTURA"},          {"pantpert.bmp", "SALTO CON PÉRTIGA"},
    {"pantpeso.bmp", "LANZAMIENTO DE PESO"},     {"pantjava.bmp", "LANZAMIENTO DE JABALINA"},
    {"pantdisc.bmp", "LANZAMIENTO DE DISCO"},    {"pantmart.bmp", "LANZAMIENTO DE MARTILLO"},
    {"pant800.bmp", "800 METROS"},               {"pant1500.bmp", "1500 METROS"},
    {"pant30-O.bmp", "3000 METROS OBSTÁCULOS"},  {"pant3000.bmp", "3000 METROS"},
    {"pant5000.bmp", "5000 METROS"},             {"pantrev1.bmp", "RELEVOS 4X100 METROS"},
    {"pantrev2.bmp", "RELEVOS 4X400 METROS"},    {"pant50nl.bmp", "50 METROS LIBRES"},
    {"pant10nl.bmp", "100 METROS LIBRES"},       {"pant50ne.bmp", "50 METROS ESPALDA"},
    {"pant10ne.bmp", "100 METROS ESPALDA"},      {"pant50nb.bmp", "50 METROS BRAZA"},
    {"pant10nb.bmp", "100 METROS BRAZA"},        {"pant50nm.bmp", "50 METROS MARIPOSA"},
    {"pant10nm.bmp", "100 METROS MARIPOSA"},     {"panthalt.bmp", "HALTEROFILIA"},
    {"pantarco.bmp", "TIRO CON ARCO"},           {"pantplat.bmp", "TIRO AL PLATO"},
    {"pantprec.bmp", "TIRO DE PRECISIÓN"},
};

// A 640x480 loading picture: a sky-to-track gradient, a lane pattern, the
// event's name and a loading caption.
Bytes make_loading_picture(const char* title) {
    kit::Image24 img(640, 480);
    for (int y = 0; y < 480; ++y) {
        // Each band restarts its own 0 to 255 weight. Row 299 gets 299 * 255 / 300 = 254, row 300
        // starts again at 0, and the last row, 479, reaches 253.
        uint32_t c = y < 300 ? kit::mix(0x1A2A6C, 0x5C8FD6, y * 255 / 300) : kit::mix(0xA8442A, 0x6E2614, (y - 300) * 255 / 180);
        for (int x = 0; x < 640; ++x) img.set(x, y, c);
    }
    for (int lane = 0; lane < 6; ++lane) {
        // The lines fall at 320, 347 and so on to 455. That last one crosses the caption's box,
        // 430 to 460, so the words must be drawn after the lanes.
        int y = 320 + lane * 27;
        img.fill_rect(0, y, 640, 2, 0xF0F0F0);
    }
    kit::TrueType big("DejaVuSans-Bold.ttf", 40);
    kit::TrueType small("DejaVuSans.ttf", 20);
    std::string t = kit::cp1252(title);
    // The shadow is offset by 2 pixels each way and has to come before the white text, or it would
    // cover it.
    big.draw_centred(img, 2, 122, 640, 60, t, 0x101010);  // shadow
    big.draw_centred(img, 0, 120, 640, 60, t, 0xFFFFFF);
    small.draw_centred(img, 0, 430, 640, 30, "CARGANDO...", 0xFFFFFF);
    return kit::write_bmp(img);
}

// A label sprite: bold words with a dark outline on transparent black.
Bytes make_label(const char* text, int width, int height, int size, uint32_t colour) {
    kit::Image24 img(width, height, 0);
    kit::TrueType font("DejaVuSans-Bold.ttf", size);
    std::string t = kit::cp1252(text);
    // Stamps the words at the 24 offsets around the centre, giving an outline 2 pixels wide. Its
    // colour is 0x202020 rather than 0, which keeps it distinct from the transparent background.
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            if (dx || dy) font.draw_centred(img, dx, dy, width, height, t, 0x202020);
    // Drawn last so that the coloured words lie over the stamped copies, which overlap the
    // letters' insides.
    font.draw_centred(img, 0, 0, width, height, t, colour);
    return kit::write_bmp(img);
}

// ---- the tables ---------------------------------------------------------------

const kit::Table startup_table({
    {"data.dat", "lod.ini", make_lod_ini},
    {"data.dat", "spanish.ini", make_language_texts},
    {"data.dat", "shad16.dat", [] { return make_blend_table(false); }},
    {"data.dat", "shad15.dat", [] { return make_blend_table(true); }},
    {"manager\\base.dat", "pruebas.ini", make_event_names},
    {"manager\\base.dat", "manager.ini", make_country_bonus},
    {"", "setup.ini", make_setup_ini},
    {"language.dat", "falta.bmp", [] { return make_label("NULO", 256, 80, 56, 0xFF3030); }},
    {"language.dat", "1intento.bmp", [] { return make_label("1er INTENTO", 320, 64, 40, 0xFFFFFF); }},
    {"language.dat", "2intento.bmp", [] { return make_label("2º INTENTO", 320, 64, 40, 0xFFFFFF); }},
    {"language.dat", "3intento.bmp", [] { return make_label("3er INTENTO", 320, 64, 40, 0xFFFFFF); }},
    {"language.dat", "1.bmp", [] { return make_label("A SUS PUESTOS", 384, 64, 40, 0xFFFFFF); }},
    {"language.dat", "2.bmp", [] { return make_label("LISTOS", 384, 64, 40, 0xFFFFFF); }},
    {"language.dat", "3.bmp", [] { return make_label("¡YA!", 384, 64, 48, 0x30FF30); }},
});

// Adds one row for each loading picture from its constructor, which the static instance below runs
// before main. The title varies by row, so each closure copies the pointer to it; the literal
// outlives the closure. The picture itself is drawn only when the row's function is called.
struct LoadingRows {
    LoadingRows() {
        for (const LoadingPicture& p : kLoadingPictures)
            kit::add_row({"language.dat", p.member, [t = p.title] { return make_loading_picture(t); }});
    }
} loading_rows;

}  // namespace
