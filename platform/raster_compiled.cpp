// The compiled loops of the common states.
#include "platform/raster_packed.h"

namespace plat::raster {

namespace {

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
    PackedVals at = v;
    at.rb = fixed_value(v.rb);
    at.ag = fixed_value(v.ag);
    // The fog factor [f f] of each pixel, and 255 in the diffuse alpha lanes.
    __m128i ff = _mm_setzero_si128();
    if constexpr (Fog) {
        ff = _mm_shufflehi_epi16(_mm_shufflelo_epi16(at.ag, _MM_SHUFFLE(3, 3, 1, 1)), _MM_SHUFFLE(3, 3, 1, 1));
        at.ag = _mm_or_si128(_mm_and_si128(at.ag, _mm_set1_epi32(0xFFFF)), _mm_set1_epi32(0x00FF0000));
    }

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
    shade_group(crow + x, zrow + x, width - x, [&](uint16_t* cp, float* zp) VEL_ALWAYS_INLINE_LAMBDA {
        shade4_packed<B, Key, ZWrite, Fog, false>(cp, zp, cover, v, tu, tv, pc, s);
    });
}

template <BlendK B, bool Key, bool ZWrite, bool Fog>
void draw_rows_packed(const TriRec& t, Walk* w, int y, const DrawState& ds, const Frame& fb, int stop) {
    const PackedConsts k = packed_consts<Fog>(t.st);
    const PackedPlanes rp = packed_planes(t.plane0, t.st);
    // Local copies: the compiler knows that pixel stores leave them alone.
    const PackedCtx pc = ds.pc;
    const Sampler smp = ds.smp;
    int64_t lo[kBandRows], hi[kBandRows];
    const int rows = stop - y + 1;
    row_extents(w, rows, fb.width, lo, hi);
    for (int i = 0; i < std::min(rows, 2); ++i) prefetch_span(fb, y + i, lo[i], hi[i]);
    for (int i = 0; i < rows; ++i) {
        if (i + 2 < rows) prefetch_span(fb, y + i + 2, lo[i + 2], hi[i + 2]);
        if (lo[i] > hi[i]) continue;
        const int yi = y + i, x0 = static_cast<int>(lo[i]), x1 = static_cast<int>(hi[i]);
        PackedVals v = packed_start<Fog>(k, rp, static_cast<float>(yi), static_cast<float>(x0));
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
}  // namespace

// Index: blend x 8 + key x 4 + depth write x 2 + fog.
const std::array<RowsFn, 24> kPackedRows = packed_table(std::make_integer_sequence<int, 24>{});

}  // namespace plat::raster
