// The general shading path: any render state, four pixels at a time.
#include "platform/raster_internal.h"

namespace plat::raster {

namespace {

// Factors are 0..255 in 16-bit lanes, ready for mul255. Alpha comes apart from src because src may
// be the blue and green half, which carries no alpha. A value without a case counts as One.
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

// The shortcuts give the same bits as the multiply: mul255 by 255 returns its input (200 x 255 =
// 51000, back to 200) and by 0 returns 0.
inline __m128i blend_term(Blend f, __m128i value, __m128i src, __m128i dst, __m128i alpha) {
    if (f == Blend::One) return value;
    if (f == Blend::Zero) return _mm_setzero_si128();
    return mul255(value, blend_factor(f, src, dst, alpha));
}

// Gives all ones in lanes that pass, z being the new depth and zb the stored one. With a NaN on
// either side every comparison here fails except NotEqual.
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
    // With Fast these are compile-time constants, so their branches fold away. Fog is not among
    // them and stays a run-time test.
    const bool ztest = Fast || c.ztest, zwrite = Fast || c.zwrite, blend = !Fast && c.blend;
    const bool rgb565 = Fast || c.rgb565;
    __m128 zv = at.z;
    // The bias goes in before the test, and the same biased zv is what the depth write stores.
    if (!Fast && c.zbias != 0.0f) zv = _mm_add_ps(zv, _mm_set1_ps(c.zbias));
    __m128 zb = _mm_setzero_ps();
    __m128 mask = cover;
    if (ztest) {
        zb = _mm_loadu_ps(zp);
        mask = _mm_and_ps(mask, Fast || c.zfunc == Cmp::GreaterEqual ? _mm_cmpge_ps(zv, zb) : depth_pass(c.zfunc, zv, zb));
    }
    // Leaving here spares the texture fetch and leaves both surfaces untouched.
    if (_mm_movemask_ps(mask) == 0) return;

    __m128i bg = at.bg;
    __m128i ra = at.ra;
    if constexpr (M != TexMode::None) {
        // u/w and 1/w are linear across the screen, u is not, hence the division per pixel: q =
        // 0.5 and uq = 0.25 give w = 2 and u = 0.5. Masked-out lanes are computed and fetched too;
        // texel_index wraps whatever coordinates they yield back into the texture.
        const __m128 w = _mm_div_ps(_mm_set1_ps(1.0f), at.q);
        const __m128 u = _mm_mul_ps(at.uq, w), v = _mm_mul_ps(at.vq, w);
        __m128i tbg, tra, keyed = _mm_setzero_si128();
        if constexpr (M == TexMode::Nearest) {
            fetch_nearest(s, u, v, tbg, tra, keyed);
        } else {
            fetch_bilinear(s, u, v, tbg, tra, keyed);
        }
        if (!Fast && s.keyed && c.key) {
            // A keyed lane leaves the mask, so it writes neither colour nor depth, even though it
            // passed the depth test.
            mask = _mm_andnot_ps(_mm_castsi128_ps(keyed), mask);
            if (_mm_movemask_ps(mask) == 0) return;
        }
        bg = mul255(tbg, bg);
        // Colour = texel x diffuse; alpha = the texel's.
        const __m128i alpha_hi = _mm_srli_si128(tra, 8);
        // The multiply also scales the alpha lanes, but that product is dropped: the low half
        // (red) is joined with the texel's alpha, shifted down beforehand.
        ra = _mm_unpacklo_epi64(mul255(tra, ra), alpha_hi);
    }
    if (c.fog && at.fog_on) {
        const __m128i ff = at.fog;
        const __m128i inv = _mm_sub_epi16(_mm_set1_epi16(255), ff);
        // The weights add up to 255, so the sum is at most 255 x 255 = 65025 and fits an unsigned
        // 16-bit lane, even with the 128 that div255 adds. Colour 200, fog colour 100, factor 51:
        // (10200 + 20400) / 255 = 120.
        bg = div255(_mm_add_epi16(_mm_mullo_epi16(bg, ff), _mm_mullo_epi16(c.fog_bg, inv)));
        // Alpha lanes: factor 255 and fog colour 0 keep the alpha as it is.
        const __m128i fa = _mm_unpacklo_epi64(ff, _mm_set1_epi16(255));
        const __m128i ia = _mm_unpacklo_epi64(inv, _mm_setzero_si128());
        ra = div255(_mm_add_epi16(_mm_mullo_epi16(ra, fa), _mm_mullo_epi16(c.fog_ra, ia)));
    }

