// The software rasterizer: triangles and lines of transformed vertices into
// a 16-bit surface with a float depth buffer.
//
// Coverage: vertices snap to 1/256 pixel; a pixel is drawn when its centre
// (integer coordinates) lies inside the triangle, or on a top or left edge.
// Spans come from exact integer edge walks, so two triangles sharing an edge
// never both draw, nor both miss, a pixel along it.
//
// Shading, four pixels at a time with SSE2: depth, 1/w, u/w, v/w, the diffuse
// channels and the fog factor are planes evaluated at each pixel centre;
// u and v are divided per pixel. Colours are 8-bit integers from there on:
// texel x diffuse, fog, blend, then truncated to the surface format.
#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/device3d.h"

namespace plat {

namespace {

constexpr int kSubBits = 8;                   // sub-pixel bits of the snapped vertices
constexpr float kGuard = 2097152.0f;          // |x|, |y| beyond this: the triangle is dropped
constexpr float kBiasUnit = 1.0f / 65536.0f;  // depth added per z-bias step

enum class TexMode { None, Nearest, Bilinear };

struct Attr4 {
    __m128 z, q, uq, vq, b, g, r, a, fog;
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
    const uint32_t* argb;
    const uint8_t* keyed;
    int w, h;
    int wmask, hmask, wshift;  // wshift < 0: not a power of two
    bool pow2;
    float fw, fh;
};

Sampler make_sampler(const Texture::Level& l, bool key) {
    Sampler s;
    const bool k = key && !l.keyed.empty();
    s.argb = k ? l.argb_key.data() : l.argb.data();
    s.keyed = k ? l.keyed.data() : nullptr;
    s.w = l.width;
    s.h = l.height;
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

// floor() of four floats as int32 (values beyond the int range give garbage
// but stay defined).
inline __m128i floor_epi32(__m128 x) {
    const __m128i t = _mm_cvttps_epi32(x);
    const __m128 tf = _mm_cvtepi32_ps(t);
    return _mm_add_epi32(t, _mm_castps_si128(_mm_cmplt_ps(x, tf)));
}

inline __m128 clamp_coord(__m128 x) {
    const __m128 lim = _mm_set1_ps(1073741824.0f);
    return _mm_max_ps(_mm_min_ps(x, lim), _mm_sub_ps(_mm_setzero_ps(), lim));
}

// Rounded x / 255 of 16-bit lanes holding products up to 255 x 255.
inline __m128i div255(__m128i x) {
    x = _mm_add_epi16(x, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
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

inline void fetch_nearest(const Sampler& s, __m128 u, __m128 v, __m128i& bg, __m128i& ra, __m128i& keyed) {
    const __m128i iu = floor_epi32(clamp_coord(_mm_mul_ps(u, _mm_set1_ps(s.fw))));
    const __m128i iv = floor_epi32(clamp_coord(_mm_mul_ps(v, _mm_set1_ps(s.fh))));
    alignas(16) int32_t xu[4], xv[4];
    uint32_t t[4];
    if (s.pow2) {
        const __m128i idx = _mm_or_si128(_mm_sll_epi32(_mm_and_si128(iv, _mm_set1_epi32(s.hmask)), _mm_cvtsi32_si128(s.wshift)),
                                         _mm_and_si128(iu, _mm_set1_epi32(s.wmask)));
        _mm_store_si128(reinterpret_cast<__m128i*>(xu), idx);
    } else {
        _mm_store_si128(reinterpret_cast<__m128i*>(xu), iu);
        _mm_store_si128(reinterpret_cast<__m128i*>(xv), iv);
        for (int i = 0; i < 4; ++i) xu[i] = wrap(xv[i], s.h) * s.w + wrap(xu[i], s.w);
    }
    for (int i = 0; i < 4; ++i) t[i] = s.argb[xu[i]];
    if (s.keyed) {
        keyed = _mm_set_epi32(-static_cast<int>(s.keyed[xu[3]]), -static_cast<int>(s.keyed[xu[2]]),
                              -static_cast<int>(s.keyed[xu[1]]), -static_cast<int>(s.keyed[xu[0]]));
    }
    const __m128i tv = _mm_set_epi32(static_cast<int>(t[3]), static_cast<int>(t[2]), static_cast<int>(t[1]),
                                     static_cast<int>(t[0]));
    const __m128i zero = _mm_setzero_si128();
    aos_to_soa(_mm_unpacklo_epi8(tv, zero), _mm_unpackhi_epi8(tv, zero), bg, ra);
}

// Bilinear filter with 8-bit weights, wrapping at the texture's edges.
inline void fetch_bilinear(const Sampler& s, __m128 u, __m128 v, __m128i& bg, __m128i& ra, __m128i& keyed) {
    const __m128 half = _mm_set1_ps(128.0f);
    const __m128i tu = floor_epi32(clamp_coord(_mm_sub_ps(_mm_mul_ps(u, _mm_set1_ps(s.fw * 256.0f)), half)));
    const __m128i tv = floor_epi32(clamp_coord(_mm_sub_ps(_mm_mul_ps(v, _mm_set1_ps(s.fh * 256.0f)), half)));
    alignas(16) int32_t au[4], av[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(au), tu);
    _mm_store_si128(reinterpret_cast<__m128i*>(av), tv);
    uint32_t t00[4], t10[4], t01[4], t11[4];
    int nearest[4];
    for (int i = 0; i < 4; ++i) {
        const int x0 = au[i] >> 8, y0 = av[i] >> 8;
        int xa, xb, ya, yb, xn, yn;
        if (s.pow2) {
            xa = x0 & s.wmask;
            xb = (x0 + 1) & s.wmask;
            ya = y0 & s.hmask;
            yb = (y0 + 1) & s.hmask;
        } else {
            xa = wrap(x0, s.w);
            xb = xa + 1 == s.w ? 0 : xa + 1;
            ya = wrap(y0, s.h);
            yb = ya + 1 == s.h ? 0 : ya + 1;
        }
        xn = (au[i] & 0x80) ? xb : xa;
        yn = (av[i] & 0x80) ? yb : ya;
        const uint32_t* ra0 = s.argb + static_cast<size_t>(ya) * s.w;
        const uint32_t* rb0 = s.argb + static_cast<size_t>(yb) * s.w;
        t00[i] = ra0[xa];
        t10[i] = ra0[xb];
        t01[i] = rb0[xa];
        t11[i] = rb0[xb];
        nearest[i] = yn * s.w + xn;
    }
    if (s.keyed) {
        keyed = _mm_set_epi32(-static_cast<int>(s.keyed[nearest[3]]), -static_cast<int>(s.keyed[nearest[2]]),
                              -static_cast<int>(s.keyed[nearest[1]]), -static_cast<int>(s.keyed[nearest[0]]));
    }
    const __m128i zero = _mm_setzero_si128();
    const __m128i m255 = _mm_set1_epi32(255);
    const __m128i fx = _mm_and_si128(tu, m255), fy = _mm_and_si128(tv, m255);
    const __m128i fx16 = _mm_packs_epi32(fx, fx), fy16 = _mm_packs_epi32(fy, fy);
    const __m128i fxd = _mm_unpacklo_epi16(fx16, fx16), fyd = _mm_unpacklo_epi16(fy16, fy16);
    const __m128i c256 = _mm_set1_epi16(256);
    __m128i out[2];
    for (int h = 0; h < 2; ++h) {
        const int i0 = 2 * h, i1 = 2 * h + 1;
        auto pair = [&](const uint32_t* t) {
            return _mm_unpacklo_epi8(
                _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(t[i0])), _mm_cvtsi32_si128(static_cast<int>(t[i1]))), zero);
        };
        const __m128i wx = h ? _mm_unpackhi_epi32(fxd, fxd) : _mm_unpacklo_epi32(fxd, fxd);
        const __m128i wy = h ? _mm_unpackhi_epi32(fyd, fyd) : _mm_unpacklo_epi32(fyd, fyd);
        const __m128i ix = _mm_sub_epi16(c256, wx), iy = _mm_sub_epi16(c256, wy);
        const __m128i top = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(pair(t00), ix), _mm_mullo_epi16(pair(t10), wx)), 8);
        const __m128i bot = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(pair(t01), ix), _mm_mullo_epi16(pair(t11), wx)), 8);
        out[h] = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(top, iy), _mm_mullo_epi16(bot, wy)), 8);
    }
    aos_to_soa(out[0], out[1], bg, ra);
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
template <TexMode M>
inline void shade4(uint16_t* cp, float* zp, __m128 cover, const Attr4& at, const Ctx& c, const Sampler& s) {
    __m128 zv = at.z;
    if (c.zbias != 0.0f) zv = _mm_add_ps(zv, _mm_set1_ps(c.zbias));
    __m128 zb = _mm_setzero_ps();
    __m128 mask = cover;
    if (c.ztest) {
        zb = _mm_loadu_ps(zp);
        mask = _mm_and_ps(mask, depth_pass(c.zfunc, zv, zb));
    }
    if (_mm_movemask_ps(mask) == 0) return;

    __m128i bg = _mm_packs_epi32(to_channel(at.b), to_channel(at.g));
    __m128i ra = _mm_packs_epi32(to_channel(at.r), to_channel(at.a));
    if constexpr (M != TexMode::None) {
        const __m128 w = _mm_div_ps(_mm_set1_ps(1.0f), at.q);
        const __m128 u = _mm_mul_ps(at.uq, w), v = _mm_mul_ps(at.vq, w);
        __m128i tbg, tra, keyed = _mm_setzero_si128();
        if constexpr (M == TexMode::Nearest) {
            fetch_nearest(s, u, v, tbg, tra, keyed);
        } else {
            fetch_bilinear(s, u, v, tbg, tra, keyed);
        }
        if (s.keyed && c.key) {
            mask = _mm_andnot_ps(_mm_castsi128_ps(keyed), mask);
            if (_mm_movemask_ps(mask) == 0) return;
        }
        bg = mul255(tbg, bg);
        // Colour = texel x diffuse; alpha = the texel's.
        const __m128i alpha_hi = _mm_srli_si128(tra, 8);
        ra = _mm_unpacklo_epi64(mul255(tra, ra), alpha_hi);
    }
    if (c.fog) {
        const __m128i f = _mm_min_epi16(_mm_max_epi16(_mm_packs_epi32(to_channel(at.fog), _mm_setzero_si128()),
                                                      _mm_setzero_si128()),
                                        _mm_set1_epi16(255));
        const __m128i ff = _mm_unpacklo_epi64(f, f);
        const __m128i inv = _mm_sub_epi16(_mm_set1_epi16(255), ff);
        bg = div255(_mm_add_epi16(_mm_mullo_epi16(bg, ff), _mm_mullo_epi16(c.fog_bg, inv)));
        // Alpha lanes: factor 255 and fog colour 0 keep the alpha as it is.
        const __m128i fa = _mm_unpacklo_epi64(ff, _mm_set1_epi16(255));
        const __m128i ia = _mm_unpacklo_epi64(inv, _mm_setzero_si128());
        ra = div255(_mm_add_epi16(_mm_mullo_epi16(ra, fa), _mm_mullo_epi16(c.fog_ra, ia)));
    }

    const __m128i old = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(cp));
    if (c.blend) {
        // Destination channels, 8 bits by replication.
        const __m128i p = _mm_unpacklo_epi64(old, old);
        __m128i db, dg, dr;
        if (c.rgb565) {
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
    if (c.rgb565) {
        px = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(_mm_srli_epi16(r, 3), 11), _mm_slli_epi16(_mm_srli_epi16(g, 2), 5)),
                          _mm_srli_epi16(b, 3));
    } else {
        px = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(_mm_srli_epi16(r, 3), 10), _mm_slli_epi16(_mm_srli_epi16(g, 3), 5)),
                          _mm_srli_epi16(b, 3));
    }
    const __m128i m16 = _mm_packs_epi32(_mm_castps_si128(mask), _mm_castps_si128(mask));
    const __m128i out = _mm_or_si128(_mm_and_si128(m16, px), _mm_andnot_si128(m16, old));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(cp), out);
    if (c.ztest && c.zwrite) _mm_storeu_ps(zp, _mm_or_ps(_mm_and_ps(mask, zv), _mm_andnot_ps(mask, zb)));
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

