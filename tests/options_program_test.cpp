// The built program through the settings pages: free play's options panel
// and the key page, the configuration page of the main menu, and what the
// player's "setup.ini" holds after them. The frame limit ends a run that
// waits for ever; the screenshots go to build/test-output/<page>/.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "events/attempts/long_jump.h"
#include "events/common/replay_file.h"
#include "events/common/venue.h"
#include "events/races/race_replay.h"
#include "events/races/race_state.h"
#include "events/races/sprint.h"
#include "intro_skip.h"
#include "race_fixture.h"

namespace {

using test::slurp;

constexpr int kEnter = 28, kEsc = 1, kF12 = 88;

// Input lines by frame; mouse moves are relative, from the middle of the page.
class script {
public:
    void move_to(int frame, int x, int y) {
        add(frame, "mouse_move " + std::to_string(x - x_) + " " + std::to_string(y - y_));
        x_ = x;
        y_ = y;
    }
    // Into the top-left corner of the cursor's box (a page that confines
    // the cursor moves it where it likes).
    void home(int frame, int x0 = 0, int y0 = 0) {
        add(frame, "mouse_move -2000 -2000");
        x_ = x0;
        y_ = y0;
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
    void text(int frame, const std::string& chars) {
        for (unsigned char c : chars) add(frame, "char " + std::to_string(c));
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

class OptionsProgram : public ::testing::Test {
protected:
    void SetUp() override {
        dir = test::make_temp_dir("options_program");
        std::ofstream(dir + "/setup.ini", std::ios::binary) << slurp(std::string(VELMORA_DATA_DIR) + "/setup.ini");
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
    std::string log() const { return slurp(dir + "/debug.txt"); }
    // The value of `key` in the user's "setup.ini", or "" when absent.
    std::string setting(const std::string& key) const {
        std::smatch m;
        const std::string ini = slurp(dir + "/setup.ini");
        if (!std::regex_search(ini, m, std::regex("(^|\n)" + key + "=([^\r\n]*)"))) return "";
        return m[2].str();
    }
    static void expect_in_order(const std::string& log, std::initializer_list<const char*> steps) {
        size_t at = 0;
        for (const char* step : steps) {
            const size_t p = log.find(step, at);
            EXPECT_NE(p, std::string::npos) << step << " missing or out of order";
            if (p != std::string::npos) at = p + 1;
        }
    }
    // Shots SHOOT<first>.. SHOOT<first + count - 1> into test-output/<topic>/.
    void keep_screenshots(const std::string& topic, const std::string& prefix, int first, int count) const {
        const std::string out = VELMORA_BINARY_DIR "/test-output/" + topic;
        std::filesystem::create_directories(out);
        for (int i = first; i < first + count; ++i) {
            const std::string name = "SHOOT" + std::to_string(i) + ".BMP";
            ASSERT_TRUE(std::filesystem::exists(dir + "/" + name)) << name;
            std::filesystem::copy_file(dir + "/" + name, out + "/" + prefix + "_" + name,
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }
    void keep_log(const std::string& topic, const std::string& name) const {
        const std::string out = VELMORA_BINARY_DIR "/test-output/" + topic;
        std::filesystem::create_directories(out);
        std::ofstream(out + "/" + name) << log();
    }
    // From the main menu, `rights` clicks on the carousel's right arrow and
    // the ball: the page of that mode. Returns the frame after.
    static int open_mode(script& s, int rights) {
        s.move_to(60, 460, 251);
        int f = 70;
        for (int k = 0; k < rights; ++k, f += 40) s.click(f);
        s.click_at(f, 330, 251);
        return f + 60;
    }
    std::string dir;
};

// The options panel's rows: the arrows of row r.
constexpr int kOptionsY[] = {158, 181, 204, 227, 250, 273};
enum { O_SOUND, O_MUSIC, O_EFFECTS, O_CURTAINS, O_DETAIL, O_PARTICIPANTS };
void options_arrow(script& s, int frame, int row, bool right) { s.click_at(frame, right ? 445 : 409, kOptionsY[row] + 9); }

TEST_F(OptionsProgram, FreePlayOptionsAndTheKeyPageReachSetupIni) {
    script s;
    int f = open_mode(s, 2);           // free play: the athlete page
    s.click_at(f + 20, 427, 445);      // its options icon
    s.home(f + 60, 144, 87);           // the panel confines the cursor
    s.tap(f + 70, kF12);               // shot 0: the panel
    f += 90;
    for (int k = 0; k < 5; ++k, f += 20) options_arrow(s, f, O_PARTICIPANTS, false);
    options_arrow(s, f, O_SOUND, false);
    options_arrow(s, f + 20, O_CURTAINS, false);
    options_arrow(s, f + 40, O_MUSIC, true);
    s.click_at(f + 60, 320, 312);  // REDEFINIR TECLAS
    f += 120;
    // Player one's A S D F G, player two's Z X C V B, each held a few
    // frames and well apart.
    const int keys[10] = {30, 31, 32, 33, 34, 44, 45, 46, 47, 48};
    for (int k = 0; k < 10; ++k, f += 40) {
        if (k == 9) s.tap(f - 20, kF12);  // shot 1: the page on player two
        s.tap(f, keys[k], 3);
    }
    s.home(f + 40, 144, 87);
    s.tap(f + 60, kF12);  // shot 2: the panel again
    s.tap(f + 80, kEsc);  // the athlete page
    s.tap(f + 140, kF12);  // shot 3
    s.tap(f + 160, kEsc);  // the main menu
    s.tap(f + 220, kEsc);  // its exit dialog
    s.tap(f + 280, kEnter);
    s.write(dir + "/script.txt");
    ASSERT_EQ(run(f + 500), 0);

    const std::string l = log();
    keep_log("options", "options_debug.txt");
    expect_in_order(l, {"Init_MainMenu", "Init_FreePlay", "Init_MConfiguracion", "End_MConfiguracion", "Init_Redefine",
                        "End_Redefine", "Init_MConfiguracion", "End_MConfiguracion", "Init_FreePlay", "Init_MainMenu",
                        "LOG: Fin"});
    for (int k = 0; k < 10; ++k) {
        const std::string line = "Tecla " + std::to_string(k % 5) + " del jugador " + std::to_string(k / 5 + 1) + ": " +
                                 std::to_string(keys[k]);
        EXPECT_NE(l.find(line), std::string::npos) << line;
    }
    EXPECT_EQ(setting("SILENCIO"), "1");
    EXPECT_EQ(setting("CORTINAS"), "0");
    EXPECT_EQ(setting("VMUSICA"), "85");
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(setting("PONE" + std::to_string(k)), std::to_string(keys[k]));
        EXPECT_EQ(setting("PTWO" + std::to_string(k)), std::to_string(keys[5 + k]));
    }
    const std::string ini = slurp(dir + "/setup.ini");
    EXPECT_EQ(ini.find("PARTICIP"), std::string::npos) << ini;
    // The other keys stand as they were.
    EXPECT_EQ(setting("SHADLVL"), "2500.000000");
    EXPECT_EQ(setting("DETALLE"), "2");
    keep_screenshots("options", "options", 0, 1);
    keep_screenshots("keys", "keys", 1, 1);
    keep_screenshots("options", "options", 2, 2);
}

TEST_F(OptionsProgram, TheConfigurationPageOfTheMainMenu) {
    script s;
    int f = open_mode(s, 6);
    s.tap(f + 20, kF12);               // shot 0: the page
    s.click_at(f + 40, 318, 168 + 9);  // detail left: 2 to 1
    s.click_at(f + 80, 512, 388 + 12);  // control right: the keyboard
    s.click_at(f + 120, 318, 386 + 9);  // furniture left (already off at level 1)
    s.tap(f + 160, kF12);              // shot 1
    s.tap(f + 180, kEsc);              // the main menu
    s.tap(f + 240, kEsc);
    s.tap(f + 300, kEnter);
    s.write(dir + "/script.txt");
    ASSERT_EQ(run(f + 500), 0);

    const std::string l = log();
    keep_log("configuration", "configuration_debug.txt");
    expect_in_order(l, {"Init_MainMenu", "Init_Configuracion", "End_Configuracion", "Init_MainMenu", "LOG: Fin"});
    EXPECT_EQ(setting("DETALLE"), "1");
    EXPECT_EQ(setting("CONTROL"), "1");
    EXPECT_EQ(setting("MOBILIARION"), "0");
    // the other switches of level 1
    EXPECT_EQ(setting("LOD"), "1");
    EXPECT_EQ(setting("SOMBRAS"), "1");
    EXPECT_EQ(setting("SESTADIO"), "1");
    EXPECT_EQ(setting("FIGURANTES"), "0");
    keep_screenshots("configuration", "configuration", 0, 2);
}

TEST_F(OptionsProgram, TheTutorialSprintPictureRunsThe200mAndComesBack) {
    script s;
    int f = open_mode(s, 4);
    s.tap(f + 20, kF12);               // shot 0: the page
    s.click_at(f + 40, 210, 195);      // the sprint picture: the 200 m
    s.tap(f + 400, kF12);              // shot 1: the race with its box
    const int back = f + 4000;         // the race has run to its end
    s.home(back);
    s.tap(back + 10, kF12);            // shot 2: the page again
    s.click_at(back + 30, 60, 280);    // the throws picture: straight back
    s.tap(back + 120, kF12);           // shot 3
    s.tap(back + 140, kEsc);           // the main menu
    s.tap(back + 200, kEsc);
    s.tap(back + 260, kEnter);
    s.write(dir + "/script.txt");
    ASSERT_EQ(run(back + 500), 0);

    const std::string l = log();
    keep_log("tutorial", "tutorial_debug.txt");
    expect_in_order(l, {"Init_MainMenu", "Init_Tutorial", "Tutorial: lanza la prueba 1", "RetornaPrueba END",
                        "Init_Tutorial", "Tutorial: lanza la prueba 11", "Init_Tutorial", "Init_MainMenu",
                        "LOG: Fin"});
    const size_t launch = l.find("Tutorial: lanza la prueba 1");
    ASSERT_NE(launch, std::string::npos);
    const size_t again = l.find("Init_Tutorial", launch);
    ASSERT_NE(again, std::string::npos);
    EXPECT_EQ(l.substr(launch, again - launch).find("Init_Res"), std::string::npos) << "no results screen";
    keep_screenshots("tutorial", "tutorial", 0, 4);
}

}  // namespace

// ---- the replay browser ----

namespace {

// The engine in this process writes the replays with the events' own
// savers; the program then browses a copy of them.
class ReplaysProgram : public race_test::RaceFixture {
protected:
    void TearDown() override {
        std::error_code ec;
        if (!program_dir.empty()) std::filesystem::remove_all(program_dir, ec);
        race_test::RaceFixture::TearDown();
    }
    std::string replay_file(const std::string& in, int n) const {
        char name[32];
        std::snprintf(name, sizeof name, "/rep/rep%05d.sav", n);
        return slurp(in + name);
    }
    // A 100 m of three runners over `frames` frames: replay 0.
    void write_100m(int frames) {
        Arcade_Genera_Partida();
        current_event = 0;
        n_play = 3;
        g_estadio = 4;
        for (int f = 0; f < frames; ++f) {
            velocidad_frame& r = g_frames_velocidad[f];
            for (int i = 0; i < kRunners; ++i) {
                r.row[i] = static_cast<int16_t>(i < 3 ? 2 : 7);
                r.frame[i] = static_cast<int16_t>((f * 3 + i) % 40);
                r.x[i] = start_blocks[0][0][i] + 12.5f * f;
                r.z[i] = start_blocks[0][1][i];
                r.heading[i] = 1.5708f + 0.001f * i;
            }
        }
        g_num_frames = static_cast<int16_t>(frames);
        std::snprintf(g_event_title, sizeof g_event_title, "100 METROS");
        race_state.runner_time_min[0] = 0;
        race_state.runner_time_sec[0] = 9;
        race_state.runner_time_cs[0] = 87;
        ASSERT_EQ(race_replay_save(), 0);
    }
    // A long jump's run-up over `frames` frames: replay 1.
    void write_long_jump(int frames) {
        current_event = 5;
        std::vector<uint8_t> records(static_cast<size_t>(frames) * 36);
        for (int f = 0; f < frames; ++f) {
            saltol::SaltoL_frame r{};
            r.anim = 1;
            r.frame = static_cast<int16_t>(f % 20);
            r.x = saltol::kBoard - 3000.0f + 40.0f * f;
            r.z = -5496.0f;
            r.splash_x = r.mark_x = saltol::kBoard;
            r.splash_z = r.mark_z = -5496.0f;
            saltol::write_frame(r, records.data() + static_cast<size_t>(f) * 36);
        }
        ASSERT_EQ(write_replay("SALTO DE LONGITUD/PRUEBA/7.31m", 5, 3, records.data(), frames, 36), 1);
    }
    int run_program(int frames) const {
        return plat::run_command("timeout 600 " VELMORA_BINARY_DIR "/velmora --headless --log --seed 5 --user " +
                                 program_dir + " --frames " + std::to_string(frames + test::kIntroSkipFrames) +
                                 " --script " + program_dir + "/script.txt >/dev/null 2>&1");
    }
    std::string program_dir;
};

TEST_F(ReplaysProgram, ListPlayRefuseAndDelete) {
    ASSERT_NO_FATAL_FAILURE(write_100m(90));
    ASSERT_NO_FATAL_FAILURE(write_long_jump(60));
    const std::string sprint = replay_file(user_dir, 0), jump = replay_file(user_dir, 1);
    ASSERT_GT(sprint.size(), kReplayHeaderBytes);
    ASSERT_GT(jump.size(), kReplayHeaderBytes);
    const std::string cut = sprint.substr(0, kReplayHeaderBytes);

    program_dir = test::make_temp_dir("replays_program");
    std::filesystem::create_directories(program_dir + "/rep");
    std::ofstream(program_dir + "/setup.ini", std::ios::binary) << slurp(std::string(VELMORA_DATA_DIR) + "/setup.ini");
    std::ofstream(program_dir + "/rep/rep00000.sav", std::ios::binary) << sprint;
    std::ofstream(program_dir + "/rep/rep00001.sav", std::ios::binary) << jump;
    std::ofstream(program_dir + "/rep/rep00002.sav", std::ios::binary) << cut;

    script s;
    s.move_to(60, 460, 251);
    int f = 70;
    for (int k = 0; k < 7; ++k, f += 40) s.click(f);
    s.click_at(f, 330, 251);  // mode 7: the browser
    f += 60;
    s.tap(f, kF12);  // shot 0: the list
    f += 20;
    int shot = 1;
    for (int row = 0; row < 3; ++row) {
        s.home(f);
        s.click_at(f + 10, 150, 171 + 21 * row);  // the row
        s.click_at(f + 30, 595, 441);             // play
        f += 40;
        if (row < 2) {
            // The viewer's own cursor, placed from its left stop: play, a
            // shot, then the exit button.
            const int v = f + 300;
            s.home(v);
            s.home(v + 2);
            s.move_to(v + 4, 129, 0);  // x 270: play
            s.click(v + 8);
            s.tap(v + 60, kF12);
            ++shot;
            s.home(v + 80);
            s.move_to(v + 82, 309, 0);  // x 450: exit
            s.click(v + 86);
            f = v + 300;
            s.tap(f - 20, kF12);  // the list again
            ++shot;
        } else {
            f += 200;
            s.tap(f - 20, kF12);  // refused: the list at once
            ++shot;
        }
    }
    s.home(f);
    s.click_at(f + 10, 150, 171);  // row 0
    s.click_at(f + 30, 249, 441);  // delete
    s.tap(f + 60, kF12);
    ++shot;
    s.tap(f + 80, kEsc);
    s.tap(f + 140, kEsc);
    s.tap(f + 200, kEnter);
    s.write(program_dir + "/script.txt");
    ASSERT_EQ(run_program(f + 400), 0);

    const std::string l = slurp(program_dir + "/debug.txt");
    const std::string out = VELMORA_BINARY_DIR "/test-output/replays";
    std::filesystem::create_directories(out);
    std::ofstream(out + "/replays_debug.txt") << l;
    size_t at = 0;
    for (const char* step : {"Init_MainMenu", "Init_Replays", "Repeticiones: juega la repeticion 0, prueba 0",
                             "Visor de repeticion: 90 imagenes (fichero)", "Visor de repeticion: salida",
                             "RetornaPrueba END", "Init_Replays", "Repeticiones: juega la repeticion 1, prueba 5",
                             "Visor de repeticion: 60 imagenes (fichero)", "Visor de repeticion: salida",
                             "RetornaPrueba END", "Init_Replays", "Repeticiones: juega la repeticion 2, prueba 0",
                             "rep00002.sav rechazada", "RetornaPrueba END", "Init_Replays", "Repeticiones: borra", "Init_MainMenu", "LOG: Fin"}) {
        const size_t p = l.find(step, at);
        EXPECT_NE(p, std::string::npos) << step << " missing or out of order";
        if (p != std::string::npos) at = p + 1;
    }
    // Played with the play button: the viewer left past its first picture.
    EXPECT_EQ(l.find("salida en la imagen 0\n"), std::string::npos);
    EXPECT_EQ(l.find("Init_Res"), std::string::npos) << "a watched replay books nothing";
    EXPECT_EQ(replay_file(program_dir, 0), jump) << "the long jump is now 00000";
    EXPECT_EQ(replay_file(program_dir, 1), cut) << "the cut file is now 00001";
    EXPECT_FALSE(std::filesystem::exists(program_dir + "/rep/rep00002.sav"));
    for (int i = 0; i < shot; ++i) {
        const std::string name = "SHOOT" + std::to_string(i) + ".BMP";
        ASSERT_TRUE(std::filesystem::exists(program_dir + "/" + name)) << name;
        std::filesystem::copy_file(program_dir + "/" + name, out + "/replays_" + name,
                                   std::filesystem::copy_options::overwrite_existing);
    }
}

}  // namespace

// ---- saving and loading an arcade game ----

namespace {

constexpr int kRunA = 37, kRunB = 38;

// The event menu's line for the 100 m qualification after `from`: the best mark.
std::string best_mark_after(const std::string& l, size_t from) {
    std::smatch m;
    const std::string after = l.substr(from);
    if (!std::regex_search(after, m, std::regex("prueba 0 modalidad 0 minima [0-9.]+ mejor ([0-9.]+) "))) return "";
    return m[1].str();
}

TEST_F(OptionsProgram, AnArcadeGameSavedFromTheEventMenuAndLoadedFromTheTeamMenu) {
    {
        // the keyboard for the run
        std::string setup = slurp(dir + "/setup.ini");
        const size_t at = setup.find("CONTROL=0");
        ASSERT_NE(at, std::string::npos);
        setup.replace(at, 9, "CONTROL=1");
        std::ofstream(dir + "/setup.ini", std::ios::binary) << setup;
    }
    script s;
    s.click_at(60, 330, 251);   // the ball: arcade
    s.click_at(110, 599, 442);  // the team menu's next page: the event menu
    s.click_at(190, 599, 442);  // the summary
    const int launch = 270;
    s.tap(launch, kEnter);
    for (int f = launch + 800; f < launch + 3000; f += 4) s.tap(f, (f / 4) % 2 ? kRunA : kRunB);
    int f = launch + 3400;
    s.tap(f + 30, kEnter);  // the results: the event menu
    s.home(f + 120);
    s.click_at(f + 140, 427, 441);  // its options icon
    s.home(f + 200, 144, 87);
    s.tap(f + 210, kF12);           // shot 0: the panel with load and save
    s.click_at(f + 220, 340, 372);  // save
    s.home(f + 280, 177, 93);
    s.tap(f + 290, kF12);           // shot 1: the save page
    s.click_at(f + 300, 300, 234);  // row 3
    s.click_at(f + 330, 270, 357);  // the action: the title edit
    f += 370;
    for (char c : std::string("MI PARTIDA")) {
        s.text(f, std::string(1, c));
        f += 3;
    }
    s.tap(f + 5, kEnter);
    s.text(f + 5, "\r");
    s.home(f + 60, 144, 87);        // the options panel again
    s.click_at(f + 70, 452, 357);   // its exit icon: the event menu
    s.home(f + 130);
    s.click_at(f + 140, 480, 441);  // the event menu's exit icon
    s.tap(f + 200, kEnter);         // "yes": the main menu
    // Arcade again: the team menu's options, load, row 3, the action.
    s.home(f + 280);
    s.click_at(f + 290, 330, 251);
    s.click_at(f + 360, 427, 441);  // the team menu's options icon
    s.home(f + 420, 144, 87);
    s.tap(f + 430, kF12);           // shot 2: the panel with load only
    s.click_at(f + 440, 340, 345);  // load
    s.home(f + 500, 177, 93);
    s.click_at(f + 510, 300, 234);  // row 3
    s.tap(f + 540, kF12);           // shot 3: the load page, row 3 chosen
    s.click_at(f + 550, 270, 357);  // the action
    s.tap(f + 640, kF12);           // shot 4: the event menu
    s.home(f + 660);
    s.click_at(f + 670, 480, 441);  // exit: "yes"
    s.tap(f + 730, kEnter);
    s.tap(f + 790, kEsc);           // the main menu's exit dialog
    s.tap(f + 850, kEnter);
    s.write(dir + "/script.txt");
    ASSERT_EQ(run(f + 1100), 0);

    const std::string l = log();
    keep_log("saves", "saves_debug.txt");
    expect_in_order(l, {"Init_MainMenu", "Init_TeamMenu", "Init_PruebaMenu", "RetornaPrueba END", "Init_ResCarreras",
                        "Init_PruebaMenu", "Init_MConfiguracion", "Init_Grabar", "Partida 3 grabada", "End_Grabar",
                        "Init_MConfiguracion", "Init_PruebaMenu", "Init_MainMenu", "Init_TeamMenu", "Init_MConfiguracion", "Init_Grabar",
                        "Partida 3 cargada", "Init_MConfiguracion", "Init_TeamMenu", "Equipo: competicion cargada",
                        "Init_PruebaMenu", "Init_MainMenu", "LOG: Fin"});
    const std::string slot = slurp(dir + "/sav/arcad003.sav");
    ASSERT_EQ(slot.size(), 28368u);
    EXPECT_EQ(std::string(slot.c_str()), "MI PARTIDA");
    // The best mark the run left, and the same after the load.
    const size_t results = l.find("Init_ResCarreras");
    ASSERT_NE(results, std::string::npos);
    const std::string saved = best_mark_after(l, results);
    ASSERT_FALSE(saved.empty());
    EXPECT_GT(std::stod(saved), 0.0);
    const size_t loaded = l.find("Equipo: competicion cargada");
    ASSERT_NE(loaded, std::string::npos);
    EXPECT_EQ(best_mark_after(l, loaded), saved);
    const size_t fresh = l.find("Equipo: competicion nueva");
    ASSERT_NE(fresh, std::string::npos);
    EXPECT_EQ(l.find("Equipo: competicion nueva", fresh + 1), std::string::npos) << "the load draws no new competition";
    keep_screenshots("saves", "saves", 0, 5);
}

}  // namespace
