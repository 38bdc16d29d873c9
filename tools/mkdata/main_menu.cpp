// The main menu ("manager\menup.dat"), the yes/no dialogs ("manager\abort.dat")
// and the help popups' panel ("ayuda.bmp" of "manager\base.dat"), in the
// menu style of tools/kit/menu_style.h.
#include <cmath>
#include <string>

#include "frontend/main_menu.h"
#include "tools/kit/bmp_writer.h"
#include "tools/kit/ini_writer.h"
#include "tools/kit/menu_style.h"
#include "tools/kit/registry.h"

namespace {

namespace ms = kit::menu_style;
using kit::Bytes;
using kit::Image24;

// The table rows at the end of the file draw an Image24 and hand it to this function, because a
// row has to return the encoded bytes of its member.
Bytes bmp(const Image24& img) { return kit::write_bmp(img); }

// ---- the carousel ------------------------------------------------------------------

constexpr int kCx = CAROUSEL_X, kCy = CAROUSEL_Y;

// Tells carousel() what to paint and in_arrow() which half to test. in_arrow() takes anything but
// Left as the right half, so Ball must go to in_ball() instead.
enum class Part { Ball, Left, Right };

// Takes page coordinates and compares squared distances, so no root is needed. A pixel exactly on
// radius r is outside.
bool in_ball(int x, int y) {
    const int dx = x - kCx, dy = y - kCy;
    constexpr int r = CAROUSEL_BALL_RADIUS - 4;  // a little inside the ball's zone
    return dx * dx + dy * dy < r * r;
}
// An arrow is half of an ellipse with the ball's full circle cut out of it. in_ball() stops 4
// pixels short of that circle, so a thin ring belonging to neither shape stays between them and
// keeps whatever was painted there before.
bool in_arrow(int x, int y, Part side) {
    const int dx = x - kCx, dy = y - kCy;
    if (dx * dx + dy * dy < CAROUSEL_BALL_RADIUS * CAROUSEL_BALL_RADIUS) return false;
    constexpr int r = CAROUSEL_ARROW_RADIUS - 1;  // a little inside the hover ellipse
    if (carousel_ellipse_distance2(dx, dy) >= r * r) return false;
    // The centre column, dx = 0, counts as right. The two halves therefore never share a pixel.
    return side == Part::Left ? dx < 0 : dx >= 0;
}

// A stylised runner (the game's emblem) as a mask around (cx, cy), size s.
void runner(ms::Mask& m, double cx, double cy, double s) {
    // Offsets are fractions of s from the centre, with y growing downwards. At s = 110 the head is
    // a disc of radius 12.1, centred 19.8 pixels right of and 46.2 above (cx, cy).
    m.disc(cx + 0.18 * s, cy - 0.42 * s, 0.11 * s);
    m.line(cx + 0.12 * s, cy - 0.28 * s, cx - 0.05 * s, cy + 0.08 * s, 0.07 * s);           // torso
    m.line(cx + 0.10 * s, cy - 0.22 * s, cx + 0.34 * s, cy - 0.08 * s, 0.05 * s);           // front arm
    // The forearm starts on the exact point where the upper arm ended. The other limbs are joined
    // the same way, so an elbow or knee has to be moved in both lines or the limb comes apart.
    m.line(cx + 0.34 * s, cy - 0.08 * s, cx + 0.42 * s, cy - 0.26 * s, 0.045 * s);
    m.line(cx + 0.08 * s, cy - 0.20 * s, cx - 0.18 * s, cy - 0.10 * s, 0.05 * s);           // back arm
    m.line(cx - 0.18 * s, cy - 0.10 * s, cx - 0.30 * s, cy - 0.26 * s, 0.045 * s);
    m.line(cx - 0.05 * s, cy + 0.08 * s, cx + 0.22 * s, cy + 0.22 * s, 0.06 * s);           // front leg
    m.line(cx + 0.22 * s, cy + 0.22 * s, cx + 0.20 * s, cy + 0.48 * s, 0.05 * s);
    m.line(cx - 0.05 * s, cy + 0.08 * s, cx - 0.22 * s, cy + 0.30 * s, 0.06 * s);           // back leg
    m.line(cx - 0.22 * s, cy + 0.30 * s, cx - 0.46 * s, cy + 0.26 * s, 0.05 * s);
}

// Paints one part of the carousel, normal or lit, into img whose top-left
// lies at page (ox, oy). The background and the overlays both come from here.
void carousel(Image24& img, int ox, int oy, Part part, bool lit) {
    const ms::Palette& p = ms::palette();
    if (part == Part::Ball) {
        ms::Mask emblem(img.width, img.height);
        // The mask has the size of img, so the page centre is shifted by (ox, oy) to land in it.
        // This lets the same call serve the full page at offset 0 and a small overlay cut from its
        // middle.
        runner(emblem, kCx - ox, kCy - oy + 4, 110);
        const uint32_t base = lit ? 0x3C70D8 : 0x1C3C88;
        const uint32_t shine = lit ? 0xE8F0FF : 0x8CA4D8;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                const int px = x + ox, py = y + oy;
                // Pixels outside the shape are left as they were, so the background keeps its
                // picture and an overlay keeps the fill it got from ms::cutout().
                if (!in_ball(px, py)) continue;
                const double dx = px - kCx, dy = py - kCy, d = std::sqrt(dx * dx + dy * dy);
                uint32_t c;
                // The rim is two bands measured from the centre: dark gold from 95 to 98 pixels,
                // then bright gold out to where in_ball() ends. The shading and the emblem stay
                // inside 95.
                if (d >= 95) {
                    c = d >= 98 ? (lit ? p.gold_lit : p.gold) : p.gold_dark;
                } else {
                    // Lit from the top left; a highlight spot for the gloss.
                    const double shade = std::clamp(0.55 + (-dx - dy) / 260.0, 0.15, 1.0);
                    // The centre gets shade 0.55, a weight of 140 out of 255. At (-60, -60) the
                    // sum passes 1 and is held at 1.0; at (60, 60) it falls to about 0.09 and is
                    // raised to 0.15, so the lower right never goes fully dark.
                    c = kit::mix(0x081030, base, static_cast<int>(shade * 255));
                    // The spot is centred 38 pixels left of and 42 above the ball's centre. Its
                    // weight falls in a straight line from 200 there to 0 at 30 pixels, so at 15
                    // pixels it is 100.
                    const double hx = dx + 38, hy = dy + 42, h = std::sqrt(hx * hx + hy * hy);
                    if (h < 30) c = kit::mix(c, shine, static_cast<int>((1.0 - h / 30) * 200));
                    // The emblem replaces the colour after the shading and the gloss, so it stays
                    // one flat gold even under the highlight.
                    if (emblem.at(x, y)) c = lit ? p.gold_lit : p.gold;
                }
                img.set(x, y, ms::lift(c));
            }
        return;
    }
    const bool left = part == Part::Left;
    ms::Mask chevron(img.width, img.height);
    // The chevron's tip lies 146 pixels from the page centre and its tails 22 pixels nearer to it,
    // 26 above and below. Both arrows thus point away from the ball.
    const double tip = left ? kCx - 146 - ox : kCx + 146 - ox, back = left ? tip + 22 : tip - 22;
    chevron.line(back, kCy - oy - 26, tip, kCy - oy, 5);
    chevron.line(tip, kCy - oy, back, kCy - oy + 26, 5);
    const uint32_t body = lit ? 0x3468C8 : 0x182E6C, edge = lit ? p.gold_lit : p.gold;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            // Hit tests work in page coordinates, while img and the chevron mask use local ones.
            // Mixing the two would go unnoticed in the background, where the offset is 0, and show
            // up only in the overlays.
            const int px = x + ox, py = y + oy;
            if (!in_arrow(px, py, part)) continue;
            // Rim: a pixel whose neighbour leaves the shape.
            const bool rim = !in_arrow(px - 2, py, part) || !in_arrow(px + 2, py, part) ||
                             !in_arrow(px, py - 2, part) || !in_arrow(px, py + 2, part);
            // Runs from 0 at 95 pixels above the centre to 1 at 95 below, to blend the lightened
            // body colour into the darkened one. Rim pixels ignore it. The rim also follows the
            // side facing the ball, since in_arrow() is false there too.
            const double t = std::clamp((py - (kCy - 95)) / 190.0, 0.0, 1.0);
            uint32_t c = rim ? edge : kit::mix(kit::mix(body, 0xFFFFFF, 40), kit::mix(body, 0x000000, 60), static_cast<int>(t * 255));
            if (chevron.at(x, y)) c = lit ? 0xFFFFFF : p.cream;
            img.set(x, y, ms::lift(c));
        }
}