void vertex_attrs(const TLVertex& v, float out[9]) {
    out[PZ] = v.z;
    out[PQ] = v.rhw;
    out[PU] = v.u * v.rhw;
    out[PV] = v.v * v.rhw;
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
        if (r >= d) {
            ++q;
            r -= d;
        }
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

template <TexMode M>
void span(const Frame& fb, int y, int x0, int x1, const Setup& st, const Ctx& c, const Sampler& s, const float base[9]) {
    const __m128 lane = _mm_set_ps(3.0f, 2.0f, 1.0f, 0.0f);
    uint16_t* crow = fb.pixels + static_cast<size_t>(y) * fb.width;
    float* zrow = fb.depth + static_cast<size_t>(y) * fb.width;
    __m128 d[9], b[9];
    for (int i = 0; i < 9; ++i) {
        d[i] = _mm_set1_ps(st.p[i].dx);
        b[i] = _mm_set1_ps(base[i]);
    }
    for (int x = x0; x <= x1; x += 4) {
        const __m128 xv = _mm_add_ps(_mm_set1_ps(static_cast<float>(x)), lane);
        Attr4 at;
        at.z = _mm_add_ps(b[PZ], _mm_mul_ps(d[PZ], xv));
        at.q = _mm_add_ps(b[PQ], _mm_mul_ps(d[PQ], xv));
        at.uq = _mm_add_ps(b[PU], _mm_mul_ps(d[PU], xv));
        at.vq = _mm_add_ps(b[PV], _mm_mul_ps(d[PV], xv));
        at.b = _mm_add_ps(b[PB], _mm_mul_ps(d[PB], xv));
        at.g = _mm_add_ps(b[PG], _mm_mul_ps(d[PG], xv));
        at.r = _mm_add_ps(b[PR], _mm_mul_ps(d[PR], xv));
        at.a = _mm_add_ps(b[PA], _mm_mul_ps(d[PA], xv));
        at.fog = _mm_add_ps(b[PF], _mm_mul_ps(d[PF], xv));
        const __m128 cover = _mm_cmple_ps(xv, _mm_set1_ps(static_cast<float>(x1)));
        if (x + 4 <= fb.width) {
            shade4<M>(crow + x, zrow + x, cover, at, c, s);
        } else {
            alignas(16) uint16_t ct[4] = {};
            alignas(16) float zt[4] = {};
            const int n = fb.width - x;
            std::memcpy(ct, crow + x, n * sizeof(uint16_t));
            std::memcpy(zt, zrow + x, n * sizeof(float));
            shade4<M>(ct, zt, cover, at, c, s);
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

}  // namespace

struct RasterDevice::Impl {
    static Ctx context(const RasterDevice& d) {
        Ctx c;
        auto st = [&](RS s) { return d.states_[static_cast<int>(s)]; };
        c.ztest = st(RS::ZEnable) != 0;
        c.zwrite = st(RS::ZWriteEnable) != 0;
        c.zfunc = static_cast<Cmp>(st(RS::ZFunc));
        c.zbias = static_cast<float>(std::min<uint32_t>(st(RS::ZBias), 16)) * kBiasUnit;
        c.blend = st(RS::AlphaBlendEnable) != 0;
        c.src = static_cast<Blend>(st(RS::SrcBlend));
        c.dst = static_cast<Blend>(st(RS::DestBlend));
        c.fog = st(RS::FogEnable) != 0;
        c.key = st(RS::ColorKeyEnable) != 0;
        c.rgb565 = d.target_->format() == PixelFormat::RGB565;
        const uint32_t fc = st(RS::FogColor);
        const int fr = (fc >> 16) & 0xFF, fg = (fc >> 8) & 0xFF, fb = fc & 0xFF;
        c.fog_bg = _mm_set_epi16(static_cast<short>(fg), static_cast<short>(fg), static_cast<short>(fg), static_cast<short>(fg),
                                 static_cast<short>(fb), static_cast<short>(fb), static_cast<short>(fb), static_cast<short>(fb));
        c.fog_ra = _mm_set_epi16(0, 0, 0, 0, static_cast<short>(fr), static_cast<short>(fr), static_cast<short>(fr),
                                 static_cast<short>(fr));
        c.tex = d.texture_;
        c.mag = static_cast<Filter>(st(RS::TextureMag));
        c.min = static_cast<Filter>(st(RS::TextureMin));
        auto mip = [](Filter f) { return f == Filter::MipLinear || f == Filter::MipNearest; };
        auto linear = [](Filter f) { return f == Filter::Linear || f == Filter::MipLinear; };
        c.dynamic_filter = c.tex && ((mip(c.min) && c.tex->levels() > 1) || linear(c.mag) != linear(c.min));
        return c;
    }
};

void RasterDevice::draw_triangle(const TLVertex& a, const TLVertex& b0, const TLVertex& c0) {
    if (!finite_xy(a) || !finite_xy(b0) || !finite_xy(c0) || width_ <= 0 || height_ <= 0) return;
    auto snap = [](float f) { return static_cast<int64_t>(std::floor(static_cast<double>(f) * 256.0 + 0.5)); };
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

    // Edge walks for the first row.
    Walk w[3];
    for (int e = 0; e < 3; ++e) {
        const int i = e, j = (e + 1) % 3;
        const int64_t dx = X[j] - X[i], dy = Y[j] - Y[i];
        const bool top_left = dy < 0 || (dy == 0 && dx > 0);
        const int64_t k = dx * ((ystart << kSubBits) - Y[i]) + dy * X[i] - (top_left ? 0 : 1);
        w[e].kind = dy == 0 ? 0 : dy > 0 ? 1 : 2;
        w[e].init(k, (dy < 0 ? -dy : dy) << kSubBits, dx << kSubBits);
    }

    // Attribute planes.
    Setup st;
    float at[3][9];
    for (int i = 0; i < 3; ++i) vertex_attrs(*v[i], at[i]);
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
    }

    const Ctx c = Impl::context(*this);
    TexMode mode = TexMode::None;
    Sampler smp{};
    if (c.tex) {
        const auto linear = [](Filter f) { return f == Filter::Linear || f == Filter::MipLinear; };
        mode = linear(c.mag) ? TexMode::Bilinear : TexMode::Nearest;
        smp = make_sampler(c.tex->level(0), c.key && c.tex->has_colour_key());
    }
    const Frame fb{target_->pixels(), depth_.data(), width_, height_};

    for (int64_t y = ystart; y <= yend; ++y) {
        int64_t lo = 0, hi = width_ - 1;
        bool row = true;
        for (auto& e : w) {
            if (e.kind == 0) {
                row = row && e.n >= 0;
            } else if (e.kind == 1) {
                hi = std::min(hi, e.q);
            } else {
                lo = std::max(lo, -e.q);
            }
        }
        if (row && lo <= hi) {
            float base[9];
            for (int k = 0; k < 9; ++k)
                base[k] = static_cast<float>(st.p[k].a0 + static_cast<double>(st.p[k].dy) * (static_cast<double>(y) - st.y0) -
                                             static_cast<double>(st.p[k].dx) * st.x0);
            const int yi = static_cast<int>(y), x0 = static_cast<int>(lo), x1 = static_cast<int>(hi);
            if (!c.tex) {
                span<TexMode::None>(fb, yi, x0, x1, st, c, smp, base);
            } else if (!c.dynamic_filter) {
                if (mode == TexMode::Nearest) {
                    span<TexMode::Nearest>(fb, yi, x0, x1, st, c, smp, base);
                } else {
                    span<TexMode::Bilinear>(fb, yi, x0, x1, st, c, smp, base);
                }
            } else {
                // Level and filter per run of 8 pixels.
                for (int xs = x0; xs <= x1; xs += 8) {
                    const int xe = std::min(xs + 7, x1);
                    int level;
                    TexMode m;
                    choose_level(c, st, static_cast<float>(xs + xe) * 0.5f, static_cast<float>(yi), level, m);
                    const Sampler ls = make_sampler(c.tex->level(level), c.key && c.tex->has_colour_key());
                    if (m == TexMode::Nearest) {
                        span<TexMode::Nearest>(fb, yi, xs, xe, st, c, ls, base);
                    } else {
                        span<TexMode::Bilinear>(fb, yi, xs, xe, st, c, ls, base);
                    }
                }
            }
        }
        for (auto& e : w) e.next();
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
    const Ctx c = Impl::context(*this);
    Sampler smp{};
    TexMode mode = TexMode::None;
    if (c.tex) {
        smp = make_sampler(c.tex->level(0), c.key && c.tex->has_colour_key());
        mode = (c.mag == Filter::Linear || c.mag == Filter::MipLinear) ? TexMode::Bilinear : TexMode::Nearest;
    }
    uint16_t* pixels = target_->pixels();
    for (int i = 0; i < steps; ++i) {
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
        at.b = _mm_set1_ps(p[PB]);
        at.g = _mm_set1_ps(p[PG]);
        at.r = _mm_set1_ps(p[PR]);
        at.a = _mm_set1_ps(p[PA]);
        at.fog = _mm_set1_ps(p[PF]);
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
