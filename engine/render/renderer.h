// The renderer: textures, the 2D bitmaps and fonts, and the batching of the
// screen-space triangles the pipeline hands over, drawn through the 3D device.
// sys owns the one instance and recreates it at every change of resolution.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/geometry.h"
#include "platform/device3d.h"
#include "platform/surface.h"

class pack;

// A bitmap font: glyphs side by side in one surface.
struct renderer_font {
    std::unique_ptr<plat::Surface> glyphs;  // null = slot free or unloaded
    int32_t height = 0;                     // glyph height in pixels
    int32_t table_length = 0;               // characters in the character table
    int32_t spacing = 0;                    // letter spacing
    int16_t start[256] = {};                // per character code: start column
    int16_t width[256] = {};                // per character code: width, 0 = not in the font
};

class renderer {
public:
    enum : int { MAX_TEXTURES = 256, MAX_BITMAPS = 256, MAX_FONTS = 16, NAME_CHARS = 12 };
    // The slot of a face's texture handle that means "no texture": never
    // given to a texture, so the table holds 255.
    enum : int { NO_TEXTURE = 255 };
    enum : int { OPAQUE_VERTICES = 1500, BATCH_CAPACITY = 1200 };

    // Creates the device on back_buffer (the display's size and format). With
    // force_rgb, or when no adapter has 3D, the software path is taken: the
    // renderer makes a system-memory back buffer of the same size and format,
    // left in system_back_buffer for sys to take over (sys then draws and
    // presents from it); system_memory_mode() is then true.
    renderer(plat::Surface* back_buffer, bool force_rgb);
    // For tests: draws through the given device onto back_buffer.
    renderer(plat::Surface* back_buffer, std::unique_ptr<plat::Device3D> device, bool system_memory);
    // Puts another device in place between scenes (benchmarks draw through
    // one that discards triangles) and hands back the old one, its draws
    // finished. Textures, bitmaps and fonts stay; the new device gets the
    // starting states. A null device or a call inside a scene changes nothing
    // and returns null.
    std::unique_ptr<plat::Device3D> swap_device(std::unique_ptr<plat::Device3D> device);
    virtual ~renderer();
    renderer(const renderer&) = delete;
    renderer& operator=(const renderer&) = delete;

    // ---- the 41 operations, in slot order ----
    virtual int loadtexture(const char* name, pack* pk, int flags);                            // 0
    virtual int find_texture(const char* name);                                               // 1
    virtual void unloadtexture(int slot);                                                     // 2
    virtual uint16_t* lock_texture(const char* name, int* row_length, int* height);           // 3
    virtual void unlock_texture(const char* name);                                            // 4
    virtual void grab_texture(const char* name, int left, int top, int right, int bottom);    // 5
    virtual void bmp_to_texture(const char* name, int x, int y, int width, int height,
                                const char* bitmap);                                          // 6
    virtual void text_to_bmp(const char* text, int font, int background, int target);         // 7
    virtual int set_envmap1(const char* name, pack* pk, int flags);                           // 8
    virtual int set_envmap2(const char* name, pack* pk, int flags);                           // 9
    virtual int begin_scene();                                                                // 10
    virtual int end_scene();                                                                  // 11
    virtual void add_face(const face* f);                                                     // 12
    virtual void reserved(int a, int b, int c, int d, int e);                                 // 13
    virtual int load_font(const char* name, pack* pk, const char* table, int spacing);        // 14
    virtual int load_font_unscaled(const char* name, pack* pk, const char* table, int spacing); // 15
    virtual void unload_font(int font);                                                       // 16
    virtual int text_width(const char* text, int font);                                       // 17
    virtual void draw_text(int x, int y, const char* text, int font);                         // 18
    virtual void no_op();                                                                     // 19
    virtual void no_op_2();                                                                   // 20
    virtual void clear_zbuffer();                                                             // 21
    // width x height x 3 bytes (R, G, B, top row first), or null.
    virtual std::unique_ptr<uint8_t[]> capture_screen();                                      // 22
    virtual int load_bmp(const char* name, pack* pk, uint16_t colour_key);                    // 23
    virtual void unload_bmp(int index);                                                       // 24
    virtual void unload_all_bmp();                                                            // 25
    virtual void log_batches();                                                               // 26
    virtual void mono_on();                                                                   // 27
    virtual void mono_off();                                                                  // 28
    virtual void fog_on(uint32_t rgb);                                                        // 29
    virtual void fog_off();                                                                   // 30
    virtual void filter_mip();                                                                // 31
    virtual void filter_linear();                                                             // 32
    virtual void set_wireframe(int on);                                                       // 33
    virtual void set_zbuffer(int on);                                                         // 34
    virtual void set_zbias(int bias);                                                         // 35
    virtual uint16_t* lock_bmp(int index, int* row_length, int* height, int* bits);           // 36
    virtual void unlock_bmp(int index);                                                       // 37
    virtual void blit_bmp(int destination, int source);                                       // 38
    virtual void say_2_txt(const char* texture, int x, int y, const char* text, int font);    // 39
    virtual void set_texture_divisor(int n);                                                  // 40