// The carousel_picture gives both the size and the page position. Using its x and y as the offset
// makes the lit shape cover the same page pixels as the unlit one in the background.
Image24 carousel_overlay(Part part, carousel_picture at) {
    Image24 img = ms::cutout(at.w, at.h);
    carousel(img, at.x, at.y, part, true);
    return img;
}

// ---- the exit button -----------------------------------------------------------------

constexpr int kExitX = 571, kExitY = 421, kExitW = 64, kExitH = 54;

// Draws into a picture of its own and pastes it at (x, y). The page background and the separate
// lit button therefore share one layout and differ only in colours.
void exit_button(Image24& img, int x, int y, bool lit) {
    const ms::Palette& p = ms::palette();
    Image24 b(kExitW, kExitH);
    ms::plate(b, 0, 0, kExitW, kExitH, lit ? p.plate_lit : kit::mix(p.plate, p.plate_lit, 90), p.plate, lit);
    // A door and an arrow leaving through it.
    ms::Mask icon(kExitW, kExitH);
    // The door is an 18 by 26 block with a 12 by 20 hole cleared 3 pixels in, which leaves a frame
    // 3 pixels thick. The knob has to come after the clearing or it would be wiped out.
    icon.rect(14, 8, 18, 26);
    icon.rect(17, 11, 12, 20, false);
    icon.disc(26, 22, 1.6);
    icon.line(30, 21, 48, 21, 2.2);
    icon.line(48, 21, 42, 15, 2.2);
    icon.line(48, 21, 42, 27, 2.2);
    const uint32_t ink = lit ? p.gold_lit : p.cream;
    for (int r = 0; r < kExitH; ++r)
        for (int c = 0; c < kExitW; ++c)
            if (icon.at(c, r)) b.set(c, r, ms::lift(ink));
    // The word has the strip from y = 36 to 51 to itself, just below the door, which ends at 34.
    ms::text(b, 2, 36, kExitW - 4, 15, "SALIR", 11, lit ? p.gold_lit : p.cream);
    img.paste(b, x, y);
}

