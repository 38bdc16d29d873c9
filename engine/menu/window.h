// The page window of a menu session: the 640 x 480 page in system memory,
// the list of the page's widgets, the two copies a page change blends
// between (curtain wipe or cross-fade) and the page's music track.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/debug_log.h"
#include "engine/draw2d/pixmap.h"
#include "platform/surface.h"

class widget;

class window {
public:
    window(int x, int y, int width, int height);
    virtual ~window();
    window(const window&) = delete;
    window& operator=(const window&) = delete;

    // The same three slots as a widget.
    virtual void draw();    // snapshot, then every widget into the new-screen copy
    virtual void update();  // every active widget, in list order
    virtual void draw_rect(int x0, int y0, int x1, int y1);

    void add(widget* w);
    void remove(widget* w);  // unlinks it when listed
    void clear();  // empties the list; the widgets are not freed
    void snapshot();
    void begin_transition();
    void transition_step();
    void start_fade();
    void fade_step();
    int present();
    void lock();
    void unlock();
    void set_music(const char* file);
    void apply_music();
    int fade_out_music();

    bool in_transition() const { return curtain_x != PAGE_IDLE || fade_counter > 0; }
    // Where widgets paint now: the page, or the new-screen copy during a transition.
    pixmap& paint_target() { return in_transition() ? new_copy : page_pm; }
    plat::Surface& page() { return *page_surface; }
    const char* track_name() const { return track; }

    enum : int { PAGE_IDLE = 640, BAND = 128, STRIP = 32, FADE_STEPS = 15, TRACK_SIZE = 256 };

    int32_t x = 0, y = 0;
    widget* head = nullptr;
    widget* tail = nullptr;
    int32_t locked = 0;
    int32_t track_change = 0;
    int32_t music_fade = 0;  // 0 none, 1 fading in, 2 fading out
    int32_t music_volume = 0;
    display_error last_result = display_error::none;
    std::unique_ptr<plat::Surface> page_surface;
    pixmap page_pm;
    pixmap prev_copy, new_copy;
    int32_t fade_counter = 0;  // 0 none, 15 at the start
    int32_t curtain_x = PAGE_IDLE;
    int32_t pixel_count = 0;
    char track[TRACK_SIZE] = "SINNOMBRE";

private:
    void music_step();
    void finish_transition();
    std::vector<uint16_t> prev_pixels_, new_pixels_;
};
