// The built program through a whole arcade qualification: the main menu,
// the team menu (countries, sex, handicap), the event menu, the summary, a
// 100 m with one runner, its results, back on the event menu with the run's
// time as the best mark, the dialogs, and out. The frame limit ends a run
// that waits for ever; the screenshots go to build/test-output/arcade/.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "intro_skip.h"

namespace {

using test::slurp;

constexpr int kRunA = 37, kRunB = 38, kEnter = 28, kEsc = 1, kF12 = 88;

// Input lines by frame; mouse moves are relative, from the middle of the page.
class script {
public:
    void move_to(int frame, int x, int y) {
        add(frame, "mouse_move " + std::to_string(x - x_) + " " + std::to_string(y - y_));
        x_ = x;
        y_ = y;
    }
    // Into the page's top-left corner, wherever the cursor stood (an event
    // leaves it where it likes).
    void home(int frame) {
        add(frame, "mouse_move -2000 -2000");
        x_ = y_ = 0;
    }
    void click(int frame) {
        add(frame, "mouse_down 0");
        add(frame + 2, "mouse_up 0");
    }
    void click_at(int frame, int x, int y) {
        move_to(frame, x, y);
        click(frame + 5);
    }
    void tap(int frame, int key) {
        add(frame, "key_down " + std::to_string(key));
        add(frame + 1, "key_up " + std::to_string(key));
    }
    void write(const std::string& path) const {
        std::ostringstream text;
        for (const auto& [frame, lines] : lines_)
            for (const std::string& l : lines) text << frame << " " << l << "\n";
        std::ofstream(path) << test::after_intro(text.str());
    }

private:
    void add(int frame, const std::string& line) { lines_[frame].push_back(line); }
    std::map<int, std::vector<std::string>> lines_;
    int x_ = 320, y_ = 240;
};

class ArcadeProgram : public ::testing::Test {
protected:
    void SetUp() override {
        dir = test::make_temp_dir("arcade");
        std::string setup = slurp(std::string(VELMORA_DATA_DIR) + "/setup.ini");
        const size_t at = setup.find("CONTROL=0");
        ASSERT_NE(at, std::string::npos);
        setup.replace(at, 9, "CONTROL=1");
        std::ofstream(dir + "/setup.ini", std::ios::binary) << setup;
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    int run(int frames) const {
        return plat::run_command("timeout 600 " VELMORA_BINARY_DIR "/velmora --headless --log --seed 5 --user " + dir +
                                 " --frames " + std::to_string(frames + test::kIntroSkipFrames) + " --script " + dir +
                                 "/script.txt >/dev/null 2>&1");
    }
    static void expect_in_order(const std::string& log, std::initializer_list<const char*> steps) {
        size_t at = 0;
        for (const char* step : steps) {
            const size_t p = log.find(step, at);
            EXPECT_NE(p, std::string::npos) << step << " missing or out of order";
            if (p != std::string::npos) at = p + 1;
        }
    }
    void keep_screenshots(const std::string& prefix, int count) const {
        const std::string out = VELMORA_BINARY_DIR "/test-output/arcade";
        std::filesystem::create_directories(out);
        for (int i = 0; i < count; ++i) {
            const std::string name = "SHOOT" + std::to_string(i) + ".BMP";
            ASSERT_TRUE(std::filesystem::exists(dir + "/" + name)) << name;
            std::filesystem::copy_file(dir + "/" + name, out + "/" + prefix + "_" + name,
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }
    std::string dir;
};

TEST_F(ArcadeProgram, QualificationIn100mAndBack) {
    script s;
    s.click_at(60, 330, 251);  // the ball: arcade is mode 0
    // The team menu: two next countries and three previous ones (country 9).
    s.click_at(110, 484, 171);
    s.click(160);
    s.click_at(200, 320, 171);
    s.click(250);
    s.click(300);
    s.tap(340, kF12);
    s.click_at(360, 103, 298);  // women
    s.click_at(400, 66, 298);   // men
    s.click_at(440, 103, 193);  // handicap up, three times
    s.click(480);
    s.click(520);
    s.click_at(560, 599, 442);  // next page: the event menu
    s.tap(640, kF12);
    s.click_at(660, 599, 442);  // the summary
    s.tap(730, kF12);
    s.tap(750, kEsc);
    s.click_at(800, 599, 442);
    const int launch = 880;
    s.tap(launch, kEnter);
    for (int f = launch + 800; f < launch + 3000; f += 4) s.tap(f, (f / 4) % 2 ? kRunA : kRunB);
    const int r = launch + 3400;
    s.tap(r, kF12);
    s.tap(r + 30, kEnter);
    s.home(r + 120);
    s.click_at(r + 140, 106, 194);  // the competition button
    s.tap(r + 200, kF12);
    s.click_at(r + 230, 561, 442);  // previous page: "no"
    s.tap(r + 290, kEsc);
    s.click_at(r + 350, 480, 441);  // exit: "yes"
    s.tap(r + 410, kEnter);
    s.tap(r + 470, kEsc);  // the main menu's exit dialog, yes
    s.tap(r + 530, kEnter);
    s.write(dir + "/script.txt");
    ASSERT_EQ(run(r + 800), 0);

    const std::string l = slurp(dir + "/debug.txt");
    std::filesystem::create_directories(VELMORA_BINARY_DIR "/test-output/arcade");
    std::ofstream(VELMORA_BINARY_DIR "/test-output/arcade/qualification_debug.txt") << l;
    expect_in_order(l, {"Init_MainMenu", "Init_TeamMenu", "Equipo: pais 9", "Init_PruebaMenu", "Init_Correct",
                        "Init_PruebaMenu", "Init_Correct", "Resumen: lanza la prueba 0 modalidad 0", "RetornaPrueba END",
                        "Init_ResCarreras", "Init_PruebaMenu", "Init_Abort", "Init_PruebaMenu", "Init_Abort",
                        "Init_MainMenu", "LOG: Fin"});
    EXPECT_NE(l.find("Equipo: competicion nueva, pais 9 sexo 0"), std::string::npos);
    // The run's time, its best mark on the event menu, and the marker in
    // competition mode exactly when the time is above the minimum.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(l, m, std::regex("Resultado 1: calle 4 .+ [A-Z]{3} ([0-9]+\\.[0-9]+) ")))
        << "no results line";
    const double time = std::stod(m[1].str());
    const size_t back = l.find("Init_PruebaMenu", l.find("Init_ResCarreras"));
    ASSERT_NE(back, std::string::npos);
    const std::string after = l.substr(back);
    ASSERT_TRUE(std::regex_search(after, m,
                                  std::regex("prueba 0 modalidad 0 minima ([0-9.]+) mejor ([0-9.]+) medallas 0 0 0 "
                                             "cerrada 0")))
        << after.substr(0, 2000);
    const double minimum = std::stod(m[1].str()), best = std::stod(m[2].str());
    EXPECT_NEAR(best, time, 0.011);
    ASSERT_TRUE(std::regex_search(after, m, std::regex("prueba 0 modalidad 1 minima [0-9.]+ mejor [0-9.]+ medallas "
                                                       "[0-9 ]+cerrada ([01])")));
    EXPECT_EQ(m[1].str(), best > minimum ? "1" : "0");
    // Back after "no" in qualification.
    const size_t no = after.find("Init_Abort");
    ASSERT_NE(no, std::string::npos);
    EXPECT_NE(after.find("modalidad 0", no), std::string::npos);
    keep_screenshots("qualification", 5);
}

}  // namespace
