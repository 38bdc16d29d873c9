// The relay's network messages on a loaded 4x100 and 4x400 in one process:
// a table of good and hostile MSG_BATON, MSG_RELAY_TEAM and
// MSG_ALL_RELAY_TEAMS messages through the relay's receiver, the baton of
// another machine's team only ever moving forward, a received arrival's
// text with minutes, a client's own waiting runner timed from the gun, and
// the remote teams moved by their queues only.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/scene/complex2.h"
#include "events/common/hud.h"
#include "events/common/net_events.h"
#include "events/races/race_core.h"
#include "events/races/race_state.h"
#include "events/races/relays.h"
#include "race_fixture.h"

namespace {

using race_test::RaceFixture;

void set_sender(std::vector<uint8_t>& m, int slot) {
    m[2] = static_cast<uint8_t>(slot & 0xFF);
    m[3] = static_cast<uint8_t>((slot >> 8) & 0xFF);
}
void put32(std::vector<uint8_t>& m, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) m[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}
void putf(std::vector<uint8_t>& m, size_t at, float v) {
    int32_t i;
    std::memcpy(&i, &v, 4);
    put32(m, at, i);
}

class RelayNet : public RaceFixture {
protected:
    // A loaded relay of eight teams, then on the network: `humans` players,
    // this machine in slot `me`.
    void begin(int event, int humans, int me) {
        Arcade_Genera_Partida();
        current_event = event;
        event_mode = 1;
        split_mode = 0;
        ASSERT_EQ(Initrelevos(), 1);
        started_ = true;
        ASSERT_EQ(n_play, 8);
        network_game = 1;
        num_hum = humans;
        pla_one = me;
        for (int i = 0; i < 8; ++i) net_humans[i] = i < humans ? 1 : 0;
        net_init_relay_queues();
        relevos_net_bind(true);
    }
    void TearDown() override {
        if (started_) {
            relevos_net_bind(false);
            network_game = 0;
            pla_one = 0;
            Endrelevos();
        }
        network_game = 0;
        net_reset_state();
        pla_one = 0;
        RaceFixture::TearDown();
    }
    static std::vector<uint8_t> baton(int sender, int team, int leg) {
        std::vector<uint8_t> m;
        net_encode_baton(m, team, leg);
        set_sender(m, sender);
        return m;
    }
    static net_pose sample(int team, int leg) {
        net_pose p;
        p.runner = team;
        p.row = leg == 0 ? RR_RUN : RR_TAKE_OVER;
        p.frame = 3;
        p.x = -5000.0f + 100.0f * leg;
        p.z = -3000.0f - 10.0f * team;
        p.heading = 1.5708f;
        p.speed = 0.5f;
        p.visible = 1;
        return p;
    }
    static std::vector<uint8_t> team_message(int sender, int team) {
        net_pose legs[4];
        for (int k = 0; k < 4; ++k) legs[k] = sample(team, k);
        std::vector<uint8_t> m;
        net_encode_relay_team(m, legs);
        set_sender(m, sender);
        return m;
    }
    static std::vector<uint8_t> all_teams_message(int sender) {
        static net_pose legs[8][4];
        bool filled[8];
        for (int t = 0; t < 8; ++t) {
            filled[t] = true;
            for (int k = 0; k < 4; ++k) legs[t][k] = sample(t, k);
        }
        std::vector<uint8_t> m;
        net_encode_all_relay_teams(m, legs, filled);
        set_sender(m, sender);
        return m;
    }
    static bool held_once_by(int slot, int leg) {
        const complex2* b = relevos.relay_baton[slot];
        for (int l = 0; l < kLegs; ++l)
            if (relevos.relay_body[l][slot]->attached_count(b) != (l == leg ? 1 : 0)) return false;
        return true;
    }
    // Everything a relay message may change.
    struct seen {
        int legs[8];
        int queues[8][4];
        bool operator==(const seen& o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
    };
    static seen now() {
        seen s{};
        for (int t = 0; t < 8; ++t) {
            s.legs[t] = relevos.relay_leg[t];
            for (int l = 0; l < 4; ++l) s.queues[t][l] = net_relay_queue_length(t, l);
        }
        return s;
    }
    bool started_ = false;
};

// A client (slot 1) among three humans: the host's team 0, client 2's team
// 2, computer teams 3 to 7 run by the host.
TEST_F(RelayNet, TheReceiverTakesOnlySoundRelayMessages) {
    begin(17, 3, 1);
    struct row {
        const char* name;
        std::vector<uint8_t> message;
        bool accepted;
    };
    const float nan = std::nanf("");
    auto with32 = [](std::vector<uint8_t> m, size_t at, int32_t v) {
        put32(m, at, v);
        return m;
    };
    auto withf = [&](std::vector<uint8_t> m, size_t at, float v) {
        putf(m, at, v);
        return m;
    };
    auto cut = [](std::vector<uint8_t> m, int by) {
        if (by < 0) m.resize(m.size() - static_cast<size_t>(-by));
        else m.resize(m.size() + static_cast<size_t>(by), 0);
        return m;
    };
    const std::vector<uint8_t> team2 = team_message(2, 2);
    const std::vector<uint8_t> all = all_teams_message(0);
    const std::vector<row> rows = {
        {"baton of the host's team", baton(0, 0, 1), true},
        {"baton of a computer team from the host", baton(0, 4, 1), true},
        {"baton of client 2's team from it", baton(2, 2, 1), true},
        {"baton one short", cut(baton(0, 0, 1), -1), false},
        {"baton one long", cut(baton(0, 0, 1), 1), false},
        {"baton team -1", baton(0, -1, 1), false},
        {"baton team 8", baton(0, 8, 1), false},
        {"baton team 1000", baton(0, 1000, 1), false},
        {"baton of this machine's team", baton(0, 1, 1), false},
        {"baton leg -1", baton(0, 0, -1), false},
        {"baton leg 4", baton(0, 0, 4), false},
        {"baton of a computer team from a client", baton(2, 4, 1), false},
        {"baton of the host's team from a client", baton(2, 0, 1), false},
        {"baton from slot -1", baton(-1, 0, 1), false},
        {"baton from a non-player", baton(5, 5, 1), false},
        {"relay team", team2, true},
        {"relay team one short", cut(team2, -1), false},
        {"relay team one long", cut(team2, 1), false},
        {"relay team for another team", with32(team2, 16, 3), false},
        {"relay team, a later sample another team", with32(team2, 8 + 44 * 2 + 8, 3), false},
        {"relay team slot -1", with32(team2, 16, -1), false},
        {"relay team row 12", with32(team2, 8 + 44 + 12, 12), false},
        {"relay team row -1", with32(team2, 8 + 12, -1), false},
        {"relay team x not finite", withf(team2, 8 + 44 * 3 + 20, nan), false},
        {"relay team from the host", [&] { auto m = team2; set_sender(m, 0); return m; }(), false},
        {"all relay teams", all, true},
        {"all relay teams one short", cut(all, -1), false},
        {"all relay teams one long", cut(all, 1), false},
        {"all relay teams, team 4 as 5", with32(all, 16 + 184 * 4 + 44 + 8, 5), false},
        {"all relay teams, row 99", with32(all, 16 + 184 * 6 + 12, 99), false},
        {"all relay teams, z infinite", withf(all, 16 + 184 * 3 + 24, INFINITY), false},
        {"all relay teams from a client", [&] { auto m = all; set_sender(m, 2); return m; }(), false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const seen before = now();
        const int refused = net_refused;
        rec_info_relevos(r.message.data(), r.message.size());
        if (r.accepted) {
            EXPECT_EQ(net_refused, refused);
            EXPECT_FALSE(now() == before);
        } else {
            EXPECT_EQ(net_refused, refused + 1);
            EXPECT_TRUE(now() == before);
        }
        // back to the start for the next row
        for (int t = 0; t < 8; ++t) {
            relevos.relay_leg[t] = 0;
            relevos_point_slot(t, 0);
            relevos_give_baton(t, 0);
        }
        net_init_relay_queues();
    }
}

// Another machine's exchange: the baton goes to the new runner's hand, held
// once, and the team's current leg follows; a repeated or late message
// moves nothing.
TEST_F(RelayNet, ABatonMovesOnlyForward) {
    begin(17, 2, 1);
    const std::vector<uint8_t> first = baton(0, 0, 1), second = baton(0, 0, 2);
    rec_info_relevos(first.data(), first.size());
    EXPECT_EQ(relevos.relay_leg[0], 1);
    EXPECT_EQ(race_state.runner_body[0], relevos.relay_body[1][0]);
    EXPECT_TRUE(held_once_by(0, 1));
    rec_info_relevos(first.data(), first.size());  // repeated
    EXPECT_EQ(relevos.relay_leg[0], 1);
    EXPECT_TRUE(held_once_by(0, 1));
    rec_info_relevos(second.data(), second.size());
    rec_info_relevos(first.data(), first.size());  // late
    EXPECT_EQ(relevos.relay_leg[0], 2);
    EXPECT_TRUE(held_once_by(0, 2));
    // a computer team's exchange on the host and its copy on the client agree
    const std::vector<uint8_t> cpu = baton(0, 5, 1);
    rec_info_relevos(cpu.data(), cpu.size());
    EXPECT_EQ(relevos.relay_leg[5], 1);
    EXPECT_TRUE(held_once_by(5, 1));
    EXPECT_EQ(net_refused, 0);
}

// On the host: a client's arrival is kept for the booking, and the relay's
// rules book it as the relay's own, with minutes (the whole booking runs in
// the loopback relay of race_net_test.cpp).
TEST_F(RelayNet, AReceivedArrivalIsBookedWithMinutes) {
    begin(17, 2, 0);
    std::vector<uint8_t> m;
    net_encode_arrival(m, {1, 1, 2, 34, 56});
    set_sender(m, 1);
    rec_info_relevos(m.data(), m.size());
    EXPECT_EQ(net_arrivals_in_count, 1);
    ASSERT_NE(g_race_module->arrival_rules_of, nullptr);
    arrival_rules rules;
    g_race_module->arrival_rules_of(1, &rules);
    EXPECT_TRUE(rules.time_with_minutes);
    EXPECT_EQ(rules.winner_row, RR_WINNER);
    EXPECT_EQ(rules.others_row, RR_OTHERS);
    EXPECT_FALSE(rules.record_possible) << "no record on the network";
    race_minutes = 1;
    race_seconds = 2;
    race_hundredths = 34;
    ASSERT_EQ(race_take_arrival(1, rules), 1);
    EXPECT_STREQ(race_state.arrival_time_text[0], "01.02.34");
    race_minutes = 0;
    race_seconds = 41;
    race_hundredths = 7;
    ASSERT_EQ(race_take_arrival(2, rules), 2);
    EXPECT_STREQ(race_state.arrival_time_text[1], "00.41.07");
    race_minutes = race_seconds = race_hundredths = 0;
}

// A 4x400 client: its own leg-1 runner shows 12 s after the gun;
// the other teams stand in their clips and move by their queues only.
TEST_F(RelayNet, AClientTimesItsOwnWaitingRunnerAndMovesTheOthersByQueue) {
    begin(18, 2, 1);
    relevos.race.race_phase = PH_SET;
    for (int s = 0; s < n_play; ++s) relevos.race.runner_state[s] = RS_SET;  // not yet off
    g_frame_delta = 0;
    g_race_module->update_race();  // the row's update: the client's on the network
    EXPECT_EQ(relevos.next_runner_armed[1], 0);
    relevos.race.race_phase = PH_RUNNING;  // the gun's code 13, taken by the loop
    g_race_module->update_race();  // the row's update: the client's on the network
    ASSERT_EQ(relevos.next_runner_armed[1], 1) << "armed at the gun";
    EXPECT_EQ(relevos.next_runner_armed[0], 0) << "the host times its own team";
    g_frame_delta = 12010;
    g_race_module->update_race();  // the row's update: the client's on the network
    EXPECT_EQ(relevos.relay_visible[1][1], 1) << "this machine's leg-1 runner in view";
    g_frame_delta = 0;
    // the host's team: a queued sample moves its runner; its clip stands
    const std::vector<uint8_t> all = all_teams_message(0);
    complex2* host_runner = relevos.relay_body[0][0];
    host_runner->set_speed(1.0f);
    rec_info_relevos(all.data(), all.size());
    ASSERT_GT(net_relay_queue_length(0, 0), 0);
    for (int k = 0; k < 4; ++k) g_race_module->update_race();  // the row's update: the client's on the network
    EXPECT_EQ(host_runner->speed, 0.0f);
    EXPECT_NEAR(host_runner->x, -5000.0f, 200.0f) << "moved towards the host's sample";
    EXPECT_EQ(net_refused, 0);
}

}  // namespace
