// The 3D device: draws pre-transformed, pre-lit triangles and lines into a
// 16-bit surface with a depth buffer. RasterDevice is our software
// rasterizer; the renderer talks to the abstract Device3D so that tests can
// put a recording device in its place.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/surface.h"

namespace plat {

// A transformed and lit vertex, 32 bytes: position in pixels, z (nearer is
// larger), 1/w, diffuse ARGB, specular ARGB whose alpha is the fog factor
// (255 no fog), texture u, v.
struct TLVertex {
    float x, y, z, rhw;
    uint32_t diffuse;
    uint32_t specular;
    float u, v;
};
static_assert(sizeof(TLVertex) == 32, "TLVertex is 32 bytes");

enum class TexFormat { ARGB4444, RGB565, RGB555 };

// A texture of 1 or more mip levels in one of the 16-bit formats. Lock hands
// out the 16-bit texels of a level; unlock makes the change visible to the
// sampler. A texture may carry a source colour key.
class Device3D;

class Texture {
public:
    Texture(int width, int height, TexFormat format, int levels);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int width(int level = 0) const { return levels_[level].width; }
    int height(int level = 0) const { return levels_[level].height; }
    int levels() const { return static_cast<int>(levels_.size()); }
    TexFormat format() const { return format_; }
    bool valid() const { return !levels_.empty() && levels_[0].width > 0; }

    uint16_t* lock(int level = 0, int* pitch_bytes = nullptr);
    void unlock(int level = 0);
    // The same when only rows [first_row, end_row) changed: only they are
    // made visible again (the rest of the level is as the last unlock left it).
    void unlock_rows(int level, int first_row, int end_row);

    void set_colour_key(uint16_t key);
    void clear_colour_key();
    bool has_colour_key() const { return has_key_; }
    uint16_t colour_key() const { return key_; }

    // Sampler data: per level, texels as 0xAARRGGBB with 8-bit channels.
    // The padded arrays have one more column and row, copies of the first
    // ones (the wrap), row length width + 1, so that a texel's right and
    // lower neighbours are always at +1 and +width+1. With a colour key,
    // pad_key holds the texels with the key texels made transparent black
    // (what the filter sees while keying is on) and pad_keyed flags them.
    struct Level {
        int width = 0, height = 0;
        int wshift = -1, hshift = -1;  // log2 of the size when a power of two
        std::vector<uint16_t> texels;
        std::vector<uint32_t> argb;       // width x height
        std::vector<uint32_t> pad;        // (width + 1) x (height + 1)
        std::vector<uint32_t> pad_key;    // the same with the key applied (only with a key)
        std::vector<uint8_t> pad_keyed;   // 1 = colour-key texel (only with a key)
    };
    const Level& level(int i) const { return levels_[i]; }

    // The device that has draws with this texture still to do; it finishes
    // them before the texels change or the texture goes away.
    Device3D* pending_user = nullptr;

private:
    void refresh(int level) { refresh_rows(level, 0, levels_[level].height); }
    void refresh_rows(int level, int first_row, int end_row);
    void refresh_all();
    void finish_pending_draws();

    TexFormat format_;
    std::vector<Level> levels_;
    bool has_key_ = false;
    uint16_t key_ = 0;
};

// The 8-bit channels of a texel of the given format.
uint32_t texel_to_argb(uint16_t texel, TexFormat format);
// True when the texel counts as the colour key. For ARGB4444 only the colour
// bits are compared, so that the fully transparent texels of keyed textures
// are discarded as well and write no depth.
bool texel_is_key(uint16_t texel, uint16_t key, TexFormat format);

// A display pixel (5-6-5 or 5-5-5) as a texel of the given format. 5-5-5
// green widens to six bits with its top bit repeated below (31 becomes 63:
// white stays white); black stays 0 in a 5-5-5 texture, other 5-5-5 texels
// get the top bit; ARGB4444 texels are opaque, four bits a channel.
uint16_t display_to_texel(uint16_t p, PixelFormat from, TexFormat to);

// 2x2 box filter of one level into the next (or of a surface into one of
// half its size), per channel with the format's masks; a last odd row or
// column is taken twice. Pitches in pixels; 0 means the width.
void downsample_level(uint16_t* dst, int dw, int dh, const uint16_t* src, int sw, int sh, TexFormat format,
                      int dst_pitch = 0, int src_pitch = 0);

enum class RS : int {
    ZEnable, ZWriteEnable, ZFunc, ZBias, CullMode,
    AlphaBlendEnable, SrcBlend, DestBlend, ColorKeyEnable,
    FogEnable, FogColor, TextureMag, TextureMin,
    SpecularEnable, DitherEnable, MonoEnable,
    Count
};
enum class Blend : uint32_t { Zero = 1, One, SrcColor, InvSrcColor, SrcAlpha, InvSrcAlpha, DestColor, InvDestColor };
enum class Cmp : uint32_t { Never = 1, Less, Equal, LessEqual, Greater, NotEqual, GreaterEqual, Always };
enum class Filter : uint32_t { Nearest = 1, Linear, MipNearest, MipLinear };
enum class Cull : uint32_t { None = 1, CW, CCW };
enum class Primitive { LineStrip, TriangleList };

const char* rs_name(RS state);

struct DeviceCaps {
    bool dest_blend_one = true;
    bool format_4444 = true;
    bool format_565 = true;
    bool format_555 = true;
};

class Device3D {
public:
    virtual ~Device3D() = default;
    virtual DeviceCaps caps() const = 0;
    // A scene brackets the draws. Begin fails inside a scene, end outside.
    virtual bool begin_scene() = 0;
    virtual bool end_scene() = 0;
    virtual bool set_render_state(RS state, uint32_t value) = 0;
    virtual bool set_texture(Texture* texture) = 0;  // null: untextured
    // Draws count vertices as a triangle list or a line strip. Fails and draws
    // nothing outside a scene. wait is the caller's "wait until accepted" flag.
    virtual bool draw(Primitive type, const TLVertex* vertices, int count, bool wait) = 0;
    // Fills the depth buffer with 0 (farthest).
    virtual bool clear_depth() = 0;
    // Finishes the draws a device may keep to do in bulk; the target surface
    // then holds everything drawn so far. End of scene does it too.
    virtual void flush() {}
    virtual std::unique_ptr<Texture> create_texture(int width, int height, TexFormat format, int levels) = 0;

