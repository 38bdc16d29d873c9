#include "engine/core/shell.h"

#include <cctype>
#include <cstdio>

#include "engine/scene/camera.h"
#include "engine/core/debug_log.h"
#include "engine/input/input.h"
#include "engine/net/network.h"
#include "engine/core/object3d.h"
#include "engine/scene/pipeline.h"
#include "engine/render/renderer.h"
#include "engine/core/settings.h"
#include "engine/core/sys.h"
#include "engine/menu/menu.h"
#include "engine/sound/sound.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/platform.h"

screen_init_fn g_screen_init = nullptr;
screen_loop_fn g_screen_loop = nullptr;
screen_end_fn g_screen_end = no_op;

int g_quit = 0;
int g_active = 0;
uint32_t g_next_frame = 0;
uint32_t g_last_time = 0;
uint32_t g_frame_delta = 0;
int g_frame_count = 0;
void* g_hinstance = nullptr;
void* g_hwnd = nullptr;
int g_setup_switch = 0;
const char* const g_window_title = "Velmora 2000 Ostrevo";

namespace {

int g_instance_token = 0;
int g_window_token = 0;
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
void network_receive() {
    if (g_network) g_network->receive();
}

// The message pump of one iteration; the headless script releases the events
// of the coming iteration first.
void pump_for_next_iteration() {
    plat::set_next_frame_number(g_frame_count + 1);
    poll_messages();
}

}  // namespace

uint32_t get_time_ms() { return plat::get_time_ms(); }

void reset_frame_timer() { g_next_frame = get_time_ms() + 10; }

void no_op() {}

void poll_messages() {
    for (;;) {
        network_receive();
        plat::Event e;
        if (!plat::poll_event(e)) break;
        main_window_proc(e);
    }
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
    std::string up = command_line;
    for (char& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return up == "/SETUP";
}

int doInit(void* instance, int /*show*/) {
    debug_log("doInit.");
    // The setup dialog is not shown yet: start-up goes on as if it had closed
    // at once with the stored choices.
    load_setup_choices(g_setup_switch);
    debug_log("tras dialog!!");

    if (!plat::open_window(g_window_title, 640, 480)) {
        debug_log("ERROR: Create Window ");
        return 0;
    }
    g_hwnd = &g_window_token;
    // Showing the window activates it.
    g_active = 1;
    g_next_frame = get_time_ms();
    debug_log("LOG: Ventana creada");

    if (cfg_soft)
        sys = new class sys(instance, g_hwnd, 320, 200);
    else
        sys = new class sys(instance, g_hwnd);
    if (!sys->ok()) {
        // A half-built display is never used: start-up fails here.
        debug_log("No se pudo crear el display.");
        delete sys;
        sys = nullptr;
        return 0;
    }
    if (cfg_soft) {
        for (pipeline* p : {g_pipeline1, g_pipeline2}) {
            if (!p) continue;
            p->clip_right_x = static_cast<float>(sys->width - 1);
            p->clip_bottom_y = static_cast<float>(sys->height - 1);
        }
    }

    debug_log("LOG: Sonido");
    g_sound = new sound();
    debug_log("LOG: InitSys");
    if (!InitSys()) return 0;
    debug_log("LOG: InitSys OK");
    return 1;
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
            network_receive();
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
    GEndMenu();  // returns at once when no session is open
}

void shutdown_engine() {
    // The loop may stop while a screen is up (window closed, frame limit):
    // its End and the menu session go before the game's data.
    end_running_screen();
    EndSys();
    delete g_sound;
    g_sound = nullptr;
    if (sys && sys->head) debug_log("No se liberaron todos los objetos");
    delete sys;
    sys = nullptr;
}

int WinMain(int argc, const char* const* argv) {
    plat::ParsedCommandLine cl = plat::parse_command_line(argc, argv);
    if (!cl.error.empty()) {
        std::fprintf(stderr, "velmora: %s\n%s", cl.error.c_str(), plat::options_usage());
        return 2;
    }
    g_setup_switch = is_setup_command_line(cl.game_command_line) ? 1 : 0;

    std::string error;
    if (!plat::start(cl.options, error)) {
        std::fprintf(stderr, "velmora: %s\n", error.c_str());
        return 2;
    }
    // One game per user directory. The test comes before the first log
    // line, so a second instance leaves the running game's log alone.
    if (!plat::acquire_instance_lock(plat::options().user_dir)) {
        plat::stop();
        return 0;
    }
    g_log_on = cl.options.log ? 1 : 0;
    connect_platform_log();

    debug_log("LOG: Winmain");
    g_hinstance = &g_instance_token;
    get_time_ms();

    debug_log("LOG: Inicializacion");
    if (!doInit(g_hinstance, 1)) {
        debug_log("No se pudo crear la ventana.");
        std::fprintf(stderr, "velmora: start-up failed (see debug.txt with --log)\n");
        delete g_sound;
        g_sound = nullptr;
        delete sys;
        sys = nullptr;
        plat::stop();
        plat::release_instance_lock();
        return 0;
    }

    run_first_screen();
    run_main_loop();
    shutdown_engine();
    debug_log("LOG: Fin");
    plat::stop();
    plat::release_instance_lock();
    return 0;
}
