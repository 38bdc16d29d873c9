// The network lobby on the generated data set over a fake session: hosting
// when no game answers, joining the first one found, a full lobby, the
// messages between the rows, hostile lobby messages, and the start with the
// human players in the first teams.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/sys.h"
#include "engine/net/network.h"
#include "engine/scene/complex2.h"
#include "events/common/net_events.h"
#include "freeplay_fixture.h"
#include "frontend/multiplayer.h"
#include "frontend/two_players.h"
#include "game/config.h"
#include "net_fake_transport.h"

namespace {

using test::FakeTransport;

// Drives the network lobby's screen code from a fake transport and checks what it leaves in the
// game's globals, the outgoing messages and the log. A test picks a role, which builds the network
// and points g_network at it, and then opens the lobby. It queues incoming messages on the fake
// and steps frames so that the lobby takes them in. The fixture saves the globals it changes
// before each test and puts them back afterwards, because the lobby works on shared state. The
// last test skips the queue and hands its messages straight to the lobby's receiver.
int32_t get32(const std::vector<uint8_t>& m, size_t at) {
    int32_t v;
    // The bytes are copied, not read through a cast pointer, so the offset need not be aligned.
    // Nothing checks the range: at + 4 must not pass the end of the message.
    std::memcpy(&v, &m[at], 4);
    return v;
}
// Reads the low byte first and needs at least two bytes, so sent_of_type checks the size before
// calling it.
int16_t type_of(const std::vector<uint8_t>& m) { return static_cast<int16_t>(m[0] | (m[1] << 8)); }

// A stand-in event: it notes its launch and goes straight back.
std::vector<int> g_launched;
int stand_in_loop() {
    reopen_menu_then(return_screen);
    return 0;
}
int stand_in_init() {
    // Noted at init, so the list holds one entry per launch, in order, and an event launched twice
    // would show twice.
    g_launched.push_back(current_event);
    g_screen_loop = stand_in_loop;
    g_screen_end = [] {};
    return 1;
}

// A transport whose join is refused (the session is full or closed).
class RefusingTransport final : public plat::NetTransport {
public:
    // Does the work for every call but the join and the port. Sessions must be put on this member,
    // since enum_sessions is forwarded to it.
    FakeTransport inner;
    bool start_tcpip(std::string& e) override { return inner.start_tcpip(e); }
    bool start_ipx(std::string& e) override { return inner.start_ipx(e); }
    bool enum_sessions(const std::string& a, const plat::NetGuid& g, uint32_t t, int m,
                       std::vector<plat::NetSessionInfo>& out, std::string& e) override {
        return inner.enum_sessions(a, g, t, m, out, e);
    }
    bool create_session(const plat::NetGuid& g, const char* n, int32_t m, int32_t f, std::string& e) override {
        return inner.create_session(g, n, m, f, e);
    }
    // The refusal comes after the search has found a game, so the lobby meets a failed join with
    // an error text and not an empty list.
    bool join_session(const plat::NetGuid&, const plat::NetGuid&, std::string& e) override {
        e = "the session is full";
        return false;
    }
    bool close_session(std::string& e) override { return inner.close_session(e); }
    bool create_player(const char* n, int32_t f, uint32_t& id, std::string& e) override {
        return inner.create_player(n, f, id, e);
    }
    bool send(uint32_t f, uint32_t t, bool g, const void* d, size_t s, std::string& e) override {
        return inner.send(f, t, g, d, s, e);
    }
    plat::NetReceive receive(plat::NetMessage& out) override { return inner.receive(out); }
    uint16_t port() const override { return 0; }
};

// Owns the network for one test and isolates the globals the lobby writes. Call as_host, as_client
// or use before open_lobby, since SetUp creates no network.
class Lobby : public test::FreePlayFixture {
protected:
    void SetUp() override {
        FreePlayFixture::SetUp();
        kept_network_ = g_network;
        kept_participants_ = participants;
        kept_figures_ = iFigurantes;
        kept_connection_ = cfg_connection;
        kept_limit_ = net_wait_limit_ms;
        // These are the values the tests expect back after the lobby: participants goes from 6 to
        // 8 while it is open, and must be 6 again on leaving.
        participants = 6;
        iFigurantes = 1;
        cfg_connection = 1;
        for (int32_t& f : hidden_flags) f = 0;
        lobby_to_help = lobby_to_options = lobby_start = 0;
        net_reset_state();
    }
    void TearDown() override {
        // The screen ends first, while the network it may still use exists.
        end_running_screen();
        GEndMenu();
        // A test may already have destroyed its network, so a null pointer is normal here.
        if (net) {
            // Cleared before the session closes, so that nothing handed over during the closing
            // reaches a lobby that has ended.
            net->receiver = nullptr;
            if (net->in_session) net->close_session();
        }
        // The global goes back before the object is destroyed and so never points to a dead
        // network.
        g_network = kept_network_;
        net.reset();
        net_reset_state();
        participants = kept_participants_;
        iFigurantes = kept_figures_;
        cfg_connection = kept_connection_;
        net_wait_limit_ms = kept_limit_;
        for (int32_t& f : hidden_flags) f = 0;
        for (int32_t& b : series_events) b = 0;
        for (int8_t& c : lobby_countries) c = 0;
        lobby_to_help = lobby_to_options = lobby_start = 0;
        network_game = juego_abortado = 0;
        TotPlayers = 0;
        FreePlayFixture::TearDown();
    }

