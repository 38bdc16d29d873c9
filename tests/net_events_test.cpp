// The in-event messages: the records on the wire, the rules every receiver
// reads first (hostile input changes nothing but a log line), the barriers
// and waits over a fake session, and the position queues.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/debug_log.h"
#include "engine/core/shell.h"
#include "engine/core/sys.h"
#include "engine/net/network.h"
#include "engine/scene/complex2.h"
#include "engine_fixture.h"
#include "events/common/event_state.h"
#include "events/common/net_events.h"
#include "events/common/replay_file.h"
#include "game/competition.h"
#include "game/game_state.h"
#include "net_fake_transport.h"
#include "tools/kit/athlete.h"
#include "tools/kit/o3d_writer.h"

namespace {

using test::FakeTransport;
using test::net_msg;

// These helpers copy bytes in the machine's own order and check no bounds, so the message must
// already reach at + 4.
void put32(std::vector<uint8_t>& m, size_t at, int32_t v) { std::memcpy(&m[at], &v, 4); }
void putf(std::vector<uint8_t>& m, size_t at, float v) { std::memcpy(&m[at], &v, 4); }
int32_t get32(const std::vector<uint8_t>& m, size_t at) {
    int32_t v;
    std::memcpy(&v, &m[at], 4);
    return v;
}
float getf(const std::vector<uint8_t>& m, size_t at) {
    float v;
    std::memcpy(&v, &m[at], 4);
    return v;
}
// Bytes 2 and 3 name the sender. The encoders leave them zero, so a test that hands a message
// straight to a receiver sets them itself.
void set_slot(std::vector<uint8_t>& m, int16_t s) { std::memcpy(&m[2], &s, 2); }

// Works on the program's real globals: SetUp keeps their values and starts from a clean network
// state, and TearDown puts them back, so tests do not depend on their order. A further global
// changed by a test needs the same keeping and restoring.
class NetEvents : public test::HeadlessPlatform {
protected:
    void SetUp() override {
        HeadlessPlatform::SetUp();
        g_log_on = 1;
        kept_partida = std::make_unique<competition_state>(MiVPartida);
        kept_pla_one = pla_one;
        kept_n_play = n_play;
        kept_sex = team_sex;
        kept_split = split_mode;
        kept_cpu = g_cpu_plays;
        kept_limit = net_wait_limit_ms;
        net_reset_state();
        juego_abortado = 0;
        g_quit = 0;  // an earlier test may leave the program closing, which ends every wait
        n_play = 8;
        team_sex = 0;
    }
    void TearDown() override {
        // The global pointer is cleared before the object goes, and just when it is this test's
        // own, so that nothing later reaches a destroyed network.
        if (g_network == net.get()) g_network = nullptr;
        net.reset();
        net_reset_state();
        juego_abortado = 0;
        MiVPartida = *kept_partida;
        pla_one = kept_pla_one;
        n_play = kept_n_play;
        team_sex = kept_sex;
        split_mode = kept_split;
        g_cpu_plays = kept_cpu;
        net_wait_limit_ms = kept_limit;
        TotPlayers = 0;
        HeadlessPlatform::TearDown();
    }

    // Three humans; this machine plays slot `me`.
    void humans(int count, int me) {
        num_hum = count;
        pla_one = me;
        // Slots from count to 7 are marked as not human, which the receivers use to refuse them as
        // senders.
        for (int i = 0; i < 8; ++i) net_humans[i] = i < count ? 1 : 0;
    }

    // A host (id 1) with clients 11, 12, ... over the fake session.
    void host_with(int clients) {
        auto f = std::make_unique<FakeTransport>();
        // The network takes over the transport. This plain pointer stays usable for feeding and
        // inspecting it as long as net lives.
        fake = f.get();
        net = std::make_unique<network>(std::move(f));
        g_network = net.get();
        ASSERT_EQ(net->connect_tcpip(nullptr), 1);
        ASSERT_EQ(net->create_session("velmora", 8, 0), 1);
        fake->player_id = 1;
        char name[] = "host";
        ASSERT_EQ(net->create_player(name), 1);
        for (int i = 0; i < clients; ++i) fake->system(plat::NetSystem::player_created, 11 + i, "c");
        // The queued creations take effect on this receive, which brings TotPlayers to one host
        // plus the clients.
        net->receive();
        ASSERT_EQ(TotPlayers, 1 + clients);
        // Set-up traffic is dropped so that a test sees its own messages alone. An ASSERT that
        // fails in this helper leaves the helper, not the test that called it.
        fake->sent.clear();
    }
    // A client (id 11, row 1) of a host (id 1) with `rows` players.
    void client_with(int rows) {
        auto f = std::make_unique<FakeTransport>();
        fake = f.get();
        net = std::make_unique<network>(std::move(f));
        g_network = net.get();
        ASSERT_EQ(net->connect_tcpip("10.0.0.1"), 1);
        // One default session is enough to give join_session(0) a row to join.
        fake->sessions = {plat::NetSessionInfo{}};
        ASSERT_EQ(net->enum_sessions(), 1);
        ASSERT_EQ(net->join_session(0), 1);
        fake->player_id = 11;
        for (int i = 0; i < rows; ++i) {
            std::vector<uint8_t> m = net_msg(NET_JOINED, 0, kJoinedSize);
            // The ids run 1, 11, 12 and so on. Row 1 therefore carries 11, this client's own id,
            // and that is how it comes to find itself in slot 1 below.
            const uint32_t id = i == 0 ? 1u : uint32_t(10 + i);
            std::memcpy(&m[4], &id, 4);
            std::strcpy(reinterpret_cast<char*>(&m[8]), "P");
            // The joined records are queued before create_player, since the slot is expected to be
            // known as soon as that call returns.
            fake->data(1, 11, m);
        }
        char name[] = "client";
        ASSERT_EQ(net->create_player(name), 1);
        ASSERT_EQ(net->my_slot, 1);
        fake->sent.clear();
    }

