// The built program from the main menu into free play and an event, and back
// to the event page: a 100 m and a long jump, each played by a key script
// that does not hang on the clips' lengths, with screenshots kept in
// build/test-output/freeplay/.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "engine_fixture.h"
#include "intro_skip.h"

namespace {

using test::slurp;

// Key codes of the data set's "setup.ini": player one's run keys and angle
// key; Enter and F12.
constexpr int kRunA = 37, kRunB = 38, kAngle = 200, kEnter = 28, kF12 = 88;

// Input lines by frame; mouse moves are relative, from the cursor's start
// at the middle of the page.
class script {
public:
    void move_to(int frame, int x, int y) {
        add(frame, "mouse_move " + std::to_string(x - x_) + " " + std::to_string(y - y_));
        x_ = x;
        y_ = y;
    }
    void click(int frame) {
        add(frame, "mouse_down 0");
        add(frame + 2, "mouse_up 0");
    }
    void tap(int frame, int key, int held = 1) {
        add(frame, "key_down " + std::to_string(key));
        add(frame + held, "key_up " + std::to_string(key));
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

class FreePlayProgram : public ::testing::Test {
protected:
    void SetUp() override {
        dir = test::make_temp_dir("freeplay");
        std::string setup = slurp(std::string(VELMORA_DATA_DIR) + "/setup.ini");
        const size_t at = setup.find("CONTROL=0");
        ASSERT_NE(at, std::string::npos);
        setup.replace(at, 9, "CONTROL=1");  // the keyboard
        std::ofstream(dir + "/setup.ini", std::ios::binary) << setup;
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    int run(int frames) const {
        return plat::run_command("timeout 600 " VELMORA_BINARY_DIR "/velmora --headless --log --seed 5 --user " + dir +
                                 " --frames " + std::to_string(frames) + " --script " + dir +
                                 "/script.txt >/dev/null 2>&1");
    }
    std::string log() const { return slurp(dir + "/debug.txt"); }
    // Main menu (shot), free play, the man of country 0 (shot), the event
    // page (shot), `rights` clicks on its right arrow; returns the frame
    // after.
    static int to_event_page(script& s, int rights) {
        s.tap(62, kF12);
        s.move_to(60, 460, 251);  // the main menu's right arrow, twice: free play
        s.click(70);
        s.click(110);
        s.move_to(150, 330, 251);  // the ball
        s.click(160);
        s.move_to(220, 495, 73);  // the man of country 0
        s.tap(230, kF12);
        s.click(240);
        int f = 300;
        s.move_to(f, 367, 325);  // the event page's right arrow
        for (int k = 0; k < rights; ++k, f += 40) s.click(f + 10);
        s.tap(f + 10, kF12);
        return f + 40;
    }
    // Each step found after the one before.
    static void expect_in_order(const std::string& log, std::initializer_list<const char*> steps) {
        size_t at = 0;
        for (const char* step : steps) {
            const size_t p = log.find(step, at);
            EXPECT_NE(p, std::string::npos) << step << " missing or out of order";
            if (p != std::string::npos) at = p + 1;
        }
    }
    void keep_screenshots(const std::string& prefix, int count, const char* topic = "freeplay") const {
        const std::string out = std::string(VELMORA_BINARY_DIR "/test-output/") + topic;
        std::filesystem::create_directories(out);
        for (int i = 0; i < count; ++i) {
            const std::string name = "SHOOT" + std::to_string(i) + ".BMP";
            ASSERT_TRUE(std::filesystem::exists(dir + "/" + name)) << name;
            std::filesystem::copy_file(dir + "/" + name, out + "/" + prefix + "_" + name,
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }
    // A throw played from the event page `event` clicks along: over and
    // over, not timed to the clips, the run keys alternately and the angle
    // key held about 20 frames and let go for one; a shot `flight_shot`
    // frames after the launch (0: none), then the results and the event page
    // again. The marks booked, and how many of them are valid.
    struct thrown {
        int booked = 0, valid = 0;
    };
    thrown play_throw(int event, int play_frames, int flight_shot) const {
        script s;
        const int launch = to_event_page(s, event);
        s.tap(launch, kEnter);
        const int play_end = launch + play_frames;
        const int cycle = 21;
        for (int f = launch + 60; f < play_end; f += cycle) {
            s.tap(f, kAngle, cycle - 1);
            for (int k = 0; k < cycle; k += 3) s.tap(f + k, (k / 3) % 2 ? kRunA : kRunB);
        }
        if (flight_shot > 0) s.tap(launch + flight_shot, kF12);
        s.tap(play_end + 100, kF12);  // the results
        s.tap(play_end + 130, kEnter);
        s.tap(play_end + 230, kF12);  // the event page again
        s.write(dir + "/script.txt");
        thrown t;
        [&] { ASSERT_EQ(run(play_end + 300), 0); }();
        if (::testing::Test::HasFatalFailure()) return t;

        const std::string l = log();
        const std::string launched = "Juego libre: lanza la prueba " + std::to_string(event);
        expect_in_order(l, {"Init_MainMenu", "Init_FreePlay", "Init_FreePlay2", launched.c_str(), "RetornaPrueba END",
                            "Init_ResSaltos", "Init_FreePlay2"});
        const std::regex mark("vale nuevo mivpart:([0-9.]+) con intento :([123]):");
        for (auto it = std::sregex_iterator(l.begin(), l.end(), mark); it != std::sregex_iterator(); ++it) {
            ++t.booked;
            t.valid += std::stod((*it)[1].str()) > 0.0;
        }
        return t;
    }
    std::string dir;
};

TEST_F(FreePlayProgram, A100mFromTheMainMenuAndBackToTheEventPage) {
    script s;
    const int launch = to_event_page(s, 0);
    s.tap(launch, kEnter);
    // The run keys from after the latest gun of a one-runner race until
    // well past the finish; a shot mid-race.
    for (int f = launch + 800; f < launch + 2400; f += 4) s.tap(f, (f / 4) % 2 ? kRunA : kRunB);
    s.tap(launch + 901, kF12);
    const int results = launch + 2700;
    s.tap(results, kF12);
    s.tap(results + 30, kEnter);
    s.tap(results + 130, kF12);
    s.write(dir + "/script.txt");
    ASSERT_EQ(run(results + 200 + test::kIntroSkipFrames), 0);

    const std::string l = log();
    expect_in_order(l, {"Init_MainMenu", "Init_FreePlay", "Init_FreePlay2", "Juego libre: lanza la prueba 0", "RetornaPrueba END",
                        "Init_ResCarreras", "Init_FreePlay2"});
    std::smatch m;
    ASSERT_TRUE(std::regex_search(l, m, std::regex("Resultado 1: calle 4 (.+) ESP ([0-9:.]+) ")))
        << "no results line";
    EXPECT_FALSE(m[1].str().empty());
    const std::string t = m[2].str();
    ASSERT_EQ(t.find(':'), std::string::npos) << "a 100 m under a minute: " << t;
    const double seconds = std::stod(t);
    EXPECT_GT(seconds, 9.0);
    EXPECT_LT(seconds, 25.0);
    EXPECT_EQ(l.find("Resultado 2:"), std::string::npos) << "one runner in free play";
    keep_screenshots("100m", 6);
}

TEST_F(FreePlayProgram, ALongJumpFromTheMainMenuAndBackToTheEventPage) {
    script s;
    const int launch = to_event_page(s, 5);
    s.tap(launch, kEnter);
    // Over and over: the run keys alternately, and the angle key let go for
    // a while, then held for a few frames and let go. In the take-off zone
    // the athlete jumps at the end of a hold, at a fair angle; the taps end
    // each attempt and each standings display.
    const int play_end = launch + 4200;
    const int cycle = 32, hold = 8;
    for (int f = launch + 60; f < play_end; f += cycle) {
        s.tap(f + cycle - hold - 1, kAngle, hold);
        for (int k = 0; k < cycle; k += 4) s.tap(f + k, (k / 4) % 2 ? kRunA : kRunB);
    }
    s.tap(play_end + 100, kF12);  // the results
    s.tap(play_end + 130, kEnter);
    s.tap(play_end + 230, kF12);  // the event page again
    s.write(dir + "/script.txt");
    ASSERT_EQ(run(play_end + 300 + test::kIntroSkipFrames), 0);

    const std::string l = log();
    expect_in_order(l, {"Init_MainMenu", "Init_FreePlay", "Init_FreePlay2", "RetornaPrueba END", "Init_ResSaltos",
                        "Init_FreePlay2"});
    // The landing line of each attempt; at least one jump is valid.
    int landings = 0, valid = 0;
    const std::regex landing("vale nuevo mivpart:([0-9.]+) con intento :([123]):");
    for (auto it = std::sregex_iterator(l.begin(), l.end(), landing); it != std::sregex_iterator(); ++it) {
        ++landings;
        valid += std::stod((*it)[1].str()) > 0.0;
    }
    EXPECT_GE(landings, 1);
    EXPECT_LE(landings, 3);
    EXPECT_GE(valid, 1) << "no valid jump";
    keep_screenshots("long_jump", 5);
}

TEST_F(FreePlayProgram, AShotPutFromTheMainMenuAndBackToTheEventPage) {
    thrown t;
    ASSERT_NO_FATAL_FAILURE(t = play_throw(9, 3600, 0));
    EXPECT_EQ(t.booked, 3);
    EXPECT_GE(t.valid, 1) << "no valid put";
    keep_screenshots("shot_put", 5);
}

TEST_F(FreePlayProgram, ADiscusFromTheMainMenuAndBackToTheEventPage) {
    thrown t;
    ASSERT_NO_FATAL_FAILURE(t = play_throw(11, 3600, 0));
    EXPECT_EQ(t.booked, 3);
    keep_screenshots("discus", 5);
}

TEST_F(FreePlayProgram, AHammerFromTheMainMenuAndBackToTheEventPage) {
    thrown t;
    ASSERT_NO_FATAL_FAILURE(t = play_throw(12, 3600, 420));  // a throw in flight
    EXPECT_EQ(t.booked, 3);
    keep_screenshots("hammer", 6);
}

TEST_F(FreePlayProgram, AJavelinFromTheMainMenuAndBackToTheEventPage) {
    // Any let-go in the angle window is a fair throw.
    thrown t;
    ASSERT_NO_FATAL_FAILURE(t = play_throw(10, 3000, 360));  // a throw in flight
    EXPECT_EQ(t.booked, 3);
    EXPECT_GE(t.valid, 1) << "no valid throw";
    keep_screenshots("javelin", 6);
}

}  // namespace

// ---- the hurdles from the main menu ----

namespace {

// The player's "Resultado 1" line: the time in seconds and the reaction column.
double hurdles_result(const std::string& l, std::string* reaction) {
    std::smatch m;
    if (!std::regex_search(l, m, std::regex("Resultado 1: calle 4 (.+) ESP ([0-9:.]+) ([0-9]+%)"))) return -1;
    if (reaction) *reaction = m[3].str();
    const std::string t = m[2].str();
    const size_t colon = t.find(':');
    if (colon == std::string::npos) return std::stod(t);
    return 60.0 * std::stod(t.substr(0, colon)) + std::stod(t.substr(colon + 1));
}

}  // namespace

TEST_F(FreePlayProgram, The110mHurdlesFromTheMainMenuAndBack) {
    script s;
    const int launch = to_event_page(s, 3);
    s.tap(launch, kEnter);
    // the run keys alternately after the latest gun; the jump key held 4
    // frames in every 24
    for (int f = launch + 800; f < launch + 2400; f += 4) s.tap(f, (f / 4) % 2 ? kRunA : kRunB);
    for (int f = launch + 800; f < launch + 2400; f += 24) s.tap(f + 1, kAngle, 4);
    s.tap(launch + 901, kF12);
    const int results = launch + 2700;
    s.tap(results, kF12);
    s.tap(results + 30, kEnter);
    s.tap(results + 90, kF12);
    s.write(dir + "/script.txt");
    ASSERT_EQ(run(results + 100), 0);

    const std::string l = log();
    expect_in_order(l, {"Juego libre: lanza la prueba 3", "RetornaPrueba END", "Init_ResCarreras", "Init_FreePlay2"});
    std::string reaction;
    const double seconds = hurdles_result(l, &reaction);
    EXPECT_GE(seconds, 12.0) << "no results line, or too fast";
    EXPECT_LE(seconds, 30.0);
    EXPECT_FALSE(reaction.empty());
    keep_screenshots("program_110m", 6, "hurdles");
}

TEST_F(FreePlayProgram, The400mHurdlesNeverJumpingHitsEveryHurdle) {
    script s;
    const int launch = to_event_page(s, 4);
    s.tap(launch, kEnter);
    for (int f = launch + 800; f < launch + 4000; f += 4) s.tap(f, (f / 4) % 2 ? kRunA : kRunB);
    const int results = launch + 4300;
    s.tap(results, kF12);
    s.tap(results + 30, kEnter);
    s.tap(results + 90, kF12);
    s.write(dir + "/script.txt");
    ASSERT_EQ(run(results + 200), 0);

    const std::string l = log();
    expect_in_order(l, {"Juego libre: lanza la prueba 4", "RetornaPrueba END", "Init_ResCarreras", "Init_FreePlay2"});
    // every hurdle hit, in running order
    int expected = 0;
    const std::regex hit("Colision con la valla :([0-9]+) para el jugador:0");
    for (auto it = std::sregex_iterator(l.begin(), l.end(), hit); it != std::sregex_iterator(); ++it) {
        const int n = std::stoi((*it)[1].str());
        EXPECT_TRUE(n == expected || n == expected - 1) << "hurdle " << n << " after " << expected - 1;
        if (n == expected) ++expected;
    }
    EXPECT_EQ(expected, 10);
    const double seconds = hurdles_result(l, nullptr);
    EXPECT_GE(seconds, 50.0) << "no results line, or too fast";
    EXPECT_LE(seconds, 120.0);
    keep_screenshots("program_400m", 3, "hurdles");
}

TEST_F(FreePlayProgram, AWeightliftingFromTheMainMenuAndBackToTheEventPage) {
    constexpr int kRight = 205, kUp = 200;
    script s;
    int f = to_event_page(s, 0);
    s.move_to(f, 195, 325);  // the event page's left arrow, four times: weightlifting
    for (int k = 0; k < 4; ++k, f += 40) s.click(f + 10);
    s.tap(f + 10, kF12);
    const int launch = f + 40;
    s.tap(launch, kEnter);
    // Right held 20 frames at the first prompt, then K and L alternately
    // every 4 frames (L confirms each prompt) with Up held (it passes the
    // pauses and closes the standings).
    s.tap(launch + 200, kRight, 20);
    const int play_end = launch + 2300;
    s.tap(launch + 240, kUp, play_end - launch - 240);
    for (int t = launch + 240; t < play_end; t += 4) s.tap(t, ((t - launch) / 4) % 2 ? kRunA : kRunB);
    s.tap(launch + 500, kF12);  // the lift
    s.tap(play_end + 100, kF12);  // the results
    s.tap(play_end + 130, kEnter);
    s.tap(play_end + 230, kF12);  // the event page again
    s.write(dir + "/script.txt");
    ASSERT_EQ(run(play_end + 300 + test::kIntroSkipFrames), 0);

    const std::string l = log();
    expect_in_order(l, {"Init_MainMenu", "Init_FreePlay", "Init_FreePlay2", "Juego libre: lanza la prueba 27",
                        "RetornaPrueba END", "Init_ResSaltos", "Init_FreePlay2"});
    int attempts = 0, good = 0, first = 0;
    const std::regex lift("halterofilia intento ([123]) peso ([0-9]+) (valido|nulo)");
    for (auto it = std::sregex_iterator(l.begin(), l.end(), lift); it != std::sregex_iterator(); ++it) {
        if (++attempts == 1) first = std::stoi((*it)[2].str());
        good += (*it)[3].str() == "valido";
    }
    EXPECT_EQ(attempts, 3);
    EXPECT_GE(good, 1) << "no good lift";
    EXPECT_GE(first, 235);
    EXPECT_LE(first, 300);
    keep_screenshots("weightlifting", 6);
}
