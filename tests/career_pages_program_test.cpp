// The built program from the main menu through a career's first weeks: the
// creator, the athletes page, the trainer and the manager pages, an entry
// ticked on the calendar, the clock at double speed to the competition
// day, the manager's message closed, the competition under way and left
// with Esc in its first event, the doctors' check-up message, then Esc and
// yes to the main menu. Screenshots kept in build/test-output/career/.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine_fixture.h"
#include "intro_skip.h"
#include "program_script.h"

namespace {

using test::slurp;

constexpr int kF12 = 88;

TEST(CareerPagesProgram, FromTheCreatorThroughACompetitionDayToTheMainMenu) {
    const std::string dir = test::make_temp_dir("career_pages");
    test::program_script s;
    s.move_to(60, 460, 251);  // the main menu's right arrow: the career
    s.click(70);
    s.move_to(130, 330, 251);  // the ball
    s.click(140);
    s.move_to(260, 473, 346);  // the men's button
    s.click(270);
    s.move_to(300, 192, 350);  // acceleration's plus, five times
    for (int i = 0; i < 5; ++i) s.click(310 + 20 * i);
    s.move_to(420, 598, 445);  // the go icon
    s.click(430);
    s.tap(560, kF12);           // the athletes page
    s.move_to(580, 307, 465);   // the trainer tab
    s.click(590);
    s.tap(700, kF12);
    s.move_to(720, 568, 170);   // acceleration's plus in the plan
    for (int i = 0; i < 5; ++i) s.click(730 + 20 * i);
    s.move_to(860, 397, 465);   // the manager tab
    s.click(870);
    s.move_to(980, 594, 187);   // January's first row: the 15 January meeting
    s.click(990);
    s.tap(1020, kF12);
    s.move_to(1040, 598, 450);  // double speed
    s.click(1050);
    // The days pass; a click at a neutral spot closes the competition day's
    // message whenever it shows, and does nothing on the page before.
    s.move_to(1100, 320, 100);
    for (int f = 1200; f <= 2040; f += 30) s.click(f);
    // The day comes near frame 1950; the 100 m is on screen by 2000.
    s.tap(2200, 1);      // Esc in the event: the competition ends
    s.home(2390);        // the message popup confined the cursor
    s.move_to(2400, 217, 465);  // the doctors tab
    s.click(2410);
    s.move_to(2480, 320, 100);
    for (int f = 2500; f < 2800; f += 50) s.click(f);  // the check-up's message
    s.tap(2820, kF12);
    s.tap(2900, 1);      // Esc: abandon the mode?
    s.tap(3000, 28);     // Enter: yes
    s.tap(3150, kF12);
    int f = 3200;
    s.write(dir + "/script.txt");
    const std::string script = slurp(dir + "/script.txt");
    std::ofstream(dir + "/script.txt") << test::after_intro(script);
    f += test::kIntroSkipFrames;
    const int rc = plat::run_command("timeout 600 " VELMORA_BINARY_DIR "/velmora --headless --log --seed 7 --user " +
                                     dir + " --frames " + std::to_string(f + 60) + " --script " + dir +
                                     "/script.txt >/dev/null 2>&1");
    EXPECT_EQ(rc, 0);
    const std::string log = slurp(dir + "/debug.txt");
    size_t at = 0;
    for (const char* step : {"Init_Creador", "Init_Atletas", "Init_Entrenador", "Init_Manager", "Dia 02/01/00",
                             "Dia 15/01/00", "Competicion 15/01/00 clase 0: codigo 1", "Mensaje manager 1",
                             "Init_Competicion", "Competicion: paso 0 prueba 0", "Init_Atletas", "Init_Medicos",
                             "Mensaje doctor 2", "Init_Abort", "Init_MainMenu"}) {
        const size_t p = log.find(step, at);
        EXPECT_NE(p, std::string::npos) << step << " missing or out of order";
        if (p != std::string::npos) at = p + 1;
    }
    EXPECT_EQ(log.find("Falta el texto"), std::string::npos);
    const std::string out = VELMORA_BINARY_DIR "/test-output/career";
    std::filesystem::create_directories(out);
    for (int i = 0; i < 5; ++i) {
        const std::string name = "SHOOT" + std::to_string(i) + ".BMP";
        EXPECT_TRUE(std::filesystem::exists(dir + "/" + name)) << name;
        if (std::filesystem::exists(dir + "/" + name))
            std::filesystem::copy_file(dir + "/" + name, out + "/season_" + name,
                                       std::filesystem::copy_options::overwrite_existing);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace
