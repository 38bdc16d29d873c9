// The compiled loops eight pixels at a time, for processors with AVX2. Each
// function carries the AVX2 target itself (the headers above are compiled
// for any x86-64, so no inline function of theirs is emitted with AVX2 code
// in it), and the device takes these loops only where the processor has it.
//
// A 256-bit register holds two of the SSE2 loops' groups of four, one per
// 128-bit half, and every instruction below works within the halves: each
// half goes through exactly the arithmetic of shade4_packed. The running
// values are stepped group by group as there (never two steps at once,
// which would round differently), so the bits are the same.
#include "platform/raster_packed.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

#define VEL_AVX2 __attribute__((target("avx2")))
#define VEL_AVX2_INLINE inline __attribute__((always_inline, target("avx2")))

namespace plat::raster {

namespace {

// What shading two groups takes, [group g | group g + 1]: depth, the
// fixed-point colours and fog, the texel coordinates.
struct Pair8 {
    __m256 z;
    __m256i rb, ag, tu, tv;
};

// What a row's loop keeps in registers: the steps of one group and the
// texture's constants, widened.
struct Consts8 {
    __m128 step_z, step_q, step_u, step_v;
    __m128i step_rb, step_ag;
    __m256i fog_rb, fog_ag, wmask, hmask;
    __m128i wshift;
    __m256i stride;
};

VEL_AVX2_INLINE __m256 pair(__m128 lo, __m128 hi) { return _mm256_insertf128_ps(_mm256_castps128_ps256(lo), hi, 1); }
VEL_AVX2_INLINE __m256i pair(__m128i lo, __m128i hi) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
}

// The pair of groups at v (the next group of the SSE2 loop), and v moved on
// past both. The divide for the texel coordinates is the longest wait of
// a pair: the loops start it a pair ahead.
VEL_AVX2_INLINE Pair8 take_pair(PackedVals& v, const Consts8& k) {
    Pair8 o;
    const __m128 z1 = _mm_add_ps(v.z, k.step_z), q1 = _mm_add_ps(v.q, k.step_q);
    const __m128 u1 = _mm_add_ps(v.uq, k.step_u), w1 = _mm_add_ps(v.vq, k.step_v);
    const __m128i rb1 = _mm_adds_epi16(v.rb, k.step_rb), ag1 = _mm_adds_epi16(v.ag, k.step_ag);
    o.z = pair(v.z, z1);
    o.rb = pair(v.rb, rb1);
    o.ag = pair(v.ag, ag1);
    const __m256 w = _mm256_div_ps(_mm256_set1_ps(1.0f), pair(v.q, q1));
    o.tu = _mm256_cvtps_epi32(_mm256_mul_ps(pair(v.uq, u1), w));
    o.tv = _mm256_cvtps_epi32(_mm256_mul_ps(pair(v.vq, w1), w));
    v.z = _mm_add_ps(z1, k.step_z);
    v.q = _mm_add_ps(q1, k.step_q);
    v.uq = _mm_add_ps(u1, k.step_u);
    v.vq = _mm_add_ps(w1, k.step_v);
    v.rb = _mm_adds_epi16(rb1, k.step_rb);
    v.ag = _mm_adds_epi16(ag1, k.step_ag);
    return o;
}

VEL_AVX2_INLINE __m256i fixed_value8(__m256i f) { return _mm256_max_epi16(_mm256_srai_epi16(f, 7), _mm256_setzero_si256()); }
VEL_AVX2_INLINE __m256i div255_8(__m256i x) {
    return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}
VEL_AVX2_INLINE __m256i mul255_8(__m256i a, __m256i b) { return div255_8(_mm256_mullo_epi16(a, b)); }
// p + floor((q - p) w / 256), as in shade4_packed; w128 = 128 w.
VEL_AVX2_INLINE __m256i lerp8(__m256i p, __m256i q, __m256i w128) {
    const __m256i d = _mm256_sub_epi16(q, p);
    return _mm256_add_epi16(p, _mm256_mulhi_epi16(_mm256_add_epi16(d, d), w128));
}
// The pixels' [t00 t10] (or [t01 t11]) of two pixels, one per half.
VEL_AVX2_INLINE __m128i two_texels(const uint32_t* p, int i, int j) {
    const __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + i));
    return _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(a), reinterpret_cast<const double*>(p + j)));
}
VEL_AVX2_INLINE __m256i left8(__m256i p, __m256i q) {
    return _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castsi256_ps(p), _mm256_castsi256_ps(q), _MM_SHUFFLE(2, 0, 2, 0)));
}
VEL_AVX2_INLINE __m256i right8(__m256i p, __m256i q) {
    return _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castsi256_ps(p), _mm256_castsi256_ps(q), _MM_SHUFFLE(3, 1, 3, 1)));
}
VEL_AVX2_INLINE __m256i odd_words(__m256i x) {  // words 1 and 3 of each pair of lanes into both
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(x, _MM_SHUFFLE(3, 3, 1, 1)), _MM_SHUFFLE(3, 3, 1, 1));
}

