// The software rasterizer: triangles and lines of transformed vertices into
// a 16-bit surface with a float depth buffer.
//
// Coverage: vertices snap to 1/256 pixel; a pixel is drawn when its centre
// (integer coordinates) lies inside the triangle, or on a top or left edge.
// Spans come from exact integer edge walks, so two triangles sharing an edge
// never both draw, nor both miss, a pixel along it.
//
// Shading, four pixels at a time with SSE2: depth, 1/w, u/w, v/w are planes,
// evaluated at the start of each span and stepped along it; the diffuse
// channels and the fog factor step in 16-bit fixed point. u and v are divided
// per pixel. Colours are 8-bit integers from there on: texel x diffuse, fog,
// blend, then truncated to the surface format. The states of nearly every
// game draw (bilinear, depth GREATEREQUAL, 5-6-5, no blending or the two
// usual blends) have compiled loops that keep two channels to a 32-bit lane;
// they give the same bits as the general path.
//
// Draws are set up at once and rasterized at flush time band by band (64
// rows), each band's triangles in drawing order, so a band's pixels and
// depths stay in the cache and bands can go to several threads with the same
// result. Everything is IEEE single precision without contraction and integer
// arithmetic, so every build gives the same bits.
#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <cmath>
#include <cstring>
#include <cstdint>

#include "platform/device3d.h"

namespace plat {

namespace {

constexpr int kSubBits = 8;                   // sub-pixel bits of the snapped vertices
constexpr float kGuard = 2097152.0f;          // |x|, |y| beyond this: the triangle is dropped
constexpr float kBiasUnit = 1.0f / 65536.0f;  // depth added per z-bias step

enum class TexMode { None, Nearest, Bilinear };

// One group's values: z, 1/w, u/w, v/w as floats; the diffuse channels
// ([b x4 | g x4], [r x4 | a x4]) and the fog factor ([f x4 | f x4]) as
// 16-bit integers 0..255.
struct Attr4 {
    __m128 z, q, uq, vq;
    __m128i bg, ra, fog;
    bool fog_on = true;  // false: the triangle's fog factors are all 255
};

// What a draw needs, gathered once from the render states and the texture.
struct Ctx {
    bool ztest, zwrite, blend, fog, key, rgb565;
    Cmp zfunc;
    Blend src, dst;
    float zbias;
    __m128i fog_bg, fog_ra;  // fog colour as [b x4 | g x4], [r x4 | 0 x4]
    const Texture* tex;
    Filter mag, min;
    bool dynamic_filter;     // level or filter chosen per group
};

struct Sampler {
    const uint32_t* argb;   // padded: row length w + 1
    const uint8_t* keyed;   // padded the same way
    int w, h, stride;
    int wmask, hmask, wshift;  // wshift < 0: not a power of two
    bool pow2;
    // u and v arrive already in the filter's units (texels, or 1/256 texel
    // less half a texel for bilinear) less just under half a unit, and are
    // only rounded; otherwise they are 0..1 across the texture.
    bool prescaled = false;
    float fw, fh;
};

Sampler make_sampler(const Texture::Level& l, bool key) {
    Sampler s;
    const bool k = key && !l.pad_keyed.empty();
    s.argb = k ? l.pad_key.data() : l.pad.data();
    s.keyed = k ? l.pad_keyed.data() : nullptr;
    s.w = l.width;
    s.h = l.height;
    s.stride = l.width + 1;
    s.pow2 = l.wshift >= 0 && l.hshift >= 0;
    s.wmask = l.width - 1;
    s.hmask = l.height - 1;
    s.wshift = l.wshift;
    s.fw = static_cast<float>(l.width);
    s.fh = static_cast<float>(l.height);
    return s;
}

inline int wrap(int i, int n) {
    int m = i % n;
    return m < 0 ? m + n : m;
}

// floor() of four floats as int32 (values beyond the int range give the
// "integer indefinite" and stay defined).
inline __m128i floor_epi32(__m128 x) {
    const __m128i t = _mm_cvttps_epi32(x);
    const __m128 tf = _mm_cvtepi32_ps(t);
    return _mm_add_epi32(t, _mm_castps_si128(_mm_cmplt_ps(x, tf)));
}

// Rounded x / 255 of 16-bit lanes holding products up to 255 x 255.
// ((x + 128) x 257) >> 16 is the same as (x + 128 + ((x + 128) >> 8)) >> 8
// for every x up to 255 x 255, in one multiply.
inline __m128i div255(__m128i x) {
    return _mm_mulhi_epu16(_mm_add_epi16(x, _mm_set1_epi16(128)), _mm_set1_epi16(257));
}
inline __m128i mul255(__m128i a, __m128i b) { return div255(_mm_mullo_epi16(a, b)); }

// [b0 g0 r0 a0 b1 g1 r1 a1] and [b2 g2 r2 a2 b3 ...] (16-bit) to
// [b0 b1 b2 b3 g0 g1 g2 g3] and [r0 r1 r2 r3 a0 a1 a2 a3].
inline void aos_to_soa(__m128i p01, __m128i p23, __m128i& bg, __m128i& ra) {
    const __m128i x = _mm_unpacklo_epi16(p01, p23);
    const __m128i y = _mm_unpackhi_epi16(p01, p23);
    bg = _mm_unpacklo_epi16(x, y);
    ra = _mm_unpackhi_epi16(x, y);
}

// Padded index of texel (x, y) after wrapping, four at a time.
inline __m128i texel_index(const Sampler& s, __m128i x, __m128i y) {
    if (s.pow2) {
        const __m128i ym = _mm_and_si128(y, _mm_set1_epi32(s.hmask));
        // y x (w + 1) = (y << log2 w) + y
        return _mm_add_epi32(_mm_add_epi32(_mm_sll_epi32(ym, _mm_cvtsi32_si128(s.wshift)), ym),
                             _mm_and_si128(x, _mm_set1_epi32(s.wmask)));
    }
    alignas(16) int32_t xs[4], ys[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(xs), x);
    _mm_store_si128(reinterpret_cast<__m128i*>(ys), y);
    for (int i = 0; i < 4; ++i) xs[i] = wrap(ys[i], s.h) * s.stride + wrap(xs[i], s.w);
    return _mm_load_si128(reinterpret_cast<const __m128i*>(xs));
}

inline void fetch_nearest(const Sampler& s, __m128 u, __m128 v, __m128i& bg, __m128i& ra, __m128i& keyed) {
    const __m128i iu = s.prescaled ? _mm_cvtps_epi32(u) : floor_epi32(_mm_mul_ps(u, _mm_set1_ps(s.fw)));
    const __m128i iv = s.prescaled ? _mm_cvtps_epi32(v) : floor_epi32(_mm_mul_ps(v, _mm_set1_ps(s.fh)));
    alignas(16) int32_t xi[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(xi), texel_index(s, iu, iv));
    const uint32_t* a = s.argb;
    if (s.keyed) {
        keyed = _mm_set_epi32(-static_cast<int>(s.keyed[xi[3]]), -static_cast<int>(s.keyed[xi[2]]),
                              -static_cast<int>(s.keyed[xi[1]]), -static_cast<int>(s.keyed[xi[0]]));
    }
    const __m128i tv = _mm_set_epi32(static_cast<int>(a[xi[3]]), static_cast<int>(a[xi[2]]), static_cast<int>(a[xi[1]]),
                                     static_cast<int>(a[xi[0]]));
    const __m128i zero = _mm_setzero_si128();
    aos_to_soa(_mm_unpacklo_epi8(tv, zero), _mm_unpackhi_epi8(tv, zero), bg, ra);
}

#define VEL_ALWAYS_INLINE inline __attribute__((always_inline))

// Bilinear filter with 8-bit weights, wrapping at the texture's edges: the
// two texels of a row come in one 64-bit load; first down, then across.
VEL_ALWAYS_INLINE void fetch_bilinear(const Sampler& s, __m128 u, __m128 v, __m128i& bg, __m128i& ra, __m128i& keyed) {
    const __m128 half = _mm_set1_ps(128.0f);
    const __m128i tu = s.prescaled ? _mm_cvtps_epi32(u)
                                   : floor_epi32(_mm_sub_ps(_mm_mul_ps(u, _mm_set1_ps(s.fw * 256.0f)), half));
    const __m128i tv = s.prescaled ? _mm_cvtps_epi32(v)
                                   : floor_epi32(_mm_sub_ps(_mm_mul_ps(v, _mm_set1_ps(s.fh * 256.0f)), half));
    alignas(16) int32_t idx[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(idx), texel_index(s, _mm_srai_epi32(tu, 8), _mm_srai_epi32(tv, 8)));
    const __m128i m255 = _mm_set1_epi32(255);
    const __m128i fx = _mm_and_si128(tu, m255), fy = _mm_and_si128(tv, m255);
    if (s.keyed) {
        // The key is judged on the texel nearest to the sample point.
        const __m128i right = _mm_srli_epi32(fx, 7);
        const __m128i down = _mm_and_si128(_mm_cmpgt_epi32(fy, _mm_set1_epi32(127)), _mm_set1_epi32(s.stride));
        alignas(16) int32_t k[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(k), _mm_add_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(idx)),
                                                                     _mm_add_epi32(right, down)));
        keyed = _mm_set_epi32(-static_cast<int>(s.keyed[k[3]]), -static_cast<int>(s.keyed[k[2]]),
                              -static_cast<int>(s.keyed[k[1]]), -static_cast<int>(s.keyed[k[0]]));
    }
    const uint32_t* a = s.argb;
    const size_t st = static_cast<size_t>(s.stride);
    auto row2 = [&](int i, size_t off) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(a + idx[i] + off)); };
    // [t00 t10] of pixels 0 and 1, 2 and 3; [t01 t11] likewise.
    const __m128i a01 = _mm_unpacklo_epi64(row2(0, 0), row2(1, 0)), a23 = _mm_unpacklo_epi64(row2(2, 0), row2(3, 0));
    const __m128i b01 = _mm_unpacklo_epi64(row2(0, st), row2(1, st)), b23 = _mm_unpacklo_epi64(row2(2, st), row2(3, st));
    const __m128i zero = _mm_setzero_si128();
    const __m128i c256 = _mm_set1_epi16(256);
    auto lerp = [&](__m128i p, __m128i q, __m128i w) {
        return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(p, _mm_sub_epi16(c256, w)), _mm_mullo_epi16(q, w)), 8);
    };
    const __m128i fx16 = _mm_packs_epi32(fx, fx), fy16 = _mm_packs_epi32(fy, fy);
    const __m128i fxd = _mm_unpacklo_epi16(fx16, fx16), fyd = _mm_unpacklo_epi16(fy16, fy16);
    const __m128i wx01 = _mm_unpacklo_epi32(fxd, fxd), wx23 = _mm_unpackhi_epi32(fxd, fxd);
    // Down: [left | right] of one pixel, with its fy in all eight lanes.
    const __m128i v0 = lerp(_mm_unpacklo_epi8(a01, zero), _mm_unpacklo_epi8(b01, zero), _mm_shuffle_epi32(fyd, 0x00));
    const __m128i v1 = lerp(_mm_unpackhi_epi8(a01, zero), _mm_unpackhi_epi8(b01, zero), _mm_shuffle_epi32(fyd, 0x55));
    const __m128i v2 = lerp(_mm_unpacklo_epi8(a23, zero), _mm_unpacklo_epi8(b23, zero), _mm_shuffle_epi32(fyd, 0xAA));
    const __m128i v3 = lerp(_mm_unpackhi_epi8(a23, zero), _mm_unpackhi_epi8(b23, zero), _mm_shuffle_epi32(fyd, 0xFF));
    // Across: [pixel 0 | pixel 1] and [pixel 2 | pixel 3].
    const __m128i h01 = lerp(_mm_unpacklo_epi64(v0, v1), _mm_unpackhi_epi64(v0, v1), wx01);
    const __m128i h23 = lerp(_mm_unpacklo_epi64(v2, v3), _mm_unpackhi_epi64(v2, v3), wx23);
    aos_to_soa(h01, h23, bg, ra);
}

