// The skeet event loaded from pon_prueba: its replay files (refused before
// they play, for weightlifting too, and hostile records shown safely), the
// leading test over the event's competitors, and the end of the event
// booking once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/shell.h"
#include "engine/core/sys.h"
#include "engine/scene/complex2.h"
#include "engine/scene/anim.h"
#include "engine/files/inifile.h"
#include "engine/files/pack.h"
#include "event_fixture.h"
#include "events/attempts/skeet.h"
#include "events/attempts/weightlifting.h"
#include "events/common/event_launch.h"
#include "events/common/replay_file.h"
#include "events/common/venue.h"
#include "events/common/net_events.h"
#include "engine/net/network.h"
#include "net_fake_transport.h"
#include "frontend/generation.h"
#include "platform/input.h"

namespace {

namespace tp = tiroplato;

int g_returned = 0;
int stub_loop() { return 1; }
// Takes the place of the screen an event returns to. It counts its runs, installs a loop and an
// End that do nothing, and sets g_quit so that the run stops there.
int stub_return() {
    ++g_returned;
    g_screen_loop = stub_loop;
    g_screen_end = no_op;
    g_quit = 1;
    return 1;
}

// Puts the globals into a competition of eight at the skeet event, number 29; the tests change
// them from there. These globals outlive a test, so the modes are cleared again in TearDown.
class SkeetEvent : public event_test::EventFramework {
protected:
    void SetUp() override {
        EventFramework::SetUp();
        Arcade_Genera_Partida();
        participants = 8;
        game_mode = 0;
        event_mode = 1;
        current_event = 29;
        team_sex = 0;
        g_returned = 0;
    }
    void TearDown() override {
        // A test may stop in the middle of an event, whose End is then still installed and has to
        // release what the event loaded. Clearing g_screen_end afterwards keeps that End from
        // being run a second time.
        if (g_screen_end == tp::Endtiroplato) tp::Endtiroplato();
        if (g_screen_end == halterofilia::Endhalterofilia) halterofilia::Endhalterofilia();
        g_screen_end = nullptr;
        split_mode = network_game = replay_mode = 0;
        EventFramework::TearDown();
    }
    // Returns the number of frames used. A result below the budget means that the run quit or done
    // became true; a result equal to it means that neither happened in time.
    int run(int budget, bool (*done)() = nullptr) {
        return event_test::run_from_launch(stub_return, budget, {}, {}, done ? std::function<bool()>(done)
                                                                             : std::function<bool()>{});
    }
    // The log keeps growing over a test, so callers take the count before an action and compare it
    // with the count after.
    int count(const char* line) const {
        const std::string l = log();
        int n = 0;
        for (size_t at = l.find(line); at != std::string::npos; at = l.find(line, at + 1)) ++n;
        return n;
    }
};

// Refused before anything plays: logged, one RetornaPrueba on the first
// frame, nothing booked. Both widget events, one table.
TEST_F(SkeetEvent, ReplayFilesRefusedBeforeTheyPlay) {
    struct file_case {
        const char* name;
        int file_event, venue, frames, record;  // file_event -1: no file at all
    };
    // Event 27 is weightlifting, with venue 11 and 4-byte records; event 29 is skeet, with venue
    // 13 and 48-byte records.
    for (int event : {27, 29}) {
        const int venue = event == 27 ? 11 : 13, record = event == 27 ? 4 : 48;
        // Apart from the missing file and the long jump, each file is wrong in one respect: no
        // frames, a foreign venue, or the other event's number and record size under this event's
        // venue.
        for (const file_case& c : {file_case{"missing", -1, 0, 0, 0}, file_case{"a long-jump file", 5, 1, 10, 36},
                                   file_case{"no frames", event, venue, 0, record},
                                   file_case{"venue 3", event, 3, 10, record},
                                   file_case{"the other widget event", event == 27 ? 29 : 27, venue, 10,
                                             event == 27 ? 48 : 4}}) {
            SCOPED_TRACE(std::to_string(event) + " " + c.name);
            // No replay is written under 900, so the "missing" case asks for a file that does not
            // exist.
            int n = 900;
            if (c.file_event >= 0) {
                // The buffer holds ten records even when c.frames is 0, so the empty file is still
                // written from a valid pointer.
                std::vector<uint8_t> frames(static_cast<size_t>(c.record) * 10, 0);
                n = write_replay("X/Y/1", c.file_event, c.venue, frames.data(), c.frames, c.record);
                ASSERT_GE(n, 0);
            }
            current_event = event;
            // Mode 7 together with replay_mode sends the launch to the replay file in
            // replay_number instead of a live event.
            game_mode = 7;
            replay_mode = 1;
            replay_number = n;
            g_returned = 0;
            const float best = MiVPartida.best_marks[event];
            const int before = count("RetornaPrueba INIT");
            const int frames_run = run(60);
            EXPECT_LT(frames_run, 60);
            EXPECT_EQ(g_returned, 1);
            EXPECT_EQ(count("RetornaPrueba INIT"), before + 1) << "one RetornaPrueba";
            EXPECT_TRUE(logged(("repeticion " + std::to_string(n) + " rechazada").c_str())) << log();
            EXPECT_EQ(MiVPartida.best_marks[event], best);
        }
    }
}

// A skeet file whose records hold NaN, infinities, burst frames out of the
// film and odd flags plays without harm: what is shown is brought back.
TEST_F(SkeetEvent, HostileRecordsAreShownSafely) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Numbers that are not finite become 0, while finite ones stay however far off they are, such
    // as x = -3000. A burst is kept from -1 to 12 and otherwise becomes -1, so 13 and -7 both give
    // -1. Any nonzero free flag becomes 1.
    struct rec_case {
        float heading, x;
        int32_t burst;
        uint8_t free;
        float want_heading, want_x;
        int32_t want_burst;
        uint8_t want_free;
    } cases[] = {
        {nan, inf, 13, 5, 0, 0, -1, 1},
        {-inf, -3000, -7, 0, 0, -3000, -1, 0},
        {0.5f, nan, 12, 1, 0.5f, 0, 12, 1},
        {1.0f, 10, -1, 0, 1.0f, 10, -1, 0},
        {2.0f, 20, 0, 2, 2.0f, 20, 0, 1},
    };
    std::vector<tp::tiroplato_frame> frames;
    for (const rec_case& c : cases) {
        tp::tiroplato_frame f{};
        f.heading = c.heading;
        f.frame = nan;
        f.clay[0] = {c.x, inf, -inf, c.burst, c.free, {0, 0, 0}};
        f.clay[1] = {0, 0, 0, c.burst, c.free, {0, 0, 0}};
        const tp::tiroplato_frame s = tp::sanitized(f);
        EXPECT_FLOAT_EQ(s.heading, c.want_heading);
        EXPECT_FLOAT_EQ(s.frame, 0);
        EXPECT_FLOAT_EQ(s.clay[0].x, c.want_x);
        EXPECT_FLOAT_EQ(s.clay[0].y, 0);
        EXPECT_FLOAT_EQ(s.clay[0].z, 0);
        EXPECT_EQ(s.clay[0].burst, c.want_burst);
        EXPECT_EQ(s.clay[1].burst, c.want_burst);
        EXPECT_EQ(s.clay[0].free, c.want_free);
        // The raw record is stored, not the sanitized one, so the viewer below has to clean the
        // values itself when it loads or shows them.
        frames.push_back(f);
    }
    const int n = write_replay("TIRO AL PLATO/X/3 Ptos", 29, 13, frames.data(), static_cast<int>(frames.size()),
                               static_cast<int>(sizeof(tp::tiroplato_frame)));
    ASSERT_GE(n, 0);
    game_mode = 7;
    replay_mode = 1;
    replay_number = n;
    // Reaching the event's own loop within the budget shows that the file was accepted: bad values
    // in records are no ground for refusal, unlike a wrong header.
    ASSERT_LT(run(30, [] { return g_screen_loop == tp::loopprincipal; }), 30);
    EXPECT_EQ(tp::view().loop_state, tp::LOOP_VIEWER);
    EXPECT_EQ(tp::view().recorded, 5);
    // Twelve passes are more than the five records, and the bar and the drawing are called
    // directly, without the main loop. Whatever record is shown, the shooter's angle and frame
    // must stay finite.
    for (int i = 0; i < 12; ++i) {
        tp::tiroplato_ReplayBarAction();
        tp::tiroplato_PlayFrame();
        ASSERT_NE(tp::g_tiroplato_shooter.body, nullptr);
        EXPECT_TRUE(std::isfinite(tp::g_tiroplato_shooter.body->angle_y));
        EXPECT_TRUE(std::isfinite(tp::g_tiroplato_shooter.body->frame));
    }
    // the viewer plays and wraps from the last record to the first
    tp::g_tiroplato_replaybar.action = 2;
    tp::tiroplato_ReplayBarAction();
    tp::g_tiroplato_replaybar.action = 8;
    int seen_zero = 0;
    for (int i = 0; i < 10; ++i) {
        tp::tiroplato_ReplayBarAction();
        // The record index must stay below 5, and ten steps of play run past the last record, so
        // index 0 has to come up at least once.
        seen_zero += tp::view().paso == 0;
        EXPECT_LT(tp::view().paso, 5);
    }
    EXPECT_GE(seen_zero, 1) << "play wraps to the first record";
}

// The leading test and the end of the event in a loaded competition.
TEST_F(SkeetEvent, LeadingSeriesAndOneBookingAtTheEnd) {
    ASSERT_LT(run(30, [] { return g_screen_loop == tp::loopprincipal; }), 30);
    // Row 0 is the tested competitor. An equal score still leads, 13 against 12 does not, and with
    // n_play at 3 the 40 in row 5 is outside the event and must not count.
    struct lead_case {
        const char* name;
        int n_play;
        float mine, other, outside;
        bool leads;
    } cases[] = {
        {"equal passes", 8, 12, 12, 0, true},
        {"topped", 8, 12, 13, 0, false},
        {"a team outside the event is ignored", 3, 12, 0, 40, true},
    };
    const int saved_n = n_play;
    for (const lead_case& c : cases) {
        SCOPED_TRACE(c.name);
        n_play = c.n_play;
        for (int i = 0; i < 8; ++i)
            for (int k = 1; k <= 3; ++k) MiVPartida.e[i].results[k] = 0;
        // The three scores go into different result columns, so a comparison that looked at a
        // single round would fail.
        MiVPartida.e[0].results[1] = c.mine;
        MiVPartida.e[2].results[3] = c.other;
        MiVPartida.e[5].results[2] = c.outside;
        EXPECT_EQ(tp::tiroplato_BeatsOthers(), c.leads);
    }
    n_play = saved_n;
    // an Esc on the frame the event ends (outside a competition) books once
    event_mode = 0;
    const int before = count("RetornaPrueba INIT");
    // view() hands out a const reference to the event's live state. Casting the const away jumps
    // straight to the end state without playing a whole series.
    const_cast<tp::event_view&>(tp::view()).loop_state = tp::LOOP_END;
    // With Esc down on this frame there are two reasons to leave, the key and the end state. The
    // loop must return 0 and log one RetornaPrueba, not one for each.
    plat::input_on_key(0x01, true);
    EXPECT_EQ(tp::loopprincipal(), 0);
    EXPECT_EQ(count("RetornaPrueba INIT"), before + 1);
    // The key is still held at this point; without the reset the next test would begin with Esc
    // down.
    plat::input_reset();
}

}  // namespace