    // Everything a receiver may change, as bytes.
    std::vector<uint8_t> snapshot() const {
        std::vector<uint8_t> s;
        auto add = [&s](const void* p, size_t n) {
            const auto* b = static_cast<const uint8_t*>(p);
            s.insert(s.end(), b, b + n);
        };
        add(&net_arrivals, 4);
        add(net_arrived_from, sizeof net_arrived_from);
        add(&net_ack_pending, 4);
        add(&net_ack_received, 4);
        add(net_event_flags, sizeof net_event_flags);
        add(net_event_counts, sizeof net_event_counts);
        add(&net_results_closed, 4);
        add(&net_race_over, 4);
        add(net_player_results, sizeof net_player_results);
        add(&net_results_received, 4);
        add(&net_setup_received, 4);
        add(&net_race_results_received, 4);
        add(net_arrival_booked, sizeof net_arrival_booked);
        add(&net_arrivals_in_count, 4);
        add(&juego_abortado, 4);
        add(&MiVPartida, sizeof MiVPartida);
        const int events = net_event_list_count();
        add(&events, 4);
        for (int i = 0; i < 8; ++i) {
            const int q = net_queue_length(i);
            add(&q, 4);
        }
        return s;
    }

    FakeTransport* fake = nullptr;
    std::unique_ptr<network> net;
    std::unique_ptr<competition_state> kept_partida;
    int32_t kept_pla_one = 0, kept_n_play = 0, kept_sex = 0, kept_split = 0, kept_cpu = 0;
    uint32_t kept_limit = 0;
};

// ---------------------------------------------------------------- codecs

TEST_F(NetEvents, EveryRecordHasItsSizeFieldsAndZeroFill) {
    struct Row {
        const char* name;
        int type;
        std::function<void(std::vector<uint8_t>&)> build;
        std::vector<std::pair<size_t, int32_t>> ints;  // offset, value
        size_t size;
    };
    // The values differ from field to field where it matters, so a swapped pair shows at its
    // offset: slot at 8, row at 12, x at 20, heading at 28.
    const net_pose pose{3, 7, 2.5f, 100.0f, -50.0f, 1.5f, 1.0f, 1};
    net_pose legs[4] = {pose, pose, pose, pose};
    const float marks[3] = {7.5f, -1.0f, 8.25f};
    const Row rows[] = {
        {"signal", MSG_ARRIVED, [](auto& m) { net_encode_signal(m, MSG_ARRIVED); }, {}, 8},
        {"position", MSG_POSITION, [&](auto& m) { net_encode_position(m, pose); }, {{8, 3}, {12, 7}}, 40},
        {"event", MSG_EVENT, [](auto& m) { net_encode_event(m, 51); }, {{8, 51}}, 16},
        {"arrival", MSG_ARRIVAL, [](auto& m) { net_encode_arrival(m, {2, 1, 9, 87, 6}); },
         {{8, 2}, {12, 1}, {16, 9}, {20, 87}, {24, 6}}, 28},
        {"hurdle", MSG_HURDLE_HIT, [](auto& m) { net_encode_hurdle_hit(m, 4, 9); }, {{8, 4}, {12, 9}}, 16},
        {"lane", MSG_LANE_CHANGE, [](auto& m) { net_encode_lane_change(m, 1, 2, 33); },
         {{8, 1}, {12, 2}, {16, 33}}, 20},
        {"relay team", MSG_RELAY_TEAM, [&](auto& m) { net_encode_relay_team(m, legs); },
         {{16, 3}, {20, 7}, {44, 1}, {16 + 44 * 3, 3}, {44 + 44 * 3, 1}}, 184},
        {"baton", MSG_BATON, [](auto& m) { net_encode_baton(m, 5, 2); }, {{8, 5}, {12, 2}}, 28},
        {"attempts", MSG_ATTEMPT_RESULTS, [&](auto& m) { net_encode_attempt_results(m, 2, marks); }, {{8, 2}}, 24},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<uint8_t> m;
        r.build(m);
        ASSERT_EQ(m.size(), r.size);
        EXPECT_EQ(m[0] | m[1] << 8, r.type);
        // The sender's slot and the rest of the header are zero on leaving an encoder.
        for (int i = 2; i < 8; ++i) EXPECT_EQ(m[i], 0) << i;
        for (auto [at, v] : r.ints) EXPECT_EQ(get32(m, at), v) << at;
        // The receiver's rule must ask for exactly the size that the encoder makes; a record that
        // grows needs both changed together.
        const net_rule* rule = net_find_rule(r.type, NET_RACE | NET_MENUS);
        ASSERT_NE(rule, nullptr);
        EXPECT_EQ(size_t(rule->size), r.size);
    }
    std::vector<uint8_t> m;
    net_encode_position(m, pose);
    EXPECT_EQ(getf(m, 20), 100.0f);
    EXPECT_EQ(getf(m, 28), 1.5f);
    EXPECT_EQ(get32(m, 36), 0);  // no queue link on the wire

    // Just rows 1 and 7 are filled. A row is a whole 40-byte position record with its own header,
    // so row 1 has its slot at 8 + 40 + 8, and 8 + 8 * 40 = 328. Unfilled rows must stay zero, not
    // carry stale poses.
    bool filled[8] = {false, true, false, false, false, false, false, true};
    net_pose poses[8];
    poses[1] = pose;
    poses[7] = pose;
    net_encode_all_positions(m, poses, filled);
    ASSERT_EQ(m.size(), 328u);
    EXPECT_EQ(get32(m, 8 + 40 + 8), 3);
    EXPECT_EQ(get32(m, 8 + 8), 0);
    EXPECT_EQ(getf(m, 8 + 280 + 20), 100.0f);

    // The athletes take 8 * 188 bytes after the header, which puts sex at 1512. Top speeds start
    // at 1524 and reactions at 1588, eight floats each, ending at 1620.
    net_race_setup s;
    s.sex = 1;
    s.count = 6;
    s.venue = 4;
    s.top_speed[7] = 11.0f;
    s.reaction[0] = 0.2f;
    net_encode_race_setup(m, s);
    ASSERT_EQ(m.size(), 1620u);
    EXPECT_EQ(get32(m, 1512), 1);
    EXPECT_EQ(get32(m, 1516), 6);
    EXPECT_EQ(get32(m, 1520), 4);
    EXPECT_EQ(getf(m, 1524 + 28), 11.0f);
    EXPECT_EQ(getf(m, 1588), 0.2f);

    // The marks follow the competition record as eight rows of 24 bytes, each laid out like an
    // attempts message: mark 2 of row 5 lies at 28328 + 120 + 20. The last two arguments give the
    // rows carried, from 3 up to but not including 8.
    float comp_marks[8][3] = {};
    comp_marks[5][2] = 6.5f;
    net_encode_competition(m, comp_marks, 3, 8);
    ASSERT_EQ(m.size(), 28520u);
    EXPECT_EQ(getf(m, 28328 + 24 * 5 + 20), 6.5f);
    EXPECT_EQ(get32(m, 28328 + 24 * 5), 0);
}

TEST_F(NetEvents, ALongNameTravelsAsItsFirst29Characters) {
    n_play = 2;
    MiVPartida.e[0].place = 2;
    MiVPartida.e[1].place = 1;
    // Times count ten-thousandths of a second: 102345 splits into 10 seconds, 23 hundredths and a
    // remainder of 45.
    MiVPartida.e[0].results[0] = 102345.0f;  // 10.23.45
    MiVPartida.e[1].results[0] = 99999.0f;
    // Forty characters do not fit the 30-byte name field, whose last byte must hold the zero.
    std::memset(MiVPartida.e[1].p[0].name, 'N', 40);
    MiVPartida.e[1].p[0].name[40] = '\0';
    std::strcpy(MiVPartida.e[1].p[0].initials, "ESP");
    client_with(2);
    net_send_race_results();
    ASSERT_EQ(fake->sent.size(), 1u);
    std::vector<uint8_t> m = fake->sent[0].data;
    ASSERT_EQ(m.size(), 680u);
    EXPECT_EQ(get32(m, 8), 0);         // minutes of runner 0
    EXPECT_EQ(get32(m, 40), 10);       // seconds
    EXPECT_EQ(get32(m, 72), 23);       // hundredths
    EXPECT_EQ(get32(m, 104), 45);      // ten-thousandths
    EXPECT_EQ(get32(m, 136 + 4), 1);   // place of runner 1
    // Names start at 440 with 30 bytes a runner, so runner 1 is at 470 and its zero at 499.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&m[440 + 30])), std::string(29, 'N'));
    EXPECT_EQ(m[440 + 30 + 29], 0);
    EXPECT_STREQ(reinterpret_cast<char*>(&m[200 + 30]), "ESP");
    // A slot 7 name right at the end of the message stays inside it.
    humans(2, 1);
    set_slot(m, 0);
    // This field covers bytes 650 to 679, the last of the message, and holds no zero. A receiver
    // that looked for one would read beyond the buffer; it has to cut at 29 instead.
    std::memset(&m[440 + 30 * 7], 'Z', 30);
    n_play = 2;
    race_net_receive(m.data(), m.size());
    ASSERT_EQ(net_race_results_received, 1);
    EXPECT_EQ(std::strlen(net_results.name[1]), 29u);
    EXPECT_EQ(std::strlen(net_results.name[7]), 29u);
}

TEST_F(NetEvents, TheCompetitionRoundTripsByteForByte) {
    MiVPartida.e[4].results[2] = 7.77f;
    std::strcpy(MiVPartida.e[3].p[2].name, "Round Trip");
    std::vector<uint8_t> before;
    write_competition_record(before);
    // A competition in its checked form (texts terminated, names safe).
    ASSERT_TRUE(read_competition_record(before.data(), before.size(), team_sex, MiVPartida));
    before.clear();
    write_competition_record(before);
    float marks[8][3] = {};
    marks[3][0] = 5.5f;
    marks[7][2] = 8.0f;
    marks[2][1] = 99.0f;  // a human's: not carried
    std::vector<uint8_t> m;
    net_encode_competition(m, marks, 3, 8);
    // The state is altered after encoding, so the comparison proves that the receiver restored it
    // and not that it was left untouched.
    std::strcpy(MiVPartida.e[3].p[2].name, "Changed");
    MiVPartida.e[4].results[2] = 0;
    // Slots 0 to 2 are human and this machine is slot 1; the message is then marked as coming from
    // slot 0, the host.
    humans(3, 1);
    set_slot(m, 0);
    rec_info_menus(m.data(), m.size());
    std::vector<uint8_t> after;
    write_competition_record(after);
    ASSERT_EQ(before.size(), after.size());
    size_t first = 0;
    while (first < before.size() && before[first] == after[first]) ++first;
    // Comparing the first differing offset with the size names the byte at fault, where comparing
    // the vectors would print thousands.
    EXPECT_EQ(first, before.size()) << "first difference at " << first;
    EXPECT_EQ(net_player_results[3][0], 5.5f);
    EXPECT_EQ(net_player_results[7][2], 8.0f);
    EXPECT_EQ(net_player_results[2][1], 0.0f);  // records 3..7 only
    EXPECT_EQ(net_refused, 0);
}

// ---------------------------------------------------------------- hostile input

struct Hostile {
    const char* name;
    std::vector<uint8_t> message;
    bool accepted;
};

std::vector<uint8_t> msg_of(int type, int16_t slot, size_t size) { return net_msg(uint16_t(type), slot, size); }
// The message is taken by value, so one good base serves many rows without being altered.
std::vector<uint8_t> with32(std::vector<uint8_t> m, size_t at, int32_t v) {
    put32(m, at, v);
    return m;
}
std::vector<uint8_t> withf(std::vector<uint8_t> m, size_t at, float v) {
    putf(m, at, v);
    return m;
}

}  // namespace

