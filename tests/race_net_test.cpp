// The network races: the module receivers against hostile messages, the
// end of a race when a peer leaves or goes silent, and two whole races over
// a loopback session whose other machine is scripted: a 100 m and a 4x100 m
// on the host, and a 110 m hurdles and a 4x400 m on a client whose host
// leaves mid-race.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/net/network.h"
#include "engine/scene/complex2.h"
#include "engine/scene/path.h"
#include "events/common/hud.h"
#include "events/common/net_events.h"
#include "events/common/replay_file.h"
#include "events/common/venue.h"
#include "events/races/fondo.h"
#include "events/races/hurdles.h"
#include "events/races/race_net.h"
#include "events/races/race_state.h"
#include "events/races/relays.h"
#include "events/races/sprint.h"
#include "events/races/swimming.h"
#include "platform/input_scancodes.h"
#include "platform/net_session.h"
#include "race_fixture.h"
#include "tools/kit/athlete.h"
#include "tools/kit/o3d_writer.h"

namespace {

using race_test::g_returned;
using race_test::launch_event;
using race_test::RaceFixture;

// The other machine of a loopback session: what this machine sends is kept,
// and `react` answers at once into the inbox, so a barrier or a wait meets
// its peer within the same frame.
class PeerTransport final : public plat::NetTransport {
public:
    std::vector<std::vector<uint8_t>> sent;
    std::deque<plat::NetMessage> inbox;
    std::vector<plat::NetSessionInfo> sessions;
    uint32_t player_id = 1;
    bool in_session = false;
    std::function<void(const std::vector<uint8_t>&)> react;

    bool start_tcpip(std::string&) override { return true; }
    bool start_ipx(std::string&) override { return false; }
    bool enum_sessions(const std::string&, const plat::NetGuid&, uint32_t, int, std::vector<plat::NetSessionInfo>& out,
                       std::string&) override {
        out = sessions;
        return true;
    }
    bool create_session(const plat::NetGuid&, const char*, int32_t, int32_t, std::string&) override {
        return in_session = true;
    }
    bool join_session(const plat::NetGuid&, const plat::NetGuid&, std::string&) override { return in_session = true; }
    bool close_session(std::string&) override {
        in_session = false;
        return true;
    }
    bool create_player(const char*, int32_t, uint32_t& id, std::string&) override {
        id = player_id;
        return in_session;
    }
    bool send(uint32_t, uint32_t, bool, const void* data, size_t size, std::string&) override {
        const auto* p = static_cast<const uint8_t*>(data);
        sent.emplace_back(p, p + size);
        if (react) react(sent.back());
        return in_session;
    }
    plat::NetReceive receive(plat::NetMessage& out) override {
        if (inbox.empty()) return plat::NetReceive::empty;
        out = std::move(inbox.front());
        inbox.pop_front();
        return plat::NetReceive::message;
    }
    uint16_t port() const override { return 0; }

    void data(uint32_t from, std::vector<uint8_t> bytes) {
        plat::NetMessage m;
        m.from = from;
        m.to = 0;
        m.guaranteed = true;
        m.data = std::move(bytes);
        inbox.push_back(std::move(m));
    }
    void system(plat::NetSystem kind, uint32_t player = 0) {
        plat::NetMessage m;
        m.system = kind;
        m.player = player;
        std::strncpy(m.name, "P", sizeof m.name - 1);
        inbox.push_back(std::move(m));
    }
};

int16_t type_of(const std::vector<uint8_t>& m) { return static_cast<int16_t>(m[0] | m[1] << 8); }
void set_slot(std::vector<uint8_t>& m, int16_t s) { std::memcpy(&m[2], &s, 2); }
int32_t i32(const std::vector<uint8_t>& m, size_t at) {
    int32_t v;
    std::memcpy(&v, &m[at], 4);
    return v;
}
std::vector<uint8_t> sig_msg(int type, int16_t slot) {
    std::vector<uint8_t> m;
    net_encode_signal(m, type);
    set_slot(m, slot);
    return m;
}
std::vector<uint8_t> event_code(int code, int16_t slot) {
    std::vector<uint8_t> m;
    net_encode_event(m, code);
    set_slot(m, slot);
    return m;
}

class RaceNet : public RaceFixture {
protected:
    void SetUp() override {
        RaceFixture::SetUp();
        kept_limit = net_wait_limit_ms;
        net_reset_state();
        juego_abortado = 0;
        g_quit = 0;  // a closing program would end every wait
    }
    void TearDown() override {
        if (net) g_network = kept_network;  // the engine's own, which it frees
        net.reset();
        net_reset_state();
        juego_abortado = event_aborted = 0;
        network_game = 0;
        TotPlayers = 0;
        pla_one = 0;
        pla_two = 1;
        race_net_silence_ms = 0;
        net_wait_limit_ms = kept_limit;
        RaceFixture::TearDown();
    }

