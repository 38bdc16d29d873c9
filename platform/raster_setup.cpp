// The device's render states and the set-up of triangles: snapped corners,
// culling, edge walks and attribute planes, kept until their bands are drawn.
#include "platform/raster_internal.h"

namespace plat {

namespace raster {

// Texture coordinates are multiplied by 1/w because only u/w, v/w and 1/w run linearly across the
// screen; the sampler divides again per pixel. Colours and fog are left as they are and so
// interpolate without perspective. A diffuse of 0x80FF4020 gives B 32, G 64, R 255, A 128.
void vertex_attrs(const TLVertex& v, float out[9], const UvScale& k) {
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
    // Same layout as a pixel group's channels: b in the low four lanes and g in the high four,
    // then r with zeros in the alpha lanes.
    c.fog_bg = _mm_set_epi16(fg, fg, fg, fg, fb, fb, fb, fb);
    c.fog_ra = _mm_set_epi16(0, 0, 0, 0, fr, fr, fr, fr);
    c.tex = tex;
    c.mag = static_cast<Filter>(st(RS::TextureMag));
    c.min = static_cast<Filter>(st(RS::TextureMin));
    auto mip = [](Filter f) { return f == Filter::MipLinear || f == Filter::MipNearest; };
    auto linear = [](Filter f) { return f == Filter::Linear || f == Filter::MipLinear; };
    // True when the filter or level can change along a span. If it is false, level 0 and one
    // filter hold for the whole draw, which is what lets record_state ask for prescaled
    // coordinates.
    c.dynamic_filter = c.tex && ((mip(c.min) && c.tex->levels() > 1) || linear(c.mag) != linear(c.min));
    return c;
}

namespace {

// A triangle has two edges bounding its rows on the right and one on the
// left (Up = 2), or the other way round (Up = 1); with a horizontal edge
// (Flat), one of each and the horizontal one. The walks of each kind side by
// side in registers: their carries are independent.
template <int Up, bool Flat>
void row_extents_of(const Walk* up, const Walk* low, const Walk* flat, int rows, int width, int64_t* lo, int64_t* hi) {
    Walk u0 = up[0], u1 = Up == 2 ? up[1] : up[0];
    Walk l0 = low[0], l1 = Up == 1 && !Flat ? low[1] : low[0];
    int64_t n = Flat ? flat->n : 0;
    const int64_t step = Flat ? flat->step : 0;
    for (int i = 0; i < rows; ++i) {
        // Left edges keep their bound negated, so rounding down in the walk becomes rounding up
        // for the first pixel. Starting from 0 and width - 1 clips the row to the surface.
        int64_t h = std::min<int64_t>(width - 1, u0.q), l = std::max<int64_t>(0, -l0.q);
        if constexpr (Up == 2) h = std::min(h, u1.q);
        if constexpr (Up == 1 && !Flat) l = std::max(l, -l1.q);
        // A horizontal edge bounds no x; it accepts or refuses the whole row. The huge start puts
        // lo above hi, which marks the row empty.
        if constexpr (Flat) l = n < 0 ? INT64_MAX : l;
        lo[i] = l;
        hi[i] = h;
        u0.next_sloped();
        l0.next_sloped();
        if constexpr (Up == 2) u1.next_sloped();
        if constexpr (Up == 1 && !Flat) l1.next_sloped();
        if constexpr (Flat) n += step;
    }
}

}  // namespace

// Sorts the three walks by kind and picks the matching loop. It needs at least one walk of kind 1
// and one of kind 2, which a triangle with non-zero area has; without them up[0] or low[0] would
// be read unset.
void row_extents(const Walk* w, int rows, int width, int64_t* lo, int64_t* hi) {
    const Walk* up[3];
    const Walk* low[3];
    const Walk* flat = nullptr;
    int nu = 0, nl = 0;
    for (int e = 0; e < 3; ++e) {
        if (w[e].kind == 1) {
            up[nu++] = &w[e];
        } else if (w[e].kind == 2) {
            low[nl++] = &w[e];
        } else {
            flat = &w[e];
        }
    }
    Walk u[2] = {*up[0], nu > 1 ? *up[1] : *up[0]};
    Walk l[2] = {*low[0], nl > 1 ? *low[1] : *low[0]};
    if (flat) {
        row_extents_of<1, true>(u, l, flat, rows, width, lo, hi);
    } else if (nu == 2) {
        row_extents_of<2, false>(u, l, nullptr, rows, width, lo, hi);
    } else {
        row_extents_of<1, false>(u, l, nullptr, rows, width, lo, hi);
    }
}

}  // namespace raster

using namespace raster;

// Flushing first keeps the waiting triangles on the loops chosen when they were recorded.
void RasterDevice::set_compiled_paths(bool on) {
    flush();
    compiled_ = on;
}

void RasterDevice::set_wide_loops(bool on) {
    flush();
    wide_ = on;
}

bool RasterDevice::has_avx2() { return cpu_has_avx2(); }

// A null target gives a size of 0 and an empty depth buffer, and draw then refuses to work. The
// sizes must be initialised before depth_, which is computed from them.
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

// The comparison leaves a texture alone if another device has taken it over in the meantime.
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
    // Only a real change marks the state dirty, so repeating a value lets later triangles share
    // the last DrawState.
    if (states_[i] != value) state_dirty_ = true;
    states_[i] = value;
    return true;
}

