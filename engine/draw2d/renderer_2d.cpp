// The renderer's 2D side: 256 bitmaps and 16 bitmap fonts in system-memory
// surfaces, scaled to the display when loaded, text drawn glyph by glyph
// with colour-keyed copies, and the screen capture for screenshots.
#include <cctype>
#include <new>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/debug_log.h"
#include "engine/render/renderer.h"
#include "engine/core/sys.h"

#include "engine/files/image.h"
#include "engine/files/pack.h"
#include "platform/text.h"

namespace {

// An exact comparison is enough, because the scales come out as 1.0f at 640 x 480 and are set to
// it when the display is destroyed.
bool display_scaled() { return g_scale_x != 1.0f || g_scale_y != 1.0f; }

uint16_t to_display(uint16_t p, plat::PixelFormat f) {
    return f == plat::PixelFormat::RGB555 ? plat::pixel_565_to_555(p) : p;
}

// Upper-cased name into a 12-character field; false when it does not fit.
bool copy_name(char (&out)[renderer::NAME_CHARS + 1], const char* name) {
    if (!name) return false;
    const size_t n = std::strlen(name);
    // A long name is refused, not cut, so two names with the same beginning cannot end up under
    // one key.
    if (n > static_cast<size_t>(renderer::NAME_CHARS)) return false;
    for (size_t i = 0; i < n; ++i) out[i] = plat::upper_ascii(name[i]);
    out[n] = 0;
    return true;
}

// The first free bitmap slot, or -1 (logged) when the table is full.
template <class Table>
int free_bitmap_slot(const Table& bitmaps) {
    // The lowest free slot wins, so the number of an unloaded bitmap is handed out again. An index
    // kept after unload_bmp may later mean another picture.
    for (int i = 0; i < renderer::MAX_BITMAPS; ++i)
        if (!bitmaps[i]) return i;
    debug_log("No pudo cargar mas bitmaps");
    return -1;
}

// The upper-cased table name of a bitmap; false (logged) when it is too long.
bool bitmap_key(char (&key)[renderer::NAME_CHARS + 1], const char* name) {
    if (copy_name(key, name)) return true;
    debug_log("Nombre de bitmap demasiado largo: %.40s", name ? name : "");
    return false;
}

// A "BMP" member of the archive as 5-6-5 pixels.
bool read_image(pack* pk, const char* name, std::vector<uint16_t>& px, int& w, int& h) {
    if (!pk || !name) return false;
    image_ptr img(pk->load_image(name));
    if (!img || img->width <= 0 || img->height <= 0) return false;
    w = img->width;
    h = img->height;
    // The pixels are copied because the image is released when img leaves this function. The
    // outputs change only on success.
    px.assign(img->pixels(), img->pixels() + img->pixel_count());
    return true;
}

}  // namespace

plat::PixelFormat renderer::display_format() const {
    return back_buffer_ ? back_buffer_->format() : plat::PixelFormat::RGB565;
}

// ---------------------------------------------------------------- bitmaps


int renderer::load_bmp(const char* name, pack* pk, uint16_t colour_key) {
    debug_log("load_bmp 1 %s", name ? name : "");
    // Slot and name are tested before the archive is read. load_bmp_pixels looks for the slot
    // again and finds the same one, as nothing is stored in between.
    const int slot = free_bitmap_slot(bitmaps);
    char key[NAME_CHARS + 1];
    if (slot < 0 || !bitmap_key(key, name)) return -1;
    debug_log("load_bmp 2 %s", key);
    std::vector<uint16_t> px;
    int w = 0, h = 0;
    if (!read_image(pk, key, px, w, h)) {
        debug_log("No puedo crear la superficie del bitmap.");
        return -1;
    }
    return load_bmp_pixels(key, w, h, px.data(), colour_key);
}