inline __m128i to_channel(__m128 x) {
    return _mm_cvtps_epi32(_mm_max_ps(_mm_min_ps(x, _mm_set1_ps(255.0f)), _mm_setzero_ps()));
}

inline __m128i blend_factor(Blend f, __m128i src, __m128i dst, __m128i alpha) {
    const __m128i c255 = _mm_set1_epi16(255);
    switch (f) {
        case Blend::Zero: return _mm_setzero_si128();
        case Blend::SrcColor: return src;
        case Blend::InvSrcColor: return _mm_sub_epi16(c255, src);
        case Blend::SrcAlpha: return alpha;
        case Blend::InvSrcAlpha: return _mm_sub_epi16(c255, alpha);
        case Blend::DestColor: return dst;
        case Blend::InvDestColor: return _mm_sub_epi16(c255, dst);
        case Blend::One:
        default: return c255;
    }
}

inline __m128i blend_term(Blend f, __m128i value, __m128i src, __m128i dst, __m128i alpha) {
    if (f == Blend::One) return value;
    if (f == Blend::Zero) return _mm_setzero_si128();
    return mul255(value, blend_factor(f, src, dst, alpha));
}

inline __m128 depth_pass(Cmp f, __m128 z, __m128 zb) {
    switch (f) {
        case Cmp::Never: return _mm_setzero_ps();
        case Cmp::Less: return _mm_cmplt_ps(z, zb);
        case Cmp::Equal: return _mm_cmpeq_ps(z, zb);
        case Cmp::LessEqual: return _mm_cmple_ps(z, zb);
        case Cmp::Greater: return _mm_cmpgt_ps(z, zb);
        case Cmp::NotEqual: return _mm_cmpneq_ps(z, zb);
        case Cmp::GreaterEqual: return _mm_cmpge_ps(z, zb);
        case Cmp::Always:
        default: return _mm_castsi128_ps(_mm_set1_epi32(-1));
    }
}

// Shades four pixels at cp/zp; lanes outside cover are left alone.
// Fast: the opaque batch's states (depth test GREATEREQUAL with writes, no
// bias, no blending, no key, a 5-6-5 surface), known when compiling.
template <TexMode M, bool Fast = false>
VEL_ALWAYS_INLINE void shade4(uint16_t* cp, float* zp, __m128 cover, const Attr4& at, const Ctx& c, const Sampler& s) {
    const bool ztest = Fast || c.ztest, zwrite = Fast || c.zwrite, blend = !Fast && c.blend;
    const bool rgb565 = Fast || c.rgb565;
    __m128 zv = at.z;
    if (!Fast && c.zbias != 0.0f) zv = _mm_add_ps(zv, _mm_set1_ps(c.zbias));
    __m128 zb = _mm_setzero_ps();
    __m128 mask = cover;
    if (ztest) {
        zb = _mm_loadu_ps(zp);
        mask = _mm_and_ps(mask, Fast || c.zfunc == Cmp::GreaterEqual ? _mm_cmpge_ps(zv, zb) : depth_pass(c.zfunc, zv, zb));
    }
    if (_mm_movemask_ps(mask) == 0) return;

    __m128i bg = at.bg;
    __m128i ra = at.ra;
    if constexpr (M != TexMode::None) {
        const __m128 w = _mm_div_ps(_mm_set1_ps(1.0f), at.q);
        const __m128 u = _mm_mul_ps(at.uq, w), v = _mm_mul_ps(at.vq, w);
        __m128i tbg, tra, keyed = _mm_setzero_si128();
        if constexpr (M == TexMode::Nearest) {
            fetch_nearest(s, u, v, tbg, tra, keyed);
        } else {
            fetch_bilinear(s, u, v, tbg, tra, keyed);
        }
        if (!Fast && s.keyed && c.key) {
            mask = _mm_andnot_ps(_mm_castsi128_ps(keyed), mask);
            if (_mm_movemask_ps(mask) == 0) return;
        }
        bg = mul255(tbg, bg);
        // Colour = texel x diffuse; alpha = the texel's.
        const __m128i alpha_hi = _mm_srli_si128(tra, 8);
        ra = _mm_unpacklo_epi64(mul255(tra, ra), alpha_hi);
    }
    if (c.fog && at.fog_on) {
        const __m128i ff = at.fog;
        const __m128i inv = _mm_sub_epi16(_mm_set1_epi16(255), ff);
        bg = div255(_mm_add_epi16(_mm_mullo_epi16(bg, ff), _mm_mullo_epi16(c.fog_bg, inv)));
        // Alpha lanes: factor 255 and fog colour 0 keep the alpha as it is.
        const __m128i fa = _mm_unpacklo_epi64(ff, _mm_set1_epi16(255));
        const __m128i ia = _mm_unpacklo_epi64(inv, _mm_setzero_si128());
        ra = div255(_mm_add_epi16(_mm_mullo_epi16(ra, fa), _mm_mullo_epi16(c.fog_ra, ia)));
    }

    const __m128i old = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(cp));
    if (blend) {
        // Destination channels, 8 bits by replication.
        const __m128i p = _mm_unpacklo_epi64(old, old);
        __m128i db, dg, dr;
        if (rgb565) {
            dr = _mm_srli_epi16(p, 11);
            dr = _mm_or_si128(_mm_slli_epi16(dr, 3), _mm_srli_epi16(dr, 2));
            dg = _mm_and_si128(_mm_srli_epi16(p, 5), _mm_set1_epi16(0x3F));
            dg = _mm_or_si128(_mm_slli_epi16(dg, 2), _mm_srli_epi16(dg, 4));
        } else {
            dr = _mm_and_si128(_mm_srli_epi16(p, 10), _mm_set1_epi16(0x1F));
            dr = _mm_or_si128(_mm_slli_epi16(dr, 3), _mm_srli_epi16(dr, 2));
            dg = _mm_and_si128(_mm_srli_epi16(p, 5), _mm_set1_epi16(0x1F));
            dg = _mm_or_si128(_mm_slli_epi16(dg, 3), _mm_srli_epi16(dg, 2));
        }
        db = _mm_and_si128(p, _mm_set1_epi16(0x1F));
        db = _mm_or_si128(_mm_slli_epi16(db, 3), _mm_srli_epi16(db, 2));
        const __m128i dbg = _mm_unpacklo_epi64(db, dg);
        const __m128i dra = _mm_unpacklo_epi64(dr, _mm_setzero_si128());
        const __m128i alpha = _mm_unpackhi_epi64(ra, ra);
        const __m128i c255 = _mm_set1_epi16(255);
        bg = _mm_min_epi16(_mm_adds_epu16(blend_term(c.src, bg, bg, dbg, alpha), blend_term(c.dst, dbg, bg, dbg, alpha)), c255);
        ra = _mm_min_epi16(_mm_adds_epu16(blend_term(c.src, ra, ra, dra, alpha), blend_term(c.dst, dra, ra, dra, alpha)), c255);
    }
    const __m128i b = bg, g = _mm_srli_si128(bg, 8), r = ra;
    __m128i px;
    if (rgb565) {
        px = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(_mm_srli_epi16(r, 3), 11), _mm_slli_epi16(_mm_srli_epi16(g, 2), 5)),
                          _mm_srli_epi16(b, 3));
    } else {
        px = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(_mm_srli_epi16(r, 3), 10), _mm_slli_epi16(_mm_srli_epi16(g, 3), 5)),
                          _mm_srli_epi16(b, 3));
    }
    const __m128i m16 = _mm_packs_epi32(_mm_castps_si128(mask), _mm_castps_si128(mask));
    const __m128i out = _mm_or_si128(_mm_and_si128(m16, px), _mm_andnot_si128(m16, old));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(cp), out);
    if (ztest && zwrite) _mm_storeu_ps(zp, _mm_or_ps(_mm_and_ps(mask, zv), _mm_andnot_ps(mask, zb)));
}

