// What the compiled loops of raster_compiled.cpp (four pixels at a time,
// SSE2) and raster_compiled_avx2.cpp (eight at a time, AVX2) share: their
// constants, running values and the start of each row, so that both start
// every row from the same bits.
#pragma once
#include "platform/raster_internal.h"

namespace plat::raster {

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
    __m128i step_rb, step_ag;
};

// A group's values: floats as in SpanVals; [b r] x 4 and [g f] x 4, 16-bit
// fixed point: with fog its factor in the alpha lanes, else 255 there.
struct PackedVals {
    __m128 z, q, uq, vq;
    __m128i rb, ag;
};

template <bool Fog>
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
    const short sa = Fog ? sf : 0;
    k.step_ag = _mm_set_epi16(sa, sg, sa, sg, sa, sg, sa, sg);
    return k;
}

// The planes for the compiled paths: z, 1/w, u/w, v/w in one vector; b, g, r
// and the fog factor in another (the textured paths take alpha from the texel).
struct PackedPlanes {
    __m128 p_zquv, dy_zquv, dx_zquv;
    __m128 p_bgrf, dy_bgrf, dx_bgrf;
};

inline PackedPlanes packed_planes(const float plane0[9], const Setup& st) {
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
template <bool Fog>
VEL_ALWAYS_INLINE PackedVals packed_start(const PackedConsts& k, const PackedPlanes& r, float y, float x0) {
    const __m128 yv = _mm_set1_ps(y), xv = _mm_set1_ps(x0);
    PackedVals v;
    start_zquv(k, r.p_zquv, r.dy_zquv, r.dx_zquv, yv, xv, v);
    // Fixed point, rounded: half a unit is added before the truncating shift.
    const __m128 c = _mm_add_ps(
        _mm_mul_ps(_mm_add_ps(_mm_add_ps(r.p_bgrf, _mm_mul_ps(r.dy_bgrf, yv)), _mm_mul_ps(r.dx_bgrf, xv)),
                   _mm_set1_ps(128.0f)),
        _mm_set1_ps(64.0f));
    const __m128 crb = _mm_shuffle_ps(c, c, _MM_SHUFFLE(2, 0, 2, 0));
    v.rb = _mm_packs_epi32(_mm_cvtps_epi32(_mm_add_ps(crb, k.lane_rb01)), _mm_cvtps_epi32(_mm_add_ps(crb, k.lane_rb23)));
    const __m128i g = _mm_cvtps_epi32(_mm_add_ps(splat<1>(c), k.lane_g));
    if constexpr (Fog) {
        const __m128i cf = _mm_cvtps_epi32(_mm_add_ps(splat<3>(c), k.lane_f));
        v.ag = _mm_unpacklo_epi16(_mm_packs_epi32(g, g), _mm_packs_epi32(cf, cf));
    } else {
        v.ag = _mm_unpacklo_epi16(_mm_packs_epi32(g, g), _mm_set1_epi16(255 << 7));
    }
    return v;
}

// Asks for the depths and pixels of a row's span (lo > hi: none) ahead of
// its shading: the depth test waits for them, and a band's rows are often
// not even in the second-level cache.
VEL_ALWAYS_INLINE void prefetch_span(const Frame& fb, int y, int64_t lo, int64_t hi) {
    if (lo > hi) return;
    const size_t row = static_cast<size_t>(y) * static_cast<size_t>(fb.width);
    const char* z0 = reinterpret_cast<const char*>(fb.depth + row + lo);
    const char* z1 = reinterpret_cast<const char*>(fb.depth + row + hi);
    for (const char* p = z0; p < z1; p += 64) _mm_prefetch(p, _MM_HINT_T0);
    _mm_prefetch(z1, _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(fb.pixels + row + lo), _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(fb.pixels + row + hi), _MM_HINT_T0);
}

}  // namespace plat::raster
