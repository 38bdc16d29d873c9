/*
 * Runs a multiplayer session over a transport, with the host keeping the table of players and the
 * clients copying it from the host's announcements. The expected order is connect, create or join
 * a session, then create a player; nothing can be sent before the last step. Incoming messages
 * arrive through the pump's receive hook and are split into session-layer events, engine messages
 * that change the player table, and game messages for the receiver callback. Clients send game
 * messages only to the host, which stamps the sender's row on them and passes them on when asked.
 * The session and player tables are globals, so they describe one session at a time.
 */
#include "engine/net/network.h"

#include <cstring>
#include <string>

#include "engine/core/debug_log.h"
#include "engine/core/pump.h"
#include "engine/core/sys.h"  // g_network
#include "platform/le_bytes.h"

session_info g_sessions[kMaxSessions];
int g_nsessions = 0;
// Rows 0 to TotPlayers - 1 are in use without gaps, and a player's row is the slot number in game
// messages. Row 0 is treated as the host's throughout.
player_info g_players[kMaxPlayers];
int TotPlayers = 0;

// {00FDAF68-06A4-11D0-9C4F-00A0C905425E}, in the byte order of the wire.
const plat::NetGuid g_app_guid = {0x68, 0xAF, 0xFD, 0x00, 0xA4, 0x06, 0xD0, 0x11,
                                  0x9C, 0x4F, 0x00, 0xA0, 0xC9, 0x05, 0x42, 0x5E};

namespace {

constexpr uint32_t kEnumTimeoutMs = 2000;
// How long a client waits for the host to announce its player.
constexpr uint32_t kSlotWaitMs = 10000;
const char kFreeRow[] = "< >";

void name_free(char (&name)[64]) {
    // Clears the whole array first, because send_joined sends all 64 bytes of a name.
    std::memset(name, 0, sizeof name);
    std::memcpy(name, kFreeRow, sizeof kFreeRow);
}

// Copies at most 63 characters, upper-cased, always terminated.
void copy_upper(char (&dst)[64], const char* src) {
    std::memset(dst, 0, sizeof dst);
    if (!src) return;
    for (size_t i = 0; i + 1 < sizeof dst && src[i]; ++i) {
        const char c = src[i];
        // Only the letters a to z change; other bytes, such as accented letters, are copied as
        // they are.
        dst[i] = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
    }
}

// A game message starts with its type and the sender's slot, 16 bits each.
uint16_t type_of(const std::vector<uint8_t>& d) { return plat::read_le16(d.data()); }
// Like type_of and write_slot, this reads without a bounds check; frame and receive_one compare
// the size with kNetMinMessage beforehand.
int16_t slot_of(const std::vector<uint8_t>& d) { return int16_t(plat::read_le16(d.data() + 2)); }
void write_slot(std::vector<uint8_t>& d, int16_t slot) { plat::write_le16(d.data() + 2, uint16_t(slot)); }

void log_failure(const char* message, const std::string& why, bool with_error) {
    debug_log("%s", message);
    if (!why.empty()) debug_log("network: %s", why.c_str());
    if (with_error) debug_log("network: the session layer failed");
}

}  // namespace

network::network() : network(plat::make_net_transport()) {}

network* g_network = nullptr;

namespace {

// sys makes the network object with itself and frees it before it goes.
void create_network() { g_network = new network(); }
void destroy_network() {
    delete g_network;
    g_network = nullptr;
}
// The constant exists for its initialiser, which registers the two functions; the comma expression
// merely gives it a value.
const bool g_companion_added = (add_sys_companion(create_network, destroy_network), true);

}  // namespace

namespace {
// The network's part of the message pump: the session's messages of the
// program's network object.
void receive_session_messages() {
    // Goes through the global pointer, so the hook does nothing before the object is assigned or
    // after destroy_network has cleared it.
    if (g_network) g_network->receive();
}
}  // namespace

network::network(std::unique_ptr<plat::NetTransport> transport) : transport_(std::move(transport)) {
    add_receive_hook(receive_session_messages);
    TotPlayers = 0;
    g_nsessions = 0;
    for (session_info& s : g_sessions) name_free(s.name);
    reset_players();
}

network::~network() {
    // The session is closed while the transport still exists.
    if (in_session) close_session();
    transport_.reset();
}

