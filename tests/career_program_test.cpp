// The built program from the main menu into the career's athlete creator:
// sex, country and specialty, a typed name, points on acceleration, the help
// popup and back, then the go icon; screenshots kept in
// build/test-output/career/.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "engine_fixture.h"
#include "intro_skip.h"
#include "program_script.h"

namespace {

using test::slurp;

constexpr int kF1 = 59, kF12 = 88;

class CareerProgram : public ::testing::Test {
protected:
    void SetUp() override { dir = test::make_temp_dir("career"); }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string dir;
};

TEST_F(CareerProgram, TheCreatorFromTheMainMenuToTheGoIcon) {
    test::program_script s;
    s.move_to(60, 460, 251);  // the main menu's right arrow: the career
    s.click(70);
    s.tap(120, kF12);
    s.move_to(130, 330, 251);  // the ball
    s.click(140);
    s.move_to(260, 509, 346);  // the women's button
    s.click(270);
    s.move_to(300, 509, 212);  // the next country, twice
    s.click(310);
    s.click(370);
    s.move_to(430, 561, 295);  // the next specialty
    s.click(440);
    s.tap(470, kF12);
    s.move_to(480, 352, 371);  // the name
    s.click(490);
    int f = 510;
    for (int i = 0; i < 12; ++i, f += 20) s.character(f, 8);
    for (char c : std::string("Lucia Pardo")) s.character(f, static_cast<unsigned char>(c)), f += 20;
    s.character(f, 13);
    f += 30;
    s.move_to(f, 192, 350);  // acceleration's plus, ten times
    for (int i = 0; i < 10; ++i) s.click(f + 10 + 20 * i);
    f += 240;
    s.tap(f, kF12);
    s.tap(f + 20, kF1);
    s.tap(f + 90, kF12);
    s.click(f + 110);
    s.move_to(f + 200, 598, 445);  // the go icon
    s.click(f + 210);
    s.write(dir + "/script.txt");
    // The program opens on the intro video and the flyover: skipped first.
    const std::string script = slurp(dir + "/script.txt");
    std::ofstream(dir + "/script.txt") << test::after_intro(script);
    f += test::kIntroSkipFrames;
    const int rc = plat::run_command("timeout 600 " VELMORA_BINARY_DIR "/velmora --headless --log --seed 7 --user " +
                                     dir + " --frames " + std::to_string(f + 320) + " --script " + dir +
                                     "/script.txt >/dev/null 2>&1");
    EXPECT_EQ(rc, 0);
    const std::string log = slurp(dir + "/debug.txt");
    size_t at = 0;
    for (const char* step : {"Init_MainMenu", "Init_Creador", "Init_CreadorHelp", "Init_Creador",
                             "Carrera nueva: sexo 1 pais 2 especialidad 1", "Init_Atletas"}) {
        const size_t p = log.find(step, at);
        EXPECT_NE(p, std::string::npos) << step << " missing or out of order";
        if (p != std::string::npos) at = p + 1;
    }
    std::smatch m;
    ASSERT_TRUE(std::regex_search(log, m, std::regex("Carrera nueva: sexo 1 pais 2 especialidad 1: (\\S+) (\\S+) (\\S+)")));
    EXPECT_EQ(m[3].str(), "40") << "acceleration 30 + 10";
    const std::string out = VELMORA_BINARY_DIR "/test-output/career";
    std::filesystem::create_directories(out);
    for (int i = 0; i < 4; ++i) {
        const std::string name = "SHOOT" + std::to_string(i) + ".BMP";
        ASSERT_TRUE(std::filesystem::exists(dir + "/" + name)) << name;
        std::filesystem::copy_file(dir + "/" + name, out + "/program_" + name,
                                   std::filesystem::copy_options::overwrite_existing);
    }
}

}  // namespace