// Plane of one attribute: value = base(y) + dx * x.
struct Plane {
    float dx, dy, a0;
};

struct Setup {
    double x0, y0;
    Plane p[9];  // z, q, uq, vq, b, g, r, a, fog
};

enum { PZ, PQ, PU, PV, PB, PG, PR, PA, PF };

// Texture coordinates as the sampler takes them: u x su + ou, v x sv + ov.
struct UvScale {
    float su = 1.0f, ou = 0.0f, sv = 1.0f, ov = 0.0f;
};

void vertex_attrs(const TLVertex& v, float out[9], const UvScale& k = {}) {
    out[PZ] = v.z;
    out[PQ] = v.rhw;
    out[PU] = (v.u * k.su + k.ou) * v.rhw;
    out[PV] = (v.v * k.sv + k.ov) * v.rhw;
    out[PB] = static_cast<float>(v.diffuse & 0xFF);
    out[PG] = static_cast<float>((v.diffuse >> 8) & 0xFF);
    out[PR] = static_cast<float>((v.diffuse >> 16) & 0xFF);
    out[PA] = static_cast<float>(v.diffuse >> 24);
    out[PF] = static_cast<float>(v.specular >> 24);
}

inline int64_t floor_div(int64_t a, int64_t b) {  // b > 0
    int64_t q = a / b;
    if (a % b < 0) --q;
    return q;
}

// floor(N / D) of a value that grows by a fixed step per row.
struct Walk {
    int kind;  // 0 horizontal, 1 upper bound, 2 lower bound
    int64_t n;  // horizontal: N itself
    int64_t q, r, d, sq, sr, step;
    // The same walk moved on by rows (from its first row).
    Walk after(int64_t rows) const {
        Walk w = *this;
        if (rows == 0) return w;
        if (kind == 0) {
            w.n = n + step * rows;
            return w;
        }
        const int64_t n1 = n + step * rows;
        w.q = floor_div(n1, d);
        w.r = n1 - w.q * d;
        return w;
    }
    void init(int64_t n0, int64_t den, int64_t stp) {
        n = n0;
        step = stp;
        if (kind == 0) return;
        d = den;
        q = floor_div(n0, den);
        r = n0 - q * den;
        sq = floor_div(stp, den);
        sr = stp - sq * den;
    }
    void next() {
        if (kind == 0) {
            n += step;
            return;
        }
        q += sq;
        r += sr;
        const int64_t carry = -static_cast<int64_t>(r >= d);  // without a branch: the carry is data
        q -= carry;
        r -= d & carry;
    }
};

bool finite_xy(const TLVertex& v) {
    return std::fabs(v.x) <= kGuard && std::fabs(v.y) <= kGuard;  // false for NaN too
}

struct Frame {
    uint16_t* pixels;
    float* depth;
    int width, height;
};

// Colours and fog step along a span in 16-bit fixed point (7 fraction bits).
inline short fixed_step(float dx) {
    const float s = std::clamp(dx * 512.0f, -32767.0f, 32767.0f);
    return static_cast<short>(_mm_cvtss_si32(_mm_set_ss(s)));
}
inline __m128i fixed_value(__m128i f) { return _mm_max_epi16(_mm_srai_epi16(f, 7), _mm_setzero_si128()); }

// What a triangle's spans share: per-lane offsets and per-group steps.
struct SpanConsts {
    __m128 lane_z, lane_q, lane_u, lane_v;  // dx x {0, 1, 2, 3}
    __m128 step_z, step_q, step_u, step_v;  // dx x 4
    __m128 lane_c[5];                       // b, g, r, a, fog: 128 dx x {0, 1, 2, 3}
    __m128i step_bg, step_ra, step_f;
};

// The running values of a span, at its next group.
struct SpanVals {
    __m128 z, q, uq, vq;
    __m128i bg, ra, f;
};

SpanConsts span_consts(const Setup& st) {
    SpanConsts k;
    const __m128 lane = _mm_set_ps(3.0f, 2.0f, 1.0f, 0.0f);
    auto l = [&](int i) { return _mm_mul_ps(_mm_set1_ps(st.p[i].dx), lane); };
    auto g = [&](int i) { return _mm_set1_ps(st.p[i].dx * 4.0f); };
    k.lane_z = l(PZ);
    k.lane_q = l(PQ);
    k.lane_u = l(PU);
    k.lane_v = l(PV);
    k.step_z = g(PZ);
    k.step_q = g(PQ);
    k.step_u = g(PU);
    k.step_v = g(PV);
    for (int i = 0; i < 5; ++i) k.lane_c[i] = _mm_mul_ps(_mm_set1_ps(st.p[PB + i].dx * 128.0f), lane);
    const short sb = fixed_step(st.p[PB].dx), sg = fixed_step(st.p[PG].dx), sr = fixed_step(st.p[PR].dx),
                sa = fixed_step(st.p[PA].dx), sf = fixed_step(st.p[PF].dx);
    k.step_bg = _mm_set_epi16(sg, sg, sg, sg, sb, sb, sb, sb);
    k.step_ra = _mm_set_epi16(sa, sa, sa, sa, sr, sr, sr, sr);
    k.step_f = _mm_set1_epi16(sf);
    return k;
}

// Values at the start x0 of a row, from the attributes at (x0, y).
// The planes of a triangle as vectors: z, 1/w, u/w, v/w in one, the four
// diffuse channels in another, the fog factor in a third (lane 0).
struct RowPlanes {
    __m128 p_zquv, dy_zquv, dx_zquv;
    __m128 p_bgra, dy_bgra, dx_bgra;
    __m128 p_f, dy_f, dx_f;
};

RowPlanes row_planes(const float plane0[9], const Setup& st) {
    RowPlanes r;
    auto pick = [&](int a, int b, int c, int d, auto field) {
        return _mm_set_ps(field(d), field(c), field(b), field(a));
    };
    auto p0 = [&](int i) { return plane0[i]; };
    auto dy = [&](int i) { return st.p[i].dy; };
    auto dx = [&](int i) { return st.p[i].dx; };
    r.p_zquv = pick(PZ, PQ, PU, PV, p0);
    r.dy_zquv = pick(PZ, PQ, PU, PV, dy);
    r.dx_zquv = pick(PZ, PQ, PU, PV, dx);
    r.p_bgra = pick(PB, PG, PR, PA, p0);
    r.dy_bgra = pick(PB, PG, PR, PA, dy);
    r.dx_bgra = pick(PB, PG, PR, PA, dx);
    r.p_f = _mm_set_ss(p0(PF));
    r.dy_f = _mm_set_ss(dy(PF));
    r.dx_f = _mm_set_ss(dx(PF));
    return r;
}

template <int I>
inline __m128 splat(__m128 v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(I, I, I, I)); }

// Values at the start x0 of row y: value = plane0 + dy y + dx x0.
VEL_ALWAYS_INLINE SpanVals span_start(const SpanConsts& k, const RowPlanes& r, float y, float x0) {
    const __m128 yv = _mm_set1_ps(y), xv = _mm_set1_ps(x0);
    const __m128 a = _mm_add_ps(_mm_add_ps(r.p_zquv, _mm_mul_ps(r.dy_zquv, yv)), _mm_mul_ps(r.dx_zquv, xv));
    SpanVals v;
    v.z = _mm_add_ps(splat<0>(a), k.lane_z);
    v.q = _mm_add_ps(splat<1>(a), k.lane_q);
    v.uq = _mm_add_ps(splat<2>(a), k.lane_u);
    v.vq = _mm_add_ps(splat<3>(a), k.lane_v);
    // Fixed point, rounded: half a unit is added before the truncating shift.
    const __m128 s128 = _mm_set1_ps(128.0f), h64 = _mm_set1_ps(64.0f);
    const __m128 c = _mm_add_ps(
        _mm_mul_ps(_mm_add_ps(_mm_add_ps(r.p_bgra, _mm_mul_ps(r.dy_bgra, yv)), _mm_mul_ps(r.dx_bgra, xv)), s128), h64);
    const __m128 f = _mm_add_ps(
        _mm_mul_ps(_mm_add_ps(_mm_add_ps(r.p_f, _mm_mul_ps(r.dy_f, yv)), _mm_mul_ps(r.dx_f, xv)), s128), h64);
    const __m128i cb = _mm_cvtps_epi32(_mm_add_ps(splat<0>(c), k.lane_c[0]));
    const __m128i cg = _mm_cvtps_epi32(_mm_add_ps(splat<1>(c), k.lane_c[1]));
    const __m128i cr = _mm_cvtps_epi32(_mm_add_ps(splat<2>(c), k.lane_c[2]));
    const __m128i ca = _mm_cvtps_epi32(_mm_add_ps(splat<3>(c), k.lane_c[3]));
    const __m128i cf = _mm_cvtps_epi32(_mm_add_ps(splat<0>(f), k.lane_c[4]));
    v.bg = _mm_packs_epi32(cb, cg);
    v.ra = _mm_packs_epi32(cr, ca);
    v.f = _mm_packs_epi32(cf, cf);
    return v;
}

