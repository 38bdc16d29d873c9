/*
 * Paints the menu's pictures pixel by pixel: backgrounds, framed plates, buttons, text and
 * symbols. Colour 0 is kept for the undrawn part of a cutout, so painted colours are passed
 * through lift to stay clear of it. Larger pieces are layered from smaller ones, fill first, then
 * frame, then text or symbol, since later pixels replace earlier ones. Symbols are first built as
 * on/off masks and coloured afterwards, which lets one shape serve both the lit and the normal
 * look.
 */
#include "tools/kit/menu_style.h"

#include <algorithm>
#include <cmath>

#include "tools/kit/font_writer.h"

namespace kit::menu_style {

const Palette& palette() {
    static const Palette p;
    return p;
}

uint32_t lift(uint32_t c) {
    const uint32_t r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
    // The limits are the values that lose all their bits when cut to five, six and five bits. So
    // 0x040302 becomes 0x080808, while 0x000400 passes unchanged.
    if (r < 8 && g < 4 && b < 8) return 0x080808;
    return c;
}

// A size of zero or less is raised to one pixel, so the picture is never empty.
Image24 cutout(int w, int h) { return Image24(std::max(w, 1), std::max(h, 1), 0); }

Image24 background(int y_track) {
    const Palette& p = palette();
    Image24 img(640, 480);
    for (int y = 0; y < 480; ++y) {
        const uint32_t row = lift(mix(p.sky_top, p.sky_bottom, y * 255 / 479));
        for (int x = 0; x < 640; ++x) img.set(x, y, row);
    }
    // Faint stadium lights on the horizon.
    for (int k = 0; k < 6; ++k) {
        // The six centres run from x = 60 to x = 580. Each glow is 80 pixels wide at a spacing of
        // 104, so neighbours do not touch, and its lower part is cut off 10 rows below the centre,
        // just above the track.
        const int cx = 60 + k * 104, cy = y_track - 14;
        for (int y = cy - 30; y < cy + 10; ++y)
            for (int x = cx - 40; x < cx + 40; ++x) {
                if (x < 0 || x >= 640 || y < 0 || y >= y_track) continue;
                const double d = std::hypot((x - cx) / 40.0, (y - cy) / 30.0);
                if (d < 1.0) img.set(x, y, lift(mix(img.get(x, y), 0x5A78B8, static_cast<int>((1.0 - d) * 70))));
            }
    }
    // The track: red, lanes in perspective.
    for (int y = y_track; y < 480; ++y) {
        // t grows from 0 at the horizon to 255 on the last row, so the red brightens towards the
        // viewer. The max avoids dividing by zero when y_track is 479.
        const int t = (y - y_track) * 255 / std::max(1, 479 - y_track);
        const uint32_t red = lift(mix(mix(p.track, 0x000000, 70), p.track, t));
        for (int x = 0; x < 640; ++x) img.set(x, y, red);
    }
    for (int k = -6; k <= 6; ++k) {
        for (int y = y_track; y < 480; ++y) {
            const double f = static_cast<double>(y - y_track) / std::max(1, 479 - y_track);
            // The gap between lanes widens from 40 pixels at the horizon to 100 at the bottom:
            // lane k = 1 goes from x = 360 to x = 420. The outermost lanes leave the picture on
            // the way down.
            const int x = static_cast<int>(320 + k * (40 + 60 * f));
            img.set(x, y, p.lane);
            // The nearer half of the track gets lines two pixels wide, which adds to the depth.
            if (f > 0.5) img.set(x + 1, y, p.lane);
        }
    }
    for (int x = 0; x < 640; ++x) img.set(x, y_track, p.lane);
    return img;
}

// The border takes three pixels on each side: two bevel rings, the outer with the stronger
// contrast, and a dark line within them. It is drawn inwards from the rectangle, so content must
// leave that room.
void frame(Image24& img, int x, int y, int w, int h, bool lit) {
    const Palette& p = palette();
    const uint32_t gold = lit ? p.gold_lit : p.gold;
    for (int i = 0; i < 2; ++i) {
        const uint32_t top = lift(mix(gold, 0xFFFFFF, i == 0 ? 90 : 40));
        const uint32_t bottom = lift(mix(gold, 0x000000, i == 0 ? 90 : 40));
        for (int c = x + i; c < x + w - i; ++c) {
            img.set(c, y + i, top);
            img.set(c, y + h - 1 - i, bottom);
        }
        // This loop runs after the horizontal edges and includes the corners, so the bottom left
        // corner ends up light and the top right one dark.
        for (int r = y + i; r < y + h - i; ++r) {
            img.set(x + i, r, top);
            img.set(x + w - 1 - i, r, bottom);
        }
    }
    const uint32_t dark = lift(p.gold_dark);
    for (int c = x + 2; c < x + w - 2; ++c) {
        img.set(c, y + 2, dark);
        img.set(c, y + h - 3, dark);
    }
    for (int r = y + 2; r < y + h - 2; ++r) {
        img.set(x + 2, r, dark);
        img.set(x + w - 3, r, dark);
    }
}

void plate(Image24& img, int x, int y, int w, int h, uint32_t top, uint32_t bottom, bool lit) {
    for (int r = 0; r < h; ++r) {
        // Dividing by h - 1 makes the last row reach the full bottom colour: with h = 3 the
        // weights are 0, 127 and 255. A single row has no span to divide by and takes the top
        // colour.
        const uint32_t c = lift(mix(top, bottom, h > 1 ? r * 255 / (h - 1) : 0));
        for (int k = 0; k < w; ++k) img.set(x + k, y + r, c);
    }
    // The frame comes last because the fill covers the whole rectangle, edges included.
    frame(img, x, y, w, h, lit);
}

namespace {

TrueType& bold(int pixels) {
    // One face is kept per pixel size until the program ends, so the font is opened once for each
    // size. The returned reference stays valid when other sizes are added.
    static std::map<int, std::unique_ptr<TrueType>> faces;
    auto& f = faces[pixels];
    if (!f) f = std::make_unique<TrueType>("DejaVuSans-Bold.ttf", pixels);
    return *f;
}

}  // namespace

void text(Image24& img, int x, int y, int w, int h, const std::string& s, int pixels, uint32_t colour, bool outline) {
    const Palette& p = palette();
    // Colour 0 asks for the default cream, so black text cannot be requested with 0.
    if (colour == 0) colour = p.cream;
    // Coverage first, white on black, in a picture of the rectangle's size.
    Image24 cov(std::max(w, 1), std::max(h, 1), 0);
    bold(pixels).draw_centred(cov, 0, 0, w, h, s, 0xFFFFFF);
    // White text on black makes the red channel the coverage, 0 to 255. Positions outside count as
    // empty, so the outline search can look past the edges.
    auto coverage = [&](int cx, int cy) -> int {
        if (cx < 0 || cy < 0 || cx >= cov.width || cy >= cov.height) return 0;
        return static_cast<int>(cov.get(cx, cy) >> 16 & 0xFF);
    };
    // The outline must be laid before the letters, which are then painted over it. A pixel gets
    // ink when a fairly solid one lies within a squared distance of 5: an offset of (2, 1) counts,
    // (2, 2) does not. Ink is confined to the w by h rectangle, so text needs some margin for a
    // whole outline.
    if (outline) {
        for (int cy = 0; cy < h; ++cy)
            for (int cx = 0; cx < w; ++cx) {
                bool near = false;
                for (int dy = -2; dy <= 2 && !near; ++dy)
                    for (int dx = -2; dx <= 2 && !near; ++dx)
                        if (dx * dx + dy * dy <= 5 && coverage(cx + dx, cy + dy) >= 96) near = true;
                if (near) img.set(x + cx, y + cy, lift(p.ink));
            }
    }
    for (int cy = 0; cy < h; ++cy)
        for (int cx = 0; cx < w; ++cx) {
            const int a = coverage(cx, cy);
            if (a == 0) continue;
            const int px = x + cx, py = y + cy;
            if (px < 0 || py < 0 || px >= img.width || py >= img.height) continue;
            // With an outline, soft letter edges blend into ink rather than into the picture, so
            // they look the same on any background, a cutout's 0 included.
            const uint32_t under = outline ? lift(p.ink) : img.get(px, py);
            img.set(px, py, lift(mix(under, colour, a)));
        }
}

Image24 text_cutout(int w, int h, const std::string& s, int pixels) {
    Image24 img = cutout(w, h);
    text(img, 0, 0, w, h, s, pixels);
    return img;
}

void answer_button(Image24& img, int x, int y, int w, int h, const std::string& s, int pixels, bool lit) {
    const Palette& p = palette();
    Image24 face = button_image(w, h, lit ? ButtonLook::Hover : ButtonLook::Normal);
    // Every pixel of the face is drawn: the lit look covers the normal one whole.
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            uint32_t v = face.get(c, r);
            // A face pixel left at 0 would count as undrawn, so it is filled before the frame and
            // text go on top.
            if (v == 0) v = lit ? p.gold_dark : p.plate;
            face.set(c, r, lift(v));
        }
    frame(face, 0, 0, w, h, lit);
    text(face, 0, 0, w, h, s, pixels, lit ? p.gold_lit : p.cream);
    img.paste(face, x, y);
}

