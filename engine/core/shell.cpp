#include "engine/core/shell.h"

#include <cstdio>

#include "engine/core/pump.h"
#include "engine/scene/camera.h"
#include "engine/core/debug_log.h"
#include "engine/input/input.h"
#include "engine/core/object3d.h"
#include "engine/scene/pipeline.h"
#include "engine/render/renderer.h"
#include "engine/core/settings.h"
#include "engine/core/sys.h"
#include "engine/sound/sound.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/platform.h"
#include "platform/text.h"

screen_init_fn g_screen_init = nullptr;
screen_loop_fn g_screen_loop = nullptr;
screen_end_fn g_screen_end = no_op;

int g_quit = 0;
int g_active = 0;
uint32_t g_next_frame = 0;
int g_frame_count = 0;
int g_setup_switch = 0;
const char* const g_window_title = "Velmora 2000 Ostrevo";

namespace {

// 1 from a screen's Init returning nonzero until its End has run.
int g_screen_live = 0;

void run_screen_end() {
    g_screen_live = 0;
    if (g_screen_end) g_screen_end();
}

// Times compare by their difference, so the 49-day wrap does no harm.
bool reached(uint32_t now, uint32_t when) { return static_cast<int32_t>(now - when) >= 0; }

void advance_all() {
    if (!sys) return;
    for (object3d* o = sys->head; o;) {
        object3d* n = o->next;
        o->advance();
        o = n;
    }
}

void draw_all() {
    if (!sys) return;
    for (object3d* o = sys->head; o;) {
        object3d* n = o->next;
        o->draw();
        o = n;
    }
}

// Camera updates: all of them after a screen change, the dirty ones before
// drawing (the second camera only in split screen).
void update_cameras(bool only_dirty) {
    if (g_camera1 && (!only_dirty || g_camera1->dirty)) g_camera1->update();
    if (sys && sys->split && g_camera2 && (!only_dirty || g_camera2->dirty)) g_camera2->update();
}
void reset_face_counters() {
    if (g_pipeline1) g_pipeline1->polygon_count = 0;
    if (g_pipeline2) g_pipeline2->polygon_count = 0;
}
void renderer_begin_scene() {
    if (sys && sys->rend) sys->rend->begin_scene();
}
void renderer_end_scene() {
    if (sys && sys->rend) sys->rend->end_scene();
}
void renderer_clear_zbuffer() {
    if (sys && sys->rend) sys->rend->clear_zbuffer();
}
void input_poll() {
    if (g_input) g_input->poll();
}

// The message pump of one iteration; the headless script releases the events
// of the coming iteration first.
void pump_for_next_iteration() {
    plat::set_next_frame_number(g_frame_count + 1);
    poll_messages();
}

}  // namespace

void reset_frame_timer() { g_next_frame = get_time_ms() + 10; }

void no_op() {}

bool pump_within_frame() {
    if (!poll_messages() && plat::headless() && !g_quit) {
        // Nothing came: a headless script releases its events only frame by
        // frame, so the wait takes the next frame. It counts as an iteration
        // (towards the frame limit, which ends the wait) and as a frame of
        // the virtual clock.
        ++g_frame_count;
        plat::wait_until(get_time_ms() + static_cast<uint32_t>(sys && sys->frame_time > 0 ? sys->frame_time : 33));
        plat::set_next_frame_number(g_frame_count);
        poll_messages();
    }
    return !g_quit;
}

void main_window_proc(const plat::Event& e) {
    switch (e.type) {
    case plat::EventType::Quit:
        g_quit = 1;
        break;
    case plat::EventType::FocusGained:
        g_active = 1;
        if (sys) sys->restore_surfaces = 1;
        g_next_frame = get_time_ms();
        break;
    case plat::EventType::FocusLost:
        g_active = 0;
        break;
    case plat::EventType::KeyUp:
    case plat::EventType::Char:
        // The input devices keep the last character (-1 after a key release,
        // else the typed byte) from these same events.
        break;
    default:
        break;
    }
}

bool is_setup_command_line(const std::string& command_line) {
    return plat::upper_ascii(command_line) == "/SETUP";
}

void run_first_screen() {
    debug_log("LOG: Init");
    g_screen_live = 0;
    if (!g_screen_init || !g_screen_init()) {
        g_quit = 1;
    } else {
        g_screen_live = 1;
        update_cameras(false);
        advance_all();
    }
    g_next_frame = g_last_time = get_time_ms();
    if (!g_quit) pump_for_next_iteration();
}

void main_loop_iteration() {
    ++g_frame_count;
    g_frame_delta = get_time_ms() - g_last_time;
    g_last_time = get_time_ms();

    if (g_active && sys) {
        input_poll();
        sys->clear();
        renderer_clear_zbuffer();
        sys->draw_background();
        renderer_begin_scene();
        if (!g_screen_loop || !g_screen_loop()) {
            renderer_end_scene();
            run_screen_end();
            if (sys->head) debug_log("En la ultima pantalla se ha quedado algo sin borrar!!!");
            if (!g_screen_init || !g_screen_init()) {
                g_quit = 1;
                return;  // no pump in this iteration
            }
            g_screen_live = 1;
            update_cameras(false);
            advance_all();
        }

        const uint32_t now = get_time_ms();
        if (reached(now, g_next_frame) && sys->frame_time != 0) {
            sys->frame_drawn = 0;
            renderer_end_scene();
            advance_all();
            g_next_frame += static_cast<uint32_t>(sys->frame_time);
        } else {
            sys->frame_drawn = 1;
            run_receive_hooks();
            update_cameras(true);
            reset_face_counters();
            draw_all();
            sys->present();
            while (sys->frame_time != 0 && !reached(get_time_ms(), g_next_frame)) plat::wait_until(g_next_frame);
            g_next_frame += static_cast<uint32_t>(sys->frame_time);
        }
    }
    pump_for_next_iteration();
}

void run_main_loop() {
    while (!g_quit) main_loop_iteration();
}

void end_running_screen() {
    if (g_screen_live) run_screen_end();
    run_shutdown_hooks();  // the menu kit closes a session left open
}
