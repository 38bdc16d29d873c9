/*
 * Keeps a menu page as pixels in system memory and carries its changes to the display. A page
 * change starts with draw, which copies the page into an old and a new picture and has the widgets
 * paint into the new one; begin_transition or start_fade then starts the blend between the two.
 * Each present call advances the wipe, the fade and the music by one step and sends the changed
 * rectangles to the primary surface. While a transition runs, draw_rect paints into the new
 * picture, so widgets never paint over the half-blended page.
 */
#include "engine/menu/window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/core/debug_log.h"
#include "engine/core/intrusive_list.h"
#include "engine/core/settings.h"
#include "engine/core/sys.h"
#include "engine/menu/menu.h"
#include "engine/menu/widgets.h"

namespace {

plat::PixelFormat page_format() { return sys ? sys->pixel_format() : plat::PixelFormat::RGB565; }

void set_fps(int rate) {
    if (sys) sys->set_fps(rate);
}

// Every pixel where the two copies differ becomes old x wo + new x (15 - wo).
void blend_span(uint16_t* out, const uint16_t* old_px, const uint16_t* new_px, int n, int wo) {
    // wo is the weight of the old picture in fifteenths: 12 takes 12/15 of the old pixel and 3/15
    // of the new one. Equal pixels are skipped, which relies on the page already holding them from
    // the snapshot.
    const uint16_t* to = blend_table[wo];
    const uint16_t* tn = blend_table[15 - wo];
    for (int i = 0; i < n; ++i) {
        const uint16_t a = old_px[i], b = new_px[i];
        if (a != b) out[i] = static_cast<uint16_t>(to[a] + tn[b]);
    }
}

}  // namespace

window::window(int wx, int wy, int width, int height) : x(wx), y(wy) {
    debug_log("window P2 sys %p", static_cast<void*>(sys));
    // The upper bound keeps both sides within the int16_t fields of the pixmaps and their product,
    // at most 16777216, within an int.
    width = std::clamp(width, 1, 4096);
    height = std::clamp(height, 1, 4096);
    page_surface = std::make_unique<plat::Surface>(width, height, page_format());
    debug_log("window P4");
    music_volume = 0;
    music_fade = 2;
    std::snprintf(track, sizeof track, "%s", "SINNOMBRE");
    lock();
    page_surface->fill(0);
    unlock();
    pixel_count = width * height;
    prev_pixels_.assign(static_cast<size_t>(pixel_count), 0);
    new_pixels_.assign(static_cast<size_t>(pixel_count), 0);
    // The pixmaps point into the vectors, so the vectors must keep their size for the life of the
    // window.
    prev_copy = {static_cast<int16_t>(width), static_cast<int16_t>(height), prev_pixels_.data()};
    new_copy = {static_cast<int16_t>(width), static_cast<int16_t>(height), new_pixels_.data()};
    page_pm = {static_cast<int16_t>(width), static_cast<int16_t>(height), page_surface->pixels()};
    fade_counter = 0;
    curtain_x = PAGE_IDLE;
    debug_log("window END");
}

window::~window() {
    debug_log("~window P1");
    clear();
    debug_log("~window END");
}

void window::add(widget* w) { intrusive_list::push_back(head, tail, w); }

void window::remove(widget* w) { intrusive_list::remove(head, tail, w); }

void window::clear() { intrusive_list::clear(head, tail); }

void window::snapshot() {
    std::memcpy(prev_pixels_.data(), page_surface->pixels(), prev_pixels_.size() * 2);
    std::memcpy(new_pixels_.data(), page_surface->pixels(), new_pixels_.size() * 2);
}

void window::draw() {
    // Taken first, so that wherever no widget paints the two copies stay equal and the blend has
    // nothing to do there. It copies the page as it is now, so a call in the middle of a
    // transition would take a half-blended page as the old picture.
    snapshot();
    for (widget* w = head; w; w = w->next)
        if (w->active) w->draw(new_copy);
}

void window::update() {
    for (widget* w = head; w;) {
        // The successor is read before the call, so a widget may unlink itself in its update; it
        // must not unlink or free that successor.
        widget* n = w->next;
        if (w->active) w->update();
        w = n;
    }
}

void window::draw_rect(int cx0, int cy0, int cx1, int cy1) {
    pixmap& target = paint_target();
    for (widget* w = head; w; w = w->next)
        if (w->active) w->draw_rect(target, cx0, cy0, cx1, cy1);
}

void window::lock() {
    // Locks do not nest: a second lock is logged and ignored, and a single unlock releases the
    // page.
    if (locked) {
        debug_log("No puedo bloquear la superficie.");
        return;
    }
    page_surface->lock();
    page_pm.pixels = page_surface->pixels();
    locked = 1;
}

void window::unlock() {
    if (!locked) {
        debug_log("No puedo desbloquear la superficie.");
        return;
    }
    page_surface->unlock();
    locked = 0;
}

// ---- transitions ----------------------------------------------------------

void window::begin_transition() {
    if (cfg_curtains) menu_audio_out().play_sample(g_snd_pasapan);
    // A wipe that is already running keeps its position. A new one starts a full band left of the
    // page, at -128.
    if (curtain_x == PAGE_IDLE) curtain_x = -BAND;
    set_fps(30);
    g_screen_ready = 0;
}

void window::finish_transition() {
    g_screen_ready = 1;
    // Overwrites whatever mix the blend left, so the page ends as exactly the new picture even
    // when steps were skipped.
    std::memcpy(page_surface->pixels(), new_pixels_.data(), new_pixels_.size() * 2);
    GAddDirtyRect(0, 0, page_pm.width, page_pm.height);
    set_fps(60);
}