Image24 panel(int w, int h) {
    const Palette& p = palette();
    Image24 img(w, h);
    plate(img, 0, 0, w, h, mix(p.plate_lit, p.plate, 80), p.plate);
    // A second, thin gold line inside the frame.
    for (int c = 6; c < w - 6; ++c) {
        // The frame ends at pixel 2, so three pixels of plate show before this line. Index h - 7
        // mirrors 6: in a panel 100 high the rows are 6 and 93.
        img.set(c, 6, lift(p.gold_dark));
        img.set(c, h - 7, lift(p.gold_dark));
    }
    for (int r = 6; r < h - 6; ++r) {
        img.set(6, r, lift(p.gold_dark));
        img.set(w - 7, r, lift(p.gold_dark));
    }
    return img;
}

// ---- masks -------------------------------------------------------------------------

void Mask::disc(double cx, double cy, double r, bool v) {
    // The box is one pixel larger than the radius because the casts truncate; the distance test
    // decides. Passing v as false cuts a hole instead of adding a shape.
    for (int y = static_cast<int>(cy - r - 1); y <= cy + r + 1; ++y)
        for (int x = static_cast<int>(cx - r - 1); x <= cx + r + 1; ++x)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) set(x, y, v);
}

void Mask::ring(double cx, double cy, double r0, double r1, bool v) {
    for (int y = static_cast<int>(cy - r1 - 1); y <= cy + r1 + 1; ++y)
        for (int x = static_cast<int>(cx - r1 - 1); x <= cx + r1 + 1; ++x) {
            // Squared distances avoid a root, and both radii belong to the ring.
            const double d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            if (d2 <= r1 * r1 && d2 >= r0 * r0) set(x, y, v);
        }
}