    template <typename E>
    bool set(RS state, E value) { return set_render_state(state, static_cast<uint32_t>(value)); }
};

// Our software rasterizer, bound to a surface and its own depth buffer. The
// depth buffer holds 32-bit floats and is compared as the render state says.
// Triangles are set up when drawn and rasterized in bands of rows at the end
// of the scene (or at flush, clear_depth, a line, or when a texture in use
// is locked or destroyed), each band in drawing order; clear_depth's
// clearing is left to the next flush too, each band clearing its own rows.
class RasterDevice final : public Device3D {
public:
    explicit RasterDevice(Surface* target);
    ~RasterDevice() override;

    DeviceCaps caps() const override { return {}; }
    bool begin_scene() override;
    bool end_scene() override;
    bool set_render_state(RS state, uint32_t value) override;
    bool set_texture(Texture* texture) override;
    bool draw(Primitive type, const TLVertex* vertices, int count, bool wait) override;
    bool clear_depth() override;
    std::unique_ptr<Texture> create_texture(int width, int height, TexFormat format, int levels) override;
    void flush() override;

    bool in_scene() const { return in_scene_; }
    uint32_t render_state(RS state) const { return states_[static_cast<int>(state)]; }
    const float* depth_row(int y) {
        flush();
        return depth_.data() + static_cast<size_t>(y) * width_;
    }
    Surface* target() const { return target_; }
    // Threads drawing the bands (1 = only the caller's); the picture is the
    // same for any count.
    void set_threads(int n);
    int threads() const { return threads_; }
    // The compiled loops for the common states (on by default). Off, every
    // draw takes the general path: the same picture, more slowly.
    void set_compiled_paths(bool on);
    // Which compiled loops the triangles drawn so far took: bit blend x 8 +
    // key x 4 + depth write x 2 + fog of the textured loops (blend 0 none,
    // 1 SRCALPHA / INVSRCALPHA, 2 SRCALPHA / ONE), bit kOpaqueLoopBit the
    // opaque batch's loop.
    static constexpr int kOpaqueLoopBit = 24;
    uint32_t compiled_paths_used() const { return compiled_used_; }
    // The textured compiled loops eight pixels at a time with AVX2, where the
    // processor has it (on by default); off, four at a time with SSE2. The
    // same picture either way.
    void set_wide_loops(bool on);
    static bool has_avx2();
    bool wide_loops() const { return wide_ && has_avx2(); }

    struct Impl;

private:
    void draw_triangle(const TLVertex& a, const TLVertex& b, const TLVertex& c);
    void draw_line(const TLVertex& a, const TLVertex& b);
    void record_state();

    Surface* target_;
    int width_, height_;
    std::vector<float> depth_;
    bool in_scene_ = false;
    uint32_t states_[static_cast<int>(RS::Count)];
    Texture* texture_ = nullptr;
    std::unique_ptr<Impl> impl_;
    bool state_dirty_ = true;
    int threads_ = 1;
    bool compiled_ = true;
    bool wide_ = true;
    uint32_t compiled_used_ = 0;
};

// The display adapters. There is one: "the primary display", with 3D.
struct Adapter {
    std::string name;
    bool has_3d;
};
std::vector<Adapter> display_adapters();

}  // namespace plat
