/*
 * Paints the menu widgets pixel by pixel in the colours of a palette. Buttons, tracks, panels and
 * check boxes go through rounded(), which measures how deep a pixel lies inside the shape and
 * picks rim, bevel or body colour from that; marks and ticks are then set on top. The slider fill
 * and the cursor have loops of their own. Calls share no state: each returns a new picture.
 */
#include "tools/kit/widget_art.h"

#include <algorithm>
#include <cstdlib>

#include "tools/kit/menu_style.h"

namespace kit {

namespace {

// True black is the game's transparent colour: shapes take the nearest
// colour that is not.
uint32_t solid(uint32_t c) { return c == 0 ? 0x010101 : c; }

// Inside a rectangle with corners rounded by radius r (pixel centres).
bool inside_rounded(int x, int y, int w, int h, int r) {
    if (x < 0 || y < 0 || x >= w || y >= h) return false;
    // Moves the pixel to the nearest corner centre; along the straight edges the offset is 0 in
    // that direction, so the circle test bites in the corners alone.
    const int cx = x < r ? r : x >= w - r ? w - 1 - r : x;
    const int cy = y < r ? r : y >= h - r ? h - 1 - r : y;
    const int dx = x - cx, dy = y - cy;
    // The extra r rounds the circle out by half a pixel. With r = 8 the limit is 72: (0, 5) gives
    // 64 + 9 = 73 and is out, (0, 6) gives 68 and is in.
    return dx * dx + dy * dy <= r * r + r;
}

// Distance in whole pixels from the shape's edge (0 on the rim), up to 3.
int depth(int x, int y, int w, int h, int r) {
    // Looks one pixel further out each round in the four straight directions; the first step that
    // leaves the shape gives the depth.
    for (int d = 0; d < 3; ++d) {
        if (!inside_rounded(x - d - 1, y, w, h, r) || !inside_rounded(x + d + 1, y, w, h, r) ||
            !inside_rounded(x, y - d - 1, w, h, r) || !inside_rounded(x, y + d + 1, w, h, r))
            return d;
    }
    return 3;
}

// Row 0 gives the top colour and row h - 1 the bottom one; a single row would divide by zero, so
// it takes the top.
uint32_t vgrad(uint32_t top, uint32_t bottom, int y, int h) { return mix(top, bottom, h > 1 ? y * 255 / (h - 1) : 0); }

// A rounded, bevelled shape: rim colour, light upper inner edge, dark lower
// inner edge, body gradient.
Image24 rounded(int w, int h, int r, uint32_t top, uint32_t bottom, uint32_t rim, uint32_t light, uint32_t dark) {
    // A size of zero or less still gives a picture of one pixel, which stays 0 because no pixel
    // counts as inside.
    Image24 img(std::max(w, 1), std::max(h, 1), 0);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            if (!inside_rounded(x, y, w, h, r)) continue;
            const int d = depth(x, y, w, h, r);
            uint32_t c;
            if (d == 0)
                c = rim;
            else if (d == 1)
                c = y < h / 2 ? mix(vgrad(top, bottom, y, h), light, 150) : mix(vgrad(top, bottom, y, h), dark, 150);
            else
                c = vgrad(top, bottom, y, h);
            img.set(x, y, solid(c));
        }
    return img;
}

}  // namespace

Image24 button_image(int w, int h, ButtonLook look, const menu_style::Palette& p) {
    // The radius follows the height up to a limit: 15 high gives 5, 24 and more give 8.
    const int r = std::min(h / 3, 8);
    switch (look) {
    case ButtonLook::Normal:
        return rounded(w, h, r, p.face_top, p.face_bottom, p.border, p.highlight, p.shade);
    case ButtonLook::Hover:
        return rounded(w, h, r, p.hover_top, p.hover_bottom, p.border_hot, p.highlight, p.shade);
    case ButtonLook::Pressed:
        // Lit from below: the face pushed in.
        return rounded(w, h, r, p.face_bottom, p.hover_top, p.border_hot, p.shade, p.highlight);
    case ButtonLook::Selected:
        return rounded(w, h, r, p.select_top, p.select_bottom, p.border_hot, p.highlight, p.shade);
    }
    return Image24(w, h);
}