// ---- the modes ------------------------------------------------------------------------

constexpr int kPicW = 362, kPicH = 100, kCapW = 330, kCapH = 40;

// The order is shared with the cases of mode_picture(): entry n - 1 becomes "txtN" and case n - 1
// becomes "opcN". Moving a mode means moving it in both places.
const char* const kCaptions[8] = {"COMPETICIÓN", "MODO CARRERA", "JUEGO LIBRE",  "DOS JUGADORES",
                                  "TUTORIAL",    "CRÉDITOS",     "CONFIGURACIÓN", "REPETICIONES"};

// A standing or running figure: head, torso and limbs.
void figure(ms::Mask& m, double x, double y, double s, bool running) {
    // Sizes are fractions of s around the hips' upper side. With s = 84 and y = 48, as in
    // mode_picture(), the head's top is near y = 4 and the feet near 88, inside the 100-pixel
    // picture.
    m.disc(x, y - 0.42 * s, 0.1 * s);
    m.line(x, y - 0.3 * s, x, y + 0.08 * s, 0.06 * s);
    if (running) {
        m.line(x, y - 0.22 * s, x + 0.2 * s, y - 0.06 * s, 0.045 * s);
        m.line(x, y - 0.22 * s, x - 0.2 * s, y - 0.1 * s, 0.045 * s);
        m.line(x, y + 0.08 * s, x + 0.22 * s, y + 0.26 * s, 0.05 * s);
        m.line(x + 0.22 * s, y + 0.26 * s, x + 0.2 * s, y + 0.48 * s, 0.045 * s);
        m.line(x, y + 0.08 * s, x - 0.2 * s, y + 0.3 * s, 0.05 * s);
        m.line(x - 0.2 * s, y + 0.3 * s, x - 0.38 * s, y + 0.26 * s, 0.045 * s);
    } else {
        m.line(x, y - 0.22 * s, x + 0.16 * s, y + 0.02 * s, 0.045 * s);
        m.line(x, y - 0.22 * s, x - 0.16 * s, y + 0.02 * s, 0.045 * s);
        m.line(x, y + 0.08 * s, x + 0.1 * s, y + 0.48 * s, 0.05 * s);
        m.line(x, y + 0.08 * s, x - 0.1 * s, y + 0.48 * s, 0.05 * s);
    }
}