// Shades groups of four from x to x1 of one row, advancing v.
template <TexMode M, bool Fast = false>
VEL_ALWAYS_INLINE void span(uint16_t* crow, float* zrow, int width, int x, int x1, SpanVals& v, const SpanConsts& k, const Ctx& c,
          const Sampler& s, bool fog_on) {
    const __m128i lane_i = _mm_set_epi32(3, 2, 1, 0);
    for (; x <= x1; x += 4) {
        Attr4 at;
        at.fog_on = fog_on;
        at.z = v.z;
        at.q = v.q;
        at.uq = v.uq;
        at.vq = v.vq;
        at.bg = fixed_value(v.bg);
        at.ra = fixed_value(v.ra);
        at.fog = fixed_value(v.f);
        v.z = _mm_add_ps(v.z, k.step_z);
        if constexpr (M != TexMode::None) {
            v.q = _mm_add_ps(v.q, k.step_q);
            v.uq = _mm_add_ps(v.uq, k.step_u);
            v.vq = _mm_add_ps(v.vq, k.step_v);
        }
        v.bg = _mm_adds_epi16(v.bg, k.step_bg);
        v.ra = _mm_adds_epi16(v.ra, k.step_ra);
        v.f = _mm_adds_epi16(v.f, k.step_f);
        const __m128 cover = _mm_castsi128_ps(_mm_cmpgt_epi32(_mm_set1_epi32(x1 - x + 1), lane_i));
        if (x + 4 <= width) {
            shade4<M, Fast>(crow + x, zrow + x, cover, at, c, s);
        } else {
            alignas(16) uint16_t ct[4] = {};
            alignas(16) float zt[4] = {};
            const int n = width - x;
            std::memcpy(ct, crow + x, n * sizeof(uint16_t));
            std::memcpy(zt, zrow + x, n * sizeof(float));
            shade4<M, Fast>(ct, zt, cover, at, c, s);
            std::memcpy(crow + x, ct, n * sizeof(uint16_t));
            std::memcpy(zrow + x, zt, n * sizeof(float));
        }
    }
}

// Level and filter for the pixels around (x, y) of a mip-mapped texture or
// one whose magnification and minification filters differ.
void choose_level(const Ctx& c, const Setup& st, float x, float y, int& level, TexMode& mode) {
    const Texture& t = *c.tex;
    auto at = [&](int i) {
        return st.p[i].a0 + st.p[i].dy * static_cast<float>(y - st.y0) + st.p[i].dx * static_cast<float>(x - st.x0);
    };
    const float q = at(PQ), uq = at(PU), vq = at(PV);
    const float w = 1.0f / q;
    const float u = uq * w, v = vq * w;
    const float fw = static_cast<float>(t.width(0)), fh = static_cast<float>(t.height(0));
    const float dudx = (st.p[PU].dx - u * st.p[PQ].dx) * w * fw, dvdx = (st.p[PV].dx - v * st.p[PQ].dx) * w * fh;
    const float dudy = (st.p[PU].dy - u * st.p[PQ].dy) * w * fw, dvdy = (st.p[PV].dy - v * st.p[PQ].dy) * w * fh;
    const float rho2 = std::max(dudx * dudx + dvdx * dvdx, dudy * dudy + dvdy * dvdy);
    Filter f;
    level = 0;
    if (!(rho2 > 1.0f)) {
        f = c.mag;
    } else {
        f = c.min;
        if ((f == Filter::MipLinear || f == Filter::MipNearest) && t.levels() > 1) {
            // Nearest level: log2(rho) rounded, from log2(rho^2) / 2.
            const int lv = static_cast<int>(std::floor(0.5f * std::log2(rho2) + 0.5f));
            level = std::clamp(lv, 0, t.levels() - 1);
        }
    }
    mode = (f == Filter::Nearest || f == Filter::MipNearest) ? TexMode::Nearest : TexMode::Bilinear;
}


// What the compiled paths take from the states and the texture.
struct PackedCtx {
    __m128i fog_rb, fog_ag;  // fog colour as [b r] x 4, [g 0] x 4
    __m128i wmask, hmask, wshift;
};

// One draw call's states, shared by its triangles.
struct DrawState {
    Ctx c;
    TexMode mode;
    Sampler smp;
    bool fast;  // the opaque batch's states
    int packed = -1;  // a compiled path (blend x 8 + key x 4 + depth write x 2), or -1
    PackedCtx pc;
};

// A triangle set up and waiting for its rows: planes, edge walks at its next
// row, the rows left.
struct TriRec {
    int y, yend;
    int state;
    bool no_fog;      // every corner has fog factor 255: fog changes nothing
    Walk w[3];        // at row y
    float plane0[9];  // value(x, y) = plane0 + dx x + dy y
    Setup st;
};

constexpr int kBandRows = 64;
constexpr size_t kMaxPending = 1 << 15;  // triangles kept before drawing them anyway

Ctx make_context(const uint32_t* states, const Texture* tex, PixelFormat format) {
    Ctx c;
    auto st = [&](RS s) { return states[static_cast<int>(s)]; };
    c.ztest = st(RS::ZEnable) != 0;
    c.zwrite = st(RS::ZWriteEnable) != 0;
    c.zfunc = static_cast<Cmp>(st(RS::ZFunc));
    c.zbias = static_cast<float>(std::min<uint32_t>(st(RS::ZBias), 16)) * kBiasUnit;
    c.blend = st(RS::AlphaBlendEnable) != 0;
    c.src = static_cast<Blend>(st(RS::SrcBlend));
    c.dst = static_cast<Blend>(st(RS::DestBlend));
    c.fog = st(RS::FogEnable) != 0;
    c.key = st(RS::ColorKeyEnable) != 0;
    c.rgb565 = format == PixelFormat::RGB565;
    const uint32_t fc = st(RS::FogColor);
    const short fr = static_cast<short>((fc >> 16) & 0xFF), fg = static_cast<short>((fc >> 8) & 0xFF),
                fb = static_cast<short>(fc & 0xFF);
    c.fog_bg = _mm_set_epi16(fg, fg, fg, fg, fb, fb, fb, fb);
    c.fog_ra = _mm_set_epi16(0, 0, 0, 0, fr, fr, fr, fr);
    c.tex = tex;
    c.mag = static_cast<Filter>(st(RS::TextureMag));
    c.min = static_cast<Filter>(st(RS::TextureMin));
    auto mip = [](Filter f) { return f == Filter::MipLinear || f == Filter::MipNearest; };
    auto linear = [](Filter f) { return f == Filter::Linear || f == Filter::MipLinear; };
    c.dynamic_filter = c.tex && ((mip(c.min) && c.tex->levels() > 1) || linear(c.mag) != linear(c.min));
    return c;
}

// Rasterizes the rows of t up to row ylast.
template <TexMode M>
void draw_rows_mode(const TriRec& t, Walk* w, int y, const DrawState& ds, const Frame& fb, int stop) {
    const Ctx& c = ds.c;
    const SpanConsts k = span_consts(t.st);
    const RowPlanes rp = row_planes(t.plane0, t.st);
    for (; y <= stop; ++y) {
        int64_t lo = 0, hi = fb.width - 1;
        bool row = true;
        for (int ei = 0; ei < 3; ++ei) {
            const Walk& e = w[ei];
            if (e.kind == 0) {
                row = row && e.n >= 0;
            } else if (e.kind == 1) {
                hi = std::min(hi, e.q);
            } else {
                lo = std::max(lo, -e.q);
            }
        }
        if (row && lo <= hi) {
            const int yi = y, x0 = static_cast<int>(lo), x1 = static_cast<int>(hi);
            const float yf = static_cast<float>(yi), xf = static_cast<float>(x0);
            SpanVals v = span_start(k, rp, yf, xf);
            uint16_t* crow = fb.pixels + static_cast<size_t>(yi) * fb.width;
            float* zrow = fb.depth + static_cast<size_t>(yi) * fb.width;
            if (M == TexMode::None || !c.dynamic_filter) {
                if (ds.fast) {
                    span<M, true>(crow, zrow, fb.width, x0, x1, v, k, c, ds.smp, !t.no_fog);
                } else {
                    span<M>(crow, zrow, fb.width, x0, x1, v, k, c, ds.smp, !t.no_fog);
                }
            } else {
                // Level and filter per run of 8 pixels.
                for (int xs = x0; xs <= x1; xs += 8) {
                    const int xe = std::min(xs + 7, x1);
                    int level;
                    TexMode m;
                    choose_level(c, t.st, static_cast<float>(xs + xe) * 0.5f, yf, level, m);
                    const Sampler ls = make_sampler(c.tex->level(level), c.key && c.tex->has_colour_key());
                    if (m == TexMode::Nearest) {
                        span<TexMode::Nearest>(crow, zrow, fb.width, xs, xe, v, k, c, ls, !t.no_fog);
                    } else {
                        span<TexMode::Bilinear>(crow, zrow, fb.width, xs, xe, v, k, c, ls, !t.no_fog);
                    }
                }
            }
        }
        for (int ei = 0; ei < 3; ++ei) w[ei].next();
    }
}

// ---------------------------------------------------------------- compiled paths
// The states of nearly every game draw get loops of their own: bilinear
// filtering of a power-of-two texture with prescaled coordinates, depth test
// GREATEREQUAL without bias, a 5-6-5 surface, and no blending, SRCALPHA /
// INVSRCALPHA or SRCALPHA / ONE; colour key, depth writes and fog chosen when
// compiling. Channels travel two to a 32-bit lane, [b r] and [g a] of four
// pixels, which saves most of the shuffling; every channel goes through the
// same integer arithmetic as in shade4, so the pictures are identical.

enum class BlendK { Opaque, Over, Add };