    // Takes over the transport. A caller that wants to go on scripting it must keep a raw pointer
    // from before the move.
    void use(std::unique_ptr<plat::NetTransport> t) {
        net = std::make_unique<network>(std::move(t));
        g_network = net.get();
    }
    // A machine that finds no game: it hosts.
    void as_host() {
        auto f = std::make_unique<FakeTransport>();
        // Taken before the move; it stays valid as long as net owns the transport.
        fake = f.get();
        fake->player_id = 1;
        use(std::move(f));
    }
    // A machine that finds a game with `rows` players: it joins as row `rows`.
    void as_client(int rows) {
        auto f = std::make_unique<FakeTransport>();
        fake = f.get();
        // One default entry is enough for the search to find a game, which makes this machine join
        // instead of host.
        fake->sessions = {plat::NetSessionInfo{}};
        // The host has id 1 and a later row has 10 plus its row: with rows = 2 the ids are 1, 11
        // and, for this machine, 12.
        fake->player_id = uint32_t(10 + rows);
        // Queued in row order with this machine's own message last, so its slot comes out as
        // `rows`: 1 for as_client(1), 2 for as_client(2).
        for (int i = 0; i < rows; ++i) fake->data(1, 0, joined(i == 0 ? 1u : uint32_t(10 + i), i == 0 ? "ANFITRION" : "OTRO"));
        fake->data(1, 0, joined(uint32_t(10 + rows), "YO"));
        use(std::move(f));
    }
    // Builds the message in a zeroed buffer: type at 0, id at 4, name at 8. The slot bytes at 2
    // stay 0, and the name is cut to 63 bytes.
    static std::vector<uint8_t> joined(uint32_t id, const char* name) {
        std::vector<uint8_t> m(kJoinedSize, 0);
        m[0] = NET_JOINED & 0xFF;
        m[1] = NET_JOINED >> 8;
        std::memcpy(&m[4], &id, 4);
        std::strncpy(reinterpret_cast<char*>(&m[8]), name, 63);
        return m;
    }
    // A lobby message with sender slot `slot` (-1 as a client's session
    // sends it to the host, the row as the host hands it on).
    static std::vector<uint8_t> from(std::vector<uint8_t> m, int16_t slot) {
        // Works on a copy, so one encoded message can be reused with several slots. It needs at
        // least 4 bytes.
        std::memcpy(&m[2], &slot, 2);
        return m;
    }
    // Returns copies in sending order. fake->sent grows until it is cleared, so tests clear it
    // before the action they want to measure.
    std::vector<std::vector<uint8_t>> sent_of_type(int type) const {
        std::vector<std::vector<uint8_t>> out;
        for (const auto& s : fake->sent)
            if (s.data.size() >= 2 && type_of(s.data) == type) out.push_back(s.data);
        return out;
    }
    // A failed ASSERT here leaves this helper but not the test, which is why callers check the
    // loop or the slot again before going on.
    void open_lobby() {
        GOpenMenu();
        open(Init_Multiplayer);
        ASSERT_TRUE(settle());
    }
    // Clicks the centre of the widget. A null widget is reported as a failure and no click is
    // made.
    static void click_on(const widget* w) {
        ASSERT_NE(w, nullptr);
        click_at((w->x0 + w->x1) / 2, (w->y0 + w->y1) / 2);
    }

