// The built program, run headless as a player or CI would run it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine_fixture.h"
#include "intro_skip.h"

namespace {

using test::slurp;

// Runs build/velmora with a time limit (a run that hangs fails, not waits).
int run_velmora(const std::string& args) {
    return plat::run_command("timeout 120 " VELMORA_BINARY_DIR "/velmora " + args + " >/dev/null 2>&1");
}

class Program : public ::testing::Test {
protected:
    void SetUp() override { dir = test::make_temp_dir("prog"); }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string dir;
};

TEST_F(Program, HeadlessRunOf300FramesExitsCleanly) {
    ASSERT_EQ(run_velmora("--headless --frames 300 --log --seed 5 --user " + dir), 0);
    const std::string log = slurp(dir + "/debug.txt");
    size_t at = 0;
    for (const char* step : {"LOG: Winmain", "LOG: Inicializacion", "doInit.", "LOG: Ventana creada",
                             "LOG: InitSys OK", "LOG: Init", "init_animacion INIT", "LOG: Fin"}) {
        const size_t p = log.find(std::string(step) + "\r\n", at);
        EXPECT_NE(p, std::string::npos) << step << " missing or out of order in:\n" << log;
        if (p != std::string::npos) at = p;
    }
    EXPECT_EQ(log.find("No se liberaron"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(dir + "/registry.txt"));
}

TEST_F(Program, ScriptEscAndEnterLeaveTheGame) {
    // Esc opens the exit dialog on the main menu, Enter answers yes: the run
    // ends there, long before the frame limit.
    std::ofstream(dir + "/input.txt") << test::after_intro("# Esc on frame 5, Enter on 40\n5 key_down 1\n6 key_up 1\n40 key_down 28\n41 key_up 28\n");
    ASSERT_EQ(run_velmora("--headless --frames 100000 --log --script " + dir + "/input.txt --user " + dir), 0);
    const std::string log = slurp(dir + "/debug.txt");
    EXPECT_NE(log.find("init_animacion END"), std::string::npos);
    EXPECT_NE(log.find("End_Abort"), std::string::npos);
}

TEST_F(Program, BadOptionsAndScriptsAreRefused) {
    EXPECT_EQ(run_velmora("--headless --frames x --user " + dir), 2);
    std::ofstream(dir + "/bad.txt") << "1 fly 3\n";
    EXPECT_EQ(run_velmora("--headless --script " + dir + "/bad.txt --user " + dir), 2);
    EXPECT_EQ(run_velmora("--headless --script " + dir + "/none.txt --user " + dir), 2);
}

// Start-ups that cannot go on end at once, non-zero, with the reason on
// stderr; --help is not one of them.
TEST_F(Program, StartUpExitCodesAndReasons) {
    const std::string out = dir + "/out.txt";
    std::filesystem::create_directories(dir + "/closed/inner");
    // A user folder under a folder that may not be read: as root, run as
    // nobody (for whom the test's private folder is closed); otherwise close it.
    std::string as_user;
    if (::geteuid() == 0) {
        if (plat::run_command("command -v setpriv >/dev/null 2>&1") == 0)
            as_user = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    } else {
        std::filesystem::permissions(dir + "/closed", std::filesystem::perms::none);
        as_user = " ";
    }
    const struct {
        bool closed;  // needs the closed folder (cannot be tried as root without setpriv)
        std::string prefix, args;
        int code;
        const char* says;  // on stdout for 0, else on stderr
    } cases[] = {
        {false, "", "--help", 0, "usage: velmora"},
        {false, "", "--headless --bogus --user " + dir, 2, "unknown option --bogus"},
        {false, "", "--headless --frames 1 --script " + dir + " --user " + dir, 2, "is not a readable file"},
        {true, as_user, "--headless --frames 1 --user " + dir + "/closed/inner/velmora", 2, "user folder"},
        {true, as_user + "env XDG_DATA_HOME=" + dir + "/closed/inner ", "--headless --frames 1", 2, "user folder"},
        {false, "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR=" + dir + " ",
         "--window --frames 1 --user " + dir, 1, "no display found"},
    };
    for (const auto& c : cases) {
        if (c.closed && as_user.empty()) continue;
        const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 timeout 60 " + c.prefix + VELMORA_BINARY_DIR "/velmora " +
                                c.args + (c.code == 0 ? " >" : " 2>") + out + (c.code == 0 ? " 2>&1" : " >/dev/null");
        EXPECT_EQ(plat::run_command(cmd), c.code) << c.args;
        EXPECT_NE(slurp(out).find(c.says), std::string::npos) << c.args << ":\n" << slurp(out);
    }
    std::filesystem::permissions(dir + "/closed", std::filesystem::perms::owner_all);
}

TEST_F(Program, SecondInstanceReturnsAtOnce) {
    std::ofstream(dir + "/debug.txt") << "the running game's log\r\n";
    ASSERT_TRUE(plat::acquire_instance_lock(dir));
    // Without --frames the run would never end: it must return before any
    // window, and say why.
    EXPECT_EQ(plat::run_command("timeout 120 " VELMORA_BINARY_DIR "/velmora --headless --log --user " + dir +
                                " 2>" + dir + "/err.txt >/dev/null"),
              0);
    EXPECT_NE(slurp(dir + "/err.txt").find("already running"), std::string::npos);
    plat::release_instance_lock();
    EXPECT_EQ(slurp(dir + "/debug.txt"), "the running game's log\r\n") << "left alone";
    // Once the lock is free, a game starts there.
    EXPECT_EQ(run_velmora("--headless --frames 2 --log --user " + dir), 0);
    EXPECT_NE(slurp(dir + "/debug.txt").find("LOG: Inicializacion"), std::string::npos);
}

TEST_F(Program, WindowOnAnXServer) {
    if (plat::run_command("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    // The players' backend end to end: window, display pages, presentation,
    // event pump; stopped by the frame limit. Leaks inside the X libraries
    // are not ours to report.
    const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 timeout 120 xvfb-run -a -s '-screen 0 800x600x24' " VELMORA_BINARY_DIR
                            "/velmora --window --frames 30 --log --user " + dir + " >/dev/null 2>&1";
    EXPECT_EQ(plat::run_command(cmd), 0);
    const std::string log = slurp(dir + "/debug.txt");
    EXPECT_NE(log.find("LOG: Ventana creada"), std::string::npos) << log;
    EXPECT_NE(log.find("LOG: Fin"), std::string::npos) << log;
}

}  // namespace
