/*
 * Stores textures as 16-bit texels and derives 32-bit ARGB copies from them, padded by one wrap
 * column and one wrap row. A writer locks a level, changes its texels and unlocks it, which
 * rebuilds the copies. Draws still pending on a texture are flushed before its data is handed out,
 * rebuilt or destroyed. A change of colour key rebuilds the copies of every level. The free
 * functions convert single texels, compare them with a key and average a level down to the next.
 */
#include "platform/device3d.h"

#include <algorithm>
#include <cstring>

namespace plat {

// ---------------------------------------------------------------- textures

namespace {

template <TexFormat F>
inline uint32_t argb_of(uint16_t t) {
    uint32_t a, r, g, b;
    if (F == TexFormat::ARGB4444) {
        a = (t >> 12) & 0xF;
        r = (t >> 8) & 0xF;
        g = (t >> 4) & 0xF;
        b = t & 0xF;
        // Repeating the four bits fills the whole byte: 0xF becomes 0xFF and 0x8 becomes 0x88.
        a |= a << 4;
        r |= r << 4;
        g |= g << 4;
        b |= b << 4;
    } else {  // 5-6-5 or 5-5-5: five bits widen by three, six by two
        const bool six = F == TexFormat::RGB565;
        // Both formats come out opaque; the top bit of a 5-5-5 texel is not looked at.
        a = 255;
        r = (t >> (six ? 11 : 10)) & 0x1F;
        g = (t >> 5) & (six ? 0x3F : 0x1F);
        b = t & 0x1F;
        // The high bits are repeated at the bottom so that full intensity reaches 255: 31 gives
        // 248 + 7, and 16 gives 128 + 4 = 132.
        r = r << 3 | r >> 2;
        g = six ? (g << 2 | g >> 4) : (g << 3 | g >> 2);
        b = b << 3 | b >> 2;
    }
    return a << 24 | r << 16 | g << 8 | b;
}

template <TexFormat F>
void convert_texels(const uint16_t* src, uint32_t* dst, size_t n) {
    for (size_t i = 0; i < n; ++i) dst[i] = argb_of<F>(src[i]);
}

}  // namespace

uint32_t texel_to_argb(uint16_t t, TexFormat format) {
    switch (format) {
        case TexFormat::ARGB4444: return argb_of<TexFormat::ARGB4444>(t);
        case TexFormat::RGB565: return argb_of<TexFormat::RGB565>(t);
        case TexFormat::RGB555:
        default: return argb_of<TexFormat::RGB555>(t);
    }
}

// The key is compared by colour alone: the alpha bits of 4-4-4-4 and the top bit of 5-5-5 are
// masked out. In ARGB4444, 0xF123 matches the key 0x0123.
bool texel_is_key(uint16_t texel, uint16_t key, TexFormat format) {
    switch (format) {
        case TexFormat::ARGB4444: return ((texel ^ key) & 0x0FFF) == 0;
        case TexFormat::RGB555: return ((texel ^ key) & 0x7FFF) == 0;
        case TexFormat::RGB565:
        default: return texel == key;
    }
}

uint16_t display_to_texel(uint16_t p, PixelFormat from, TexFormat to) {
    // From 5-5-5, red and green move up one bit, and green's top bit is copied into its new lowest
    // bit, so 0x7FFF becomes 0xFFFF.
    const uint16_t p565 = from == PixelFormat::RGB565
                              ? p
                              : static_cast<uint16_t>((p & 0x7FE0) << 1 | (p & 0x0200) >> 4 | (p & 0x1F));
    switch (to) {
        case TexFormat::RGB565: return p565;
        // Black stays 0, without the top bit; other colours get it set.
        case TexFormat::RGB555: return p565 ? static_cast<uint16_t>(pixel_565_to_555(p565) | 0x8000) : 0;
        case TexFormat::ARGB4444:
        default:
            // Keeps the top four bits of each channel under full alpha: pure red 0xF800 becomes
            // 0xFF00.
            return static_cast<uint16_t>(0xF000 | ((p565 >> 12) & 0xF) << 8 | ((p565 >> 7) & 0xF) << 4 | ((p565 >> 1) & 0xF));
    }
}

// Each target texel is the average of a 2 x 2 source block, taken channel by channel. Pitches
// count texels, not bytes; zero or less means that rows are tightly packed.
void downsample_level(uint16_t* dst, int dw, int dh, const uint16_t* src, int sw, int sh, TexFormat format,
                      int dst_pitch, int src_pitch) {
    static const uint32_t masks565[] = {0xF800, 0x07E0, 0x001F};
    static const uint32_t masks555[] = {0x7C00, 0x03E0, 0x001F, 0x8000};
    static const uint32_t masks4444[] = {0xF000, 0x0F00, 0x00F0, 0x000F};
    const uint32_t* m = format == TexFormat::RGB565 ? masks565 : format == TexFormat::RGB555 ? masks555 : masks4444;
    const int nm = format == TexFormat::RGB565 ? 3 : 4;
    const size_t dp = static_cast<size_t>(dst_pitch > 0 ? dst_pitch : dw), sp = static_cast<size_t>(src_pitch > 0 ? src_pitch : sw);
    for (int y = 0; y < dh; ++y) {
        // Clamped to the last row, so a source one texel high averages that row with itself.
        const size_t y0 = static_cast<size_t>(std::min(2 * y, sh - 1)), y1 = static_cast<size_t>(std::min(2 * y + 1, sh - 1));
        for (int x = 0; x < dw; ++x) {
            const size_t x0 = static_cast<size_t>(std::min(2 * x, sw - 1)), x1 = static_cast<size_t>(std::min(2 * x + 1, sw - 1));
            const uint32_t p[4] = {src[y0 * sp + x0], src[y0 * sp + x1], src[y1 * sp + x0], src[y1 * sp + x1]};
            uint32_t out = 0;
            for (int k = 0; k < nm; ++k) {
                // Channels are summed in place, one mask at a time, so no carry reaches a
                // neighbour; the final mask drops the fraction. Blue values 31, 31, 0 and 0 give
                // 62 / 4 = 15. The single top bit of 5-5-5 survives only if all four texels have
                // it.
                const uint32_t s = (p[0] & m[k]) + (p[1] & m[k]) + (p[2] & m[k]) + (p[3] & m[k]);
                out |= (s / 4) & m[k];
            }
            dst[static_cast<size_t>(y) * dp + static_cast<size_t>(x)] = static_cast<uint16_t>(out);
        }
    }
}

namespace {
// The shift for a power of two, or -1 for other sizes: 64 gives 6, 48 gives -1.
int log2_exact(int n) {
    if (n <= 0 || (n & (n - 1))) return -1;
    int s = 0;
    while ((1 << s) < n) ++s;
    return s;
}
}  // namespace

Texture::Texture(int width, int height, TexFormat format, int levels) : format_(format) {
    // A refused size leaves the texture without levels; lock then returns null and unlock does
    // nothing.
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096) return;
    levels = std::clamp(levels, 1, 12);
    int w = width, h = height;
    for (int i = 0; i < levels; ++i) {
        Level l;
        l.width = w;
        l.height = h;
        l.wshift = log2_exact(w);
        l.hshift = log2_exact(h);
        l.texels.assign(static_cast<size_t>(w) * h, 0);
        l.argb.assign(static_cast<size_t>(w) * h, 0);
        levels_.push_back(std::move(l));
        refresh(static_cast<int>(levels_.size()) - 1);
        // The chain stops at 1 x 1 even if more levels were asked for: 8 x 2 yields 4 x 1, 2 x 1,
        // 1 x 1 and ends with four levels.
        if (w == 1 && h == 1) break;
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
    }
}

