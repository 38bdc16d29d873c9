// The built program from start-up to the main menu and out through the exit
// dialog, as a player would run it: fresh user directory, a script with F12,
// Esc and Enter.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine_fixture.h"
#include "intro_skip.h"
#include "tools/kit/players_writer.h"

namespace {

using test::slurp;

// Runs the finished program as a separate process, so a test can judge it only by its exit status
// and by the files it leaves in the user directory.
class StartUpProgram : public ::testing::Test {
protected:
    void SetUp() override {
        dir = test::make_temp_dir("startup");
        // Each script line holds a frame, an event and a key's scan code: 88 is F12, 1 is Esc and
        // 28 is Enter. Every key is released one frame after it goes down. The temporary stream
        // closes at the end of the statement, so the file is complete before the program starts.
        std::ofstream(dir + "/script.txt") << test::after_intro("# F12 at frame 10, Esc at frame 20, Enter at 30\n10 key_down 88\n11 key_up 88\n"
                                                              "20 key_down 1\n21 key_up 1\n30 key_down 28\n31 key_up 28\n");
    }
    void TearDown() override {
        // With an error code a failed clean-up is ignored instead of throwing out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // The program with a frame budget far above the Esc and a time limit.
    int run(const std::string& extra = "") const {
        // If the program hangs, timeout ends it after 120 seconds and returns a non-zero status,
        // which the callers take as a failure. The program's own output is thrown away; the tests
        // read debug.txt.
        return plat::run_command("timeout 120 " VELMORA_BINARY_DIR "/velmora --headless --frames 600 --log --seed 7 --user " +
                                 dir + " --script " + dir + "/script.txt " + extra + " >/dev/null 2>&1");
    }
    std::string log() const { return slurp(dir + "/debug.txt"); }
    static void expect_in_order(const std::string& log, std::initializer_list<const char*> steps) {
        size_t at = 0;
        for (const char* step : steps) {
            // The line end is part of the search, so "LOG: InitSys" cannot match inside "LOG:
            // InitSys OK". Each search starts where the step before was found. A missing step
            // leaves that position alone, so the steps after it are still checked.
            const size_t p = log.find(std::string(step) + "\r\n", at);
            EXPECT_NE(p, std::string::npos) << step << " missing or out of order in:\n" << log;
            if (p != std::string::npos) at = p;
        }
    }
    std::string dir;
};

TEST_F(StartUpProgram, FirstScreenScreenshotAndExit) {
    ASSERT_EQ(run(), 0);
    const std::string l = log();
    expect_in_order(l, {"LOG: InitSys", "Read_Configuracion INIT", "Read_Configuracion END", "CreateDatFile INIT",
                        "CreateDatFile END", "Tabla de mezcla shad16.dat", "LOG: InitSys OK", "init_animacion INIT",
                        "init_animacion END", "Init_MainMenu", "Init_Exit", "End_Abort", "GEndMenu END", "LOG: Fin"});
    // Neither of the two messages about things left unreleased may appear after a normal exit.
    EXPECT_EQ(l.find("No se liberaron"), std::string::npos);
    EXPECT_EQ(l.find("se ha quedado algo sin borrar"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir + "/setup.ini")) << "start-up writes no settings";

    const std::string shot = slurp(dir + "/SHOOT0.BMP");
    // 54 bytes are the two BMP headers, 14 and 40, which the reads below rely on.
    ASSERT_GE(shot.size(), 54u);
    // Reads n bytes as a little-endian number, from the highest down: 80 02 00 00 in hexadecimal
    // gives 0x280 = 640.
    auto le = [&](size_t at, int n) {
        uint32_t v = 0;
        for (int i = n - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(shot[at + i]);
        return v;
    };
    EXPECT_EQ(le(18, 4), 640u);
    EXPECT_EQ(le(22, 4), 480u);
    EXPECT_EQ(le(28, 2), 24u);
    const size_t data = le(10, 4);
    // A BMP row is padded to a multiple of 4 bytes; 640 * 3 = 1920 already is one, so the size has
    // no padding in it.
    ASSERT_EQ(shot.size(), data + 640u * 480u * 3u);
    // The main menu, not one flat colour.
    const std::string flat = shot.substr(data, 3);
    // Counts the pixels that differ from the first one stored, out of 307200.
    size_t other = 0;
    for (size_t i = data; i + 3 <= shot.size(); i += 3) other += shot.compare(i, 3, flat) != 0;
    EXPECT_GT(other, 2000u);
    // TearDown deletes the user directory, so the picture is copied out for someone to look at.
    std::filesystem::create_directories(VELMORA_BINARY_DIR "/test-output");
    std::filesystem::copy_file(dir + "/SHOOT0.BMP", VELMORA_BINARY_DIR "/test-output/startup_first_screen.bmp",
                               std::filesystem::copy_options::overwrite_existing);
}

TEST_F(StartUpProgram, PlayersFileAndFifteenBits) {
    std::vector<kit::Athlete> men(140), women(140);
    for (int i = 0; i < 140; ++i) {
        // Spreads the 140 athletes over 10 countries, 14 each: index 0 to 13 gives country 1, and
        // 139 gives 139 / 14 + 1 = 10.
        men[i].country = women[i].country = static_cast<uint8_t>(i / 14 + 1);
        men[i].name = "M. Kit" + std::to_string(i);
        women[i].name = "W. Kit" + std::to_string(i);
        men[i].model = "models\\hombre1.dat";
        women[i].model = "models\\mujer1.dat";
        men[i].skin = "h01_1.bmp";
        women[i].skin = "m01_1.bmp";
    }
    const kit::Bytes file = kit::write_players(men, women);
    std::ofstream(dir + "/players.dat", std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                                 static_cast<std::streamsize>(file.size()));
    ASSERT_EQ(run(), 0);
    std::string l = log();
    expect_in_order(l, {"Read_Configuracion END", "LoadDatFile: players.dat leido (140 + 140 atletas)",
                        "Tabla de mezcla shad16.dat", "LOG: InitSys OK", "Init_MainMenu", "End_Abort"});
    // With a players file to read, the program must not build the athlete table anew.
    EXPECT_EQ(l.find("CreateDatFile INIT"), std::string::npos);

    // The second run uses the same directory and players file; only the display depth changes, and
    // with it the blend table that is loaded. The log has to be read again after it.
    ASSERT_EQ(run("--555"), 0);
    l = log();
    expect_in_order(l, {"Tabla de mezcla shad15.dat", "LOG: InitSys OK", "Init_MainMenu", "End_Abort"});
}

}  // namespace