namespace {

// The range's data: every member the event opens, the shooter's clip on
// the models' objects, and the aim at frame 180 pointing the gun at a clay
// leaving a house.
class SkeetData : public event_test::EventFramework {};

TEST_F(SkeetData, MembersClipAndTheAim) {
    pack archive("Plato.dat");
    std::vector<std::string> members = {"basicos.ini", "elPlato.o3d", "tiro1.bmp", "tiro2.bmp", "Alto.o3d",
                                        "Alta.o3d", "Disparo.o3d", "moviola.bmp", "pause.bmp", "cursor.bmp",
                                        "r.bmp", "podio1.o3d", "podia1.o3d", "tirador.bmp", "tiradora.bmp",
                                        "tirodors.bmp", "escopeta.bmp"};
    // Thirteen pictures, Pla0000.bmp to Pla0012.bmp, matching the highest burst frame, 12, that
    // the replay check lets through.
    for (int k = 0; k < 13; ++k) {
        char name[16];
        std::snprintf(name, sizeof name, "Pla%04d.bmp", k);
        members.push_back(name);
    }
    for (const std::string& m : members) EXPECT_GT(archive.member_size(m.c_str()), 0) << m;
    {
        inifile ini("basicos.ini", &archive);
        for (const char* key : {"MAX_VELOCIDAD_TIOS", "MAX_VELOCIDAD_TIAS", "IMPULSO", "VEL_VELOCIMETRO",
                                "MAX_FUERZA_TIOS", "MAX_FUERZA_TIAS", "CPU_ANGULO"})
            EXPECT_GT(ini.get_float("BASE", key), 0) << key;
    }
    // Declared before the models, the library is destroyed after them, so men's pointer to it
    // stays valid to the end.
    animlib lib;
    ASSERT_GE(lib.load_base("Disparo.o3d", &archive), 0);
    const int row = lib.add_anim("Disparo.o3d", &archive, 1);
    ASSERT_GE(row, 0);
    // The aim below samples frame 180, which therefore has to lie inside the clip.
    EXPECT_GE(lib.get(row)->frame_count, 191.0f);
    complex2 men("Alto.o3d", &archive, 10), women("Alta.o3d", &archive, 10);
    // One clip drives both the male and the female model by object index, so the gun needs the
    // same index in both models and in the clip.
    const int gun = men.get_subobj_index("ESCOPETA");
    EXPECT_GE(gun, 0);
    EXPECT_EQ(women.get_subobj_index("ESCOPETA"), gun);
    EXPECT_EQ(lib.find_object("ESCOPETA"), gun) << "the clip's objects in the models' order";
    // the skeet reactions bind to the shooter's library
    pack finales("finales.dat");
    for (const char* r : {"ganar1c.o3d", "perder1c.o3d", "perder2c.o3d"}) EXPECT_GE(lib.add_anim(r, &finales, 0), 0) << r;
    // aimed at frame 180, drawn at the clay's heading less the stance's 45
    // degrees: the hands out in front point at the clay
    men.set_animlib(&lib);
    men.set_anim(row, 0);
    men.set_position(-4480, 84, -996);
    // The shooter stands at z = -996, so the two clays lie about a thousand units to either side:
    // -1004 and +996. An aim with the wrong turning sense cannot pass both.
    for (const float cz : {-2000.0f, 0.0f}) {
        SCOPED_TRACE(cz);
        const float cx = -3000, cy = 640;
        men.look_at(cx, cy, cz, 1.0f);
        // look_at leaves the heading to the clay in angle_y, and the stance's offset is then taken
        // off it. update_matrix has to follow, since the world positions read below depend on the
        // new rotation.
        men.set_rotation(0, men.angle_y - tiroplato::k_aim_offset, 0);
        men.update_matrix();
        men.set_frame(180);
        float hx, hy, hz, bx, by, bz;
        men.get_subobj_world(men.get_subobj_index("MANOD"), 180, &hx, &hy, &hz);
        men.get_subobj_world(men.get_subobj_index("TORSO"), 180, &bx, &by, &bz);
        // offsets from the body's place, turned with it
        const float to_clay = std::atan2(cz - (-996 + bz), cx - (-4480 + bx)), to_hands = std::atan2(hz - bz, hx - bx);
        // Each atan2 lies between -pi and pi, so two nearly equal directions can differ by almost
        // a full turn. A raw difference of 6.2 folds to about 0.08; the limit of 0.1745 is 10
        // degrees.
        float d = std::fabs(to_clay - to_hands);
        if (d > 3.14159f) d = 6.28318f - d;
        EXPECT_LT(d, 0.1745f) << "the hands point " << d << " rad off the clay";

    }
}

}  // namespace

