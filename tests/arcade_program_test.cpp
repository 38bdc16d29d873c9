// The built program through a whole arcade qualification: the main menu,
// the team menu (countries, sex, handicap), the event menu, the summary, a
// 100 m with one runner, its results, back on the event menu with the run's
// time as the best mark, the dialogs, and out. The frame limit ends a run
// that waits for ever; the screenshots go to build/test-output/arcade/.
// Then a whole competition (a 100 m with eight runners and a medal, the long
// jump, the medal table; shots in event_menu/), the credits (credits/) and
// the intro played through or skipped (intro/).
#include <gtest/gtest.h>

#include <array>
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
    void tap(int frame, int key, int held = 1) {
        add(frame, "key_down " + std::to_string(key));
        add(frame + held, "key_up " + std::to_string(key));
    }
    // One character a frame, as typed.
    void type(int frame, const std::string& word) {
        for (size_t i = 0; i < word.size(); ++i) add(frame + static_cast<int>(i), std::string("text ") + word[i]);
    }
    void hold(int frame, int until) {
        add(frame, "mouse_down 0");
        add(until, "mouse_up 0");
    }
    void drag(int frame, int until, int dy) {
        add(frame, "mouse_down 0");
        for (int f = frame + 1; f < until; ++f) add(f, "mouse_move 0 " + std::to_string(dy));
        add(until, "mouse_up 0");
        y_ += dy * (until - frame - 1);
    }
    std::string text() const {
        std::ostringstream text;
        for (const auto& [frame, lines] : lines_)
            for (const std::string& l : lines) text << frame << " " << l << "\n";
        return text.str();
    }
    void write(const std::string& path) const { std::ofstream(path) << test::after_intro(text()); }
    // Without the skip prefix: the intro plays.
    void write_raw(const std::string& path) const { std::ofstream(path) << text(); }

private:
    void add(int frame, const std::string& line) { lines_[frame].push_back(line); }
    std::map<int, std::vector<std::string>> lines_;
    int x_ = 320, y_ = 240;
};