    std::unique_ptr<network> net;
    // Not owned: it points into the transport held by net and must not be used after net is reset.
    FakeTransport* fake = nullptr;
    network* kept_network_ = nullptr;
    int32_t kept_participants_ = 0, kept_figures_ = 0, kept_connection_ = 1;
    uint32_t kept_limit_ = 0;
};

TEST_F(Lobby, TheFirstMachineHostsAndAnswersARequestWithTheState) {
    as_host();
    open_lobby();
    ASSERT_EQ(g_screen_loop, Loop_Multiplayer);
    EXPECT_EQ(net->host, 1);
    EXPECT_EQ(net->my_slot, 0);
    EXPECT_EQ(network_game, 1);
    EXPECT_EQ(participants, 8);
    EXPECT_EQ(hidden_flags[7], 1);
    EXPECT_NE(log().find("lobby: anfitrion"), std::string::npos);
    EXPECT_NE(lobby_widgets().start, nullptr) << "the host starts";
    EXPECT_NE(lobby_widgets().men, nullptr);

    // A client joins and asks: the state goes out with its row and name.
    fake->system(plat::NetSystem::player_created, 11, "PEDRO");
    // The message carries slot -1, so the host has to find the row from the sender's id, 11.
    fake->data(11, 1, from(([] { std::vector<uint8_t> m; lobby_encode_signal(m, MSG_LOBBY_REQUEST); return m; })(), -1));
    // Clears what opening the lobby sent. The incoming messages are still queued, so the states
    // found below come from this step.
    fake->sent.clear();
    step(2);
    EXPECT_EQ(TotPlayers, 2);
    const auto states = sent_of_type(MSG_LOBBY_STATE);
    ASSERT_FALSE(states.empty());
    const std::vector<uint8_t>& s = states.front();
    ASSERT_EQ(s.size(), 404u);
    // Names start at 164 with 30 bytes a row, so row 1 is at 194. Eight rows end at 164 + 8 * 30 =
    // 404, the size checked above.
    EXPECT_STREQ(reinterpret_cast<const char*>(&s[164 + 30]), "PEDRO");
    EXPECT_NE(log().find("lobby: 2 jugadores"), std::string::npos);

    // The own country wraps 9 -> 0 -> 9 and each step is sent.
    lobby_countries[0] = 9;
    fake->sent.clear();
    click_on(lobby_widgets().country_right);
    EXPECT_EQ(lobby_countries[0], 0);
    click_on(lobby_widgets().country_left);
    EXPECT_EQ(lobby_countries[0], 9);
    const auto steps = sent_of_type(MSG_LOBBY_COUNTRY);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(get32(steps[0], 8), 0);
    EXPECT_EQ(get32(steps[1], 8), 9);
    EXPECT_STREQ(lobby_row_code(0), country_initials[9]);

    // The client's country and name reach its row.
    std::vector<uint8_t> c;
    lobby_encode_country(c, 4);
    fake->data(11, 1, from(c, -1));
    std::vector<uint8_t> n;
    // Unlike the country message, this one names its row as well, and that row must match the
    // sender's.
    lobby_encode_name(n, 1, "Pedro el Grande");
    fake->data(11, 1, from(n, -1));
    step(2);
    EXPECT_EQ(lobby_countries[1], 4);
    EXPECT_STREQ(g_players[1].name, "Pedro el Grande");
    EXPECT_STREQ(lobby_row_code(1), country_initials[4]);

    // The start does nothing with no box; with one, the game starts with
    // the two humans first and at least four teams.
    click_on(lobby_widgets().start);
    step(2);
    EXPECT_EQ(g_screen_loop, Loop_Multiplayer);
    EXPECT_TRUE(sent_of_type(MSG_LOBBY_START).empty());
    click_on(lobby_widgets().box[15]);
    EXPECT_EQ(series_events[15], 1);
    fake->sent.clear();
    g_launched.clear();
    event_inits[5] = stand_in_init;
    click_on(lobby_widgets().start);
    EXPECT_EQ(sent_of_type(MSG_LOBBY_START).size(), 1u);
    EXPECT_EQ(net->receiver != rec_info_lobby, true) << "the menus' receiver takes over at the start";
    // Two humans are raised to the minimum of four teams.
    EXPECT_EQ(participants, 4);
    // The series: the long jump, then the session closed and the two-player page.
    step(8);
    EXPECT_EQ(g_launched, std::vector<int>{5});
    EXPECT_EQ(g_screen_loop, Loop_ModoJuego);
    EXPECT_EQ(net->in_session, 0);
    EXPECT_EQ(network_game, 0);
    // Back to the count from before the lobby, neither its 8 nor the series' 4.
    EXPECT_EQ(participants, 6);
    EXPECT_EQ(iFigurantes, 1);
    EXPECT_EQ(num_hum, 2);
    EXPECT_STREQ(MiVPartida.e[1].p[7].name, "Pedro el Grande");
    // The lobby counts countries from 0 and the team from 1, so the 4 sent for row 1 becomes 5.
    EXPECT_EQ(MiVPartida.e[1].p[0].nPais, 5);
    EXPECT_STREQ(MiVPartida.e[0].initials, country_initials[9]);
    EXPECT_NE(log().find("lobby: empieza la partida con 2 jugadores"), std::string::npos);
}

TEST_F(Lobby, ALaterMachineJoinsAsksAndFollowsTheHost) {
    as_client(1);
    open_lobby();
    ASSERT_EQ(g_screen_loop, Loop_Multiplayer);
    EXPECT_EQ(net->host, 0);
    ASSERT_EQ(net->my_slot, 1);
    EXPECT_NE(log().find("lobby: cliente, fila 1"), std::string::npos);
    EXPECT_EQ(lobby_widgets().start, nullptr);
    EXPECT_EQ(lobby_widgets().men, nullptr);
    // No step has run since the opening, so the request belongs to the opening itself and not to
    // the periodic sending.
    ASSERT_EQ(sent_of_type(MSG_LOBBY_REQUEST).size(), 1u) << "a client asks for the state at once";

    // The host's state: sex, boxes, countries, names; the own row keeps its name.
    std::snprintf(g_players[1].name, sizeof g_players[1].name, "%s", "MIO");
    team_sex = 1;
    series_events[0] = series_events[15] = 1;
    lobby_countries[0] = 3;
    lobby_countries[1] = 7;
    std::snprintf(g_players[0].name, sizeof g_players[0].name, "%s", "JEFE");
    std::vector<uint8_t> s;
    // The encoder reads the globals, so they are filled first and cleared afterwards. Whatever is
    // found in them later must have come from the message.
    lobby_encode_state(s);
    // Row 1's name field, 164 + 30. The 12 bytes are 11 characters and the terminator.
    std::memcpy(&s[164 + 30], "OTRO NOMBRE", 12);
    team_sex = 0;
    for (int32_t& b : series_events) b = 0;
    for (int8_t& c : lobby_countries) c = 0;
    g_players[0].name[0] = '\0';
    fake->data(1, 11, from(s, 0));
    step(2);
    EXPECT_EQ(team_sex, 1);
    EXPECT_STREQ(lobby_sex_text(), "Mujeres");
    EXPECT_EQ(series_events[15], 1);
    EXPECT_EQ(lobby_widgets().box[15]->get_state(), ST_SELECTED);
    EXPECT_EQ(lobby_widgets().box[3]->get_state(), ST_NORMAL);
    EXPECT_EQ(lobby_countries[0], 3);
    EXPECT_STREQ(g_players[0].name, "JEFE");
    EXPECT_STREQ(g_players[1].name, "MIO") << "the own row's name stays";

    // A click on a box does nothing on a client.
    click_on(lobby_widgets().box[3]);
    EXPECT_EQ(series_events[3], 0);

    // The periodic name goes out every fifth pass.
    fake->sent.clear();
    // One name in five passes gives two in ten. The bounds of 1 and 3 allow for where in the cycle
    // the counting starts.
    step(10);
    const auto names = sent_of_type(MSG_LOBBY_NAME);
    EXPECT_GE(names.size(), 1u);
    EXPECT_LE(names.size(), 3u);
    if (!names.empty()) {
        EXPECT_EQ(get32(names[0], 8), 1);
        EXPECT_STREQ(reinterpret_cast<const char*>(&names[0][12]), "MIO");
    }

    // The help keeps the session and the countries.
    key(KEY_F1);
    step(3);
    EXPECT_EQ(lobby_to_help, 1);
    key(KEY_ESC);
    step(3);
    ASSERT_EQ(g_screen_loop, Loop_Multiplayer);
    EXPECT_EQ(net->in_session, 1);
    EXPECT_EQ(lobby_countries[0], 3);

    // The host's start, in the drain that brings it: the menus' receiver.
    std::vector<uint8_t> go;
    lobby_encode_signal(go, MSG_LOBBY_START);
    fake->data(1, 11, from(go, 0));
    step(2);
    EXPECT_NE(net->receiver, rec_info_lobby);
    EXPECT_EQ(num_hum, 2);
    // The client's own player is its lobby row, 1, as the host holds row 0.
    EXPECT_EQ(pla_one, 1);
    EXPECT_NE(log().find("a empezar la partida!!!"), std::string::npos);
}

TEST_F(Lobby, WithoutAUsableSessionTheFirstFrameGoesBack) {
    struct no_session_case {
        const char* what;
        int connection;  // cfg_connection
        bool refuse_join;
    } cases[] = {
        {"IPX does not exist here", 0, false},
        {"the game found is full", 1, true},
    };
    for (const no_session_case& c : cases) {
        SCOPED_TRACE(c.what);
        cfg_connection = c.connection;
        if (c.refuse_join) {
            auto r = std::make_unique<RefusingTransport>();
            // Without a session on the inner transport the search would find nothing and the
            // refused join would not be reached.
            r->inner.sessions = {plat::NetSessionInfo{}};
            use(std::move(r));
        } else {
            // The same transport hosts in the other tests, so the connection setting alone makes
            // this case fail.
            as_host();
        }
        GOpenMenu();
        // Opened directly, because open_lobby is for a lobby that stays open and here the screen
        // is expected to go back.
        open(Init_Multiplayer, 4);
        EXPECT_EQ(g_screen_loop, Loop_ModoJuego);
        EXPECT_EQ(network_game, 0);
        EXPECT_EQ(participants, 6) << "restored";
        EXPECT_EQ(hidden_flags[7], 0);
        // Each case clears up after itself, since SetUp and TearDown run once for the whole loop.
        end_running_screen();
        GEndMenu();
        g_network = kept_network_;
        net.reset();
    }
}

TEST_F(Lobby, AFullLobbyShowsEveryRowAndExitRestoresTheGame) {
    as_host();
    hidden_flags[7] = 1;  // typed on the main menu: back on leaving
    open_lobby();
    // Ids 11 to 17 take rows 1 to 7, which with the host in row 0 makes eight.
    for (int i = 1; i < 8; ++i) fake->system(plat::NetSystem::player_created, 10 + i, ("JUGADOR" + std::to_string(i)).c_str());
    step(2);
    EXPECT_EQ(TotPlayers, 8);
    for (int i = 1; i < 8; ++i) {
        std::vector<uint8_t> c;
        // Each row gets its own number as country, so a message credited to the wrong row shows up
        // as the wrong initials.
        lobby_encode_country(c, i);
        fake->data(10 + i, 1, from(c, -1));
    }
    step(2);
    for (int i = 1; i < 8; ++i) EXPECT_STREQ(lobby_row_code(i), country_initials[i]) << "row " << i;
    EXPECT_NE(log().find("lobby: 8 jugadores"), std::string::npos);
    EXPECT_NE(log().find("lobby: fila 7 JUGADOR7 " + std::string(country_initials[7])), std::string::npos);
    // A row leaves: the later rows move down.
    fake->system(plat::NetSystem::player_destroyed, 13);
    step(2);
    EXPECT_EQ(TotPlayers, 7);
    click_on(lobby_widgets().exit);
    step(2);
    EXPECT_EQ(net->in_session, 0);
    EXPECT_EQ(network_game, 0);
    EXPECT_EQ(participants, 6);
    EXPECT_EQ(iFigurantes, 1);
    // The lobby sets this flag itself, so leaving must bring back the earlier value and not just
    // clear it. The test before this one covers an earlier value of 0.
    EXPECT_EQ(hidden_flags[7], 1);
}

TEST_F(Lobby, AForgedOrMalformedLobbyMessageChangesNothing) {
    as_client(2);  // this machine is row 2 of three
    open_lobby();
    ASSERT_EQ(net->my_slot, 2);
    std::snprintf(g_players[0].name, sizeof g_players[0].name, "%s", "JEFE");
    std::snprintf(g_players[1].name, sizeof g_players[1].name, "%s", "UNO");
    // Flattens the countries, boxes, sex, start flag and names into bytes, so a single comparison
    // shows a change in any of them, even behind a name's terminator.
    auto snapshot = [] {
        std::vector<uint8_t> s;
        auto add = [&s](const void* p, size_t n) {
            const auto* b = static_cast<const uint8_t*>(p);
            s.insert(s.end(), b, b + n);
        };
        add(lobby_countries, sizeof lobby_countries);
        add(series_events, sizeof series_events);
        add(&team_sex, 4);
        add(&lobby_start, 4);
        for (int i = 0; i < 8; ++i) add(g_players[i].name, sizeof g_players[i].name);
        return s;
    };
    std::vector<uint8_t> state, country, name, go, request;
    lobby_encode_state(state);
    lobby_encode_country(country, 3);
    lobby_encode_name(name, 1, "X");
    lobby_encode_signal(go, MSG_LOBBY_START);
    lobby_encode_signal(request, MSG_LOBBY_REQUEST);
    // Patches one 32-bit field in a copy. At offset 0 it also overwrites the slot, which the loop
    // below writes again.
    auto with32 = [](std::vector<uint8_t> m, size_t at, int32_t v) {
        std::memcpy(&m[at], &v, 4);
        return m;
    };
    auto resized = [](std::vector<uint8_t> m, int by) {
        m.resize(size_t(int(m.size()) + by), 0);
        return m;
    };
    // Fills row 1's 30 bytes completely, leaving no room for a terminator. The name message gets
    // the same treatment over its 32 bytes from offset 12.
    std::vector<uint8_t> unterminated_state = state;
    std::memset(&unterminated_state[164 + 30], 'A', 30);
    std::vector<uint8_t> unterminated_name = name;
    std::memset(&unterminated_name[12], 'B', 32);
    // Countries run from 0 to 9, so 10 and -1 lie just outside. 256 has a low byte of 0 and would
    // pass as country 0 if it were narrowed before the range check. Rows here are 0 to 2, with 2
    // this machine's own, so slot 5 is within the eight but past the players.
    struct hostile {
        const char* what;
        std::vector<uint8_t> m;
        int16_t slot;
    } cases[] = {
        {"state one byte short", resized(state, -1), 0},
        {"state one byte long", resized(state, 1), 0},
        {"state from a client row", state, 1},
        {"state with country 10", with32(state, 132 + 4, 10), 0},
        {"state with country -1", with32(state, 132, -1), 0},
        {"state with country 256", with32(state, 132, 256), 0},
        {"state with sex 2", with32(state, 8, 2), 0},
        {"state with an unterminated name", unterminated_state, 0},
        {"country one byte short", resized(country, -1), 1},
        {"country 10", with32(country, 8, 10), 1},
        {"country -1", with32(country, 8, -1), 1},
        {"country 256 (low byte 0)", with32(country, 8, 256), 1},
        {"country from row 8", country, 8},
        {"country from row -1", country, -1},
        {"country from row 1000", country, 1000},
        {"country claiming this machine's row", country, 2},
        {"country from a row past the players", country, 5},
        {"start from a client row", go, 1},
        {"start one byte long", resized(go, 1), 0},
        {"name for another row", with32(name, 8, 0), 1},
        {"name with row 1 from row 0", name, 0},
        {"name from the host", with32(name, 8, 0), 0},
        {"name unterminated", unterminated_name, 1},
        {"name one byte short", resized(name, -1), 1},
        {"request from the host", request, 0},
        {"type 6", with32(request, 0, 6), 0},
        {"a header alone", std::vector<uint8_t>(4, 0), 0},
    };
    const std::vector<uint8_t> before = snapshot();
    for (const hostile& h : cases) {
        SCOPED_TRACE(h.what);
        const int32_t refused = net_refused;
        fake->sent.clear();
        std::vector<uint8_t> m = h.m;
        // The shortest case has exactly the 4 bytes this needs.
        if (m.size() >= 4) std::memcpy(&m[2], &h.slot, 2);
        // Called directly, so size and slot reach the receiver just as the case gives them.
        rec_info_lobby(m.data(), int32_t(m.size()), 0, 0);
        EXPECT_EQ(snapshot(), before);
        // The snapshot alone is not enough: the state was encoded from the current globals, so
        // taking it would change little or nothing. The counter shows that it was refused, and
        // just once.
        EXPECT_EQ(net_refused, refused + 1) << "one log line";
        EXPECT_TRUE(fake->sent.empty());
    }
    // The same messages, well formed and from the right rows, are taken.
    rec_info_lobby(from(country, 1).data(), LOBBY_COUNTRY_SIZE, 0, 0);
    EXPECT_EQ(lobby_countries[1], 3);
    rec_info_lobby(from(name, 1).data(), LOBBY_NAME_SIZE, 0, 0);
    EXPECT_STREQ(g_players[1].name, "X");
}

}  // namespace
