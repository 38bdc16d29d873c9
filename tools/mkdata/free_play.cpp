// The free-play pages: the athlete page "manager\freepla1.dat" (twenty
// athletes, a man and a woman of each country, in their countries' vests)
// and the event page "manager\freepla2.dat" (one picture per event, the
// arrows that step through them), in the menu style of
// tools/kit/menu_style.h.
#include <algorithm>
#include <cmath>
#include <string>

#include "frontend/free_play.h"
#include "tools/kit/bmp_writer.h"
#include "tools/kit/ini_writer.h"
#include "tools/kit/menu_style.h"
#include "tools/kit/registry.h"
#include "tools/mkdata/countries.h"
#include "tools/mkdata/event_art.h"
#include "tools/mkdata/event_names.h"

namespace {

namespace ms = kit::menu_style;
using kit::Bytes;
using kit::Image24;
using mkdata::kCountries;
using mkdata::kCountryTable;

Bytes bmp(const Image24& img) { return kit::write_bmp(img); }

// ---- the athletes -----------------------------------------------------------------------

constexpr int kFigW = ATHLETE_W, kFigH = ATHLETE_H;

// Picked by skin_tone(), which takes the index modulo 4; a change in the number of tones has to be
// made there as well.
constexpr uint32_t kSkinTones[4] = {0xF0CCA8, 0xD8A478, 0xA8703C, 0x6E4424};
constexpr uint32_t kHair[4] = {0x3A2412, 0xC8A050, 0x1A1410, 0x6A3018};

// The parts of one athlete as masks in a picture of kFigW x kFigH.
struct Figure {
    // The masks may overlap, as legs and shorts do. What shows in the end is decided by the order
    // of tests in paint_athlete().
    ms::Mask skin{kFigW, kFigH}, hair{kFigW, kFigH}, vest{kFigW, kFigH}, trim{kFigW, kFigH};
    ms::Mask shorts{kFigW, kFigH}, shoes{kFigW, kFigH};
    // Tells whether a point belongs to the silhouette. The outline search asks up to two pixels
    // beyond the picture, so Mask::at() has to answer for such points too.
    bool any(int x, int y) const {
        return skin.at(x, y) || hair.at(x, y) || vest.at(x, y) || trim.at(x, y) || shorts.at(x, y) || shoes.at(x, y);
    }
};

// A standing athlete filling the inner part of the picture (x 14..50,
// y 8..88): head at the top, feet at the bottom. The pose shifts a little by
// country so the crowd does not look cloned.
Figure figure(int country, bool woman) {
    Figure f;
    // The lean is -1.5, 0 or 1.5 pixels by the remainder of country / 3. It moves the head fully
    // and the neck about half as much, while shoulders and legs stay in place.
    const double cx = 32, lean = (country % 3 - 1) * 1.5;
    const double sh = woman ? 8.5 : 10;  // half the shoulders
    // Head and neck.
    f.skin.disc(cx + lean, 16, 7);
    f.skin.line(cx + lean * 0.6, 20, cx + lean * 0.5, 27, 2.8);
    if (woman) {
        f.hair.disc(cx + lean, 13, 7.5);
        f.hair.rect(0, 16, kFigW, kFigH, false);
        f.hair.disc(cx + lean + 7, 14, 3.5);  // the ponytail
        f.hair.line(cx + lean + 8, 15, cx + lean + 10, 26, 2.5);
    } else {
        f.hair.disc(cx + lean, 13, 7.2);
        // The same cut, two lines higher, for a shorter cap.
        f.hair.rect(0, 14, kFigW, kFigH, false);
    }
    // Arms hanging beside the body, hands on the thighs.
    const double arm_out = woman ? 2.5 : 3.5;
    f.skin.line(cx - sh + 1, 29, cx - sh - arm_out, 46, 3);
    f.skin.line(cx - sh - arm_out, 46, cx - sh - arm_out + 1, 60, 2.7);
    f.skin.line(cx + sh - 1, 29, cx + sh + arm_out, 46, 3);
    f.skin.line(cx + sh + arm_out, 46, cx + sh + arm_out - 1, 60, 2.7);
    // Vest: shoulders to waist, a band of the trim colour across the chest.
    f.vest.polygon({{cx - sh, 26}, {cx + sh, 26}, {cx + sh - 2, 52}, {cx - sh + 2, 52}});
    // Discs at both upper corners round off the shoulders of the polygon.
    f.vest.disc(cx - sh + 1, 28, 2.5);
    f.vest.disc(cx + sh - 1, 28, 2.5);
    // Cuts the neckline out of the vest so that the neck drawn earlier shows through. It follows
    // the polygon and discs, which would otherwise fill it again.
    f.vest.disc(cx + lean * 0.5, 25, 3.2, false);  // the neckline
    for (int y = 36; y < 40; ++y)
        for (int x = 0; x < kFigW; ++x)
            if (f.vest.at(x, y)) f.trim.set(x, y), f.vest.set(x, y, false);
    // Shorts and legs.
    f.shorts.polygon({{cx - sh + 2, 51}, {cx + sh - 2, 51}, {cx + sh - 1, 64}, {cx + 1, 64}, {cx, 58}, {cx - 1, 64},
                      {cx - sh + 1, 64}});
    const double feet = woman ? 4.5 : 5.5;
    f.skin.line(cx - 4, 63, cx - feet, 86, woman ? 3.1 : 3.5);
    f.skin.line(cx + 4, 63, cx + feet, 86, woman ? 3.1 : 3.5);
    // The cast drops the fraction: a man's left shoe starts at 32 - 5.5 - 4 = 22.5, thus 22, and
    // his right one at 35. The offsets -4 and -2 make both reach further outwards than inwards.
    f.shoes.rect(static_cast<int>(cx - feet - 4), 85, 7, 4);
    f.shoes.rect(static_cast<int>(cx + feet - 2), 85, 7, 4);
    return f;
}

// Steps through the four tones by country. The woman's index is one above the man's, so the two of
// one country always differ: country 1 gives index 3 for him and 4 % 4 = 0 for her.
uint32_t skin_tone(int country, bool woman) { return kSkinTones[(country * 3 + (woman ? 1 : 0)) % 4]; }

// Paints the athlete with its top-left corner at (ox, oy) of img: a dark
// outline around it on the page, a light one and brighter colours lit.
void paint_athlete(Image24& img, int ox, int oy, int country, bool woman, bool lit) {
    const mkdata::Country& c = kCountryTable[country];
    const Figure f = figure(country, woman);
    const uint32_t outline = lit ? 0xFFF4C0 : ms::palette().ink;
    // All colours of the body go through here: lit figures are first mixed towards white, and both
    // kinds then pass ms::lift().
    auto bright = [lit](uint32_t col) { return ms::lift(lit ? kit::mix(col, 0xFFFFFF, 70) : col); };
    for (int y = 0; y < kFigH; ++y)
        for (int x = 0; x < kFigW; ++x) {
            // The tests run from the lowest layer to the highest and the last match wins, so
            // shorts cover the legs, the vest covers the shorts, and hair and shoes lie on top.
            // Reordering them changes what is visible.
            uint32_t col = 0;
            if (f.skin.at(x, y)) col = skin_tone(country, woman);
            if (f.shorts.at(x, y)) col = c.shorts;
            if (f.vest.at(x, y)) col = c.vest;
            if (f.trim.at(x, y)) col = c.trim;
            // The woman's index is two away from the man's, which gives the two of a country
            // different hair.
            if (f.hair.at(x, y)) col = kHair[(country + (woman ? 2 : 0)) % 4];
            if (f.shoes.at(x, y)) col = 0xF4F4F4;
            if (f.any(x, y)) {
                img.set(ox + x, oy + y, bright(col));
                continue;
            }
            // Outside the body, looks for a body pixel within a distance of 2. The test on squares
            // takes (2, 0) and (1, 1) but not (2, 1), which rounds the outline. Pixels with
            // nothing near are left alone, so the page or the cutout's ground stays visible.
            bool near = false;
            for (int dy = -2; dy <= 2 && !near; ++dy)
                for (int dx = -2; dx <= 2 && !near; ++dx)
                    if (dx * dx + dy * dy <= 4 && f.any(x + dx, y + dy)) near = true;
            if (near) img.set(ox + x, oy + y, ms::lift(outline));
        }
}

// Same size and pose as the figure on the page, in its lit colours and on a cutout ground, so it
// covers the resting figure when laid on the same spot.
Image24 athlete_hover(int country, bool woman) {
    Image24 img = ms::cutout(kFigW, kFigH);
    paint_athlete(img, 0, 0, country, woman, true);
    return img;
}

// A soft light on the page around a group of athletes.
void spotlight(Image24& img, int cx, int cy, int rx, int ry) {
    // The bounds are cut to the 640 x 480 page because an ellipse may reach past it: the one at x
    // 548 with radius 110 would run to 658.
    for (int y = std::max(0, cy - ry); y < std::min(480, cy + ry); ++y)
        for (int x = std::max(0, cx - rx); x < std::min(640, cx + rx); ++x) {
            // Distance measured in radii: 0 in the centre, 1 on the rim of the ellipse.
            const double d = std::hypot((x - cx) / static_cast<double>(rx), (y - cy) / static_cast<double>(ry));
            // The strength falls evenly from 110 in the centre to 0 on the rim, so the light has
            // no visible edge.
            if (d < 1.0) img.set(x, y, ms::lift(kit::mix(img.get(x, y), 0x4A68A8, static_cast<int>((1 - d) * 110))));
        }
}

void title(Image24& img, const char* big, const char* small) {
    const ms::Palette& p = ms::palette();
    ms::text(img, 170, 14, 300, 44, kit::cp1252(big), 32, p.gold);
    ms::text(img, 170, 56, 300, 24, kit::cp1252(small), 16, p.cream);
}

// Paints the page from back to front. The lights come before the texts, the plate and the figures
// because spotlight() mixes into whatever pixels are already there and would tint them.
Image24 athlete_page() {
    const ms::Palette& p = ms::palette();
    Image24 img = ms::background(430);
    title(img, "JUEGO LIBRE", "ELIGE TU ATLETA");
    spotlight(img, 548, 190, 110, 160);
    spotlight(img, 86, 347, 110, 150);
    ms::text(img, 470, 30, 170, 24, "HOMBRES", 16, p.gold);
    ms::text(img, 10, 193, 180, 24, "MUJERES", 16, p.gold);
    // The countries and their colours, in the middle of the page.
    ms::plate(img, 200, 100, 240, 310, p.plate_lit, p.plate);
    ms::text(img, 204, 106, 232, 24, kit::cp1252("PAÍSES"), 16, p.gold);
    for (int c = 0; c < kCountries; ++c) {
        const mkdata::Country& k = kCountryTable[c];
        // Lines are 27 pixels apart. The tenth starts at 136 + 9 * 27 = 379 and its text box ends
        // at 403, inside the plate that ends at 410; an eleventh would not fit.
        const int y = 136 + c * 27;
        // A small flag in three layers: a cream rectangle that leaves a one-pixel frame, the vest
        // colour inside it, and a band of the trim colour across the middle.
        img.fill_rect(213, y + 2, 28, 20, ms::lift(p.cream));
        img.fill_rect(214, y + 3, 26, 18, ms::lift(k.vest));
        img.fill_rect(214, y + 10, 26, 4, ms::lift(k.trim));
        ms::text(img, 246, y, 184, 24, kit::cp1252(k.name), 13, p.cream);
    }
    // The athletes back to front: the lower a figure stands, the nearer it is.
    for (const free_play_athlete& k : free_play_drawing_order().at) {
        const free_play_spot s = free_play_spot_of(k);
        // Sex 1 is the woman. The figures are painted unlit here; athlete_hover() makes the lit
        // ones.
        paint_athlete(img, s.x, s.y, k.country, k.sex == 1, false);
    }
    ms::icon(img, 367, 427, ms::Icon::Help, false);
    ms::icon(img, 409, 427, ms::Icon::Options, false);
    ms::icon(img, 459, 427, ms::Icon::Exit, false);
    return img;
}

// ---- the events ---------------------------------------------------------------------------

constexpr int kPicW = 240, kPicH = 136, kPicX = 161, kPicY = 164;

enum class Look {
    Sprint, Hurdles, Steeple, Relay, LongJump, TripleJump, HighJump, PoleVault,
    Shot, Javelin, Discus, Hammer, Swim, Lift, Archery, Skeet, Pistol
};

// Maps an entry of kEventNames to its pictogram, so it has to follow any change in that table's
// order. The flat races 0, 1, 2, 13, 14, 16 and 32 are not listed and fall to the default, as
// would an entry outside the table.
Look look_of(int entry) {
    if (entry == 3 || entry == 4 || entry == 31) return Look::Hurdles;
    if (entry == 15) return Look::Steeple;
    if (entry == 17 || entry == 18) return Look::Relay;
    if (entry >= 19 && entry <= 26) return Look::Swim;
    switch (entry) {
    case 5: return Look::LongJump;
    case 6: return Look::TripleJump;
    case 7: return Look::HighJump;
    case 8: return Look::PoleVault;
    case 9: return Look::Shot;
    case 10: return Look::Javelin;
    case 11: return Look::Discus;
    case 12: return Look::Hammer;
    case 27: return Look::Lift;
    case 28: return Look::Archery;
    case 29: return Look::Skeet;
    case 30: return Look::Pistol;
    default: return Look::Sprint;
    }
}

// A running figure at (x, y) (the hip), size s.
void runner(ms::Mask& m, double x, double y, double s, double phase = 1) {
    // Every offset is a fraction of s, so the figure scales as a whole. With s = 70 the head has
    // radius 7 and lies 35 pixels above the hip and about 11 ahead of it.
    m.disc(x + 0.16 * s, y - 0.5 * s, 0.1 * s);
    m.line(x + 0.1 * s, y - 0.38 * s, x, y, 0.065 * s);
    // Each arm is an upper and a lower stroke meeting at the elbow. phase scales their horizontal
    // reach and nothing else: the javelin thrower uses 0.6 for arms held closer, and the legs stay
    // the same.
    m.line(x + 0.08 * s, y - 0.32 * s, x + 0.3 * s * phase, y - 0.16 * s, 0.045 * s);
    m.line(x + 0.3 * s * phase, y - 0.16 * s, x + 0.36 * s * phase, y - 0.34 * s, 0.04 * s);
    m.line(x + 0.08 * s, y - 0.32 * s, x - 0.18 * s * phase, y - 0.2 * s, 0.045 * s);
    m.line(x - 0.18 * s * phase, y - 0.2 * s, x - 0.3 * s * phase, y - 0.36 * s, 0.04 * s);
    m.line(x, y, x + 0.26 * s, y + 0.16 * s, 0.055 * s);
    m.line(x + 0.26 * s, y + 0.16 * s, x + 0.24 * s, y + 0.42 * s, 0.05 * s);
    m.line(x, y, x - 0.2 * s, y + 0.24 * s, 0.055 * s);
    m.line(x - 0.2 * s, y + 0.24 * s, x - 0.42 * s, y + 0.2 * s, 0.05 * s);
}

// A figure with head, trunk and straddled legs but no arms; the callers add those to suit the
// event. As in runner(), (x, y) is the hip.
void standing(ms::Mask& m, double x, double y, double s) {
    m.disc(x, y - 0.5 * s, 0.1 * s);
    m.line(x, y - 0.38 * s, x, y, 0.065 * s);
    m.line(x, y, x - 0.12 * s, y + 0.42 * s, 0.055 * s);
    m.line(x, y, x + 0.12 * s, y + 0.42 * s, 0.055 * s);
}

// Two rings 3 pixels thick and a filled centre, in proportion to r: for r = 34 the rings end at 34
// and 20.4 and the centre has radius 7.5. The radius must be above 5 for the inner ring to have a
// hole.
void target(ms::Mask& m, double x, double y, double r) {
    m.ring(x, y, r - 3, r);
    m.ring(x, y, r * 0.6 - 3, r * 0.6);
    m.disc(x, y, r * 0.22);
}

// The pictogram of an event in a mask of the picture's upper part.
ms::Mask pictogram(Look look, int entry) {
    ms::Mask m(kPicW, 100);
    // The drawing is placed from the middle of the mask, x 120, with cy = 54 as the height of the
    // hip for most figures. Offsets below are in pixels from that point.
    const double cx = kPicW / 2.0, cy = 54, s = 70;
    switch (look) {
    case Look::Sprint:
        runner(m, cx - 10, cy, s);
        // Among the entries that share this look, 0 to 2 are the short races and 13, 14, 16 and 32
        // the long ones.
        if (entry >= 13) {  // the distance races: a second runner behind
            runner(m, cx - 62, cy + 4, s * 0.8);
        }
        break;
    case Look::Hurdles:
        runner(m, cx - 20, cy - 4, s);
        m.line(cx + 10, cy + 10, cx + 60, cy + 10, 3);
        m.line(cx + 14, cy + 10, cx + 14, cy + 38, 2);
        m.line(cx + 56, cy + 10, cx + 56, cy + 38, 2);
        break;
    case Look::Steeple:
        runner(m, cx - 30, cy - 6, s);
        m.rect(static_cast<int>(cx + 4), static_cast<int>(cy + 8), 70, 6);
        m.rect(static_cast<int>(cx + 10), static_cast<int>(cy + 8), 4, 30);
        m.rect(static_cast<int>(cx + 62), static_cast<int>(cy + 8), 4, 30);
        // Four slanted strokes in front of the barrier stand for the water.
        for (int k = 0; k < 4; ++k) m.line(cx - 90 + k * 30, cy + 42, cx - 76 + k * 30, cy + 38, 2);
        break;
    case Look::Relay:
        runner(m, cx - 50, cy, s);
        runner(m, cx + 30, cy, s);
        m.line(cx - 22, cy - 22, cx + 4, cy - 30, 3);
        break;
    case Look::LongJump:
    case Look::TripleJump:
        // In flight, legs forward, above the sand pit.
        m.disc(cx - 4, cy - 34, 7);
        m.line(cx - 8, cy - 26, cx - 18, cy, 5);
        m.line(cx - 12, cy - 20, cx + 12, cy - 30, 3.5);
        m.line(cx - 12, cy - 20, cx - 32, cy - 34, 3.5);
        m.line(cx - 18, cy, cx + 20, cy - 2, 4);
        m.line(cx + 20, cy - 2, cx + 30, cy + 10, 3.5);
        m.line(cx - 18, cy, cx + 14, cy + 8, 4);
        m.rect(static_cast<int>(cx - 40), static_cast<int>(cy + 30), 120, 8);
        // The triple jump differs from the long jump by three dots at x 20, 40 and 60, ahead of
        // the pit that starts at 80.
        if (look == Look::TripleJump)
            for (int k = 0; k < 3; ++k) m.disc(cx - 100 + k * 20, cy + 38, 3.5);
        break;
    case Look::HighJump:
        m.line(cx - 70, cy - 6, cx + 70, cy - 6, 2.5);
        m.line(cx - 70, cy - 20, cx - 70, cy + 44, 2.5);
        m.line(cx + 70, cy - 20, cx + 70, cy + 44, 2.5);
        // An arched back over the bar.
        m.disc(cx + 30, cy + 2, 7);
        m.line(cx + 24, cy - 6, cx - 4, cy - 18, 5);
        m.line(cx - 4, cy - 18, cx - 28, cy - 10, 5);
        m.line(cx - 28, cy - 10, cx - 40, cy + 6, 4);
        m.line(cx - 40, cy + 6, cx - 36, cy + 22, 3.5);
        m.rect(static_cast<int>(cx - 80), static_cast<int>(cy + 32), 160, 12);
        break;
    case Look::PoleVault:
        m.line(cx - 80, cy + 44, cx + 10, cy - 36, 2.5);
        m.line(cx + 40, cy - 30, cx + 100, cy - 30, 2.5);
        m.disc(cx + 20, cy - 44, 7);
        m.line(cx + 16, cy - 36, cx + 4, cy - 12, 5);
        m.line(cx + 10, cy - 30, cx + 4, cy - 36, 3.5);
        m.line(cx + 4, cy - 12, cx + 26, cy - 4, 4);
        m.line(cx + 4, cy - 12, cx + 20, cy + 8, 4);
        break;
    case Look::Shot:
        standing(m, cx - 10, cy, s);
        m.line(cx - 10, cy - 26, cx + 10, cy - 40, 3.5);
        m.disc(cx + 14, cy - 44, 7);
        m.line(cx - 10, cy - 24, cx - 30, cy - 12, 3.5);
        m.ring(cx - 10, cy + 34, 30, 33);
        break;
    case Look::Javelin:
        runner(m, cx - 20, cy, s, 0.6);
        m.line(cx - 90, cy - 10, cx + 100, cy - 50, 2.2);
        break;
    case Look::Discus:
        standing(m, cx - 20, cy, s);
        m.line(cx - 20, cy - 26, cx + 16, cy - 20, 3.5);
        m.line(cx - 20, cy - 26, cx - 50, cy - 30, 3.5);
        m.disc(cx + 26, cy - 20, 9);
        // Clears a hole in the discus, so it has to follow the filled disc.
        m.disc(cx + 26, cy - 20, 3, false);
        break;
    case Look::Hammer:
        standing(m, cx - 20, cy, s);
        m.line(cx - 20, cy - 26, cx + 8, cy - 36, 3.5);
        m.line(cx + 8, cy - 36, cx + 60, cy - 42, 1.5);
        m.disc(cx + 66, cy - 42, 9);
        m.ring(cx - 20, cy + 30, 46, 49);
        break;
    // Entries 19 to 26 come in pairs of 50 m and 100 m, so halving the offset gives the stroke:
    // entry 24 yields (24 - 19) / 2 = 2, breast. Waves, head and body are common to all four.
    case Look::Swim: {
        // A swimmer in the water; the stroke shows in the arms.
        const int stroke = (entry - 19) / 2;  // free, back, breast, butterfly
        // Each wave starts where the one before ended, which makes one zigzag line. The fifth runs
        // to x 260 and leaves the picture on the right.
        for (int k = 0; k < 5; ++k) {
            const double wx = cx - 110 + k * 50;
            m.line(wx, cy + 18, wx + 25, cy + 12, 2.5);
            m.line(wx + 25, cy + 12, wx + 50, cy + 18, 2.5);
        }
        m.disc(cx + 30, cy + 2, 8);
        m.line(cx + 22, cy + 6, cx - 40, cy + 8, 6);
        if (stroke == 0) {
            m.line(cx + 14, cy + 2, cx + 40, cy - 30, 3.5);
            m.line(cx + 40, cy - 30, cx + 66, cy - 6, 3.5);
        } else if (stroke == 1) {
            m.line(cx + 10, cy + 2, cx - 10, cy - 40, 3.5);
        } else if (stroke == 2) {
            m.line(cx + 16, cy + 4, cx + 50, cy - 4, 3.5);
            m.line(cx - 40, cy + 8, cx - 60, cy - 6, 3.5);
            m.line(cx - 40, cy + 8, cx - 60, cy + 20, 3.5);
        } else {
            m.line(cx + 14, cy + 2, cx + 26, cy - 34, 3.5);
            m.line(cx + 14, cy + 2, cx + 46, cy - 30, 3.5);
        }
        break;
    }
    case Look::Lift:
        standing(m, cx, cy + 4, s);
        m.line(cx, cy - 26, cx - 30, cy - 40, 3.5);
        m.line(cx, cy - 26, cx + 30, cy - 40, 3.5);
        m.line(cx - 70, cy - 40, cx + 70, cy - 40, 2.5);
        m.rect(static_cast<int>(cx - 70), static_cast<int>(cy - 51), 12, 24);
        m.rect(static_cast<int>(cx + 58), static_cast<int>(cy - 51), 12, 24);
        break;
    case Look::Archery:
        m.ring(cx - 36, cy - 26, 26, 29);
        // Erases the left part of the ring and leaves the right one as the bow. The archer stands
        // inside the erased area, so he must be drawn afterwards.
        m.rect(static_cast<int>(cx - 68), static_cast<int>(cy - 60), 30, 70, false);
        standing(m, cx - 60, cy, s);
        // The string spans the full height of the bow: the ring's centre is at cy - 26 and its
        // outer radius 29, which gives cy - 55 and cy + 3.
        m.line(cx - 36, cy - 55, cx - 36, cy + 3, 1);
        m.line(cx - 60, cy - 26, cx + 20, cy - 26, 1.5);
        target(m, cx + 70, cy - 8, 34);
        break;
    case Look::Skeet:
        standing(m, cx - 50, cy, s);
        m.line(cx - 50, cy - 26, cx - 4, cy - 46, 3);
        m.disc(cx + 50, cy - 36, 10);
        m.disc(cx + 82, cy - 20, 8);
        m.disc(cx + 50, cy - 36, 4, false);
        break;
    case Look::Pistol:
        m.rect(static_cast<int>(cx - 80), static_cast<int>(cy - 24), 60, 12);
        m.polygon({{cx - 78, cy - 12}, {cx - 62, cy - 12}, {cx - 70, cy + 20}, {cx - 86, cy + 20}});
        target(m, cx + 60, cy - 4, 38);
        break;
    }
    return m;
}

// Builds the picture in layers: the ground plate, the pictogram, then the name on its own plate.
// The entry indexes kEventNames without a check, so it must lie between 0 and 32.
Image24 event_picture(int entry) {
    const ms::Palette& p = ms::palette();
    Image24 img(kPicW, kPicH);
    ms::plate(img, 0, 0, kPicW, kPicH, 0x1C3470, p.well);
    const ms::Mask m = pictogram(look_of(entry), entry);
    const Image24 pic = ms::pictogram(m, 2);
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x)
            if (pic.get(x, y)) img.set(x, y + 4, pic.get(x, y));
    ms::plate(img, 6, kPicH - 32, kPicW - 12, 26, p.plate_lit, p.plate);
    ms::text(img, 8, kPicH - 30, kPicW - 16, 22, kit::cp1252(mkdata::kEventNames[entry]), 14, p.cream);
    return img;
}