void window::transition_step() {
    // Comes before the idle test because music fades also run when no page change is going on.
    music_step();
    if (curtain_x == PAGE_IDLE) return;
    if (!cfg_curtains) {
        curtain_x = PAGE_IDLE;
        finish_transition();
        return;
    }
    const int w = page_pm.width, h = page_pm.height;
    GAddDirtyRect(curtain_x, 0, curtain_x + BAND, h);
    uint16_t* page_px = page_surface->pixels();
    // The band has 128 / 32 = 4 strips with old weights 0, 4, 8 and 12 from left to right. As it
    // moves one strip per call, a given column is painted with 12, 8, 4 and finally 0, which is
    // the new picture. At -128 all strips are still off the page and are skipped.
    for (int k = 0; k < BAND / STRIP; ++k) {
        const int s0 = std::max(0, curtain_x + STRIP * k);
        const int s1 = std::min(w, curtain_x + STRIP * (k + 1));
        if (s1 <= s0) continue;
        for (int row = 0; row < h; ++row) {
            const size_t at = static_cast<size_t>(row) * w + s0;
            blend_span(page_px + at, prev_pixels_.data() + at, new_pixels_.data() + at, s1 - s0, 4 * k);
        }
    }
    curtain_x += STRIP;
    if (curtain_x >= PAGE_IDLE) {
        curtain_x = PAGE_IDLE;
        g_screen_ready = 1;
        GAddDirtyRect(0, 0, w, h);
        set_fps(60);
    }
}

void window::start_fade() {
    if (fade_counter > 0) return;
    fade_counter = FADE_STEPS;
    g_screen_ready = 0;
    set_fps(30);
}

void window::fade_step() {
    if (!cfg_curtains) {
        fade_counter = 0;
        finish_transition();
        return;
    }
    const int a = fade_counter;
    // The counter is the old picture's weight, from 15 down to 2; at 1 nothing is blended because
    // finish_transition copies the new picture below. Skipping a blend still lowers the counter,
    // so the fade takes the same number of steps.
    if ((!sys || sys->frame_drawn) && a > 1)
        blend_span(page_surface->pixels(), prev_pixels_.data(), new_pixels_.data(), pixel_count, a);
    --fade_counter;
    if (fade_counter <= 0) {
        fade_counter = 0;
        finish_transition();
    }
}

int window::present() {
    transition_step();
    if (fade_counter > 0) fade_step();
    // Read after the fade step: the last one leaves the counter at 0, and the page then goes out
    // through the full-page dirty rectangle that finish_transition added.
    const bool whole = fade_counter > 0 || (sys && sys->restore_surfaces);
    if (!sys || !sys->primary) return 0;
    plat::Surface& out = *sys->primary;
    const plat::Surface& pg = *page_surface;
    if (whole) {
        // After a display restore the primary page lost everything: send the page whole.
        out.blit(x, y, pg, {0, 0, pg.width(), pg.height()});
        return 1;
    }
    for (int i = 0; i < g_ndirty; ++i) {
        const dirty_rect& d = g_dirty[i];
        plat::Rect r{d.x0, d.y0, std::min(d.x1, pg.width()), std::min(d.y1, pg.height())};
        if (r.empty()) continue;
        if (!out.blit(x + r.left, y + r.top, pg, r)) last_result = display_error::copy_failed;
    }
    return 1;
}

// ---- music ------------------------------------------------------------------

void window::set_music(const char* file) {
    if (!file) file = "";
    // Compares only the 255 characters that track can hold, so a longer name still matches its own
    // shortened copy.
    if (std::strncmp(file, track, sizeof track - 1) != 0) {
        track_change = 1;
        if (music_volume > 0) music_fade = 2;
        std::snprintf(track, sizeof track, "%s", file);
    } else {
        track_change = 0;
    }
}

void window::music_step() {
    menu_audio& out = menu_audio_out();
    if (music_fade == 1) {
        // The configured volume may be anything the file held: 0..100 here.
        const int target = std::clamp(static_cast<int>(cfg_music_volume), 0, 100);
        music_volume = std::clamp(music_volume + 4, 0, 100);
        if (music_volume >= target) {
            music_volume = target;
            music_fade = 0;
        }
        out.set_music_volume(music_volume);
    } else if (music_fade == 2) {
        // Volume 10 goes to 6, 2 and then -2, which becomes 0 and ends the fade. The test below
        // can then start the waiting track in the same call.
        music_volume = std::clamp(music_volume, 0, 100) - 4;
        if (music_volume <= 0) {
            music_volume = 0;
            music_fade = 0;
        }
        out.set_music_volume(music_volume);
    }
    // A new track waits until no fade is running, so the old one is faded out before it is
    // replaced; the new one then fades in.
    if (track_change && music_fade == 0) {
        track_change = 0;
        if (cfg_music)
            out.play_music(track);
        else
            out.stop_music();
        music_fade = 1;
    }
}

void window::apply_music() {
    menu_audio& out = menu_audio_out();
    if (cfg_music) {
        out.play_music(track);
        out.set_music_volume(music_volume);
    } else {
        out.stop_music();
    }
}

// Takes one step per call and returns 1 until the volume would fall below zero. From 4 the first
// call sets 0 and returns 1, and the next returns 0.
int window::fade_out_music() {
    music_fade = 2;
    music_volume = std::clamp(music_volume, 0, 100) - 4;
    if (music_volume < 0) {
        music_volume = 0;
        music_fade = 0;
        menu_audio_out().set_music_volume(0);
        return 0;
    }
    menu_audio_out().set_music_volume(music_volume);
    return 1;
}
