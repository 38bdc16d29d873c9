// The built game and launcher started as a new player would, in a shell with
// no display: no options at all, so the setup dialog and the launcher's
// dialog would be the first windows. Each ends at once, non-zero, and says
// why, once, under its own name. A run that waited would meet the time limit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine_fixture.h"

namespace {

int count_of(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(NoDisplay, TheGameAndTheLauncherEndAtOnceSayingWhy) {
    const std::string dir = test::make_temp_dir("nodisplay");
    ASSERT_FALSE(dir.empty());
    // An installed game for the launcher's dialog case.
    std::filesystem::create_directories(dir + "/installed/velmora");
    std::ofstream(dir + "/installed/velmora/registry.txt")
        << "[HKEY_CLASSES_ROOT\\Korvane Multimedia\\Velmora\\1.05.000]\nPath=\"" VELMORA_BINARY_DIR "\"\n";
    const struct {
        const char* what;
        const char* program;
        const char* args;
        const char* data_home;  // the user folder's parent, below dir
    } cases[] = {
        {"the game, no options", "velmora", "", "fresh"},
        {"the game asked for its setup dialog", "velmora", "/setup", "fresh"},
        {"the launcher, not installed", "launcher", "", "fresh"},
        {"the launcher, installed", "launcher", "", "installed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string err = dir + "/err.txt";
        // No X, no Wayland (no runtime folder with its socket either), no
        // forced SDL driver; the user folder in the test's own folder.
        const std::string cmd = std::string("ASAN_OPTIONS=detect_leaks=0 timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY "
                                            "-u SDL_VIDEODRIVER XDG_RUNTIME_DIR=") +
                                dir + " HOME=" + dir + " XDG_DATA_HOME=" + dir + "/" + c.data_home + " " +
                                VELMORA_BINARY_DIR "/" + c.program + " " + c.args + " >/dev/null 2>" + err;
        EXPECT_EQ(plat::run_command(cmd), 1) << "124 is the time limit: a window waited";
        const std::string said = test::slurp(err);
        const std::string line =
            std::string(c.program) + ": ERROR: no display found (no X or Wayland server); --headless runs without one";
        EXPECT_EQ(count_of(said, line), 1) << said;
        EXPECT_EQ(count_of(said, "no display found"), 1) << "said once:\n" << said;
        // Every line under the program's own name.
        std::istringstream in(said);
        for (std::string l; std::getline(in, l);) EXPECT_EQ(l.rfind(std::string(c.program) + ": ", 0), 0u) << l;
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace
