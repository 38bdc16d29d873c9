// The sampler's set-up: the texture level a draw reads, and the level and
// filter chosen per run of pixels (the fetches themselves are inline, in
// raster_internal.h).
#include "platform/raster_internal.h"

namespace plat::raster {

// Borrows the level's arrays, so the level must outlive the sampler and keep its storage. The
// masks are useful only where pow2 is set: a width of 64 gives the mask 63.
Sampler make_sampler(const Texture::Level& l, bool key) {
    Sampler s;
    const bool k = key && !l.pad_keyed.empty();
    s.argb = k ? l.pad_key.data() : l.pad.data();
    s.keyed = k ? l.pad_keyed.data() : nullptr;
    s.w = l.width;
    s.h = l.height;
    // Stored rows are one texel longer than the level is wide.
    s.stride = l.width + 1;
    s.pow2 = l.wshift >= 0 && l.hshift >= 0;
    s.wmask = l.width - 1;
    s.hmask = l.height - 1;
    s.wshift = l.wshift;
    s.fw = static_cast<float>(l.width);
    s.fh = static_cast<float>(l.height);
    return s;
}

void choose_level(const Ctx& c, const Setup& st, float x, float y, int& level, TexMode& mode) {
    const Texture& t = *c.tex;
    auto at = [&](int i) {
        return st.p[i].a0 + st.p[i].dy * static_cast<float>(y - st.y0) + st.p[i].dx * static_cast<float>(x - st.x0);
    };
    const float q = at(PQ), uq = at(PU), vq = at(PV);
    const float w = 1.0f / q;
    const float u = uq * w, v = vq * w;
    const float fw = static_cast<float>(t.width(0)), fh = static_cast<float>(t.height(0));
    // Quotient rule: u is uq / q, so its slope is (uq' - u q') / q, here scaled to texels per
    // pixel.
    const float dudx = (st.p[PU].dx - u * st.p[PQ].dx) * w * fw, dvdx = (st.p[PV].dx - v * st.p[PQ].dx) * w * fh;
    const float dudy = (st.p[PU].dy - u * st.p[PQ].dy) * w * fw, dvdy = (st.p[PV].dy - v * st.p[PQ].dy) * w * fh;
    const float rho2 = std::max(dudx * dudx + dvdx * dvdx, dudy * dudy + dvdy * dvdy);
    Filter f;
    level = 0;
    // Written as a negation so that a NaN takes the magnification filter and level 0, not the
    // logarithm.
    if (!(rho2 > 1.0f)) {
        f = c.mag;
    } else {
        f = c.min;
        // A rho2 of 16 has the log 4, halved to 2: level 2. MipLinear also reads this one level,
        // with bilinear filtering inside it.
        if ((f == Filter::MipLinear || f == Filter::MipNearest) && t.levels() > 1) {
            // Nearest level: log2(rho) rounded, from log2(rho^2) / 2.
            const int lv = static_cast<int>(std::floor(0.5f * std::log2(rho2) + 0.5f));
            level = std::clamp(lv, 0, t.levels() - 1);
        }
    }
    mode = (f == Filter::Nearest || f == Filter::MipNearest) ? TexMode::Nearest : TexMode::Bilinear;
}


}  // namespace plat::raster