// Ten corners, 36 degrees apart, alternate between the full radius and 0.45 of it. With r = 16 the
// inner corners lie 7.2 from the centre.
void star(ms::Mask& m, double cx, double cy, double r) {
    std::vector<std::pair<double, double>> pts;
    for (int k = 0; k < 10; ++k) {
        // Starting at minus a quarter turn puts the first outer corner straight up, because y
        // grows downwards.
        const double a = -M_PI / 2 + k * M_PI / 5, rr = k % 2 ? r * 0.45 : r;
        pts.emplace_back(cx + rr * std::cos(a), cy + rr * std::sin(a));
    }
    m.polygon(pts);
}

// Takes n from 0 to 7; any other value gives a pictogram with nothing drawn in it. Calls ending in
// false clear pixels set earlier, so their place in the sequence matters.
Image24 mode_picture(int n) {
    ms::Mask m(kPicW, kPicH);
    const double cx = kPicW / 2.0, cy = 48, s = 84;
    switch (n) {
    case 0:  // a sprinter breaking the tape
        figure(m, cx - 10, cy, s, true);
        m.line(cx - 90, 20, cx - 90, 92, 3);
        m.line(cx + 90, 20, cx + 90, 92, 3);
        // The tape is two pieces at slightly different heights with a gap of 14 pixels between
        // them, which is what makes it look broken.
        m.line(cx - 90, 46, cx + 2, 50, 2);
        m.line(cx + 16, 38, cx + 90, 44, 2);
        break;
    case 1:  // a runner beside a calendar page
        figure(m, cx - 50, cy, s, true);
        m.rect(static_cast<int>(cx + 10), 18, 70, 70);
        // Clearing this inner area leaves a 16-pixel heading band at the top and a 4-pixel border
        // elsewhere. The day squares, 10 pixels wide on a 15-pixel pitch, are then set back into
        // the hole.
        m.rect(static_cast<int>(cx + 14), 34, 62, 50, false);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) m.rect(static_cast<int>(cx + 18 + c * 15), 38 + r * 15, 10, 10);
        m.disc(cx + 26, 16, 4);
        m.disc(cx + 64, 16, 4);
        break;
    case 2:  // a javelin thrower
        // Built from fixed pixel offsets, not from figure(), which only runs or stands. Changing s
        // does not resize this one.
        m.disc(cx - 10, cy - 34, 8);
        m.line(cx - 10, cy - 24, cx - 16, cy + 8, 5);
        m.line(cx - 12, cy - 18, cx - 40, cy - 24, 4);
        m.line(cx - 12, cy - 18, cx + 16, cy - 4, 4);
        m.line(cx - 16, cy + 8, cx + 6, cy + 26, 4.5);
        m.line(cx + 6, cy + 26, cx + 2, cy + 44, 4);
        m.line(cx - 16, cy + 8, cx - 34, cy + 28, 4.5);
        m.line(cx - 34, cy + 28, cx - 50, cy + 26, 4);
        m.line(cx - 90, cy - 10, cx + 110, cy - 40, 2.2);
        break;
    case 3:  // two runners side by side
        figure(m, cx - 40, cy, s, true);
        figure(m, cx + 40, cy, s, true);
        break;
    case 4:  // a coach with a board
        figure(m, cx - 50, cy, s, false);
        m.rect(static_cast<int>(cx - 10), 16, 100, 64);
        // Hollows the board to a frame 4 pixels thick; the cross, ring and arrow drawn next would
        // be lost if they came before it.
        m.rect(static_cast<int>(cx - 6), 20, 92, 56, false);
        m.line(cx + 6, 34, cx + 30, 58, 2.5);
        m.line(cx + 6, 58, cx + 30, 34, 2.5);
        m.ring(cx + 62, 46, 8, 12);
        m.line(cx + 30, 46, cx + 48, 46, 2);
        break;
    case 5:  // a film reel with stars
        m.ring(cx, cy, 34, 44);
        m.disc(cx, cy, 8);
        // The six holes' discs sit at radius 21 and span 13 to 29, so they touch neither the hub,
        // which ends at 8, nor the rim, which starts at 34.
        for (int k = 0; k < 6; ++k) m.disc(cx + 21 * std::cos(k * M_PI / 3), cy + 21 * std::sin(k * M_PI / 3), 8);
        star(m, cx - 90, 30, 16);
        star(m, cx + 90, 34, 18);
        star(m, cx - 70, 74, 11);
        star(m, cx + 76, 78, 12);
        break;
    case 6:  // a gear with sliders
        m.disc(cx - 60, cy, 30);
        // The teeth are spokes from the centre out to 40, so 10 pixels stick out of the radius 30
        // disc. They cross the middle, which is why the axle hole is cleared after them.
        for (int k = 0; k < 8; ++k) {
            const double a = k * M_PI / 4;
            m.line(cx - 60, cy, cx - 60 + 40 * std::cos(a), cy + 40 * std::sin(a), 7);
        }
        m.disc(cx - 60, cy, 11, false);
        for (int k = 0; k < 3; ++k) {
            const double y = 24 + k * 26;
            m.line(cx + 10, y, cx + 120, y, 2.5);
            m.disc(cx + 30 + k * 34, y, 8);
        }
        break;
    case 7:  // a camera with a play triangle
        m.rect(static_cast<int>(cx - 80), 22, 110, 60);
        // The lens is a radius 22 hole in the body with a radius 14 disc put back, leaving a dark
        // ring 8 pixels wide.
        m.disc(cx - 25, 52, 22, false);
        m.disc(cx - 25, 52, 14);
        m.rect(static_cast<int>(cx - 64), 14, 30, 10);
        m.polygon({{cx + 50, 22}, {cx + 50, 82}, {cx + 104, 52}});
        break;
    }
    return ms::pictogram(m, 2);
}

