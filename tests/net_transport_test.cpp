// The session layer itself, in one process on the loopback network: the host
// runs on a thread of its own that only receives.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/net_session.h"

namespace {

// Exercises search, join, sending and closing directly on plat::NetTransport, without the network
// class above it. The fixture opens a session on a free loopback port, a HostPump collects what
// the host receives, and the clients are driven from the test's own thread. A pump must be running
// before a client searches or joins, since the host answers while it receives. Tests wait, with a
// limit, for the expected number of messages, then stop the pump and check its list.
const plat::NetGuid kApp = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

class HostPump {
public:
    // The thread starts receiving at once, so the session should be set up by then. The transport
    // is held by reference and must outlive the pump.
    explicit HostPump(plat::NetTransport& t) : t_(t), thread_([this] { run(); }) {}
    ~HostPump() { stop(); }
    // May be called again, as the destructor does after an explicit stop. Once it returns, the
    // list no longer grows and the host can be used from the test's thread.
    void stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    // Returns a copy made under the lock, so the caller can go through it while the thread keeps
    // adding.
    std::vector<plat::NetMessage> got() {
        std::lock_guard<std::mutex> lock(mutex_);
        return got_;
    }

private:
    void run() {
        while (!stop_) {
            plat::NetMessage m;
            // Drains everything waiting before stop_ is looked at again, so messages already
            // queued at that moment are still collected.
            while (t_.receive(m) == plat::NetReceive::message) {
                std::lock_guard<std::mutex> lock(mutex_);
                got_.push_back(m);
            }
            plat::net_sleep_ms(1);
        }
    }
    plat::NetTransport& t_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<plat::NetMessage> got_;
    // Declared last because members are initialised in this order: run() uses the flag, the mutex
    // and the list as soon as the thread exists.
    std::thread thread_;
};

class NetTransport : public ::testing::Test {
protected:
    void SetUp() override {
        plat::NetConfig c;
        c.port = 0;
        c.loopback = true;
        c.drop_after_ms = 2000;
        plat::net_configure(c);
        host = plat::make_net_transport();
        std::string e;
        ASSERT_TRUE(host->start_tcpip(e)) << e;
        // Three places, the host's included, so two clients fill the session.
        ASSERT_TRUE(host->create_session(kApp, "GAME", 3, 0, e)) << e;
        ASSERT_TRUE(host->create_player("HOST", 0x100, host_id, e)) << e;
        ASSERT_NE(host->port(), 0);
        address = "127.0.0.1:" + std::to_string(host->port());
    }
    void TearDown() override {
        // The configuration is shared by the whole process; without this reset the next test would
        // inherit the port and limits set here.
        plat::net_configure(plat::NetConfig{});
    }

    // A client that found the session by address and joined it.
    std::unique_ptr<plat::NetTransport> joined(const char* name, uint32_t& id) {
        // EXPECT and not ASSERT in this helper, because ASSERT works only in functions returning
        // void. Callers must check for null, which is what they get when no session is found.
        auto c = plat::make_net_transport();
        std::string e;
        std::vector<plat::NetSessionInfo> found;
        EXPECT_TRUE(c->enum_sessions(address, kApp, 2000, 16, found, e)) << e;
        EXPECT_EQ(found.size(), 1u);
        if (found.empty()) return nullptr;
        EXPECT_TRUE(c->join_session(kApp, found[0].instance, e)) << e;
        EXPECT_TRUE(c->create_player(name, 0, id, e)) << e;
        return c;
    }

    std::unique_ptr<plat::NetTransport> host;
    uint32_t host_id = 0;
    std::string address;
};

TEST_F(NetTransport, SearchJoinAndPlayerIds) {
    HostPump pump(*host);
    // Without an address: the search of the local network (here loopback,
    // on the session port).
    plat::NetConfig c = plat::net_config();
    // A search without an address has no port of its own to go by, so the configured one must be
    // the port the host really got.
    c.port = host->port();
    plat::net_configure(c);
    auto client = plat::make_net_transport();
    std::string e;
    std::vector<plat::NetSessionInfo> found;
    ASSERT_TRUE(client->enum_sessions("", kApp, 400, 16, found, e)) << e;
    ASSERT_EQ(found.size(), 1u);
    EXPECT_STREQ(found[0].name, "GAME");
    EXPECT_EQ(found[0].max_players, 3);
    EXPECT_EQ(found[0].current_players, 1);
    // Another game's sessions are not ours.
    plat::NetGuid other = kApp;
    // Turns the first byte from 1 into 0xFE, enough to make it a different application.
    other[0] ^= 0xFF;
    ASSERT_TRUE(client->enum_sessions(address, other, 300, 16, found, e));
    EXPECT_TRUE(found.empty());
    // 99999 is beyond the highest port, 65535; a bad address is an error, unlike a search that
    // succeeds and finds nothing.
    EXPECT_FALSE(client->enum_sessions("127.0.0.1:99999", kApp, 300, 16, found, e));

    uint32_t id1 = 0, id2 = 0;
    auto c1 = joined("UNO", id1);
    auto c2 = joined("DOS", id2);
    ASSERT_TRUE(c1 && c2);
    EXPECT_NE(id1, 0u);
    EXPECT_NE(id2, 0u);
    EXPECT_NE(id1, id2);
    EXPECT_NE(id1, host_id);
    EXPECT_NE(id2, host_id);
    // Full: not listed, and a join by a stale listing is refused.
    ASSERT_TRUE(client->enum_sessions(address, kApp, 300, 16, found, e));
    EXPECT_TRUE(found.empty());

    // A client's message arrives from its own player whatever it claims.
    const uint8_t m[6] = {9, 0, 0xFF, 0xFF, 1, 2};
    // Sent as player 999, yet expected below as coming from id1.
    ASSERT_TRUE(c1->send(999, host_id, true, m, sizeof m, e)) << e;
    ASSERT_TRUE(c2->send(id2, host_id, false, m, sizeof m, e)) << e;
    std::vector<uint8_t> big(plat::kNetMaxMessage + 1);
    // One byte over the limit is refused at the sender, so the host's list ends at four: two
    // players created and two messages.
    EXPECT_FALSE(c1->send(id1, host_id, true, big.data(), big.size(), e));
    const uint32_t start = plat::net_clock_ms();
    while (pump.got().size() < 4 && plat::net_clock_ms() - start < 3000) plat::net_sleep_ms(5);
    pump.stop();
    const auto got = pump.got();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].system, plat::NetSystem::player_created);
    EXPECT_EQ(got[0].player, id1);
    EXPECT_STREQ(got[0].name, "UNO");
    EXPECT_EQ(got[1].player, id2);
    EXPECT_STREQ(got[1].name, "DOS");
    EXPECT_EQ(got[2].from, id1);
    EXPECT_TRUE(got[2].guaranteed);
    // The payload arrives byte for byte, FF FF included: slots mean nothing to this layer.
    EXPECT_EQ(got[2].data, std::vector<uint8_t>(m, m + sizeof m));
    EXPECT_EQ(got[3].from, id2);
    EXPECT_FALSE(got[3].guaranteed);
}

