// The rasterizer's compiled loops against its general path: one random scene
// (fixed seed) drawn by the general path, by the compiled loops four pixels
// at a time (SSE2) and eight at a time (AVX2) must agree on every pixel and
// depth value.
#include <gtest/gtest.h>

#include <bitset>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/device3d.h"

using namespace plat;

namespace {

// A small generator of our own: the scene is the same on every machine.
struct Rng {
    uint32_t s;
    uint32_t next() {
        s = s * 1664525u + 1013904223u;
        return s >> 8;
    }
    int pick(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }
    float uni(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(next() & 0xFFFF) / 65535.0f; }
};

std::unique_ptr<Texture> random_texture(RasterDevice& d, Rng& rng, int w, int h, TexFormat f, int levels, bool keyed) {
    auto t = d.create_texture(w, h, f, levels);
    for (int l = 0; l < t->levels(); ++l) {
        uint16_t* p = t->lock(l);
        for (int i = 0; i < t->width(l) * t->height(l); ++i) {
            uint16_t v = static_cast<uint16_t>(rng.next());
            if (keyed && rng.pick(4) == 0) v = 0xF000;  // the key (opaque black)
            if (f == TexFormat::ARGB4444 && rng.pick(8) == 0) v &= 0x0FFF;  // fully transparent
            p[i] = v;
        }
        t->unlock(l);
    }
    if (keyed) t->set_colour_key(0xF000);
    return t;
}

struct Picture {
    std::vector<uint16_t> pixels;
    std::vector<float> depth;
    uint32_t compiled = 0;
};

constexpr int kW = 250, kH = 190;  // a width that is no multiple of four: the last group is cut

enum class Path { General, Sse2, Avx2 };

Picture draw_scene(Path path) {
    Picture out;
    Surface s(kW, kH, PixelFormat::RGB565);
    s.fill(0x4208);
    RasterDevice d(&s);
    d.set_compiled_paths(path != Path::General);
    d.set_wide_loops(path == Path::Avx2);
    EXPECT_EQ(d.wide_loops(), path == Path::Avx2);
    Rng rng{20240611u};
    // The compiled loops want a power-of-two texture; the others go the
    // general way (wrapping, nearest, mip levels chosen per run).
    std::vector<std::unique_ptr<Texture>> tex;
    tex.push_back(random_texture(d, rng, 32, 32, TexFormat::RGB565, 1, false));    // 0 opaque
    tex.push_back(random_texture(d, rng, 16, 64, TexFormat::ARGB4444, 1, true));   // 1 keyed
    tex.push_back(random_texture(d, rng, 64, 16, TexFormat::ARGB4444, 1, false));  // 2 translucent
    tex.push_back(random_texture(d, rng, 24, 20, TexFormat::RGB565, 1, false));    // 3 not a power of two
    tex.push_back(random_texture(d, rng, 32, 32, TexFormat::RGB565, 3, false));    // 4 mip-mapped
    tex.push_back(random_texture(d, rng, 8, 8, TexFormat::RGB555, 1, true));       // 5 keyed 5-5-5
    d.clear_depth();
    EXPECT_TRUE(d.begin_scene());
    d.set(RS::ZEnable, 1);
    d.set(RS::CullMode, Cull::None);
    d.set(RS::FogColor, 0x00C08040);
    for (int i = 0; i < 4000; ++i) {
        // Every combination of the compiled loops in turn (blend x 8 + key
        // x 4 + depth write x 2 + fog: 24), then a random state.
        const int combo = i % 48;
        int texture, blend, zfunc = 0, bias = 0;
        bool key, zwrite, fog, fogged_corners, linear = true, mip = false;
        if (combo < 24) {
            blend = combo >> 3;
            key = (combo >> 2) & 1;
            zwrite = (combo >> 1) & 1;
            fog = fogged_corners = combo & 1;
            texture = key ? 1 : blend ? 2 : 0;
            if (!fog && rng.pick(2)) fog = true;  // fog on, every corner 255: no fog
        } else {
            blend = rng.pick(5);
            key = rng.pick(2);
            zwrite = rng.pick(4) != 0;
            fog = rng.pick(2);
            fogged_corners = rng.pick(2);
            texture = rng.pick(7) - 1;  // -1: untextured
            linear = rng.pick(3) != 0;
            mip = rng.pick(3) == 0;
            zfunc = rng.pick(5) == 0 ? 1 + rng.pick(8) : 0;
            bias = rng.pick(6) == 0 ? 1 + rng.pick(4) : 0;
        }
        d.set_texture(texture >= 0 ? tex[static_cast<size_t>(texture)].get() : nullptr);
        d.set(RS::AlphaBlendEnable, blend != 0);
        static const Blend src[] = {Blend::One, Blend::SrcAlpha, Blend::SrcAlpha, Blend::One, Blend::DestColor};
        static const Blend dst[] = {Blend::Zero, Blend::InvSrcAlpha, Blend::One, Blend::One, Blend::InvSrcColor};
        d.set(RS::SrcBlend, src[blend]);
        d.set(RS::DestBlend, dst[blend]);
        d.set(RS::ColorKeyEnable, key);
        d.set(RS::ZWriteEnable, zwrite);
        d.set(RS::ZFunc, zfunc ? static_cast<Cmp>(zfunc) : Cmp::GreaterEqual);
        d.set(RS::ZBias, bias);
        d.set(RS::FogEnable, fog);
        d.set(RS::TextureMag, linear ? Filter::Linear : Filter::Nearest);
        d.set(RS::TextureMin, mip ? Filter::MipLinear : linear ? Filter::Linear : Filter::Nearest);
        // Mostly small triangles, some large, some partly off the surface.
        const float size = rng.pick(10) == 0 ? 120.0f : 25.0f;
        const float cx = rng.uni(-20, kW + 20), cy = rng.uni(-20, kH + 20);
        TLVertex v[3];
        for (TLVertex& c : v) {
            const float rhw = rng.uni(0.1f, 1.0f);
            c.x = cx + rng.uni(-size, size);
            c.y = cy + rng.uni(-size, size);
            c.z = rng.uni(0.05f, 2.0f);
            c.rhw = rhw;
            c.diffuse = static_cast<uint32_t>(rng.pick(256)) << 24 | (rng.next() & 0xFFFFFF);
            c.specular = (fogged_corners ? static_cast<uint32_t>(rng.pick(256)) : 255u) << 24;
            c.u = rng.uni(-2, 3);
            c.v = rng.uni(-2, 3);
        }
        // Some corners on whole or half pixels, some flat edges: the
        // top-left rule decides the pixels on them.
        if (rng.pick(4) == 0)
            for (TLVertex& c : v) {
                c.x = static_cast<float>(static_cast<int>(c.x * 2.0f)) * 0.5f;
                c.y = static_cast<float>(static_cast<int>(c.y * 2.0f)) * 0.5f;
            }
        if (rng.pick(6) == 0) v[1].y = v[0].y;
        if (rng.pick(6) == 0) v[2].x = v[1].x;
        EXPECT_TRUE(d.draw(Primitive::TriangleList, v, 3, true));
    }
    EXPECT_TRUE(d.end_scene());
    out.pixels.assign(s.pixels(), s.pixels() + kW * kH);
    out.depth.assign(d.depth_row(0), d.depth_row(0) + kW * kH);
    out.compiled = d.compiled_paths_used();
    return out;
}

// The number of pixels and depths that differ bit for bit (so that -0.0 and
// NaN would count too), and where the first difference is.
::testing::AssertionResult same_picture(const Picture& a, const Picture& b) {
    size_t pixels = 0, depths = 0, first = a.pixels.size();
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        const bool p = a.pixels[i] != b.pixels[i];
        const bool z = std::memcmp(&a.depth[i], &b.depth[i], sizeof(float)) != 0;
        pixels += p;
        depths += z;
        if ((p || z) && first == a.pixels.size()) first = i;
    }
    if (pixels == 0 && depths == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << pixels << " pixels and " << depths << " depths differ, the first at x "
                                         << first % kW << ", y " << first / kW;
}

}  // namespace

TEST(RasterPaths, CompiledLoopsGiveTheGeneralPathsPicture) {
    const Picture general = draw_scene(Path::General), sse2 = draw_scene(Path::Sse2);
    // Every compiled loop was taken, and none with the loops off.
    EXPECT_EQ(std::bitset<25>(sse2.compiled).count(), 25u) << std::bitset<25>(sse2.compiled);
    EXPECT_EQ(general.compiled, 0u);
    EXPECT_TRUE(same_picture(sse2, general)) << "SSE2 loops against the general path";
    // The scene covers the surface many times over.
    size_t untouched = 0;
    for (uint16_t p : sse2.pixels) untouched += p == 0x4208;
    EXPECT_LT(untouched, sse2.pixels.size() / 50);
    if (!RasterDevice::has_avx2()) GTEST_SKIP() << "no AVX2 on this processor: its loops are not taken";
    const Picture avx2 = draw_scene(Path::Avx2);
    EXPECT_EQ(avx2.compiled, sse2.compiled);
    EXPECT_TRUE(same_picture(avx2, sse2)) << "AVX2 loops against the SSE2 loops";
    EXPECT_TRUE(same_picture(avx2, general)) << "AVX2 loops against the general path";
}
