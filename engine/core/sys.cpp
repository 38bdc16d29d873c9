/*
 * Brings the display up, ends each frame and takes everything down again. Both constructors go
 * through construct, which gets the mode, then the pages, then the renderer, and then the input,
 * cameras and pipelines that are built on them. present empties the pipelines into the renderer,
 * lays the 2D overlays over the scene and shows the page. change_res repeats the mode, page and
 * renderer steps on a live object and hands the results to the cameras and pipelines. The page
 * pointers are shared by all these paths and are never deleted here.
 */
#include "engine/core/sys.h"

#include <algorithm>

#include "engine/scene/camera.h"
#include "engine/core/debug_log.h"
#include "engine/core/intrusive_list.h"
#include "engine/input/input.h"
#include "engine/core/pump.h"
#include "engine/core/object3d.h"
#include "engine/scene/pipeline.h"
#include "engine/render/renderer.h"
#include "engine/core/settings.h"
#include "engine/core/shell.h"
#include "platform/display.h"

class sys* sys = nullptr;
float g_scale_x = 1.0f, g_scale_y = 1.0f;
int32_t g_object_id = 0;

input* g_input = nullptr;
// g_camera1/2 are defined with the cameras, g_pipeline1/2 with the pipelines.

namespace {

bool pump_for_input() { return pump_within_frame(); }

}  // namespace

sys::sys(int w, int h) {
    // A constructor returns no value, so the outcome is kept in complete, where ok() reads it.
    complete = construct(w, h, "system1:No puedo establecer el modo de vídeo.");
}

sys::sys() {
    int w = 640, h = 480;
    chosen_mode(w, h);
    complete = construct(w, h, "system2:No puedo establecer el modo de vídeo.");
}

// The steps run in order of dependence and the first failure returns false with the later ones not
// run. A half-built object can still be deleted, since rend and the pages start as null and delete
// does nothing on null.
bool sys::construct(int w, int h, const char* mode_message) {
    width = w;
    height = h;
    bForceUseRGB = g_force_rgb;

    // The display needs the game window.
    if (!plat::window_open()) {
        debug_log("No puedo establecer el modo de cooperacion.");
        log_display_error(display_error::no_window);
        return false;
    }
    fpu_single();
    if (!plat::set_display_mode(width, height)) {
        debug_log("%s", mode_message);
        log_display_error(display_error::mode_refused);
        return false;
    }
    // Must come before a bitmap or font is loaded, because the renderer's 2D side applies the two
    // scales once, at load time.
    compute_scale();
    if (!attach_pages()) return false;

    make_renderer();

    // The same pair that set_fps(30) gives: 1000 / 30 is cut to 33 ms.
    frame_time = 33;
    fps = 30.0f;
    g_input = new input();
    set_input_message_pump(pump_for_input);
    // Each pipeline takes a reference to its camera, so the camera comes first. The second pair is
    // made even without a split screen; present flushes it only while split is set.
    g_camera1 = new camera(width, height);
    g_pipeline1 = new pipeline(rend, width, height, *g_camera1);
    g_camera2 = new camera(width, height);
    g_pipeline2 = new pipeline(rend, width, height, *g_camera2);
    create_sys_companions();  // the network object
    if (rend) rend->clear_zbuffer();

    // The pixel layout is read from the page itself: a green mask of 0x07E0 has six bits and means
    // 5-6-5, and other masks count as 5-5-5. pixel_format() relies on the result. The lock also
    // fills in pitch.
    if (lock()) {
        if (back->green_mask() != 0x07E0) bits_per_pixel = 15;
        unlock();
    }
    return true;
}

// A new renderer on the back buffer, mip levels off. On the software path it
// brings its own system-memory back buffer, which present then copies.
void sys::make_renderer() {
    rend = new renderer(back, bForceUseRGB != 0);
    rend->mip_levels_on = 0;
    if (rend->system_memory_mode() && rend->system_back_buffer) {
        // The renderer keeps ownership of this surface, so sysmem_back and back are dead as soon
        // as rend is deleted.
        sysmem_back = rend->system_back_buffer.get();
        back = sysmem_back;
        system_memory_mode = 1;
    }
}

// Fetches the page pointers afresh, so it follows each successful mode change. If the back page is
// missing, primary is set and back is null, which present, clear and lock test for.
bool sys::attach_pages() {
    primary = plat::primary_page();
    if (!primary) {
        debug_log("No puedo crear la página delantera.");
        log_display_error(display_error::no_page);
        return false;
    }
    back = plat::back_page();
    if (!back) {
        debug_log("No puedo coger la página trasera.");
        log_display_error(display_error::no_page);
        return false;
    }
    return true;
}