struct PackedConsts {
    __m128 lane_z, lane_q, lane_u, lane_v;
    __m128 step_z, step_q, step_u, step_v;
    __m128 lane_rb01, lane_rb23, lane_g, lane_f;  // the fixed-point lane offsets of b, r; g; fog
    __m128i step_rb, step_ag, step_f;
};

// A group's values: floats as in SpanVals; [b r] x 4 and [g a] x 4 with the
// alpha lanes held at 255, fog [f f] x 4, 16-bit fixed point.
struct PackedVals {
    __m128 z, q, uq, vq;
    __m128i rb, ag, f;
};

PackedConsts packed_consts(const Setup& st) {
    const SpanConsts s = span_consts(st);
    PackedConsts k;
    k.lane_z = s.lane_z;
    k.lane_q = s.lane_q;
    k.lane_u = s.lane_u;
    k.lane_v = s.lane_v;
    k.step_z = s.step_z;
    k.step_q = s.step_q;
    k.step_u = s.step_u;
    k.step_v = s.step_v;
    alignas(16) float lb[4], lr[4];
    _mm_store_ps(lb, s.lane_c[0]);
    _mm_store_ps(lr, s.lane_c[2]);
    k.lane_rb01 = _mm_set_ps(lr[1], lb[1], lr[0], lb[0]);
    k.lane_rb23 = _mm_set_ps(lr[3], lb[3], lr[2], lb[2]);
    k.lane_g = s.lane_c[1];
    k.lane_f = s.lane_c[4];
    const short sb = fixed_step(st.p[PB].dx), sg = fixed_step(st.p[PG].dx), sr = fixed_step(st.p[PR].dx),
                sf = fixed_step(st.p[PF].dx);
    k.step_rb = _mm_set_epi16(sr, sb, sr, sb, sr, sb, sr, sb);
    k.step_ag = _mm_set_epi16(0, sg, 0, sg, 0, sg, 0, sg);
    k.step_f = _mm_set1_epi16(sf);
    return k;
}

// The planes for the compiled paths: z, 1/w, u/w, v/w in one vector; b, g, r
// and the fog factor in another (the textured paths take alpha from the texel).
struct PackedPlanes {
    __m128 p_zquv, dy_zquv, dx_zquv;
    __m128 p_bgrf, dy_bgrf, dx_bgrf;
};

PackedPlanes packed_planes(const float plane0[9], const Setup& st) {
    PackedPlanes r;
    r.p_zquv = _mm_set_ps(plane0[PV], plane0[PU], plane0[PQ], plane0[PZ]);
    r.dy_zquv = _mm_set_ps(st.p[PV].dy, st.p[PU].dy, st.p[PQ].dy, st.p[PZ].dy);
    r.dx_zquv = _mm_set_ps(st.p[PV].dx, st.p[PU].dx, st.p[PQ].dx, st.p[PZ].dx);
    r.p_bgrf = _mm_set_ps(plane0[PF], plane0[PR], plane0[PG], plane0[PB]);
    r.dy_bgrf = _mm_set_ps(st.p[PF].dy, st.p[PR].dy, st.p[PG].dy, st.p[PB].dy);
    r.dx_bgrf = _mm_set_ps(st.p[PF].dx, st.p[PR].dx, st.p[PG].dx, st.p[PB].dx);
    return r;
}

// The same values as span_start, lane for lane.
VEL_ALWAYS_INLINE PackedVals packed_start(const PackedConsts& k, const PackedPlanes& r, float y, float x0) {
    const __m128 yv = _mm_set1_ps(y), xv = _mm_set1_ps(x0);
    const __m128 a = _mm_add_ps(_mm_add_ps(r.p_zquv, _mm_mul_ps(r.dy_zquv, yv)), _mm_mul_ps(r.dx_zquv, xv));
    PackedVals v;
    v.z = _mm_add_ps(splat<0>(a), k.lane_z);
    v.q = _mm_add_ps(splat<1>(a), k.lane_q);
    v.uq = _mm_add_ps(splat<2>(a), k.lane_u);
    v.vq = _mm_add_ps(splat<3>(a), k.lane_v);
    // Fixed point, rounded: half a unit is added before the truncating shift.
    const __m128 c = _mm_add_ps(
        _mm_mul_ps(_mm_add_ps(_mm_add_ps(r.p_bgrf, _mm_mul_ps(r.dy_bgrf, yv)), _mm_mul_ps(r.dx_bgrf, xv)),
                   _mm_set1_ps(128.0f)),
        _mm_set1_ps(64.0f));
    const __m128 crb = _mm_shuffle_ps(c, c, _MM_SHUFFLE(2, 0, 2, 0));
    v.rb = _mm_packs_epi32(_mm_cvtps_epi32(_mm_add_ps(crb, k.lane_rb01)), _mm_cvtps_epi32(_mm_add_ps(crb, k.lane_rb23)));
    const __m128i g = _mm_cvtps_epi32(_mm_add_ps(splat<1>(c), k.lane_g));
    v.ag = _mm_unpacklo_epi16(_mm_packs_epi32(g, g), _mm_set1_epi16(255 << 7));
    const __m128i cf = _mm_cvtps_epi32(_mm_add_ps(splat<3>(c), k.lane_f));
    const __m128i fp = _mm_packs_epi32(cf, cf);
    v.f = _mm_unpacklo_epi16(fp, fp);
    return v;
}

// Shades four pixels at cp/zp from the running values v (the colours and fog
// still in fixed point); lanes outside cover are left alone. Full: all four
// are covered.
template <BlendK B, bool Key, bool ZWrite, bool Fog, bool Full>
VEL_ALWAYS_INLINE void shade4_packed(uint16_t* cp, float* zp, __m128 cover, const PackedVals& v, __m128i tu, __m128i tv,
                                     const PackedCtx& pc, const Sampler& s) {
    const __m128 zb = _mm_loadu_ps(zp);
    __m128 mask = _mm_cmpge_ps(v.z, zb);
    if constexpr (!Full) mask = _mm_and_ps(cover, mask);
    if (_mm_movemask_ps(mask) == 0) return;
    PackedVals at;
    at.z = v.z;
    at.q = v.q;
    at.uq = v.uq;
    at.vq = v.vq;
    at.rb = fixed_value(v.rb);
    at.ag = fixed_value(v.ag);
    if constexpr (Fog) at.f = fixed_value(v.f);

    const __m128i ym = _mm_and_si128(_mm_srai_epi32(tv, 8), pc.hmask);
    const __m128i xm = _mm_and_si128(_mm_srai_epi32(tu, 8), pc.wmask);
    const __m128i idxv = _mm_add_epi32(_mm_add_epi32(_mm_sll_epi32(ym, pc.wshift), ym), xm);
    const __m128i m255 = _mm_set1_epi32(255);
    const __m128i fx = _mm_and_si128(tu, m255), fy = _mm_and_si128(tv, m255);
    if constexpr (Key) {
        // The key is judged on the texel nearest to the sample point.
        const __m128i right = _mm_srli_epi32(fx, 7);
        const __m128i down = _mm_and_si128(_mm_cmpgt_epi32(fy, _mm_set1_epi32(127)), _mm_set1_epi32(s.stride));
        alignas(16) int32_t k[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(k), _mm_add_epi32(idxv, _mm_add_epi32(right, down)));
        const __m128i keyed = _mm_set_epi32(-static_cast<int>(s.keyed[k[3]]), -static_cast<int>(s.keyed[k[2]]),
                                            -static_cast<int>(s.keyed[k[1]]), -static_cast<int>(s.keyed[k[0]]));
        mask = _mm_andnot_ps(_mm_castsi128_ps(keyed), mask);
        if (_mm_movemask_ps(mask) == 0) return;
    }
    alignas(16) int32_t idx[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(idx), idxv);
    const uint32_t* a = s.argb;
    const uint32_t* b = s.argb + s.stride;
    auto ld = [](const uint32_t* p, int i) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + i)); };
    // [t00 t10] of pixels 0 and 1, 2 and 3; [t01 t11] likewise.
    const __m128i a01 = _mm_unpacklo_epi64(ld(a, idx[0]), ld(a, idx[1]));
    const __m128i a23 = _mm_unpacklo_epi64(ld(a, idx[2]), ld(a, idx[3]));
    const __m128i b01 = _mm_unpacklo_epi64(ld(b, idx[0]), ld(b, idx[1]));
    const __m128i b23 = _mm_unpacklo_epi64(ld(b, idx[2]), ld(b, idx[3]));
    const __m128i m00ff = _mm_set1_epi16(0xFF);
    // (p (256 - w) + q w) >> 8 = p + floor((q - p) w / 256), the product
    // taken as 2 (q - p) x 128 w in a signed high multiply; w128 = 128 w.
    auto lerp = [](__m128i p, __m128i q, __m128i w128) {
        const __m128i d = _mm_sub_epi16(q, p);
        return _mm_add_epi16(p, _mm_mulhi_epi16(_mm_add_epi16(d, d), w128));
    };
    // Down, per pixel with its fy in the four lanes of its two texels.
    const __m128i fy2 = _mm_or_si128(_mm_slli_epi32(fy, 7), _mm_slli_epi32(fy, 23));
    const __m128i wy01 = _mm_unpacklo_epi32(fy2, fy2), wy23 = _mm_unpackhi_epi32(fy2, fy2);
    const __m128i vrb01 = lerp(_mm_and_si128(a01, m00ff), _mm_and_si128(b01, m00ff), wy01);
    const __m128i vag01 = lerp(_mm_srli_epi16(a01, 8), _mm_srli_epi16(b01, 8), wy01);
    const __m128i vrb23 = lerp(_mm_and_si128(a23, m00ff), _mm_and_si128(b23, m00ff), wy23);
    const __m128i vag23 = lerp(_mm_srli_epi16(a23, 8), _mm_srli_epi16(b23, 8), wy23);
    // Across: the left and right columns of the four pixels.
    auto left = [](__m128i p, __m128i q) {
        return _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(p), _mm_castsi128_ps(q), _MM_SHUFFLE(2, 0, 2, 0)));
    };
    auto right = [](__m128i p, __m128i q) {
        return _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(p), _mm_castsi128_ps(q), _MM_SHUFFLE(3, 1, 3, 1)));
    };
    const __m128i fx2 = _mm_or_si128(_mm_slli_epi32(fx, 7), _mm_slli_epi32(fx, 23));
    __m128i rb = lerp(left(vrb01, vrb23), right(vrb01, vrb23), fx2);
    __m128i ag = lerp(left(vag01, vag23), right(vag01, vag23), fx2);

    // Colour = texel x diffuse; the diffuse alpha lanes hold 255: alpha = the texel's.
    rb = mul255(rb, at.rb);
    ag = mul255(ag, at.ag);
    const __m128i c255 = _mm_set1_epi16(255);
    if constexpr (Fog) {
        // Alpha lanes: factor 255 and fog colour 0 keep the alpha as it is.
        const __m128i ff = at.f;
        const __m128i inv = _mm_sub_epi16(c255, ff);
        rb = div255(_mm_add_epi16(_mm_mullo_epi16(rb, ff), _mm_mullo_epi16(pc.fog_rb, inv)));
        ag = div255(_mm_add_epi16(_mm_mullo_epi16(ag, _mm_or_si128(ff, _mm_set1_epi32(0x00FF0000))),
                                  _mm_mullo_epi16(pc.fog_ag, inv)));
    }

    const __m128i old = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(cp));
    const __m128i p32 = _mm_unpacklo_epi16(old, _mm_setzero_si128());
    if constexpr (B != BlendK::Opaque) {
        // Destination channels, 8 bits by replication.
        const __m128i rb5 = _mm_or_si128(_mm_and_si128(p32, _mm_set1_epi32(0x1F)),
                                         _mm_and_si128(_mm_slli_epi32(p32, 5), _mm_set1_epi32(0x1F0000)));
        const __m128i drb = _mm_or_si128(_mm_slli_epi16(rb5, 3), _mm_srli_epi16(rb5, 2));
        const __m128i g6 = _mm_and_si128(_mm_srli_epi32(p32, 5), _mm_set1_epi32(0x3F));
        const __m128i dag = _mm_or_si128(_mm_slli_epi16(g6, 2), _mm_srli_epi16(g6, 4));
        const __m128i al =
            _mm_shufflehi_epi16(_mm_shufflelo_epi16(ag, _MM_SHUFFLE(3, 3, 1, 1)), _MM_SHUFFLE(3, 3, 1, 1));
        if constexpr (B == BlendK::Over) {
            const __m128i ia = _mm_sub_epi16(c255, al);
            rb = _mm_min_epi16(_mm_adds_epu16(mul255(rb, al), mul255(drb, ia)), c255);
            ag = _mm_min_epi16(_mm_adds_epu16(mul255(ag, al), mul255(dag, ia)), c255);
        } else {
            rb = _mm_min_epi16(_mm_adds_epu16(mul255(rb, al), drb), c255);
            ag = _mm_min_epi16(_mm_adds_epu16(mul255(ag, al), dag), c255);
        }
    }
    // 5-6-5: (b >> 3) + (r >> 3) x 2048 and (g >> 2) x 32 in multiply-adds.
    const __m128i px = _mm_or_si128(_mm_madd_epi16(_mm_srli_epi16(rb, 3), _mm_set1_epi32(2048 << 16 | 1)),
                                    _mm_madd_epi16(_mm_srli_epi16(ag, 2), _mm_set1_epi32(32)));
    const __m128i mi = _mm_castps_si128(mask);
    const __m128i out = _mm_sub_epi32(_mm_or_si128(_mm_and_si128(mi, px), _mm_andnot_si128(mi, p32)), _mm_set1_epi32(0x8000));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(cp), _mm_add_epi16(_mm_packs_epi32(out, out), _mm_set1_epi16(-0x8000)));
    if constexpr (ZWrite) _mm_storeu_ps(zp, _mm_or_ps(_mm_and_ps(mask, at.z), _mm_andnot_ps(mask, zb)));
}

