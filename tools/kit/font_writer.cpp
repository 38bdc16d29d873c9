/*
 * Renders text with FreeType, either blended into an existing picture or as a bitmap font whose
 * row 0 marks the columns of each character. Text comes in as Windows-1252 bytes; glyph()
 * translates a byte to Unicode, renders it once and caches the result, and measuring, drawing and
 * font building all read from that cache. font_bmp builds the font image, counts its marker runs
 * again and refuses to write a file whose runs do not match the table. Constructor failures and
 * such mismatches are reported as std::runtime_error.
 */
#include "tools/kit/font_writer.h"

#include <algorithm>
#include <stdexcept>

#include "platform/events.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace kit {

const char* const kFontDir = "/usr/share/fonts/truetype/dejavu";

uint32_t cp1252_to_unicode(uint8_t c) {
    // The inverse of the platform's one Windows-1252 table.
    static const std::vector<uint32_t> table = [] {
        std::vector<uint32_t> t(256, 0);
        // Every 16-bit code point is tried in ascending order, so if several map to one byte the
        // lowest wins. Zero marks an entry as unset. The table is built once, on the first call.
        for (uint32_t u = 0; u < 0x10000; ++u) {
            int b = plat::cp1252_from_unicode(u);
            if (b >= 0 && t[b] == 0) t[b] = u;
        }
        for (uint32_t b = 0x80; b < 0xA0; ++b)
            if (t[b] == 0) t[b] = b;  // the five unused bytes
        return t;
    }();
    return table[c];
}

struct TrueType::Impl {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    // The face belongs to the library and must be released first. Both tests matter because the
    // constructor can throw after only part of the setup, and impl_ is destroyed then too.
    ~Impl() {
        if (face) FT_Done_Face(face);
        if (lib) FT_Done_FreeType(lib);
    }
};

TrueType::TrueType(const std::string& file, int pixel_height) : impl_(std::make_unique<Impl>()) {
    std::string path = file.find('/') == std::string::npos ? std::string(kFontDir) + "/" + file : file;
    if (FT_Init_FreeType(&impl_->lib) != 0) throw std::runtime_error("FreeType did not start");
    if (FT_New_Face(impl_->lib, path.c_str(), 0, &impl_->face) != 0)
        throw std::runtime_error("cannot open font " + path);
    if (FT_Set_Pixel_Sizes(impl_->face, 0, static_cast<FT_UInt>(pixel_height)) != 0)
        throw std::runtime_error("font size refused: " + path);
    // FreeType gives these metrics in 1/64 pixel, and adding 63 rounds up: 912, which is 14.25
    // pixels, becomes 15. Its descender is negative below the baseline, hence the sign change.
    ascender_ = static_cast<int>((impl_->face->size->metrics.ascender + 63) >> 6);
    descender_ = static_cast<int>((-impl_->face->size->metrics.descender + 63) >> 6);
}

// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares that type.
TrueType::~TrueType() = default;

// The returned reference stays valid while further glyphs are added, since std::map does not move
// its elements. A character that fails to load is cached as an empty glyph with advance 0 and is
// not tried again.
const TrueType::Glyph& TrueType::glyph(uint8_t c) {
    auto it = cache_.find(c);
    if (it != cache_.end()) return it->second;
    Glyph g;
    FT_Face face = impl_->face;
    if (FT_Load_Char(face, cp1252_to_unicode(c), FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) == 0) {
        const FT_Bitmap& bm = face->glyph->bitmap;
        g.width = static_cast<int>(bm.width);
        g.height = static_cast<int>(bm.rows);
        g.left = face->glyph->bitmap_left;
        g.top = face->glyph->bitmap_top;
        g.advance = static_cast<int>((face->glyph->advance.x + 32) >> 6);
        g.coverage.resize(static_cast<size_t>(g.width) * g.height);
        // The pixels are copied out because the next load reuses FreeType's glyph slot. Rows there
        // are pitch bytes apart, which can be more than the width; the copy is packed.
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x)
                g.coverage[static_cast<size_t>(y) * g.width + x] = bm.buffer[y * bm.pitch + x];
    }
    return cache_.emplace(c, std::move(g)).first->second;
}

int TrueType::text_width(const std::string& text) {
    int w = 0;
    // The cast keeps bytes from 0x80 up positive where char is signed, so they reach the right
    // table entry.
    for (char ch : text) w += glyph(static_cast<uint8_t>(ch)).advance;
    return w;
}