    // This machine hosts (id 1) with one client (id 11, slot 1).
    void host_session() {
        auto t = std::make_unique<PeerTransport>();
        peer = t.get();
        kept_network = g_network;
        net = std::make_unique<network>(std::move(t));
        g_network = net.get();
        ASSERT_EQ(net->connect_tcpip(nullptr), 1);
        ASSERT_EQ(net->create_session("velmora", 8, 0), 1);
        peer->player_id = 1;
        char name[] = "host";
        ASSERT_EQ(net->create_player(name), 1);
        peer->system(plat::NetSystem::player_created, 11);
        net->receive();
        ASSERT_EQ(TotPlayers, 2);
        peer->sent.clear();
    }
    // This machine is the client (id 11, slot 1) of a host (id 1).
    void client_session() {
        auto t = std::make_unique<PeerTransport>();
        peer = t.get();
        kept_network = g_network;
        net = std::make_unique<network>(std::move(t));
        g_network = net.get();
        ASSERT_EQ(net->connect_tcpip("127.0.0.1"), 1);
        peer->sessions = {plat::NetSessionInfo{}};
        ASSERT_EQ(net->enum_sessions(), 1);
        ASSERT_EQ(net->join_session(0), 1);
        peer->player_id = 11;
        for (uint32_t id : {1u, 11u}) {
            std::vector<uint8_t> m(kJoinedSize, 0);
            m[0] = uint8_t(NET_JOINED);
            m[1] = uint8_t(NET_JOINED >> 8);
            std::memcpy(&m[4], &id, 4);
            std::strcpy(reinterpret_cast<char*>(&m[8]), "P");
            peer->data(1, m);
        }
        char name[] = "client";
        ASSERT_EQ(net->create_player(name), 1);
        ASSERT_EQ(net->my_slot, 1);
        peer->sent.clear();
    }
    // Two humans, this machine on `me`, as the lobby leaves them.
    static void humans(int me) {
        num_hum = 2;
        pla_one = me;
        for (int i = 0; i < 8; ++i) net_humans[i] = i < 2 ? 1 : 0;
    }
    std::vector<int> codes_sent() const {
        std::vector<int> c;
        for (const auto& m : peer->sent)
            if (type_of(m) == MSG_EVENT) c.push_back(i32(m, 8));
        return c;
    }
    int sent_of(int type) const {
        int n = 0;
        for (const auto& m : peer->sent) n += type_of(m) == type;
        return n;
    }

    // The host as the other machine: its set-up of three runners in venue 1
    // and its ACK, already in, and its answers to this client's start steps
    // (51..53 answered by 3, 4, 6; `set_frame` = the frame of the last).
    void scripted_host_start(const int& frame, int& set_frame) {
        net_race_setup s;
        s.count = 3;
        s.venue = 1;
        for (int i = 0; i < 8; ++i) {
            std::vector<uint8_t> b;
            write_athlete_record(b, MiVPartida.e[i].p[0]);
            std::memcpy(s.athletes[i], b.data(), kAthleteBytes);
        }
        std::vector<uint8_t> setup;
        net_encode_race_setup(setup, s);
        set_slot(setup, 0);
        peer->data(1, setup);
        peer->data(1, sig_msg(MSG_ACK, 0));
        PeerTransport* p = peer;
        peer->react = [p, &frame, &set_frame](const std::vector<uint8_t>& m) {
            if (type_of(m) == MSG_ARRIVED) p->data(1, sig_msg(MSG_ARRIVED, 0));
            if (type_of(m) != MSG_EVENT) return;
            const int code = i32(m, 8);
            if (code == 51) p->data(1, event_code(3, 0));
            if (code == 52) p->data(1, event_code(4, 0));
            if (code == 53 && set_frame < 0) {
                p->data(1, event_code(6, 0));
                set_frame = frame;
            }
        };
    }