void Mask::line(double x0, double y0, double x1, double y1, double r, bool v) {
    const double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
    const int minx = static_cast<int>(std::min(x0, x1) - r - 1), maxx = static_cast<int>(std::max(x0, x1) + r + 1);
    const int miny = static_cast<int>(std::min(y0, y1) - r - 1), maxy = static_cast<int>(std::max(y0, y1) + r + 1);
    for (int y = miny; y <= maxy; ++y)
        for (int x = minx; x <= maxx; ++x) {
            // t is the place along the segment nearest to the pixel. Clamping it rounds the ends:
            // for (0, 0) to (10, 0) with r = 2, pixel (12, 0) has t = 1.2, held at 1, and is just
            // included. A segment of no length becomes a disc.
            double t = len2 > 0 ? ((x - x0) * dx + (y - y0) * dy) / len2 : 0;
            t = std::clamp(t, 0.0, 1.0);
            const double ex = x0 + t * dx - x, ey = y0 + t * dy - y;
            if (ex * ex + ey * ey <= r * r) set(x, y, v);
        }
}

void Mask::rect(int x, int y, int w, int h, bool v) {
    for (int r = y; r < y + h; ++r)
        for (int c = x; c < x + w; ++c) set(c, r, v);
}

void Mask::polygon(const std::vector<std::pair<double, double>>& pts, bool v) {
    if (pts.size() < 3) return;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            bool in = false;
            const double px = x + 0.5, py = y + 0.5;
            for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
                const auto [xi, yi] = pts[i];
                const auto [xj, yj] = pts[j];
                // Even-odd rule: each edge crossed to the right of the pixel's centre flips the
                // state. The first test also rules out horizontal edges, so yj - yi is never zero
                // in the division.
                if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) in = !in;
            }
            if (in) set(x, y, v);
        }
}

Image24 pictogram(const Mask& m, int rim) {
    const Palette& p = palette();
    Image24 img = cutout(m.width, m.height);
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) {
            if (m.at(x, y)) {
                img.set(x, y, 0xF8F8F8);
                continue;
            }
            bool near = false;
            for (int dy = -rim; dy <= rim && !near; ++dy)
                for (int dx = -rim; dx <= rim && !near; ++dx)
                    if (dx * dx + dy * dy <= rim * rim + 1 && m.at(x + dx, y + dy)) near = true;
            if (near) img.set(x, y, lift(p.gold));
        }
    return img;
}

// ---- icons and arrows -----------------------------------------------------------