// Leaves the picture's place empty: the pictures are members of their own, opc1.bmp and up, with
// the size of the well inside the frame. The light is painted first, since it mixes with what lies
// under it.
Image24 event_page() {
    const ms::Palette& p = ms::palette();
    Image24 img = ms::background(430);
    title(img, "JUEGO LIBRE", "ELIGE LA PRUEBA");
    spotlight(img, 281, 240, 200, 130);
    // The frame around the picture and an empty well where no picture is shown.
    ms::plate(img, kPicX - 4, kPicY - 4, kPicW + 8, kPicH + 8, p.well, p.well);
    ms::arrow(img, 161, 305, false, false);
    ms::arrow(img, 333, 305, true, false);
    ms::text(img, 229, 305, 104, 40, "PRUEBA", 14, p.cream);
    // Same top and height as the picture, so the two stand level. The four hints are 28 pixels
    // apart and the last ends at 284, above the plate's lower edge at 300.
    ms::plate(img, 430, 164, 190, 136, p.plate_lit, p.plate);
    const char* const hints[4] = {"Clic flecha: otra prueba", "Intro: a la pista", "Esc: otro atleta", "F1: ayuda"};
    for (int k = 0; k < 4; ++k) ms::text(img, 436, 176 + k * 28, 178, 24, kit::cp1252(hints[k]), 12, p.cream);
    ms::icon(img, 372, 427, ms::Icon::Help, false);
    ms::icon(img, 409, 427, ms::Icon::Options, false);
    ms::icon(img, 463, 427, ms::Icon::Exit, false);
    ms::icon(img, 545, 427, ms::Icon::PreviousPage, false);
    ms::icon(img, 580, 427, ms::Icon::NextPage, false);
    return img;
}