// An invalid texture counts as none and the call still succeeds. The pointer is kept without
// ownership.
bool RasterDevice::set_texture(Texture* texture) {
    Texture* t = texture && texture->valid() ? texture : nullptr;
    if (t != texture_) state_dirty_ = true;
    texture_ = t;
    return true;
}

bool RasterDevice::clear_depth() {
    // Waiting triangles must still be tested against the old depths, so they go before the clear
    // is noted.
    flush();
    impl_->clear_pending = true;  // done by the next flush, band by band
    return true;
}

std::unique_ptr<Texture> RasterDevice::create_texture(int width, int height, TexFormat format, int levels) {
    auto t = std::make_unique<Texture>(width, height, format, levels);
    if (!t->valid()) return nullptr;
    return t;
}

// Vertices left over after the last full triangle are ignored: a count of 7 draws two. Any type
// other than TriangleList is drawn as a connected strip of lines. The queue is measured once per
// call, so a long list can pass kMaxPending.
bool RasterDevice::draw(Primitive type, const TLVertex* v, int count, bool) {
    if (!in_scene_ || !v || count < 0 || !target_) return false;
    if (type == Primitive::TriangleList) {
        for (int i = 0; i + 2 < count; i += 3) draw_triangle(v[i], v[i + 1], v[i + 2]);
        if (impl_->tris.size() >= kMaxPending) flush();
    } else {
        // Lines are drawn at once, so earlier triangles and a pending depth clear have to be
        // finished before them.
        flush();
        for (int i = 0; i + 1 < count; ++i) draw_line(v[i], v[i + 1]);
    }
    return true;
}

// Freezes the current states into a DrawState that later triangles refer to by index.
// draw_triangle calls it only when something changed and a triangle has survived culling.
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
            // A texture remembers a single waiting device, so the previous one must finish its
            // draws before this one takes the place.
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
        // Bit 0 stays free for fog, which draw_triangle decides per triangle. SRCALPHA /
        // INVSRCALPHA with a colour key and depth writes gives 8 + 4 + 2 = 14, or 15 with fog.
        if (b >= 0) ds.packed = b * 8 + (ds.smp.keyed ? 4 : 0) + (c.zwrite ? 2 : 0);
        ds.wide = wide_loops();
        const uint32_t fc = states_[static_cast<int>(RS::FogColor)];
        // Two channels to a 32-bit lane, as in PackedVals: a fog colour of 0xFF8040 becomes
        // 0x00FF0040 here and 0x80 in fog_ag.
        ds.pc.fog_rb = _mm_set1_epi32(static_cast<int>((fc & 0xFF) | (((fc >> 16) & 0xFF) << 16)));
        ds.pc.fog_ag = _mm_set1_epi32(static_cast<int>((fc >> 8) & 0xFF));
        ds.pc.wmask = _mm_set1_epi32(ds.smp.wmask);
        ds.pc.hmask = _mm_set1_epi32(ds.smp.hmask);
        ds.pc.wshift = _mm_cvtsi32_si128(ds.smp.wshift);
    }
    impl_->states.push_back(ds);
    state_dirty_ = false;
}

