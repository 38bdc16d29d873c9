// The whole 100 m competition (eight runners, presentation skipped, from the
// launch to RetornaPrueba), run twice on the generated data set:
//  (a) the race alone: the loop and the models' advance, 33 ms a frame, no
//      drawing;
//  (b) drawn at 640x480 through the main loop (pacing on the virtual clock).
// Last line: "race_100m: sim N frames T s Xx real time; drawn 640x480 F fps Yx".
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/debug_log.h"
#include "engine/core/object3d.h"
#include "engine/core/shell.h"
#include "engine/core/sys.h"
#include "engine/input/input.h"
#include "engine/sound/sound.h"
#include "events/common/event_launch.h"
#include "events/common/game_state.h"
#include "events/races/sprint.h"
#include "frontend/generation.h"
#include "frontend/startup.h"
#include "platform/display.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "platform/random.h"

namespace {

bool g_back = false;
int stay() { return 1; }
int leave() { return 0; }
void nothing() {}
int back_screen() {
    g_back = true;
    g_screen_loop = stay;
    g_screen_end = nothing;
    return 1;
}
int launch() {
    pon_prueba(back_screen);
    g_screen_loop = leave;
    g_screen_end = nothing;
    return 1;
}

void prepare() {
    plat::fix_random_seed(4242);
    Arcade_Genera_Partida();
    event_mode = 1;
    current_event = 0;
    game_mode = 0;
    iControl = 1;
    velocidad.cpu_false_start_chance = 0;
    g_back = false;
}

// The scripted player's keys for this frame.
int script_key(int n) {
    if (velocidad.race_phase == PH_PRESENTATION && n % 10 == 5) return cfg_keys_one[4];
    if (velocidad.race_phase == PH_RUNNING && n % 2 == 0) return cfg_keys_one[2 + (n / 2) % 2];
    return 0;
}

double seconds_since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

int main() {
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
    sys = new class sys(640, 480);
    g_sound = new sound();
    if (InitSys() != 1) {
        std::fprintf(stderr, "race_bench: the game data did not load\n");
        return 1;
    }

    // (a) the race alone
    prepare();
    g_screen_init = nullptr;
    if (!launch()) return 1;
    if (!Initvelocidad()) return 1;
    int sim_frames = 0;
    auto t0 = std::chrono::steady_clock::now();
    for (; sim_frames < 20000; ++sim_frames) {
        std::memcpy(g_keys_prev, g_keys, sizeof g_keys);
        std::memset(g_keys, 0, sizeof g_keys);
        if (const int k = script_key(sim_frames)) g_keys[k] = 1;
        g_frame_delta = 33;
        if (!Loopvelocidad()) break;
        for (object3d* ob = sys->head; ob; ob = ob->next) ob->advance();
    }
    const double sim_s = seconds_since(t0);
    Endvelocidad();

    // (b) drawn through the main loop
    prepare();
    g_quit = 0;
    g_active = 1;
    g_screen_init = launch;
    g_screen_loop = nullptr;
    g_screen_end = nothing;
    run_first_screen();
    int drawn = 0, up = 0;
    t0 = std::chrono::steady_clock::now();
    while (!g_quit && !g_back && drawn < 20000) {
        if (up) {
            plat::Event e;
            e.type = plat::EventType::KeyUp;
            e.code = up;
            plat::push_event(e);
            up = 0;
        }
        if (g_screen_loop == Loopvelocidad)
            if (const int k = script_key(drawn)) {
                plat::Event e;
                e.type = plat::EventType::KeyDown;
                e.code = k;
                plat::push_event(e);
                up = k;
            }
        main_loop_iteration();
        ++drawn;
    }
    const double drawn_s = seconds_since(t0);
    const double real_sim = sim_frames * 0.033, real_drawn = drawn * 0.033;
    std::printf("race_100m: sim %d frames %.2f s %.0fx real time; drawn 640x480 %.0f fps %.1fx\n", sim_frames, sim_s,
                real_sim / sim_s, drawn / drawn_s, real_drawn / drawn_s);
    EndSys();
    delete g_sound;
    delete sys;
    plat::stop();
    return 0;
}