// Access for the table runner.
class NetHostile : public NetEvents {
public:
    std::vector<uint8_t> snapshot_for_test() const { return snapshot(); }
    // The human count and own slot are set up once per test, so they are saved across the reset
    // and every row meets the same players.
    void reset_for_test() {
        const int n = num_hum, me = pla_one;
        net_reset_state();
        humans(n, me);
        juego_abortado = 0;
    }
};

namespace {
template <typename F>
void run_table(NetHostile* t, const std::vector<Hostile>& rows, F receive) {
    // An accepted row must change the snapshot and leave the refusal count alone. A refused one
    // must add exactly one refusal and change nothing. An accepted message without a visible
    // effect therefore fails, and its row needs values that differ from the reset state.
    for (const Hostile& h : rows) {
        SCOPED_TRACE(h.name);
        const std::vector<uint8_t> before = t->snapshot_for_test();
        const int refused = net_refused;
        receive(h.message.data(), h.message.size());
        if (h.accepted) {
            EXPECT_EQ(net_refused, refused);
            EXPECT_NE(t->snapshot_for_test(), before);
        } else {
            EXPECT_EQ(net_refused, refused + 1);
            EXPECT_EQ(t->snapshot_for_test(), before);
        }
        // Without the reset a row would depend on those before it: a second arrival from one
        // runner, for example, is refused as a repeat.
        t->reset_for_test();
    }
}
}  // namespace

