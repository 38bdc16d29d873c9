// A game-like frame at 640x480x16 drawn by our rasterizer and, side by side,
// by Mesa's llvmpipe through OSMesa, both on one thread.
//
// The frame (synthetic until recorded scenes exist): about 3,000 textured,
// fogged, bilinear-filtered triangles with an overdraw of about 3; 80 %
// opaque in runs per texture, 10 % colour-keyed (alpha blended, depth
// written), 10 % translucent (additive, no depth write), drawn in the
// renderer's order. llvmpipe draws the same vertices with the equivalent GL
// states: GEQUAL depth, per-vertex fog coordinates, alpha test for the key.
//
// Last line: "raster_vs_llvmpipe: ours X ms, llvmpipe Y ms, ratio Y/X".
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/osmesa.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <ctime>
#include <vector>

#include "platform/device3d.h"

using namespace plat;

namespace {

// The benchmark's picture size, shared by the frame generator, both renderers and the final
// comparison; both colour buffers have to have exactly this size.
constexpr int W = 640, H = 480;

// One texture as plain 16-bit texels, row by row without padding. Both renderers upload from this
// copy, and a texture's place in Frame::textures is the number that Run::texture refers to.
struct Tex {
    int w, h;
    TexFormat format;
    bool keyed;
    std::vector<uint16_t> texels;
};

enum class Kind { Opaque, Keyed, Translucent };

// Triangles drawn with one texture and one set of blending states, as a plain list of three
// vertices per triangle. Runs are drawn in the order they are stored.
struct Run {
    Kind kind;
    int texture;
    std::vector<TLVertex> v;
};

struct Frame {
    std::vector<Tex> textures;
    std::vector<Run> runs;
    size_t triangles = 0;
    double covered = 0;  // pixels covered by all triangles
};

// Builds the frame from a fixed seed, so each run of the program measures the same work. All
// values come from one generator in sequence: adding, removing or moving a random draw changes
// everything generated after it.
Frame make_frame() {
    Frame f;
    std::mt19937 rng(1234);
    auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    // 8 opaque 128x128 textures, 2 keyed and 2 translucent 64x64 ones.
    for (int i = 0; i < 12; ++i) {
        Tex t;
        const bool opaque = i < 8;
        t.w = t.h = opaque ? 128 : 64;
        t.format = opaque ? TexFormat::RGB565 : TexFormat::ARGB4444;
        t.keyed = i == 8 || i == 9;
        t.texels.resize(static_cast<size_t>(t.w) * t.h);
        for (int y = 0; y < t.h; ++y)
            for (int x = 0; x < t.w; ++x) {
                const uint32_t n = rng();
                uint16_t p;
                if (opaque) {
                    // A checkerboard of 8-texel squares in two greys. The mask 0x18E3 lets the
                    // noise flip only the low two bits of red and blue and the low three of green,
                    // so the squares stay recognisable.
                    p = static_cast<uint16_t>((((x / 8 + y / 8) & 1) ? 0xC618 : 0x8410) ^ (n & 0x18E3));
                } else if (t.keyed) {
                    // Alpha 0 outside a disc (the key), opaque inside.
                    const int dx = x - 32, dy = y - 32;
                    // The disc has a radius of 30 texels around (32, 32): at x = 0, y = 32 the
                    // squared distance is 1024, so the texel is 0. Inside, 0x0111 keeps every
                    // colour channel above zero.
                    p = dx * dx + dy * dy > 900 ? 0x0000 : static_cast<uint16_t>(0xF000 | (n & 0x0FFF) | 0x0111);
                } else {
                    // The set top bit keeps the 4-bit alpha between 8 and 15, so every texel adds
                    // at least about half its colour.
                    p = static_cast<uint16_t>(0x8000 | (n & 0x7FFF));
                }
                t.texels[static_cast<size_t>(y) * t.w + x] = p;
            }
        f.textures.push_back(std::move(t));
    }
    // Appends one quad to the run as two triangles and adds it to the frame's totals.
    auto quad = [&](Run& r) {
        // A perspective quad: w grows from top to bottom.
        const float cx = uni(-20, W + 20), cy = uni(-20, H + 20);
        const float hw = uni(4, 21), hh = uni(4, 21);
        // With dz added at one edge and subtracted at the other, depth stays between 0.02 and
        // 0.98, inside the 0 to 1 range that the GL conversion expects.
        const float z = uni(0.05f, 0.95f), dz = uni(-0.03f, 0.03f);
        // These go into the vertices as rhw, the reciprocal of w. With q0 = 0.5 and a factor of
        // 1.6, rhw runs from 0.5 to 0.8 and the clip-space w from 2 to 1.25.
        const float q0 = uni(0.3f, 1.0f), q1 = q0 * uni(1.0f, 2.0f);
        const float u0 = uni(0, 1), v0 = uni(0, 1), us = uni(0.1f, 0.6f);
        auto vert = [&](float sx, float sy, float u, float v, float q, float zz) {
            // The fog value travels in the top byte of the specular colour; 255 means no fog, and
            // smaller values mix in more of the fog colour.
            const uint32_t fog = static_cast<uint32_t>(uni(60, 255));
            const uint32_t c = static_cast<uint32_t>(uni(128, 255));
            return TLVertex{sx, sy, zz, q, 0xFF000000u | c << 16 | c << 8 | c, fog << 24, u, v};
        };
        const TLVertex a = vert(cx - hw, cy - hh, u0, v0, q0, z - dz);
        const TLVertex b = vert(cx + hw, cy - hh, u0 + us, v0, q0, z - dz);
        const TLVertex c = vert(cx + hw * 1.2f, cy + hh, u0 + us, v0 + us, q1, z + dz);
        const TLVertex d = vert(cx - hw * 1.2f, cy + hh, u0, v0 + us, q1, z + dz);
        // Both triangles share the diagonal from a to c, so together they cover the quad once.
        r.v.insert(r.v.end(), {a, b, c, a, c, d});
        f.triangles += 2;
        // Area of the trapezoid: the bottom edge is 1.2 times the top one, so the mean width is
        // 1.1 times 2 hw. With hw = hh = 10 that is 20 x 22 = 440 pixels. Parts beyond the screen
        // edge and pixels that fail the depth test are counted too.
        f.covered += 2.0 * hh * (2.0 * hw * 1.1);
    };
    // Opaque runs per texture, then the deferred faces.
    for (int t = 0; t < 8; ++t) {
        Run r{Kind::Opaque, t, {}};
        // 8 x 150 opaque quads make 2,400 triangles; the deferred runs below add 2 x 15 x 10
        // quads, 600 triangles, which gives the 80, 10 and 10 % shares.
        for (int i = 0; i < 150; ++i) quad(r);
        f.runs.push_back(std::move(r));
    }
    // All keyed runs come before all translucent ones, so each renderer changes its blending
    // states only twice per frame.
    for (Kind k : {Kind::Keyed, Kind::Translucent}) {
        for (int i = 0; i < 15; ++i) {
            // The numbers follow the order in which the textures were made: 8 and 9 are keyed, 10
            // and 11 translucent.
            Run r{k, k == Kind::Keyed ? 8 + pick(2) : 10 + pick(2), {}};
            for (int j = 0; j < 10; ++j) quad(r);
            f.runs.push_back(std::move(r));
        }
    }
    return f;
}

// Wall time from a clock that never runs backwards. Its zero point is arbitrary, so only
// differences between two calls mean anything.
double now_ms() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Processor time of the calling thread alone; work done on other threads does not show up in it.
double thread_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// ---------------------------------------------------------------- ours

struct Ours {
    // The order of these members matters: the device is constructed with the surface's address, so
    // the surface comes first, and the textures, declared last, are destroyed before the device
    // that created them.
    Surface s{W, H};
    RasterDevice d{&s};
    std::vector<std::unique_ptr<Texture>> tex;
    explicit Ours(const Frame& f) {
        for (const Tex& t : f.textures) {
            auto x = d.create_texture(t.w, t.h, t.format, 1);
            // Two bytes per texel, copied as one block: a 128 x 128 texture is 32,768 bytes.
            std::memcpy(x->lock(), t.texels.data(), t.texels.size() * 2);
            x->unlock();
            if (t.keyed) x->set_colour_key(0xF000);
            tex.push_back(std::move(x));
        }
        d.set(RS::ZEnable, 1);
        // Larger z is nearer, matching GL_GEQUAL on the other side.
        d.set(RS::ZFunc, Cmp::GreaterEqual);
        d.set(RS::CullMode, Cull::None);
        d.set(RS::TextureMag, Filter::Linear);
        d.set(RS::TextureMin, Filter::Linear);
        d.set(RS::FogEnable, 1);
        d.set(RS::FogColor, 0xC0C0C0);
    }
    void draw(const Frame& f) {
        s.fill(0x94B6);
        d.clear_depth();
        d.begin_scene();
        Kind last = Kind::Opaque;
        // The previous frame ended with its translucent runs, blending on and depth writes off, so
        // both states are put back before the opaque runs.
        d.set(RS::AlphaBlendEnable, 0);
        d.set(RS::ZWriteEnable, 1);
        for (const Run& r : f.runs) {
            // States change only when the kind does. Nothing here switches back to opaque drawing,
            // so opaque runs have to come first in the frame.
            if (r.kind != last) {
                d.set(RS::AlphaBlendEnable, 1);
                d.set(RS::SrcBlend, Blend::SrcAlpha);
                d.set(RS::DestBlend, r.kind == Kind::Keyed ? Blend::InvSrcAlpha : Blend::One);
                d.set(RS::ColorKeyEnable, r.kind == Kind::Keyed);
                // Translucent faces are still tested against the depth buffer but leave it
                // unchanged, so they do not hide each other.
                d.set(RS::ZWriteEnable, r.kind == Kind::Keyed);
                last = r.kind;
            }
            d.set_texture(tex[r.texture].get());
            d.draw(Primitive::TriangleList, r.v.data(), static_cast<int>(r.v.size()), true);
        }
        d.end_scene();
    }
};

// ---------------------------------------------------------------- llvmpipe

struct Mesa {
    OSMesaContext ctx = nullptr;
    // OSMesa draws straight into this memory, and main reads the finished picture from it. It must
    // not be resized once init has handed its address to the context.
    std::vector<uint16_t> buf = std::vector<uint16_t>(static_cast<size_t>(W) * H);
    std::vector<GLuint> tex;
    struct GlVertex {
        float x, y, z, w;
        uint8_t rgba[4];
        float s, t, fog;
    };
    // Converted vertices, one entry per run of the frame given to init. draw pairs them with the
    // frame's runs by index, so it needs that same frame.
    std::vector<std::vector<GlVertex>> runs;
    PFNGLFOGCOORDPOINTERPROC fog_pointer = nullptr;

    // Creates the context, sets the states that stay fixed, uploads the textures and converts the
    // vertices once, so that no conversion time enters the measurements. Nothing may call GL
    // before the context is current. On false the caller must not draw; the destructor still frees
    // a context that was created.
    bool init(const Frame& f) {
        ctx = OSMesaCreateContextExt(OSMESA_RGB_565, 16, 0, 0, nullptr);
        if (!ctx || !OSMesaMakeCurrent(ctx, buf.data(), GL_UNSIGNED_SHORT_5_6_5, W, H)) return false;
        // Puts the top row first in the buffer, the same row order as our surface, which the pixel
        // comparison in main relies on.
        OSMesaPixelStore(OSMESA_Y_UP, 0);
        fog_pointer = reinterpret_cast<PFNGLFOGCOORDPOINTERPROC>(OSMesaGetProcAddress("glFogCoordPointer"));
        if (!fog_pointer) return false;
        glViewport(0, 0, W, H);
        glMatrixMode(GL_PROJECTION);
        // Both matrices stay at identity because the vertices already hold clip coordinates.
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_CULL_FACE);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_GEQUAL);
        // With GEQUAL the farthest depth is 0, so the clear value replaces GL's default of 1.
        glClearDepth(0.0);
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glEnable(GL_FOG);
        glFogi(GL_FOG_MODE, GL_LINEAR);
        glFogi(GL_FOG_COORDINATE_SOURCE, GL_FOG_COORDINATE);
        // Linear fog from 0 to 255 gives the factor (255 - coordinate) / 255, where 1 leaves the
        // pixel unfogged.
        glFogf(GL_FOG_START, 0.0f);
        glFogf(GL_FOG_END, 255.0f);
        const GLfloat fc[4] = {0.75f, 0.75f, 0.75f, 1.0f};
        glFogfv(GL_FOG_COLOR, fc);
        // Drops pixels whose alpha is zero, which takes the place of the colour key.
        glAlphaFunc(GL_GREATER, 0.0f);
        glClearColor(0.58f, 0.71f, 0.69f, 1.0f);
        tex.resize(f.textures.size());
        glGenTextures(static_cast<GLsizei>(tex.size()), tex.data());
        for (size_t i = 0; i < f.textures.size(); ++i) {
            const Tex& t = f.textures[i];
            glBindTexture(GL_TEXTURE_2D, tex[i]);
            // Only level 0 is uploaded. GL's default minifying filter expects mipmaps and would
            // treat the texture as incomplete.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            // Coordinates reach up to 1.6 (a start of up to 1 plus a span of up to 0.6), so the
            // texture has to repeat.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
            if (t.format == TexFormat::RGB565) {
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB5, t.w, t.h, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, t.texels.data());
            } else {
                // ARGB 4444 to GL's RGBA 4444 order.
                std::vector<uint16_t> p(t.texels.size());
                // Rotates the alpha digit from the top to the bottom: 0xA123 becomes 0x123A.
                for (size_t k = 0; k < p.size(); ++k) p[k] = static_cast<uint16_t>(t.texels[k] << 4 | t.texels[k] >> 12);
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA4, t.w, t.h, 0, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, p.data());
            }
        }
        // Pre-transformed vertices as clip coordinates: (x, y, z) x w with
        // w = 1 / rhw gives the same perspective; GL samples pixel centres at
        // half pixels, ours at whole ones.
        for (const Run& r : f.runs) {
            std::vector<GlVertex> out;
            for (const TLVertex& v : r.v) {
                const float w = 1.0f / v.rhw;
                // y is flipped because screen rows count downwards and GL's y axis points up. For
                // x = 479.5 and rhw = 0.5, nx is 0.5 and w is 2, so g.x is 1; GL's division by w
                // brings back 0.5.
                const float nx = (v.x + 0.5f) * (2.0f / W) - 1.0f, ny = 1.0f - (v.y + 0.5f) * (2.0f / H);
                const float nz = 2.0f * v.z - 1.0f;
                GlVertex g;
                g.x = nx * w;
                g.y = ny * w;
                g.z = nz * w;
                g.w = w;
                g.rgba[0] = static_cast<uint8_t>(v.diffuse >> 16);
                g.rgba[1] = static_cast<uint8_t>(v.diffuse >> 8);
                g.rgba[2] = static_cast<uint8_t>(v.diffuse);
                // Vertex alpha is constant, so after modulation the alpha used for blending is the
                // texture's own.
                g.rgba[3] = 255;
                g.s = v.u;
                g.t = v.v;
                // Turns the fog value into a distance: 60 becomes 195, and the linear fog set
                // above yields (255 - 195) / 255 = 60 / 255 again.
                g.fog = 255.0f - static_cast<float>(v.specular >> 24);
                out.push_back(g);
            }
            runs.push_back(std::move(out));
        }
        return true;
    }
    void draw(const Frame& f) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glEnableClientState(GL_FOG_COORDINATE_ARRAY);
        glDisable(GL_BLEND);
        glDisable(GL_ALPHA_TEST);
        glDepthMask(GL_TRUE);
        Kind last = Kind::Opaque;
        for (size_t i = 0; i < f.runs.size(); ++i) {
            const Run& r = f.runs[i];
            if (r.kind != last) {
                glEnable(GL_BLEND);
                if (r.kind == Kind::Keyed) {
                    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                    glEnable(GL_ALPHA_TEST);
                    glDepthMask(GL_TRUE);
                } else {
                    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
                    glDisable(GL_ALPHA_TEST);
                    glDepthMask(GL_FALSE);
                }
                last = r.kind;
            }
            const auto& v = runs[i];
            // The arrays are read from client memory during glDrawArrays, with the vertex size as
            // stride. Taking v[0] requires a run that is not empty; make_frame puts at least ten
            // quads in each.
            glVertexPointer(4, GL_FLOAT, sizeof(GlVertex), &v[0].x);
            glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(GlVertex), v[0].rgba);
            glTexCoordPointer(2, GL_FLOAT, sizeof(GlVertex), &v[0].s);
            fog_pointer(GL_FLOAT, sizeof(GlVertex), &v[0].fog);
            glBindTexture(GL_TEXTURE_2D, tex[r.texture]);
            glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(v.size()));
        }
        // Waits until the picture is complete; otherwise the timer could stop while work is still
        // queued.
        glFinish();
    }
    // The context goes first: this body runs before the members, and with them the buffer it draws
    // into, are destroyed.
    ~Mesa() {
        if (ctx) OSMesaDestroyContext(ctx);
    }
};

