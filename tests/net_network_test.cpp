// The network object over a fake session layer: the framing, the players
// table, the host's relay and the receiver dispatch.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/debug_log.h"
#include "engine/core/sys.h"
#include "engine/net/network.h"
#include "engine_fixture.h"
#include "net_fake_transport.h"

namespace {

using test::FakeTransport;
using test::net_i32;
using test::net_msg;
using test::net_slot;
using test::net_type;

// Drives one network object through whole exchanges: a test queues input in the fake's inbox,
// calls receive, then checks what the fake recorded, what the receiver callback was handed and
// what the global player and session tables hold. The helpers host_with and client_with bring the
// object to a known role and table first, then forget the traffic this caused, so later counts
// cover only the step under test. Row numbers matter throughout, because a message carries its
// sender's row and rows shift when a player leaves.
struct Got {
    std::vector<uint8_t> data;
    uint32_t from, to;
};
std::vector<Got> g_got;
// Copies the message, because the pointer is only borrowed for the length of the call. It is a
// free function, so the results go to a global that SetUp empties for every test.
void record(const uint8_t* m, int32_t size, uint32_t from, uint32_t to) {
    g_got.push_back({std::vector<uint8_t>(m, m + size), from, to});
}

constexpr uint32_t kHostId = 1;

// The tables and g_network are globals, so the fixture builds a fresh network for every test and
// takes it down again afterwards.
class Network : public test::HeadlessPlatform {
protected:
    void SetUp() override {
        HeadlessPlatform::SetUp();
        g_log_on = 1;
        connect_platform_log();
        auto f = std::make_unique<FakeTransport>();
        // The raw pointer has to be taken before the move below, which hands ownership to the
        // network. It is valid only as long as net is.
        fake = f.get();
        net = std::make_unique<network>(std::move(f));
        net->receiver = record;
        g_network = net.get();
        g_got.clear();
    }
    void TearDown() override {
        // The global is cleared before the object is destroyed, so it never points at a dead
        // network.
        g_network = nullptr;
        net.reset();
        HeadlessPlatform::TearDown();
    }

    // The host with `clients` clients (ids 11, 12, ...), sends forgotten.
    void host_with(int clients) {
        ASSERT_EQ(net->connect_tcpip(nullptr), 1);
        ASSERT_EQ(net->create_session("velmora", 8, 0), 1);
        // The fake hands out this id in create_player, so it must be set before that call.
        fake->player_id = kHostId;
        char name[] = "host";
        ASSERT_EQ(net->create_player(name), 1);
        for (int i = 0; i < clients; ++i) {
            const std::string n = "client" + std::to_string(i + 1);
            fake->system(plat::NetSystem::player_created, 11 + i, n.c_str());
        }
        // Joins are handled only when the inbox is read. The announcements this sends to the
        // clients are dropped below.
        net->receive();
        ASSERT_EQ(TotPlayers, 1 + clients);
        fake->sent.clear();
    }

    // A client whose id is `me`, with the host's table for `rows` players
    // (host 1, then 11, 12, ...; this client is one of them).
    void client_with(uint32_t me, int rows) {
        ASSERT_EQ(net->connect_tcpip("10.0.0.1"), 1);
        plat::NetSessionInfo s{};
        fake->sessions = {s};
        // The connect above listed sessions while the fake had none, so the list is fetched again
        // to give join_session a row 0.
        ASSERT_EQ(net->enum_sessions(), 1);
        ASSERT_EQ(net->join_session(0), 1);
        fake->player_id = me;
        // The rows are queued before create_player because a client's create_player reads the
        // inbox until its own row turns up. With me = 12 and rows = 3 the ids are 1, 11 and 12,
        // which puts this client in row 2.
        for (int i = 0; i < rows; ++i) fake->data(kHostId, me, joined(i == 0 ? kHostId : 10 + i, "P", 0));
        char name[] = "client";
        ASSERT_EQ(net->create_player(name), 1);
        fake->sent.clear();
        g_got.clear();
    }

    // Builds the join message by hand: the id at byte 4, a 64-byte name field at 8 and the flags
    // at 72. At most 63 name bytes are copied and the buffer starts zeroed, so the name stays
    // terminated.
    static std::vector<uint8_t> joined(uint32_t id, const char* name, int32_t flags) {
        std::vector<uint8_t> m = net_msg(NET_JOINED, 0, kJoinedSize);
        std::memcpy(&m[4], &id, 4);
        std::strncpy(reinterpret_cast<char*>(&m[8]), name, 63);
        std::memcpy(&m[72], &flags, 4);
        return m;
    }
    static std::vector<uint8_t> left(uint32_t id) {
        std::vector<uint8_t> m = net_msg(NET_LEFT, 0, kLeftSize);
        std::memcpy(&m[4], &id, 4);
        return m;
    }