void network::reset_players() {
    for (player_info& p : g_players) name_free(p.name);
}

int network::connect_tcpip(const char* address) {
    // When already connected, the argument is not used: the session list is refreshed with the
    // stored address.
    if (connected) return enum_sessions();
    const char* text = address ? address : "";
    // The length must leave room for the terminator, since the text is copied with strcpy below.
    if (std::strlen(text) >= sizeof host_address) {
        debug_log("ERROR: al crear la direccion.");
        debug_log("network: the host address is longer than %d characters", int(sizeof host_address) - 1);
        return 0;
    }
    std::string why;
    if (!transport_->start_tcpip(why)) {
        last_result = NET_FAILED;
        log_failure("ERROR: al inciar la conexion.", why, true);
        return 0;
    }
    std::memset(host_address, 0, sizeof host_address);
    std::strcpy(host_address, text);
    connected = 1;
    return enum_sessions();
}

int network::connect_ipx() {
    std::string why;
    if (!transport_->start_ipx(why)) {
        last_result = NET_UNSUPPORTED;
        debug_log("ERROR: al inciar la conexion.");
        debug_log("network: %s", why.c_str());
        return 0;
    }
    connected = 1;
    enum_sessions();
    return enum_sessions();
}

int network::enum_sessions() {
    // The old list is emptied before the search, so a failed search leaves no rows that
    // join_session would accept.
    for (session_info& s : g_sessions) name_free(s.name);
    g_nsessions = 0;
    std::vector<plat::NetSessionInfo> found;
    std::string why;
    if (!connected || !transport_->enum_sessions(host_address, g_app_guid, kEnumTimeoutMs, kMaxSessions, found, why)) {
        last_result = NET_FAILED;
        log_failure("Error al enumerar las sesiones", connected ? why : "not connected", true);
        return 0;
    }
    last_result = 0;
    for (const plat::NetSessionInfo& f : found) {
        // The limit is also passed to the transport; testing it here keeps the fixed table within
        // bounds whatever comes back.
        if (g_nsessions >= kMaxSessions) break;
        session_info& s = g_sessions[g_nsessions++];
        copy_upper(s.name, f.name);
        s.instance = f.instance;
        s.flags = f.flags;
        s.max_players = f.max_players;
        s.current_players = f.current_players;
    }
    return 1;
}

int network::create_session(const char* name, int32_t max_players, int32_t flags) {
    if (max_players < 1 || max_players > kMaxPlayers) {
        debug_log("Error al crear la sesion");
        debug_log("network: %d players is not a session size (1 to %d)", max_players, kMaxPlayers);
        return 0;
    }
    char upper[64];
    copy_upper(upper, name);
    std::string why;
    if (!connected || !transport_->create_session(g_app_guid, upper, max_players, flags | kSessionAlwaysFlags, why)) {
        last_result = NET_FAILED;
        log_failure("Error al crear la sesion", connected ? why : "not connected", false);
        return 0;
    }
    enter_session(1);
    if (g_nsessions < kMaxSessions) {
        session_info& s = g_sessions[g_nsessions++];
        std::memcpy(s.name, upper, sizeof s.name);
        s.instance = g_app_guid;
        // The row keeps the caller's flags only; kSessionAlwaysFlags goes to the transport alone.
        s.flags = flags;
        s.max_players = max_players;
        s.current_players = 0;
    }
    return 1;
}

int network::join_session(int row) {
    // The row refers to the list as it stands now, so a row number chosen before another
    // enum_sessions may mean a different session.
    if (row < 0 || row >= g_nsessions) {
        debug_log("Error al conectarse a la sesion");
        debug_log("network: no session in row %d (%d listed)", row, g_nsessions);
        return 0;
    }
    std::string why;
    if (!connected || !transport_->join_session(g_app_guid, g_sessions[row].instance, why)) {
        last_result = NET_FAILED;
        log_failure("Error al conectarse a la sesion", connected ? why : "not connected", true);
        return 0;
    }
    enter_session(0);
    return 1;
}

// Common start of a hosted and a joined session. A my_slot of -1 is what create_player waits on,
// and a local_id of 0 makes frame refuse to send until there is a player.
void network::enter_session(int32_t as_host) {
    last_result = 0;
    my_slot = -1;
    TotPlayers = 0;
    in_session = 1;
    host = as_host;
    local_id = 0;
    reset_players();
}

