// The four throws in a network game, over a fake session: the Init's
// competition from the host before the barrier, the barrier's arrival from
// every machine, Esc's abort sent once and then the barrier (or an abort
// from the other machine obeyed without sending one back), and the End's
// three marks of the machine's own competitor.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/shell.h"
#include "engine/net/network.h"
#include "event_fixture.h"
#include "events/attempts/attempt_event.h"
#include "events/common/net_events.h"
#include "game/competition.h"
#include "game/game_state.h"
#include "loaded_attempt.h"
#include "net_fake_transport.h"
#include "platform/input.h"

namespace {

using test::FakeTransport;
using test::net_msg;

class ThrowsNetwork : public loaded_attempt::LoadedAttempt {
protected:
    void SetUp() override {
        LoadedAttempt::SetUp();
        kept_network = g_network;
        kept_limit = net_wait_limit_ms;
        net_wait_limit_ms = 3000;  // a barrier left unmet fails the test in seconds
    }
    void TearDown() override {
        end_event();
        network_game = 0;
        net_reset_state();
        juego_abortado = 0;
        g_network = kept_network;  // the engine frees its own network
        net.reset();
        TotPlayers = 0;
        net_wait_limit_ms = kept_limit;
        LoadedAttempt::TearDown();
    }

    // Two humans over the fake session: the host (id 1, slot 0) or its
    // client (id 11, slot 1). The other machine has already reached the
    // Init's barrier.
    void join(bool host) {
        net.reset();
        auto f = std::make_unique<FakeTransport>();
        fake = f.get();
        net = std::make_unique<network>(std::move(f));
        g_network = net.get();
        if (host) {
            ASSERT_EQ(net->connect_tcpip(nullptr), 1);
            ASSERT_EQ(net->create_session("velmora", 8, 0), 1);
            fake->player_id = 1;
            char name[] = "host";
            ASSERT_EQ(net->create_player(name), 1);
            fake->system(plat::NetSystem::player_created, 11, "c");
            net->receive();
        } else {
            ASSERT_EQ(net->connect_tcpip("10.0.0.1"), 1);
            fake->sessions = {plat::NetSessionInfo{}};
            ASSERT_EQ(net->enum_sessions(), 1);
            ASSERT_EQ(net->join_session(0), 1);
            fake->player_id = 11;
            for (uint32_t id : {1u, 11u}) {
                std::vector<uint8_t> m = net_msg(NET_JOINED, 0, kJoinedSize);
                std::memcpy(&m[4], &id, 4);
                std::strcpy(reinterpret_cast<char*>(&m[8]), "P");
                fake->data(1, 11, m);
            }
            char name[] = "client";
            ASSERT_EQ(net->create_player(name), 1);
            ASSERT_EQ(net->my_slot, 1);
        }
        ASSERT_EQ(TotPlayers, 2);
        network_game = 1;
        num_hum = 2;
        pla_one = host ? 0 : 1;
        for (int i = 0; i < 8; ++i) net_humans[i] = i < 2 ? 1 : 0;
        net_select_menu_receiver();  // the menus' receiver, as the page before the event leaves it
        other_arrives();  // at the Init's two meetings
        other_arrives();
        fake->sent.clear();
    }
    // The other machine's arrival at the next barrier.
    void other_arrives() {
        if (g_network->host) fake->data(11, 1, net_msg(MSG_ARRIVED, -1));
        else fake->data(1, 11, net_msg(MSG_ARRIVED, 0));
    }
    // The types sent since the last clear, in order.
    std::vector<int> sent_types() const {
        std::vector<int> t;
        for (const FakeTransport::Sent& s : fake->sent) t.push_back(test::net_type(s.data));
        return t;
    }

    FakeTransport* fake = nullptr;
    std::unique_ptr<network> net;
    network* kept_network = nullptr;
    uint32_t kept_limit = 0;
};

// The End's message: the sender's slot and his three marks as booked.
void expect_my_results(const std::vector<uint8_t>& m) {
    ASSERT_EQ(m.size(), 24u);
    EXPECT_EQ(test::net_i32(m, 8), pla_one);
    for (int k = 0; k < 3; ++k) {
        float v;
        std::memcpy(&v, &m[static_cast<size_t>(12 + 4 * k)], 4);
        EXPECT_EQ(v, MiVPartida.e[pla_one].results[k + 1]) << "attempt " << k + 1;
    }
}

// The host: his arrival (6), the competition (33) once every machine
// listens, and his arrival at the second meeting; Esc sends
// the abort (30) once, then the barrier's arrival, and the End his marks (32).
TEST_P(ThrowsNetwork, TheHostStartsTheBarrierAndLeavesOnEsc) {
    ASSERT_NO_FATAL_FAILURE(join(true));
    ASSERT_NO_FATAL_FAILURE(load());
    EXPECT_EQ(juego_abortado, 0) << "the barrier was met";
    ASSERT_EQ(sent_types(), (std::vector<int>{MSG_ARRIVED, MSG_COMPETITION, MSG_ARRIVED}));
    EXPECT_EQ(fake->sent[1].data.size(), 28520u);
    EXPECT_TRUE(fake->sent[1].guaranteed);

    MiVPartida.e[0].results[1] = 12.5f;  // a mark booked before Esc, which the End reports
    fake->sent.clear();
    other_arrives();
    plat::input_reset();
    plat::input_on_key(0x01, true);
    for (int k = 0; k < 3 && g_screen_end == attempt_end; ++k) main_loop_iteration();
    plat::input_reset();
    ASSERT_NE(g_screen_end, attempt_end) << "Esc leaves the event";
    ASSERT_EQ(sent_types(), (std::vector<int>{MSG_ABORT_MENU, MSG_ARRIVED, MSG_ATTEMPT_RESULTS}));
    expect_my_results(fake->sent[2].data);
    EXPECT_FLOAT_EQ(MiVPartida.e[0].results[1], 12.5f);
}

// The client: no competition, his arrivals; the host's abort makes him
// leave through the barrier without sending one back, then his marks.
TEST_P(ThrowsNetwork, TheClientLeavesOnTheHostsAbort) {
    ASSERT_NO_FATAL_FAILURE(join(false));
    ASSERT_NO_FATAL_FAILURE(load());
    EXPECT_EQ(juego_abortado, 0);
    ASSERT_EQ(sent_types(), (std::vector<int>{MSG_ARRIVED, MSG_ARRIVED}));

    for (int k = 0; k < 5; ++k) main_loop_iteration();
    ASSERT_EQ(g_screen_end, attempt_end) << "nothing ends the event on its own";
    fake->sent.clear();
    fake->data(1, 11, net_msg(MSG_ABORT_MENU, 0));
    other_arrives();
    for (int k = 0; k < 3 && g_screen_end == attempt_end; ++k) main_loop_iteration();
    ASSERT_NE(g_screen_end, attempt_end) << "the host's abort ends the event";
    ASSERT_EQ(sent_types(), (std::vector<int>{MSG_ARRIVED, MSG_ATTEMPT_RESULTS}));
    expect_my_results(fake->sent[1].data);
}

INSTANTIATE_TEST_SUITE_P(Throws, ThrowsNetwork, ::testing::Values(9, 10, 11, 12), [](const auto& i) {
    return std::string(i.param == 9 ? "shot_put" : i.param == 10 ? "javelin" : i.param == 11 ? "discus" : "hammer");
});

}  // namespace