// Pending draws may still need the texels, so they are flushed before the levels go.
Texture::~Texture() { finish_pending_draws(); }

void Texture::finish_pending_draws() {
    if (pending_user) pending_user->flush();
    pending_user = nullptr;
}

uint16_t* Texture::lock(int level, int* pitch_bytes) {
    if (level < 0 || level >= levels()) return nullptr;
    // Flushed before the caller can write, so earlier draws use the old contents.
    finish_pending_draws();
    // Two bytes per texel, with no padding between rows.
    if (pitch_bytes) *pitch_bytes = levels_[level].width * 2;
    return levels_[level].texels.data();
}

void Texture::unlock(int level) {
    if (level >= 0 && level < levels()) {
        // Draws may have been queued since the lock; they must finish before the copies change.
        finish_pending_draws();
        refresh(level);
    }
}

// Rebuilds just the given rows, so the caller must name every row it changed.
void Texture::unlock_rows(int level, int first_row, int end_row) {
    if (level >= 0 && level < levels()) {
        finish_pending_draws();
        refresh_rows(level, first_row, end_row);
    }
}

void Texture::set_colour_key(uint16_t key) {
    finish_pending_draws();
    has_key_ = true;
    key_ = key;
    refresh_all();
}

void Texture::clear_colour_key() {
    finish_pending_draws();
    has_key_ = false;
    // The keyed arrays no longer have the expected size, so each refresh empties them.
    refresh_all();
}