// The surface is finished before the table is touched, so each failure returns -1 with the slot
// still free.
int renderer::load_bmp_pixels(const char* name, int w, int h, const uint16_t* pixels, uint16_t colour_key) {
    const int slot = free_bitmap_slot(bitmaps);
    char key[NAME_CHARS + 1];
    if (slot < 0 || !bitmap_key(key, name)) return -1;
    if (!pixels || w <= 0 || h <= 0) {
        debug_log("No puedo crear la superficie del bitmap.");
        return -1;  // a surface failure is no bitmap (0 is a valid one)
    }
    const plat::PixelFormat fmt = display_format();
    auto surf = std::make_unique<plat::Surface>(w, h, fmt);
    uint16_t* dst = surf->lock();
    // Written as one run of w * h pixels, which relies on the surface having no padding between
    // its rows.
    for (size_t i = 0, n = static_cast<size_t>(w) * h; i < n; ++i) dst[i] = to_display(pixels[i], fmt);
    surf->unlock();
    if (display_scaled()) {
        // Sizes are cut to whole pixels: at a scale of 1.25, 33 x 10 becomes 41 x 12. At 0.5, a
        // bitmap one pixel wide comes out as 0 and is reported as a failure below.
        const int sw = static_cast<int>(w * g_scale_x), sh = static_cast<int>(h * g_scale_y);
        auto scaled = std::make_unique<plat::Surface>(sw, sh, fmt);
        if (sw <= 0 || sh <= 0 || !scaled->stretch_blit({0, 0, sw, sh}, *surf, {0, 0, w, h})) {
            debug_log("No Puedo reescalar la superficie");
            return -1;
        }
        surf = std::move(scaled);
    }
    std::memcpy(bitmap_names[slot], key, sizeof key);
    // The key is converted like the pixels; left in 5-6-5 it could miss its colour on a 5-5-5
    // display.
    bitmap_keys[slot] = to_display(colour_key, fmt);
    bitmaps[slot] = std::move(surf);
    debug_log("load_bmp END");
    return slot;
}

void renderer::unload_bmp(int index) {
    if (index < 0 || index >= MAX_BITMAPS) return;
    debug_log("unload_bmp 1 sys %x bitmap %x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)),
              static_cast<unsigned>(index));
    // Resetting an empty slot does nothing, which lets unload_all_bmp run over the whole table.
    bitmaps[index].reset();
    bitmap_names[index][0] = 0;
    debug_log("unload_bmp END");
}

void renderer::unload_all_bmp() {
    for (int i = 0; i < MAX_BITMAPS; ++i) unload_bmp(i);
}

// A bad index and an empty slot both give null, so callers have a single case to test.
plat::Surface* renderer::bitmap(int index) const {
    return index >= 0 && index < MAX_BITMAPS ? bitmaps[index].get() : nullptr;
}

// The pixels are handed out still locked, and the caller ends with unlock_bmp. Each output pointer
// may be null, and none is written when the lock fails.
uint16_t* renderer::lock_bmp(int index, int* row_length, int* height, int* bits) {
    plat::Surface* s = bitmap(index);
    if (!s) return nullptr;
    int pitch = 0;
    uint16_t* px = s->lock(&pitch);
    if (!px) {
        debug_log("No puedo bloquear la superficie de textura.");
        return nullptr;
    }
    debug_log("en el lock!! valor de pitch:%ld", static_cast<long>(pitch));
    // Counted in pixels, not bytes. Callers step from row to row by this value, since on a scaled
    // display it comes from the pitch and may differ from the bitmap's width.
    if (row_length) *row_length = display_scaled() ? pitch / 2 : s->width();
    if (height) *height = s->height();
    if (bits) *bits = s->green_mask() == 0x07E0 ? 16 : 15;
    return px;
}

void renderer::unlock_bmp(int index) {
    if (plat::Surface* s = bitmap(index)) s->unlock();
}

void renderer::blit_bmp(int destination, int source) {
    plat::Surface* d = bitmap(destination);
    plat::Surface* s = bitmap(source);
    if (!d || !s) return;
    if (!d->blit(0, 0, *s, {0, 0, s->width(), s->height()})) debug_log("No puedo copiar la superficie.");
}

// ---------------------------------------------------------------- fonts

int renderer::load_font(const char* name, pack* pk, const char* table, int spacing) {
    // Tested before the archive is read, and once more in load_font_pixels, which can also be
    // called directly.
    if (next_font >= MAX_FONTS || !table || !*table) return -1;
    std::vector<uint16_t> px;
    int w = 0, h = 0;
    if (!read_image(pk, name, px, w, h)) return -1;
    return load_font_pixels(name, w, h, px.data(), table, spacing, true);
}

int renderer::load_font_unscaled(const char* name, pack* pk, const char* table, int spacing) {
    if (next_font >= MAX_FONTS || !table || !*table) return -1;
    std::vector<uint16_t> px;
    int w = 0, h = 0;
    if (!read_image(pk, name, px, w, h)) return -1;
    return load_font_pixels(name, w, h, px.data(), table, spacing, false);
}

int renderer::load_font_pixels(const char* name, int w, int h, const uint16_t* pixels, const char* table,
                               int spacing, bool scaled) {
    if (next_font >= MAX_FONTS || !table || !*table) return -1;
    // Two rows are the least that works: the marker row and one row of glyphs.
    if (!pixels || w <= 0 || h < 2) {
        debug_log("Fuente %s sin glifos", name ? name : "");
        return -1;
    }
    renderer_font& f = fonts[next_font];
    f = renderer_font{};
    f.table_length = static_cast<int32_t>(std::strlen(table));

    // One marker run per character of the table, walked from the left; a
    // table longer than the runs stops at the image's right edge.
    int col = 0;
    // Start and width are stored by character code. For the table "AB" over a row of 0 9 9 0 9, A
    // gets start 1 and width 2, B start 4 and width 1. A character listed twice keeps its last
    // run, and one without a run keeps the defaults.
    for (const char* t = table; *t; ++t) {
        while (col < w && pixels[col] == 0) ++col;
        if (col >= w) break;
        const int s = col;
        while (col < w && pixels[col] != 0) ++col;
        const auto c = static_cast<unsigned char>(*t);
        f.start[c] = static_cast<int16_t>(s);
        f.width[c] = static_cast<int16_t>(col - s);
        ++col;  // the zero that ended the run
    }

    const plat::PixelFormat fmt = display_format();
    const int gh = h - 1;
    auto glyphs = std::make_unique<plat::Surface>(w, gh, fmt);
    uint16_t* dst = glyphs->lock();
    // The offset w skips the marker row, so row 0 of the glyph surface is the image's second row.
    for (size_t i = 0, n = static_cast<size_t>(w) * gh; i < n; ++i) dst[i] = to_display(pixels[w + i], fmt);
    glyphs->unlock();
    f.height = gh;

    if (scaled && display_scaled()) {
        f.height = static_cast<int32_t>(gh * g_scale_y);
        bool done[256] = {};  // each listed code once, even when the table repeats it
        for (const char* t = table; *t; ++t) {
            const auto c = static_cast<unsigned char>(*t);
            // A second pass would scale the stored values again: at 1.25 a start of 40 becomes 50,
            // and would then become 62.
            if (done[c]) continue;
            done[c] = true;
            f.start[c] = static_cast<int16_t>(f.start[c] * g_scale_x);
            f.width[c] = static_cast<int16_t>(f.width[c] * g_scale_x);
        }
        const int sw = static_cast<int>(w * g_scale_x), sh = static_cast<int>(gh * g_scale_y);
        auto big = std::make_unique<plat::Surface>(sw, sh, fmt);
        if (sw > 0 && sh > 0) big->stretch_blit({0, 0, sw, sh}, *glyphs, {0, 0, w, gh});
        glyphs = std::move(big);
    }
    f.glyphs = std::move(glyphs);
    f.spacing = spacing;
    // The number is used up only here, so a load that failed earlier leaves its slot for the next
    // one.
    return next_font++;
}

