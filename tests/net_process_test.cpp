// Network sessions between separate processes on the loopback network: a
// host and two clients, each a net_peer process (tests/net_peer), every one
// bounded in time. Each run has its own folder and its own free port.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

class NetProcesses : public ::testing::Test {
protected:
    void TearDown() override {
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }

    // Runs the three peers of `scenario` side by side and waits for all.
    void run(const char* scenario) {
        dir = plat::make_temp_dir("net");
        ASSERT_FALSE(dir.empty());
        std::string cmd = "cd '" + dir + "' && (";
        for (const char* role : {"host", "c1", "c2"})
            cmd += std::string("timeout -s KILL 40 '") + VELMORA_NET_PEER + "' " + scenario + " " + role + " '" + dir +
                   "' >" + role + ".out 2>&1 & ";
        cmd += "wait) >/dev/null 2>&1";
        ASSERT_EQ(plat::run_command(cmd), 0);
    }

    std::vector<std::string> lines(const std::string& file) const {
        std::ifstream in(dir + "/" + file);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
    std::string log_of(const std::string& role) const {
        std::string all;
        for (const std::string& l : lines(role + ".log")) all += l + "\n";
        return all;
    }
    std::string debug_of(const std::string& role) const {
        std::ifstream in(dir + "/" + role + "/debug.txt", std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    bool has(const std::string& role, const std::string& line) const {
        const auto l = lines(role + ".log");
        return std::find(l.begin(), l.end(), line) != l.end();
    }
    int count_prefix(const std::string& role, const std::string& prefix) const {
        int n = 0;
        for (const std::string& l : lines(role + ".log")) n += l.rfind(prefix, 0) == 0;
        return n;
    }

    std::string dir;
};

#define EXPECT_LINE(role, line) EXPECT_TRUE(has(role, line)) << role << " lacks \"" << line << "\":\n" << log_of(role)

TEST_F(NetProcesses, HostAndTwoClients) {
    run("session");
    // Each client found the one session with the players already in it.
    EXPECT_LINE("c1", "sessions 1 name VELMORA current 1 max 8");
    EXPECT_LINE("c2", "sessions 1 name VELMORA current 2 max 8");
    EXPECT_EQ(count_prefix("host", "system created"), 2) << log_of("host");
    EXPECT_LINE("c1", "joined slot 1 players 2 name UNO");
    EXPECT_LINE("c2", "joined slot 2 players 3 name DOS");
    EXPECT_LINE("host", "table full slot 0 players 3 HOST UNO DOS");
    EXPECT_LINE("c1", "table full slot 1 players 3 HOST UNO DOS");
    // From the host to both clients, slot 0.
    EXPECT_LINE("c1", "message type 700 slot 0 size 8 from 1");
    EXPECT_LINE("c2", "message type 700 slot 0 size 8 from 1");
    // Client 1's guaranteed message: at the host from its player, at client
    // 2 from the host; slot 1 at both, never back at client 1.
    EXPECT_LINE("host", "message type 200 slot 1 size 16 from 2");
    EXPECT_LINE("c2", "message type 200 slot 1 size 16 from 1");
    EXPECT_EQ(count_prefix("c1", "message type 200"), 0);
    for (const char* role : {"host", "c2"}) {
        EXPECT_LINE(role, "sequence 1000 bad 0");
        EXPECT_LINE(role, "big size 30720 slot 1 whole");
    }
    // Unguaranteed position messages flow (loopback loses next to none).
    for (const char* role : {"host", "c2"}) {
        const std::string l = log_of(role);
        const size_t at = l.find("positions ");
        ASSERT_NE(at, std::string::npos) << l;
        EXPECT_GT(std::stoi(l.substr(at + 10)), 0) << l;
    }
    for (const char* role : {"host", "c1", "c2"}) EXPECT_LINE(role, "done");
}

TEST_F(NetProcesses, FaultsHaveNoEffectBeyondALogLine) {
    run("faults");
    // Client 1's forged and malformed messages: logged by the host, seen by
    // nobody, the tables untouched.
    const std::string host_debug = debug_of("host");
    for (const char* line : {"claims slot 2; ignored", "claims slot -2; ignored", "message of 2 bytes",
                             "malformed message (69641 bytes)", "engine message 0x8000 from player 2 ignored",
                             "engine message 0x8001 from player 2 ignored"})
        EXPECT_NE(host_debug.find(line), std::string::npos) << line << "\n" << host_debug;
    EXPECT_LINE("host", "forged 0");
    EXPECT_LINE("c2", "forged 0");
    EXPECT_LINE("c2", "message type 600 slot 1 size 8 from 1");
    EXPECT_LINE("c2", "table marker slot 2 players 3 HOST UNO DOS");
    // Client 2 killed: the host sees it leave and tells client 1.
    EXPECT_LINE("host", "system destroyed 3");
    EXPECT_LINE("host", "table after drop slot 0 players 2 HOST UNO");
    EXPECT_LINE("c1", "table after drop slot 1 players 2 HOST UNO");
    // The host killed: client 1 loses the session, and sending then fails.
    EXPECT_LINE("c1", "system lost");
    EXPECT_LINE("c1", "session lost in_session 0 players 0");
    EXPECT_LINE("c1", "send after loss -2147467259");
    EXPECT_LINE("c1", "done");
}

}  // namespace
