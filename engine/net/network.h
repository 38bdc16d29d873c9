// The network session: connecting, listing this game's sessions, hosting or
// joining one, the table of players and the game's messages.
//
// A star: the host talks to every client, a client only to the host, which
// passes a client's messages on to the other clients. Every message starts
// with an int16 type and an int16 sender slot (0 from the host, -1 from a
// client; the host puts in the client's row). Types from 0x8000 are the
// engine's own (a player joined, a player left) and never reach the game's
// receiver; messages shorter than 4 bytes are dropped.
//
// What the session layer reports is trusted, a peer's message is not: the
// host takes a client's row from the connection the message came in on,
// never from the message; only the host's word adds or removes a player.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/net_session.h"

struct session_info {
    char name[64];
    plat::NetGuid instance;
    int32_t flags;
    int32_t max_players;
    int32_t current_players;
};

struct player_info {
    int32_t id;
    char name[64];
    int32_t flags;
};

constexpr int kMaxSessions = 16;
constexpr int kMaxPlayers = 64;
constexpr int32_t kServerPlayer = 0x100;  // player flag: the host's player

extern session_info g_sessions[kMaxSessions];
extern int g_nsessions;
extern player_info g_players[kMaxPlayers];
extern int TotPlayers;

// The game's sessions are told from others by this id.
extern const plat::NetGuid g_app_guid;

// The framing.
struct net_header {
    uint16_t type;
    int16_t sender;
};
constexpr uint16_t NET_JOINED = 0x8000;  // int32 id at 4, char name[64] at 8, int32 flags at 72
constexpr uint16_t NET_LEFT = 0x8001;    // int32 id at 4
constexpr int kJoinedSize = 76;
constexpr int kLeftSize = 8;

// Session flags the host always adds: keep-alive, client-server, reliable
// protocol, low latency.
constexpr int32_t kSessionAlwaysFlags = 0xB040;

// Send flags.
constexpr int32_t NET_GUARANTEED = 1;

// The result of a send that could not go: no session, a bad size.
constexpr int32_t NET_SEND_FAILED = static_cast<int32_t>(0x80004005);

// What the last session call left in network::last_result (0 = done).
constexpr int32_t NET_FAILED = 1;       // the session layer refused or failed
constexpr int32_t NET_UNSUPPORTED = 2;  // no such service here (IPX)

using net_receiver_fn = void (*)(const uint8_t* message, int32_t size, uint32_t from, uint32_t to);

class network {
public:
    network();
    // For tests: the transport to use in place of the network.
    explicit network(std::unique_ptr<plat::NetTransport> transport);
    ~network();
    network(const network&) = delete;
    network& operator=(const network&) = delete;

    int32_t host = 0;           // 1 on the machine that created the session
    uint32_t local_id = 0;      // this machine's player id
    int32_t connected = 0;      // a transport was started (never cleared)
    int32_t my_slot = -1;       // the local player's row in g_players
    int32_t in_session = 0;     // between create/join and close
    char host_address[128] = {};
    int32_t last_result = 0;
    net_receiver_fn receiver = nullptr;

    // address: the host to ask ("name" or "name:port"), null or empty to
    // search the local network. Then lists the sessions.
    int connect_tcpip(const char* address);
    // There is no IPX here: logs and returns 0.
    int connect_ipx();
    int enum_sessions();
    int create_session(const char* name, int32_t max_players, int32_t flags);
    int join_session(int row);
    int close_session();
    // Upper-cases `name` in place (at most 63 characters), creates the local
    // player and waits until its row is known.
    int create_player(char* name);
    // 0 when sent (to every other player from the host, to the host from a
    // client), 1 when the host has nobody to send to, an error otherwise.
    int32_t send(int32_t flags, const void* message, int32_t size);
    int32_t send_to_host(int32_t flags, const void* message, int32_t size);
    // Hands every message that arrived to the installed receiver.
    void receive();
    // One message from the transport; false when there is none.
    bool receive_one();
    int player_index(uint32_t id) const;
    // On the host: the session takes no new players from now on.
    void close_to_newcomers();

    // The players table (also driven by the host's announcements).
    void add_player(uint32_t id, const char* name, int32_t flags);
    void remove_player(uint32_t id);

    // For logs and tests.
    plat::NetTransport* transport() { return transport_.get(); }

private:
    void system_message(const plat::NetMessage& m);
    void engine_message(const plat::NetMessage& m);
    void game_message(plat::NetMessage& m);
    void enter_session(int32_t as_host);
    // The message with its sender slot, when a send may go at all.
    bool frame(const void* message, int32_t size, int16_t slot, std::vector<uint8_t>& out) const;
    bool send_one(uint32_t to, bool guaranteed, const void* data, size_t size);
    void send_joined(uint32_t to, const player_info& p);
    void reset_players();

    std::unique_ptr<plat::NetTransport> transport_;
};
