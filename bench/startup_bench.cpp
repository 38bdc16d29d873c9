// Start-up to the main menu's first frame, headless on the generated data
// set, by the wall clock. Start-up happens once per run, so every sample is
// a fresh process: this program runs itself with --child five times and
// prints the median, with the shares of InitSys, the athlete database, the
// blend table, the flyover's load and the main menu (its Init and first
// frame); the intro's two screens are skipped by Space presses.
//
//   build/bench/startup_bench [--runs N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/debug_log.h"
#include "engine/core/shell.h"
#include "engine/core/sys.h"
#include "engine/menu/menu.h"
#include "frontend/intro.h"
#include "game/athlete_db.h"
#include "frontend/startup.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/platform.h"

namespace {

using clock_type = std::chrono::steady_clock;

double since(clock_type::time_point t) { return std::chrono::duration<double>(clock_type::now() - t).count(); }

struct Sample {
    double total = 0, initsys = 0, database = 0, blend = 0, menu = 0, flyover = 0;
};

// One start-up in this process; the figures go to stdout.
int child(clock_type::time_point start) {
    const std::string user = plat::make_temp_dir("startup-bench");
    plat::Options o;
    o.headless = true;
    o.user_dir = user;
    o.data_dir = VELMORA_DATA_DIR;
    std::string error;
    if (!plat::start(o, error)) {
        std::fprintf(stderr, "startup_bench: %s\n", error.c_str());
        return 1;
    }
    Sample s;
    if (!plat::open_window(g_window_title, 640, 480)) return 1;
    sys = new class sys();
    if (!sys->ok()) return 1;
    auto t = clock_type::now();
    if (!InitSys()) return 1;
    s.initsys = since(t);
    // The intro video and the flyover skipped as the program tests do
    // (Space in iterations 2 and 5), then the main menu's Init and its first
    // frame; the flyover's load is timed on its own.
    t = clock_type::now();
    g_active = 1;
    run_first_screen();
    for (int i = 1; !g_quit && !g_menu_open && i < 100; ++i) {
        if (i == 2 || i == 5) plat::input_on_key(57, true);
        if (i == 3 || i == 6) plat::input_on_key(57, false);
        const bool video = g_screen_loop == loop_animacion;
        const auto f = clock_type::now();
        main_loop_iteration();
        if (video && g_screen_loop == Loop_Exterior) s.flyover = since(f);
    }
    main_loop_iteration();
    s.menu = since(t) - s.flyover;
    s.total = since(start);
    if (!g_menu_open) {
        std::fprintf(stderr, "startup_bench: the main menu never opened\n");
        return 1;
    }
    // The shares inside InitSys, timed again once the run is over.
    shutdown_engine();
    sys = new class sys();
    InitSys();
    t = clock_type::now();
    FreeDatFile();
    init_athlete_database();
    s.database = since(t);
    t = clock_type::now();
    load_blend_table();
    s.blend = since(t);
    shutdown_engine();
    plat::stop();
    std::error_code ec;
    std::filesystem::remove_all(user, ec);
    std::printf("%.6f %.6f %.6f %.6f %.6f %.6f\n", s.total, s.initsys, s.database, s.blend, s.menu, s.flyover);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const auto start = clock_type::now();
    if (argc > 1 && std::string(argv[1]) == "--child") return child(start);
    int runs = 5;
    if (argc > 2 && std::string(argv[1]) == "--runs") runs = std::max(1, std::atoi(argv[2]));

    const std::string dir = plat::make_temp_dir("startup-bench-out");
    std::vector<Sample> samples;
    for (int i = 0; i < runs; ++i) {
        const std::string out = dir + "/run" + std::to_string(i) + ".txt";
        const std::string cmd = std::string("\"") + argv[0] + "\" --child > \"" + out + "\"";
        if (plat::run_command(cmd) != 0) {
            std::fprintf(stderr, "startup_bench: run %d failed\n", i + 1);
            return 1;
        }
        Sample s;
        std::ifstream in(out);
        if (!(in >> s.total >> s.initsys >> s.database >> s.blend >> s.menu >> s.flyover)) {
            std::fprintf(stderr, "startup_bench: run %d gave no figures\n", i + 1);
            return 1;
        }
        samples.push_back(s);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    auto median = [&](double Sample::*f) {
        std::vector<double> v;
        for (const Sample& s : samples) v.push_back(s.*f);
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double total = median(&Sample::total);
    std::printf("InitSys            %.3f s (%.0f%%)\n", median(&Sample::initsys), 100 * median(&Sample::initsys) / total);
    std::printf("  athlete database %.3f s (%.0f%%)\n", median(&Sample::database), 100 * median(&Sample::database) / total);
    std::printf("  blend table      %.3f s (%.0f%%)\n", median(&Sample::blend), 100 * median(&Sample::blend) / total);
    std::printf("flyover load       %.3f s (%.0f%%)\n", median(&Sample::flyover), 100 * median(&Sample::flyover) / total);
    std::printf("main menu Init     %.3f s (%.0f%%, with its first frame)\n", median(&Sample::menu),
                100 * median(&Sample::menu) / total);
    std::printf("startup_to_main_menu: %.2f s (median of %d), goal 0.50 s\n", total, runs);
    return total < 0.5 ? 0 : 1;
}