void renderer::unload_font(int font) {
    if (font < 0 || font >= next_font || font >= MAX_FONTS) return;
    // next_font is not lowered, so the numbers of the other fonts stay valid. font_at treats the
    // emptied slot as no font.
    fonts[font].glyphs.reset();
}

// A loaded font: 0 <= index < next slot and not unloaded. A failed load
// kept by a caller (-1) is no font.
const renderer_font* renderer::font_at(int font) const {
    if (font < 0 || font >= next_font || font >= MAX_FONTS || !fonts[font].glyphs) return nullptr;
    return &fonts[font];
}

int renderer::text_width(const char* text, int font) {
    const renderer_font* f = font_at(font);
    if (!text || !f) return 0;
    int w = 0;
    for (const char* s = text; *s; ++s) {
        const auto c = static_cast<unsigned char>(*s);
        // A code without a glyph counts 5 pixels, the step the drawing code takes when nothing is
        // copied. With spacing 2, glyphs 8 and 6 wide and a blank between them measure 10 + 5 + 8
        // = 23.
        w += f->width[c] > 0 ? f->width[c] + f->spacing : 5;
    }
    return w;
}

void renderer::draw_text_on(plat::Surface& target, int x, int y, const char* text, int font) {
    const renderer_font* f = font_at(font);
    if (!text || !f) return;
    for (const char* s = text; *s; ++s) {
        const auto c = static_cast<unsigned char>(*s);
        const plat::Rect r{f->start[c], 0, f->start[c] + f->width[c], f->height};
        // The pen moves by the glyph and its spacing when the copy succeeds and by 5 when it does
        // not. Colour key 0 leaves the picture visible between the strokes.
        x += target.blit(x, y, *f->glyphs, r, true, 0) ? f->width[c] + f->spacing : 5;
    }
}

void renderer::draw_text(int x, int y, const char* text, int font) {
    if (back_buffer_) draw_text_on(*back_buffer_, x, y, text, font);
}

void renderer::say_2_txt(const char* texture_name, int x, int y, const char* text, int font) {
    const int slot = find_texture(texture_name);
    const renderer_font* f = font_at(font);
    if (slot < 0 || !text || !f) return;
    plat::Texture& t = *textures_[slot];
    int pitch = 0;
    uint16_t* texels = t.lock(0, &pitch);
    if (!texels) return;
    // The pitch is in bytes, two per texel; if it is 0 the rows are taken to be as long as the
    // texture is wide.
    const int tw = t.width(0), th = t.height(0), row = pitch ? pitch / 2 : tw;
    const plat::PixelFormat fmt = f->glyphs->format();
    for (const char* s = text; *s; ++s) {
        const auto c = static_cast<unsigned char>(*s);
        const int left = f->start[c], right = f->start[c] + f->width[c];
        debug_log("info char %d: %ld %ld %ld %ld", c, static_cast<long>(left), 0L, static_cast<long>(right),
                  static_cast<long>(f->height));
        // The same rule as a fast copy: a glyph that does not fit is not drawn.
        const bool fits = f->width[c] > 0 && x >= 0 && y >= 0 && x + f->width[c] <= tw && y + f->height <= th &&
                          f->height > 0;
        if (!fits) {
            // The pen moves on even so: text starting at x = -3 loses its first glyph, and the
            // next is tried at x = 2.
            x += 5;
            continue;
        }
        for (int gy = 0; gy < f->height; ++gy) {
            const uint16_t* src = f->glyphs->row(gy);
            // dst already stands at the pen position while gx counts columns of the strip, hence
            // the index gx - left below. Glyph pixels of 0 leave the texel as it was.
            uint16_t* dst = texels + static_cast<size_t>(y + gy) * row + x;
            for (int gx = left; gx < right; ++gx)
                if (src[gx] != 0) dst[gx - left] = plat::display_to_texel(src[gx], fmt, t.format());
        }
        x += f->width[c] + f->spacing;
    }
    t.unlock_rows(0, y, y + f->height);  // the glyphs' rows alone changed
}

