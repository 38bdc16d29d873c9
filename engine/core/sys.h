// The display object: the one `sys` of the program. It owns the display
// pages, the renderer, the display list of 3D objects, the 2D overlays, the
// frame rate of the main loop and the split-screen setting, and creates the
// engine's other singletons. Every 2D position given to the engine is in
// 640 x 480 units; g_scale_x and g_scale_y turn them into display pixels.
//
// The global `sys` is a pointer to the one instance (a variable and its class
// share the name; write `class sys` where the type is meant).
#pragma once
#include <cstdint>

#include "engine/core/debug_log.h"
#include "platform/surface.h"

class object3d;
class renderer;
class pack;

// A sprite: a loaded bitmap shown at a position. Free when state is 0.
struct sys_sprite {
    int16_t state = 0;  // bit 0 used, bit 1 visible
    int16_t x = 0, y = 0;  // display pixels
    int16_t bitmap = -1;
    int16_t flags = 0;     // anchor flags
    int16_t crop_right = 0, crop_bottom = 0;
};

// A text item: the caller's text, drawn as it reads at each present.
struct sys_text_item {
    int32_t x = -1, y = 0;  // display pixels; x -1 and used 0 = free
    int32_t font = -1;
    int32_t flags = 0;
    const char* text = nullptr;
    int32_t used = 0;
};
class input;
class camera;
class pipeline;
class network;

class sys {
public:
    // Low resolution: the given mode (doInit passes 320 x 200).
    sys(int width, int height);
    // The mode chosen in the setup dialog (g_modes at cfg_resolution).
    sys();
    ~sys();
    sys(const class sys&) = delete;
    class sys& operator=(const class sys&) = delete;

    // False when construction failed midway; such an object must be deleted.
    bool ok() const { return complete; }

    void add_object(object3d* obj);
    void remove_object(object3d* obj);
    bool contains(const object3d* obj) const;
    int object_count() const;

    // The frame's end: 3D scene, sprites, text, screenshot, then the page
    // shown. 0 (logged, last_result says why) when the page was not shown.
    int present();
    void clear();
    uint16_t* lock();
    void unlock();
    void set_split(int on, int orientation);
    void set_fps(int rate);
    void set_clear_color(uint32_t rgb);
    void set_ambient(float r, float g, float b, float base_fog);
    void set_light(float x, float y, float z, float r, float g, float b);
    void set_fog(float start, float end, uint32_t rgb);
    void mono_off();
    // 2x2 box filter of src into dst (used for mip levels). 0 when src is
    // smaller than twice dst, or the formats differ.
    int downsample(plat::Surface* dst, plat::Surface* src);
    // -1, -1: back to the mode chosen in the setup dialog. 1 on success.
    int change_res(int width, int height);
    void fpu_single();
    void fpu_restore();

    plat::PixelFormat pixel_format() const {
        return bits_per_pixel == 15 ? plat::PixelFormat::RGB555 : plat::PixelFormat::RGB565;
    }
    class renderer* get_renderer() const { return rend; }

    // Display list.
    object3d* head = nullptr;
    object3d* tail = nullptr;
    // Split screen: two viewports; orientation nonzero = side by side.
    int32_t split = 0;
    int32_t split_orientation = 0;
    int32_t bForceUseRGB = 0;
    // Set while a menu session is open: present shows the primary page
    // without flipping (the menu kit draws straight onto it).
    int32_t menu_page_mode = 0;
    // Set on activation; cleared at the start of each present's flip.
    int32_t restore_surfaces = 0;
    class renderer* rend = nullptr;
    int32_t width = 0, height = 0;
    int32_t bits_per_pixel = 16;
    int32_t pitch = 0;
    int32_t clear_color = 0;
    int32_t frame_time = 33;  // ms per frame; 0 = no pacing
    int32_t frame_drawn = 0;
    float fps = 30.0f;
    int32_t screenshot_request = 0;
    char screenshot_dir[256] = ".";
    plat::Surface* primary = nullptr;
    plat::Surface* back = nullptr;
    // The software device's back buffer (the renderer creates it); present
    // copies it onto the primary page instead of flipping.
    plat::Surface* sysmem_back = nullptr;
    int32_t system_memory_mode = 0;
    int32_t clearing_enabled = 1;
    // While 0 the text items are not drawn (the races switch it off and on).
    int32_t text_enabled = 1;
    int16_t background_bitmap = -1;
    display_error last_result = display_error::none;

    // ---- 2D overlays: bitmaps, sprites, text items, fonts, screenshots ----
    enum : int { MAX_SPRITES = 256, MAX_TEXT_ITEMS = 256 };
    int load_bmp(const char* file, pack* pk, uint16_t colour_key);
    void unload_bmp(int bitmap);
    void unload_all_bmp();
    int add_sprite(int bitmap, int x, int y, int flags);
    int move_sprite(int sprite, int x, int y, int flags);
    void show_sprite(int sprite, int on);
    void set_sprite_bmp(int sprite, int bitmap);
    void crop_sprite(int sprite, int crop_right, int crop_bottom, int flags);
    void remove_sprite(int sprite);
    void remove_all_sprites();
    void set_background(int bitmap);
    void clear_background();
    int load_font(const char* file, pack* pk, const char* table, int spacing);
    int load_font_unscaled(const char* file, pack* pk, const char* table, int spacing);
    void unload_font(int font);
    int add_text(int x, int y, const char* text, int font, int flags);
    void remove_text(int item);
    void remove_all_texts();
    void request_screenshot() { screenshot_request = 1; }
    void save_screenshot();
    void grab_texture(const char* name, int left, int top, int right, int bottom);
    void bmp_to_texture(const char* name, int x, int y, int width, int height, const char* bitmap);
    uint16_t* lock_bmp(int bitmap, int* row_length, int* height, int* bits);
    void unlock_bmp(int bitmap);
    void blit_bmp(int destination, int source);
    void say_2_txt(const char* texture, int x, int y, const char* text, int font);
    // The background bitmap over the whole back buffer (the main loop, before
    // every frame).
    void draw_background();

    sys_text_item text_items[MAX_TEXT_ITEMS];
    sys_sprite sprites[MAX_SPRITES];
    int32_t screenshot_count = 0;  // screenshots written in this run

    // The 2D layer's steps of present (sprites, text items, screenshot) and
    // its release at destruction; defined with the sprites and text items.
    void present_sprites();
    void present_text_items();
    void present_screenshot();
    void release_2d();

private:
    bool construct(int w, int h, const char* mode_message);
    bool attach_pages();
    void make_renderer();
    void compute_scale();
    bool complete = false;
};

extern class sys* sys;
extern float g_scale_x, g_scale_y;
extern int32_t g_object_id;

// The singletons created by sys (null until their modules exist).
extern input* g_input;
extern camera* g_camera1;
extern camera* g_camera2;
extern pipeline* g_pipeline1;
extern pipeline* g_pipeline2;
extern network* g_network;