Image24 bar_fill_image(int w, int h, const menu_style::Palette& p) {
    Image24 img(std::max(w, 1), std::max(h, 1), 0);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            uint32_t c = mix(p.fill_left, p.fill_right, img.width > 1 ? x * 255 / (img.width - 1) : 0);
            // The edge rows are tested first, so in a fill two rows high the second is darkened,
            // not lightened.
            if (y == 0 || y == img.height - 1)
                c = mix(c, p.shade, 110);
            else if (y == 1)
                c = mix(c, p.highlight, 120);
            img.set(x, y, solid(c));
        }
    return img;
}

Image24 track_image(int w, int h, bool centre_tick, const menu_style::Palette& p) {
    // Light and dark are handed over in exchanged places, so the bevel is dark above and light
    // below and the groove looks sunk.
    Image24 img = rounded(w, h, std::min(h / 2, 4), p.groove, mix(p.groove, p.panel, 128), p.border, p.shade,
                          p.highlight);
    if (centre_tick)
        for (int y = 0; y < img.height; ++y)
            if (y < 3 || y >= img.height - 3) img.set(img.width / 2, y, solid(p.tick));
    return img;
}

Image24 panel_image(int w, int h, const menu_style::Palette& p) {
    Image24 img = rounded(w, h, 10, mix(p.panel, p.face_top, 60), p.panel, p.border_hot, p.highlight, p.shade);
    // Corner marks: short gold strokes along the rim.
    const int m = 6, len = 18;
    // Two strokes per corner, running from 6 to 23 pixels in from the edges.
    for (int i = 0; i < len; ++i) {
        img.set(m + i, m, solid(p.tick));
        img.set(m, m + i, solid(p.tick));
        img.set(w - 1 - m - i, m, solid(p.tick));
        img.set(w - 1 - m, m + i, solid(p.tick));
        img.set(m + i, h - 1 - m, solid(p.tick));
        img.set(m, h - 1 - m - i, solid(p.tick));
        img.set(w - 1 - m - i, h - 1 - m, solid(p.tick));
        img.set(w - 1 - m, h - 1 - m - i, solid(p.tick));
    }
    return img;
}

Image24 check_image(int size, bool on, const menu_style::Palette& p) {
    Image24 img = rounded(size, size, 3, on ? p.select_top : p.groove, on ? p.select_bottom : p.panel,
                          on ? p.border_hot : p.border, p.highlight, p.shade);
    if (on) {
        // A tick: down from the left third, up to the top right.
        const int s = size;
        for (int t = 0; t <= 100; ++t) {
            int x, y;
            // For size 20 the stroke runs from (5, 10) to (9, 15) at t = 40, then up to (17, 5) at
            // t = 100; each point is a 2 x 2 dab.
            if (t < 40) {
                x = s / 4 + (s / 5) * t / 40;
                y = s / 2 + (s / 4) * t / 40;
            } else {
                x = s / 4 + s / 5 + (s / 2 - s / 10) * (t - 40) / 60;
                y = s / 2 + s / 4 - (s / 2) * (t - 40) / 60;
            }
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) img.set(x + dx, y + dy, solid(p.shade));
        }
    }
    return img;
}

Image24 cursor_image(const menu_style::Palette& p) {
    // An arrow 13 wide and 20 high with a stem, filled light with a dark rim.
    const int w = 13, h = 20;
    Image24 img(w, h, 0);
    auto in_arrow = [](int x, int y) {
        // The rim test asks about neighbours at -1; without this the left edge would count them as
        // inside and lose its dark line.
        if (y < 0 || x < 0) return false;
        if (y <= 13) return x <= y * 9 / 13;                               // the head
        if (y <= 19) return x >= 4 + (y - 14) / 3 && x <= 6 + (y - 14) / 3;  // the stem
        return false;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!in_arrow(x, y)) continue;
            const bool rim = !in_arrow(x - 1, y) || !in_arrow(x + 1, y) || !in_arrow(x, y - 1) || !in_arrow(x, y + 1);
            img.set(x, y, solid(rim ? p.shade : mix(p.glyph, p.highlight, y * 255 / h)));
        }
    return img;
}

}  // namespace kit
