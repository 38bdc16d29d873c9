// The whole 100 m competition (eight runners, presentation skipped, from the
// event's Init to RetornaPrueba), run twice on the generated data set through
// the main loop:
//  (a) frame pacing off, through a 3D device that discards the triangles: the
//      race and every draw pass of the engine (models' advance, transform,
//      lighting, clipping, batching, the 2D layer) without the rasterizer;
//  (b) drawn at 640x480 by the rasterizer on one thread.
// Then the 5000 m competition (eight runners, the computer running the
// player's runner too, as "USE_CPU" 1 would) through the discarding device.
// Last lines: "race_100m: sim N frames T s Xx real time; drawn 640x480 1 thread F fps Yx"
// and "race_5000m: sim N frames T s Xx real time".
// `race_bench sim` runs the 100 m's (a) alone (for a profiler).
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "engine/core/object3d.h"
#include "engine/core/shell.h"
#include "engine/core/sys.h"
#include "bench/discard_device.h"
#include "engine/render/renderer.h"
#include "engine/sound/sound.h"
#include "events/common/event_launch.h"
#include "game/game_state.h"
#include "events/common/event_state.h"
#include "events/races/fondo.h"
#include "events/races/sprint.h"
#include "frontend/generation.h"
#include "frontend/startup.h"
#include "platform/clock.h"
#include "platform/device3d.h"
#include "platform/display.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/random.h"

namespace {

int stay() { return 1; }
int leave() { return 0; }
void nothing() {}
int back_screen() {
    g_screen_loop = stay;
    g_screen_end = nothing;
    return 1;
}
// The race's End, then a screen that stays instead of the podium or the
// results RetornaPrueba chose: the run ends with the race.
bool g_race_over = false;
void (*g_race_end)() = Endvelocidad;
void end_race() {
    g_race_end();
    g_race_over = true;
    g_screen_init = back_screen;
}
int launch() {
    pon_prueba(back_screen);
    g_screen_loop = leave;
    g_screen_end = nothing;
    return 1;
}

// The scripted player's key for this frame: skips the presentation, then
// alternates the run keys every second frame.
int script_key(int n) {
    if (g_screen_loop == Loopfondo) {
        g_cpu_plays = 1;  // after the Init, as the setting would
        return fondo.race_phase == PH_PRESENTATION && n % 10 == 5 ? cfg_keys_one[4] : 0;
    }
    if (g_screen_loop != Loopvelocidad) return 0;
    if (velocidad.race_phase == PH_PRESENTATION && n % 10 == 5) return cfg_keys_one[4];
    if (velocidad.race_phase == PH_RUNNING && n % 2 == 0) return cfg_keys_one[2 + (n / 2) % 2];
    return 0;
}

void push_key(int code, bool down) {
    plat::Event e;
    e.type = down ? plat::EventType::KeyDown : plat::EventType::KeyUp;
    e.code = code;
    plat::push_event(e);
}

struct run_result {
    int frames = 0;
    double seconds = 0;
    bool finished = false;
};

// One race through the main loop, from the launch to the end of the race's
// End (RetornaPrueba has then chosen the next screen). With `paced` off the
// virtual clock is moved 33 ms a frame by hand.
run_result run_race(bool paced, int event = 0) {
    plat::fix_random_seed(4242);
    Arcade_Genera_Partida();
    event_mode = 1;
    current_event = event;
    game_mode = 0;
    iControl = 1;
    velocidad.cpu_false_start_chance = 0;
    fondo.cpu_false_start_chance = 0;
    g_race_end = event == 0 ? Endvelocidad : Endfondo;
    g_quit = 0;
    g_active = 1;
    g_screen_init = launch;
    g_screen_loop = nullptr;
    g_screen_end = nothing;
    run_result r;
    const auto t0 = std::chrono::steady_clock::now();
    run_first_screen();  // the launch; the race's Init runs in the first iteration
    int up = 0;
    g_race_over = false;
    while (!g_quit && r.frames < 60000 && !g_race_over) {
        if (g_screen_end == g_race_end) g_screen_end = end_race;
        if (up) push_key(up, false);
        up = 0;
        if (const int k = script_key(r.frames)) push_key(up = k, true);
        if (!paced) {
            sys->set_fps(0);
            plat::advance_virtual_clock(33);
        }
        main_loop_iteration();
        ++r.frames;
    }
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.finished = g_race_over && velocidad.archive == nullptr && fondo.archive == nullptr;
    g_cpu_plays = 0;
    if (up) push_key(up, false);
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    const bool sim_only = argc > 1 && std::strcmp(argv[1], "sim") == 0;
    plat::Options o;
    o.headless = true;
    o.user_dir = plat::make_temp_dir("race_bench");
    o.data_dir = o.user_dir;
    std::string error;
    if (!plat::start(o, error)) {
        std::fprintf(stderr, "race_bench: %s\n", error.c_str());
        return 1;
    }
    plat::Directories d = plat::directories();
    d.game = VELMORA_DATA_DIR;
    plat::set_directories(d);
    if (!plat::open_window(g_window_title, 640, 480)) return 1;
    plat::keep_shown_picture(false);  // nothing here looks at the shown pages
    sys = new class sys(640, 480);
    g_sound = new sound();
    if (!sys->rend || InitSys() != 1) {
        std::fprintf(stderr, "race_bench: the game data did not load\n");
        return 1;
    }

    // (a) the triangles discarded, no pacing
    std::unique_ptr<plat::Device3D> raster = sys->rend->swap_device(std::make_unique<DiscardDevice>());
    const run_result sim = run_race(false);
    const auto* discard = static_cast<const DiscardDevice*>(sys->rend->device());
    std::fprintf(stderr, "race_bench: sim %lld vertices discarded\n", discard->vertices);

    if (sim_only) {
        std::printf("race_100m: sim %d frames %.2f s %.0fx real time\n", sim.frames, sim.seconds,
                    sim.frames * 0.033 / sim.seconds);
        return sim.finished ? 0 : 1;
    }

    // (b) drawn by the rasterizer, one thread
    auto* device = static_cast<plat::RasterDevice*>(raster.get());
    device->set_threads(1);
    sys->rend->swap_device(std::move(raster));
    const run_result drawn = run_race(true);

    if (!sim.finished || !drawn.finished) {
        std::fprintf(stderr, "race_bench: the race did not reach RetornaPrueba (%d / %d frames)\n", sim.frames,
                     drawn.frames);
        return 1;
    }
    const double real_sim = sim.frames * 0.033, real_drawn = drawn.frames * 0.033;
    std::printf("race_100m: sim %d frames %.2f s %.0fx real time; drawn 640x480 1 thread %.0f fps %.1fx\n",
                sim.frames, sim.seconds, real_sim / sim.seconds, drawn.frames / drawn.seconds,
                real_drawn / drawn.seconds);

    // the 5000 m, the triangles discarded
    raster = sys->rend->swap_device(std::make_unique<DiscardDevice>());
    const run_result long_race = run_race(false, 16);
    sys->rend->swap_device(std::move(raster));
    if (!long_race.finished) {
        std::fprintf(stderr, "race_bench: the 5000 m did not reach RetornaPrueba (%d frames)\n", long_race.frames);
        return 1;
    }
    std::printf("race_5000m: sim %d frames %.2f s %.0fx real time\n", long_race.frames, long_race.seconds,
                long_race.frames * 0.033 / long_race.seconds);
    EndSys();
    delete g_sound;
    delete sys;
    plat::stop();
    return 0;
}