    // Reads four pixels whatever the mask says, so cp needs room for four; shade_group and
    // shade_pixel pass a copy where the row or the pixel has less.
    const __m128i old = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(cp));
    if (blend) {
        // Destination channels, 8 bits by replication.
        const __m128i p = _mm_unpacklo_epi64(old, old);
        __m128i db, dg, dr;
        if (rgb565) {
            dr = _mm_srli_epi16(p, 11);
            // Replicating the top bits makes full intensity reach 255: 31 becomes 248 | 7 = 255,
            // and 16 becomes 128 | 4 = 132.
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
        // Destination alpha counts as 0, since no alpha is read from the surface.
        const __m128i dra = _mm_unpacklo_epi64(dr, _mm_setzero_si128());
        // Copies the four alphas into both halves, so each channel meets its own pixel's alpha. It
        // is taken before ra is overwritten below, and after fog.
        const __m128i alpha = _mm_unpackhi_epi64(ra, ra);
        const __m128i c255 = _mm_set1_epi16(255);
        // Two terms can reach 510, hence the clamp to 255. Source 200 with alpha 128 over
        // destination 100, SrcAlpha and InvSrcAlpha: 100 + 50 = 150.
        bg = _mm_min_epi16(_mm_adds_epu16(blend_term(c.src, bg, bg, dbg, alpha), blend_term(c.dst, dbg, bg, dbg, alpha)), c255);
        ra = _mm_min_epi16(_mm_adds_epu16(blend_term(c.src, ra, ra, dra, alpha), blend_term(c.dst, dra, ra, dra, alpha)), c255);
    }
    // The low four lanes now hold one channel each. The upper lanes hold leftovers of other
    // channels, which the 8-byte store leaves out.
    const __m128i b = bg, g = _mm_srli_si128(bg, 8), r = ra;
    __m128i px;
    if (rgb565) {
        px = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(_mm_srli_epi16(r, 3), 11), _mm_slli_epi16(_mm_srli_epi16(g, 2), 5)),
                          _mm_srli_epi16(b, 3));
    } else {
        // Bit 15 is left 0 in this format.
        px = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(_mm_srli_epi16(r, 3), 10), _mm_slli_epi16(_mm_srli_epi16(g, 3), 5)),
                          _mm_srli_epi16(b, 3));
    }
    // Signed saturation keeps the masks intact: -1 stays all ones in 16 bits and 0 stays 0.
    const __m128i m16 = _mm_packs_epi32(_mm_castps_si128(mask), _mm_castps_si128(mask));
    const __m128i out = _mm_or_si128(_mm_and_si128(m16, px), _mm_andnot_si128(m16, old));
    // All four pixels are stored, the masked-out ones with the value just read.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(cp), out);
    // Depth is written just when the test is on too: zb holds the stored depths in that case
    // alone, and the masked-out lanes are put back from it.
    if (ztest && zwrite) _mm_storeu_ps(zp, _mm_or_ps(_mm_and_ps(mask, zv), _mm_andnot_ps(mask, zb)));
}

// Values at the start x0 of a row, from the attributes at (x0, y).
// The planes of a triangle as vectors: z, 1/w, u/w, v/w in one, the four
// diffuse channels in another, the fog factor in a third (lane 0).
struct RowPlanes {
    // p_ is the value at pixel (0, 0), dy_ the change per row, dx_ the change per pixel.
    __m128 p_zquv, dy_zquv, dx_zquv;
    __m128 p_bgra, dy_bgra, dx_bgra;
    __m128 p_f, dy_f, dx_f;
};

RowPlanes row_planes(const float plane0[9], const Setup& st) {
    RowPlanes r;
    // _mm_set_ps takes the highest lane first, so the arguments are reversed to put a in lane 0.
    // start_zquv and the splats in span_start rely on this lane order.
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

// Values at the start x0 of row y: value = plane0 + dy y + dx x0.
VEL_ALWAYS_INLINE SpanVals span_start(const SpanConsts& k, const RowPlanes& r, float y, float x0) {
    // Each row is evaluated afresh from the planes, so rounding errors do not pile up from row to
    // row.
    const __m128 yv = _mm_set1_ps(y), xv = _mm_set1_ps(x0);
    SpanVals v;
    start_zquv(k, r.p_zquv, r.dy_zquv, r.dx_zquv, yv, xv, v);
    // Fixed point, rounded: half a unit is added before the truncating shift.
    const __m128 s128 = _mm_set1_ps(128.0f), h64 = _mm_set1_ps(64.0f);
    // With 7 fraction bits 128 is one and 64 is a half: 100.5 becomes 12864 + 64 = 12928, and
    // 12928 >> 7 = 101.
    const __m128 c = _mm_add_ps(
        _mm_mul_ps(_mm_add_ps(_mm_add_ps(r.p_bgra, _mm_mul_ps(r.dy_bgra, yv)), _mm_mul_ps(r.dx_bgra, xv)), s128), h64);
    const __m128 f = _mm_add_ps(
        _mm_mul_ps(_mm_add_ps(_mm_add_ps(r.p_f, _mm_mul_ps(r.dy_f, yv)), _mm_mul_ps(r.dx_f, xv)), s128), h64);
    const __m128i cb = _mm_cvtps_epi32(_mm_add_ps(splat<0>(c), k.lane_c[0]));
    const __m128i cg = _mm_cvtps_epi32(_mm_add_ps(splat<1>(c), k.lane_c[1]));
    const __m128i cr = _mm_cvtps_epi32(_mm_add_ps(splat<2>(c), k.lane_c[2]));
    const __m128i ca = _mm_cvtps_epi32(_mm_add_ps(splat<3>(c), k.lane_c[3]));
    const __m128i cf = _mm_cvtps_epi32(_mm_add_ps(splat<0>(f), k.lane_c[4]));
    // The pack saturates at 32767, which fixed_value turns into 255; negative values become 0
    // there. A channel that overshoots its range at a span's end is thus clamped instead of
    // wrapping.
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
        // The group's values are copied out before v moves on, so v always stands at the next
        // group.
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
        // The saturating add holds a channel at the top instead of wrapping it to a negative
        // value, which would show as 0.
        v.bg = _mm_adds_epi16(v.bg, k.step_bg);
        v.ra = _mm_adds_epi16(v.ra, k.step_ra);
        v.f = _mm_adds_epi16(v.f, k.step_f);
        // Lane i is covered while i < x1 - x + 1: with x = 8 and x1 = 9, lanes 0 and 1 are drawn.
        const __m128 cover = _mm_castsi128_ps(_mm_cmpgt_epi32(_mm_set1_epi32(x1 - x + 1), lane_i));
        shade_group(crow + x, zrow + x, width - x,
                    [&](uint16_t* cp, float* zp) VEL_ALWAYS_INLINE_LAMBDA { shade4<M, Fast>(cp, zp, cover, at, c, s); });
    }
}