// Texel coordinates of a group (in 1/256 texel, prescaled).
VEL_ALWAYS_INLINE void packed_uv(const PackedVals& v, __m128i& tu, __m128i& tv) {
    const __m128 w = _mm_div_ps(_mm_set1_ps(1.0f), v.q);
    tu = _mm_cvtps_epi32(_mm_mul_ps(v.uq, w));
    tv = _mm_cvtps_epi32(_mm_mul_ps(v.vq, w));
}

template <BlendK B, bool Key, bool ZWrite, bool Fog>
VEL_ALWAYS_INLINE void span_packed(uint16_t* crow, float* zrow, int width, int x, int x1, PackedVals& v,
                                   const PackedConsts& k, const PackedCtx& pc, const Sampler& s) {
    auto step = [&] {
        v.z = _mm_add_ps(v.z, k.step_z);
        v.q = _mm_add_ps(v.q, k.step_q);
        v.uq = _mm_add_ps(v.uq, k.step_u);
        v.vq = _mm_add_ps(v.vq, k.step_v);
        v.rb = _mm_adds_epi16(v.rb, k.step_rb);
        v.ag = _mm_adds_epi16(v.ag, k.step_ag);
        if constexpr (Fog) v.f = _mm_adds_epi16(v.f, k.step_f);
    };
    // The divide of the next group is started before this one is shaded:
    // it is off the critical path.
    __m128i tu, tv;
    packed_uv(v, tu, tv);
    // Whole groups (x1 < width, so they lie inside the surface), then the rest.
    for (; x + 3 <= x1; x += 4) {
        const PackedVals cur = v;
        const __m128i ctu = tu, ctv = tv;
        step();
        packed_uv(v, tu, tv);
        shade4_packed<B, Key, ZWrite, Fog, true>(crow + x, zrow + x, _mm_setzero_ps(), cur, ctu, ctv, pc, s);
    }
    if (x > x1) return;
    const __m128 cover =
        _mm_castsi128_ps(_mm_cmpgt_epi32(_mm_set1_epi32(x1 - x + 1), _mm_set_epi32(3, 2, 1, 0)));
    if (x + 4 <= width) {
        shade4_packed<B, Key, ZWrite, Fog, false>(crow + x, zrow + x, cover, v, tu, tv, pc, s);
    } else {
        alignas(16) uint16_t ct[4] = {};
        alignas(16) float zt[4] = {};
        const int n = width - x;
        std::memcpy(ct, crow + x, n * sizeof(uint16_t));
        std::memcpy(zt, zrow + x, n * sizeof(float));
        shade4_packed<B, Key, ZWrite, Fog, false>(ct, zt, cover, v, tu, tv, pc, s);
        std::memcpy(crow + x, ct, n * sizeof(uint16_t));
        std::memcpy(zrow + x, zt, n * sizeof(float));
    }
}

// The first and last pixel of rows y..stop (at most a band), edge by edge;
// an empty row gets first > last.
void row_extents(const Walk* w, int rows, int width, int64_t* lo, int64_t* hi) {
    // The three walks side by side in registers: their carries are independent.
    Walk e0 = w[0], e1 = w[1], e2 = w[2];
    auto bound = [](const Walk& e, int64_t& l, int64_t& h) {
        if (e.kind == 1) {
            h = std::min(h, e.q);
        } else if (e.kind == 2) {
            l = std::max(l, -e.q);
        } else if (e.n < 0) {
            l = INT64_MAX;
        }
    };
    for (int i = 0; i < rows; ++i) {
        int64_t l = 0, h = width - 1;
        bound(e0, l, h);
        bound(e1, l, h);
        bound(e2, l, h);
        lo[i] = l;
        hi[i] = h;
        e0.next();
        e1.next();
        e2.next();
    }
}

template <BlendK B, bool Key, bool ZWrite, bool Fog>
void draw_rows_packed(const TriRec& t, Walk* w, int y, const DrawState& ds, const Frame& fb, int stop) {
    const PackedConsts k = packed_consts(t.st);
    const PackedPlanes rp = packed_planes(t.plane0, t.st);
    // Local copies: the compiler knows that pixel stores leave them alone.
    const PackedCtx pc = ds.pc;
    const Sampler smp = ds.smp;
    int64_t lo[kBandRows], hi[kBandRows];
    const int rows = stop - y + 1;
    row_extents(w, rows, fb.width, lo, hi);
    for (int i = 0; i < rows; ++i) {
        if (lo[i] > hi[i]) continue;
        const int yi = y + i, x0 = static_cast<int>(lo[i]), x1 = static_cast<int>(hi[i]);
        PackedVals v = packed_start(k, rp, static_cast<float>(yi), static_cast<float>(x0));
        uint16_t* crow = fb.pixels + static_cast<size_t>(yi) * fb.width;
        float* zrow = fb.depth + static_cast<size_t>(yi) * fb.width;
        span_packed<B, Key, ZWrite, Fog>(crow, zrow, fb.width, x0, x1, v, k, pc, smp);
    }
}

using RowsFn = void (*)(const TriRec&, Walk*, int, const DrawState&, const Frame&, int);

template <int I>
constexpr RowsFn packed_fn() {
    return &draw_rows_packed<static_cast<BlendK>(I >> 3), ((I >> 2) & 1) != 0, ((I >> 1) & 1) != 0, (I & 1) != 0>;
}
template <int... I>
constexpr std::array<RowsFn, sizeof...(I)> packed_table(std::integer_sequence<int, I...>) {
    return {packed_fn<I>()...};
}
// Index: blend x 8 + key x 4 + depth write x 2 + fog.
constexpr std::array<RowsFn, 24> kPackedRows = packed_table(std::make_integer_sequence<int, 24>{});