// ---- the portraits -------------------------------------------------------------------

constexpr int kPortW = 140, kPortH = 80;

// The name goes through kit::cp1252 and the colours through ms::lift when portrait() uses them. A
// hair_style outside 0 to 3 is drawn as a cap.
struct Character {
    const char* name;
    uint32_t skin, hair, shirt, backdrop;
    int hair_style;  // 0 short, 1 long, 2 bald with a beard, 3 curly, 4 cap
};
// Entry n - 1 becomes "ocultoN.bmp", and the OPC_OCULTOn text in menup_texts() names the same
// character. Reordering this table alone would put the wrong sentence with a portrait.
const Character kCharacters[8] = {
    {"Pradun", 0xE8C4A0, 0x5A3418, 0x2C64C8, 0x3A5A8C, 0},   {"Velktris", 0xC89468, 0xE8D070, 0xC83830, 0x5A3A6C, 1},
    {"Tomsil", 0x8C5A34, 0x1C1410, 0x30A058, 0x2C6A6A, 3},   {"Ufe", 0xF0D0B0, 0xC05A20, 0xE8B030, 0x6A4A2C, 4},
    {"Kuva", 0xD8A878, 0x2A1A10, 0x8040B0, 0x305A38, 1},     {"Nirboke", 0x6A4028, 0x4A4A4A, 0xF08030, 0x2A3A6A, 2},
    {"Wiks", 0xE0B890, 0xA8A8A8, 0x208898, 0x6A2C3A, 0},     {"Felum", 0xB07850, 0x7A2A1A, 0xF0F0F0, 0x3C3C6C, 3},
};