// Rasterizes the rows of t up to row ylast.
template <TexMode M>
void draw_rows_mode(const TriRec& t, Walk* w, int y, const DrawState& ds, const Frame& fb, int stop) {
    const Ctx& c = ds.c;
    const SpanConsts k = span_consts(t.st);
    const RowPlanes rp = row_planes(t.plane0, t.st);
    for (; y <= stop; ++y) {
        // Edge by edge, the plain way: the reference for row_extents, which
        // the compiled loops take.
        int64_t lo = 0, hi = fb.width - 1;
        bool row = true;
        for (int ei = 0; ei < 3; ++ei) {
            const Walk& e = w[ei];
            if (e.kind == 0) {
                // A horizontal edge does not bound x; the sign of n takes or rejects the whole
                // row.
                row = row && e.n >= 0;
            } else if (e.kind == 1) {
                hi = std::min(hi, e.q);
            } else {
                // The walk holds the negated bound, so negating its floor rounds up: for a left
                // edge at 2.25, q = floor(-2.25) = -3 and the first pixel is 3.
                lo = std::max(lo, -e.q);
            }
        }
        if (row && lo <= hi) {
            // The bounds are narrowed to int after clipping to 0..width - 1, as the unclipped
            // walks may lie far outside.
            const int yi = y, x0 = static_cast<int>(lo), x1 = static_cast<int>(hi);
            const float yf = static_cast<float>(yi), xf = static_cast<float>(x0);
            SpanVals v = span_start(k, rp, yf, xf);
            uint16_t* crow = fb.pixels + static_cast<size_t>(yi) * fb.width;
            float* zrow = fb.depth + static_cast<size_t>(yi) * fb.width;
            // Past this test c.tex is not null: draw_rows_general sends draws without a texture to
            // TexMode::None.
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
                    // Judged at the middle of the run: pixels 16..23 give x = 19.5.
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
        // The walks move on for empty rows as well, otherwise the edges would lag behind y. On
        // return w stands at row stop + 1.
        for (int ei = 0; ei < 3; ++ei) w[ei].next();
    }
}

}  // namespace

// The mode is chosen once for all the rows, so the pixel loops carry no test for it. The missing
// texture is checked first and overrides ds.mode.
void draw_rows_general(const TriRec& t, Walk* w, int y, const DrawState& ds, const Frame& fb, int stop) {
    if (!ds.c.tex) {
        draw_rows_mode<TexMode::None>(t, w, y, ds, fb, stop);
    } else if (ds.mode == TexMode::Nearest) {
        draw_rows_mode<TexMode::Nearest>(t, w, y, ds, fb, stop);
    } else {
        draw_rows_mode<TexMode::Bilinear>(t, w, y, ds, fb, stop);
    }
}

void shade_pixel(uint16_t* cp, float* zp, const Attr4& at, const Ctx& c, const Sampler& s, TexMode mode) {
    // shade4 loads and stores four pixels and depths, so it works on a copy here and the
    // neighbours of cp and zp are not touched.
    alignas(16) uint16_t ct[4] = {*cp, 0, 0, 0};
    alignas(16) float zt[4] = {*zp, 0, 0, 0};
    // The last argument is lane 0, the one lane that is drawn.
    const __m128 cover = _mm_castsi128_ps(_mm_set_epi32(0, 0, 0, -1));
    if (mode == TexMode::None) {
        shade4<TexMode::None>(ct, zt, cover, at, c, s);
    } else if (mode == TexMode::Nearest) {
        shade4<TexMode::Nearest>(ct, zt, cover, at, c, s);
    } else {
        shade4<TexMode::Bilinear>(ct, zt, cover, at, c, s);
    }
    *cp = ct[0];
    *zp = zt[0];
}

}  // namespace plat::raster