struct ArcadeProgramPixels {
    // A 640 x 480 24-bit shot's pixel (b, g, r) at (x, y), top-down.
    static std::array<uint8_t, 3> at(const std::string& shot, int x, int y) {
        auto le = [&](size_t p) {
            uint32_t v = 0;
            for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(shot[p + i]);
            return v;
        };
        if (shot.size() < 54) return {0, 0, 0};
        const size_t p = le(10) + (static_cast<size_t>(479 - y) * 640 + x) * 3;
        if (p + 3 > shot.size()) return {0, 0, 0};
        return {static_cast<uint8_t>(shot[p]), static_cast<uint8_t>(shot[p + 1]), static_cast<uint8_t>(shot[p + 2])};
    }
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
    int run(int frames, bool skip_intro = true) const {
        return plat::run_command("timeout 600 " VELMORA_BINARY_DIR "/velmora --headless --log --seed 5 --user " + dir +
                                 " --frames " + std::to_string(frames + (skip_intro ? test::kIntroSkipFrames : 0)) +
                                 " --script " + dir + "/script.txt >/dev/null 2>&1");
    }
    // Shots in order, each to build/test-output/<page>/<prefix>_<name>.bmp.
    void keep_shots(const std::string& prefix, std::initializer_list<std::pair<const char*, const char*>> shots) const {
        int i = 0;
        for (const auto& [page, name] : shots) {
            const std::string out = std::string(VELMORA_BINARY_DIR "/test-output/") + page;
            std::filesystem::create_directories(out);
            const std::string shot = dir + "/SHOOT" + std::to_string(i++) + ".BMP";
            ASSERT_TRUE(std::filesystem::exists(shot)) << shot << " (" << name << ")";
            std::filesystem::copy_file(shot, out + "/" + prefix + "_" + name + ".bmp",
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }
    static std::array<uint8_t, 3> pixel(const std::string& shot, int x, int y) {
        return ArcadeProgramPixels::at(shot, x, y);
    }
    // How many pixels differ from the first one.
    static size_t varied_pixels(const std::string& shot) {
        size_t n = 0;
        const auto first = pixel(shot, 0, 0);
        for (int y = 0; y < 480; y += 2)
            for (int x = 0; x < 640; x += 2) n += pixel(shot, x, y) != first;
        return n;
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

// Each medal line the booking wrote for `event` (places 1..3): gold, silver
// and bronze counts.
std::array<int, 3> booked_medals(const std::string& l, int event) {
    std::array<int, 3> n{};
    const std::regex line("Medalla: prueba ([0-9]+) puesto ([0-9]+) codigo");
    for (auto it = std::sregex_iterator(l.begin(), l.end(), line); it != std::sregex_iterator(); ++it) {
        const int place = std::stoi((*it)[2].str());
        if (std::stoi((*it)[1].str()) == event && place >= 1 && place <= 3) ++n[place - 1];
    }
    return n;
}

// The last event-menu line of `event` in `mode`: its three medal counts.
std::array<int, 3> shown_medals(const std::string& l, int event, int mode) {
    std::array<int, 3> n{-1, -1, -1};
    const std::regex line("Menu de pruebas: prueba " + std::to_string(event) + " modalidad " + std::to_string(mode) +
                          " minima [^\\n]* medallas ([0-9]+) ([0-9]+) ([0-9]+) cerrada");
    for (auto it = std::sregex_iterator(l.begin(), l.end(), line); it != std::sregex_iterator(); ++it)
        for (int k = 0; k < 3; ++k) n[k] = std::stoi((*it)[k + 1].str());
    return n;
}

TEST_F(ArcadeProgram, CompetitionIn100mAndLongJumpWithTheMedals) {
    constexpr int kAngle = 200;  // player one's action 3: skips the presentation
    script s;
    s.type(40, "KUVA");        // opens and qualifies every event
    s.click_at(60, 330, 251);  // the ball: the team menu
    s.click_at(110, 599, 442);  // next page: the event menu
    s.click_at(190, 106, 194);  // the competition button
    s.click_at(240, 599, 442);  // the summary
    int f = 310;
    s.tap(f, kEnter);
    // Eight runners: the presentation skipped, then the run keys, one a
    // frame, from just after this seed's gun until well past the finish
    // (fast enough for a medal).
    for (int k = 1; k <= 6; ++k) s.tap(f + 100 * k, kAngle);
    for (int g = f + 600; g < f + 3400; ++g) s.tap(g, g % 2 ? kRunA : kRunB);
    f += 3800;
    // The podium, if any, leaves on a click (in the results' title, where a
    // click does nothing); then the results leave on Enter.
    s.home(f);
    s.click_at(f + 10, 320, 12);
    s.tap(f + 100, kF12);  // the results
    s.tap(f + 130, kEnter);
    // The event menu: the medal message after the wipe, and a click.
    s.tap(f + 700, kF12);
    s.home(f + 710);
    s.click_at(f + 720, 320, 12);
    // Five next events, once the page is back: the long jump; competition,
    // summary, Enter.
    // (The popup confined the cursor: from the corner again.)
    f += 1100;
    s.home(f - 20);
    s.move_to(f, 469, 195);
    for (int k = 0; k < 5; ++k) s.click(f + 10 + 40 * k);
    s.click_at(f + 220, 106, 194);
    s.click_at(f + 270, 599, 442);
    f += 350;
    s.tap(f, kEnter);
    // Three attempts for each of the eight by the periodic key pattern.
    const int play_end = f + 12000;
    const int cycle = 32, hold = 8;
    for (int g = f + 60; g < play_end; g += cycle) {
        s.tap(g + cycle - hold - 1, kAngle, hold);
        for (int k = 0; k < cycle; k += 4) s.tap(g + k, (k / 4) % 2 ? kRunA : kRunB);
    }
    f = play_end + 300;
    s.home(f);
    s.click_at(f + 10, 320, 12);  // a podium, if any
    s.tap(f + 100, kF12);         // the field results
    s.tap(f + 130, kEnter);
    s.home(f + 710);
    s.click_at(f + 720, 320, 12);  // a message, if any
    s.home(f + 1100);
    s.click_at(f + 1110, 68, 323);  // the medal table
    s.tap(f + 1300, kF12);
    s.home(f + 1320);
    s.click_at(f + 1330, 320, 12);
    s.home(f + 1700);
    s.click_at(f + 1710, 480, 441);  // exit: "yes"
    s.tap(f + 1800, kEnter);
    s.tap(f + 1900, kEsc);  // the main menu's exit dialog, yes
    s.tap(f + 1960, kEnter);
    s.write(dir + "/script.txt");
    ASSERT_EQ(run(f + 2300), 0);

    const std::string l = slurp(dir + "/debug.txt");
    std::filesystem::create_directories(VELMORA_BINARY_DIR "/test-output/event_menu");
    std::ofstream(VELMORA_BINARY_DIR "/test-output/event_menu/competition_debug.txt") << l;
    expect_in_order(l, {"Palabra oculta KUVA", "Init_TeamMenu", "Init_PruebaMenu", "prueba 0 modalidad 1",
                        "Init_Correct", "Resumen: lanza la prueba 0 modalidad 1", "RetornaPrueba END",
                        "Init_ResCarreras", "Init_PruebaMenu", "prueba 5 modalidad 1", "Init_Correct",
                        "Resumen: lanza la prueba 5 modalidad 1", "RetornaPrueba END", "Init_ResSaltos",
                        "Init_PruebaMenu", "Init_Medallero", "End_Medallero", "Init_PruebaMenu", "Init_Abort",
                        "Init_MainMenu", "LOG: Fin"});
    // The 100 m: eight results lines, and the podium exactly when the
    // player won.
    const size_t race = l.find("Resumen: lanza la prueba 0 modalidad 1");
    const size_t race_end = l.find("Init_PruebaMenu", l.find("Init_ResCarreras", race));
    ASSERT_NE(race_end, std::string::npos);
    const std::string first = l.substr(race, race_end - race);
    for (int k = 1; k <= 8; ++k)
        EXPECT_NE(first.find("Resultado " + std::to_string(k) + ": calle"), std::string::npos) << k;
    EXPECT_EQ(first.find("Resultado 9:"), std::string::npos);
    const std::array<int, 3> sprint = booked_medals(l, 0);
    EXPECT_EQ(first.find("Initpodium INIT") != std::string::npos, sprint[0] == 1);
    // A booked medal brings its message once, after the wipe.
    const std::string back = l.substr(race_end, l.find("Init_Correct", race_end) - race_end);
    EXPECT_EQ(back.find("Init_PruebaMenuMsg") != std::string::npos, sprint[0] + sprint[1] + sprint[2] > 0) << back;
    // The long jump: eight competitors ranked.
    const size_t jump = l.find("Resumen: lanza la prueba 5 modalidad 1");
    ASSERT_NE(jump, std::string::npos);
    const std::string second = l.substr(jump, l.find("Init_ResSaltos", jump) - jump);
    for (int k = 0; k < 8; ++k)
        EXPECT_NE(second.find("competidor " + std::to_string(k) + " valor"), std::string::npos) << k;
    // The event menu's medal counts are the booked ones.
    EXPECT_EQ(shown_medals(l, 0, 1), sprint);
    EXPECT_EQ(shown_medals(l, 5, 1), booked_medals(l, 5));
    const bool message = back.find("Init_PruebaMenuMsg") != std::string::npos;
    if (message)
        keep_shots("competition", {{"event_menu", "100m_results"}, {"event_menu", "medal_message"},
                                   {"event_menu", "long_jump_results"}, {"event_menu", "medal_table"}});
    else
        keep_shots("competition", {{"event_menu", "100m_results"}, {"event_menu", "no_medal"},
                                   {"event_menu", "long_jump_results"}, {"event_menu", "medal_table"}});
}

// The first row of the credits' stage (its left part, x 140..309, clear of
// the cursor) that is not one flat colour: the picture's top lettering.
int first_lettered_row(const std::string& shot) {
    for (int y = 0; y < 480; ++y) {
        int other = 0;
        const auto left = ArcadeProgramPixels::at(shot, 140, y);
        for (int x = 140; x < 310; ++x) other += ArcadeProgramPixels::at(shot, x, y) != left;
        if (other > 8) return y;
    }
    return -1;
}

TEST_F(ArcadeProgram, CreditsScrollDragAndBack) {
    script s;
    s.move_to(60, 196, 251);  // the main menu's left arrow, three times: mode 5
    for (int k = 0; k < 3; ++k) s.click(70 + 40 * k);
    s.click_at(200, 330, 251);  // the ball: the credits
    s.tap(405, kF12);           // about 200 frames in
    s.move_to(420, 320, 100);
    s.drag(430, 452, 4);  // down with the button held: the picture follows
    s.tap(451, kF12);
    s.tap(520, kEsc);
    s.tap(600, kEsc);  // the main menu's exit dialog, yes
    s.tap(660, kEnter);
    s.write(dir + "/script.txt");
    ASSERT_EQ(run(900), 0);

    const std::string l = slurp(dir + "/debug.txt");
    expect_in_order(l, {"Init_MainMenu", "Init_Creditos", "End_Creditos", "Init_MainMenu", "LOG: Fin"});
    const std::string a = slurp(dir + "/SHOOT0.BMP"), b = slurp(dir + "/SHOOT1.BMP");
    const int top_a = first_lettered_row(a), top_b = first_lettered_row(b);
    // At one row a frame from 480, about 200 frames in: the top lettering
    // in the lower half of the stage.
    EXPECT_GT(top_a, 200);
    EXPECT_LT(top_a, 400);
    // Dragged down 4 a frame for 20 frames (30 frames a second while held).
    EXPECT_GT(top_b, top_a + 40) << top_a << " then " << top_b;
    keep_shots("credits", {{"credits", "scrolling"}, {"credits", "dragged"}});
}

TEST_F(ArcadeProgram, IntroNotSkippedThenTheMainMenu) {
    script s;
    s.tap(100, kF12);   // the video
    s.tap(2575, kF12);  // the flyover at n about 100, 250 and 600
    s.tap(2725, kF12);
    s.tap(3075, kF12);
    s.tap(3250, kEsc);  // the main menu's exit dialog, yes
    s.tap(3310, kEnter);
    s.write_raw(dir + "/script.txt");
    ASSERT_EQ(run(3600, false), 0);

    const std::string l = slurp(dir + "/debug.txt");
    std::filesystem::create_directories(VELMORA_BINARY_DIR "/test-output/intro");
    std::ofstream(VELMORA_BINARY_DIR "/test-output/intro/intro_debug.txt") << l;
    expect_in_order(l, {"init_animacion INIT", "init_animacion END", "Init_Exterior", "Init_MainMenu", "LOG: Fin"});
    EXPECT_EQ(l.find("se ha quedado algo sin borrar"), std::string::npos);
    EXPECT_GT(varied_pixels(slurp(dir + "/SHOOT0.BMP")), 2000u) << "the video shot is flat";
    // The flyover's shots: the stadium round a card, each card its own.
    std::string cards[3];
    for (int i = 0; i < 3; ++i) {
        cards[i] = slurp(dir + "/SHOOT" + std::to_string(i + 1) + ".BMP");
        EXPECT_GT(varied_pixels(cards[i]), 2000u) << "flyover shot " << i;
    }
    EXPECT_NE(pixel(cards[0], 320, 240), pixel(cards[1], 320, 240)) << "the same picture at n 100 and 250";
    keep_shots("intro", {{"intro", "video"}, {"intro", "flyover_100"}, {"intro", "flyover_250"},
                         {"intro", "flyover_600"}});
}

TEST_F(ArcadeProgram, IntroSkippedBySpaceOrAHeldButton) {
    {
        script s;
        s.tap(2, 57);
        s.tap(5, 57);
        s.write_raw(dir + "/script.txt");
        ASSERT_EQ(run(60, false), 0);
        const std::string l = slurp(dir + "/debug.txt");
        expect_in_order(l, {"init_animacion END", "Init_Exterior", "Init_MainMenu"});
    }
    // A button held from frame 2 to 40 skips both screens; the main menu
    // comes after its release.
    {
        script s;
        s.hold(2, 40);
        s.write_raw(dir + "/script.txt");
        ASSERT_EQ(run(80, false), 0);
        const std::string l = slurp(dir + "/debug.txt");
        expect_in_order(l, {"init_animacion END", "Init_Exterior", "Init_MainMenu"});
    }
}

}  // namespace