// Takes a copy, so sorting leaves the caller's samples in order. An even count yields the upper of
// the two middle values: for 60 samples, the 31st smallest. The list must not be empty.
double median(std::vector<double> t) {
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    // llvmpipe reads this when it starts up, so it has to be set before the context is created.
    setenv("LP_NUM_THREADS", "1", 1);
    // At least one frame is measured, also when the argument is not a number, since the medians
    // need a sample.
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    const Frame f = make_frame();
    std::printf("frame: %zu triangles, overdraw %.2f, %d x %d x 16, %d frames each\n", f.triangles,
                f.covered / (W * H), W, H, frames);

    const bool only_ours = argc > 2 && std::strcmp(argv[2], "ours") == 0;
    Ours ours(f);
    Mesa mesa;
    // With "ours" as second argument no context is created, and every later GL call is skipped as
    // well.
    if (!only_ours && !mesa.init(f)) {
        std::printf("OSMesa context failed\n");
        return 1;
    }
    if (!only_ours) {
        const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        std::printf("peer: %s\n", name ? name : "?");
    }
    // Warm-up (llvmpipe compiles its shaders), then the two take turns frame
    // by frame so that both see the same machine load.
    ours.draw(f);
    if (!only_ours) mesa.draw(f);
    std::vector<double> to, tm;
    for (int i = 0; i < frames; ++i) {
        double a = now_ms();
        ours.draw(f);
        to.push_back(now_ms() - a);
        if (only_ours) continue;
        a = now_ms();
        mesa.draw(f);
        tm.push_back(now_ms() - a);
    }
    const double ours_ms = median(to);
    // The compiled loops four pixels at a time (SSE2) against eight (AVX2),
    // frame by frame in turns.
    if (RasterDevice::has_avx2()) {
        // Also in processor time of this thread, which leaves out the time
        // other programs of a busy machine take it away.
        std::vector<double> t4, t8, c4, c8;
        for (int i = 0; i < frames; ++i) {
            for (const bool wide : {false, true}) {
                ours.d.set_wide_loops(wide);
                const double a = now_ms(), c = thread_ms();
                ours.draw(f);
                (wide ? t8 : t4).push_back(now_ms() - a);
                (wide ? c8 : c4).push_back(thread_ms() - c);
            }
        }
        // Leaves the wide loops on for the threaded measurement further down.
        ours.d.set_wide_loops(true);
        std::printf("ours, loops 4 wide (SSE2) %.2f ms, 8 wide (AVX2) %.2f ms (processor time %.2f, %.2f ms)\n",
                    median(t4), median(t8), median(c4), median(c8));
    } else {
        std::printf("ours, loops 4 wide (SSE2): no AVX2 on this processor\n");
    }
    // Stops before the comparison, which needs a picture and timings from llvmpipe.
    if (only_ours) {
        std::printf("ours %.2f ms (fastest %.2f ms)\n", ours_ms, *std::min_element(to.begin(), to.end()));
        return 0;
    }
    const double mesa_ms = median(tm);

    // How alike the two pictures are (they differ in rounding, fog and filter details).
    int close = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const uint16_t a = ours.s.row(y)[x], b = mesa.buf[static_cast<size_t>(y) * W + x];
            const int dr = std::abs((a >> 11) - (b >> 11)), dg = std::abs(((a >> 5) & 63) - ((b >> 5) & 63)),
                      db = std::abs((a & 31) - (b & 31));
            // Green has six bits against five for red and blue, so its limit is twice as large for
            // about the same difference. Red 18 against 20 passes, 18 against 21 does not.
            close += dr <= 2 && dg <= 4 && db <= 2;
        }
    std::printf("pixels within a small difference of each other: %.1f %%\n", 100.0 * close / (W * H));
    // Our banded mode on more threads, for reference (the same picture).
    const int hw = static_cast<int>(std::thread::hardware_concurrency());
    // hardware_concurrency may return 0 when the number is unknown; the threaded run is then
    // skipped.
    if (hw > 1) {
        const int n = std::min(hw, 4);
        ours.d.set_threads(n);
        std::vector<double> tt;
        for (int i = 0; i < frames; ++i) {
            const double a = now_ms();
            ours.draw(f);
            tt.push_back(now_ms() - a);
        }
        std::printf("ours on %d threads: %.2f ms\n", n, median(tt));
        ours.d.set_threads(1);
    }
    // Uses the medians of the first loop, where both renderers took turns. A ratio above 1 means
    // ours is faster: 4 ms against 10 ms gives 2.50.
    std::printf("raster_vs_llvmpipe: ours %.2f ms, llvmpipe %.2f ms, ratio %.2f\n", ours_ms, mesa_ms, mesa_ms / ours_ms);
    return 0;
}
