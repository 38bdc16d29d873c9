#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/device3d.h"
#include "tests/golden.h"

using namespace plat;

namespace {

TLVertex V(float x, float y, float z = 0.5f, uint32_t diffuse = 0xFFFFFFFF, uint32_t fog = 255, float u = 0,
           float v = 0, float rhw = 1.0f) {
    return TLVertex{x, y, z, rhw, diffuse, fog << 24, u, v};
}

// A device with the states the renderer sets at creation.
struct Bench {
    Surface s;
    RasterDevice d;
    explicit Bench(int w = 32, int h = 32, PixelFormat f = PixelFormat::RGB565) : s(w, h, f), d(&s) {
        d.clear_depth();
        d.set(RS::ZEnable, 1);
        d.set(RS::ZFunc, Cmp::GreaterEqual);
        d.set(RS::CullMode, Cull::None);
        d.set(RS::SrcBlend, Blend::SrcAlpha);
        d.set(RS::DestBlend, Blend::One);
        EXPECT_TRUE(d.begin_scene());
    }
    void tri(const TLVertex& a, const TLVertex& b, const TLVertex& c) {
        const TLVertex v[3] = {a, b, c};
        EXPECT_TRUE(d.draw(Primitive::TriangleList, v, 3, true));
    }
    void quad(const TLVertex& a, const TLVertex& b, const TLVertex& c, const TLVertex& e) {
        tri(a, b, c);
        tri(a, c, e);
    }
    // Additive counting: each draw adds 1 to the blue channel of every pixel it covers.
    void counting() {
        d.set(RS::ZEnable, 0);
        d.set(RS::AlphaBlendEnable, 1);
        d.set(RS::SrcBlend, Blend::One);
        d.set(RS::DestBlend, Blend::One);
    }
    // The picture so far (the device draws in bulk).
    Surface& img() {
        d.flush();
        return s;
    }
    int count(int x, int y) { return img().row(y)[x] & 0x1F; }
};

constexpr uint32_t kCount = 0xFF000008;  // blue 8: one step of a 5-bit channel

// A ground plane receding from z = 1 to z = 5, seen from above it, with u, v
// from 0 to uv_max: a true perspective projection.
void ground(Bench& b, float uv_max, uint32_t near_colour = ~0u, uint32_t far_colour = ~0u) {
    auto P = [&](float x, float z, float u, float v, uint32_t c) {
        return V(24.0f + 24.0f * x / z, 4.0f + 24.0f / z, 0.5f / z, c, 255, u, v, 1.0f / z);
    };
    b.quad(P(-1, 5, 0, 0, far_colour), P(1, 5, uv_max, 0, far_colour), P(1, 1, uv_max, uv_max, near_colour),
           P(-1, 1, 0, uv_max, near_colour));
}

std::unique_ptr<Texture> checker(RasterDevice& d, int w, int h, TexFormat f, uint16_t a, uint16_t b, int cell = 1,
                                 int levels = 1) {
    auto t = d.create_texture(w, h, f, levels);
    for (int l = 0; l < t->levels(); ++l) {
        uint16_t* p = t->lock(l);
        for (int y = 0; y < t->height(l); ++y)
            for (int x = 0; x < t->width(l); ++x) p[y * t->width(l) + x] = ((x / cell + y / cell) & 1) ? a : b;
        t->unlock(l);
    }
    return t;
}

}  // namespace

TEST(RasterDevice, DrawOutsideASceneFailsAndDrawsNothing) {
    Surface s(8, 8);
    s.fill(0x1234);
    RasterDevice d(&s);
    const TLVertex v[3] = {V(0, 0), V(8, 0), V(0, 8)};
    EXPECT_FALSE(d.draw(Primitive::TriangleList, v, 3, true));
    EXPECT_FALSE(d.end_scene());
    EXPECT_TRUE(d.begin_scene());
    EXPECT_FALSE(d.begin_scene());
    EXPECT_TRUE(d.end_scene());
    EXPECT_FALSE(d.draw(Primitive::LineStrip, v, 3, true));
    for (int i = 0; i < 64; ++i) ASSERT_EQ(s.pixels()[i], 0x1234);
}

TEST(RasterDevice, SharedEdgesDrawEveryPixelOnce) {
    struct Case {
        const char* name;
        std::vector<TLVertex> tris;
    };
    std::vector<Case> cases;
    // Two triangles of a quad with fractional corners.
    cases.push_back({"quad", {V(2.3f, 1.6f), V(28.7f, 3.2f), V(26.1f, 29.4f), V(2.3f, 1.6f), V(26.1f, 29.4f), V(4.5f, 27.9f)}});
    // An axis-aligned quad on pixel centres: edges exactly through samples.
    cases.push_back({"grid", {V(4, 4), V(20, 4), V(20, 20), V(4, 4), V(20, 20), V(4, 20)}});
    // A fan of 12 triangles around a centre on a pixel centre, and one off it.
    for (float cx : {16.0f, 15.37f}) {
        Case fan{cx == 16.0f ? "fan" : "fan_off", {}};
        const float cy = 15.5f;
        for (int i = 0; i < 12; ++i) {
            const float a0 = static_cast<float>(i) * 0.5235988f, a1 = static_cast<float>(i + 1) * 0.5235988f;
            fan.tris.push_back(V(cx, cy));
            fan.tris.push_back(V(cx + 13.0f * std::cos(a0), cy + 13.0f * std::sin(a0)));
            fan.tris.push_back(V(cx + 13.0f * std::cos(a1), cy + 13.0f * std::sin(a1)));
        }
        cases.push_back(fan);
    }
    for (const auto& c : cases) {
        Bench b;
        b.counting();
        std::vector<TLVertex> t = c.tris;
        for (auto& v : t) v.diffuse = kCount;
        EXPECT_TRUE(b.d.draw(Primitive::TriangleList, t.data(), static_cast<int>(t.size()), true));
        int drawn = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                ASSERT_LE(b.count(x, y), 1) << c.name << " at " << x << "," << y;
                drawn += b.count(x, y);
            }
        EXPECT_GT(drawn, 200) << c.name;
        EXPECT_TRUE(test::matches_golden(std::string("raster/fill_") + c.name, b.img()));
    }
    // The grid quad covers exactly the sample points 4..19 (top and left
    // edges in, right and bottom out).
    Bench b;
    b.counting();
    b.quad(V(4, 4, .5f, kCount), V(20, 4, .5f, kCount), V(20, 20, .5f, kCount), V(4, 20, .5f, kCount));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) ASSERT_EQ(b.count(x, y), (x >= 4 && x < 20 && y >= 4 && y < 20) ? 1 : 0) << x << "," << y;
}

TEST(RasterDevice, DepthOrderDoesNotDependOnDrawOrder) {
    // Two triangles that pierce each other, and depths above 1.0 (very near).
    const TLVertex a[3] = {V(2, 2, 0.2f, 0xFFFF0000), V(30, 4, 3.0f, 0xFFFF0000), V(6, 30, 0.2f, 0xFFFF0000)};
    const TLVertex b[3] = {V(30, 2, 0.4f, 0xFF00FF00), V(28, 30, 2.0f, 0xFF00FF00), V(2, 18, 20.0f, 0xFF00FF00)};
    Bench ab, ba;
    ab.tri(a[0], a[1], a[2]);
    ab.tri(b[0], b[1], b[2]);
    ba.tri(b[0], b[1], b[2]);
    ba.tri(a[0], a[1], a[2]);
    int red = 0, green = 0;
    for (int i = 0; i < 32 * 32; ++i) {
        ASSERT_EQ(ab.img().pixels()[i], ba.img().pixels()[i]) << i;
        red += ab.img().pixels()[i] == 0xF800;
        green += ab.img().pixels()[i] == 0x07E0;
    }
    EXPECT_GT(red, 20);
    EXPECT_GT(green, 20);
    EXPECT_TRUE(test::matches_golden("raster/depth_order", ab.img()));
    // The nearest value wins: 20.0 beats 3.0 where both cover.
    EXPECT_EQ(ab.img().row(18)[3], 0x07E0);
}