// ---- texts --------------------------------------------------------------------------------

void help_lines(kit::IniWriter& w, std::initializer_list<const char*> lines) {
    // Takes the count from the list itself, so LINEAS always agrees with the L keys, which are
    // numbered from 1. Texts are given in UTF-8 and converted here, not by the callers.
    w.section("AYUDA").key("LINEAS", static_cast<int>(lines.size()));
    int n = 1;
    for (const char* l : lines) w.key("L" + std::to_string(n++), kit::cp1252(l));
}

Bytes athlete_texts() {
    kit::IniWriter w;
    w.section("GLOBAL")
        .key("OPC_AYUDA", "Ayuda")
        .key("OPC_OPCIONES", "Opciones")
        .key("OPC_SALIDA", kit::cp1252("Volver al menú principal"));
    help_lines(w, {"En el juego libre puedes probar cualquiera de las pruebas sin competición.",
                   "Pulsa sobre uno de los atletas para elegir su país: los hombres están arriba a la derecha,",
                   "las mujeres abajo a la izquierda.",
                   "Cada vez que eliges un atleta empieza una competición nueva."});
    return w.bytes();
}

Bytes event_texts() {
    kit::IniWriter w;
    w.section("GLOBAL")
        .key("OPC_AYUDA", "Ayuda")
        .key("OPC_OPCIONES", "Opciones")
        .key("OPC_SALIDA", kit::cp1252("Volver al menú principal"))
        .key("OPC_PANTERIOR", "Elegir otro atleta")
        .key("OPC_PSIGUIENTE", "Jugar la prueba")
        .key("OPC_LEFT", "Prueba anterior")
        .key("OPC_RIGTH", "Prueba siguiente");
    // The first two literals have no comma between them and join into one line, so this writes
    // four lines and not five.
    help_lines(w, {"Pulsa con el ratón las flechas bajo la imagen para pasar de una prueba a otra; están todas "
                   "abiertas.",
                   "Pulsa Intro o el icono de página siguiente para jugar la prueba elegida.",
                   "Al terminar verás los resultados y volverás aquí con la misma prueba.",
                   "Esc o el icono de página anterior vuelven a la elección del atleta."});
    return w.bytes();
}

