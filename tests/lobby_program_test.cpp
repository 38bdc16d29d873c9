// Two built programs over the loopback network: the first hosts the lobby,
// the second joins; the host ticks the long jump and starts; each machine
// plays its own three jumps; both show the same table, which the host
// closes; both land on the two-player page and leave the game. Each
// program has a frame budget and a real-time deadline; screenshots go to
// build/test-output/lobby/.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "intro_skip.h"
#include "platform/options.h"
#include "program_script.h"

namespace {

using test::slurp;

constexpr int kRunA = 37, kRunB = 38, kAngle = 200, kEnter = 28, kEsc = 1, kF12 = 88;

class LobbyProgram : public ::testing::Test {
protected:
    void SetUp() override {
        for (int k = 0; k < 2; ++k) {
            dir[k] = test::make_temp_dir(k == 0 ? "lobby-host" : "lobby-client");
            std::string setup = slurp(std::string(VELMORA_DATA_DIR) + "/setup.ini");
            for (auto [from, to] : {std::pair<const char*, const char*>{"CONTROL=0", "CONTROL=1"},
                                    {"CORTINAS=1", "CORTINAS=0"}}) {
                const size_t at = setup.find(from);
                if (at != std::string::npos) setup.replace(at, std::strlen(from), to);
            }
            std::ofstream(dir[k] + "/setup.ini", std::ios::binary) << setup;
        }
    }
    void TearDown() override {
        std::error_code ec;
        for (const std::string& d : dir) std::filesystem::remove_all(d, ec);
    }
    // From the main menu to the two-player page, its network choice and the lobby.
    static int to_lobby(test::program_script& s) {
        s.move_to(60, 460, 251);  // the main menu's right arrow, three times
        s.click(70);
        s.click(110);
        s.click(150);
        s.move_to(190, 330, 251);  // the ball
        s.click(200);
        s.move_to(260, 371, 325);  // the two-player page's right arrow, and Enter
        s.click(270);
        s.tap(300, kEnter);
        return 340;
    }
    // The long jump played by the periodic pattern: the run keys in turn,
    // the angle key held for a few frames at the end of each cycle.
    static int jumps(test::program_script& s, int from, int frames) {
        const int cycle = 32, hold = 8;
        for (int f = from; f < from + frames; f += cycle) {
            s.tap(f + cycle - hold - 1, kAngle, hold);
            for (int k = 0; k < cycle; k += 4) s.tap(f + k, (k / 4) % 2 ? kRunA : kRunB);
        }
        return from + frames;
    }
    // After the series: the two-player page, Esc, Esc and Enter leave the game.
    static void leave(test::program_script& s, int from) {
        s.wait_log(from, "Init_ModoJuego");
        s.tap(from + 20, kEsc);
        s.tap(from + 60, kEsc);
        s.tap(from + 100, kEnter);
    }
    void write(int k, const test::program_script& s) const {
        s.write(dir[k] + "/raw.txt");
        std::ofstream(dir[k] + "/script.txt") << test::after_intro(slurp(dir[k] + "/raw.txt"));
    }
    std::string command(int k, int port, int frames) const {
        return std::string("USER=") + (k == 0 ? "anfitrion" : "invitado") + " timeout -s KILL 60 " VELMORA_BINARY_DIR
               "/velmora --headless --log --seed " + std::to_string(5 + k) + " --net-port " + std::to_string(port) +
               " --user " + dir[k] + " --frames " + std::to_string(frames) + " --script " + dir[k] +
               "/script.txt >" + dir[k] + "/out.txt 2>&1; echo $? >" + dir[k] + "/rc.txt";
    }
    std::string log(int k) const { return slurp(dir[k] + "/debug.txt"); }
    int rc(int k) const {
        const std::string t = slurp(dir[k] + "/rc.txt");
        return t.empty() ? -1 : std::stoi(t);
    }
    void keep_screenshots(int k, const char* prefix) const {
        const std::string out = VELMORA_BINARY_DIR "/test-output/lobby";
        std::filesystem::create_directories(out);
        for (int i = 0; i < 10; ++i) {
            const std::string name = "SHOOT" + std::to_string(i) + ".BMP";
            if (std::filesystem::exists(dir[k] + "/" + name))
                std::filesystem::copy_file(dir[k] + "/" + name, out + "/" + prefix + "_" + name,
                                           std::filesystem::copy_options::overwrite_existing);
        }
    }
    static std::vector<std::string> lines_with(const std::string& log, const std::string& what) {
        std::vector<std::string> out;
        std::regex line(what + "[^\r\n]*");
        for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it)
            out.push_back(it->str());
        return out;
    }
    // The table as logged when the last marks came in: the rows written just
    // before its first "complete" note (an earlier fill may lack a machine's
    // marks that were still on their way).
    static std::vector<std::string> full_table(const std::string& log) {
        const size_t done = log.find("Resultados: tabla completa");
        if (done == std::string::npos) return {};
        const std::string before = log.substr(0, done);
        const size_t first = before.rfind("Resultado 1: ");
        if (first == std::string::npos) return {};
        return lines_with(before.substr(first), "Resultado [0-9]+: ");
    }
    static void expect_in_order(const std::string& log, std::initializer_list<const char*> steps) {
        size_t at = 0;
        for (const char* step : steps) {
            const size_t p = log.find(step, at);
            EXPECT_NE(p, std::string::npos) << step << " missing or out of order";
            if (p != std::string::npos) at = p + 1;
        }
    }
    std::string dir[2];
};