TEST(RasterDevice, PerspectiveCorrectTexture) {
    Bench b(64, 16);
    // Left half of the texture red, right half green.
    auto t = b.d.create_texture(2, 1, TexFormat::RGB565, 1);
    t->lock()[0] = 0xF800;
    t->lock()[1] = 0x07E0;
    t->unlock();
    b.d.set_texture(t.get());
    // Receding to the right: 1/w falls from 1 to 0.25, so u = 0.5 lies at
    // 80 % of the width, not in the middle.
    b.quad(V(0, 0, .5f, ~0u, 255, 0, 0, 1.0f), V(64, 0, .5f, ~0u, 255, 1, 0, 0.25f), V(64, 16, .5f, ~0u, 255, 1, 1, 0.25f),
           V(0, 16, .5f, ~0u, 255, 0, 1, 1.0f));
    for (int y = 0; y < 16; ++y) {
        EXPECT_EQ(b.img().row(y)[49], 0xF800) << y;
        EXPECT_EQ(b.img().row(y)[53], 0x07E0) << y;
    }
    // A receding checkerboard, nearest and bilinear.
    for (Filter f : {Filter::Nearest, Filter::Linear}) {
        Bench c(48, 32);
        auto ck = checker(c.d, 8, 8, TexFormat::RGB565, 0xFFFF, 0x001F);
        c.d.set_texture(ck.get());
        c.d.set(RS::TextureMag, f);
        c.d.set(RS::TextureMin, f);
        ground(c, 2.0f);
        EXPECT_TRUE(test::matches_golden(f == Filter::Nearest ? "raster/persp_nearest" : "raster/persp_bilinear", c.img()));
    }
}