void sys::compute_scale() {
    // The factors are 1/640 and 1/480. An 800 x 600 display gives 1.25 for both, and 640 x 480
    // gives 1, which the 2D loaders take as no scaling.
    g_scale_x = static_cast<float>(width) * 0.0015625f;
    g_scale_y = static_cast<float>(height) * 0.0020833334f;
}

sys::~sys() {
    // Runs first, while the renderer and the pages still exist.
    release_2d();
    fpu_restore();
    // The 640x480 scale belongs to this display: without one it is 1 again.
    g_scale_x = g_scale_y = 1.0f;
    destroy_sys_companions();
    // The pipelines were given the cameras and the renderer, so they go before both.
    delete g_pipeline1;
    g_pipeline1 = nullptr;
    delete g_pipeline2;
    g_pipeline2 = nullptr;
    delete g_input;
    g_input = nullptr;
    set_input_message_pump(nullptr);
    delete g_camera1;
    g_camera1 = nullptr;
    delete g_camera2;
    g_camera2 = nullptr;
    delete rend;
    rend = nullptr;
    // The list never owns its objects; those still in it are cut loose so
    // that their destructors find nothing to unlink.
    intrusive_list::clear(head, tail);
    if (sysmem_back) sysmem_back = nullptr;
    primary = back = nullptr;
    plat::restore_display_mode();
    // Inside the class the plain name sys means the class, so the global needs the ::. Only the
    // instance it points to clears it.
    if (::sys == this) ::sys = nullptr;
}

bool sys::contains(const object3d* obj) const { return intrusive_list::contains(head, obj); }

int sys::object_count() const { return intrusive_list::count(head); }

void sys::add_object(object3d* obj) {
    // An id is used up only when push_back accepts the object; a refused one keeps the id it had.
    if (intrusive_list::push_back(head, tail, obj)) obj->id = g_object_id++;
}

void sys::remove_object(object3d* obj) { intrusive_list::remove(head, tail, obj); }

int sys::present() {
    // The order of the calls is the order of painting: scene, sprites, then text. The screenshot
    // step follows them and precedes the showing of the page.
    if (g_pipeline1) g_pipeline1->flush();
    if (split && g_pipeline2) g_pipeline2->flush();
    if (rend) rend->end_scene();
    present_sprites();
    present_text_items();
    if (screenshot_request) present_screenshot();

    restore_surfaces = 0;
    if (!primary || !back) {
        last_result = display_error::no_page;
        return 0;
    }
    // On the software path the frame was drawn in system memory and must reach the primary page
    // first. Menu-page mode skips the copy, which would paint over the menu drawn straight on that
    // page.
    if (!menu_page_mode && system_memory_mode && sysmem_back &&
        !primary->blit(0, 0, *sysmem_back, {0, 0, sysmem_back->width(), sysmem_back->height()})) {
        last_result = display_error::copy_failed;
        debug_log("No puedo volcar el buffer de system en visual.");
        log_display_error(last_result);
        return 0;
    }
    // In menu-page mode there is no flip: the menu kit draws on the primary
    // page, which is shown as it is; so is the software device's copy.
    const bool shown =
        menu_page_mode || (system_memory_mode && sysmem_back) ? plat::show_primary() : plat::flip();
    if (!shown) {
        last_result = display_error::page_not_shown;
        debug_log("No puedo mostrar la página.");
        log_display_error(last_result);
        return 0;
    }
    last_result = display_error::none;
    return 1;
}

void sys::clear() {
    if (!clearing_enabled) return;
    if (!back) {
        debug_log("No puedo borrar la superficie.");
        log_display_error(display_error::no_page);
        return;
    }
    // clear_color already holds a pixel of the display's format, converted by set_clear_color, so
    // it needs no further work here.
    back->fill(static_cast<uint16_t>(clear_color));
}

uint16_t* sys::lock() {
    if (!back) {
        debug_log("No puedo bloquear la superficie.");
        log_display_error(display_error::no_page);
        return nullptr;
    }
    int p = 0;
    uint16_t* px = back->lock(&p);
    pitch = p;
    return px;
}

void sys::unlock() {
    if (!back || !back->locked()) {
        debug_log("No puedo desbloquear la superficie.");
        log_display_error(display_error::no_page);
        return;
    }
    back->unlock();
}

void sys::set_split(int on, int orientation) {
    split = on;
    split_orientation = orientation;
    // The last argument tells the second viewport from the first. Switching the split off leaves
    // the second pipeline alone, as present does not flush it then.
    if (g_pipeline1) g_pipeline1->set_split(width, height, on, orientation, false);
    if (on && g_pipeline2) g_pipeline2->set_split(width, height, on, orientation, true);
}