namespace {

// Shapes are added and cut in sequence, so order matters within a case. Offsets are fixed pixels
// from the centre c, so changing the icon size moves a symbol but does not scale it.
void icon_symbol(Mask& m, Icon kind, double c) {
    switch (kind) {
    case Icon::Help:  // a question mark
        m.ring(c, c - 5, 5, 8.5);
        // Cuts away the lower left part of the ring, leaving the hook; the strokes that follow
        // lead it down to the dot.
        m.rect(static_cast<int>(c - 9), static_cast<int>(c - 5), 9, 9, false);
        m.line(c + 5, c - 2, c, c + 3, 2);
        m.line(c, c + 3, c, c + 5, 2);
        m.disc(c, c + 10, 2.2);
        break;
    case Icon::Options:  // a cog
        m.disc(c, c, 7.5);
        for (int k = 0; k < 8; ++k) {
            const double a = k * M_PI / 4;
            m.line(c, c, c + 10.5 * std::cos(a), c + 10.5 * std::sin(a), 2.4);
        }
        // The hole is cut last, as the eight teeth all start at the centre and would fill it
        // again.
        m.disc(c, c, 3.2, false);
        break;
    case Icon::Exit:  // a door and an arrow leaving through it
        m.rect(static_cast<int>(c - 10), static_cast<int>(c - 11), 11, 22);
        m.rect(static_cast<int>(c - 8), static_cast<int>(c - 9), 7, 18, false);
        m.line(c - 2, c, c + 10, c, 2);
        m.line(c + 10, c, c + 5, c - 5, 2);
        m.line(c + 10, c, c + 5, c + 5, 2);
        break;
    case Icon::PreviousPage:
    case Icon::Left:  // a double chevron pointing left
        m.line(c - 8, c, c, c - 8, 2.2);
        m.line(c - 8, c, c, c + 8, 2.2);
        m.line(c, c, c + 8, c - 8, 2.2);
        m.line(c, c, c + 8, c + 8, 2.2);
        break;
    case Icon::NextPage:
    case Icon::Right:
        m.line(c + 8, c, c, c - 8, 2.2);
        m.line(c + 8, c, c, c + 8, 2.2);
        m.line(c, c, c - 8, c - 8, 2.2);
        m.line(c, c, c - 8, c + 8, 2.2);
        break;
    }
}

}  // namespace

void icon(Image24& img, int x, int y, Icon kind, bool lit) {
    const Palette& p = palette();
    const int n = kIconSize;
    const double c = (n - 1) / 2.0;
    Mask sym(n, n);
    icon_symbol(sym, kind, c);
    for (int r = 0; r < n; ++r)
        for (int k = 0; k < n; ++k) {
            const double d = std::hypot(k - c, r - c);
            // Pixels outside the round button are left alone, so whatever lies in the picture
            // shows at the corners.
            if (d > c + 0.3) continue;
            uint32_t col;
            if (d > c - 2.2) {
                col = lit ? p.gold_lit : p.gold;
            } else if (d > c - 3.2) {
                col = p.gold_dark;
            } else {
                // Lit from the top left.
                const double t = std::clamp(0.5 + ((k - c) + (r - c)) / (2.4 * n), 0.0, 1.0);
                // t is 0.5 at the centre and stays between about 0.2 and 0.8 within the circle, so
                // neither end colour is reached in full.
                col = mix(lit ? 0x4A78D0 : 0x2A4A90, lit ? 0x1A3474 : 0x0E1C48, static_cast<int>(t * 255));
            }
            // The symbol is applied after the shading and replaces it outright, without soft
            // edges.
            if (sym.at(k, r)) col = lit ? 0xFFFFFF : p.cream;
            img.set(x + k, y + r, lift(col));
        }
}

Image24 icon_image(Icon kind) {
    Image24 img = cutout(kIconSize, kIconSize);
    icon(img, 0, 0, kind, true);
    return img;
}

void arrow(Image24& img, int x, int y, bool right, bool lit) {
    const Palette& p = palette();
    // Built on a picture of its own, so the mask and the plate share coordinates starting at 0,
    // then pasted in place.
    Image24 b(kArrowW, kArrowH);
    plate(b, 0, 0, kArrowW, kArrowH, lit ? p.plate_lit : mix(p.plate, p.plate_lit, 90), p.plate, lit);
    Mask chevron(kArrowW, kArrowH);
    // The left arrow mirrors the right one: its tip is at x = 20, the head's base at 34 and the
    // shaft's end at 50, while the right one counts the same distances from the other edge.
    const double cy = kArrowH / 2.0, tip = right ? kArrowW - 20 : 20, back = right ? tip - 14 : tip + 14;
    chevron.polygon({{tip, cy}, {back, cy - 12}, {back, cy + 12}});
    const double shaft = right ? back - 16 : back + 16;
    chevron.line(shaft, cy, back, cy, 3.5);
    for (int r = 0; r < kArrowH; ++r)
        for (int k = 0; k < kArrowW; ++k)
            if (chevron.at(k, r)) b.set(k, r, lift(lit ? p.gold_lit : p.cream));
    img.paste(b, x, y);
}

Image24 arrow_image(bool right) {
    Image24 img(kArrowW, kArrowH);
    // Gives the lit look; the normal one is drawn by calling arrow directly.
    arrow(img, 0, 0, right, true);
    return img;
}

}  // namespace kit::menu_style