TEST_F(NetHostile, TheMenuReceiverTakesOnlyWhatItsRulesAllow) {
    humans(3, 1);  // a client between the host (0) and another client (2)
    const float marks[3] = {7.0f, 7.5f, -1.0f};
    std::vector<uint8_t> attempts;
    net_encode_attempt_results(attempts, 2, marks);
    // The encoder wrote slot 2 into the body; the header must name the same sender, or the message
    // counts as results sent for someone else.
    set_slot(attempts, 2);
    std::vector<uint8_t> comp;
    float none[8][3] = {};
    net_encode_competition(comp, none, 3, 8);
    set_slot(comp, 0);
    // Mark 0 of row 4, at 28436, is made nonzero so that acceptance can be seen in the snapshot.
    comp = withf(comp, 28328 + 24 * 4 + 12, 6.0f);
    // The good messages come first. The others vary length by one byte, the slot in the body, the
    // sender in the header, the type, or a float. Results closed, ack and competition are taken
    // from slot 0 and refused from client 2; slot 3 is no human and slot 1 is this machine.
    std::vector<Hostile> rows = {
        {"arrival", msg_of(MSG_ARRIVED, 2, 8), true},
        {"ack", msg_of(MSG_ACK, 0, 8), true},
        {"abort", msg_of(MSG_ABORT_MENU, 2, 8), true},
        {"closed", msg_of(MSG_RESULTS_CLOSED, 0, 8), true},
        {"attempts", attempts, true},
        {"competition", comp, true},
        {"arrival one short", msg_of(MSG_ARRIVED, 2, 7), false},
        {"arrival one long", msg_of(MSG_ARRIVED, 2, 9), false},
        {"attempts one short", std::vector<uint8_t>(attempts.begin(), attempts.end() - 1), false},
        {"attempts one long", [&] { auto m = attempts; m.push_back(0); return m; }(), false},
        {"competition 12 bytes", msg_of(MSG_COMPETITION, 0, 12), false},
        {"competition one long", [&] { auto m = comp; m.push_back(0); return m; }(), false},
        {"attempts for another slot", with32(attempts, 8, 0), false},
        {"attempts slot -1", with32(attempts, 8, -1), false},
        {"attempts slot 8", with32(attempts, 8, 8), false},
        {"attempts slot 1000", with32(attempts, 8, 1000), false},
        {"attempts not finite", withf(attempts, 16, NAN), false},
        {"closed from a client", msg_of(MSG_RESULTS_CLOSED, 2, 8), false},
        {"ack from a client", msg_of(MSG_ACK, 2, 8), false},
        {"competition from a client", [&] { auto m = comp; set_slot(m, 2); return m; }(), false},
        {"competition mark not finite", withf(comp, 28328 + 24 * 5 + 16, INFINITY), false},
        {"arrival from myself", msg_of(MSG_ARRIVED, 1, 8), false},
        {"arrival from a non-player", msg_of(MSG_ARRIVED, 3, 8), false},
        {"arrival from slot -1", msg_of(MSG_ARRIVED, -1, 8), false},
        {"type 4", msg_of(4, 0, 8), false},
        {"type 7", msg_of(7, 0, 8), false},
        {"type 8", msg_of(8, 0, 8), false},
        {"type 15", msg_of(15, 0, 8), false},
        {"a race type", msg_of(MSG_RACE_OVER, 0, 8), false},
        {"four bytes", msg_of(MSG_ARRIVED, 2, 4), false},
    };
    run_table(this, rows, rec_info_menus);
}

TEST_F(NetHostile, TheRaceReceiverTakesOnlyWhatItsRulesAllow) {
    humans(3, 0);  // the host, clients 1 and 2
    n_play = 8;
    // Slot 2 reports its own runner, in row 3. Later rows change one of these numbers at a time.
    const net_pose pose{2, 3, 1.0f, 10.0f, 20.0f, 0.5f, 1.0f, 1};
    std::vector<uint8_t> position;
    net_encode_position(position, pose);
    set_slot(position, 2);
    std::vector<uint8_t> arrival;
    // Runner 1 in 0 minutes, 10 seconds, 50 hundredths and 20 ten-thousandths. The limits tried
    // below are 60 seconds and 100 hundredths.
    net_encode_arrival(arrival, {1, 0, 10, 50, 20});
    set_slot(arrival, 1);
    std::vector<uint8_t> event;
    net_encode_event(event, 51);
    set_slot(event, 1);
    std::vector<uint8_t> over = msg_of(MSG_RACE_OVER, 2, 8);
    // Here the receiver is the host, so messages that a host sends out, such as set-up, results
    // and all positions, are refused from clients. Event codes depend on the sender as well: 2 and
    // 51 pass from a client, 13 and 50 do not. A row number of 25 is not a reason to refuse a
    // position.
    std::vector<Hostile> rows = {
        {"position", position, true},
        {"position, row out of range kept", with32(position, 12, 25), true},
        {"arrival", arrival, true},
        {"code 51", event, true},
        {"code 2 from a client", with32(event, 8, 2), true},
        {"race over", over, true},
        {"abort", msg_of(MSG_ABORT, 1, 8), true},
        {"position one short", std::vector<uint8_t>(position.begin(), position.end() - 1), false},
        {"position one long", [&] { auto m = position; m.push_back(0); return m; }(), false},
        {"position for slot 0", with32(position, 8, 0), false},
        {"position for slot -1", with32(position, 8, -1), false},
        {"position for slot 8", with32(position, 8, 8), false},
        {"position for slot 1000", with32(position, 8, 1000), false},
        {"position for another human", with32(position, 8, 1), false},
        {"position not finite", withf(position, 20, NAN), false},
        {"arrival for another runner", with32(arrival, 8, 2), false},
        {"arrival seconds 60", with32(arrival, 16, 60), false},
        {"arrival hundredths 100", with32(arrival, 20, 100), false},
        {"arrival from the host slot", [&] { auto m = with32(arrival, 8, 0); set_slot(m, 0); return m; }(), false},
        {"code -1", with32(event, 8, -1), false},
        {"code 100", with32(event, 8, 100), false},
        {"code 50 from a client", with32(event, 8, 50), false},
        {"code 13 from a client", with32(event, 8, 13), false},
        {"all positions from a client", msg_of(MSG_ALL_POSITIONS, 1, 328), false},
        {"race results from a client", msg_of(MSG_RACE_RESULTS, 1, 680), false},
        {"set-up from a client", msg_of(MSG_RACE_SETUP, 1, 1620), false},
        {"ack one long", msg_of(MSG_ACK, 0, 9), false},
        {"type 4", msg_of(4, 1, 8), false},
        {"type 7", msg_of(7, 1, 8), false},
        {"type 8 (pause)", msg_of(8, 1, 8), false},
        {"type 15", msg_of(15, 1, 8), false},
        {"competition", msg_of(MSG_COMPETITION, 1, 28520), false},
    };
    run_table(this, rows, race_net_receive);

    // Code 51 twice from one client counts once.
    race_net_receive(event.data(), event.size());
    race_net_receive(event.data(), event.size());
    // The codes are received first and counted on the drain, so the total is looked at afterwards.
    net_drain_events();
    EXPECT_EQ(net_event_counts[0], 1);
    // A repeated arrival is refused.
    race_net_receive(arrival.data(), arrival.size());
    // Taken after the first arrival, so that the one refusal expected belongs to the repeat.
    const int refused = net_refused;
    race_net_receive(arrival.data(), arrival.size());
    EXPECT_EQ(net_refused, refused + 1);
    EXPECT_EQ(net_arrivals_in_count, 1);
}