void sys::set_fps(int rate) {
    fps = static_cast<float>(rate);
    // Whole milliseconds, rounded down: 60 gives 16. A rate of 2000 would divide to 0, which means
    // no pacing, so the result is held at 1 or more and only a rate of 0 turns pacing off.
    frame_time = rate == 0 ? 0 : std::max(1, 1000 / rate);
}

void sys::set_clear_color(uint32_t rgb) { clear_color = plat::rgb_to_pixel(rgb, pixel_format()); }

void sys::set_ambient(float r, float g, float b, float base_fog) {
    if (g_pipeline1) g_pipeline1->set_ambient(r, g, b, base_fog);
    if (g_pipeline2) g_pipeline2->set_ambient(r, g, b, base_fog);
}

void sys::set_light(float x, float y, float z, float r, float g, float b) {
    if (g_pipeline1) g_pipeline1->set_light(x, y, z, r, g, b);
    if (g_pipeline2) g_pipeline2->set_light(x, y, z, r, g, b);
}

void sys::set_fog(float start, float end, uint32_t rgb) {
    if (g_pipeline1) g_pipeline1->set_fog(start, end, static_cast<int32_t>(rgb));
    if (g_pipeline2) g_pipeline2->set_fog(start, end, static_cast<int32_t>(rgb));
    // Clearing to the fog colour lets geometry that has faded fully into the fog meet a background
    // of the same colour.
    set_clear_color(rgb);
    if (rend) rend->fog_on(rgb);
}

void sys::mono_off() {
    if (rend) rend->mono_off();
}

int sys::downsample(plat::Surface* dst, plat::Surface* src) {
    // A source larger than twice the destination passes too. For a 32 x 32 destination, 64 x 64 is
    // accepted and 63 x 64 is refused.
    if (!dst || !src || dst->format() != src->format() || src->width() < dst->width() * 2 ||
        src->height() < dst->height() * 2) {
        debug_log("downsample: the source is not twice the destination");
        return 0;
    }
    int sp = 0, dp = 0;
    const uint16_t* s = src->lock(&sp);
    uint16_t* d = dst->lock(&dp);
    const plat::TexFormat f = src->format() == plat::PixelFormat::RGB565 ? plat::TexFormat::RGB565 : plat::TexFormat::RGB555;
    // The pitches from lock are in bytes, and halving them gives 16-bit pixels.
    plat::downsample_level(d, dst->width(), dst->height(), s, src->width(), src->height(), f, dp / 2, sp / 2);
    dst->unlock();
    src->unlock();
    return 1;
}

int sys::change_res(int w, int h) {
    if (w == -1 && h == -1) chosen_mode(w, h);
    // The renderer draws on the old pages and owns sysmem_back, so it goes first and the pointers
    // are cleared with it. A leftover sysmem_back would make present copy from freed memory.
    delete rend;
    rend = nullptr;
    primary = back = nullptr;
    sysmem_back = nullptr;
    system_memory_mode = 0;
    bool ok = false;
    if (w != width || h != height) {
        // The new mode's pages; on failure the old mode and its pages stay.
        if (!plat::set_display_mode(w, h)) {
            debug_log("change_res:No puedo establecer el modo de vídeo.");
            log_display_error(display_error::mode_refused);
            // The old mode gets its pages and a renderer again, but ok stays false, so the caller
            // still receives 0.
            if (attach_pages()) make_renderer();
        } else {
            width = w;
            height = h;
            compute_scale();
            ok = attach_pages();
        }
    } else if (!plat::set_display_mode(w, h)) {  // same size: the pages are still made anew
        debug_log("No puedo crear la página delantera.");
        log_display_error(display_error::mode_refused);
    } else {
        ok = attach_pages();
    }
    if (ok) make_renderer();
    // Whatever happened, the cameras and pipelines now see this display and
    // this renderer (none when it could not be made), never the deleted one.
    if (g_camera1) g_camera1->reset(width, height);
    if (g_camera2) g_camera2->reset(width, height);
    if (g_pipeline1 && g_camera1) g_pipeline1->reset(rend, width, height, *g_camera1);
    if (g_pipeline2 && g_camera2) g_pipeline2->reset(rend, width, height, *g_camera2);
    if (!ok) return 0;
    debug_log("change_res End");
    return 1;
}

// The FPU needs no mode switch here: floating point is SSE, single
// precision where the code says float, round-to-nearest.
void sys::fpu_single() {}
void sys::fpu_restore() {}