// Shapes are first collected in four separate masks and only then coloured pixel by pixel. What
// covers what depends on the final loop, not on the order in which the masks are filled.
Image24 portrait(const Character& ch) {
    const ms::Palette& p = ms::palette();
    Image24 img(kPortW, kPortH);
    img.fill_rect(0, 0, kPortW, kPortH, ms::lift(ch.backdrop));
    // Face, hair, shirt in a little cartoon.
    ms::Mask shirt(kPortW, kPortH), face(kPortW, kPortH), hair(kPortW, kPortH), eyes(kPortW, kPortH);
    const double fx = 46, fy = 34;
    // The centre is below the 80-pixel picture, so only the disc's top, from y = 60 down, shows as
    // shoulders.
    shirt.disc(fx, 96, 36);
    face.disc(fx, fy, 17);
    face.disc(fx - 17, fy + 1, 4);
    face.disc(fx + 17, fy + 1, 4);
    switch (ch.hair_style) {
    // The disc spans y = 8 to 40 and everything from 28 down is cleared, which leaves a cap of
    // hair above the eyes.
    case 0: hair.disc(fx, fy - 10, 16); hair.rect(0, static_cast<int>(fy - 6), kPortW, 30, false); break;
    case 1: hair.disc(fx, fy - 6, 20); hair.rect(static_cast<int>(fx - 14), static_cast<int>(fy - 12), 28, 40, false);
            // This 42-pixel block lengthens the hair, and the clearing after it opens a 28-pixel
            // window for the face. A 7-pixel strand remains on either side.
            hair.rect(static_cast<int>(fx - 21), static_cast<int>(fy - 6), 42, 30);
            hair.rect(static_cast<int>(fx - 14), static_cast<int>(fy - 12), 28, 40, false); break;
    // The beard is a disc around the chin with everything above y = 42 cleared, so the skull stays
    // bare.
    case 2: hair.disc(fx, fy + 12, 14); hair.rect(0, 0, kPortW, static_cast<int>(fy + 8), false); break;
    // Seven small discs 5 pixels apart make the curls; the odd ones sit 3 pixels higher for an
    // uneven outline.
    case 3: for (int k = 0; k < 7; ++k) hair.disc(fx - 15 + k * 5, fy - 14 - (k % 2) * 3, 6); break;
    default: hair.disc(fx, fy - 10, 17); hair.rect(0, static_cast<int>(fy - 9), kPortW, 30, false);
             // The peak covers rows 22 to 25, while the clearing before it starts at row 25. Drawn
             // earlier, the peak would lose its lowest row.
             hair.rect(static_cast<int>(fx), static_cast<int>(fy - 12), 26, 4); break;
    }
    eyes.disc(fx - 6, fy - 2, 2.2);
    eyes.disc(fx + 6, fy - 2, 2.2);
    // The mouth shares the eyes' mask and so is painted last, which keeps it visible on top of the
    // beard.
    eyes.line(fx - 6, fy + 8, fx + 6, fy + 8, 1.3);
    for (int y = 0; y < kPortH; ++y)
        for (int x = 0; x < kPortW; ++x) {
            // Long hair falls behind the face; the other styles lie over it.
            const bool behind = ch.hair_style == 1;
            // Later lines win where masks overlap: shirt, long hair, face, other hair, then eyes
            // and mouth.
            if (shirt.at(x, y)) img.set(x, y, ms::lift(ch.shirt));
            if (behind && hair.at(x, y)) img.set(x, y, ms::lift(ch.hair));
            if (face.at(x, y)) img.set(x, y, ms::lift(ch.skin));
            if (!behind && hair.at(x, y)) img.set(x, y, ms::lift(ch.hair));
            if (eyes.at(x, y)) img.set(x, y, 0x181818);
        }
    // The name plate on the right.
    ms::plate(img, 78, 50, 56, 20, p.plate_lit, p.plate);
    ms::text(img, 80, 52, 52, 16, kit::cp1252(ch.name), 10, p.cream, false);
    ms::frame(img, 0, 0, kPortW, kPortH);
    return img;
}

// ---- the page background -------------------------------------------------------------

