// The program's entry: options, the platform, doInit (the setup dialog, the
// window, sys and the game's own start-up), the main loop and the shutdown.
// Kept apart from the main loop so that tools linking the engine do not need
// the game's start-up steps.
#include <cstdio>
#include <string>

#include "engine/core/debug_log.h"
#include "engine/core/settings.h"
#include "engine/core/shell.h"
#include "engine/core/sys.h"
#include "engine/scene/pipeline.h"
#include "engine/sound/sound.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/options.h"
#include "platform/platform.h"

namespace {
const char* g_startup_failure = "";
}  // namespace

const char* startup_failure() { return g_startup_failure; }

int doInit() {
    g_startup_failure = "";
    debug_log("doInit.");
    // Before any window, the setup dialog's included: without a display the
    // dialog would wait for input that cannot come.
    if (!plat::display_present()) {
        g_startup_failure = "no display";
        return 0;
    }
    run_setup_dialog(g_setup_switch);
    debug_log("tras dialog!!");

    if (!plat::open_window(g_window_title, 640, 480)) {
        debug_log("ERROR: Create Window ");
        g_startup_failure = "cannot open the game window";
        return 0;
    }
    // Showing the window activates it.
    g_active = 1;
    g_next_frame = get_time_ms();
    debug_log("LOG: Ventana creada");

    if (cfg_soft)
        sys = new class sys(320, 200);
    else
        sys = new class sys();
    if (!sys->ok()) {
        // A half-built display is never used: start-up fails here.
        debug_log("No se pudo crear el display.");
        delete sys;
        sys = nullptr;
        g_startup_failure = "cannot set up the display";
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
    if (!InitSys()) {
        g_startup_failure = "the game's start-up (InitSys) failed";
        return 0;
    }
    debug_log("LOG: InitSys OK");
    return 1;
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

int program_main(int argc, const char* const* argv) {
    const plat::ParsedCommandLine cl = plat::parse_command_line(argc, argv);
    if (cl.help) {
        std::fputs(plat::options_usage(), stdout);
        return 0;
    }
    if (!cl.error.empty()) {
        std::fprintf(stderr, "velmora: %s\n%s", cl.error.c_str(), plat::options_usage());
        return 2;
    }
    return WinMain(cl.options, cl.game_command_line);
}

int WinMain(const plat::Options& options, const std::string& command_line) {
    g_setup_switch = is_setup_command_line(command_line) ? 1 : 0;

    std::string error;
    if (!plat::start(options, error)) {
        std::fprintf(stderr, "velmora: %s\n", error.c_str());
        return 2;
    }
    // One game per user directory. The test comes before the first log
    // line, so a second instance leaves the running game's log alone.
    if (!plat::acquire_instance_lock(plat::options().user_dir)) {
        std::fprintf(stderr, "velmora: a game is already running on the user folder %s\n",
                     plat::options().user_dir.c_str());
        plat::stop();
        return 0;
    }
    g_log_on = options.log ? 1 : 0;
    connect_platform_log();

    debug_log("LOG: Winmain");
    get_time_ms();

    debug_log("LOG: Inicializacion");
    if (!doInit()) {
        debug_log("No se pudo crear la ventana.");
        std::fprintf(stderr, "velmora: start-up failed: %s\n", startup_failure());
        delete g_sound;
        g_sound = nullptr;
        delete sys;
        sys = nullptr;
        plat::stop();
        plat::release_instance_lock();
        return 1;
    }

    run_first_screen();
    run_main_loop();
    shutdown_engine();
    debug_log("LOG: Fin");
    plat::stop();
    plat::release_instance_lock();
    return 0;
}