    PeerTransport* peer = nullptr;
    std::unique_ptr<network> net;
    network* kept_network = nullptr;
    uint32_t kept_limit = 0;
};

// ---------------------------------------------------------------- receivers

TEST_F(RaceNet, AHostileHurdleHitChangesNothingButALogLine) {
    n_play = 8;
    current_event = 3;
    humans(0);  // the host; the client plays slot 1
    struct c {
        const char* name;
        int me, runner, hurdle, slot, size;  // size 0: the rule's
        bool knocks;
    } cases[] = {
        {"the client's own runner, on the host", 0, 1, 4, 1, 0, true},
        {"the host's own runner, on the client", 1, 0, 9, 0, 0, true},
        {"runner -1", 0, -1, 4, 1, 0, false},
        {"runner 8", 0, 8, 4, 1, 0, false},
        {"runner n_play", 0, 5, 4, 1, 0, false},
        {"another machine's runner", 0, 0, 4, 1, 0, false},
        {"a computer's, from the host", 1, 3, 4, 0, 0, false},
        {"hurdle -1", 0, 1, -1, 1, 0, false},
        {"hurdle 10", 0, 1, 10, 1, 0, false},
        {"one byte short", 0, 1, 4, 1, 15, false},
        {"from a slot nobody plays", 0, 3, 4, 3, 0, false},
    };
    for (const c& k : cases) {
        SCOPED_TRACE(k.name);
        humans(k.me);
        n_play = std::string(k.name) == "runner n_play" ? 5 : 8;
        std::memset(hurdle_down, 0, sizeof hurdle_down);
        std::vector<uint8_t> m;
        net_encode_hurdle_hit(m, k.runner, k.hurdle);
        if (k.size) m.resize(static_cast<size_t>(k.size));
        set_slot(m, static_cast<int16_t>(k.slot));
        const int refused = net_refused;
        rec_info_vallas(m.data(), m.size());
        int down = 0;
        for (auto& row : hurdle_down)
            for (int32_t d : row) down += d;
        EXPECT_EQ(down, k.knocks ? 1 : 0);
        EXPECT_EQ(net_refused - refused, k.knocks ? 0 : 1) << "one log line for a refusal";
        if (k.knocks) {
            EXPECT_EQ(hurdle_down[k.hurdle][vallas_column(k.runner)], 1);
        }
    }
    std::memset(hurdle_down, 0, sizeof hurdle_down);
    // the hurdles' receiver passes the races' types on: a position queues
    net_init_queues();
    std::vector<uint8_t> p;
    net_encode_position(p, {1, -1, 0, 10, 20, 0, 1, 1});
    set_slot(p, 1);
    rec_info_vallas(p.data(), p.size());
    EXPECT_EQ(net_queue_length(1), 1);
    net_free_queues();
}

TEST_F(RaceNet, AHostileLaneChangeChangesNothingButALogLine) {
    n_play = 8;
    num_hum = 3;
    for (int i = 0; i < 8; ++i) net_humans[i] = i < 3 ? 1 : 0;
    std::vector<kit::point3> pts;
    for (int k = 0; k < 20; ++k) pts.push_back({100.0f * k, 0, 0});
    const std::vector<uint8_t> bytes = kit::write_o3d(kit::make_path(pts));
    for (auto& lp : race_state.lane_path) lp = new path("lane", bytes.data(), bytes.size());
    struct c {
        const char* name;
        int me, slot, runner, lane, key, size;
        bool changes;
        int want_key;
    } cases[] = {
        {"a computer moved by the host", 1, 0, 5, 3, 7, 0, true, 7},
        {"a human moved by his machine", 0, 2, 2, 4, 3, 0, true, 3},
        {"a key past the path is brought onto it", 1, 0, 5, 3, 500, 0, true, 19},
        {"a negative key is brought onto it", 1, 0, 5, 3, -4, 0, true, 0},
        {"runner -1", 1, 0, -1, 3, 7, 0, false, 0},
        {"runner 8", 1, 0, 8, 3, 7, 0, false, 0},
        {"this machine's own runner", 1, 0, 1, 3, 7, 0, false, 0},
        {"another human's runner from the host", 1, 0, 2, 3, 7, 0, false, 0},
        {"a computer moved by a client", 0, 2, 5, 3, 7, 0, false, 0},
        {"lane 0", 1, 0, 5, 0, 7, 0, false, 0},
        {"lane 9", 1, 0, 5, 9, 7, 0, false, 0},
        {"one byte short", 1, 0, 5, 3, 7, 19, false, 0},
    };
    for (const c& k : cases) {
        SCOPED_TRACE(k.name);
        pla_one = k.me;
        for (int i = 0; i < 8; ++i) {
            runner_lane[i] = i + 1;
            path_point[i] = 11;
        }
        std::vector<uint8_t> m;
        net_encode_lane_change(m, k.runner, k.lane, k.key);
        if (k.size) m.resize(static_cast<size_t>(k.size));
        set_slot(m, static_cast<int16_t>(k.slot));
        const int refused = net_refused;
        rec_info_fondo(m.data(), m.size());
        int changed = 0;
        for (int i = 0; i < 8; ++i) changed += runner_lane[i] != i + 1 || path_point[i] != 11;
        EXPECT_EQ(changed, k.changes ? 1 : 0);
        EXPECT_EQ(net_refused - refused, k.changes ? 0 : 1);
        if (k.changes) {
            EXPECT_EQ(runner_lane[k.runner], k.lane);
            EXPECT_EQ(path_point[k.runner], k.want_key);
        }
    }
    for (auto& lp : race_state.lane_path) {
        delete lp;
        lp = nullptr;
    }
    for (int i = 0; i < 8; ++i) runner_lane[i] = path_point[i] = 0;
}

TEST_F(RaceNet, ADepartedOrSilentPeerEndsTheRace) {
    host_session();
    network_game = 1;
    net_select_event_receiver(0);
    ASSERT_EQ(num_hum, 2);
    race_net_bind_runners();  // everybody heard from now
    EXPECT_FALSE(race_net_lost());
    EXPECT_EQ(juego_abortado, 0);
    // silence: nothing from the client for longer than the limit
    race_net_silence_ms = 40;
    plat::net_sleep_ms(60);
    EXPECT_TRUE(race_net_lost());
    EXPECT_EQ(juego_abortado, 1);
    // a message brings it back; then the client leaves
    juego_abortado = 0;
    peer->data(11, sig_msg(MSG_RACE_OVER, -1));
    net->receive();
    EXPECT_FALSE(race_net_lost());
    peer->system(plat::NetSystem::player_destroyed, 11);
    net->receive();
    EXPECT_TRUE(race_net_lost());
    EXPECT_EQ(juego_abortado, 1);
    // and a barrier with nobody left ends at once
    net_wait_limit_ms = 60000;
    const uint32_t began = plat::net_clock_ms();
    race_net_barrier();
    EXPECT_LT(plat::net_clock_ms() - began, 1000u);
}

TEST_F(RaceNet, TheHostBooksAClientsArrivalAtItsTimeWithTheModulesTexts) {
    host_session();
    network_game = 1;
    net_select_event_receiver(13);
    n_play = 3;
    const race_state_t kept = race_state;
    race_state.step_count = 0;
    for (int i = 0; i < 8; ++i) race_state.runner_arrived[i] = 0;
    race_minutes = 9;
    race_seconds = race_hundredths = race_rest = 1;
    std::vector<uint8_t> a;
    net_encode_arrival(a, {1, 3, 50, 12, 7});
    set_slot(a, -1);
    peer->data(11, a);
    peer->data(11, a);  // a repeat is refused
    net->receive();
    // a distance race's rules: minutes in the time, the lane he ran in
    race_net_arrivals([](int, arrival_rules* r) {
        r->time_with_minutes = true;
        r->lane = 5;
        r->winner_row = 12;
        r->record_possible = true;  // never on the network
    });
    race_net_arrivals(nullptr);  // booked once
    EXPECT_EQ(race_state.step_count, 1);
    EXPECT_STREQ(race_state.arrival_time_text[0], "03.50.12");
    EXPECT_EQ(MiVPartida.e[1].place, 1);
    EXPECT_EQ(MiVPartida.e[1].lane, 5);
    EXPECT_FLOAT_EQ(MiVPartida.e[1].results[0], race_result_value(3, 50, 12, 7));
    EXPECT_EQ(race_state.runner_finish_anim[1], 12);
    EXPECT_EQ(race_state.record_set, 0);
    EXPECT_EQ(race_minutes, 9) << "the host's clock runs on";
    EXPECT_EQ(net_refused, 1);
    race_state = kept;
    race_minutes = race_seconds = race_hundredths = race_rest = 0;
}

TEST_F(RaceNet, ASpeedStepLeavesTheRemoteRunnersAsTheirQueuesHaveThem) {
    host_session();
    network_game = 1;
    net_select_event_receiver(0);
    n_play = 3;
    const auto bytes = kit::write_o3d(athlete::model(0));
    std::vector<std::unique_ptr<complex2>> bodies;
    for (int i = 0; i < 3; ++i) {
        bodies.push_back(std::make_unique<complex2>("alta.o3d", bytes, 2));
        race_state.runner_body[i] = bodies.back().get();
        bodies.back()->set_scale(2, 1, 2);
        runner_speed[i] = 0.3f;
    }
    race_net_update_speeds([] {
        for (int i = 0; i < 3; ++i) {
            race_state.runner_body[i]->set_scale(9, 1, 9);
            runner_speed[i] = 1.0f;
        }
    });
    EXPECT_FLOAT_EQ(race_state.runner_body[0]->scale_x, 9) << "the host's own runner";
    EXPECT_FLOAT_EQ(race_state.runner_body[2]->scale_x, 9) << "the computer the host runs";
    EXPECT_FLOAT_EQ(race_state.runner_body[1]->scale_x, 2) << "the client's runner";
    EXPECT_FLOAT_EQ(runner_speed[1], 0.3f);
    EXPECT_FLOAT_EQ(runner_speed[2], 1.0f);
    for (int i = 0; i < 3; ++i) {
        race_state.runner_body[i] = nullptr;
        runner_speed[i] = 0;
    }
}

TEST_F(RaceNet, ARemoteSwimmerIsInTheWaterUnlessOnTheDeck) {
    client_session();
    network_game = 1;
    net_select_event_receiver(19);
    ASSERT_EQ(pla_one, 1);
    n_play = 1;  // only the host's swimmer, remote here
    const auto bytes = kit::write_o3d(athlete::model(0));
    complex2 body("alta.o3d", bytes, 2);
    race_state.runner_body[0] = &body;
    net_init_queues();
    net_bind_runner(0, &body, nullptr);
    for (int row : {SR_STROKE, SR_DECK}) {
        SCOPED_TRACE(row);
        body.current_anim = row;
        body.y = 90.0f;
        natacion_UpdateRace();
        EXPECT_FLOAT_EQ(body.y, row == SR_DECK ? 90.0f : 0.0f);
        EXPECT_FLOAT_EQ(body.speed, 0.0f) << "held: its pose comes from the queue";
    }
    race_state.runner_body[0] = nullptr;
    net_free_queues();
}

// ---------------------------------------------------------------- whole races

// A 100 m on the host: the client (slot 1) is scripted. It reports each start
// step as soon as the host's code asks for it, runs by its position samples
// and sends its arrival; the host runs everybody else.
TEST_F(RaceNet, ASprintOnTheHostWithAScriptedClient) {
    host_session();
    Arcade_Genera_Partida();
    participants = 3;  // the two humans and one computer the host runs
    event_mode = 1;
    current_event = 0;
    game_mode = 0;
    iControl = 1;
    network_game = 1;
    int gun_frame = -1, frame = 0;
    float client_x = -1e9f;
    peer->react = [&](const std::vector<uint8_t>& m) {
        switch (type_of(m)) {
        case MSG_ARRIVED: peer->data(11, sig_msg(MSG_ARRIVED, -1)); break;
        case MSG_RACE_OVER: peer->data(11, sig_msg(MSG_RACE_OVER, -1)); break;
        case MSG_EVENT: {
            const int code = i32(m, 8);
            // the client closes as soon as the host does: the race is over
            if (code == 12) peer->data(11, sig_msg(MSG_RACE_OVER, -1));
            if (code == 2) peer->data(11, event_code(51, 0));
            if (code == 3) peer->data(11, event_code(52, 0));
            if (code == 4) peer->data(11, event_code(53, 0));
            if (code == 13) gun_frame = frame;
            break;
        }
        default: break;
        }
    };
    bool early_press = false, false_start = false, remote_moved = false;
    float remote_first = 0;
    const int kBudget = 2600;
    g_returned = false;
    bool in_race = false;
    const int frames = run(launch_event, kBudget, [&](int n) {
        frame = n;
        if (g_screen_loop != Loopvelocidad_server) return;
        in_race = true;
        const int phase = velocidad.race_phase;
        if (phase == PH_PRESENTATION && n % 10 == 5) tap(cfg_keys_one[4]);
        // an early press: on the network it only costs the speed
        if (!early_press && phase == PH_SET && velocidad.runner_state[0] == RS_SET) {
            tap(cfg_keys_one[2]);
            early_press = true;
        }
        false_start |= velocidad.runner_state[0] == RS_FALSE_START || g_foul;
        if (phase == PH_RUNNING && n % 2 == 0) tap(cfg_keys_one[2 + (n / 2) % 2]);
        // the client's runner: a sample every third frame, down the lane
        if (n % 3 == 0 && race_state.runner_body[1]) {
            const complex2* b = race_state.runner_body[1];
            if (client_x < -1e8f) client_x = b->x;
            if (gun_frame >= 0) client_x += 30.0f;
            std::vector<uint8_t> p;
            net_encode_position(p, {1, 2, 0, client_x, b->z, b->angle_y, 1, 1});
            set_slot(p, -1);
            peer->data(11, p);
            if (gun_frame >= 0 && remote_first == 0) remote_first = b->x;
            if (gun_frame >= 0 && b->x > remote_first + 300.0f) remote_moved = true;
        }
        if (gun_frame >= 0 && n == gun_frame + 330) {
            std::vector<uint8_t> a;
            net_encode_arrival(a, {1, 0, 11, 22, 33});
            set_slot(a, -1);
            peer->data(11, a);
        }
    }, [&] { return g_returned || (in_race && g_screen_loop != Loopvelocidad_server); });
    EXPECT_LT(frames, kBudget) << "the race never returned";
    EXPECT_EQ(event_aborted, 0);
    EXPECT_EQ(juego_abortado, 0);
    EXPECT_TRUE(early_press);
    EXPECT_FALSE(false_start) << "no false start on the network";
    EXPECT_TRUE(remote_moved) << "the client's runner moves by its samples";
    // the host's codes, in their order
    std::vector<int> want = {2, 3, 4, 6, 13, 11, 12};
    std::vector<int> got;
    for (int c : codes_sent())
        if (c != 50) got.push_back(c);
    EXPECT_EQ(got, want);
    EXPECT_GE(sent_of(MSG_ALL_POSITIONS), frames / 3 - 40) << "positions every third frame";
    EXPECT_EQ(sent_of(MSG_RACE_SETUP), 1);
    EXPECT_EQ(sent_of(MSG_RACE_RESULTS), 1);
    // everybody placed once; the client at the time it ran
    std::set<int> places;
    for (int i = 0; i < n_play; ++i) places.insert(MiVPartida.e[i].place);
    EXPECT_EQ(places, (std::set<int>{1, 2, 3}));
    EXPECT_NEAR(MiVPartida.e[1].results[0], 11223.3f, 0.5f);
    for (const auto& m : peer->sent)
        if (type_of(m) == MSG_RACE_RESULTS) {
            EXPECT_EQ(i32(m, 40 + 4), 11);  // seconds of slot 1
            EXPECT_EQ(i32(m, 72 + 4), 22);
            EXPECT_EQ(i32(m, 104 + 4), 33);
        }
}

// A 110 m hurdles on a client: the scripted host sends the set-up, answers
// the start steps, fires the gun, moves the others and knocks down one of its
// runner's hurdles; the client never jumps, and sends its own knock-down. Then the host's session ends
// mid-race and the client leaves within a few frames, booking nothing.
TEST_F(RaceNet, AHurdlesRaceOnAClientWhoseHostLeaves) {
    client_session();
    Arcade_Genera_Partida();
    event_mode = 1;
    current_event = 3;
    team_sex = 0;
    game_mode = 0;
    iControl = 1;
    network_game = 1;
    // the host's race, ahead of the Init: the lobby's receiver keeps an early
    // set-up and ACK
    net_select_menu_receiver();
    int frame = 0, set_frame = -1, gun_frame = -1, left_frame = -1;
    scripted_host_start(frame, set_frame);
    float host_x0 = 0, host_x = 0;
    bool host_hit_seen = false;
    const float best_before = MiVPartida.best_marks[3];
    const int kBudget = 1500;
    g_returned = false;
    bool in_race = false;
    const int frames = run(launch_event, kBudget, [&](int n) {
        frame = n;
        if (g_screen_loop != Loopvallas_client) return;
        in_race = true;
        const int phase = vallas.race_phase;
        if (phase == PH_PRESENTATION && n % 10 == 5) tap(cfg_keys_one[4]);
        if (set_frame >= 0 && gun_frame < 0 && n >= set_frame + 20) {
            peer->data(1, event_code(13, 0));
            gun_frame = n;
        }
        if (phase == PH_RUNNING && n % 2 == 0) tap(cfg_keys_one[2 + (n / 2) % 2]);
        // the host's runners: every third frame, slot 0 down its lane
        if (n % 3 == 0 && race_state.runner_body[0]) {
            net_pose poses[8];
            bool filled[8] = {};
            for (int i = 0; i < 8; ++i) {
                const complex2* b = race_state.runner_body[i];
                if (i == 1 || !b) continue;
                poses[i] = {i, -1, 0, b->x + (i == 0 && gun_frame >= 0 ? 25.0f : 0.0f), b->z, b->angle_y, 1, 1};
                filled[i] = true;
            }
            if (host_x0 == 0) host_x0 = race_state.runner_body[0]->x;
            host_x = race_state.runner_body[0]->x;
            std::vector<uint8_t> p;
            net_encode_all_positions(p, poses, filled);
            set_slot(p, 0);
            peer->data(1, p);
        }
        if (gun_frame >= 0 && n == gun_frame + 60) {
            std::vector<uint8_t> h;
            net_encode_hurdle_hit(h, 0, 2);  // the host's runner knocks down its third
            set_slot(h, 0);
            peer->data(1, h);
            net_encode_hurdle_hit(h, 1, 5);  // a claim on this machine's runner: refused
            set_slot(h, 0);
            peer->data(1, h);
        }
        if (gun_frame >= 0 && n > gun_frame + 60) host_hit_seen |= hurdle_down[2][vallas_column(0)] == 1;
        // the host goes once this runner has knocked down one of its own
        int own_hits = 0;
        for (const auto& m : peer->sent) own_hits += type_of(m) == MSG_HURDLE_HIT;
        if (left_frame < 0 && own_hits >= 1 && n > gun_frame + 70) {
            peer->system(plat::NetSystem::session_lost);
            left_frame = n;
        }
    }, [&] { return g_returned || (in_race && g_screen_loop != Loopvallas_client); });
    EXPECT_LT(frames, kBudget) << "the race never returned";
    ASSERT_GE(left_frame, 0) << "the client never knocked down a hurdle";
    EXPECT_LE(frames - left_frame, 5) << "the client leaves at once when its host is gone";
    EXPECT_EQ(n_play, 3) << "the host's count";
    EXPECT_EQ(g_estadio, 1) << "the host's venue";
    EXPECT_TRUE(host_hit_seen) << "the host's knock-down shows here";
    EXPECT_GT(host_x, host_x0 + 200.0f) << "the host's runner moves by its samples";
    // every hit this machine sent is its own runner's
    for (const auto& m : peer->sent) {
        if (type_of(m) == MSG_HURDLE_HIT) {
            EXPECT_EQ(i32(m, 8), 1);
        }
        if (type_of(m) == MSG_EVENT) {
            EXPECT_TRUE(i32(m, 8) == 2 || (i32(m, 8) >= 51 && i32(m, 8) <= 53));
        }
    }
    EXPECT_GE(sent_of(MSG_POSITION), 100) << "its own runner's pose every third frame";
    EXPECT_EQ(event_aborted, 1);
    EXPECT_EQ(juego_abortado, 1);
    EXPECT_EQ(MiVPartida.best_marks[3], best_before) << "nothing booked";
}

// A 4x100 on the host: the client (team 1) is scripted. It reports the start
// steps, sends its team's four legs every third frame, hands over (twice the
// same MSG_BATON, once late) and sends its arrival; the host runs its own team
// and the computer team, with the exchange key held throughout.
TEST_F(RaceNet, ARelayOnTheHostWithAScriptedClient) {
    host_session();
    Arcade_Genera_Partida();
    participants = 3;  // the two humans and one computer team the host runs
    event_mode = 1;
    current_event = 17;
    game_mode = 0;
    iControl = 1;
    network_game = 1;
    event_test::shots_only_3d = true;
    int gun_frame = -1, frame = 0;
    peer->react = [&](const std::vector<uint8_t>& m) {
        switch (type_of(m)) {
        case MSG_ARRIVED: peer->data(11, sig_msg(MSG_ARRIVED, -1)); break;
        case MSG_RACE_OVER: peer->data(11, sig_msg(MSG_RACE_OVER, -1)); break;
        case MSG_EVENT: {
            const int code = i32(m, 8);
            if (code == 2) peer->data(11, event_code(51, 0));
            if (code == 3) peer->data(11, event_code(52, 0));
            if (code == 4) peer->data(11, event_code(53, 0));
            if (code == 13) gun_frame = frame;
            break;
        }
        default: break;
        }
    };
    auto baton_from_client = [&](int leg) {
        std::vector<uint8_t> b;
        net_encode_baton(b, 1, leg);
        set_slot(b, -1);
        peer->data(11, b);
    };
    int client_leg = 0;
    float client_x = 0, remote_first = 0;
    bool remote_moved = false, leg_followed = false, held_once = true, exchange_held = false;
    const int kBudget = 4200;
    g_returned = false;
    bool in_race = false;
    const int frames = run(launch_event, kBudget, [&](int n) {
        frame = n;
        if (g_screen_loop != Looprelevos_server) return;
        in_race = true;
        const int phase = relevos.race.race_phase;
        if (phase == PH_PRESENTATION && n % 10 == 5) tap(cfg_keys_one[4]);
        if (phase == PH_RUNNING && n % 2 == 0) tap(cfg_keys_one[2 + (n / 2) % 2]);
        if (gun_frame >= 0 && !exchange_held) {
            race_test::key_event(cfg_keys_one[4], true);  // held to the end: no start press
            exchange_held = true;
        }
        // the client's team: its current leg down the lane, every third frame
        if (n % 3 == 0 && relevos.relay_body[0][1]) {
            net_pose legs[4];
            for (int l = 0; l < 4; ++l) {
                const complex2* b = relevos.relay_body[l][1];
                legs[l] = {1, l == client_leg ? RR_RUN : RR_TAKE_OVER, 0, b->x, b->z, b->angle_y, 1, 1};
            }
            if (gun_frame >= 0) {
                if (client_x == 0) client_x = remote_first = legs[client_leg].x;
                client_x += 30.0f;
                legs[client_leg].x = client_x;
            }
            std::vector<uint8_t> p;
            net_encode_relay_team(p, legs);
            set_slot(p, -1);
            peer->data(11, p);
            const complex2* cur = relevos.relay_body[client_leg][1];
            if (gun_frame >= 0 && cur->x > remote_first + 300.0f) remote_moved = true;
        }
        if (gun_frame < 0) return;
        const int t = n - gun_frame;
        if (t == 300) {
            baton_from_client(1);
            baton_from_client(1);  // repeated
            client_leg = 1;
            client_x = 0;
        }
        if (t == 310) {
            baton_from_client(0);  // late
            leg_followed = relevos.relay_leg[1] == 1 && race_state.runner_body[1] == relevos.relay_body[1][1];
            for (int l = 0; l < 4; ++l)
                held_once &= relevos.relay_body[l][1]->attached_count(relevos.relay_baton[1]) == (l == 1 ? 1 : 0);
        }
        if (t == 600) {
            std::vector<uint8_t> a;
            net_encode_arrival(a, {1, 1, 2, 34, 56});
            set_slot(a, -1);
            peer->data(11, a);
        }
    }, [&] { return g_returned || (in_race && g_screen_loop != Looprelevos_server); });
    race_test::key_event(cfg_keys_one[4], false);
    EXPECT_LT(frames, kBudget) << "the race never returned";
    EXPECT_EQ(event_aborted, 0);
    EXPECT_EQ(juego_abortado, 0);
    EXPECT_TRUE(remote_moved) << "the client's team moves by its samples";
    EXPECT_TRUE(leg_followed) << "the client's MSG_BATON moves its current leg";
    EXPECT_TRUE(held_once) << "the baton in one hand, whatever came twice or late";
    // the host's codes, in their order: no code 12 in the relays
    std::vector<int> want = {2, 3, 4, 6, 13, 11};
    std::vector<int> got;
    for (int c : codes_sent())
        if (c != 50) got.push_back(c);
    EXPECT_EQ(got, want);
    EXPECT_GE(sent_of(MSG_ALL_RELAY_TEAMS), frames / 3 - 60) << "the teams every third frame";
    EXPECT_EQ(sent_of(MSG_ALL_POSITIONS), 0) << "the relays send four legs a team, not one runner";
    // three exchanges of each team the host runs, every one its own
    int batons[8] = {};
    for (const auto& m : peer->sent)
        if (type_of(m) == MSG_BATON) ++batons[i32(m, 8)];
    EXPECT_EQ(batons[0], 3);
    EXPECT_EQ(batons[2], 3);
    EXPECT_EQ(batons[1], 0) << "the client's team is not the host's to hand over";
    EXPECT_EQ(sent_of(MSG_RACE_RESULTS), 1);
    // everybody placed once; the client at the time it ran, written with minutes
    std::set<int> places;
    for (int i = 0; i < n_play; ++i) places.insert(MiVPartida.e[i].place);
    EXPECT_EQ(places, (std::set<int>{1, 2, 3}));
    EXPECT_NEAR(MiVPartida.e[1].results[0], 62345.6f, 0.5f);
    const int client_place = MiVPartida.e[1].place;
    ASSERT_GE(client_place, 1);
    EXPECT_STREQ(race_state.arrival_time_text[client_place - 1], "01.02.34");
}

// A 4x400 on a client: the scripted host sends the set-up, answers the start
// steps, fires the gun, moves its team by MSG_ALL_RELAY_TEAMS and hands over
// (MSG_BATON, twice). This machine's own leg-1 runner steps into view 12 s
// after the gun; then the host's session ends and the client leaves.
TEST_F(RaceNet, ALongRelayOnAClientWhoseHostLeaves) {
    client_session();
    Arcade_Genera_Partida();
    event_mode = 1;
    current_event = 18;
    team_sex = 0;
    game_mode = 0;
    iControl = 1;
    network_game = 1;
    event_test::shots_only_3d = true;
    net_select_menu_receiver();
    int frame = 0, set_frame = -1, gun_frame = -1, left_frame = -1;
    scripted_host_start(frame, set_frame);
    float host_x0 = 0, host_x = 0, shown_at = -1;
    bool handed = false, held_once = true;
    const int kBudget = 1500;
    bool in_race = false;
    const int frames = run(launch_event, kBudget, [&](int n) {
        frame = n;
        if (g_screen_loop != Looprelevos_client) return;
        in_race = true;
        const int phase = relevos.race.race_phase;
        if (phase == PH_PRESENTATION && n % 10 == 5) tap(cfg_keys_one[4]);
        if (set_frame >= 0 && gun_frame < 0 && n >= set_frame + 20) {
            peer->data(1, event_code(13, 0));
            gun_frame = n;
        }
        if (phase == PH_RUNNING && n % 2 == 0) tap(cfg_keys_one[2 + (n / 2) % 2]);
        // the host's teams 0 and 2, every third frame: team 0's runner down its lane
        if (n % 3 == 0 && relevos.relay_body[0][0]) {
            static net_pose legs[8][4];
            bool filled[8] = {};
            for (int t : {0, 2}) {
                filled[t] = true;
                const int cur = relevos.relay_leg[t];
                for (int l = 0; l < 4; ++l) {
                    const complex2* b = relevos.relay_body[l][t];
                    const float ahead = t == 0 && l == cur && gun_frame >= 0 ? 25.0f : 0.0f;
                    legs[t][l] = {t, l == cur ? RR_RUN : RR_TAKE_OVER, 0, b->x + ahead, b->z, b->angle_y, 1, b->visible};
                }
            }
            if (host_x0 == 0) host_x0 = relevos.relay_body[0][0]->x;
            host_x = relevos.relay_body[0][0]->x;
            std::vector<uint8_t> p;
            net_encode_all_relay_teams(p, legs, filled);
            set_slot(p, 0);
            peer->data(1, p);
        }
        if (gun_frame >= 0 && n == gun_frame + 200) {
            std::vector<uint8_t> b;
            net_encode_baton(b, 0, 1);
            set_slot(b, 0);
            peer->data(1, b);
            peer->data(1, b);  // repeated
        }
        if (gun_frame >= 0 && n == gun_frame + 210) {
            handed = relevos.relay_leg[0] == 1 && race_state.runner_body[0] == relevos.relay_body[1][0];
            for (int l = 0; l < 4; ++l)
                held_once &= relevos.relay_body[l][0]->attached_count(relevos.relay_baton[0]) == (l == 1 ? 1 : 0);
        }
        if (shown_at < 0 && gun_frame >= 0 && relevos.relay_visible[1][1]) shown_at = race_time;
        if (left_frame < 0 && shown_at >= 0) {
            peer->system(plat::NetSystem::session_lost);
            left_frame = n;
        }
    }, [&] { return in_race && g_screen_loop != Looprelevos_client; });
    EXPECT_LT(frames, kBudget) << "the race never returned";
    ASSERT_GE(left_frame, 0) << "this machine's leg-1 runner never showed";
    EXPECT_GE(shown_at, 12000.0f) << "not before 12 s";
    EXPECT_LT(shown_at, 12100.0f) << "12 s after the gun";
    EXPECT_LE(frames - left_frame, 5) << "the client leaves at once when its host is gone";
    EXPECT_EQ(n_play, 3) << "the host's count";
    EXPECT_TRUE(handed) << "the host's MSG_BATON moves its team's current leg";
    EXPECT_TRUE(held_once);
    EXPECT_GT(host_x, host_x0 + 200.0f) << "the host's team moves by its samples";
    for (const auto& m : peer->sent)
        if (type_of(m) == MSG_EVENT) {
            EXPECT_TRUE(i32(m, 8) == 2 || (i32(m, 8) >= 51 && i32(m, 8) <= 53));
        }
    EXPECT_GE(sent_of(MSG_RELAY_TEAM), 150) << "its own team's legs every third frame";
    EXPECT_EQ(sent_of(MSG_POSITION), 0);
    EXPECT_EQ(sent_of(MSG_BATON), 0) << "its own team never came to an exchange";
    EXPECT_EQ(event_aborted, 1);
    EXPECT_EQ(juego_abortado, 1);
}

}  // namespace