Image24 main_background() {
    const ms::Palette& p = ms::palette();
    Image24 img = ms::background(430);
    // The stage of the option picture: a soft spotlight over a framed strip.
    for (int y = 30; y < 150; ++y)
        for (int x = 120; x < 536; ++x) {
            // Distance in an ellipse with half-axes 210 and 62 around (328, 96). The blend weight
            // is 120 at the centre, 60 halfway out and 0 at the edge, so the spot has no visible
            // outline there.
            const double d = std::hypot((x - 328) / 210.0, (y - 96) / 62.0);
            if (d < 1.0) img.set(x, y, ms::lift(kit::mix(img.get(x, y), 0x3C5A9C, static_cast<int>((1 - d) * 120))));
        }
    // The inside must hold the pictures of mode_picture(): 376 by 112 leaves 7 pixels at the sides
    // and 6 above and below a centred 362 by 100 picture.
    ms::frame(img, 140, 40, 376, 112);
    // The page is drawn at offset 0 with all parts unlit. The three shapes do not overlap, so
    // their order is free.
    carousel(img, 0, 0, Part::Left, false);
    carousel(img, 0, 0, Part::Right, false);
    carousel(img, 0, 0, Part::Ball, false);
    // Has the same 330 by 40 size as kCapW and kCapH, the caption cutouts' size, so a change to
    // one needs the other.
    ms::plate(img, 163, 381, 330, 40, 0x1A2C5C, 0x0E1A3A);
    exit_button(img, kExitX, kExitY, false);
    ms::text(img, 8, 440, 300, 30, "VELMORA 2000 OSTREVO", 18, p.gold);
    return img;
}

// ---- the dialogs -------------------------------------------------------------------------

constexpr int kPanelW = 268, kPanelH = 110, kAnsW = 80, kAnsH = 24;

// Uses the same size and text height as the unlit buttons in dialog_panel(), so the lit picture
// can replace one without a shift.
Image24 answer(const char* word, bool lit) {
    Image24 img(kAnsW, kAnsH);
    ms::answer_button(img, 0, 0, kAnsW, kAnsH, kit::cp1252(word), 13, lit);
    return img;
}

// The answer NO stands 118 pixels right of SÍ, which leaves 38 between the buttons. With yes_x =
// 61 it ends at 259 of the panel's 268 pixels, so there is little room to move further right.
Image24 dialog_panel(const char* question, int yes_x, int yes_y) {
    Image24 img = ms::panel(kPanelW, kPanelH);
    ms::text(img, 10, 22, kPanelW - 20, 40, kit::cp1252(question), 14);
    ms::answer_button(img, yes_x, yes_y, kAnsW, kAnsH, kit::cp1252("SÍ"), 13, false);
    ms::answer_button(img, yes_x + 118, yes_y, kAnsW, kAnsH, "NO", 13, false);
    return img;
}

// ---- the help panel -------------------------------------------------------------------------

Image24 help_panel() {
    const ms::Palette& p = ms::palette();
    Image24 img = ms::panel(453, 279);
    ms::text(img, 60, 14, 333, 40, "AYUDA", 24, p.gold);
    // The "?" badge.
    ms::Mask badge(453, 279);
    badge.disc(40, 34, 20);
    for (int y = 0; y < 279; ++y)
        for (int x = 0; x < 453; ++x)
            if (badge.at(x, y)) img.set(x, y, ms::lift(p.gold));
    // The text box is the square around the badge's disc, centre (40, 34) and radius 20. It has to
    // follow the loop, which would otherwise paint gold over the question mark.
    ms::text(img, 20, 14, 40, 40, "?", 26, p.ink, false);
    // The text area, dark, from (60, 66) to (441, 269).
    ms::plate(img, 56, 62, 390, 212, p.well, p.well);
    // Flattens the inside of the plate to one colour and leaves its edge, 4 to 5 pixels wide, as a
    // border.
    img.fill_rect(60, 66, 381, 203, ms::lift(p.well));
    return img;
}

// ---- texts ------------------------------------------------------------------------------------