TEST(RasterDevice, MipLevelsAndGouraud) {
    Bench c(48, 32);
    // Three levels of different colours show where each is used.
    auto t = c.d.create_texture(16, 16, TexFormat::RGB565, 3);
    const uint16_t colours[3] = {0xF800, 0x07E0, 0x001F};
    for (int l = 0; l < 3; ++l) {
        uint16_t* p = t->lock(l);
        for (int i = 0; i < t->width(l) * t->height(l); ++i) p[i] = colours[l];
        t->unlock(l);
    }
    EXPECT_EQ(t->width(2), 4);
    c.d.set_texture(t.get());
    c.d.set(RS::TextureMag, Filter::MipLinear);
    c.d.set(RS::TextureMin, Filter::MipLinear);
    ground(c, 1.5f, 0xFFFFFFFF, 0xFF808080);
    EXPECT_TRUE(test::matches_golden("raster/mip_levels", c.img()));
    bool seen[3] = {};
    for (int i = 0; i < 48 * 32; ++i) {
        const uint16_t p = c.img().pixels()[i];
        if (p & 0xF800) seen[0] = true;
        if (p & 0x07E0) seen[1] = true;
        if (p & 0x001F) seen[2] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
    // Gouraud shading without texture.
    Bench g(32, 32);
    g.tri(V(1, 1, .5f, 0xFFFF0000), V(31, 8, .5f, 0xFF00FF00), V(8, 31, .5f, 0xFF0000FF));
    EXPECT_TRUE(test::matches_golden("raster/gouraud", g.img()));
}

TEST(RasterDevice, FogFactors) {
    struct Case {
        uint32_t fog;
        uint16_t expect;
    };
    // White under fog colour 0x2040C0: factor 255 keeps the colour, 0 gives the fog colour.
    const Case cases[] = {{255, 0xFFFF}, {0, rgb_to_pixel(0x2040C0, PixelFormat::RGB565)},
                          {128, rgb_to_pixel(0x90A0E0, PixelFormat::RGB565)}};
    Bench b(24, 8);
    b.d.set(RS::FogEnable, 1);
    b.d.set(RS::FogColor, 0x2040C0);
    for (int i = 0; i < 3; ++i) {
        const float x0 = static_cast<float>(i * 8), x1 = x0 + 8;
        b.quad(V(x0, 0, .5f, ~0u, cases[i].fog), V(x1, 0, .5f, ~0u, cases[i].fog), V(x1, 8, .5f, ~0u, cases[i].fog),
               V(x0, 8, .5f, ~0u, cases[i].fog));
        EXPECT_EQ(b.img().row(4)[i * 8 + 4], cases[i].expect) << cases[i].fog;
    }
    // A fog ramp from 0 to 255 across a textured triangle.
    auto t = checker(b.d, 4, 4, TexFormat::RGB565, 0xFFE0, 0xF81F);
    b.d.set_texture(t.get());
    b.d.clear_depth();
    b.tri(V(0, 0, .5f, ~0u, 0, 0, 0), V(24, 0, .5f, ~0u, 255, 3, 0), V(0, 8, .5f, ~0u, 128, 0, 1));
    EXPECT_TRUE(test::matches_golden("raster/fog", b.img()));
}

TEST(RasterDevice, ColourKeyDiscardsKeyTexels) {
    for (Filter f : {Filter::Nearest, Filter::Linear}) {
        Bench b(16, 16);
        b.s.fill(0x0010);
        // 4444: key texels (0xF000) and fully transparent texels (0x0000) are
        // both dropped; an opaque texel draws.
        auto t = b.d.create_texture(4, 1, TexFormat::ARGB4444, 1);
        uint16_t* p = t->lock();
        p[0] = 0xF000;
        p[1] = 0x0000;
        p[2] = 0xFF00;
        p[3] = 0xF0F0;
        t->unlock();
        t->set_colour_key(0xF000);
        b.d.set_texture(t.get());
        b.d.set(RS::TextureMag, f);
        b.d.set(RS::TextureMin, f);
        b.d.set(RS::ColorKeyEnable, 1);
        b.d.set(RS::AlphaBlendEnable, 1);
        b.d.set(RS::DestBlend, Blend::InvSrcAlpha);
        b.quad(V(0, 0, .5f, ~0u, 255, 0, 0), V(16, 0, .5f, ~0u, 255, 1, 0), V(16, 16, .5f, ~0u, 255, 1, 1),
               V(0, 16, .5f, ~0u, 255, 0, 1));
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 8; ++x) {
                ASSERT_EQ(b.img().row(y)[x], 0x0010) << x;
                ASSERT_EQ(b.d.depth_row(y)[x], 0.0f) << x;
            }
            EXPECT_EQ(b.img().row(y)[10], 0xF800);
            EXPECT_EQ(b.img().row(y)[14], 0x07E0);
            EXPECT_EQ(b.d.depth_row(y)[10], 0.5f);
        }
        // Without COLORKEYENABLE the key texel draws (opaque black).
        b.d.set(RS::ColorKeyEnable, 0);
        b.d.clear_depth();
        b.quad(V(0, 0, .5f, ~0u, 255, 0, 0), V(4, 0, .5f, ~0u, 255, 0.25f, 0), V(4, 4, .5f, ~0u, 255, 0.25f, 1),
               V(0, 4, .5f, ~0u, 255, 0, 1));
        if (f == Filter::Nearest) {
            EXPECT_EQ(b.img().row(1)[0], 0x0000);
            EXPECT_TRUE(test::matches_golden("raster/colour_key", b.img()));
        }
    }
}