TEST_F(NetHostile, TheSetUpAndResultsAreCheckedOnAClient) {
    humans(2, 1);
    n_play = 4;
    net_race_setup s;
    s.sex = 0;
    s.count = 4;
    s.venue = 3;
    std::vector<uint8_t> setup;
    net_encode_race_setup(setup, s);
    net_race_results r;
    // The places are 4, 3, 2, 1, each used once. Writing 3 over the first gives runners 0 and 1
    // the same place, and 5 lies beyond the four runners set in n_play.
    for (int i = 0; i < 4; ++i) r.place[i] = 4 - i;
    std::vector<uint8_t> results;
    net_encode_race_results(results, r);
    // Count is tried just outside 1 to 8 and venue just outside 0 to 14, with one accepted value
    // inside. Offset 40 + 4 is the seconds of runner 1.
    std::vector<Hostile> rows = {
        {"set-up", setup, true},
        {"results", results, true},
        {"set-up count 0", with32(setup, 1516, 0), false},
        {"set-up count 9", with32(setup, 1516, 9), false},
        {"set-up venue 15", with32(setup, 1520, 15), false},
        {"set-up venue -1", with32(setup, 1520, -1), false},
        {"set-up sex 2", with32(setup, 1512, 2), false},
        {"set-up speed not finite", withf(setup, 1524 + 8, NAN), false},
        {"results place twice", with32(results, 136, 3), false},
        {"results place 5 of 4", with32(results, 136, 5), false},
        {"results negative time", with32(results, 40 + 4, -1), false},
        {"set-up one short", std::vector<uint8_t>(setup.begin(), setup.end() - 1), false},
    };
    run_table(this, rows, race_net_receive);

    // Unsafe athlete texts come out terminated, with safe model and skin names.
    std::memset(&setup[8 + 1], 'A', 64);                 // name without its zero
    std::strcpy(reinterpret_cast<char*>(&setup[8 + 69]), "..\\..\\etc");  // model
    std::strcpy(reinterpret_cast<char*>(&setup[8 + 101]), "a/b.bmp");     // skin
    race_net_receive(setup.data(), setup.size());
    ASSERT_EQ(net_setup_received, 1);
    athlete_record a{};
    ASSERT_TRUE(read_athlete_record(net_setup.athletes[0], 188, 0, a));
    EXPECT_LT(std::strlen(a.name), 64u);
    EXPECT_TRUE(safe_model_name(a.model));
    EXPECT_TRUE(safe_skin_name(a.skin));
}

// ---------------------------------------------------------------- waits