// Rasterizes the rows of t that lie in rows first..last.
void draw_band_rows(const TriRec& t, const DrawState& ds, const Frame& fb, int first, int last) {
    const int y = std::max(first, t.y), stop = std::min(t.yend, last);
    if (y > stop) return;
    Walk w[3];
    for (int i = 0; i < 3; ++i) w[i] = t.w[i].after(y - t.y);
    if (ds.packed >= 0) {
        kPackedRows[ds.packed | (ds.c.fog && !t.no_fog ? 1 : 0)](t, w, y, ds, fb, stop);
    } else if (!ds.c.tex) {
        draw_rows_mode<TexMode::None>(t, w, y, ds, fb, stop);
    } else if (ds.mode == TexMode::Nearest) {
        draw_rows_mode<TexMode::Nearest>(t, w, y, ds, fb, stop);
    } else {
        draw_rows_mode<TexMode::Bilinear>(t, w, y, ds, fb, stop);
    }
}

}  // namespace

struct RasterDevice::Impl {
    std::vector<DrawState> states;
    std::vector<TriRec> tris;
    std::vector<std::pair<int, int>> rows;  // first and last row of each triangle
    std::vector<Texture*> textures;  // textures the waiting draws use

    // Bands of one flush: every band is drawn by one thread, its triangles
    // in drawing order, so the picture is the same for any thread count.
    const Frame* fb = nullptr;
    int first_band = 0, bands = 0;
    std::atomic<int> next_band{0};

    // The triangles of each band, in drawing order (built once per flush).
    std::vector<uint32_t> band_tris, band_start;
    void sort_into_bands() {
        band_start.assign(static_cast<size_t>(bands) + 1, 0);
        for (const auto& r : rows)
            for (int b = (r.first - first_band) / kBandRows; b <= (r.second - first_band) / kBandRows; ++b)
                ++band_start[static_cast<size_t>(b) + 1];
        for (int b = 0; b < bands; ++b) band_start[b + 1] += band_start[b];
        band_tris.resize(band_start[bands]);
        std::vector<uint32_t> fill(band_start.begin(), band_start.end() - 1);
        for (size_t i = 0; i < rows.size(); ++i)
            for (int b = (rows[i].first - first_band) / kBandRows; b <= (rows[i].second - first_band) / kBandRows; ++b)
                band_tris[fill[b]++] = static_cast<uint32_t>(i);
    }

    void draw_bands() {
        for (int b = next_band++; b < bands; b = next_band++) {
            const int first = first_band + b * kBandRows, last = first + kBandRows - 1;
            for (uint32_t k = band_start[b]; k < band_start[b + 1]; ++k) {
                const TriRec& t = tris[band_tris[k]];
                draw_band_rows(t, states[t.state], *fb, first, last);
            }
        }
    }

    // Helper threads, started on first use.
    std::vector<std::thread> workers;
    std::mutex mu;
    std::condition_variable wake, idle;
    int generation = 0, busy = 0;
    bool quit = false;

    void worker() {
        int seen = 0;
        std::unique_lock<std::mutex> lock(mu);
        for (;;) {
            wake.wait(lock, [&] { return quit || generation != seen; });
            if (quit) return;
            seen = generation;
            lock.unlock();
            draw_bands();
            lock.lock();
            if (--busy == 0) idle.notify_all();
        }
    }
    void run(int threads) {
        while (static_cast<int>(workers.size()) < threads - 1) workers.emplace_back([this] { worker(); });
        {
            std::lock_guard<std::mutex> lock(mu);
            busy = static_cast<int>(workers.size());
            ++generation;
        }
        wake.notify_all();
        draw_bands();
        std::unique_lock<std::mutex> lock(mu);
        idle.wait(lock, [&] { return busy == 0; });
    }
    ~Impl() {
        {
            std::lock_guard<std::mutex> lock(mu);
            quit = true;
        }
        wake.notify_all();
        for (auto& t : workers) t.join();
    }
};

void RasterDevice::set_threads(int n) {
    flush();
    threads_ = std::clamp(n, 1, 64);
}

void RasterDevice::set_compiled_paths(bool on) {
    flush();
    compiled_ = on;
}

RasterDevice::RasterDevice(Surface* target)
    : target_(target),
      width_(target ? target->width() : 0),
      height_(target ? target->height() : 0),
      depth_(static_cast<size_t>(width_) * height_, 0.0f),
      impl_(std::make_unique<Impl>()) {
    for (auto& s : states_) s = 0;
    states_[static_cast<int>(RS::ZEnable)] = 1;
    states_[static_cast<int>(RS::ZWriteEnable)] = 1;
    states_[static_cast<int>(RS::ZFunc)] = static_cast<uint32_t>(Cmp::LessEqual);
    states_[static_cast<int>(RS::CullMode)] = static_cast<uint32_t>(Cull::CCW);
    states_[static_cast<int>(RS::SrcBlend)] = static_cast<uint32_t>(Blend::One);
    states_[static_cast<int>(RS::DestBlend)] = static_cast<uint32_t>(Blend::Zero);
    states_[static_cast<int>(RS::TextureMag)] = static_cast<uint32_t>(Filter::Nearest);
    states_[static_cast<int>(RS::TextureMin)] = static_cast<uint32_t>(Filter::Nearest);
}

RasterDevice::~RasterDevice() {
    // Draws still waiting are dropped; the textures forget this device.
    for (Texture* t : impl_->textures)
        if (t->pending_user == this) t->pending_user = nullptr;
}

bool RasterDevice::begin_scene() {
    if (in_scene_) return false;
    in_scene_ = true;
    return true;
}

bool RasterDevice::end_scene() {
    if (!in_scene_) return false;
    flush();
    in_scene_ = false;
    return true;
}

bool RasterDevice::set_render_state(RS state, uint32_t value) {
    const int i = static_cast<int>(state);
    if (i < 0 || i >= static_cast<int>(RS::Count)) return false;
    if (states_[i] != value) state_dirty_ = true;
    states_[i] = value;
    return true;
}

bool RasterDevice::set_texture(Texture* texture) {
    Texture* t = texture && texture->valid() ? texture : nullptr;
    if (t != texture_) state_dirty_ = true;
    texture_ = t;
    return true;
}

bool RasterDevice::clear_depth() {
    flush();
    std::fill(depth_.begin(), depth_.end(), 0.0f);
    return true;
}

std::unique_ptr<Texture> RasterDevice::create_texture(int width, int height, TexFormat format, int levels) {
    auto t = std::make_unique<Texture>(width, height, format, levels);
    if (!t->valid()) return nullptr;
    return t;
}

bool RasterDevice::draw(Primitive type, const TLVertex* v, int count, bool) {
    if (!in_scene_ || !v || count < 0 || !target_) return false;
    if (type == Primitive::TriangleList) {
        for (int i = 0; i + 2 < count; i += 3) draw_triangle(v[i], v[i + 1], v[i + 2]);
        if (impl_->tris.size() >= kMaxPending) flush();
    } else {
        flush();
        for (int i = 0; i + 1 < count; ++i) draw_line(v[i], v[i + 1]);
    }
    return true;
}

void RasterDevice::record_state() {
    DrawState ds;
    ds.c = make_context(states_, texture_, target_->format());
    ds.mode = TexMode::None;
    ds.smp = Sampler{};
    if (texture_) {
        const auto linear = [](Filter f) { return f == Filter::Linear || f == Filter::MipLinear; };
        ds.mode = linear(ds.c.mag) ? TexMode::Bilinear : TexMode::Nearest;
        ds.smp = make_sampler(texture_->level(0), ds.c.key && texture_->has_colour_key());
        ds.smp.prescaled = !ds.c.dynamic_filter;
        if (texture_->pending_user != this) {
            if (texture_->pending_user) texture_->pending_user->flush();
            texture_->pending_user = this;
            impl_->textures.push_back(texture_);
        }
    }
    const Ctx& c = ds.c;
    ds.fast = compiled_ && c.ztest && c.zwrite && c.zfunc == Cmp::GreaterEqual && c.zbias == 0.0f && !c.blend && c.rgb565 &&
              !ds.smp.keyed;
    if (compiled_ && texture_ && ds.mode == TexMode::Bilinear && ds.smp.prescaled && ds.smp.pow2 && c.rgb565 && c.ztest &&
        c.zfunc == Cmp::GreaterEqual && c.zbias == 0.0f) {
        int b = -1;
        if (!c.blend) {
            b = 0;
        } else if (c.src == Blend::SrcAlpha && c.dst == Blend::InvSrcAlpha) {
            b = 1;
        } else if (c.src == Blend::SrcAlpha && c.dst == Blend::One) {
            b = 2;
        }
        if (b >= 0) ds.packed = b * 8 + (ds.smp.keyed ? 4 : 0) + (c.zwrite ? 2 : 0);
        const uint32_t fc = states_[static_cast<int>(RS::FogColor)];
        ds.pc.fog_rb = _mm_set1_epi32(static_cast<int>((fc & 0xFF) | (((fc >> 16) & 0xFF) << 16)));
        ds.pc.fog_ag = _mm_set1_epi32(static_cast<int>((fc >> 8) & 0xFF));
        ds.pc.wmask = _mm_set1_epi32(ds.smp.wmask);
        ds.pc.hmask = _mm_set1_epi32(ds.smp.hmask);
        ds.pc.wshift = _mm_cvtsi32_si128(ds.smp.wshift);
    }
    impl_->states.push_back(ds);
    state_dirty_ = false;
}

