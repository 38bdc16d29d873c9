// Lines: one pixel per step along the major axis, the last pixel left out,
// each shaded by the general path.
#include "platform/raster_internal.h"

namespace plat {

using namespace raster;

namespace {

// Limits four values to 0..255, then rounds them to integers, so the 16-bit packs in draw_line
// cannot saturate. The operand order matters: a NaN comes out of the minimum as 255.
inline __m128i to_channel(__m128 x) {
    return _mm_cvtps_epi32(_mm_max_ps(_mm_min_ps(x, _mm_set1_ps(255.0f)), _mm_setzero_ps()));
}

}  // namespace

// Writes surface and depth at once, past the triangle queue, so draw flushes the waiting triangles
// first.
void RasterDevice::draw_line(const TLVertex& a, const TLVertex& b) {
    if (!finite_xy(a) || !finite_xy(b) || width_ <= 0 || height_ <= 0) return;
    const float dx = b.x - a.x, dy = b.y - a.y;
    // A line from (10, 5) to (14, 7) takes 4 steps and gives x = 10 to 13 with y = 5, 6, 6, 7.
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
    // Narrows t0..t1 to where one coordinate lies within its limits. A line parallel to them and
    // outside gets t1 = -1, below any t0, so the draw ends early.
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
    // Floor and ceil widen the range against rounding, and the cap at steps - 1 leaves out the end
    // point.
    const int i0 = std::max(0, static_cast<int>(std::floor(t0 * steps))), i1 = std::min(steps - 1, static_cast<int>(std::ceil(t1 * steps)));
    uint16_t* pixels = target_->pixels();
    for (int i = i0; i <= i1; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        const int x = static_cast<int>(std::floor(a.x + dx * t + 0.5f));
        const int y = static_cast<int>(std::floor(a.y + dy * t + 0.5f));
        // The margin still lets through points just off the surface, so each is tested before it
        // becomes an index.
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
        const size_t at_px = static_cast<size_t>(y) * width_ + x;
        shade_pixel(pixels + at_px, depth_.data() + at_px, at, c, smp, mode);
    }
}

}  // namespace plat