Bytes menup_texts() {
    kit::IniWriter w;
    // Texts with accents need kit::cp1252. The plain ASCII ones have the same bytes in either
    // encoding and can be passed directly.
    w.section("GLOBAL")
        .key("OPC_ANTERIOR", "Modo anterior")
        .key("OPC_SIGUIENTE", "Modo siguiente")
        .key("OPC_SELECCION", "Entrar en el modo elegido")
        .key("OPC_SALIR", "Salir del juego")
        .key("OPC_OCULTO1", kit::cp1252("Pradun entrena hasta en sueños"))
        .key("OPC_OCULTO2", kit::cp1252("Velktris nunca pierde una salida"))
        .key("OPC_OCULTO3", kit::cp1252("Tomsil lanza la jabalina y la recoge"))
        .key("OPC_OCULTO4", kit::cp1252("Ufe corre más rápido que su sombra"))
        .key("OPC_OCULTO5", kit::cp1252("Kuva salta la valla y la valla aplaude"))
        .key("OPC_OCULTO6", kit::cp1252("Nirboke cuenta las vueltas por ti"))
        .key("OPC_OCULTO7", kit::cp1252("Wiks llega tarde, pero llega primero"))
        .key("OPC_OCULTO8", kit::cp1252("Felum afina el cronómetro con un martillo"));
    return w.bytes();
}

Bytes abort_texts() {
    kit::IniWriter w;
    // One file serves both dialogs: the first pair of keys answers leaving the mode, the pair
    // ending in R answers leaving the game.
    w.section("GLOBAL")
        .key("OPC_SI", "Abandonar el modo")
        .key("OPC_NO", "Seguir jugando")
        .key("OPC_SIR", "Salir al escritorio")
        .key("OPC_NOR", kit::cp1252("Volver al menú"));
    return w.bytes();
}

const char* const kMenup = "manager\\menup.dat";

std::string numbered(const char* stem, int n) { return stem + std::to_string(n) + ".bmp"; }

// The rows hold functions, not finished pictures, so nothing is drawn when this object is
// constructed during static initialisation.
const kit::Table main_menu_table({
    {kMenup, "fondopri.bmp", [] { return bmp(main_background()); }},
    {kMenup, "opc_izq.bmp", [] { return bmp(carousel_overlay(Part::Left, carousel_left)); }},
    {kMenup, "opc_der.bmp", [] { return bmp(carousel_overlay(Part::Right, carousel_right)); }},
    {kMenup, "bola.bmp", [] { return bmp(carousel_overlay(Part::Ball, carousel_ball)); }},
    {kMenup, "xsalir.bmp", [] {
         // The image is exactly the button's size, so it is drawn at (0, 0) and not at its page
         // position.
         Image24 img(kExitW, kExitH);
         exit_button(img, 0, 0, true);
         return bmp(img);
     }},
    {kMenup, "spanish.ini", menup_texts},
    {"manager\\abort.dat", "base.bmp", [] { return bmp(dialog_panel("¿ABANDONAR EL MODO DE JUEGO?", 59, 80)); }},
    {"manager\\abort.dat", "exit.bmp", [] { return bmp(dialog_panel("¿SALIR DEL JUEGO?", 61, 81)); }},
    {"manager\\abort.dat", "si.bmp", [] { return bmp(answer("SÍ", true)); }},
    {"manager\\abort.dat", "no.bmp", [] { return bmp(answer("NO", true)); }},
    {"manager\\abort.dat", "spanish.ini", abort_texts},
    {"manager\\base.dat", "ayuda.bmp", [] { return bmp(help_panel()); }},
});

// The numbered members, one row each.
struct NumberedRows {
    // File names count from 1 and the arrays from 0, hence n - 1. The lambdas must copy n, since
    // they are called after the loop has ended.
    NumberedRows() {
        for (int n = 1; n <= 8; ++n) {
            kit::add_row({kMenup, numbered("txt", n),
                          [n] { return bmp(ms::text_cutout(kCapW, kCapH, kit::cp1252(kCaptions[n - 1]), 26)); }});
            kit::add_row({kMenup, numbered("opc", n), [n] { return bmp(mode_picture(n - 1)); }});
            kit::add_row({kMenup, numbered("oculto", n), [n] { return bmp(portrait(kCharacters[n - 1])); }});
        }
    }
};
// Looks unused, but constructing it is what adds the 24 numbered pictures; without it they would
// be absent from the archive.
const NumberedRows numbered_rows;

}  // namespace
