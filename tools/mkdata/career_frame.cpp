/*
 * Paints the parts that the career pages share straight into a background image, and registers lit
 * versions of the same parts as separate members of a page's archive. One helper draws both looks
 * of a tab, a speed button or the options icon: page_background calls it with page coordinates,
 * add_frame_rows with 0, 0 on an image of the part's own size, so a lit member matches the place
 * it covers pixel for pixel. The rows hold lambdas that own copies of their data. Page titles
 * arrive already in cp1252, while tab names, messages and help lines arrive as UTF-8 and are
 * converted here.
 */
#include "tools/mkdata/career_frame.h"

#include <cmath>

#include "engine/draw2d/font_tables.h"
#include "tools/kit/font_writer.h"
#include "tools/kit/menu_style.h"

namespace mkdata::career_frame {

namespace {

namespace ms = kit::menu_style;
using kit::Bytes;
using kit::Image24;

Bytes bmp(const Image24& img) { return kit::write_bmp(img); }

// The tabs step by 90 and are 84 wide, which leaves 6 columns between them: the first covers 85 to
// 168 and the next starts at 175. They end at row 477, inside the frame strip's rows 416 to 479.
constexpr int kTabX[4] = {85, 175, 265, 355};
constexpr int kTabW = 84, kTabH = 26, kTabY = 452;
constexpr const char* kTabNames[4] = {"ATLETA", "MÉDICOS", "ENTRENADOR", "MÁNAGER"};
constexpr int kSpeedX[3] = {512, 546, 583};
constexpr int kSpeedY = 435, kSpeedW = 30, kSpeedH = 30;
// The icon's box ends at row 450, just above the tabs at 452. Its columns, 411 to 444, overlap the
// last tab, which reaches 438, so the rows are what keep the two apart.
constexpr int kOptionsX = 411, kOptionsY = 421, kOptionsW = 34, kOptionsH = 30;
constexpr int kDateX[3] = {517, 549, 581};
constexpr int kBubbleW = 444, kBubbleH = 98;

void tab(Image24& img, int x, int y, int t, bool lit) {
    ms::answer_button(img, x, y, kTabW, kTabH, kit::cp1252(kTabNames[t]), 10, lit);
}

// Pause (two bars), play (a triangle), fast (two triangles).
void speed_button(Image24& img, int x, int y, int kind, bool lit) {
    const ms::Palette& p = ms::palette();
    ms::plate(img, x, y, kSpeedW, kSpeedH, lit ? p.plate_lit : p.plate, p.well, lit);
    ms::Mask m(kSpeedW, kSpeedH);
    // Kind 0 is pause and 1 is play; any other value draws fast. The shapes use the button's own
    // coordinates: the bars cover columns 9 to 12 and 17 to 20, even about the middle of the
    // 30-pixel plate.
    if (kind == 0) {
        m.rect(9, 8, 4, 14);
        m.rect(17, 8, 4, 14);
    } else if (kind == 1) {
        m.polygon({{10, 7}, {22, 15}, {10, 23}});
    } else {
        m.polygon({{6, 8}, {15, 15}, {6, 22}});
        m.polygon({{15, 8}, {24, 15}, {15, 22}});
    }
    for (int yy = 0; yy < kSpeedH; ++yy)
        for (int xx = 0; xx < kSpeedW; ++xx)
            if (m.at(xx, yy)) img.set(x + xx, y + yy, ms::lift(lit ? p.gold_lit : p.cream));
}

// A gear on a round plate: the options.
void options_icon(Image24& img, int x, int y, bool lit) {
    const ms::Palette& p = ms::palette();
    ms::Mask plate(kOptionsW, kOptionsH), gear(kOptionsW, kOptionsH);
    const double cx = kOptionsW / 2.0, cy = kOptionsH / 2.0;
    plate.disc(cx, cy, kOptionsH / 2.0 - 0.5);
    gear.disc(cx, cy, 8);
    // Eight teeth, 45 degrees apart. Each starts at radius 6, inside the disc of radius 8, so no
    // gap shows at its root, and ends at radius 11; the first runs from (23, 15) to (28, 15).
    for (int k = 0; k < 8; ++k) {
        const double a = k * 3.14159265 / 4;
        gear.line(cx + 6 * std::cos(a), cy + 6 * std::sin(a), cx + 11 * std::cos(a), cy + 11 * std::sin(a), 1.8);
    }
    // Clears the hub so that the plate shows through. This has to follow the radius 8 disc, which
    // would fill the hole again.
    gear.disc(cx, cy, 3, false);
    for (int yy = 0; yy < kOptionsH; ++yy)
        for (int xx = 0; xx < kOptionsW; ++xx) {
            if (!plate.at(xx, yy)) continue;
            // The later choice wins: plate, then rim, then gear. The rim is what lies beyond 12.5
            // from the centre on a plate of radius 14.5, so it is about two pixels wide.
            uint32_t c = lit ? p.plate_lit : p.plate;
            const double d = std::hypot(xx - cx, yy - cy);
            if (d > kOptionsH / 2.0 - 2.5) c = lit ? p.gold_lit : p.gold;
            if (gear.at(xx, yy)) c = lit ? 0xFFFFFF : p.cream;
            img.set(x + xx, y + yy, ms::lift(c));
        }
}

// The speech bubble: a dark body with a gold rim, the adviser's name in the
// rim, a tail pointing down to the tabs.
Image24 bubble(const std::string& adviser) {
    const ms::Palette& p = ms::palette();
    Image24 img = ms::cutout(kBubbleW, kBubbleH);
    const int body_h = 86;
    ms::Mask body(kBubbleW, kBubbleH);
    const int r = 12;
    // Two crossed rectangles and four corner discs make the rounded body. The far discs are
    // centred one pixel further in because the last column is kBubbleW - 1: 431 + 12 = 443.
    body.rect(r, 0, kBubbleW - 2 * r, body_h);
    body.rect(0, r, kBubbleW, body_h - 2 * r);
    body.disc(r, r, r);
    body.disc(kBubbleW - r - 1, r, r);
    body.disc(r, body_h - r - 1, r);
    body.disc(kBubbleW - r - 1, body_h - r - 1, r);
    // The tail starts two rows inside the body, at row 84, so that no seam shows, and its tip is
    // on the image's last row, 97.
    body.polygon({{150, body_h - 2}, {190, body_h - 2}, {160, kBubbleH - 1}});
    for (int y = 0; y < kBubbleH; ++y)
        for (int x = 0; x < kBubbleW; ++x) {
            if (!body.at(x, y)) continue;
            // A body pixel belongs to the rim when the shape ends within three pixels left, right,
            // up or down. This asks the mask for positions beyond its edges, such as x = -3, and
            // needs the answer "not set" there to close the rim along the image's borders.
            const bool rim = !body.at(x - 3, y) || !body.at(x + 3, y) || !body.at(x, y - 3) || !body.at(x, y + 3);
            img.set(x, y, ms::lift(rim ? p.gold : kit::mix(0x0A1430, 0x16244A, y * 255 / kBubbleH)));
        }
    ms::text(img, 14, 4, 200, 22, adviser, 13, p.gold);
    return img;
}

// A message's place in the list is its section number, so reordering the list renumbers the
// sections. A first message of two lines becomes section M1 with LINEAS 2, L1 and L2; an empty one
// gets LINEAS 0 and no line keys.
Bytes messages_ini(const std::vector<std::vector<std::string>>& messages) {
    kit::IniWriter w;
    for (size_t m = 0; m < messages.size(); ++m) {
        w.section("M" + std::to_string(m + 1)).key("LINEAS", static_cast<int>(messages[m].size()));
        for (size_t l = 0; l < messages[m].size(); ++l) w.key("L" + std::to_string(l + 1), kit::cp1252(messages[m][l]));
    }
    return w.bytes();
}

}  // namespace

// Later parts paint over earlier ones, so the order of the calls matters. An own_tab outside 0 to
// 3 leaves all four tabs unlit.
Image24 page_background(const std::string& title, int own_tab) {
    const ms::Palette& p = ms::palette();
    Image24 img = ms::background(470);  // the frame strip covers the track
    img.fill_rect(0, 0, 640, 30, ms::lift(kit::mix(p.plate, p.well, 120)));
    ms::text(img, 12, 3, 400, 24, title, 18, p.gold);
    // The next competition's plate.
    trough(img, 430, 0, 200, 19);
    // The frame strip.
    ms::plate(img, 0, 416, 640, 64, p.plate_lit, p.plate);
    for (int t = 0; t < 4; ++t) {
        tab(img, kTabX[t], kTabY, t, t == own_tab);
        // A counter well above each tab, on the tabs' step of 90. The last one ends at column 375,
        // short of the options icon at 411.
        trough(img, 76 + 90 * t, 424, 30, 17);
    }
    options_icon(img, kOptionsX, kOptionsY, false);
    for (int k = 0; k < 3; ++k) speed_button(img, kSpeedX[k], kSpeedY, k, false);
    // Today and the next competition, over the strip's right end.
    ms::plate(img, 470, 346, 166, 78, p.plate_lit, p.plate);
    ms::text(img, 474, 349, 160, 16, "HOY", 11, p.gold);
    ms::text(img, 474, 388, 160, 16, kit::cp1252("PRÓXIMA"), 11, p.gold);
    for (int i = 0; i < 3; ++i) {
        trough(img, kDateX[i], 367, 30, 14);
        trough(img, kDateX[i], 406, 30, 14);
    }
    return img;
}

void add_frame_rows(const std::string& archive, const std::string& adviser,
                    const std::vector<std::vector<std::string>>& messages) {
    // The icon is round and leaves its corners unpainted, so it starts from a cutout image. The
    // speed buttons and tabs are plates as large as their images and start from plain ones.
    kit::add_row({archive, "ico1.bmp", [] {
                      Image24 img = ms::cutout(kOptionsW, kOptionsH);
                      options_icon(img, 0, 0, true);
                      return bmp(img);
                  }});
    for (int k = 0; k < 3; ++k)
        kit::add_row({archive, "btn" + std::to_string(k + 1) + ".bmp", [k] {
                          Image24 img(kSpeedW, kSpeedH);
                          speed_button(img, 0, 0, k, true);
                          return bmp(img);
                      }});
    for (int t = 0; t < 4; ++t)
        kit::add_row({archive, "brojo" + std::to_string(t + 1) + ".bmp", [t] {
                          Image24 img(kTabW, kTabH);
                          tab(img, 0, 0, t, true);
                          return bmp(img);
                      }});
    // The converted name and the messages are captured by value: the parameters are references,
    // and the caller's strings may be gone by the time a row's lambda runs.
    const std::string name = kit::cp1252(adviser);
    kit::add_row({archive, "bocata.bmp", [name] { return bmp(bubble(name)); }});
    kit::add_row({archive, "swis12.bmp", [] { return page_font(11, k_font_table_menu); }});
    kit::add_row({archive, "mensajes.ini", [messages] { return messages_ini(messages); }});
}

Bytes page_texts(const std::vector<std::pair<std::string, std::string>>& global, const std::vector<std::string>& help,
                 const std::vector<std::pair<std::string, std::vector<std::string>>>& sections) {
    kit::IniWriter w;
    w.section("GLOBAL")
        .key("OPC_AYUDA", "Opciones: cargar y guardar la carrera")
        .key("OPC_ATLETA", "El atleta: marcas y medallas")
        .key("OPC_MEDICO", kit::cp1252("Los médicos: lesiones y cuidados"))
        .key("OPC_ENTRENADOR", kit::cp1252("El entrenador: planificación"))
        .key("OPC_MANAGER", kit::cp1252("El mánager: el calendario"));
    // The page's own pairs join the GLOBAL section opened above, so they must be written before
    // the AYUDA section begins.
    for (const auto& [k, v] : global) w.key(k, kit::cp1252(v));
    w.section("AYUDA").key("LINEAS", static_cast<int>(help.size()));
    for (size_t n = 0; n < help.size(); ++n) w.key("L" + std::to_string(n + 1), kit::cp1252(help[n]));
    for (const auto& [name, lines] : sections) {
        w.section(name);
        // NIVELES is the exception: its lines count from L0 and it has no LINEAS key. Three lines
        // give L0 to L2 here, but LINEAS 3 and L1 to L3 in another section.
        if (name == "NIVELES") {
            for (size_t n = 0; n < lines.size(); ++n) w.key("L" + std::to_string(n), kit::cp1252(lines[n]));
            continue;
        }
        w.key("LINEAS", static_cast<int>(lines.size()));
        for (size_t n = 0; n < lines.size(); ++n) w.key("L" + std::to_string(n + 1), kit::cp1252(lines[n]));
    }
    return w.bytes();
}

Bytes page_font(int pixels, const char* table) {
    kit::TrueType face("DejaVuSans-Bold.ttf", pixels);
    return kit::font_bmp(face, table);
}

// The ramp divides by w - 1 so that the last column gets the full weight: at width 50, x = 0 gives
// 0 and x = 49 gives 255. The width must therefore be at least 2. The top two rows are lightened
// as a highlight.
Image24 gradient_bar(int w, int h) {
    Image24 img(w, h);
    for (int x = 0; x < w; ++x) {
        const uint32_t c = kit::mix(0x20C040, 0xF0C020, x * 255 / (w - 1));
        for (int y = 0; y < h; ++y) img.set(x, y, ms::lift(y < 2 ? kit::mix(c, 0xFFFFFF, 100) : c));
    }
    return img;
}

void trough(Image24& img, int x, int y, int w, int h) {
    img.fill_rect(x, y, w, h, ms::lift(0x060A18));
}

// The minus is one horizontal stroke from column 10 to 20, and the plus adds the upright. Pixels
// outside the disc are left alone, so the button can be painted over a page or on a cutout.
void round_button(Image24& img, int x, int y, bool plus, bool lit) {
    const ms::Palette& p = ms::palette();
    constexpr int W = 30, H = 20;
    ms::Mask m(W, H);
    m.disc(W / 2.0, H / 2.0, H / 2.0 - 0.5);
    ms::Mask sign(W, H);
    sign.line(W / 2.0 - 5, H / 2.0, W / 2.0 + 5, H / 2.0, 1.5);
    if (plus) sign.line(W / 2.0, H / 2.0 - 5, W / 2.0, H / 2.0 + 5, 1.5);
    for (int yy = 0; yy < H; ++yy)
        for (int xx = 0; xx < W; ++xx) {
            if (!m.at(xx, yy)) continue;
            uint32_t c = lit ? p.plate_lit : p.plate;
            if (std::hypot(xx - W / 2.0, yy - H / 2.0) > H / 2.0 - 2.5) c = lit ? p.gold_lit : p.gold;
            if (sign.at(xx, yy)) c = lit ? 0xFFFFFF : p.cream;
            img.set(x + xx, y + yy, ms::lift(c));
        }
}

// The size must match W and H in round_button. It makes the lit look alone, as the trainer's page
// has the unlit buttons painted into its background.
Image24 round_button_image(bool plus) {
    Image24 img = ms::cutout(30, 20);
    round_button(img, 0, 0, plus, true);
    return img;
}

}  // namespace mkdata::career_frame