// Shades eight pixels at cp/zp, two groups of shade4_packed side by side;
// lanes outside cover are left alone. Full: all eight are covered.
template <BlendK B, bool Key, bool ZWrite, bool Fog, bool Full>
VEL_AVX2_INLINE void shade8(uint16_t* cp, float* zp, __m256 cover, const Pair8& v, const Consts8& k,
                            const Sampler& s) {
    const __m256i tu = v.tu, tv = v.tv;
    const __m256 zb = _mm256_loadu_ps(zp);
    __m256 mask = _mm256_cmp_ps(v.z, zb, _CMP_GE_OS);
    if constexpr (!Full) mask = _mm256_and_ps(cover, mask);
    if (_mm256_movemask_ps(mask) == 0) return;
    __m256i drb = fixed_value8(v.rb), dag = fixed_value8(v.ag);
    __m256i ff = _mm256_setzero_si256();
    if constexpr (Fog) {
        ff = odd_words(dag);
        dag = _mm256_or_si256(_mm256_and_si256(dag, _mm256_set1_epi32(0xFFFF)), _mm256_set1_epi32(0x00FF0000));
    }

    const __m256i ym = _mm256_and_si256(_mm256_srai_epi32(tv, 8), k.hmask);
    const __m256i xm = _mm256_and_si256(_mm256_srai_epi32(tu, 8), k.wmask);
    const __m256i idxv = _mm256_add_epi32(_mm256_add_epi32(_mm256_sll_epi32(ym, k.wshift), ym), xm);
    const __m256i m255 = _mm256_set1_epi32(255);
    const __m256i fx = _mm256_and_si256(tu, m255), fy = _mm256_and_si256(tv, m255);
    if constexpr (Key) {
        // The key is judged on the texel nearest to the sample point.
        const __m256i right = _mm256_srli_epi32(fx, 7);
        const __m256i down = _mm256_and_si256(_mm256_cmpgt_epi32(fy, _mm256_set1_epi32(127)), k.stride);
        alignas(32) int32_t ki[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(ki), _mm256_add_epi32(idxv, _mm256_add_epi32(right, down)));
        const uint8_t* kd = s.keyed;
        const __m256i keyed = _mm256_setr_epi32(-kd[ki[0]], -kd[ki[1]], -kd[ki[2]], -kd[ki[3]], -kd[ki[4]], -kd[ki[5]],
                                                -kd[ki[6]], -kd[ki[7]]);
        mask = _mm256_andnot_ps(_mm256_castsi256_ps(keyed), mask);
        if (_mm256_movemask_ps(mask) == 0) return;
    }
    alignas(32) int32_t idx[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(idx), idxv);
    const uint32_t* a = s.argb;
    const uint32_t* b = s.argb + s.stride;
    // [t00 t10] of pixels 0 and 1 | 4 and 5, 2 and 3 | 6 and 7; [t01 t11] likewise.
    const __m256i a01 = pair(two_texels(a, idx[0], idx[1]), two_texels(a, idx[4], idx[5]));
    const __m256i a23 = pair(two_texels(a, idx[2], idx[3]), two_texels(a, idx[6], idx[7]));
    const __m256i b01 = pair(two_texels(b, idx[0], idx[1]), two_texels(b, idx[4], idx[5]));
    const __m256i b23 = pair(two_texels(b, idx[2], idx[3]), two_texels(b, idx[6], idx[7]));
    const __m256i m00ff = _mm256_set1_epi16(0xFF);
    // Down, per pixel with its fy in the four lanes of its two texels.
    const __m256i fy2 = _mm256_or_si256(_mm256_slli_epi32(fy, 7), _mm256_slli_epi32(fy, 23));
    const __m256i wy01 = _mm256_unpacklo_epi32(fy2, fy2), wy23 = _mm256_unpackhi_epi32(fy2, fy2);
    const __m256i vrb01 = lerp8(_mm256_and_si256(a01, m00ff), _mm256_and_si256(b01, m00ff), wy01);
    const __m256i vag01 = lerp8(_mm256_srli_epi16(a01, 8), _mm256_srli_epi16(b01, 8), wy01);
    const __m256i vrb23 = lerp8(_mm256_and_si256(a23, m00ff), _mm256_and_si256(b23, m00ff), wy23);
    const __m256i vag23 = lerp8(_mm256_srli_epi16(a23, 8), _mm256_srli_epi16(b23, 8), wy23);
    // Across: the left and right columns of the pixels.
    const __m256i fx2 = _mm256_or_si256(_mm256_slli_epi32(fx, 7), _mm256_slli_epi32(fx, 23));
    __m256i rb = lerp8(left8(vrb01, vrb23), right8(vrb01, vrb23), fx2);
    __m256i ag = lerp8(left8(vag01, vag23), right8(vag01, vag23), fx2);

    // Colour = texel x diffuse; the diffuse alpha lanes hold 255: alpha = the texel's.
    rb = mul255_8(rb, drb);
    ag = mul255_8(ag, dag);
    const __m256i c255 = _mm256_set1_epi16(255);
    if constexpr (Fog) {
        // Alpha lanes: factor 255 and fog colour 0 keep the alpha as it is.
        const __m256i inv = _mm256_sub_epi16(c255, ff);
        rb = div255_8(_mm256_add_epi16(_mm256_mullo_epi16(rb, ff), _mm256_mullo_epi16(k.fog_rb, inv)));
        ag = div255_8(_mm256_add_epi16(_mm256_mullo_epi16(ag, _mm256_or_si256(ff, _mm256_set1_epi32(0x00FF0000))),
                                       _mm256_mullo_epi16(k.fog_ag, inv)));
    }

    const __m256i p32 = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cp)));
    if constexpr (B != BlendK::Opaque) {
        // Destination channels, 8 bits by replication.
        const __m256i rb5 = _mm256_or_si256(_mm256_and_si256(p32, _mm256_set1_epi32(0x1F)),
                                            _mm256_and_si256(_mm256_slli_epi32(p32, 5), _mm256_set1_epi32(0x1F0000)));
        const __m256i dst_rb = _mm256_or_si256(_mm256_slli_epi16(rb5, 3), _mm256_srli_epi16(rb5, 2));
        const __m256i g6 = _mm256_and_si256(_mm256_srli_epi32(p32, 5), _mm256_set1_epi32(0x3F));
        const __m256i dst_ag = _mm256_or_si256(_mm256_slli_epi16(g6, 2), _mm256_srli_epi16(g6, 4));
        const __m256i al = odd_words(ag);
        if constexpr (B == BlendK::Over) {
            const __m256i ia = _mm256_sub_epi16(c255, al);
            rb = _mm256_min_epi16(_mm256_adds_epu16(mul255_8(rb, al), mul255_8(dst_rb, ia)), c255);
            ag = _mm256_min_epi16(_mm256_adds_epu16(mul255_8(ag, al), mul255_8(dst_ag, ia)), c255);
        } else {
            rb = _mm256_min_epi16(_mm256_adds_epu16(mul255_8(rb, al), dst_rb), c255);
            ag = _mm256_min_epi16(_mm256_adds_epu16(mul255_8(ag, al), dst_ag), c255);
        }
    }
    // 5-6-5: (b >> 3) + (r >> 3) x 2048 and (g >> 2) x 32 in multiply-adds.
    const __m256i px = _mm256_or_si256(_mm256_madd_epi16(_mm256_srli_epi16(rb, 3), _mm256_set1_epi32(2048 << 16 | 1)),
                                       _mm256_madd_epi16(_mm256_srli_epi16(ag, 2), _mm256_set1_epi32(32)));
    const __m256i mi = _mm256_castps_si256(mask);
    // Every lane holds 0..65535: an unsigned pack keeps it as it is.
    const __m256i out = _mm256_packus_epi32(_mm256_blendv_epi8(p32, px, mi), _mm256_setzero_si256());
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cp), _mm256_castsi256_si128(_mm256_permute4x64_epi64(out, 0x08)));
    if constexpr (ZWrite) _mm256_storeu_ps(zp, _mm256_blendv_ps(zb, v.z, mask));
}