TEST_F(NetEvents, AnArrivalForTheNextBarrierIsKeptAndRepeatsCompleteNothing) {
    host_with(2);
    // Selecting the receiver also sets num_hum and pla_one from the session, as the next two
    // checks show.
    net_select_menu_receiver();
    ASSERT_EQ(num_hum, 3);
    ASSERT_EQ(pla_one, 0);
    net_wait_limit_ms = 1000;  // the met waits end at once; only the last runs out
    // Client 1 reaches two barriers before client 2 reaches the first.
    fake->data(11, 1, net_msg(MSG_ARRIVED, -1));
    fake->data(11, 1, net_msg(MSG_ARRIVED, -1));
    fake->data(12, 1, net_msg(MSG_ARRIVED, -1));
    // The host books its own arrival before it waits for the others.
    ++net_arrivals;
    net_wait_arrivals();
    EXPECT_EQ(juego_abortado, 0);
    // The barrier takes one arrival from each client. Client 1 had sent two, so one is left over
    // for the next barrier.
    EXPECT_EQ(net_arrived_from[1], 1);
    // The second barrier: client 2 comes late.
    fake->data(12, 1, net_msg(MSG_ARRIVED, -1));
    // Client 1's kept arrival and the one just queued from client 2 meet this barrier.
    ++net_arrivals;
    net_wait_arrivals();
    EXPECT_EQ(juego_abortado, 0);
    // A third: client 1 repeats, client 2 never comes; the wait ends, unmet.
    for (int i = 0; i < 3; ++i) fake->data(11, 1, net_msg(MSG_ARRIVED, -1));
    const uint32_t began = plat::net_clock_ms();
    ++net_arrivals;
    net_wait_arrivals();
    EXPECT_EQ(juego_abortado, 1);
    // The limit is one second; the wide margin allows for a slow machine and still shows that the
    // wait does end.
    EXPECT_LT(plat::net_clock_ms() - began, 10000u);
}

TEST_F(NetEvents, ADepartureOrALostSessionEndsAWaitAtOnce) {
    for (int lost = 0; lost < 2; ++lost) {
        SCOPED_TRACE(lost ? "session lost" : "player destroyed");
        host_with(2);
        net_select_menu_receiver();
        // The limit lies far above the two seconds allowed below, so a wait that ends in time was
        // ended by the loss and not by the clock.
        net_wait_limit_ms = 60000;
        if (lost) fake->system(plat::NetSystem::session_lost);
        else fake->system(plat::NetSystem::player_destroyed, 12);
        const uint32_t began = plat::net_clock_ms();
        ++net_arrivals;
        net_wait_arrivals();
        EXPECT_EQ(juego_abortado, 1);
        EXPECT_LT(plat::net_clock_ms() - began, 2000u);
        juego_abortado = 0;
        // The second pass builds a new session, so the old one is taken down here in the same
        // order as in TearDown.
        g_network = nullptr;
        net.reset();
        net_reset_state();
    }
}

TEST_F(NetEvents, AnEarlyAckAndSetUpAreKeptAndAWaitTakesNoScriptFrame) {
    client_with(2);
    net_select_menu_receiver();  // the previous results screen
    ASSERT_EQ(pla_one, 1);
    net_race_setup s;
    s.count = 2;
    s.venue = 1;
    std::vector<uint8_t> setup;
    net_encode_race_setup(setup, s);
    // Set-up and ack both come in while the menu receiver is still selected, as happens when the
    // host is faster than this client.
    fake->data(1, 11, setup);
    fake->data(1, 11, net_msg(MSG_ACK, 0));
    net->receive();
    ASSERT_EQ(net_setup_received, 1);
    // Changing the receiver must not clear what has already arrived: the host does not send it
    // twice.
    net_select_event_receiver(0);  // the race Init
    EXPECT_EQ(net_setup_received, 1);
    EXPECT_EQ(net_setup.count, 2);
    net_wait_limit_ms = 60000;
    const int frames = g_frame_count;
    const uint32_t began = plat::net_clock_ms();
    net_wait_ack();
    // Met by the ack received earlier. Had it been lost, the wait would run to its limit of 60
    // seconds.
    EXPECT_LT(plat::net_clock_ms() - began, 1000u);
    EXPECT_EQ(juego_abortado, 0);
    // The wait uses the ack up, which leaves the next wait with nothing to meet it.
    EXPECT_EQ(net_ack_pending, 0);
    // A silent wait ends at the lowered limit, unmet, without script frames.
    net_wait_limit_ms = 100;
    net_wait_ack();
    EXPECT_EQ(juego_abortado, 1);
    // The frame counter stands still across both waits, the met and the unmet one, so scripts do
    // not advance while a machine waits.
    EXPECT_EQ(g_frame_count, frames);
}

// ---------------------------------------------------------------- queues

class NetQueues : public NetEvents {
protected:
    void SetUp() override {
        NetEvents::SetUp();
        // The model is written in memory, so the test needs no game data; body and shadow are two
        // objects made from the same bytes.
        const auto bytes = kit::write_o3d(athlete::model(0));
        body = std::make_unique<complex2>("alta.o3d", bytes, 2);
        shadow = std::make_unique<complex2>("alta.o3d", bytes, 2);
        // The queues exist before a runner is bound to one. Lane 2 belongs to client 2, and this
        // machine is the host.
        net_init_queues();
        net_bind_runner(2, body.get(), shadow.get());
        humans(3, 0);
    }
    void TearDown() override {
        // The queues are bound to body and shadow, so they go first; the two models are destroyed
        // later, with the fixture.
        net_free_queues();
        NetEvents::TearDown();
    }
    // Sends one position through the real receiver, from slot 2 for its own runner, so the checks
    // of a message apply here too.
    void sample(float x, float z, float heading, float speed = 1.0f) {
        std::vector<uint8_t> m;
        net_encode_position(m, {2, -1, 0.0f, x, z, heading, speed, 1});
        set_slot(m, 2);
        race_net_receive(m.data(), m.size());
    }
    std::unique_ptr<complex2> body, shadow;
};