TEST(NetPortOption, TakesAPortAndRefusesTheRest) {
    EXPECT_EQ(plat::parse_command_line({"velmora", "--net-port", "40000"}).options.net_port, 40000);
    EXPECT_EQ(plat::parse_command_line({"velmora"}).options.net_port, 0) << "the default port";
    for (const char* bad : {"0", "65536", "-1", "port", ""}) {
        const plat::ParsedCommandLine p = plat::parse_command_line({"velmora", "--net-port", bad});
        EXPECT_NE(p.error.find("--net-port"), std::string::npos) << bad;
    }
    EXPECT_FALSE(plat::parse_command_line({"velmora", "--net-port"}).error.empty());
}

// Off in the suite: two programs drawing every jump frame in 3D side by side
// take 9-11 s, past the suite's budget for one test. Run it with
// --gtest_also_run_disabled_tests.
TEST_F(LobbyProgram, DISABLED_TwoMachinesPlayALongJumpAndEndOnTheTwoPlayerPage) {
    const int port = 20000 + int(::getpid() % 20000);
    // A little longer than three jumps need: what is left is tapped on the
    // table, and every frame there waits a real millisecond on the other
    // machine, so a long tail costs seconds (6000 frames took 7 s of them).
    const int play = 2000;

    test::program_script host;
    int f = to_lobby(host);
    host.tap(f, kF12);  // the lobby, alone
    host.wait_log(f + 10, "lobby: 2 jugadores");
    host.move_to(f + 40, 127, 336);  // box 15: the long jump
    host.click(f + 50);
    host.tap(f + 60, kF12);  // the lobby with the guest
    host.move_to(f + 80, 598, 444);  // start
    host.click(f + 90);
    f = jumps(host, f + 150, play);
    // The full table, then a few of its notes more (the guest sees it too),
    // then the host closes it.
    for (int k = 0; k < 4; ++k) host.wait_log(f + k, "Resultados: tabla completa");
    host.tap(f + 20, kF12);
    host.tap(f + 40, kEnter);
    host.tap(f + 100, kEsc);  // the two-player page: leave the game
    host.tap(f + 140, kEsc);
    host.tap(f + 180, kEnter);
    write(0, host);

    test::program_script guest;
    f = to_lobby(guest);
    guest.tap(f + 20, kF12);
    guest.wait_log(f + 30, "empieza la partida");
    f = jumps(guest, f + 90, play);
    guest.wait_log(f, "Resultados: tabla completa");
    guest.tap(f + 5, kF12);  // the table, waiting for the host
    leave(guest, f + 10);
    write(1, guest);

    // The budget counts the frames held by the waits too: the host's while the
    // guest starts, the guest's until the host starts.
    const int frames = f + 30000 + test::kIntroSkipFrames;
    // The host first; the guest once the host's log says it hosts.
    std::ofstream(dir[0] + "/run.sh") << "(" << command(0, port, frames) << ") &\n"
                                      << "for i in $(seq 1 500); do grep -q 'lobby: anfitrion' " << dir[0]
                                      << "/debug.txt 2>/dev/null && break; sleep 0.02; done\n"
                                      << command(1, port, frames) << "\nwait\n";
    ASSERT_EQ(plat::run_command("bash " + dir[0] + "/run.sh"), 0);
    const std::string h = log(0), c = log(1);
    EXPECT_EQ(rc(0), 0) << slurp(dir[0] + "/out.txt");
    EXPECT_EQ(rc(1), 0) << slurp(dir[1] + "/out.txt");

    // Host and guest, each in its own row.
    EXPECT_NE(h.find("lobby: anfitrion"), std::string::npos);
    EXPECT_NE(c.find("lobby: cliente, fila 1"), std::string::npos);
    EXPECT_NE(h.find("lobby: fila 1 INVITADO"), std::string::npos) << "the guest's row on the host";
    EXPECT_NE(c.find("lobby: fila 0 ANFITRION"), std::string::npos) << "the host's row on the guest";

    // The same table on both, with both humans' three marks.
    const std::vector<std::string> rows_h = full_table(h), rows_c = full_table(c);
    ASSERT_FALSE(rows_h.empty());
    EXPECT_EQ(rows_h, rows_c);
    int humans = 0;
    for (const std::string& r : rows_h) humans += r.find("ANFITRION") != std::string::npos || r.find("INVITADO") != std::string::npos;
    EXPECT_EQ(humans, 2) << "both humans ranked";

    for (const std::string* l : {&h, &c}) {
        expect_in_order(*l, {"Init_Multiplayer", "lobby: empieza la partida", "Init_ResSaltos", "Red: fin de la serie",
                             "lobby: fuera, network_game 0", "Init_ModoJuego", "Init_Exit"});
        const size_t ran_out = l->find("red: espera de");
        EXPECT_EQ(ran_out, std::string::npos) << "no wait ran out: " << l->substr(ran_out == std::string::npos ? 0 : ran_out - std::min<size_t>(ran_out, 900), 1000);
    }
    keep_screenshots(0, "host");
    keep_screenshots(1, "guest");
}

}  // namespace