// Plain pointers to literals, set before any static constructor runs; the table and NumberedRows
// below both rely on them during start-up.
const char* const kPage1 = "manager\\freepla1.dat";
const char* const kPage2 = "manager\\freepla2.dat";

// The members with fixed names. The base pictures already contain the resting icons and arrows;
// the images listed here come from icon_image() and arrow_image() on their own.
const kit::Table free_play_table({
    {kPage1, "base.bmp", [] { return bmp(athlete_page()); }},
    {kPage1, "ico1.bmp", [] { return bmp(ms::icon_image(ms::Icon::Help)); }},
    {kPage1, "ico2.bmp", [] { return bmp(ms::icon_image(ms::Icon::Options)); }},
    {kPage1, "ico3.bmp", [] { return bmp(ms::icon_image(ms::Icon::Exit)); }},
    {kPage1, "spanish.ini", athlete_texts},
    {kPage2, "base.bmp", [] { return bmp(event_page()); }},
    {kPage2, "ico1.bmp", [] { return bmp(ms::icon_image(ms::Icon::Help)); }},
    {kPage2, "ico2.bmp", [] { return bmp(ms::icon_image(ms::Icon::Options)); }},
    {kPage2, "ico3.bmp", [] { return bmp(ms::icon_image(ms::Icon::Exit)); }},
    {kPage2, "ico4.bmp", [] { return bmp(ms::icon_image(ms::Icon::PreviousPage)); }},
    {kPage2, "ico5.bmp", [] { return bmp(ms::icon_image(ms::Icon::NextPage)); }},
    {kPage2, "izq.bmp", [] { return bmp(ms::arrow_image(false)); }},
    {kPage2, "der.bmp", [] { return bmp(ms::arrow_image(true)); }},
    {kPage2, "spanish.ini", event_texts},
});

// Registers in its constructor the members whose names are counted, which the table above cannot
// express as a loop. File numbers start at 1 and indices at 0: h1.bmp and m1.bmp are the man and
// woman of country 0, opc33.bmp is entry 32.
struct NumberedRows {
    NumberedRows() {
        for (int c = 0; c < kCountries; ++c) {
            const std::string n = std::to_string(c + 1);
            kit::add_row({kPage1, "h" + n + ".bmp", [c] { return bmp(athlete_hover(c, false)); }});
            kit::add_row({kPage1, "m" + n + ".bmp", [c] { return bmp(athlete_hover(c, true)); }});
        }
        for (int e = 0; e < mkdata::kEventNameCount; ++e)
            kit::add_row({kPage2, "opc" + std::to_string(e + 1) + ".bmp", [e] { return bmp(event_picture(e)); }});
    }
};
// This one object exists for its constructor, which runs at program start.
const NumberedRows numbered_rows;

}  // namespace

// Gives other sources access to the picture painter, which is local to this file. The leading ::
// is needed: inside mkdata the bare name would mean this function itself, and the call would never
// end.
kit::Image24 mkdata::event_picture(int entry) { return ::event_picture(entry); }