namespace {

// Skeet and weightlifting over the network, on a client (row 1) of a host: the start takes
// the host's competition and meets the barrier without sending one; an Esc
// sends the abort once, then the arrival and the wait; the End sends this
// machine's own marks (row 1) in its slot.
screen_loop_fn g_event_loop = nullptr;

class SkeetNetwork : public SkeetEvent {
protected:
    void SetUp() override {
        SkeetEvent::SetUp();
        kept_network = g_network;
    }
    void TearDown() override {
        // The global has to point back at the engine's session before net is freed, or it would be
        // left dangling. The base TearDown comes last because it frees that session.
        g_network = kept_network;  // the engine's own session, which its teardown frees
        net.reset();
        net_reset_state();
        network_game = 0;
        juego_abortado = 0;
        num_hum = kept_hum;
        for (int i = 0; i < 8; ++i) net_humans[i] = kept_humans[i];
        net_wait_limit_ms = kept_limit;
        pla_one = 0;
        SkeetEvent::TearDown();
    }
    // A message begins with its 16-bit type; memcpy reads it without assuming that the bytes are
    // aligned.
    std::vector<int> sent_types() const {
        std::vector<int> t;
        for (const auto& s : fake->sent) {
            int16_t type;
            std::memcpy(&type, s.data.data(), 2);
            t.push_back(type);
        }
        return t;
    }
    // Not an owner: the transport belongs to net, so this pointer is good until net is reset or
    // replaced.
    test::FakeTransport* fake = nullptr;
    std::unique_ptr<network> net;
    network* kept_network = nullptr;
    // These initializers run when the fixture is constructed, before SetUp, and so hold the values
    // from before the test touched them.
    int32_t kept_hum = num_hum, kept_humans[8] = {net_humans[0], net_humans[1], net_humans[2], net_humans[3],
                                                  net_humans[4], net_humans[5], net_humans[6], net_humans[7]};
    uint32_t kept_limit = net_wait_limit_ms;
};

TEST_F(SkeetNetwork, AClientsStartAbortAndOwnMarks) {
  for (const int event : {29, 27}) {
    SCOPED_TRACE(event);
    current_event = event;
    // run takes a plain function pointer, so the lambda passed to it cannot capture anything; the
    // loop it waits for is handed over in a global.
    g_event_loop = event == 29 ? tp::loopprincipal : halterofilia::Loophalterofilia;
    // On the second pass the global still points at the first event's session, so it is moved away
    // before that session is freed.
    g_network = kept_network;
    net.reset();
    net_reset_state();
    auto f = std::make_unique<test::FakeTransport>();
    fake = f.get();
    net = std::make_unique<network>(std::move(f));
    g_network = net.get();
    ASSERT_EQ(net->connect_tcpip("10.0.0.1"), 1);
    fake->sessions = {plat::NetSessionInfo{}};
    ASSERT_EQ(net->enum_sessions(), 1);
    ASSERT_EQ(net->join_session(0), 1);
    fake->player_id = 11;
    // The join messages carry the player's id at offset 4 and the name at 8. Id 1, the host, comes
    // first and id 11, this client, second, which gives my_slot 1.
    for (int i = 0; i < 2; ++i) {
        std::vector<uint8_t> m = test::net_msg(NET_JOINED, 0, kJoinedSize);
        const uint32_t id = i == 0 ? 1u : 11u;
        std::memcpy(&m[4], &id, 4);
        std::strcpy(reinterpret_cast<char*>(&m[8]), "P");
        fake->data(1, 11, m);
    }
    char name[] = "client";
    ASSERT_EQ(net->create_player(name), 1);
    ASSERT_EQ(net->my_slot, 1);
    // Drops the messages of the connection itself, so that the lists checked below hold just what
    // the event sends.
    fake->sent.clear();
    network_game = 1;
    num_hum = 2;
    pla_one = 1;
    for (int i = 0; i < 8; ++i) net_humans[i] = i < 2 ? 1 : 0;
    // Bounds the wait at a barrier to two seconds, so a meeting that fails ends in a test failure
    // and not in a hang.
    net_wait_limit_ms = 2000;
    net_select_menu_receiver();  // the screen before the event
    // No real host will answer later, so its two arrivals are delivered before the event starts
    // and are waiting when the client reaches the barriers.
    fake->data(1, 11, test::net_msg(MSG_ARRIVED, 0));  // the host is at the start's two meetings already
    fake->data(1, 11, test::net_msg(MSG_ARRIVED, 0));
    net->receive();
    ASSERT_GE(net_arrived_from[0], 1);
    ASSERT_LT(run(30, [] { return g_screen_loop == g_event_loop; }), 30);
    EXPECT_EQ(sent_types(), std::vector<int>({MSG_ARRIVED, MSG_ARRIVED})) << "a client sends no competition";
    EXPECT_EQ(juego_abortado, 0) << "the start's barrier was met";
    EXPECT_EQ(competitor_athletes[0], &MiVPartida.e[1].p[0]) << "this machine plays its own team's athlete";
    if (event == 29) EXPECT_FALSE(tp::view().recording) << "no replay over the network";
    // this machine's marks are row 1's; the host's row holds others
    MiVPartida.e[0].results[1] = 9, MiVPartida.e[0].results[2] = 9, MiVPartida.e[0].results[3] = 9;
    MiVPartida.e[1].results[1] = 3, MiVPartida.e[1].results[2] = 7, MiVPartida.e[1].results[3] = 12;
    fake->sent.clear();
    fake->data(1, 11, test::net_msg(MSG_ARRIVED, 0));  // and at the abort's barrier
    plat::input_on_key(0x01, true);
    // One iteration is enough: the loop sees Esc and leaves, and the event's End, which sends the
    // marks, runs within the same iteration.
    main_loop_iteration();
    plat::input_reset();
    EXPECT_NE(g_screen_loop, g_event_loop) << "the Esc ended the event";
    const std::vector<int> types = sent_types();
    ASSERT_GE(types.size(), 3u);
    EXPECT_EQ(types[0], MSG_ABORT_MENU);
    EXPECT_EQ(std::count(types.begin(), types.end(), static_cast<int>(MSG_ABORT_MENU)), 1);
    EXPECT_EQ(types[1], MSG_ARRIVED);
    const auto results = std::find(types.begin(), types.end(), static_cast<int>(MSG_ATTEMPT_RESULTS));
    ASSERT_NE(results, types.end()) << "the End sends this machine's marks";
    // The message is 24 bytes long: the player's slot is a 32-bit integer at offset 8, and three
    // floats fill bytes 12 to 23.
    const std::vector<uint8_t>& m = fake->sent[static_cast<size_t>(results - types.begin())].data;
    ASSERT_EQ(m.size(), 24u);
    int32_t player;
    std::memcpy(&player, &m[8], 4);
    EXPECT_EQ(player, 1) << "this machine's slot";
    std::vector<float> sent_marks(3);
    std::memcpy(sent_marks.data(), &m[12], 12);
    EXPECT_EQ(sent_marks, std::vector<float>({3.0f, 7.0f, 12.0f})) << "row 1's marks";
    // Clears the arrivals and the abort left by this event, so that the second one starts from the
    // same state.
    net_reset_state();
    juego_abortado = 0;
  }
}

}  // namespace