void network::close_to_newcomers() {
    if (in_session && host) transport_->close_to_newcomers();
}

int network::close_session() {
    std::string why;
    // When the transport fails to close, in_session stays set and the player count is kept.
    if (!transport_->close_session(why)) {
        last_result = NET_FAILED;
        log_failure("Error al cerrar la sesion", why, false);
        return 0;
    }
    last_result = 0;
    TotPlayers = 0;
    in_session = 0;
    return 1;
}

int network::create_player(char* name) {
    char upper[64];
    copy_upper(upper, name);
    // Writes over existing characters only, since upper is never longer than name, and leaves the
    // terminator alone. Of a 70-character name the first 63 change and the last 7 stay. The buffer
    // must be writable, so a string literal cannot be passed.
    if (name) std::memcpy(name, upper, std::strlen(upper));  // the caller sees its name as the session does
    const int32_t flags = host ? kServerPlayer : 0;
    uint32_t id = 0;
    std::string why;
    if (!in_session || !transport_->create_player(upper, flags, id, why)) {
        last_result = NET_FAILED;
        log_failure("Error creando al jugador.", in_session ? why : "not in a session", true);
        return 0;
    }
    last_result = 0;
    // Must be set before add_player runs, here or from an announcement, because add_player finds
    // this player's row by comparing ids with local_id.
    local_id = id;
    if (host) add_player(id, upper, flags);
    // The host knows its row at once; a client learns it from the host's
    // announcement of its own player.
    const uint32_t start = plat::net_clock_ms();
    // Polling lets the receive hook run, so that the host's announcement reaches add_player, which
    // sets my_slot. A session lost meanwhile shows as in_session going to 0.
    while (my_slot < 0) {
        poll_messages();
        if (my_slot >= 0) break;
        if (!in_session) {
            debug_log("network: the session was lost before this player's row was known");
            return 0;
        }
        if (plat::net_clock_ms() - start >= kSlotWaitMs) {
            debug_log("network: the host did not announce this player within %u ms", kSlotWaitMs);
            return 0;
        }
        plat::net_sleep_ms(1);
    }
    return 1;
}

bool network::send_one(uint32_t to, bool guaranteed, const void* data, size_t size) {
    std::string why;
    if (!transport_->send(local_id, to, guaranteed, data, size, why)) {
        last_result = NET_FAILED;
        debug_log("ERROR: Mandando paquetes.");
        if (!why.empty()) debug_log("network: %s", why.c_str());
        return false;
    }
    last_result = 0;
    return true;
}

// Builds the bytes to send in a copy, so the sender's slot can be written at offset 2 without
// touching the caller's message.
bool network::frame(const void* message, int32_t size, int16_t slot, std::vector<uint8_t>& out) const {
    if (!connected || !in_session || !local_id) {
        debug_log("network: nothing sent, not in a session");
        return false;
    }
    // A negative size is refused here as well, before it could reach the copy.
    if (!message || size < plat::kNetMinMessage || size_t(size) > plat::net_config().max_message) {
        debug_log("network: a message of %d bytes is not sent", size);
        return false;
    }
    out.assign(static_cast<const uint8_t*>(message), static_cast<const uint8_t*>(message) + size);
    write_slot(out, slot);
    return true;
}

// Returns 0 when sent, and 1 on a host with no other player to send to. A client stamps slot -1,
// which asks the host to pass the message on, while the host stamps its own row 0 and sends to
// every other row itself.
int32_t network::send(int32_t flags, const void* message, int32_t size) {
    std::vector<uint8_t> m;
    if (!frame(message, size, host ? 0 : -1, m)) return NET_SEND_FAILED;
    const bool guaranteed = (flags & NET_GUARANTEED) != 0;
    if (host) {
        if (TotPlayers <= 1) return 1;
        int32_t result = 0;
        for (int i = 1; i < TotPlayers; ++i)
            result = send_one(uint32_t(g_players[i].id), guaranteed, m.data(), m.size()) ? 0 : last_result;
        return result;
    }
    return send_one(TotPlayers > 0 ? uint32_t(g_players[0].id) : 0, guaranteed, m.data(), m.size()) ? 0 : last_result;
}

