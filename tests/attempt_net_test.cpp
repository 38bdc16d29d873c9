// The attempt events over the network, one table over the events: this
// machine hosts a game of two humans over a session that records what is
// sent. The Init sends the competition and meets the other machine at its
// barrier; Esc mid-attempt sends the leaver's abort once and meets the
// barrier again; the End sends this player's three marks, in metres (a bar
// height chosen but not jumped books nothing).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/shell.h"
#include "engine/net/network.h"
#include "events/attempts/bar_jumps.h"
#include "events/common/net_events.h"
#include "loaded_attempt.h"
#include "net_fake_transport.h"
#include "platform/input.h"

namespace {

using test::FakeTransport;
using test::net_msg;

constexpr int kEsc = 0x01;

class AttemptNet : public loaded_attempt::LoadedAttempt {
protected:
    void SetUp() override {
        LoadedAttempt::SetUp();
        kept_limit = net_wait_limit_ms;
        net_reset_state();
        auto f = std::make_unique<FakeTransport>();
        fake = f.get();
        net = std::make_unique<network>(std::move(f));
        kept_network = g_network;  // the engine's own session, which its teardown frees
        g_network = net.get();
        ASSERT_EQ(net->connect_tcpip(nullptr), 1);
        ASSERT_EQ(net->create_session("velmora", 8, 0), 1);
        fake->player_id = 1;
        char name[] = "host";
        ASSERT_EQ(net->create_player(name), 1);
        fake->system(plat::NetSystem::player_created, 11, "c");
        net->receive();
        fake->sent.clear();
        num_hum = 2;
        pla_one = 0;
        for (int i = 0; i < 8; ++i) net_humans[i] = i < 2 ? 1 : 0;
        network_game = 1;
        net_select_menu_receiver();  // the screen before the event listens
        net_wait_limit_ms = 2000;  // a met barrier ends at once; an unmet one fails the test, not the suite
    }
    void TearDown() override {
        end_event();
        network_game = 0;
        g_network = kept_network;
        net.reset();
        net_reset_state();
        net_wait_limit_ms = kept_limit;
        num_hum = 0;
        for (int& h : net_humans) h = 0;
        TotPlayers = 0;
        LoadedAttempt::TearDown();
    }
    // The types of the messages sent so far, in order.
    std::vector<int> sent_types() const {
        std::vector<int> t;
        for (const FakeTransport::Sent& s : fake->sent) {
            uint16_t type = 0;
            if (s.data.size() >= 2) std::memcpy(&type, s.data.data(), 2);
            t.push_back(type);
        }
        return t;
    }
    int count(int type) const {
        int n = 0;
        for (int t : sent_types()) n += t == type;
        return n;
    }
    FakeTransport* fake = nullptr;
    std::unique_ptr<network> net;
    uint32_t kept_limit = 0;
    network* kept_network = nullptr;
};

TEST_P(AttemptNet, StartAbortAndResultsReachTheOtherMachine) {
    // the other machine reaches the Init's two meetings first (the menus'
    // receiver keeps its arrivals); the competition goes between them
    fake->data(11, 1, net_msg(MSG_ARRIVED, -1));
    fake->data(11, 1, net_msg(MSG_ARRIVED, -1));
    ASSERT_NO_FATAL_FAILURE(load());
    EXPECT_EQ(juego_abortado, 0) << "the Init's barrier was not met";
    {
        const std::vector<int> t = sent_types();
        ASSERT_GE(t.size(), 3u);
        EXPECT_EQ(t[0], MSG_ARRIVED);
        EXPECT_EQ(t[1], MSG_COMPETITION);
        EXPECT_EQ(t[2], MSG_ARRIVED);
    }
    // Mid-attempt the bar events have a height chosen in centimetres; the
    // marks stay metres.
    if (GetParam() == 7 || GetParam() == 8) bars::g_height = 230;
    // The other machine is at the abort's barrier; this player leaves with Esc.
    fake->data(11, 1, net_msg(MSG_ARRIVED, -1));
    plat::input_on_key(kEsc, true);
    int frames = 0;
    while (g_screen_loop == attempt_loop && frames < 10) {
        main_loop_iteration();
        ++frames;
    }
    plat::input_on_key(kEsc, false);
    ASSERT_NE(g_screen_loop, attempt_loop) << "Esc did not end the event";
    EXPECT_EQ(count(MSG_ABORT_MENU), 1);
    EXPECT_EQ(count(MSG_ARRIVED), 3);
    ASSERT_EQ(count(MSG_ATTEMPT_RESULTS), 1) << "the End sends this player's marks once";
    for (const FakeTransport::Sent& s : fake->sent) {
        uint16_t type = 0;
        std::memcpy(&type, s.data.data(), 2);
        if (type != MSG_ATTEMPT_RESULTS) continue;
        ASSERT_GE(s.data.size(), 24u);
        int32_t player = -1;
        std::memcpy(&player, s.data.data() + 8, 4);
        EXPECT_EQ(player, 0);
        for (int k = 0; k < 3; ++k) {
            float mark = -1;
            std::memcpy(&mark, s.data.data() + 12 + 4 * k, 4);
            EXPECT_EQ(mark, 0.0f) << "attempt " << k + 1 << ": nothing was jumped, thrown or shot";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AttemptEvents, AttemptNet, ::testing::Values(6, 7, 8, 28, 30));

}  // namespace