void TrueType::draw(Image24& img, int x, int baseline, const std::string& text, uint32_t colour) {
    for (char ch : text) {
        const Glyph& g = glyph(static_cast<uint8_t>(ch));
        for (int y = 0; y < g.height; ++y)
            for (int i = 0; i < g.width; ++i) {
                // top counts upwards from the baseline while picture rows count downwards, hence
                // the subtraction. Pixels outside the picture are skipped one by one, so text may
                // overlap any edge.
                int px = x + g.left + i, py = baseline - g.top + y;
                if (px < 0 || py < 0 || px >= img.width || py >= img.height) continue;
                int cov = g.coverage[static_cast<size_t>(y) * g.width + i];
                if (cov) img.set(px, py, mix(img.get(px, py), colour, cov));
            }
        x += g.advance;
    }
}

void TrueType::draw_centred(Image24& img, int x, int y, int w, int h, const std::string& text, uint32_t colour) {
    // Text wider than the rectangle sticks out evenly on both sides: width 130 in a 100 wide box
    // starts 15 pixels left of x.
    int tx = x + (w - text_width(text)) / 2;
    int baseline = y + (h - line_height()) / 2 + ascender_;
    draw(img, tx, baseline, text, colour);
}

Image24 make_marker_font(TrueType& font, const std::string& table, const MarkerFontOptions& opt) {
    struct Cell {
        int x, w, pen;
    };
    // The first pass only measures, because the picture's width must be known before anything is
    // drawn.
    std::vector<Cell> cells;
    int x = 0;
    for (char ch : table) {
        const TrueType::Glyph& g = font.glyph(static_cast<uint8_t>(ch));
        int pen = std::max(0, -g.left);                         // keeps the ink inside the cell
        // The run must cover both the advance and the ink. With left -1, width 10 and advance 8,
        // pen is 1 and w is 10. The minimum of 1 gives even an empty glyph its marker.
        int w = std::max({1, g.advance + pen, pen + g.left + g.width});
        // An odd padding puts the spare column on the right: 3 becomes 1 before the glyph and 2
        // after it.
        pen += opt.padding / 2;
        w += opt.padding;
        cells.push_back({x, w, pen});
        x += w + 1;  // one zero pixel between runs
    }
    // Drops the gap counted after the last run; an empty table still yields a picture one pixel
    // wide.
    int width = std::max(1, x - 1);
    int height = 1 + font.line_height();
    Image24 img(width, height, 0);
    for (size_t i = 0; i < cells.size(); ++i) {
        const Cell& c = cells[i];
        for (int k = 0; k < c.w; ++k) img.set(c.x + k, 0, opt.marker);
        const TrueType::Glyph& g = font.glyph(static_cast<uint8_t>(table[i]));
        int baseline = 1 + font.ascender();
        for (int y = 0; y < g.height; ++y)
            for (int k = 0; k < g.width; ++k) {
                int px = c.x + c.pen + g.left + k, py = baseline - g.top + y;
                // Ink in row 0 would corrupt the markers, and ink outside the run would show up in
                // a neighbouring character.
                if (py < 1 || py >= height || px < c.x || px >= c.x + c.w) continue;
                if (g.coverage[static_cast<size_t>(y) * g.width + k] >= opt.threshold) img.set(px, py, opt.colour);
            }
    }
    return img;
}

int count_marker_runs(const Image24& img) {
    int runs = 0;
    bool in = false;
    for (int x = 0; x < img.width; ++x) {
        bool on = img.get(x, 0) != 0;
        // A run is counted at its first pixel, where zero changes to non-zero, so runs that touch
        // count as one.
        if (on && !in) ++runs;
        in = on;
    }
    return runs;
}

Bytes font_bmp(TrueType& font, const std::string& table, const MarkerFontOptions& options) {
    Image24 img = make_marker_font(font, table, options);
    // A marker colour of 0, for instance, would give no runs at all and is caught here.
    int runs = count_marker_runs(img);
    if (runs != static_cast<int>(table.size()))
        throw std::runtime_error("font has " + std::to_string(runs) + " marker runs for " +
                                 std::to_string(table.size()) + " characters");
    return write_bmp(img);
}

std::string menu_characters() {
    // The literal is converted so that each character is one byte, as glyph() and the run count
    // expect. The order of the characters is the order of the runs in the font image.
    std::vector<uint8_t> b = plat::cp1252_from_utf8(
        "0123456789"
        "´¡,.-;:_!@$%&/()=?¿+`çºª<>"
        "abcdefghijklmnopqrstuvwxyz"
        "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
        "áéíóúÁÉÍÓÚñÑäëïöüÄËÏÖÜÇ");
    return std::string(b.begin(), b.end());
}

}  // namespace kit