TEST(RasterDevice, BlendModes) {
    struct Mode {
        bool on;
        Blend src, dst;
    };
    const Mode modes[] = {{false, Blend::One, Blend::Zero},
                          {true, Blend::SrcAlpha, Blend::InvSrcAlpha},
                          {true, Blend::SrcAlpha, Blend::One},
                          {true, Blend::Zero, Blend::SrcColor},
                          {true, Blend::One, Blend::One}};
    Bench b(40, 16);
    // Background: a horizontal ramp.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 40; ++x) b.img().row(y)[x] = rgb_to_pixel(static_cast<uint32_t>(x * 6) * 0x010101u, PixelFormat::RGB565);
    auto t = b.d.create_texture(2, 2, TexFormat::ARGB4444, 1);
    uint16_t* p = t->lock();
    p[0] = 0x8F80;
    p[1] = 0xF08F;
    p[2] = 0x4FF0;
    p[3] = 0xC888;
    t->unlock();
    b.d.set_texture(t.get());
    b.d.set(RS::ZWriteEnable, 0);
    for (int i = 0; i < 5; ++i) {
        b.d.set(RS::AlphaBlendEnable, modes[i].on);
        b.d.set(RS::SrcBlend, modes[i].src);
        b.d.set(RS::DestBlend, modes[i].dst);
        const float x0 = static_cast<float>(i * 8), x1 = x0 + 8;
        b.quad(V(x0, 0, .5f, 0xFFC0C0C0, 255, 0, 0), V(x1, 0, .5f, 0xFFC0C0C0, 255, 1, 0),
               V(x1, 16, .5f, 0xFF8080FF, 255, 1, 1), V(x0, 16, .5f, 0xFF8080FF, 255, 0, 1));
    }
    EXPECT_TRUE(test::matches_golden("raster/blend_modes", b.img()));
    // Blending a white opaque texel over black with ZERO/SRCCOLOR leaves black;
    // additive over white stays white.
    Bench m(4, 4);
    auto w = m.d.create_texture(1, 1, TexFormat::RGB565, 1);
    w->lock()[0] = 0xFFFF;
    w->unlock();
    m.d.set_texture(w.get());
    m.d.set(RS::AlphaBlendEnable, 1);
    m.d.set(RS::SrcBlend, Blend::Zero);
    m.d.set(RS::DestBlend, Blend::SrcColor);
    m.quad(V(0, 0), V(4, 0), V(4, 4), V(0, 4));
    EXPECT_EQ(m.img().row(2)[2], 0x0000);
    m.s.fill(0xFFFF);
    m.d.set(RS::SrcBlend, Blend::SrcAlpha);
    m.d.set(RS::DestBlend, Blend::One);
    m.quad(V(0, 0, .6f), V(4, 0, .6f), V(4, 4, .6f), V(0, 4, .6f));
    EXPECT_EQ(m.img().row(2)[2], 0xFFFF);
}

TEST(RasterDevice, ClipsToTheSurface) {
    // Far outside, straddling, covering: nothing outside the surface is
    // touched (the sanitizer build checks the memory) and the coverage holds.
    Bench b(20, 12);
    b.counting();
    b.tri(V(-5000, -5000, .5f, kCount), V(-4000, -5000, .5f, kCount), V(-5000, -4000, .5f, kCount));
    b.tri(V(1e7f, 5, .5f, kCount), V(2e7f, 5, .5f, kCount), V(1e7f, 9, .5f, kCount));
    b.tri(V(NAN, 5, .5f, kCount), V(8, 5, .5f, kCount), V(1, 9, .5f, kCount));
    for (int i = 0; i < 240; ++i) ASSERT_EQ(b.img().pixels()[i], 0);
    // A triangle much larger than the surface covers every pixel once.
    b.tri(V(-30000, -30000, .5f, kCount), V(90000, -30000, .5f, kCount), V(-30000, 90000, .5f, kCount));
    for (int i = 0; i < 240; ++i) ASSERT_EQ(b.img().pixels()[i], 1) << i;
    // Straddling the right and bottom edges.
    b.tri(V(15, 8, .5f, kCount), V(40, 8, .5f, kCount), V(15, 30, .5f, kCount));
    EXPECT_EQ(b.count(19, 11), 2);
    EXPECT_EQ(b.count(14, 11), 1);
    // Lines off the surface.
    const TLVertex line[3] = {V(-10, -10, .5f, kCount), V(30, 20, .5f, kCount), V(100, -50, .5f, kCount)};
    EXPECT_TRUE(b.d.draw(Primitive::LineStrip, line, 3, true));
    // A line two million pixels long costs only its steps on the surface.
    Bench l(20, 12);
    l.counting();
    const TLVertex across[2] = {V(-2000000, 5, .5f, kCount), V(2000000, 5, .5f, kCount)};
    EXPECT_TRUE(l.d.draw(Primitive::LineStrip, across, 2, true));
    for (int x = 0; x < 20; ++x) EXPECT_EQ(l.count(x, 5), 1) << x;
    EXPECT_EQ(l.count(3, 4), 0);
}

