// The rasterizer's shared internals (platform/raster_*.cpp; nothing else
// includes this): the draw context, the sampler, the attribute planes and
// edge walks of a set-up triangle, and the list of triangles waiting for
// their bands.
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
// they give the same bits as the general path. Where the processor has AVX2
// they run eight pixels at a time, two groups of four side by side with the
// same arithmetic, so the bits are the same again.
//
// Draws are set up at once and rasterized at flush time band by band (64
// rows), each band's triangles in drawing order, so a band's pixels and
// depths stay in the cache and bands can go to several threads with the same
// result. Everything is IEEE single precision without contraction and integer
// arithmetic, so every build gives the same bits.
//
// The files: raster_setup.cpp (the device's states, triangle set-up),
// raster_sampler.cpp, raster_general.cpp (the general shading path),
// raster_compiled.cpp and raster_compiled_avx2.cpp (the compiled loops, four
// and eight pixels at a time; raster_packed.h what they share),
// raster_bands.cpp (the band
// scheduler and its threads), raster_lines.cpp.
#pragma once
#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/device3d.h"

#define VEL_ALWAYS_INLINE inline __attribute__((always_inline))
#define VEL_ALWAYS_INLINE_LAMBDA __attribute__((always_inline))

namespace plat {
namespace raster {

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

Sampler make_sampler(const Texture::Level& l, bool key);

// ---------------------------------------------------------------- helpers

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

template <int I>
inline __m128 splat(__m128 v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(I, I, I, I)); }

// ---------------------------------------------------------------- sampler

inline int wrap(int i, int n) {
    int m = i % n;
    return m < 0 ? m + n : m;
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

// ---------------------------------------------------------------- set-up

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

void vertex_attrs(const TLVertex& v, float out[9], const UvScale& k = {});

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
        next_sloped();
    }
    // next() of a walk known not to be horizontal.
    void next_sloped() {
        q += sq;
        r += sr;
        const int64_t carry = -static_cast<int64_t>(r >= d);  // without a branch: the carry is data
        q -= carry;
        r -= d & carry;
    }
};

inline bool finite_xy(const TLVertex& v) {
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

// z, 1/w, u/w, v/w of the group at x0 on row y into v, from their planes as
// one vector (value = p + dy y + dx x) and the lane offsets of k (the span
// constants of either path).
template <class K, class V>
VEL_ALWAYS_INLINE void start_zquv(const K& k, __m128 p, __m128 dy, __m128 dx, __m128 yv, __m128 xv, V& v) {
    const __m128 a = _mm_add_ps(_mm_add_ps(p, _mm_mul_ps(dy, yv)), _mm_mul_ps(dx, xv));
    v.z = _mm_add_ps(_mm_shuffle_ps(a, a, _MM_SHUFFLE(0, 0, 0, 0)), k.lane_z);
    v.q = _mm_add_ps(_mm_shuffle_ps(a, a, _MM_SHUFFLE(1, 1, 1, 1)), k.lane_q);
    v.uq = _mm_add_ps(_mm_shuffle_ps(a, a, _MM_SHUFFLE(2, 2, 2, 2)), k.lane_u);
    v.vq = _mm_add_ps(_mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 3, 3, 3)), k.lane_v);
}

// Calls shade(pixels, depths) for the group at cp/zp, whose row has room
// pixels left: through a copy when the surface's right edge cuts the group.
template <class F>
VEL_ALWAYS_INLINE void shade_group(uint16_t* cp, float* zp, int room, F&& shade) {
    if (room >= 4) {
        shade(cp, zp);
        return;
    }
    alignas(16) uint16_t ct[4] = {};
    alignas(16) float zt[4] = {};
    std::memcpy(ct, cp, static_cast<size_t>(room) * sizeof(uint16_t));
    std::memcpy(zt, zp, static_cast<size_t>(room) * sizeof(float));
    shade(ct, zt);
    std::memcpy(cp, ct, static_cast<size_t>(room) * sizeof(uint16_t));
    std::memcpy(zp, zt, static_cast<size_t>(room) * sizeof(float));
}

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

inline SpanConsts span_consts(const Setup& st) {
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
    bool wide = false;  // the compiled path eight pixels at a time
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

Ctx make_context(const uint32_t* states, const Texture* tex, PixelFormat format);

// The first and last pixel of rows (at most a band) from the edge walks w at
// the first of them, clipped to the width; an empty row gets first > last.
void row_extents(const Walk* w, int rows, int width, int64_t* lo, int64_t* hi);

// Level and filter for the pixels around (x, y) of a mip-mapped texture or
// one whose magnification and minification filters differ.
void choose_level(const Ctx& c, const Setup& st, float x, float y, int& level, TexMode& mode);

// ---------------------------------------------------------------- drawing

// Rasterizes the rows y..stop of t (at most a band) with the edge walks w at row y.
using RowsFn = void (*)(const TriRec&, Walk*, int, const DrawState&, const Frame&, int);
// The general path, any state.
void draw_rows_general(const TriRec& t, Walk* w, int y, const DrawState& ds, const Frame& fb, int stop);
// The compiled loops. Index: blend x 8 + key x 4 + depth write x 2 + fog.
extern const std::array<RowsFn, 24> kPackedRows;
// The same loops eight pixels at a time (raster_compiled_avx2.cpp), the
// same bits; only for processors where cpu_has_avx2().
extern const std::array<RowsFn, 24> kPackedRowsAvx2;
bool cpu_has_avx2();
// One pixel of a line, shaded by the general path (lane 0 of the group).
void shade_pixel(uint16_t* cp, float* zp, const Attr4& at, const Ctx& c, const Sampler& s, TexMode mode);

}  // namespace raster

// The triangles waiting for their bands, and the threads that draw them.
struct RasterDevice::Impl {
    std::vector<raster::DrawState> states;
    std::vector<raster::TriRec> tris;
    std::vector<std::pair<int, int>> rows;  // first and last row of each triangle
    std::vector<Texture*> textures;  // textures the waiting draws use

    // Bands of one flush: every band is drawn by one thread, its triangles
    // in drawing order, so the picture is the same for any thread count.
    const raster::Frame* fb = nullptr;
    int first_band = 0, bands = 0;
    // clear_depth's clearing, left to the next flush: each band clears its
    // own rows just before drawing them, so they are in the cache then.
    bool clear_pending = false, clear_bands = false;
    std::atomic<int> next_band{0};

    // The triangles of each band, in drawing order (built once per flush).
    std::vector<uint32_t> band_tris, band_start;
    void sort_into_bands();
    void draw_bands();

    // Helper threads, started on first use.
    std::vector<std::thread> workers;
    std::mutex mu;
    std::condition_variable wake, idle;
    int generation = 0, busy = 0;
    bool quit = false;

    void worker(int seen);  // seen: the generation before the thread was started
    void run(int threads);
    ~Impl();
};

}  // namespace plat
