// The network session layer: one machine hosts a session, the others find it
// and join; every machine has one player; messages go between the host and
// each client (the host passes them on). Guaranteed messages are reliable and
// in order per sender, the others may be lost. The layer itself reports the
// players that join and leave and the loss of the session, as system
// messages (sender 0); no peer's message can produce one.
//
// The transport behind it is ENet over UDP. The engine sees only this
// interface, so its tests can put a fake transport in its place.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {

constexpr int kNetMaxPlayers = 64;       // players of one session, host included
constexpr int kNetNameSize = 64;         // names: 63 characters and the zero
constexpr int kNetMinMessage = 4;        // the game's framing needs 4 bytes
constexpr size_t kNetMaxMessage = 65536; // the largest message by default
constexpr uint16_t kNetDefaultPort = 28711;

// Identifies the game (its sessions) and one session.
using NetGuid = std::array<uint8_t, 16>;

// One session as an enumeration reports it.
struct NetSessionInfo {
    char name[kNetNameSize] = {};
    NetGuid instance{};
    int32_t flags = 0;
    int32_t max_players = 0;
    int32_t current_players = 0;
};

enum class NetSystem { none, player_created, player_destroyed, session_lost };

// One received message. `from` 0 is the session layer (see `system`).
struct NetMessage {
    uint32_t from = 0;
    uint32_t to = 0;
    bool guaranteed = false;
    std::vector<uint8_t> data;
    // System messages: the kind, and for players the player's id, name and
    // flags.
    NetSystem system = NetSystem::none;
    uint32_t player = 0;
    char name[kNetNameSize] = {};
    int32_t flags = 0;
};

enum class NetReceive { message, empty, failed };

// Where the layer listens and how soon it gives up on a silent peer. Headless
// runs always keep to the loopback network.
struct NetConfig {
    uint16_t port = kNetDefaultPort;  // the session port (0: any free port)
    uint32_t drop_after_ms = 8000;    // a peer silent this long has left
    bool loopback = false;            // host and search on 127.0.0.1 only
    size_t max_message = kNetMaxMessage;  // the agreed largest message
};
void net_configure(const NetConfig& config);
const NetConfig& net_config();

// Real milliseconds and a real wait (the network keeps real time in headless
// runs too).
uint32_t net_clock_ms();
void net_sleep_ms(uint32_t ms);

class NetTransport {
public:
    virtual ~NetTransport() = default;

    // Starts the TCP/IP transport. false with `error` when it cannot.
    virtual bool start_tcpip(std::string& error) = 0;
    // There is no IPX: always false, with `error` saying so.
    virtual bool start_ipx(std::string& error) = 0;

    // Lists the sessions of `app`: those of the host at `address` ("name",
    // "name:port"), or with an empty address those answering a broadcast on
    // the local network. Waits at most `timeout_ms` (a host asked by address
    // ends the wait when it answers); at most `max_rows` rows.
    virtual bool enum_sessions(const std::string& address, const NetGuid& app, uint32_t timeout_ms,
                               int max_rows, std::vector<NetSessionInfo>& out, std::string& error) = 0;
    // Hosts a session of `app` (its instance id is new).
    virtual bool create_session(const NetGuid& app, const char* name, int32_t max_players,
                                int32_t flags, std::string& error) = 0;
    // Joins a session found by the last enumeration.
    virtual bool join_session(const NetGuid& app, const NetGuid& instance, std::string& error) = 0;
    virtual bool close_session(std::string& error) = 0;
    // This machine's player; its id is unique in the session and never 0.
    virtual bool create_player(const char* name, int32_t flags, uint32_t& id, std::string& error) = 0;
    // One message from the local player to player `to`. A client's messages
    // all go to the host.
    virtual bool send(uint32_t from, uint32_t to, bool guaranteed, const void* data, size_t size,
                      std::string& error) = 0;
    // The next message, if any; never waits.
    virtual NetReceive receive(NetMessage& out) = 0;
    // The session port in use (after create_session), for tests and logs.
    virtual uint16_t port() const = 0;
    // The host lets nobody else in from now on (the game has started).
    virtual void close_to_newcomers() {}
};

// The ENet transport.
std::unique_ptr<NetTransport> make_net_transport();

}  // namespace plat