int32_t network::send_to_host(int32_t flags, const void* message, int32_t size) {
    std::vector<uint8_t> m;
    if (!frame(message, size, 0, m)) return NET_SEND_FAILED;
    // The host addresses itself by its own id. When such a message comes back, game_message skips
    // the client checks because the sender equals local_id.
    const uint32_t to = host ? local_id : TotPlayers > 0 ? uint32_t(g_players[0].id) : 0;
    return send_one(to, (flags & NET_GUARANTEED) != 0, m.data(), m.size()) ? 0 : last_result;
}

void network::receive() {
    if (!connected) return;
    // Bounded: what keeps arriving meanwhile waits for the next call.
    for (int i = 0; i < 100000 && receive_one(); ++i) {
    }
}

// False means that no message was waiting. A dropped message still counts as true, otherwise
// receive would stop with others left in the queue.
bool network::receive_one() {
    plat::NetMessage m;
    if (transport_->receive(m) != plat::NetReceive::message) return false;
    if (m.system != plat::NetSystem::none) {
        system_message(m);
        return true;
    }
    const int size = int(m.data.size());
    if (size < plat::kNetMinMessage) {
        debug_log("network: dropped a message of %d bytes from player %u", size, m.from);
        return true;
    }
    if (size_t(size) > plat::net_config().max_message) {
        debug_log("network: dropped a message of %d bytes from player %u", size, m.from);
        return true;
    }
    // The top bit of the type marks engine messages, so game types must stay below 0x8000.
    if (type_of(m.data) & 0x8000)
        engine_message(m);
    else
        game_message(m);
    return true;
}

void network::engine_message(const plat::NetMessage& m) {
    const uint16_t type = type_of(m.data);
    // Players come and go only by the host's word: on the host from the
    // session layer, on a client from the host's announcements.
    if (host) {
        debug_log("network: engine message 0x%04X from player %u ignored", type, m.from);
        return;
    }
    const uint8_t* d = m.data.data();
    // The exact size is tested before the fixed offsets are read: id at 4, name at 8, flags at 8 +
    // 64 = 72. send_joined writes the same layout, and the two must change together.
    if (type == NET_JOINED && m.data.size() == size_t(kJoinedSize)) {
        char name[64];
        std::memcpy(name, d + 8, sizeof name);
        // The name comes from the network and may lack a terminator.
        name[63] = 0;
        add_player(plat::read_le32(d + 4), name, int32_t(plat::read_le32(d + 72)));
    } else if (type == NET_LEFT && m.data.size() == size_t(kLeftSize)) {
        remove_player(plat::read_le32(d + 4));
    } else {
        debug_log("network: engine message 0x%04X of %d bytes ignored", type, int(m.data.size()));
    }
}

void network::game_message(plat::NetMessage& m) {
    const int16_t claimed = slot_of(m.data);
    if (host && m.from != local_id) {
        // A client's message: its row is the one of the connection it came
        // on. -1 asks the host to pass it on, 0 is for the host alone.
        const int row = player_index(m.from);
        // An unknown sender gives -1, and row 0 is the host's own, so a client's row is at least
        // 1.
        if (row <= 0) {
            debug_log("network: message from unknown player %u ignored", m.from);
            return;
        }
        if (claimed != -1 && claimed != 0) {
            debug_log("network: message type %u from player %u claims slot %d; ignored", type_of(m.data), m.from, claimed);
            return;
        }
        // The row replaces the claimed slot before anything is passed on. With four players, a
        // message from row 2 marked -1 goes out as slot 2 to rows 1 and 3, then to the host's own
        // receiver; one marked 0 goes to the receiver only.
        write_slot(m.data, int16_t(row));
        if (claimed == -1 && TotPlayers > 1)
            for (int i = 1; i < TotPlayers; ++i)
                if (i != row) send_one(uint32_t(g_players[i].id), m.guaranteed, m.data.data(), m.data.size());
    } else if (!host && (claimed < 0 || claimed >= TotPlayers)) {
        // A client accepts only slots of filled rows, so the receiver can look the sender up in
        // g_players.
        debug_log("network: message type %u with sender slot %d (of %d players) ignored", type_of(m.data), claimed, TotPlayers);
        return;
    }
    // The receiver gets the whole message, type and slot included. The bytes belong to a local of
    // receive_one, so whatever must outlast the call has to be copied.
    if (receiver) receiver(m.data.data(), int32_t(m.data.size()), m.from, m.to);
}