TEST(RasterDevice, LineStripsAndZBias) {
    Bench b(32, 32);
    const TLVertex strip[5] = {V(2, 2, .5f, 0xFFFF0000), V(29, 5, .5f, 0xFF00FF00), V(16, 29, .5f, 0xFF0000FF),
                               V(2.5f, 2.5f, .5f, 0xFFFFFFFF), V(30, 30, .5f, 0xFFFFFF00)};
    EXPECT_TRUE(b.d.draw(Primitive::LineStrip, strip, 5, true));
    EXPECT_TRUE(test::matches_golden("raster/line_strip", b.img()));
    // With z bias a coplanar second face passes the depth test where an
    // equal-depth face of lower bias would fail under GREATER.
    Bench z(8, 8);
    z.d.set(RS::ZFunc, Cmp::Greater);
    z.quad(V(0, 0, .5f, 0xFFFF0000), V(8, 0, .5f, 0xFFFF0000), V(8, 8, .5f, 0xFFFF0000), V(0, 8, .5f, 0xFFFF0000));
    z.quad(V(0, 0, .5f, 0xFF00FF00), V(8, 0, .5f, 0xFF00FF00), V(8, 8, .5f, 0xFF00FF00), V(0, 8, .5f, 0xFF00FF00));
    EXPECT_EQ(z.img().row(4)[4], 0xF800);
    z.d.set(RS::ZBias, 1);
    z.quad(V(0, 0, .5f, 0xFF00FF00), V(8, 0, .5f, 0xFF00FF00), V(8, 8, .5f, 0xFF00FF00), V(0, 8, .5f, 0xFF00FF00));
    EXPECT_EQ(z.img().row(4)[4], 0x07E0);
}

TEST(RasterDevice, FifteenBitSurface) {
    Bench b(16, 16, PixelFormat::RGB555);
    b.tri(V(0, 0, .5f, 0xFFFF0000), V(16, 0, .5f, 0xFF00FF00), V(0, 16, .5f, 0xFF0000FF));
    EXPECT_EQ(b.img().row(0)[0], 0x7C00);
    EXPECT_TRUE(test::matches_golden("raster/rgb555", b.img()));
}

TEST(RasterDevice, DrawsInBulkButInOrder) {
    // Changing a texture after a draw does not change what that draw made;
    // destroying one with draws pending is safe.
    Bench b(16, 8);
    auto t = b.d.create_texture(1, 1, TexFormat::RGB565, 1);
    t->lock()[0] = 0xF800;
    t->unlock();
    b.d.set_texture(t.get());
    b.quad(V(0, 0), V(8, 0), V(8, 8), V(0, 8));
    t->lock()[0] = 0x07E0;
    t->unlock();
    b.quad(V(8, 0), V(16, 0), V(16, 8), V(8, 8));
    {
        auto gone = b.d.create_texture(1, 1, TexFormat::RGB565, 1);
        gone->lock()[0] = 0x001F;
        gone->unlock();
        b.d.set_texture(gone.get());
        b.tri(V(0, 0, .9f), V(2, 0, .9f), V(0, 2, .9f));
        b.d.set_texture(nullptr);
    }
    EXPECT_EQ(b.img().row(4)[2], 0xF800);
    EXPECT_EQ(b.img().row(4)[12], 0x07E0);
    EXPECT_EQ(b.img().row(0)[0], 0x001F);
    // A device dropped with draws pending leaves its textures usable.
    auto keep = std::make_unique<Surface>(4, 4);
    auto tex = std::make_unique<Texture>(1, 1, TexFormat::RGB565, 1);
    {
        RasterDevice d(keep.get());
        d.begin_scene();
        d.set_texture(tex.get());
        const TLVertex v[3] = {V(0, 0), V(4, 0), V(0, 4)};
        d.draw(Primitive::TriangleList, v, 3, true);
    }
    EXPECT_EQ(tex->pending_user, nullptr);
    EXPECT_NE(tex->lock(), nullptr);
}