    // ---- helpers for sys, the pipeline and the tests ----
    // Loads a texture from a 5-6-5 image (the part of loadtexture after the
    // file is read); same names, flags and results as loadtexture.
    int load_texture_pixels(const char* name, int width, int height, const uint16_t* pixels, int flags);
    // The light colour of the first pipeline, 0..255 (translucent faces take it).
    void set_light_colour(float r, float g, float b);
    bool system_memory_mode() const { return system_memory_; }
    plat::Surface* back_buffer() const { return back_buffer_; }
    plat::Device3D* device() const { return device_.get(); }
    plat::Texture* texture(int slot) const;
    const char* texture_name(int slot) const;
    int texture_refs(int slot) const;
    int batch_capacity(int batch) const;  // 0 max_alpha, 1 max_color, 2 max_alpha_clp, 3 max_color_clp
    int batch_count(int batch) const;

    // The 2D side without the archive: a bitmap or a font from 5-6-5 pixels
    // already in memory (same names, limits and results as load_bmp and
    // load_font / load_font_unscaled).
    int load_bmp_pixels(const char* name, int width, int height, const uint16_t* pixels, uint16_t colour_key);
    int load_font_pixels(const char* name, int width, int height, const uint16_t* pixels, const char* table,
                         int spacing, bool scaled);
    plat::Surface* bitmap(int index) const;           // null when free or out of range
    const renderer_font* font_at(int font) const;      // null unless loaded
    void draw_text_on(plat::Surface& target, int x, int y, const char* text, int font);
    plat::PixelFormat display_format() const;

    // 4444 conversion of one row of a 5-6-5 image (flags 0x200 and 0x400 as
    // for textures) and the opaque conversion to 5-5-5.
    static void convert_row_4444(uint16_t* dst, const uint16_t* src, int width, int flags, uint16_t key);
    static uint16_t convert_555(uint16_t p) { return p ? static_cast<uint16_t>(plat::pixel_565_to_555(p) | 0x8000) : 0; }

    // ---- fields ----
    int32_t base_fog_factor = 255;   // specular alpha of faces without per-vertex fog
    int32_t in_scene = 0;
    int32_t device_created = 0;
    int32_t mip_levels_on = 0;       // 0: textures of 1 level, linear filter; else 3 levels, mip-linear
    int32_t envmap1 = -1, envmap2 = -1;
    int32_t faces_added = 0;         // faces added this frame
    uint16_t texture_key = 0;        // colour key value of the textures' source images
    int32_t zbuffer_clearing = 1;    // the menu session switches it off and on

    // Bitmaps (2D side): surfaces (null = free), names, source colour keys.
    std::unique_ptr<plat::Surface> bitmaps[MAX_BITMAPS];
    char bitmap_names[MAX_BITMAPS][NAME_CHARS + 1] = {};
    uint16_t bitmap_keys[MAX_BITMAPS] = {};

    // The system-memory back buffer made on the software path (sys takes it).
    std::unique_ptr<plat::Surface> system_back_buffer;

    int32_t next_font = 0;           // only increases
    int32_t texture_divisor = 1;
    renderer_font fonts[MAX_FONTS];

private:
    struct deferred_face {
        face f;
        vertex v[3];
    };
    template <typename T>
    struct batch {
        int capacity = BATCH_CAPACITY;
        int count = 0;
        std::vector<T> items;
    };
    struct ready_face {
        plat::TLVertex v[3];
        int32_t texture;
    };

    void create();
    void init_states();
    void flush_opaque(bool wait);
    void bind(int slot);
    void draw_batch_faces(const deferred_face* faces, int n, bool translucent);
    void draw_ready_faces(const ready_face* faces, int n, bool translucent);
    void draw_one(const plat::TLVertex* v, int texture, bool translucent, int& last_texture, bool& multiplicative_set);
    plat::TLVertex make_vertex(const vertex& v, float u, float tv, uint32_t diffuse, int fog) const;
    uint32_t light_diffuse(uint32_t alpha) const;
    void scene_state(plat::RS state, uint32_t value);
    int set_envmap(int32_t& slot_handle, const char* name, pack* pk, int flags);

    plat::Surface* back_buffer_;
    std::unique_ptr<plat::Device3D> device_;
    bool system_memory_ = false;
    bool dest_one_ = true;
    plat::TexFormat opaque_format_ = plat::TexFormat::RGB565;

    std::unique_ptr<plat::Texture> textures_[MAX_TEXTURES];
    char texture_names_[MAX_TEXTURES][NAME_CHARS + 1] = {};
    int16_t texture_refs_[MAX_TEXTURES] = {};

    std::vector<plat::TLVertex> opaque_;
    int opaque_count_ = 0;
    int opaque_texture_ = -1;

    batch<deferred_face> max_alpha_, max_color_;
    batch<ready_face> max_alpha_clp_, max_color_clp_;

    plat::Primitive primitive_ = plat::Primitive::TriangleList;
    int current_texture_ = -1;
    float light_r_ = 255.0f, light_g_ = 255.0f, light_b_ = 255.0f;
};