void network::send_joined(uint32_t to, const player_info& p) {
    uint8_t msg[kJoinedSize] = {};
    plat::write_le16(msg, NET_JOINED);
    plat::write_le32(msg + 4, uint32_t(p.id));
    std::memcpy(msg + 8, p.name, sizeof p.name);
    msg[8 + 63] = 0;
    plat::write_le32(msg + 72, uint32_t(p.flags));
    // Sent guaranteed, because a lost announcement would leave the client's rows different from
    // the host's.
    send_one(to, true, msg, sizeof msg);
}

void network::system_message(const plat::NetMessage& m) {
    switch (m.system) {
    case plat::NetSystem::player_created: {
        if (!host) return;
        // Tested before anyone is told; the same test inside add_player would come after the
        // announcements had gone out.
        if (TotPlayers >= kMaxPlayers) {
            debug_log("network: player %u refused, the table is full", m.player);
            return;
        }
        player_info newcomer{};
        newcomer.id = int32_t(m.player);
        copy_upper(newcomer.name, m.name);
        newcomer.flags = m.flags;
        // The order keeps rows equal everywhere. With the host in row 0 and A in row 1, a joining
        // B is announced to A, added as row 2, and then sent the host, A and itself in that order,
        // so B also finds itself in row 2.
        for (int i = 1; i < TotPlayers; ++i) send_joined(uint32_t(g_players[i].id), newcomer);
        add_player(m.player, newcomer.name, newcomer.flags);
        for (int i = 0; i < TotPlayers; ++i) send_joined(m.player, g_players[i]);
        break;
    }
    case plat::NetSystem::player_destroyed: {
        if (!host) return;
        uint8_t msg[kLeftSize] = {};
        plat::write_le16(msg, NET_LEFT);
        plat::write_le32(msg + 4, m.player);
        // The leaving player is still in the table at this point and is skipped by its id; row 0
        // is the host itself.
        for (int i = 1; i < TotPlayers; ++i)
            if (uint32_t(g_players[i].id) != m.player) send_one(uint32_t(g_players[i].id), true, msg, sizeof msg);
        remove_player(m.player);
        break;
    }
    case plat::NetSystem::session_lost:
        debug_log("network: the session was lost");
        // Clears in_session when it succeeds, which also ends a create_player call still waiting
        // for its row.
        close_session();
        break;
    default:
        break;
    }
}

int network::player_index(uint32_t id) const {
    for (int i = 0; i < TotPlayers; ++i)
        if (uint32_t(g_players[i].id) == id) return i;
    return -1;
}

void network::add_player(uint32_t id, const char* name, int32_t flags) {
    // Id 0 is refused because local_id is 0 while there is no local player, and the two would
    // match below.
    if (id == 0 || player_index(id) >= 0) {
        debug_log("network: player %u is already in the table", id);
        return;
    }
    if (TotPlayers >= kMaxPlayers) {
        debug_log("network: player %u refused, the table is full", id);
        return;
    }
    player_info& p = g_players[TotPlayers];
    p.id = int32_t(id);
    copy_upper(p.name, name);
    p.flags = flags;
    // Taken before the count goes up, when TotPlayers is still the index of the new row.
    if (id == local_id) my_slot = TotPlayers;
    ++TotPlayers;
    g_sessions[0].current_players = TotPlayers;
}

void network::remove_player(uint32_t id) {
    const int row = player_index(id);
    if (row < 0) return;
    // Later players move up one row, so their slots change: with rows 0 to 3, removing row 1 turns
    // 2 into 1 and 3 into 2, and row 3 becomes free. A slot number must not be kept across a
    // departure.
    for (int i = row; i + 1 < TotPlayers; ++i) g_players[i] = g_players[i + 1];
    --TotPlayers;
    g_players[TotPlayers] = player_info{};
    name_free(g_players[TotPlayers].name);
    // Looked up again because the local row may have moved; it becomes -1 when the local player is
    // the one removed.
    my_slot = player_index(local_id);
    g_sessions[0].current_players = TotPlayers;
}