TEST(RasterDevice, ThreadsDrawTheSamePicture) {
    // Many overlapping triangles of every kind on a target of 16 bands, so
    // that the threads contend for bands (and triangles span several):
    // one thread, four and eight agree on every pixel and depth.
    constexpr int kW = 160, kH = 1024;
    auto draw = [](int threads, std::vector<uint16_t>& pixels, std::vector<float>& depth) {
        Bench b(kW, kH);
        b.d.set_threads(threads);
        auto t = checker(b.d, 16, 16, TexFormat::ARGB4444, 0xF0F0, 0x8F00, 2);
        t->set_colour_key(0xF0F0);
        uint32_t seed = 7;
        auto rnd = [&](float lo, float hi) {
            seed = seed * 1103515245u + 12345u;
            return lo + (hi - lo) * static_cast<float>((seed >> 8) & 0xFFFF) / 65535.0f;
        };
        for (int i = 0; i < 3000; ++i) {
            const int kind = i % 4;
            b.d.set_texture(kind == 0 ? nullptr : t.get());
            b.d.set(RS::AlphaBlendEnable, kind >= 2);
            b.d.set(RS::ColorKeyEnable, kind == 2);
            b.d.set(RS::DestBlend, kind == 2 ? Blend::InvSrcAlpha : Blend::One);
            b.d.set(RS::TextureMag, i % 3 ? Filter::Linear : Filter::Nearest);
            const float x = rnd(-20, kW + 20), y = rnd(-20, kH + 20);
            const float size = i % 50 == 0 ? 300.0f : 30.0f;  // a few cross several bands
            auto vx = [&]() {
                return V(x + rnd(-size, size), y + rnd(-size, size), rnd(0.1f, 2.0f),
                         0xFF000000u | static_cast<uint32_t>(rnd(0, 16777215)), static_cast<uint32_t>(rnd(0, 255)),
                         rnd(0, 2), rnd(0, 2), rnd(0.2f, 1.0f));
            };
            b.tri(vx(), vx(), vx());
            // A flush now and then: the threads are woken many times.
            if (i % 500 == 499) b.d.flush();
        }
        b.d.end_scene();
        pixels.assign(b.s.pixels(), b.s.pixels() + kW * kH);
        depth.assign(b.d.depth_row(0), b.d.depth_row(0) + kW * kH);
    };
    std::vector<uint16_t> p1, p4, p8;
    std::vector<float> z1, z4, z8;
    draw(1, p1, z1);
    draw(4, p4, z4);
    draw(8, p8, z8);
    EXPECT_EQ(p1, p4);
    EXPECT_EQ(z1, z4);
    EXPECT_EQ(p1, p8);
    EXPECT_EQ(z1, z8);
    int drawn = 0;
    for (uint16_t p : p1) drawn += p != 0;
    EXPECT_GT(drawn, kW * kH * 3 / 4);
}

TEST(RasterDevice, TexelsMappedOneToOneStayPut) {
    // u = x / 8 at the pixel centres of an 8-pixel quad: pixel x shows texel x.
    Bench b(8, 2);
    auto t = b.d.create_texture(8, 1, TexFormat::RGB565, 1);
    for (int i = 0; i < 8; ++i) t->lock()[i] = static_cast<uint16_t>(0x0800 * (i + 1));
    t->unlock();
    b.d.set_texture(t.get());
    b.quad(V(0, 0, .5f, ~0u, 255, 0, 0), V(8, 0, .5f, ~0u, 255, 1, 0), V(8, 2, .5f, ~0u, 255, 1, 1),
           V(0, 2, .5f, ~0u, 255, 0, 1));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(b.img().row(y)[x], 0x0800 * (x + 1)) << x;
}

