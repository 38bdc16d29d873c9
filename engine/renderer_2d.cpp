#include "engine/renderer_2d.h"

#include <cctype>
#include <cstring>
#include <string>

#include "engine/debug_log.h"

namespace {

uint16_t to_display(uint16_t p, plat::PixelFormat f) {
    return f == plat::PixelFormat::RGB555 ? plat::pixel_565_to_555(p) : p;
}

bool copy_name(char (&out)[renderer_2d::k_name_chars + 1], const char* name) {
    if (!name) return false;
    const size_t n = std::strlen(name);
    if (n > renderer_2d::k_name_chars) return false;
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
    out[n] = 0;
    return true;
}

}  // namespace

// ---- bitmaps ---------------------------------------------------------------

int renderer_2d::load_bmp_image(const char* name, const uint16_t* pixels, int width, int height,
                                uint16_t key) {
    debug_log("load_bmp 1 %s", name ? name : "");
    int slot = -1;
    for (int i = 0; i < k_bitmaps && slot < 0; ++i)
        if (!bitmaps_[i]) slot = i;
    if (slot < 0) {
        debug_log("No pudo cargar mas bitmaps");
        return -1;
    }
    if (!copy_name(names_[slot], name)) {
        debug_log("Nombre de bitmap demasiado largo: %.40s", name ? name : "");
        return -1;
    }
    debug_log("load_bmp 2 %s", names_[slot]);
    if (!pixels || width <= 0 || height <= 0) {
        debug_log("No puedo crear la superficie del bitmap.");
        names_[slot][0] = 0;
        return -1;
    }
    auto surf = std::make_unique<plat::Surface>(width, height, format_);
    uint16_t* dst = surf->lock();
    for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i)
        dst[i] = to_display(pixels[i], format_);
    surf->unlock();
    if (scale_x_ != 1.0f || scale_y_ != 1.0f) {
        const int sw = static_cast<int>(width * scale_x_), sh = static_cast<int>(height * scale_y_);
        auto scaled = std::make_unique<plat::Surface>(sw, sh, format_);
        if (sw <= 0 || sh <= 0 ||
            !scaled->stretch_blit({0, 0, sw, sh}, *surf, {0, 0, width, height})) {
            debug_log("No Puedo reescalar la superficie");
            names_[slot][0] = 0;
            return -1;
        }
        surf = std::move(scaled);
    }
    keys_[slot] = to_display(key, format_);
    bitmaps_[slot] = std::move(surf);
    debug_log("load_bmp END");
    return slot;
}

void renderer_2d::unload_bmp(int index) {
    if (index < 0 || index >= k_bitmaps) return;
    debug_log("unload_bmp 1 sys %x", index);
    bitmaps_[index].reset();
    names_[index][0] = 0;
    debug_log("unload_bmp END");
}

void renderer_2d::unload_all_bmp() {
    for (int i = 0; i < k_bitmaps; ++i) unload_bmp(i);
}

plat::Surface* renderer_2d::bitmap(int index) const {
    if (index < 0 || index >= k_bitmaps) return nullptr;
    return bitmaps_[index].get();
}

uint16_t renderer_2d::bitmap_key(int index) const {
    return bitmap(index) ? keys_[index] : 0;
}

const char* renderer_2d::bitmap_name(int index) const {
    return bitmap(index) ? names_[index] : "";
}

uint16_t* renderer_2d::lock_bmp(int index, int* row_length, int* height, int* bits) {
    plat::Surface* s = bitmap(index);
    if (!s) return nullptr;
    int pitch = 0;
    uint16_t* px = s->lock(&pitch);
    if (!px) {
        debug_log("No puedo bloquear la superficie de textura.");
        return nullptr;
    }
    debug_log("en el lock!! valor de pitch:%ld", static_cast<long>(pitch));
    const bool scaled = scale_x_ != 1.0f || scale_y_ != 1.0f;
    if (row_length) *row_length = scaled ? pitch / 2 : s->width();
    if (height) *height = s->height();
    if (bits) *bits = s->green_mask() == 0x07E0 ? 16 : 15;
    return px;
}

void renderer_2d::unlock_bmp(int index) {
    if (plat::Surface* s = bitmap(index)) s->unlock();
}

void renderer_2d::blit_bmp(int dst, int src) {
    plat::Surface* d = bitmap(dst);
    plat::Surface* s = bitmap(src);
    if (!d || !s) return;
    if (!d->blit(0, 0, *s, {0, 0, s->width(), s->height()})) debug_log("No puedo copiar la superficie.");
}

// ---- fonts -----------------------------------------------------------------

int renderer_2d::load_font_image(const char* name, const uint16_t* pixels, int width, int height,
                                 const char* table, int spacing, bool scaled) {
    if (next_font_ >= k_fonts || !table || !*table) return -1;
    if (!pixels || width <= 0 || height < 2) {
        debug_log("Fuente %s sin glifos", name ? name : "");
        return -1;
    }
    font_record& f = fonts_[next_font_];
    f = font_record{};
    f.table_length = static_cast<int32_t>(std::strlen(table));

    // One marker run per character of the table, walked from the left; a
    // table longer than the runs stops at the image's right edge.
    int col = 0;
    for (const char* t = table; *t; ++t) {
        while (col < width && pixels[col] == 0) ++col;
        if (col >= width) break;
        const int s = col;
        while (col < width && pixels[col] != 0) ++col;
        const auto c = static_cast<unsigned char>(*t);
        f.start[c] = static_cast<int16_t>(s);
        f.width[c] = static_cast<int16_t>(col - s);
        ++col;  // the zero that ended the run
    }

    const int gh = height - 1;
    auto glyphs = std::make_unique<plat::Surface>(width, gh, format_);
    uint16_t* dst = glyphs->lock();
    for (size_t i = 0, n = static_cast<size_t>(width) * gh; i < n; ++i)
        dst[i] = to_display(pixels[width + i], format_);
    glyphs->unlock();
    f.glyph_height = gh;

    if (scaled && (scale_x_ != 1.0f || scale_y_ != 1.0f)) {
        f.glyph_height = static_cast<int32_t>(gh * scale_y_);
        for (const char* t = table; *t; ++t) {
            const auto c = static_cast<unsigned char>(*t);
            // each listed code once, even when the table repeats it
            if (std::strchr(table, *t) != t) continue;
            f.start[c] = static_cast<int16_t>(f.start[c] * scale_x_);
            f.width[c] = static_cast<int16_t>(f.width[c] * scale_x_);
        }
        const int sw = static_cast<int>(width * scale_x_), sh = static_cast<int>(gh * scale_y_);
        auto big = std::make_unique<plat::Surface>(sw, sh, format_);
        if (sw > 0 && sh > 0) big->stretch_blit({0, 0, sw, sh}, *glyphs, {0, 0, width, gh});
        glyphs = std::move(big);
    }
    f.glyphs = std::move(glyphs);
    f.spacing = spacing;
    return next_font_++;
}

void renderer_2d::unload_font(int index) {
    if (index < 0 || index >= next_font_) return;
    fonts_[index].glyphs.reset();
}

bool renderer_2d::font_ok(int index) const {
    return index >= 0 && index < next_font_ && fonts_[index].glyphs != nullptr;
}

const renderer_2d::font_record* renderer_2d::font_at(int index) const {
    return font_ok(index) ? &fonts_[index] : nullptr;
}

int renderer_2d::text_width(const char* text, int font) const {
    if (!text || !font_ok(font)) return 0;
    const font_record& f = fonts_[font];
    int w = 0;
    for (const char* s = text; *s; ++s) {
        const auto c = static_cast<unsigned char>(*s);
        w += f.width[c] > 0 ? f.width[c] + f.spacing : 5;
    }
    return w;
}

void renderer_2d::draw_text_on(plat::Surface& target, int x, int y, const char* text, int font,
                               bool log_chars) {
    if (!text || !font_ok(font)) return;
    const font_record& f = fonts_[font];
    for (const char* s = text; *s; ++s) {
        const auto c = static_cast<unsigned char>(*s);
        const plat::Rect r{f.start[c], 0, f.start[c] + f.width[c], f.glyph_height};
        if (log_chars) debug_log("info char %d: %ld %ld %ld %ld", c, static_cast<long>(r.left),
                                 static_cast<long>(r.top), static_cast<long>(r.right),
                                 static_cast<long>(r.bottom));
        if (target.blit(x, y, *f.glyphs, r, true, 0))
            x += f.width[c] + f.spacing;
        else
            x += 5;
    }
}

void renderer_2d::draw_text(int x, int y, const char* text, int font) {
    if (back_) draw_text_on(*back_, x, y, text, font, false);
}

void renderer_2d::text_to_bmp(const char* text, int font, int background, int target) {
    plat::Surface* t = bitmap(target);
    if (!t || !text || !font_ok(font)) return;
    blit_bmp(target, background);
    const font_record& f = fonts_[font];
    const int line_width = static_cast<int>(t->width() * 0.7692308);

    // Words split at each blank; a word's width is the sum of its glyphs.
    std::vector<std::string> words;
    std::string cur;
    for (const char* s = text; *s; ++s) {
        if (*s == ' ') {
            words.push_back(cur);
            cur.clear();
        } else {
            cur += *s;
        }
    }
    words.push_back(cur);
    auto width_of = [&](const std::string& w) {
        int sum = 0;
        for (unsigned char c : w) sum += f.width[c];
        return sum;
    };

    int y = 2 * f.glyph_height;
    size_t i = 0;
    while (i < words.size()) {
        // A line takes words while they fit; a word wider than the line
        // stands on a line of its own.
        std::string line = words[i];
        int sum = width_of(words[i]);
        size_t n = 1;
        while (i + n < words.size()) {
            const int next = width_of(words[i + n]);
            if (sum + 5 * static_cast<int>(n - 1) + next + 5 > line_width) break;
            sum += next;
            line += ' ';
            line += words[i + n];
            ++n;
        }
        int x = 18;
        for (unsigned char c : line) {
            const plat::Rect r{f.start[c], 0, f.start[c] + f.width[c], f.glyph_height};
            x += t->blit(x, y, *f.glyphs, r, true, 0) ? f.width[c] + 1 : 5;
        }
        y += f.glyph_height;
        i += n;
    }
}

// ---- capture ---------------------------------------------------------------

std::vector<uint8_t> renderer_2d::capture_screen() {
    std::vector<uint8_t> out;
    if (!back_) return out;
    const uint16_t* px = back_->lock();
    const int w = back_->width(), h = back_->height();
    out.resize(static_cast<size_t>(w) * h * 3);
    const bool is565 = back_->format() == plat::PixelFormat::RGB565;
    for (int y = 0; y < h; ++y) {
        const uint16_t* row = px + static_cast<size_t>(y) * w;
        uint8_t* o = out.data() + static_cast<size_t>(y) * w * 3;
        for (int x = 0; x < w; ++x) {
            const uint16_t p = row[x];
            o[0] = static_cast<uint8_t>(is565 ? (p >> 8) & 0xF8 : (p >> 7) & 0xF8);
            o[1] = static_cast<uint8_t>(is565 ? (p >> 3) & 0xFC : (p >> 2) & 0xF8);
            o[2] = static_cast<uint8_t>(p << 3);
            o += 3;
        }
    }
    back_->unlock();
    return out;
}