// Shades the n pixels (1 to 8) of a pair at x of a row that is width long.
template <BlendK B, bool Key, bool ZWrite, bool Fog>
VEL_AVX2_INLINE void shade_pair(uint16_t* crow, float* zrow, int width, int x, int n, const Pair8& p, const Consts8& k,
                                const Sampler& s) {
    if (n == 8) {  // inside the row's span, so inside the surface
        shade8<B, Key, ZWrite, Fog, true>(crow + x, zrow + x, _mm256_setzero_ps(), p, k, s);
        return;
    }
    const __m256 cover =
        _mm256_castsi256_ps(_mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
    if (width - x >= 8) {
        shade8<B, Key, ZWrite, Fog, false>(crow + x, zrow + x, cover, p, k, s);
        return;
    }
    // The surface's right edge cuts the pair: through a copy.
    const size_t room = static_cast<size_t>(width - x);
    alignas(32) uint16_t ct[8] = {};
    alignas(32) float zt[8] = {};
    std::memcpy(ct, crow + x, room * sizeof(uint16_t));
    std::memcpy(zt, zrow + x, room * sizeof(float));
    shade8<B, Key, ZWrite, Fog, false>(ct, zt, cover, p, k, s);
    std::memcpy(crow + x, ct, room * sizeof(uint16_t));
    std::memcpy(zrow + x, zt, room * sizeof(float));
}

// The rows go by as one stream of pairs: the next pair, in this row or at
// the start of the next one, is set up (its divide started) before the
// current one is shaded, so that a row's start-up overlaps the shading of
// the row before, as the pairs within a row overlap.
template <BlendK B, bool Key, bool ZWrite, bool Fog>
VEL_AVX2 void draw_rows_avx2(const TriRec& t, Walk* w, int y, const DrawState& ds, const Frame& fb, int stop) {
    int64_t lo[kBandRows], hi[kBandRows];
    const int rows = stop - y + 1;
    row_extents(w, rows, fb.width, lo, hi);
    int i = 0;
    while (i < rows && lo[i] > hi[i]) ++i;
    if (i == rows) return;
    const PackedConsts pk = packed_consts<Fog>(t.st);
    const PackedPlanes rp = packed_planes(t.plane0, t.st);
    // Local copies: the compiler knows that pixel stores leave them alone.
    const Sampler smp = ds.smp;
    Consts8 k;
    k.step_z = pk.step_z;
    k.step_q = pk.step_q;
    k.step_u = pk.step_u;
    k.step_v = pk.step_v;
    k.step_rb = pk.step_rb;
    k.step_ag = pk.step_ag;
    k.fog_rb = _mm256_broadcastsi128_si256(ds.pc.fog_rb);
    k.fog_ag = _mm256_broadcastsi128_si256(ds.pc.fog_ag);
    k.wmask = _mm256_broadcastsi128_si256(ds.pc.wmask);
    k.hmask = _mm256_broadcastsi128_si256(ds.pc.hmask);
    k.wshift = ds.pc.wshift;
    k.stride = _mm256_set1_epi32(smp.stride);
    const int width = fb.width;

    for (int r = i; r < std::min(rows, i + 3); ++r) prefetch_span(fb, y + r, lo[r], hi[r]);
    // The running values at the next pair (x), and the current row's end.
    PackedVals v = packed_start<Fog>(pk, rp, static_cast<float>(y + i), static_cast<float>(lo[i]));
    int x = static_cast<int>(lo[i]), x1 = static_cast<int>(hi[i]);
    // The pair to shade: its row, x and pixel count.
    Pair8 cur = take_pair(v, k);
    int cur_row = i, cur_x = x, cur_n = std::min(8, x1 - x + 1);
    x += 8;
    for (;;) {
        int next_row = cur_row;
        bool more = true;
        if (x > x1) {
            ++i;
            while (i < rows && lo[i] > hi[i]) ++i;
            more = i < rows;
            if (more) {
                next_row = i;
                x = static_cast<int>(lo[i]);
                x1 = static_cast<int>(hi[i]);
                v = packed_start<Fog>(pk, rp, static_cast<float>(y + i), static_cast<float>(x));
                if (i + 2 < rows) prefetch_span(fb, y + i + 2, lo[i + 2], hi[i + 2]);
            }
        }
        Pair8 next{};
        if (more) next = take_pair(v, k);
        const int next_x = x, next_n = std::min(8, x1 - x + 1);
        const size_t row = static_cast<size_t>(y + cur_row) * static_cast<size_t>(width);
        shade_pair<B, Key, ZWrite, Fog>(fb.pixels + row, fb.depth + row, width, cur_x, cur_n, cur, k, smp);
        if (!more) return;
        cur = next;
        cur_row = next_row;
        cur_x = next_x;
        cur_n = next_n;
        x += 8;
    }
}

template <int I>
constexpr RowsFn avx2_fn() {
    return &draw_rows_avx2<static_cast<BlendK>(I >> 3), ((I >> 2) & 1) != 0, ((I >> 1) & 1) != 0, (I & 1) != 0>;
}
template <int... I>
constexpr std::array<RowsFn, sizeof...(I)> avx2_table(std::integer_sequence<int, I...>) {
    return {avx2_fn<I>()...};
}

}  // namespace

bool cpu_has_avx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

const std::array<RowsFn, 24> kPackedRowsAvx2 = avx2_table(std::make_integer_sequence<int, 24>{});

}  // namespace plat::raster

#else

namespace plat::raster {
bool cpu_has_avx2() { return false; }
const std::array<RowsFn, 24> kPackedRowsAvx2 = {};  // never taken: no AVX2
}  // namespace plat::raster

#endif