void RasterDevice::flush() {
    Impl& m = *impl_;
    if (!m.tris.empty()) {
        const Frame fb{target_->pixels(), depth_.data(), width_, height_};
        int first = height_, last = -1;
        for (const TriRec& t : m.tris) {
            first = std::min(first, t.y);
            last = std::max(last, t.yend);
        }
        // Band by band, every triangle in drawing order: the rows of a band
        // stay in the cache while all their triangles are drawn.
        m.fb = &fb;
        m.first_band = first - first % kBandRows;
        m.bands = (last - m.first_band) / kBandRows + 1;
        m.next_band = 0;
        m.sort_into_bands();
        if (threads_ > 1 && m.bands > 1) {
            m.run(std::min(threads_, m.bands));
        } else {
            m.draw_bands();
        }
    }
    m.tris.clear();
    m.rows.clear();
    m.states.clear();
    for (Texture* t : m.textures)
        if (t->pending_user == this) t->pending_user = nullptr;
    m.textures.clear();
    state_dirty_ = true;
}

void RasterDevice::draw_triangle(const TLVertex& a, const TLVertex& b0, const TLVertex& c0) {
    if (!finite_xy(a) || !finite_xy(b0) || !finite_xy(c0) || width_ <= 0 || height_ <= 0) return;
    // floor(f x 256 + 0.5) without a library call: |f| <= kGuard keeps the
    // value well inside the exact range of doubles and of int64.
    auto snap = [](float f) {
        const double d = static_cast<double>(f) * 256.0 + 0.5;
        const int64_t t = static_cast<int64_t>(d);
        return t - (static_cast<double>(t) > d ? 1 : 0);
    };
    const TLVertex* v[3] = {&a, &b0, &c0};
    int64_t X[3], Y[3];
    for (int i = 0; i < 3; ++i) {
        X[i] = snap(v[i]->x);
        Y[i] = snap(v[i]->y);
    }
    int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
    if (area == 0) return;
    const Cull cull = static_cast<Cull>(states_[static_cast<int>(RS::CullMode)]);
    if ((cull == Cull::CW && area > 0) || (cull == Cull::CCW && area < 0)) return;
    if (area < 0) {
        std::swap(v[1], v[2]);
        std::swap(X[1], X[2]);
        std::swap(Y[1], Y[2]);
        area = -area;
    }
    int64_t ymin = std::min({Y[0], Y[1], Y[2]}), ymax = std::max({Y[0], Y[1], Y[2]});
    int64_t ystart = -((-ymin) >> kSubBits), yend = ymax >> kSubBits;
    ystart = std::max<int64_t>(ystart, 0);
    yend = std::min<int64_t>(yend, height_ - 1);
    if (ystart > yend) return;
    const int64_t xmin = std::min({X[0], X[1], X[2]}), xmax = std::max({X[0], X[1], X[2]});
    if (xmax < 0 || xmin > (static_cast<int64_t>(width_ - 1) << kSubBits)) return;

    if (state_dirty_) record_state();
    impl_->tris.emplace_back();
    TriRec& t = impl_->tris.back();
    t.y = static_cast<int>(ystart);
    t.yend = static_cast<int>(yend);
    t.state = static_cast<int>(impl_->states.size()) - 1;
    t.no_fog = (a.specular >> 24) == 255 && (b0.specular >> 24) == 255 && (c0.specular >> 24) == 255;
    impl_->rows.emplace_back(t.y, t.yend);
    const DrawState& ds = impl_->states.back();
    if (ds.packed >= 0) {
        compiled_used_ |= 1u << (ds.packed | (ds.c.fog && !t.no_fog ? 1 : 0));
    } else if (ds.fast) {
        compiled_used_ |= 1u << kOpaqueLoopBit;
    }

    // Edge walks for the first row.
    for (int e = 0; e < 3; ++e) {
        const int i = e, j = (e + 1) % 3;
        const int64_t dx = X[j] - X[i], dy = Y[j] - Y[i];
        const bool top_left = dy < 0 || (dy == 0 && dx > 0);
        const int64_t k = dx * ((ystart << kSubBits) - Y[i]) + dy * X[i] - (top_left ? 0 : 1);
        t.w[e].kind = dy == 0 ? 0 : dy > 0 ? 1 : 2;
        t.w[e].init(k, (dy < 0 ? -dy : dy) << kSubBits, dx << kSubBits);
    }

    // Attribute planes.
    Setup& st = t.st;
    float at[3][9];
    UvScale uvs;
    if (ds.smp.prescaled) {
        // Rounding x - 0.5 + 1/64 to nearest stands for floor(x + 1/64): no
        // ties on whole numbers, so texels mapped one to one stay put.
        const bool bilinear = ds.mode == TexMode::Bilinear;
        uvs.su = ds.smp.fw * (bilinear ? 256.0f : 1.0f);
        uvs.sv = ds.smp.fh * (bilinear ? 256.0f : 1.0f);
        uvs.ou = uvs.ov = (bilinear ? -128.5f : -0.5f) + 0.015625f;
    }
    for (int i = 0; i < 3; ++i) vertex_attrs(*v[i], at[i], uvs);
    const double fx[3] = {X[0] / 256.0, X[1] / 256.0, X[2] / 256.0};
    const double fy[3] = {Y[0] / 256.0, Y[1] / 256.0, Y[2] / 256.0};
    const double dx1 = fx[1] - fx[0], dy1 = fy[1] - fy[0], dx2 = fx[2] - fx[0], dy2 = fy[2] - fy[0];
    const double inv = 1.0 / (static_cast<double>(area) / 65536.0);
    st.x0 = fx[0];
    st.y0 = fy[0];
    for (int k = 0; k < 9; ++k) {
        const double d1 = static_cast<double>(at[1][k]) - at[0][k], d2 = static_cast<double>(at[2][k]) - at[0][k];
        st.p[k].dx = static_cast<float>((d1 * dy2 - d2 * dy1) * inv);
        st.p[k].dy = static_cast<float>((d2 * dx1 - d1 * dx2) * inv);
        st.p[k].a0 = at[0][k];
        t.plane0[k] = static_cast<float>(st.p[k].a0 - static_cast<double>(st.p[k].dx) * st.x0 -
                                         static_cast<double>(st.p[k].dy) * st.y0);
    }
}


// Lines: one pixel per step along the major axis, the last pixel left out.
void RasterDevice::draw_line(const TLVertex& a, const TLVertex& b) {
    if (!finite_xy(a) || !finite_xy(b) || width_ <= 0 || height_ <= 0) return;
    const float dx = b.x - a.x, dy = b.y - a.y;
    const int steps = static_cast<int>(std::floor(std::max(std::fabs(dx), std::fabs(dy)) + 0.5f));
    if (steps <= 0) return;
    float va[9], vb[9];
    vertex_attrs(a, va);
    vertex_attrs(b, vb);
    const Ctx c = make_context(states_, texture_, target_->format());
    Sampler smp{};
    TexMode mode = TexMode::None;
    if (c.tex) {
        smp = make_sampler(c.tex->level(0), c.key && c.tex->has_colour_key());
        mode = (c.mag == Filter::Linear || c.mag == Filter::MipLinear) ? TexMode::Bilinear : TexMode::Nearest;
    }
    // Only the steps whose points can land on the surface (one pixel of margin).
    double t0 = 0.0, t1 = 1.0;
    auto slab = [&](double p, double d, double lo, double hi) {
        if (d == 0.0) {
            if (p < lo || p > hi) t1 = -1.0;
            return;
        }
        double ta = (lo - p) / d, tb = (hi - p) / d;
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
    };
    slab(a.x, dx, -1.0, width_ + 1.0);
    slab(a.y, dy, -1.0, height_ + 1.0);
    if (t0 > t1) return;
    const int i0 = std::max(0, static_cast<int>(std::floor(t0 * steps))), i1 = std::min(steps - 1, static_cast<int>(std::ceil(t1 * steps)));
    uint16_t* pixels = target_->pixels();
    for (int i = i0; i <= i1; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        const int x = static_cast<int>(std::floor(a.x + dx * t + 0.5f));
        const int y = static_cast<int>(std::floor(a.y + dy * t + 0.5f));
        if (x < 0 || y < 0 || x >= width_ || y >= height_) continue;
        float p[9];
        for (int k = 0; k < 9; ++k) p[k] = va[k] + (vb[k] - va[k]) * t;
        Attr4 at;
        at.z = _mm_set1_ps(p[PZ]);
        at.q = _mm_set1_ps(p[PQ]);
        at.uq = _mm_set1_ps(p[PU]);
        at.vq = _mm_set1_ps(p[PV]);
        auto ch = [&](int k) { return to_channel(_mm_set1_ps(p[k])); };
        const __m128i f = ch(PF);
        at.bg = _mm_packs_epi32(ch(PB), ch(PG));
        at.ra = _mm_packs_epi32(ch(PR), ch(PA));
        at.fog = _mm_packs_epi32(f, f);
        alignas(16) uint16_t ct[4] = {pixels[static_cast<size_t>(y) * width_ + x], 0, 0, 0};
        alignas(16) float zt[4] = {depth_[static_cast<size_t>(y) * width_ + x], 0, 0, 0};
        const __m128 cover = _mm_castsi128_ps(_mm_set_epi32(0, 0, 0, -1));
        if (mode == TexMode::None) {
            shade4<TexMode::None>(ct, zt, cover, at, c, smp);
        } else if (mode == TexMode::Nearest) {
            shade4<TexMode::Nearest>(ct, zt, cover, at, c, smp);
        } else {
            shade4<TexMode::Bilinear>(ct, zt, cover, at, c, smp);
        }
        pixels[static_cast<size_t>(y) * width_ + x] = ct[0];
        depth_[static_cast<size_t>(y) * width_ + x] = zt[0];
    }
}

}  // namespace plat
