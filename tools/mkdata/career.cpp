// The career's archive "manager\mcreador.dat": the athlete creator page
// (background, icons, the countries' athletes and flags, the bar and the
// buttons, its fonts and texts) and the career's data files: the career
// values "manager.ini", the month names, the calendar "compet.ini" and the
// six minimum-mark files.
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

namespace {

namespace ms = kit::menu_style;
using kit::Bytes;
using kit::Image24;
using mkdata::kCountries;
using mkdata::kCountryTable;

Bytes bmp(const Image24& img) { return kit::write_bmp(img); }

const char* const kArchive = "manager\\mcreador.dat";

// ---- the page ---------------------------------------------------------------------------

constexpr int kBarY[7] = {297, 320, 345, 369, 395, 419, 444};
// Tops of the plus and minus buttons. They sit 5 or 6 pixels above the matching kBarY because a
// button is 20 high and a bar 10: in row 1, 320 - 315 = 5 lines up their centres. Move both arrays
// together.
constexpr int kButtonY[7] = {291, 315, 340, 364, 389, 414, 439};
constexpr const char* kRowNames[7] = {"Fuerza", "Velocidad", "Aceleración", "Salto", "Resistencia", "Reflejos", "Fatiga"};
constexpr int kBarW = 40, kBarH = 10;
constexpr int kButtonW = 30, kButtonH = 20;
constexpr int kArrowW = 60, kArrowH = 36;
constexpr int kSexW = 32, kSexH = 32;
constexpr int kPicAW = 160, kPicAH = 220;
constexpr int kPicBW = 300, kPicBH = 130;

// A round plus or minus button.
void round_button(Image24& img, int x, int y, bool plus, bool lit) {
    const ms::Palette& p = ms::palette();
    ms::Mask m(kButtonW, kButtonH);
    m.disc(kButtonW / 2.0, kButtonH / 2.0, kButtonH / 2.0 - 0.5);
    ms::Mask sign(kButtonW, kButtonH);
    sign.line(kButtonW / 2.0 - 5, kButtonH / 2.0, kButtonW / 2.0 + 5, kButtonH / 2.0, 1.5);
    if (plus) sign.line(kButtonW / 2.0, kButtonH / 2.0 - 5, kButtonW / 2.0, kButtonH / 2.0 + 5, 1.5);
    for (int yy = 0; yy < kButtonH; ++yy)
        for (int xx = 0; xx < kButtonW; ++xx) {
            if (!m.at(xx, yy)) continue;
            // Each test below may override the one before: plate colour, then a gold rim beyond
            // 7.5 pixels from the centre (20 / 2 - 2.5), then the sign on top.
            uint32_t c = lit ? p.plate_lit : p.plate;
            const double d = std::hypot(xx - kButtonW / 2.0, yy - kButtonH / 2.0);
            if (d > kButtonH / 2.0 - 2.5) c = lit ? p.gold_lit : p.gold;
            if (sign.at(xx, yy)) c = lit ? 0xFFFFFF : p.cream;
            img.set(x + xx, y + yy, ms::lift(c));
        }
}
// The lit form as a picture of its own, while creator_page draws the unlit form into the
// background. It starts from a cutout because round_button writes only the pixels of its disc and
// never the corners.
Image24 round_button_image(bool plus) {
    Image24 img = ms::cutout(kButtonW, kButtonH);
    round_button(img, 0, 0, plus, true);
    return img;
}

// A country arrow: a framed plate with a chevron.
void country_arrow(Image24& img, int x, int y, bool right, bool lit) {
    const ms::Palette& p = ms::palette();
    ms::plate(img, x, y, kArrowW, kArrowH, lit ? p.plate_lit : p.plate, p.well, lit);
    ms::Mask m(kArrowW, kArrowH);
    // d mirrors the chevron about the centre (30, 18). To the right its corners are (22, 8), (40,
    // 18), (22, 28); to the left (38, 8), (20, 18), (38, 28).
    const double cx = kArrowW / 2.0, cy = kArrowH / 2.0, d = right ? 1 : -1;
    m.polygon({{cx - 8 * d, cy - 10}, {cx + 10 * d, cy}, {cx - 8 * d, cy + 10}});
    for (int yy = 0; yy < kArrowH; ++yy)
        for (int xx = 0; xx < kArrowW; ++xx)
            if (m.at(xx, yy)) img.set(x + xx, y + yy, ms::lift(lit ? p.gold_lit : p.gold));
}
Image24 country_arrow_image(bool right) {
    Image24 img(kArrowW, kArrowH);
    country_arrow(img, 0, 0, right, true);
    return img;
}

// The sex buttons: a man (a plain figure) or a woman (a figure with a skirt).
void sex_button(Image24& img, int x, int y, bool woman, bool lit) {
    const ms::Palette& p = ms::palette();
    ms::plate(img, x, y, kSexW, kSexH, lit ? p.plate_lit : p.plate, p.well, lit);
    ms::Mask m(kSexW, kSexH);
    m.disc(16, 8, 4);
    // Only the trunk differs: a triangle widening from (16, 12) to 14 pixels at y 24, or a
    // rectangle 9 wide and 10 high. Head and legs are common to both.
    if (woman) {
        m.polygon({{16, 12}, {23, 24}, {9, 24}});
    } else {
        m.rect(12, 12, 9, 10);
    }
    m.line(13, 23, 13, 29, 1.5);
    m.line(19, 23, 19, 29, 1.5);
    for (int yy = 0; yy < kSexH; ++yy)
        for (int xx = 0; xx < kSexW; ++xx)
            if (m.at(xx, yy)) img.set(x + xx, y + yy, ms::lift(lit ? 0xFFFFFF : p.cream));
}
Image24 sex_image(bool woman) {
    Image24 img(kSexW, kSexH);
    sex_button(img, 0, 0, woman, true);
    return img;
}

// The attribute bar: green to gold.
Image24 attribute_bar() {
    Image24 img(kBarW, kBarH);
    for (int x = 0; x < kBarW; ++x) {
        // Dividing by kBarW - 1 lets the last column reach the full weight: x = 0 gives 0, x = 20
        // gives 130 after truncation and x = 39 gives 255.
        const uint32_t c = kit::mix(0x20C040, 0xF0C020, x * 255 / (kBarW - 1));
        for (int y = 0; y < kBarH; ++y) img.set(x, y, ms::lift(y < 2 ? kit::mix(c, 0xFFFFFF, 100) : c));
    }
    return img;
}

// Picture A: the country's athlete, standing, in the national vest.
Image24 athlete_picture(int country) {
    const mkdata::Country& c = kCountryTable[country];
    const ms::Palette& p = ms::palette();
    Image24 img(kPicAW, kPicAH);
    ms::plate(img, 0, 0, kPicAW, kPicAH, 0x284A8C, p.well);
    constexpr uint32_t kTones[4] = {0xF0CCA8, 0xD8A478, 0xA8703C, 0x6E4424};
    // The tone comes from the index alone, not from the country's data. Since 3 and 4 share no
    // factor, neighbours differ: countries 0, 1, 2, 3 take tones 0, 3, 2, 1, then the cycle
    // repeats.
    const uint32_t skin = kTones[(country * 3) % 4];
    const double cx = kPicAW / 2.0;
    ms::Mask body(kPicAW, kPicAH), vest(kPicAW, kPicAH), trim(kPicAW, kPicAH), shorts(kPicAW, kPicAH),
        hair(kPicAW, kPicAH), shoes(kPicAW, kPicAH);
    body.disc(cx, 34, 17);
    hair.disc(cx, 28, 17);
    // The false argument clears: everything from y 32 down is removed from the hair disc, leaving
    // a cap above the face.
    hair.rect(0, 32, kPicAW, kPicAH, false);
    body.line(cx, 45, cx, 60, 6);
    body.line(cx - 24, 64, cx - 34, 112, 7);
    body.line(cx - 34, 112, cx - 32, 146, 6);
    body.line(cx + 24, 64, cx + 34, 112, 7);
    body.line(cx + 34, 112, cx + 32, 146, 6);
    vest.polygon({{cx - 26, 58}, {cx + 26, 58}, {cx + 21, 124}, {cx - 21, 124}});
    vest.disc(cx, 56, 8, false);
    // Ten rows of the vest move to the trim mask. Taking only pixels already in the vest keeps the
    // band within its slanted sides.
    for (int y = 84; y < 94; ++y)
        for (int x = 0; x < kPicAW; ++x)
            if (vest.at(x, y)) trim.set(x, y), vest.set(x, y, false);
    // The waist starts at y 122, two rows above the vest's hem at 124, so no gap opens between
    // them; the point at (cx, 140) parts the legs.
    shorts.polygon({{cx - 21, 122}, {cx + 21, 122}, {cx + 23, 152}, {cx + 2, 152}, {cx, 140}, {cx - 2, 152}, {cx - 23, 152}});
    body.line(cx - 11, 150, cx - 13, 204, 8);
    body.line(cx + 11, 150, cx + 13, 204, 8);
    shoes.rect(static_cast<int>(cx - 24), 202, 16, 9);
    shoes.rect(static_cast<int>(cx + 8), 202, 16, 9);
    for (int y = 0; y < kPicAH; ++y)
        for (int x = 0; x < kPicAW; ++x) {
            // Zero means no part of the figure covers the pixel, and the plate stays. The later
            // tests win: shorts cover the tops of the legs, the vest covers the waist of the
            // shorts, and shoes cover the feet.
            uint32_t col = 0;
            if (body.at(x, y)) col = skin;
            if (shorts.at(x, y)) col = c.shorts;
            if (vest.at(x, y)) col = c.vest;
            if (trim.at(x, y)) col = c.trim;
            if (hair.at(x, y)) col = 0x3A2412;
            if (shoes.at(x, y)) col = 0xF4F4F4;
            if (col) img.set(x, y, ms::lift(col));
        }
    ms::frame(img, 0, 0, kPicAW, kPicAH);
    return img;
}

// Picture B: the flag and the country's name plate.
Image24 flag_picture(int country) {
    const mkdata::Country& c = kCountryTable[country];
    const ms::Palette& p = ms::palette();
    Image24 img(kPicBW, kPicBH);
    ms::plate(img, 0, 0, kPicBW, kPicBH, p.plate_lit, p.plate);
    const int fx = 12, fy = 12, fw = 150, fh = 100;
    for (int y = 0; y < fh; ++y)
        for (int x = 0; x < fw; ++x) {
            // With fh = 100, y * 3 / fh gives 0 for rows 0 to 33, 1 for rows 34 to 66 and 2 for
            // rows 67 to 99; std::min caps the index at the third band. Any layout other than the
            // two striped ones draws a disc of radius 30 in bands[1] on a field of bands[0].
            uint32_t col;
            switch (c.flag) {
            case mkdata::FlagLayout::Horizontal: col = c.bands[std::min(2, y * 3 / fh)]; break;
            case mkdata::FlagLayout::Vertical: col = c.bands[std::min(2, x * 3 / fw)]; break;
            default: col = std::hypot(x - fw / 2.0, y - fh / 2.0) < fh * 0.3 ? c.bands[1] : c.bands[0]; break;
            }
            img.set(fx + x, fy + y, ms::lift(col));
        }
    ms::frame(img, fx - 2, fy - 2, fw + 4, fh + 4);
    ms::text(img, 170, 30, 124, 64, kit::cp1252(c.name), 16, p.cream);
    ms::frame(img, 0, 0, kPicBW, kPicBH);
    return img;
}

// Later drawing covers earlier, so each panel's plate has to come before its texts, wells and
// buttons. Buttons and arrows are drawn unlit here; their lit pictures are separate rows of
// career_table.
Image24 creator_page() {
    const ms::Palette& p = ms::palette();
    Image24 img = ms::background(470);
    ms::text(img, 20, 8, 600, 40, kit::cp1252("MODO CARRERA — TU ATLETA"), 24, p.gold);
    // The frames of the two pictures.
    ms::plate(img, 1, 64, kPicAW + 8, kPicAH + 8, p.well, p.well);
    ms::plate(img, 291, 53, kPicBW + 8, kPicBH + 8, p.well, p.well);
    // The seven rows: name, trough, minus and plus.
    ms::plate(img, 4, 284, 244, 178, p.plate_lit, p.plate);
    for (int r = 0; r < 7; ++r) {
        ms::text(img, 8, kBarY[r] - 6, 122, 22, kit::cp1252(kRowNames[r]), 12, p.cream);
        // The trough is one pixel larger than the bar on every side, so a bar drawn at x 133 and
        // kBarY[r] keeps a dark edge.
        img.fill_rect(132, kBarY[r] - 1, kBarW + 2, kBarH + 2, ms::lift(0x060A18));
        // The plus stands left of the minus, 36 pixels apart; with buttons 30 wide that leaves a
        // gap of 6. The specialty field further down uses the same spacing.
        round_button(img, 177, kButtonY[r], true, false);
        round_button(img, 213, kButtonY[r], false, false);
    }
    // The points, specialty, name and sex fields.
    ms::plate(img, 258, 256, 104, 70, p.plate_lit, p.plate);
    ms::text(img, 258, 258, 104, 18, "PUNTOS", 12, p.gold);
    img.fill_rect(265, 280, 90, 42, ms::lift(p.well));
    ms::plate(img, 380, 262, 240, 48, p.plate_lit, p.plate);
    ms::text(img, 384, 264, 150, 18, "ESPECIALIDAD", 11, p.gold);
    img.fill_rect(388, 285, 146, 18, ms::lift(p.well));
    round_button(img, 546, 285, true, false);
    round_button(img, 582, 285, false, false);
    ms::plate(img, 258, 336, 180, 50, p.plate_lit, p.plate);
    ms::text(img, 262, 338, 172, 18, "NOMBRE", 11, p.gold);
    img.fill_rect(286, 362, 132, 18, ms::lift(p.well));
    ms::plate(img, 448, 320, 180, 76, p.plate_lit, p.plate);
    sex_button(img, 457, 330, false, false);
    sex_button(img, 493, 330, true, false);
    img.fill_rect(478, 365, 94, 20, ms::lift(p.well));
    ms::text(img, 530, 330, 96, 32, "SEXO", 11, p.gold);
    // The country arrows and their caption.
    country_arrow(img, 394, 194, false, false);
    country_arrow(img, 479, 194, true, false);
    ms::text(img, 394, 232, 145, 20, kit::cp1252("PAÍS"), 12, p.gold);
    // The icon row.
    ms::icon(img, 372, 427, ms::Icon::Help, false);
    ms::icon(img, 409, 427, ms::Icon::Options, false);
    ms::icon(img, 463, 427, ms::Icon::Exit, false);
    ms::icon(img, 546, 427, ms::Icon::PreviousPage, false);
    ms::icon(img, 580, 427, ms::Icon::NextPage, false);
    return img;
}

// ---- fonts --------------------------------------------------------------------------------

Bytes page_font(int pixels, const char* table) {
    kit::TrueType face("DejaVuSans-Bold.ttf", pixels);
    return kit::font_bmp(face, table);
}

// ---- texts --------------------------------------------------------------------------------

Bytes creator_texts() {
    // Strings with accents go through kit::cp1252. The plain ASCII ones have the same bytes in
    // both encodings and are passed as they are, so a text that gains an accent needs the call
    // too.
    kit::IniWriter w;
    w.section("GLOBAL")
        .key("OPC_AYUDA", "Ayuda")
        .key("OPC_OPCIONES", "Opciones")
        .key("OPC_MMENU", kit::cp1252("Volver al menú principal"))
        .key("OPC_GO", "Empezar la carrera")
        .key("OPC_PUNTOS", "Puntos por repartir")
        .key("OPC_ESPECIALIDAD", "Especialidad del atleta")
        .key("OPC_SEXO", "Hombre o mujer")
        .key("OPC_NOMBRE", "Nombre del atleta")
        .key("OPC_PAIS", kit::cp1252("País del atleta"))
        .key("OPC_FUERZA", "Fuerza: lanzamientos")
        .key("OPC_VELOCIDAD", "Velocidad: carreras largas")
        .key("OPC_ACELERACION", kit::cp1252("Aceleración: carreras cortas"))
        .key("OPC_SALTO", "Salto: saltos")
        .key("OPC_RESITENCIA", "Resistencia: carreras de fondo")
        .key("OPC_REFLEJOS", "Reflejos: salida")
        .key("OPC_FATIGA", "Fatiga");
    w.section("TEXTOS")
        .key("VELOCIDAD", "Velocista")
        .key("FONDO", "Fondista")
        .key("LANZAMIENTO", "Lanzador")
        .key("SALTO", "Saltador")
        .key("HOMBRE", "Hombre")
        .key("MUJER", "Mujer");
    const char* const lines[] = {
        "Crea tu atleta para el modo carrera.",
        "Elige hombre (decatlon) o mujer (heptatlon) y, con las flechas, el pais.",
        "La especialidad da una bonificacion a una caracteristica.",
        "Pulsa sobre el nombre para escribirlo y termina con Intro.",
        "Reparte los puntos con los botones + y - de cada fila.",
        "El icono de la flecha verde empieza la temporada.",
    };
    // LINEAS, the loop bound and the length of lines have to agree: adding to lines alone would
    // leave the new text out of the file. Keys count from one, L1 to L6.
    w.section("AYUDA").key("LINEAS", 6);
    for (int n = 0; n < 6; ++n) w.key("L" + std::to_string(n + 1), kit::cp1252(lines[n]));
    return w.bytes();
}

// The career values. Tuning: a created athlete starts near 55 on the
// specialty's attribute; 20 plan points train about 2 % of (attribute -
// fatigue) a day, so acceleration is near 65 by the first competition; the
// wear ratio keeps a moderate plan sound for a season.
Bytes career_values() {
    kit::IniWriter w;
    // REFLEJOS has to stay last: the loops that stop at 5 take the first five names and leave it
    // out, while the range loops write all six. FATIGA is written by hand because its values
    // differ.
    const char* const attrs[] = {"FUERZA", "VELOCIDAD", "ACELERACION", "SALTO", "RESISTENCIA", "REFLEJOS"};
    w.section("CARACTERISTICAS");
    for (const char* k : attrs) w.key(k, 30.0);
    w.key("FATIGA", 10.0);
    w.section("EFECTIVIDADES");
    for (int i = 0; i < 5; ++i) w.key(attrs[i], 50.0);
    w.section("PUNTOS").key("CREADOR", 30.0).key("PLANIFICACION", 20.0).key("CUIDADOS", 20.0);
    w.section("TOPE_PUNTOS").key("CREADOR", 30.0).key("PLANIFICACION", 40.0).key("CUIDADOS", 40.0);
    w.section("TIEMPO").key("TIEMPO", 2000.0);
    w.section("FACTORES_PLANIFICACION_AL_DIA");
    // A factor per plan point: 20 points times 0.1 gives the 2 % a day of the comment above.
    for (const char* k : attrs) w.key(k, 0.1);
    w.key("FATIGA", 0.5);
    w.section("FRECUENCIA_CHEQUEOS").key("CHEQUEO", 30.0);
    w.section("ARTICULACIONES");
    for (const char* k : {"CUELLO", "HOMBRO", "CODO", "CADERA", "RODILLA", "TOBILLO", "PIE"}) w.key(k, 100.0);
    w.section("RELACION_DESGASTE");
    for (int i = 0; i < 5; ++i) w.key(attrs[i], 0.05);
    w.section("BONUS_EXTRAS")
        .key("VELOCIDAD", 5.0)
        .key("FONDO", 5.0)
        .key("LANZAMIENTO", 5.0)
        .key("SALTO", 5.0)
        .key("ABRIRPRUEBA", 5.0)
        .key("MEDALLAORO", 5.0)
        .key("MEDALLAOTRAS", 2.0);
    w.section("PUNTOS_CLASE").key("BHOMBRES", 3000).key("AHOMBRES", 9000).key("BMUJERES", 2000).key("AMUJERES", 6000);
    w.section("MANUL").key("FATIGA_COMP", 3.0).key("FATIGA_ENTRENA", 2.0);
    return w.bytes();
}

Bytes month_names() {
    kit::IniWriter w;
    w.section("MESES");
    const char* const names[12] = {"ENERO", "FEBRERO", "MARZO", "ABRIL", "MAYO", "JUNIO",
                                   "JULIO", "AGOSTO", "SEPTIEMBRE", "OCTUBRE", "NOVIEMBRE", "DICIEMBRE"};
    for (int m = 0; m < 12; ++m) w.key("M" + std::to_string(m + 1), names[m]);
    return w.bytes();
}

// The calendar: each month a competition of each class, in day order, one
// of a class on a day. Class 0 opens on 15 January requiring nothing; the
// requirements stay within the events in the game (men 3, women 2).
struct Meeting {
    const char* name;
    int day, klass, men, women;
};
constexpr const char* kMonthNames[12] = {"Enero", "Febrero", "Marzo", "Abril", "Mayo", "Junio",
                                         "Julio", "Agosto", "Septiembre", "Octubre", "Noviembre", "Diciembre"};

Bytes calendar() {
    kit::IniWriter w;
    for (int m = 1; m <= 12; ++m) {
        w.section(std::to_string(m));
        // January asks 0, February and March 1, April to June 2, and the months from July 3. The
        // women's figure is capped at 2 in the table below.
        const int need0 = m == 1 ? 0 : (m <= 3 ? 1 : (m <= 6 ? 2 : 3));
        // Class 1 asks the men for 2 + m / 6 with integer division: 2 up to May, 3 from June, and
        // in December 2 + 2 = 4, which std::min holds to 3. Class 2 is the same all year.
        const Meeting meetings[3] = {
            {"Trofeo de ", 15, 0, need0, std::min(need0, 2)},
            {"Meeting de ", 20, 1, std::min(3, 2 + m / 6), 2},
            {"Gran Premio de ", 25, 2, 3, 2},
        };
        // NUMERO, the array size and the loop bound have to agree, since the numbered keys that
        // follow run from 1 to NUMERO.
        w.key("NUMERO", 3);
        for (int i = 0; i < 3; ++i) {
            const std::string n = std::to_string(i + 1);
            w.key("NOMBRE" + n, std::string(meetings[i].name) + kMonthNames[m - 1]);
            w.key("DIA" + n, meetings[i].day);
            w.key("CLASE" + n, meetings[i].klass);
            w.key("MINIMOH" + n, meetings[i].men);
            w.key("MINIMOM" + n, meetings[i].women);
        }
    }
    return w.bytes();
}

// The minimum marks by class: times as minutes, seconds, hundredths;
// marks in metres. Class 0 is within reach of a new athlete.
struct Minimums {
    // kMen and kWomen fill this struct by position, so reordering the fields would move their
    // figures to other events without a compile error.
    double t100, t400, t1500, t110;  // seconds
    double longitud, altura, pertiga, peso, javalina, disco;
};
constexpr Minimums kMen[3] = {
    {18.0, 90.0, 420.0, 30.0, 4.50, 1.40, 2.50, 8.0, 30.0, 25.0},
    {15.0, 75.0, 360.0, 24.0, 5.50, 1.70, 3.50, 11.0, 42.0, 33.0},
    {13.0, 65.0, 300.0, 20.0, 6.50, 1.90, 4.30, 13.5, 55.0, 40.0},
};
// Women: "400M" holds the 200 m and "1500M" the 800 m.
constexpr Minimums kWomen[3] = {
    {19.0, 38.0, 210.0, 28.0, 4.00, 1.30, 2.00, 7.0, 25.0, 20.0},
    {16.5, 32.0, 180.0, 22.0, 5.00, 1.55, 2.80, 10.0, 35.0, 28.0},
    {14.5, 28.0, 160.0, 18.5, 5.80, 1.75, 3.50, 12.5, 45.0, 35.0},
};

// Turns the time into whole hundredths first, then into the three keys: 210.0 gives 21000, so MIN
// 3, SEG 30, DEC 0. With no_minutes the seconds are not wrapped at 60 and MIN is 0, so 75.0 would
// give SEG 75.
void time_section(kit::IniWriter& w, const char* name, double seconds, bool no_minutes) {
    // Rounding matters because a product such as 0.29 * 100 falls just under 29 in floating point,
    // and a plain cast would lose a hundredth.
    const int hundredths = static_cast<int>(std::lround(seconds * 100));
    int minutes = hundredths / 6000;
    int sec = hundredths / 100 % 60;
    if (no_minutes) minutes = 0, sec = hundredths / 100;
    w.section(name).key("MIN", minutes).key("SEG", sec).key("DEC", hundredths % 100);
}

Bytes minimums(const Minimums& m, bool women) {
    kit::IniWriter w;
    time_section(w, "100M", m.t100, true);
    // For women this section holds the 200 m, so it is written without minutes, like the 100M. The
    // men's 400 m keeps them: 90.0 gives MIN 1, SEG 30.
    time_section(w, "400M", m.t400, women);
    time_section(w, "1500M", m.t1500, false);
    time_section(w, "110MV", m.t110, false);
    w.section("LONGITUD").key("DIS", m.longitud);
    w.section("ALTURA").key("DIS", m.altura);
    w.section("PERTIGA").key("DIS", m.pertiga);
    w.section("PESO").key("DIS", m.peso);
    w.section("JAVALINA").key("DIS", m.javalina);
    w.section("DISCO").key("DIS", m.disco);
    return w.bytes();
}

// Each row pairs a file name with a function that makes its bytes, so a picture is drawn only when
// its row's function is called. The marcad files take kMen and the marcah files kWomen; izqg is
// the man's button and derg the woman's.
const kit::Table career_table({
    {kArchive, "base.bmp", [] { return bmp(creator_page()); }},
    {kArchive, "ico1.bmp", [] { return bmp(ms::icon_image(ms::Icon::Help)); }},
    {kArchive, "ico2.bmp", [] { return bmp(ms::icon_image(ms::Icon::Options)); }},
    {kArchive, "ico3.bmp", [] { return bmp(ms::icon_image(ms::Icon::Exit)); }},
    {kArchive, "ico4.bmp", [] { return bmp(ms::icon_image(ms::Icon::PreviousPage)); }},
    {kArchive, "ico5.bmp", [] { return bmp(ms::icon_image(ms::Icon::NextPage)); }},
    {kArchive, "barra.bmp", [] { return bmp(attribute_bar()); }},
    {kArchive, "mas.bmp", [] { return bmp(round_button_image(true)); }},
    {kArchive, "menos.bmp", [] { return bmp(round_button_image(false)); }},
    {kArchive, "flechai.bmp", [] { return bmp(country_arrow_image(false)); }},
    {kArchive, "flechad.bmp", [] { return bmp(country_arrow_image(true)); }},
    {kArchive, "izqg.bmp", [] { return bmp(sex_image(false)); }},
    {kArchive, "derg.bmp", [] { return bmp(sex_image(true)); }},
    {kArchive, "swis32.bmp", [] { return page_font(30, k_font_table_menu); }},
    {kArchive, "arialb.bmp", [] { return page_font(12, k_font_table_menu); }},
    {kArchive, "sw12b.bmp", [] { return page_font(13, k_font_table_menu); }},
    {kArchive, "arialba.bmp", [] { return page_font(12, "0123456789.:+-"); }},
    {kArchive, "arialbv.bmp", [] { return page_font(12, "0123456789.:+-"); }},
    {kArchive, "spanish.ini", creator_texts},
    {kArchive, "manager.ini", career_values},
    {kArchive, "meses.ini", month_names},
    {kArchive, "compet.ini", calendar},
    {kArchive, "marcad0.ini", [] { return minimums(kMen[0], false); }},
    {kArchive, "marcad1.ini", [] { return minimums(kMen[1], false); }},
    {kArchive, "marcad2.ini", [] { return minimums(kMen[2], false); }},
    {kArchive, "marcah0.ini", [] { return minimums(kWomen[0], true); }},
    {kArchive, "marcah1.ini", [] { return minimums(kWomen[1], true); }},
    {kArchive, "marcah2.ini", [] { return minimums(kWomen[2], true); }},
});

// Exists for its constructor: rows that depend on the number of countries need a loop, which
// cannot stand at namespace scope.
struct CountryRows {
    CountryRows() {
        for (int c = 0; c < kCountries; ++c) {
            // File names count from one: country 0 gives 1b.bmp for the athlete and 1.bmp for the
            // flag.
            const std::string n = std::to_string(c + 1);
            // c is captured by value because the function may run after the loop has ended, when a
            // reference to c would dangle.
            kit::add_row({kArchive, n + "b.bmp", [c] { return bmp(athlete_picture(c)); }});
            kit::add_row({kArchive, n + ".bmp", [c] { return bmp(flag_picture(c)); }});
        }
    }
};
// Nothing reads this object; constructing it during static initialisation is what adds the country
// rows, so it must stay.
const CountryRows country_rows;

}  // namespace