void renderer::text_to_bmp(const char* text, int font, int background, int target) {
    plat::Surface* t = bitmap(target);
    const renderer_font* f = font_at(font);
    if (!t || !text || !f) return;
    // Copying the background in first covers the text of an earlier call, so the same target can
    // be filled again and again.
    blit_bmp(target, background);
    int row_length = t->width();
    if (display_scaled()) row_length = t->pitch() / 2;
    // Lines use only part of the row: 260 pixels leave 200 for text, and drawing starts at x = 18.
    const int line_width = static_cast<int>(row_length * 0.7692308);

    // Words split at each blank; a word's width is the sum of its glyphs.
    std::vector<std::string> words(1);
    // Two blanks in a row produce an empty word. It has no width but still brings its own blank,
    // so the wider gap is kept.
    for (const char* s = text; *s; ++s) {
        if (*s == ' ')
            words.emplace_back();
        else
            words.back() += *s;
    }
    auto width_of = [&](const std::string& w) {
        int sum = 0;
        // Taken as unsigned, since accented letters have codes above 127 and would be negative
        // indexes where char is signed.
        for (unsigned char c : w) sum += f->width[c];
        return sum;
    };

    int y = 2 * f->height;
    for (size_t i = 0; i < words.size();) {
        // A line takes words while they fit; a word wider than the line
        // stands on a line of its own.
        std::string line = words[i];
        int sum = width_of(words[i]);
        // Starting at 1 means at least one word is taken each time, so the outer loop always
        // advances, even past a word that is too wide.
        size_t n = 1;
        while (i + n < words.size()) {
            const int next = width_of(words[i + n]);
            // Each blank counts as 5. With words of 60, 50 and 80 and a line of 190, the first two
            // fit; the third needs 110 + 5 + 80 + 5 = 200 and opens the next line.
            if (sum + 5 * static_cast<int>(n - 1) + next + 5 > line_width) break;
            sum += next;
            line += ' ';
            line += words[i + n];
            ++n;
        }
        int x = 18;
        for (unsigned char c : line) {
            const plat::Rect r{f->start[c], 0, f->start[c] + f->width[c], f->height};
            // Glyphs stand 1 pixel apart here whatever the font's own spacing is. Where nothing is
            // copied the step is 5, the width assumed for a blank above.
            x += t->blit(x, y, *f->glyphs, r, true, 0) ? f->width[c] + 1 : 5;
        }
        y += f->height;
        i += n;
    }
}

// ---------------------------------------------------------------- capture

std::unique_ptr<uint8_t[]> renderer::capture_screen() {
    if (!back_buffer_) return nullptr;
    plat::Surface& b = *back_buffer_;
    const uint16_t* px = b.lock();
    const int w = b.width(), h = b.height();
    // Three bytes per pixel, red first, rows from the top without padding. The nothrow form turns
    // a lack of memory into null, which is handled together with a failed lock.
    std::unique_ptr<uint8_t[]> out(new (std::nothrow) uint8_t[static_cast<size_t>(w) * h * 3 + 1]);
    if (!out || !px) {
        b.unlock();
        return nullptr;
    }
    const bool is565 = b.format() == plat::PixelFormat::RGB565;
    uint8_t* o = out.get();
    for (int y = 0; y < h; ++y) {
        const uint16_t* row = px + static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x) {
            const uint16_t p = row[x];
            // Each channel lands in the high bits of its byte and the low bits stay 0, so white in
            // 5-6-5 comes out as 248, 252, 248.
            o[0] = static_cast<uint8_t>(is565 ? (p >> 8) & 0xF8 : (p >> 7) & 0xF8);
            o[1] = static_cast<uint8_t>(is565 ? (p >> 3) & 0xFC : (p >> 2) & 0xF8);
            // The cast to a byte drops all but the five blue bits, which sit in the same place in
            // both formats.
            o[2] = static_cast<uint8_t>(p << 3);
            o += 3;
        }
    }
    b.unlock();
    return out;
}