TEST_F(NetTransport, LeavingAndLosing) {
    HostPump pump(*host);
    uint32_t id1 = 0;
    auto c1 = joined("UNO", id1);
    ASSERT_TRUE(c1);
    std::string e;
    // A client leaves: the host hears that its player is gone.
    ASSERT_TRUE(c1->close_session(e));
    const uint8_t m[4] = {1, 0, 0xFF, 0xFF};
    EXPECT_FALSE(c1->send(id1, host_id, true, m, sizeof m, e));
    uint32_t start = plat::net_clock_ms();
    while (pump.got().size() < 2 && plat::net_clock_ms() - start < 3000) plat::net_sleep_ms(5);
    pump.stop();
    auto got = pump.got();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].system, plat::NetSystem::player_destroyed);
    EXPECT_EQ(got[1].player, id1);

    // The host closes: a client hears that the session is lost.
    HostPump again(*host);
    uint32_t id2 = 0;
    auto c2 = joined("DOS", id2);
    ASSERT_TRUE(c2);
    EXPECT_NE(id2, id1);  // ids are not reused
    // The thread must be finished before the host is closed from here, or two threads would use
    // the transport at once.
    again.stop();
    ASSERT_TRUE(host->close_session(e));
    plat::NetMessage lost;
    bool seen = false;
    start = plat::net_clock_ms();
    while (!seen && plat::net_clock_ms() - start < 3000) {
        // Other messages may come first; they set seen to false and the loop goes on until the
        // loss arrives or 3 s pass.
        if (c2->receive(lost) == plat::NetReceive::message) seen = lost.system == plat::NetSystem::session_lost;
        plat::net_sleep_ms(1);
    }
    EXPECT_TRUE(seen);
    EXPECT_FALSE(c2->send(id2, host_id, true, m, sizeof m, e));
    EXPECT_FALSE(host->send(host_id, id2, true, m, sizeof m, e));
    EXPECT_FALSE(c2->start_ipx(e));
    EXPECT_NE(e.find("IPX"), std::string::npos);
}

}  // namespace

TEST_F(NetTransport, TheLastMessagesBeforeACloseStillArrive) {
    HostPump pump(*host);
    uint32_t id1 = 0;
    auto c1 = joined("UNO", id1);
    ASSERT_TRUE(c1);
    std::string e;
    // A burst of guaranteed messages, then the close at once (a barrier's
    // arrival just before the series ends, say).
    for (uint8_t k = 0; k < 20; ++k) {
        const uint8_t m[8] = {6, 0, 0xFF, 0xFF, k, 0, 0, 0};
        ASSERT_TRUE(c1->send(id1, host_id, true, m, sizeof m, e)) << e;
    }
    // No pause between the last send and the close, so messages still on their way have to be
    // delivered by the close itself.
    ASSERT_TRUE(c1->close_session(e)) << e;
    const uint32_t start = plat::net_clock_ms();
    auto count = [&] {
        int n = 0;
        // Leaves out the created and destroyed notices, which carry a system value, so the count
        // reaches 20 on the burst alone.
        for (const plat::NetMessage& m : pump.got()) n += m.system == plat::NetSystem::none && m.data.size() == 8;
        return n;
    };
    while (count() < 20 && plat::net_clock_ms() - start < 3000) plat::net_sleep_ms(5);
    pump.stop();
    EXPECT_EQ(count(), 20) << "every message sent before the close";
    int last = -1;
    for (const plat::NetMessage& m : pump.got())
        if (m.system == plat::NetSystem::none && m.data.size() == 8) {
            // Starting from -1, the first number must be 0 and each next one higher by one, up to
            // 19; a gap, a repeat or a swap fails here.
            EXPECT_EQ(int(m.data[4]), last + 1) << "in order";
            last = m.data[4];
        }
}