// Unlocking some rows makes exactly those visible: the sampler data then
// equals a full refresh of the same texels, wrap row and column included,
// with and without a colour key, in every format.
TEST(TextureRows, PartialUnlockEqualsAFullRefresh) {
    struct row {
        int w, h, first, end;
        bool key;
    };
    const row rows[] = {{8, 6, 0, 2, false}, {8, 6, 2, 5, true}, {5, 7, 6, 7, true},
                        {4, 4, -3, 99, false}, {16, 1, 0, 1, true}, {8, 6, 3, 3, false}};
    for (TexFormat f : {TexFormat::RGB565, TexFormat::RGB555, TexFormat::ARGB4444}) {
        for (const row& r : rows) {
            Texture part(r.w, r.h, f, 1), full(r.w, r.h, f, 1);
            const size_t n = static_cast<size_t>(r.w) * r.h;
            uint16_t* a = part.lock();
            uint16_t* b = full.lock();
            for (size_t i = 0; i < n; ++i) a[i] = b[i] = static_cast<uint16_t>(i * 2654435761u >> 7);
            part.unlock();
            full.unlock();
            if (r.key) {
                part.set_colour_key(a[1]);
                full.set_colour_key(a[1]);
            }
            // change rows [first, end) of both; only those are unlocked in `part`
            a = part.lock();
            b = full.lock();
            for (int y = std::max(r.first, 0); y < std::min(r.end, r.h); ++y)
                for (int x = 0; x < r.w; ++x) {
                    const size_t i = static_cast<size_t>(y) * r.w + x;
                    a[i] = b[i] = static_cast<uint16_t>(a[i] * 31 + 7 + x);
                }
            if (r.key && r.first <= 0 && r.end > 0) a[0] = b[0] = a[1];  // a key texel in row 0
            part.unlock_rows(0, r.first, r.end);
            full.unlock();
            const Texture::Level& p = part.level(0);
            const Texture::Level& q = full.level(0);
            EXPECT_EQ(p.argb, q.argb) << r.w << "x" << r.h << " rows " << r.first << ".." << r.end;
            EXPECT_EQ(p.pad, q.pad) << r.w << "x" << r.h << " rows " << r.first << ".." << r.end;
            EXPECT_EQ(p.pad_key, q.pad_key) << r.first;
            EXPECT_EQ(p.pad_keyed, q.pad_keyed) << r.first;
        }
    }
    // Without a key the keyed copies go away again.
    Texture t(4, 4, TexFormat::RGB565, 2);
    t.set_colour_key(0);
    EXPECT_FALSE(t.level(1).pad_key.empty());
    t.clear_colour_key();
    EXPECT_TRUE(t.level(0).pad_key.empty());
    EXPECT_TRUE(t.level(1).pad_keyed.empty());
}

TEST(RasterDevice, ClearedDepthHoldsBeforeTheNextDrawsEverywhere) {
    // The clear is left to the next flush (each band clears its own rows):
    // after a full-screen quad at depth 0.9, clear_depth, then nothing, a
    // triangle in one band (on one thread and on four) or a line. The new
    // draws at depth 0.3 must pass against the cleared 0, and every other
    // depth, inside the bands or out, must be 0.
    constexpr int kW = 40, kH = 300;
    struct Case {
        const char* name;
        int what;  // 0 nothing, 1 a triangle, 2 a line
        int threads;
    };
    const Case cases[] = {{"nothing", 0, 1}, {"triangle", 1, 1}, {"triangle on four threads", 1, 4}, {"line", 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b(kW, kH);
        b.d.set_threads(c.threads);
        b.quad(V(-1, -1, 0.9f), V(kW + 1, -1, 0.9f), V(kW + 1, kH + 1, 0.9f), V(-1, kH + 1, 0.9f));
        b.d.flush();
        ASSERT_EQ(b.d.depth_row(kH / 2)[kW / 2], 0.9f);
        EXPECT_TRUE(b.d.clear_depth());
        if (c.what == 1) b.tri(V(5, 140, 0.3f, 0xFF0000FF), V(30, 140, 0.3f, 0xFF0000FF), V(5, 150, 0.3f, 0xFF0000FF));
        if (c.what == 2) {
            const TLVertex line[2] = {V(2, 200, 0.3f, 0xFF0000FF), V(30, 200, 0.3f, 0xFF0000FF)};
            EXPECT_TRUE(b.d.draw(Primitive::LineStrip, line, 2, true));
        }
        b.d.end_scene();
        int drawn = 0, stale = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const float z = b.d.depth_row(y)[x];
                const bool mine = z == 0.3f;
                drawn += mine;
                stale += !mine && z != 0.0f;
                if (mine) {
                    EXPECT_EQ(b.s.row(y)[x], 0x001F) << x << ", " << y;
                }
            }
        EXPECT_EQ(stale, 0);
        const int least[] = {0, 100, 20};
        EXPECT_GE(drawn, least[c.what]);
        if (c.what == 0) {
            EXPECT_EQ(drawn, 0);
        }
    }
}