// Snaps, culls and clips the triangle, then queues its edge walks and planes; no pixel is written
// here. Every early return comes before the queue is touched, so tris and rows stay in step.
void RasterDevice::draw_triangle(const TLVertex& a, const TLVertex& b0, const TLVertex& c0) {
    if (!finite_xy(a) || !finite_xy(b0) || !finite_xy(c0) || width_ <= 0 || height_ <= 0) return;
    // floor(f x 256 + 0.5) without a library call: |f| <= kGuard keeps the
    // value well inside the exact range of doubles and of int64.
    auto snap = [](float f) {
        const double d = static_cast<double>(f) * 256.0 + 0.5;
        const int64_t t = static_cast<int64_t>(d);
        // The cast cuts towards zero, so negative values need a correction: -76.3 becomes -76 and
        // then -77.
        return t - (static_cast<double>(t) > d ? 1 : 0);
    };
    const TLVertex* v[3] = {&a, &b0, &c0};
    int64_t X[3], Y[3];
    for (int i = 0; i < 3; ++i) {
        X[i] = snap(v[i]->x);
        Y[i] = snap(v[i]->y);
    }
    // Twice the area, in units of 1/65536 pixel. With y pointing down, a positive value means
    // clockwise on the screen.
    int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
    if (area == 0) return;
    const Cull cull = static_cast<Cull>(states_[static_cast<int>(RS::CullMode)]);
    if ((cull == Cull::CW && area > 0) || (cull == Cull::CCW && area < 0)) return;
    // Swapping two corners makes every triangle clockwise, so the edge rules below need only one
    // case. The vertices move along with the snapped positions to keep their attributes.
    if (area < 0) {
        std::swap(v[1], v[2]);
        std::swap(X[1], X[2]);
        std::swap(Y[1], Y[2]);
        area = -area;
    }
    int64_t ymin = std::min({Y[0], Y[1], Y[2]}), ymax = std::max({Y[0], Y[1], Y[2]});
    // First row rounded up, last row rounded down: a triangle from y = 300 to 600 (1.17 to 2.34
    // pixels) covers row 2 alone.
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
    // A fog factor of 255 at all corners stays 255 in between, so the packed loop without fog can
    // serve.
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
        // Pixels exactly on a left or top edge belong to the triangle; on other edges the 1 taken
        // off k leaves them out. Triangles sharing an edge therefore do not draw a pixel twice.
        const bool top_left = dy < 0 || (dy == 0 && dx > 0);
        const int64_t k = dx * ((ystart << kSubBits) - Y[i]) + dy * X[i] - (top_left ? 0 : 1);
        t.w[e].kind = dy == 0 ? 0 : dy > 0 ? 1 : 2;
        // The walk divides k by the edge's height times 256. For a vertical edge at x = 10 that is
        // 4 pixels high, a right edge gives (1024 * 2560 - 1) / 262144, rounded down to 9, and a
        // left edge gives -10, negated to 10: the neighbours meet without gap or overlap.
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
        // Bilinear coordinates count 1/256 of a texel. The point 10.5, a texel's centre, becomes
        // 2688 - 128.5 + 1/64 and rounds to 2560: texel 10 with no fraction.
        uvs.su = ds.smp.fw * (bilinear ? 256.0f : 1.0f);
        uvs.sv = ds.smp.fh * (bilinear ? 256.0f : 1.0f);
        uvs.ou = uvs.ov = (bilinear ? -128.5f : -0.5f) + 0.015625f;
    }
    for (int i = 0; i < 3; ++i) vertex_attrs(*v[i], at[i], uvs);
    // The planes use the snapped corners, not the original ones, so that attributes agree with the
    // edges.
    const double fx[3] = {X[0] / 256.0, X[1] / 256.0, X[2] / 256.0};
    const double fy[3] = {Y[0] / 256.0, Y[1] / 256.0, Y[2] / 256.0};
    const double dx1 = fx[1] - fx[0], dy1 = fy[1] - fy[0], dx2 = fx[2] - fx[0], dy2 = fy[2] - fy[0];
    const double inv = 1.0 / (static_cast<double>(area) / 65536.0);
    st.x0 = fx[0];
    st.y0 = fy[0];
    for (int k = 0; k < 9; ++k) {
        const double d1 = static_cast<double>(at[1][k]) - at[0][k], d2 = static_cast<double>(at[2][k]) - at[0][k];
        // Solves the two corner differences for the slopes; inv exists because a zero area has
        // already returned.
        st.p[k].dx = static_cast<float>((d1 * dy2 - d2 * dy1) * inv);
        st.p[k].dy = static_cast<float>((d2 * dx1 - d1 * dx2) * inv);
        st.p[k].a0 = at[0][k];
        // The plane's value at pixel (0, 0), so that packed_start can add dy * y and dx * x
        // directly. A value of 100 at (10, 20) with slopes 2 and 1 gives 100 - 20 - 20 = 60.
        t.plane0[k] = static_cast<float>(st.p[k].a0 - static_cast<double>(st.p[k].dx) * st.x0 -
                                         static_cast<double>(st.p[k].dy) * st.y0);
    }
}


}  // namespace plat