void Texture::refresh_all() {
    for (int i = 0; i < levels(); ++i) refresh(i);
}

// The sampler data of rows [first_row, end_row): the 8-bit texels, their
// padded copies and, with a key, the keyed copies. Row 0 also refreshes the
// wrap row below the last one; each row's wrap column is its first texel.
// Arrays of the wrong size (a new key state) refresh the whole level.
void Texture::refresh_rows(int level, int first_row, int end_row) {
    Level& l = levels_[level];
    const int w = l.width, h = l.height, stride = w + 1;
    const size_t n = static_cast<size_t>(stride) * (h + 1);
    // A 4 x 4 level needs 5 x 5 = 25 padded entries. The keyed arrays have that size with a key
    // and none without, so a size mismatch shows that the key was switched on or off.
    if (l.pad.size() != n || l.pad_key.size() != (has_key_ ? n : 0)) {
        l.pad.resize(n);
        l.pad_key.assign(has_key_ ? n : 0, 0);
        l.pad_keyed.assign(has_key_ ? n : 0, 0);
        first_row = 0;
        end_row = h;
    }
    first_row = std::max(first_row, 0);
    end_row = std::min(end_row, h);
    // An empty or wholly outside range ends here, before any row is indexed.
    if (first_row >= end_row) return;
    const size_t from = static_cast<size_t>(first_row) * w, count = static_cast<size_t>(end_row - first_row) * w;
    switch (format_) {
        case TexFormat::ARGB4444: convert_texels<TexFormat::ARGB4444>(&l.texels[from], &l.argb[from], count); break;
        case TexFormat::RGB565: convert_texels<TexFormat::RGB565>(&l.texels[from], &l.argb[from], count); break;
        default: convert_texels<TexFormat::RGB555>(&l.texels[from], &l.argb[from], count); break;
    }
    for (int y = first_row; y < end_row; ++y) {
        const uint32_t* src = &l.argb[static_cast<size_t>(y) * w];
        uint32_t* dst = &l.pad[static_cast<size_t>(y) * stride];
        std::memcpy(dst, src, static_cast<size_t>(w) * sizeof(uint32_t));
        // The extra column lets a reader step one texel past the right edge without wrapping the
        // index.
        dst[w] = src[0];
        if (has_key_) {
            const uint16_t* t = &l.texels[static_cast<size_t>(y) * w];
            uint32_t* dk = &l.pad_key[static_cast<size_t>(y) * stride];
            uint8_t* kd = &l.pad_keyed[static_cast<size_t>(y) * stride];
            for (int x = 0; x < w; ++x) {
                const bool k = texel_is_key(t[x], key_, format_);
                kd[x] = k;
                // Keyed texels become transparent black, and the flag array records which ones
                // they were.
                dk[x] = k ? 0 : src[x];
            }
            kd[w] = kd[0];
            dk[w] = dk[0];
        }
    }
    if (first_row == 0) {
        // Copied after the row loop, because it needs the new row 0 with its wrap column; the
        // corner entry thus equals texel (0, 0).
        const size_t last = static_cast<size_t>(h) * stride;
        std::memcpy(&l.pad[last], &l.pad[0], static_cast<size_t>(stride) * sizeof(uint32_t));
        if (has_key_) {
            std::memcpy(&l.pad_key[last], &l.pad_key[0], static_cast<size_t>(stride) * sizeof(uint32_t));
            std::memcpy(&l.pad_keyed[last], &l.pad_keyed[0], static_cast<size_t>(stride));
        }
    }
}

// ---------------------------------------------------------------- device

const char* rs_name(RS s) {
    // Indexed by the enumerator's value, so the names must stay in the order of RS.
    static const char* names[] = {"ZENABLE",        "ZWRITEENABLE", "ZFUNC",         "ZBIAS",
                                  "CULLMODE",       "ALPHABLENDENABLE", "SRCBLEND",  "DESTBLEND",
                                  "COLORKEYENABLE", "FOGENABLE",    "FOGCOLOR",      "TEXTUREMAG",
                                  "TEXTUREMIN",     "SPECULARENABLE", "DITHERENABLE", "MONOENABLE"};
    const int i = static_cast<int>(s);
    return i >= 0 && i < static_cast<int>(RS::Count) ? names[i] : "?";
}

std::vector<Adapter> display_adapters() { return {{"the primary display", true}}; }

}  // namespace plat