TEST_F(NetQueues, ARunnerMovesAThirdTowardsEachSampleThenCoastsTwoFrames) {
    sample(300.0f, 30.0f, 1.25f);
    ASSERT_EQ(net_queue_length(2), 1);
    net_apply_queued_position(2);
    // A third of the way from 0 to 300, and from 0 to 30 in z. The heading is not shared out but
    // taken over whole.
    EXPECT_NEAR(body->x, 100.0f, 1e-3);
    EXPECT_NEAR(body->z, 10.0f, 1e-3);
    EXPECT_FLOAT_EQ(body->angle_y, 1.25f);
    EXPECT_EQ(net_queue_length(2), 0);
    // The shadow follows.
    EXPECT_FLOAT_EQ(shadow->x, body->x);
    EXPECT_FLOAT_EQ(shadow->angle_y, body->angle_y);
    // No samples: two frames of the same step, then it stands, heading kept.
    net_apply_queued_position(2);
    net_apply_queued_position(2);
    // The two idle frames repeat the step of 100: 100, 200, 300.
    EXPECT_NEAR(body->x, 300.0f, 1e-3);
    // The heading is spoiled on purpose: it must come back to 1.25 from the last sample even
    // though the runner no longer moves.
    body->angle_y = 0.0f;
    net_apply_queued_position(2);
    net_apply_queued_position(2);
    EXPECT_NEAR(body->x, 300.0f, 1e-3);
    EXPECT_FLOAT_EQ(body->angle_y, 1.25f);
    EXPECT_FLOAT_EQ(shadow->x, 300.0f);
}

TEST_F(NetQueues, TheQueueKeepsTheNewestSixteen) {
    for (int i = 0; i < 20; ++i) sample(float(i), 0.0f, 0.0f);
    // Samples 0 to 3 were pushed out to keep the queue at its cap.
    EXPECT_EQ(net_queue_length(2), kNetQueueCap);
    net_apply_queued_position(2);
    // The queue is applied oldest first, so the step is a third of 4; with the newest first it
    // would be 19 / 3.
    EXPECT_NEAR(body->x, 4.0f / 3.0f, 1e-3);  // the oldest kept is sample 4
}

TEST_F(NetQueues, RelaySamplesCarryVisibilityAndOnlyLegZeroCounts) {
    net_init_relay_queues();
    const auto bytes = kit::write_o3d(athlete::model(0));
    complex2 leg0("alta.o3d", bytes, 2), leg1("alta.o3d", bytes, 2);
    net_bind_relay_runner(1, 0, &leg0, nullptr);
    net_bind_relay_runner(1, 1, &leg1, nullptr);
    net_pose legs[4];
    // Leg 1 is sent as hidden, the others as visible.
    for (int k = 0; k < 4; ++k) legs[k] = {1, -1, 0.0f, 90.0f, 0.0f, 0.0f, 1.0f, k == 1 ? 0 : 1};
    std::vector<uint8_t> m;
    net_encode_relay_team(m, legs);
    // A leg takes 44 bytes, a position record and then its visibility at 36, so leg 1 has it at 8
    // + 44 + 36 = 88.
    EXPECT_EQ(get32(m, 8 + 44 + 36), 0);
    EXPECT_EQ(get32(m, 8 + 36), 1);
    set_slot(m, 1);
    humans(3, 0);
    race_net_receive(m.data(), m.size());
    ASSERT_EQ(net_relay_queue_length(1, 0), 1);
    ASSERT_EQ(net_relay_queue_length(1, 1), 1);
    // A hidden runner still moves: visibility and position are taken from the sample separately.
    net_apply_queued_relay_position(1, 1);
    EXPECT_EQ(leg1.visible, 0);
    EXPECT_NEAR(leg1.x, 30.0f, 1e-3);
    // Leg 1's sample does not reset the lane's count; leg 0 owns it.
    net_apply_queued_relay_position(1, 0);
    EXPECT_EQ(leg0.visible, 1);
    // Leg 0's own sample was used just before, so these three calls find its queue empty and carry
    // the lane's idle count past two.
    for (int i = 0; i < 3; ++i) net_apply_queued_relay_position(1, 0);  // counts 1, 2, 3
    const float x1 = leg1.x;
    net_apply_queued_relay_position(1, 1);  // the lane is past two idle frames
    // Leg 1 has missed just one sample of its own. With a count to itself it would coast from 30
    // to 60; it stands because the lane's count decides.
    EXPECT_FLOAT_EQ(leg1.x, x1);
    // leg0 and leg1 are locals bound to the queues, which must be freed before the two go out of
    // scope.
    net_free_relay_queues();
}
