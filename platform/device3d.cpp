#include "platform/device3d.h"

#include <algorithm>
#include <cstring>

namespace plat {

// ---------------------------------------------------------------- textures

uint32_t texel_to_argb(uint16_t t, TexFormat format) {
    uint32_t a, r, g, b;
    switch (format) {
        case TexFormat::ARGB4444:
            a = (t >> 12) & 0xF;
            r = (t >> 8) & 0xF;
            g = (t >> 4) & 0xF;
            b = t & 0xF;
            a |= a << 4;
            r |= r << 4;
            g |= g << 4;
            b |= b << 4;
            break;
        case TexFormat::RGB565:
            a = 255;
            r = (t >> 11) & 0x1F;
            g = (t >> 5) & 0x3F;
            b = t & 0x1F;
            r = r << 3 | r >> 2;
            g = g << 2 | g >> 4;
            b = b << 3 | b >> 2;
            break;
        case TexFormat::RGB555:
        default:
            a = 255;
            r = (t >> 10) & 0x1F;
            g = (t >> 5) & 0x1F;
            b = t & 0x1F;
            r = r << 3 | r >> 2;
            g = g << 3 | g >> 2;
            b = b << 3 | b >> 2;
            break;
    }
    return a << 24 | r << 16 | g << 8 | b;
}

bool texel_is_key(uint16_t texel, uint16_t key, TexFormat format) {
    switch (format) {
        case TexFormat::ARGB4444: return ((texel ^ key) & 0x0FFF) == 0;
        case TexFormat::RGB555: return ((texel ^ key) & 0x7FFF) == 0;
        case TexFormat::RGB565:
        default: return texel == key;
    }
}

uint16_t display_to_texel(uint16_t p, PixelFormat from, TexFormat to) {
    const uint16_t p565 = from == PixelFormat::RGB565
                              ? p
                              : static_cast<uint16_t>((p & 0x7FE0) << 1 | (p & 0x0200) >> 4 | (p & 0x1F));
    switch (to) {
        case TexFormat::RGB565: return p565;
        case TexFormat::RGB555: return p565 ? static_cast<uint16_t>(pixel_565_to_555(p565) | 0x8000) : 0;
        case TexFormat::ARGB4444:
        default:
            return static_cast<uint16_t>(0xF000 | ((p565 >> 12) & 0xF) << 8 | ((p565 >> 7) & 0xF) << 4 | ((p565 >> 1) & 0xF));
    }
}

void downsample_level(uint16_t* dst, int dw, int dh, const uint16_t* src, int sw, int sh, TexFormat format,
                      int dst_pitch, int src_pitch) {
    static const uint32_t masks565[] = {0xF800, 0x07E0, 0x001F};
    static const uint32_t masks555[] = {0x7C00, 0x03E0, 0x001F, 0x8000};
    static const uint32_t masks4444[] = {0xF000, 0x0F00, 0x00F0, 0x000F};
    const uint32_t* m = format == TexFormat::RGB565 ? masks565 : format == TexFormat::RGB555 ? masks555 : masks4444;
    const int nm = format == TexFormat::RGB565 ? 3 : 4;
    const size_t dp = static_cast<size_t>(dst_pitch > 0 ? dst_pitch : dw), sp = static_cast<size_t>(src_pitch > 0 ? src_pitch : sw);
    for (int y = 0; y < dh; ++y) {
        const size_t y0 = static_cast<size_t>(std::min(2 * y, sh - 1)), y1 = static_cast<size_t>(std::min(2 * y + 1, sh - 1));
        for (int x = 0; x < dw; ++x) {
            const size_t x0 = static_cast<size_t>(std::min(2 * x, sw - 1)), x1 = static_cast<size_t>(std::min(2 * x + 1, sw - 1));
            const uint32_t p[4] = {src[y0 * sp + x0], src[y0 * sp + x1], src[y1 * sp + x0], src[y1 * sp + x1]};
            uint32_t out = 0;
            for (int k = 0; k < nm; ++k) {
                const uint32_t s = (p[0] & m[k]) + (p[1] & m[k]) + (p[2] & m[k]) + (p[3] & m[k]);
                out |= (s / 4) & m[k];
            }
            dst[static_cast<size_t>(y) * dp + static_cast<size_t>(x)] = static_cast<uint16_t>(out);
        }
    }
}

namespace {
int log2_exact(int n) {
    if (n <= 0 || (n & (n - 1))) return -1;
    int s = 0;
    while ((1 << s) < n) ++s;
    return s;
}
}  // namespace

Texture::Texture(int width, int height, TexFormat format, int levels) : format_(format) {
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
        if (w == 1 && h == 1) break;
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
    }
}

Texture::~Texture() { finish_pending_draws(); }

void Texture::finish_pending_draws() {
    if (pending_user) pending_user->flush();
    pending_user = nullptr;
}

uint16_t* Texture::lock(int level, int* pitch_bytes) {
    if (level < 0 || level >= levels()) return nullptr;
    finish_pending_draws();
    if (pitch_bytes) *pitch_bytes = levels_[level].width * 2;
    return levels_[level].texels.data();
}

void Texture::unlock(int level) {
    if (level >= 0 && level < levels()) {
        finish_pending_draws();
        refresh(level);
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
    refresh_all();
}

void Texture::refresh_all() {
    for (int i = 0; i < levels(); ++i) refresh(i);
}

void Texture::refresh(int level) {
    Level& l = levels_[level];
    const int w = l.width, h = l.height, stride = w + 1;
    const size_t n = static_cast<size_t>(stride) * (h + 1);
    for (size_t i = 0; i < l.texels.size(); ++i) l.argb[i] = texel_to_argb(l.texels[i], format_);
    l.pad.resize(n);
    l.pad_key.assign(has_key_ ? n : 0, 0);
    l.pad_keyed.assign(has_key_ ? n : 0, 0);
    for (int y = 0; y <= h; ++y)
        for (int x = 0; x <= w; ++x) {
            const size_t src = static_cast<size_t>(y % h) * w + (x % w), dst = static_cast<size_t>(y) * stride + x;
            l.pad[dst] = l.argb[src];
            if (has_key_) {
                const bool k = texel_is_key(l.texels[src], key_, format_);
                l.pad_keyed[dst] = k;
                l.pad_key[dst] = k ? 0 : l.argb[src];
            }
        }
}

// ---------------------------------------------------------------- device

const char* rs_name(RS s) {
    static const char* names[] = {"ZENABLE",        "ZWRITEENABLE", "ZFUNC",         "ZBIAS",
                                  "CULLMODE",       "ALPHABLENDENABLE", "SRCBLEND",  "DESTBLEND",
                                  "COLORKEYENABLE", "FOGENABLE",    "FOGCOLOR",      "TEXTUREMAG",
                                  "TEXTUREMIN",     "SPECULARENABLE", "DITHERENABLE", "MONOENABLE"};
    const int i = static_cast<int>(s);
    return i >= 0 && i < static_cast<int>(RS::Count) ? names[i] : "?";
}

std::vector<Adapter> display_adapters() { return {{"the primary display", true}}; }

}  // namespace plat
