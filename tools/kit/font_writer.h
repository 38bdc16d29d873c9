// Text for the data set, rendered from Debian's free DejaVu fonts through
// FreeType: bitmap fonts in the marker-row layout, and words drawn into
// pictures (buttons, labels, loading pictures). Texts are Windows-1252.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "tools/kit/bmp_writer.h"

namespace kit {

// The Unicode code point of a Windows-1252 character.
uint32_t cp1252_to_unicode(uint8_t c);

// Where the DejaVu fonts live; a file name without '/' is looked up there.
extern const char* const kFontDir;

class TrueType {
public:
    struct Glyph {
        int width = 0, height = 0;  // of the coverage bitmap
        int left = 0, top = 0;      // bitmap offset from the pen and the baseline
        int advance = 0;            // pixels
        std::vector<uint8_t> coverage;
    };

    // pixel_height: the font's em size in pixels. Throws std::runtime_error
    // when the font cannot be opened.
    TrueType(const std::string& file, int pixel_height);
    ~TrueType();
    TrueType(const TrueType&) = delete;
    TrueType& operator=(const TrueType&) = delete;

    const Glyph& glyph(uint8_t c);
    int ascender() const { return ascender_; }    // pixels above the baseline
    int descender() const { return descender_; }  // pixels below, positive
    int line_height() const { return ascender_ + descender_; }
    int text_width(const std::string& text);

    // Draws text with its left edge at x and its baseline at y, blending the
    // coverage in colour over what the picture holds.
    void draw(Image24& img, int x, int baseline, const std::string& text, uint32_t colour);
    // Centred in the rectangle, vertically by the line height.
    void draw_centred(Image24& img, int x, int y, int w, int h, const std::string& text, uint32_t colour);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::map<uint8_t, Glyph> cache_;
    int ascender_ = 0, descender_ = 0;
};

struct MarkerFontOptions {
    uint32_t colour = 0xFFFFFF;  // glyph colour; white takes the callers' tint exactly
    uint32_t marker = 0xFFFFFF;  // colour of the marker runs in row 0
    int threshold = 110;         // coverage at or above this is drawn (no blending)
    // Blank columns added to every glyph's run, split on both sides: a font
    // drawn with a negative letter spacing keeps its letters apart.
    int padding = 0;
};

// A font image in the marker-row layout: row 0 holds exactly one run of
// non-zero pixels per character of the table, runs separated by one zero
// pixel; each glyph lies in the rows below, inside its run's columns; the
// background is 0 (transparent).
Image24 make_marker_font(TrueType& font, const std::string& table, const MarkerFontOptions& options = {});

// The number of marker runs of a font image's row 0 (for checks).
int count_marker_runs(const Image24& img);

// The BMP member of a marker-row font. Throws std::runtime_error when the
// image does not hold exactly one run per character of the table, so a bad
// font stops the data set build instead of reaching the game.
Bytes font_bmp(TrueType& font, const std::string& table, const MarkerFontOptions& options = {});

// The menu character table (111 Windows-1252 characters): the digits, 26
// signs, a-z, A-Z and the accented letters.
std::string menu_characters();

}  // namespace kit