    // Reads the log anew on each call. The text adds up over a test, so a search also finds lines
    // from earlier steps.
    std::string debug_text() const {
        std::ifstream in(user_dir + "/debug.txt", std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    FakeTransport* fake = nullptr;
    std::unique_ptr<network> net;
};

TEST_F(Network, StartsEmptyAndRefusesSendsWithoutASession) {
    EXPECT_EQ(net->my_slot, -1);
    EXPECT_EQ(net->in_session, 0);
    EXPECT_EQ(TotPlayers, 0);
    // An unused row shows this placeholder name rather than an empty string.
    EXPECT_STREQ(g_players[5].name, "< >");
    std::vector<uint8_t> m = net_msg(5, 0);
    EXPECT_NE(net->send(NET_GUARANTEED, m.data(), int(m.size())), 0);  // not connected
    ASSERT_EQ(net->connect_tcpip(nullptr), 1);
    EXPECT_NE(net->send(NET_GUARANTEED, m.data(), int(m.size())), 0);  // connected, no session
    EXPECT_NE(net->send_to_host(NET_GUARANTEED, m.data(), int(m.size())), 0);
    EXPECT_TRUE(fake->sent.empty());
    EXPECT_NE(debug_text().find("not in a session"), std::string::npos);
}

TEST_F(Network, IpxFailsCleanly) {
    EXPECT_EQ(net->connect_ipx(), 0);
    EXPECT_EQ(net->connected, 0);
    EXPECT_NE(debug_text().find("ERROR: al inciar la conexion."), std::string::npos);
    EXPECT_NE(debug_text().find("no IPX"), std::string::npos);
}

TEST_F(Network, EnumerationFillsSixteenRowsUpperCased) {
    for (int i = 0; i < 20; ++i) {
        plat::NetSessionInfo s{};
        std::snprintf(s.name, sizeof s.name, "game%d", i);
        s.max_players = 8;
        s.current_players = i % 8;
        fake->sessions.push_back(s);
    }
    ASSERT_EQ(net->connect_tcpip("192.168.1.9:1234"), 1);
    EXPECT_EQ(fake->last_address, "192.168.1.9:1234");
    EXPECT_STREQ(net->host_address, "192.168.1.9:1234");
    // The fake offers 20 sessions, but the table stops at its own size and the rest are dropped.
    EXPECT_EQ(g_nsessions, kMaxSessions);
    EXPECT_STREQ(g_sessions[3].name, "GAME3");
    EXPECT_EQ(g_sessions[3].current_players, 3);
    fake->sessions.resize(2);
    ASSERT_EQ(net->connect_tcpip("ignored"), 1);  // already connected: only lists again
    EXPECT_EQ(fake->last_address, "192.168.1.9:1234");
    EXPECT_EQ(g_nsessions, 2);
    // Row 2 held GAME2 after the first listing. A shorter list must blank the rows it no longer
    // fills.
    EXPECT_STREQ(g_sessions[2].name, "< >");
    // With two sessions the valid rows are 0 and 1, so 2 is the first one past the end and must be
    // refused.
    EXPECT_EQ(net->join_session(2), 0);
    EXPECT_EQ(net->join_session(-1), 0);
    EXPECT_EQ(net->in_session, 0);
    std::string long_address(200, 'a');
    // A second object is needed because net is already connected and would ignore a new address.
    // The address is too long to be kept, so the connect fails.
    network other(std::make_unique<FakeTransport>());
    EXPECT_EQ(other.connect_tcpip(long_address.c_str()), 0);
}

TEST_F(Network, HostAloneSendsNothingAndReturnsOne) {
    host_with(0);
    EXPECT_EQ(net->my_slot, 0);
    EXPECT_EQ(g_players[0].flags, kServerPlayer);
    EXPECT_STREQ(g_players[0].name, "HOST");
    std::vector<uint8_t> m = net_msg(5, 0);
    // The result 1 means there was nobody to send to, as opposed to 0 for a message that went out.
    EXPECT_EQ(net->send(NET_GUARANTEED, m.data(), int(m.size())), 1);
    EXPECT_TRUE(fake->sent.empty());
}

TEST_F(Network, SendFramesTheSenderSlot) {
    host_with(2);
    // The slot 0x1234 is deliberately wrong: the copies that go out must carry the host's row 0
    // instead.
    std::vector<uint8_t> m = net_msg(7, 0x1234, 12, 0xAB);
    EXPECT_EQ(net->send(NET_GUARANTEED, m.data(), int(m.size())), 0);
    ASSERT_EQ(fake->sent.size(), 2u);
    EXPECT_EQ(fake->sent[0].to, 11u);
    EXPECT_EQ(fake->sent[1].to, 12u);
    for (const auto& s : fake->sent) {
        EXPECT_EQ(s.from, kHostId);
        EXPECT_TRUE(s.guaranteed);
        EXPECT_EQ(net_type(s.data), 7);
        EXPECT_EQ(net_slot(s.data), 0);
        EXPECT_EQ(s.data.size(), 12u);
        EXPECT_EQ(s.data[11], 0xAB);
    }
    EXPECT_EQ(net_slot(m), 0x1234);  // the caller's buffer is left alone
    fake->sent.clear();
    EXPECT_EQ(net->send(0, m.data(), int(m.size())), 0);
    EXPECT_FALSE(fake->sent[0].guaranteed);
    // Sizes outside 4 .. the agreed maximum are refused.
    std::vector<uint8_t> big(plat::kNetMaxMessage + 1, 0);
    // Three bytes cannot hold the type and the slot, which take two bytes each.
    EXPECT_NE(net->send(NET_GUARANTEED, m.data(), 3), 0);
    EXPECT_NE(net->send(NET_GUARANTEED, big.data(), int(big.size())), 0);
}

// The slot a client writes tells the host what to do with the message: -1 asks for it to be passed
// on to the other players, 0 keeps it with the host.
TEST_F(Network, ClientSendsToTheHostAsMinusOne) {
    client_with(12, 3);
    EXPECT_EQ(net->my_slot, 2);
    std::vector<uint8_t> m = net_msg(7, 0, 8);
    EXPECT_EQ(net->send(NET_GUARANTEED, m.data(), int(m.size())), 0);
    EXPECT_EQ(net->send_to_host(0, m.data(), int(m.size())), 0);
    ASSERT_EQ(fake->sent.size(), 2u);
    EXPECT_EQ(fake->sent[0].to, kHostId);
    EXPECT_EQ(net_slot(fake->sent[0].data), -1);
    EXPECT_TRUE(fake->sent[0].guaranteed);
    EXPECT_EQ(net_slot(fake->sent[1].data), 0);
    EXPECT_FALSE(fake->sent[1].guaranteed);
}

TEST_F(Network, JoinsAnnouncedSoEveryTableMatches) {
    host_with(1);
    fake->system(plat::NetSystem::player_created, 12, "second", 0);
    net->receive();
    // The first client hears of the newcomer; the newcomer gets the whole
    // table in row order, itself included.
    ASSERT_EQ(fake->sent.size(), 4u);
    EXPECT_EQ(fake->sent[0].to, 11u);
    // Only the new row goes to the first client, which already has the others.
    EXPECT_EQ(net_i32(fake->sent[0].data, 4), 12);
    const int32_t ids[] = {int32_t(kHostId), 11, 12};
    for (int i = 0; i < 3; ++i) {
        const auto& s = fake->sent[size_t(1 + i)];
        EXPECT_EQ(s.to, 12u);
        EXPECT_TRUE(s.guaranteed);
        ASSERT_EQ(s.data.size(), size_t(kJoinedSize));
        EXPECT_EQ(net_type(s.data), NET_JOINED);
        // Row order matters because messages name players by row: the newcomer's table must number
        // them just as the host's does.
        EXPECT_EQ(net_i32(s.data, 4), ids[i]);
    }
    EXPECT_STREQ(reinterpret_cast<const char*>(&fake->sent[3].data[8]), "SECOND");
    EXPECT_EQ(net_i32(fake->sent[1].data, 72), kServerPlayer);
    EXPECT_EQ(TotPlayers, 3);
    // The host also keeps the player count of its own session, in row 0 of the session table, up
    // to date.
    EXPECT_EQ(g_sessions[0].current_players, 3);
    EXPECT_TRUE(g_got.empty());  // engine business never reaches the game
}

TEST_F(Network, RelaysAClientMessageWithItsSlotAndItsDelivery) {
    host_with(3);
    for (bool guaranteed : {true, false}) {
        fake->sent.clear();
        g_got.clear();
        // The client writes -1, and the host replaces it with the row it finds for the sender's
        // id: 12 is in row 2, after the host and 11.
        fake->data(12, kHostId, net_msg(9, -1, 10, 0x5A), guaranteed);
        net->receive();
        ASSERT_EQ(g_got.size(), 1u);
        EXPECT_EQ(net_slot(g_got[0].data), 2);
        EXPECT_EQ(g_got[0].from, 12u);
        EXPECT_EQ(g_got[0].to, kHostId);
        ASSERT_EQ(fake->sent.size(), 2u);  // rows 1 and 3, never back to the sender
        EXPECT_EQ(fake->sent[0].to, 11u);
        EXPECT_EQ(fake->sent[1].to, 13u);
        for (const auto& s : fake->sent) {
            EXPECT_EQ(s.guaranteed, guaranteed);
            EXPECT_EQ(net_slot(s.data), 2);
            // The other clients get the very bytes that the host's own receiver got, with the slot
            // already replaced.
            EXPECT_EQ(s.data, g_got[0].data);
        }
    }
    // Meant for the host alone: stamped with the real row, not passed on.
    fake->sent.clear();
    g_got.clear();
    // Slot 0 limits the message to the host. The receiver still sees row 3, the sender's, so it
    // can tell who wrote it.
    fake->data(13, kHostId, net_msg(9, 0));
    net->receive();
    ASSERT_EQ(g_got.size(), 1u);
    EXPECT_EQ(net_slot(g_got[0].data), 3);
    EXPECT_TRUE(fake->sent.empty());
}

TEST_F(Network, ForgedAndMalformedClientMessagesOnlyLog) {
    host_with(2);
    struct Case {
        const char* what;
        uint32_t from;
        std::vector<uint8_t> data;
        const char* log;
    };
    // The host trusts the id given by the session layer, not the slot in the message. Id 11 is in
    // row 1, so a claim to slot 2 would speak for player 12. Join and leave messages are refused
    // from clients because only the host announces them.
    const Case cases[] = {
        {"claims another client", 11, net_msg(9, 2), "claims slot 2"},
        {"claims a negative slot", 11, net_msg(9, -2), "claims slot -2"},
        {"claims a row past the table", 11, net_msg(9, 40), "claims slot 40"},
        {"two bytes", 11, net_msg(9, 0, 2), "message of 2 bytes"},
        {"three bytes", 11, net_msg(9, 0, 3), "message of 3 bytes"},
        {"over the maximum", 11, net_msg(9, -1, plat::kNetMaxMessage + 1), "message of 65537 bytes"},
        {"forged join", 11, joined(99, "FAKE", kServerPlayer), "engine message 0x8000"},
        {"forged leave", 11, left(12), "engine message 0x8001"},
        {"unknown sender", 77, net_msg(9, -1), "unknown player 77"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake->data(c.from, kHostId, c.data);
        net->receive();
        EXPECT_TRUE(g_got.empty());
        EXPECT_TRUE(fake->sent.empty());
        EXPECT_EQ(TotPlayers, 3);
        // Had the forged leave been obeyed, player 12 would be gone from row 2.
        EXPECT_EQ(g_players[2].id, 12);
        EXPECT_NE(debug_text().find(c.log), std::string::npos);
    }
    // Four bytes are enough.
    fake->data(11, kHostId, net_msg(9, -1, 4));
    net->receive();
    EXPECT_EQ(g_got.size(), 1u);
}

TEST_F(Network, ClientBuildsTheTableFromTheHost) {
    client_with(11, 2);
    EXPECT_EQ(net->my_slot, 1);
    EXPECT_EQ(TotPlayers, 2);
    // An unterminated name is cut; a join of the wrong size or an unknown
    // engine type does nothing; a known id is not added twice.
    std::vector<uint8_t> j = joined(12, "", 0);
    // Fills all 64 bytes of the name field, leaving no terminator. The stored name keeps 63 of
    // them.
    std::memset(&j[8], 'x', 64);
    fake->data(kHostId, 11, j);
    std::vector<uint8_t> short_join = joined(13, "SHORT", 0);
    short_join.resize(40);
    fake->data(kHostId, 11, short_join);
    fake->data(kHostId, 11, net_msg(0x8005, 0));
    fake->data(kHostId, 11, joined(12, "AGAIN", 0));
    net->receive();
    ASSERT_EQ(TotPlayers, 3);
    // The length also shows that the second join for id 12 did not replace the name with AGAIN.
    EXPECT_EQ(std::strlen(g_players[2].name), 63u);
    EXPECT_TRUE(g_got.empty());
    // Game messages: the slot must be a row of the table.
    fake->data(kHostId, 11, net_msg(9, 2));
    fake->data(kHostId, 11, net_msg(9, 3));
    fake->data(kHostId, 11, net_msg(9, -1));
    net->receive();
    ASSERT_EQ(g_got.size(), 1u);
    EXPECT_EQ(net_slot(g_got[0].data), 2);
    EXPECT_EQ(g_got[0].to, 11u);
    // The host says the host's own row left... the rows move up and my slot
    // follows my row.
    fake->data(kHostId, 11, left(kHostId));
    net->receive();
    EXPECT_EQ(TotPlayers, 2);
    // This client was in row 1. With row 0 removed, ids 11 and 12 move to rows 0 and 1, and the
    // freed row 2 is blanked.
    EXPECT_EQ(net->my_slot, 0);
    EXPECT_EQ(g_players[1].id, 12);
    EXPECT_STREQ(g_players[2].name, "< >");
}

TEST_F(Network, LeavingPlayerAnnouncedAndRowsMoveUp) {
    host_with(3);
    fake->system(plat::NetSystem::player_destroyed, 12);
    net->receive();
    ASSERT_EQ(fake->sent.size(), 2u);
    EXPECT_EQ(fake->sent[0].to, 11u);
    EXPECT_EQ(fake->sent[1].to, 13u);
    for (const auto& s : fake->sent) {
        EXPECT_EQ(net_type(s.data), NET_LEFT);
        EXPECT_EQ(s.data.size(), size_t(kLeftSize));
        EXPECT_EQ(net_i32(s.data, 4), 12);
    }
    EXPECT_EQ(TotPlayers, 3);
    // Player 13 moves from row 3 into the gap at row 2. Each client makes the same move when it
    // gets the leave message, so the numbering stays common to all.
    EXPECT_EQ(g_players[2].id, 13);
    EXPECT_EQ(net->my_slot, 0);
    EXPECT_EQ(g_sessions[0].current_players, 3);
    // Unknown ids change nothing.
    fake->system(plat::NetSystem::player_destroyed, 55);
    net->receive();
    EXPECT_EQ(TotPlayers, 3);
}

TEST_F(Network, SessionLostClosesTheSession) {
    client_with(11, 2);
    fake->system(plat::NetSystem::session_lost);
    net->receive();
    EXPECT_EQ(net->in_session, 0);
    // The whole table is emptied, this client's own row included.
    EXPECT_EQ(TotPlayers, 0);
    std::vector<uint8_t> m = net_msg(7, 0);
    EXPECT_NE(net->send(NET_GUARANTEED, m.data(), int(m.size())), 0);
}

TEST_F(Network, ClientWaitForItsRowEndsWhenTheSessionIsLost) {
    ASSERT_EQ(net->connect_tcpip(nullptr), 1);
    fake->sessions = {plat::NetSessionInfo{}};
    ASSERT_EQ(net->enum_sessions(), 1);
    ASSERT_EQ(net->join_session(0), 1);
    fake->player_id = 11;
    fake->data(kHostId, 11, joined(kHostId, "HOST", kServerPlayer));
    // The inbox holds the host's row but not the one for id 11, and then the loss. The wait inside
    // create_player has to stop at that event, or it would never end.
    fake->system(plat::NetSystem::session_lost);
    char name[] = "late";
    EXPECT_EQ(net->create_player(name), 0);
    // The name is upper-cased in the caller's own buffer, even though the call fails, so callers
    // must pass a writable array and not a literal.
    EXPECT_STREQ(name, "LATE");
    EXPECT_EQ(net->my_slot, -1);
    EXPECT_EQ(net->in_session, 0);
}

TEST_F(Network, TableHoldsSixtyFourPlayers) {
    host_with(0);
    for (uint32_t id = 100; id < 200; ++id) net->add_player(id, "p", 0);
    EXPECT_EQ(TotPlayers, kMaxPlayers);
    // The host takes row 0, so ids from 100 upwards start at row 1. With 64 rows, id 162 lands in
    // the last one, row 63, and 163 is the first to be turned away.
    EXPECT_EQ(net->player_index(100 + kMaxPlayers - 2), kMaxPlayers - 1);
    EXPECT_EQ(net->player_index(100 + kMaxPlayers - 1), -1);
    net->add_player(0, "system", 0);
    EXPECT_EQ(net->player_index(0), -1);
}

}  // namespace
