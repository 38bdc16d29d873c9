// The built program on the main menu: stopped by the frame limit while the
// page is up, and the whole flow a player makes with the mouse and the keys,
// checked against the golden screenshot of the main menu.
#include <gtest/gtest.h>

#include "tests/golden.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine_fixture.h"
#include "intro_skip.h"

namespace {

using test::slurp;

// Runs the built game as a separate process on scripted input and judges it by the files it leaves
// in its user directory. Each test writes script.txt there, requires run to give 0, then reads
// debug.txt for the order of the screen changes; the longer one also checks two screenshots and
// the recorded mix. The directory is made in SetUp and removed in TearDown, so anything worth
// keeping has to be copied out before the test ends.
class MainMenuProgram : public ::testing::Test {
protected:
    void SetUp() override { dir = test::make_temp_dir("mainmenu"); }
    void TearDown() override {
        // With an error code passed in, a removal that fails is ignored instead of throwing out of
        // TearDown.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    int run(const std::string& args) const {
        // The timeout stops a hung program after 120 seconds, so it cannot stall the suite.
        // Console output is discarded, since the tests read the log file instead.
        return plat::run_command("timeout 120 " VELMORA_BINARY_DIR "/velmora --headless --log --user " + dir + " " + args +
                                 " >/dev/null 2>&1");
    }
    std::string log() const { return slurp(dir + "/debug.txt"); }
    // Each step found after the one before; returns the position of the last.
    static void expect_in_order(const std::string& log, std::initializer_list<const char*> steps) {
        size_t at = 0;
        for (const char* step : steps) {
            // The line ending is part of the search, so a step has to close its line; a longer
            // name that merely begins with it does not match.
            const size_t p = log.find(std::string(step) + "\r\n", at);
            EXPECT_NE(p, std::string::npos) << step << " missing or out of order in:\n" << log.substr(0, 4000);
            // Moving one past the match makes a step listed twice need two log lines, as
            // Init_MainMenu does in the whole flow. After a miss the position stays, so later
            // steps are still searched from the last one found.
            if (p != std::string::npos) at = p + 1;
        }
    }
    std::string dir;
};

TEST_F(MainMenuProgram, TheFrameLimitEndsThePageAndTheSessionFirst) {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // script before the program opens it.
    std::ofstream(dir + "/script.txt") << test::intro_skip_prefix();
    ASSERT_EQ(run("--frames 210 --seed 3 --script " + dir + "/script.txt"), 0);
    const std::string l = log();
    expect_in_order(l, {"Init_MainMenu", "GOpenMenu END", "End_MainMenu", "GEndMenu END", "LOG: Fin"});
    // No exit dialog may appear: here the frame limit alone has to close the page and then the
    // session.
    EXPECT_EQ(l.find("Init_Exit"), std::string::npos);
    EXPECT_EQ(l.find("No se liberaron"), std::string::npos);
}

TEST_F(MainMenuProgram, WholeFlowThroughTheCarouselAndTheExitDialog) {
    // Each move and click after the transition before it has ended.
    std::ofstream(dir + "/script.txt") << test::after_intro("# onto the right arrow, two clicks\n"
                                          "60 mouse_move 140 11\n70 mouse_down 0\n72 mouse_up 0\n"
                                          "100 mouse_down 0\n102 mouse_up 0\n"
                                          "# onto the left arrow, one click\n"
                                          "130 mouse_move -264 0\n140 mouse_down 0\n142 mouse_up 0\n"
                                          "# onto the ball: the career's creator, and Esc back\n"
                                          "170 mouse_move 134 0\n180 mouse_down 0\n182 mouse_up 0\n"
                                          "300 key_down 1\n301 key_up 1\n"
                                          "# a nudge restarts the tooltip's delay, the cursor back in place\n"
                                          "405 mouse_move 1 0\n410 mouse_move -1 0\n"
                                          "420 key_down 88\n421 key_up 88\n"
                                          "# the exit dialog, its screenshot, back, and out\n"
                                          "430 key_down 1\n431 key_up 1\n"
                                          "470 key_down 88\n471 key_up 88\n"
                                          "480 key_down 1\n481 key_up 1\n"
                                          "520 key_down 1\n521 key_up 1\n"
                                          "560 key_down 28\n561 key_up 28\n");
    ASSERT_EQ(run("--seed 3 --frames 3000 --script " + dir + "/script.txt --sound-wav " + dir + "/mix.wav"), 0);
    const std::string l = log();
    expect_in_order(l, {"Init_MainMenu", "Init_Creador", "Init_MainMenu", "Init_Exit", "Init_MainMenu", "Init_Exit",
                        "End_Abort", "GEndMenu END", "LOG: Fin"});
    // Long before the budget: the dialog ended the run, not the frame limit.
    EXPECT_EQ(l.find("Init_MainMenu", l.find("Init_Exit", l.find("Init_Exit") + 1)), std::string::npos);

    const std::string out = std::string(VELMORA_BINARY_DIR) + "/test-output";
    std::filesystem::create_directories(out);
    // The copies outlive the temporary directory, so the pictures can be looked at after a
    // failure. Overwriting is needed because a second run finds the old copies there, and
    // copy_file would otherwise throw.
    for (const char* shot : {"SHOOT0.BMP", "SHOOT1.BMP"}) {
        ASSERT_TRUE(std::filesystem::exists(dir + "/" + shot)) << shot;
        std::filesystem::copy_file(dir + "/" + shot, out + "/main_menu_" + shot,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    const std::string got = slurp(dir + "/SHOOT0.BMP");
    // A 24-bit BMP has 54 bytes of headers, then 640 * 3 = 1920 bytes a row. That is already a
    // multiple of 4, so rows have no padding and the file is 921,654 bytes.
    ASSERT_EQ(got.size(), 54u + 640u * 480u * 3u);
    EXPECT_TRUE(test::matches_golden("menu/main_menu", test::bmp24_picture(got)));
    EXPECT_NE(slurp(dir + "/SHOOT1.BMP"), got) << "the exit dialog";

    // The headless mix: the menu's music and sounds are heard once it is up.
    const std::string wav = slurp(dir + "/mix.wav");
    const size_t data = wav.find("data");
    ASSERT_NE(data, std::string::npos) << "no mix written";
    int loud = 0;
    for (size_t i = data + 8 + (wav.size() - data) / 10; i + 1 < wav.size(); i += 2) {
        // Samples are 16-bit, low byte first. The casts to uint8_t stop a negative char from
        // spreading its sign over the high byte: 0x0C, 0xFE gives 0xFE0C, which is -500 and just
        // too quiet to count.
        const int v = static_cast<int16_t>(static_cast<uint8_t>(wav[i]) | static_cast<uint8_t>(wav[i + 1]) << 8);
        loud += v > 500 || v < -500;
    }
    EXPECT_GT(loud, 1000) << "the mix is silent";
}

}  // namespace
