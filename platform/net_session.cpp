// The session layer over ENet.
//
// One ENet host per session. The host's socket also answers session queries:
// a 20-byte datagram "VMNQ" + the game's id gets one reply with the session's
// name, instance id, flags and player counts; no other datagram is taken for
// a query. On an ENet connection every packet starts with a kind byte:
//   HELLO          client -> host  "VMNS", game id, instance id (37 bytes)
//   WELCOME        host -> client  the join is accepted (1 byte)
//   REFUSE         host -> client  reason byte; the host then hangs up
//   CREATE_PLAYER  client -> host  int32 flags, char name[64] (69 bytes)
//   PLAYER_ID      host -> client  uint32 id, 0 = refused (5 bytes)
//   DATA           both ways       uint32 from, uint32 to, the message
// Channel 0 carries everything reliable and in order; channel 1 the
// unguaranteed messages. The host never believes a client's "from": it is
// the player of the connection the packet came in on.
#include "platform/net_session.h"

#include <enet/enet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <random>
#include <thread>
#include <unordered_map>

#include "platform/le_bytes.h"
#include "platform/log.h"
#include "platform/platform.h"

namespace plat {

namespace {

NetConfig g_config;

// These numbers travel as the first byte of a packet, so both ends must agree on them; renumbering
// breaks play between old and new builds.
enum Kind : uint8_t { HELLO = 1, WELCOME = 2, REFUSE = 3, CREATE_PLAYER = 4, PLAYER_ID = 5, DATA = 6 };
// Starts at 1 because refused_ uses 0 for "not refused".
enum Refusal : uint8_t { REFUSE_WRONG_SESSION = 1, REFUSE_FULL = 2, REFUSE_CLOSED = 3 };

constexpr char kQueryMagic[4] = {'V', 'M', 'N', 'Q'};
constexpr char kReplyMagic[4] = {'V', 'M', 'N', 'R'};
constexpr char kHelloMagic[4] = {'V', 'M', 'N', 'S'};
constexpr size_t kQuerySize = 4 + 16;
// Magic at 0, game id at 4, instance id at 20, flags, limit and player count at 36, 40 and 44,
// name at 48. answer_query() writes these offsets and enum_sessions() reads them, so they change
// together.
constexpr size_t kReplySize = 4 + 16 + 16 + 12 + kNetNameSize;
constexpr size_t kHelloSize = 1 + 4 + 16 + 16;
constexpr size_t kCreatePlayerSize = 1 + 4 + kNetNameSize;
constexpr size_t kDataHeader = 9;
// The limit of one wait, not of a whole join: connecting and waiting for WELCOME may take this
// long each, 10 seconds together.
constexpr uint32_t kHandshakeMs = 5000;   // connect, hello, player id
constexpr uint32_t kHelloDeadlineMs = 5000;  // a connection that never says hello is dropped
constexpr uint32_t kCloseMs = 300;        // time given to the good-byes
// Session flags that close a session to newcomers.
constexpr int32_t kNoNewPlayers = 0x1 | 0x20;

// The zero fill ends the name after at most kNetNameSize - 1 characters and keeps stale bytes out
// of the replies that send the whole array. A null name becomes an empty one.
void copy_name(char (&dst)[kNetNameSize], const char* src) {
    std::memset(dst, 0, sizeof dst);
    if (src) std::strncpy(dst, src, kNetNameSize - 1);
}

std::string address_text(const ENetAddress& a) {
    char ip[64] = "?";
    enet_address_get_host_ip(&a, ip, sizeof ip);
    return std::string(ip) + ":" + std::to_string(a.port);
}

// The library is started once per process; a failure is remembered and reported again on later
// calls instead of being retried.
bool enet_ready(std::string& error) {
    static int state = 0;  // 0 not tried, 1 ready, -1 failed
    if (state == 0) state = enet_initialize() == 0 ? 1 : -1;
    if (state < 0) error = "the network library cannot start";
    return state > 0;
}

NetGuid new_instance_id() {
    std::random_device rd;
    NetGuid g;
    for (size_t i = 0; i < g.size(); i += 4) write_le32(&g[i], rd());
    return g;
}

bool loopback_only() { return g_config.loopback || headless(); }
constexpr uint32_t kLoopbackSearchMs = 1000;

// "name" or "name:port" into an address; the port defaults to the session port.
bool parse_address(const std::string& text, ENetAddress& out) {
    std::string host = text;
    uint16_t port = g_config.port ? g_config.port : kNetDefaultPort;
    const size_t colon = text.rfind(':');
    // Splits at the last colon. Without one the whole text is the host and the configured or
    // default port stands.
    if (colon != std::string::npos) {
        host = text.substr(0, colon);
        const std::string p = text.substr(colon + 1);
        // One to five digits, so stoul can neither throw nor overflow: 99999 gets through here and
        // fails the range check below.
        if (p.empty() || p.size() > 5 || p.find_first_not_of("0123456789") != std::string::npos) return false;
        const unsigned long v = std::stoul(p);
        if (v == 0 || v > 65535) return false;
        port = uint16_t(v);
    }
    if (host.empty() || enet_address_set_host(&out, host.c_str()) != 0) return false;
    out.port = port;
    return true;
}

// Where a search without an address asks: every interface's broadcast address
// and the limited broadcast; on the loopback network the local host.
std::vector<ENetAddress> search_targets(uint16_t port) {
    std::vector<ENetAddress> targets;
    ENetAddress a{};
    a.port = port;
    if (loopback_only()) {
        enet_address_set_host_ip(&a, "127.0.0.1");
        targets.push_back(a);
        return targets;
    }
    a.host = ENET_HOST_BROADCAST;
    targets.push_back(a);
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) == 0) {
        for (ifaddrs* i = list; i; i = i->ifa_next) {
            if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
            if (!(i->ifa_flags & IFF_BROADCAST) || !i->ifa_broadaddr) continue;
            ENetAddress b{};
            b.port = port;
            // Copied without swapping: both sides hold the address in network byte order, while
            // ENet keeps the port in the machine's order.
            b.host = reinterpret_cast<const sockaddr_in*>(i->ifa_broadaddr)->sin_addr.s_addr;
            // Two interfaces can share a broadcast address; asking it twice would only double the
            // traffic.
            if (std::none_of(targets.begin(), targets.end(), [&](const ENetAddress& t) { return t.host == b.host; }))
                targets.push_back(b);
        }
        freeifaddrs(list);
    }
    return targets;
}

class EnetTransport;
// ENet's intercept callback receives just the ENetHost, so this map leads back to the transport
// that owns it. create_session() adds the entry and destroy_host() removes it before the host is
// freed.
std::unordered_map<ENetHost*, EnetTransport*>& hosts_answering() {
    static std::unordered_map<ENetHost*, EnetTransport*> m;
    return m;
}

// No thread works in the background: incoming packets are handled inside receive(), when its queue
// is empty, and inside the waits of joining, creating a player and closing. Both ways lead through
// handle(), which updates the connection state and appends to queue_ what the game should see.
// role_ decides which half of the fields below is in use. Nothing is locked, so one thread should
// own a transport.
class EnetTransport final : public NetTransport {
public:
    // Destroying an open session still says good-bye, which can take up to kCloseMs.
    ~EnetTransport() override {
        std::string ignored;
        close_session(ignored);
    }

    bool start_tcpip(std::string& error) override { return enet_ready(error); }
    bool start_ipx(std::string& error) override {
        error = "IPX is not available on this system; use TCP/IP";
        return false;
    }

    bool enum_sessions(const std::string& address, const NetGuid& app, uint32_t timeout_ms, int max_rows,
                       std::vector<NetSessionInfo>& out, std::string& error) override;
    bool create_session(const NetGuid& app, const char* name, int32_t max_players, int32_t flags,
                        std::string& error) override;
    bool join_session(const NetGuid& app, const NetGuid& instance, std::string& error) override;
    bool close_session(std::string& error) override;
    bool create_player(const char* name, int32_t flags, uint32_t& id, std::string& error) override;
    bool send(uint32_t from, uint32_t to, bool guaranteed, const void* data, size_t size,
              std::string& error) override;
    NetReceive receive(NetMessage& out) override;
    uint16_t port() const override { return port_; }
    // From then on answer_query() stays silent and a new HELLO gets REFUSE_CLOSED. Connections
    // already welcomed stay and may still create their player.
    void close_to_newcomers() override {
        if (role_ == Role::host) session_.flags |= 0x1;
    }

    // A datagram on the host's socket that is a session query: answered here.
    bool answer_query(const ENetAddress& from, const uint8_t* data, size_t size);

private:
    enum class Role { none, host, client };
    // A connection as the host sees it: first hello is set, then player gets an id. connected_at
    // starts the time allowed for the hello.
    struct Peer {
        bool hello = false;
        uint32_t player = 0;
        uint32_t connected_at = 0;
    };

    ENetHost* make_host(const ENetAddress* bind, size_t peers, std::string& error);
    void destroy_host();
    void service();
    void handle(const ENetEvent& ev);
    void host_packet(ENetPeer* peer, const ENetPacket* packet, uint8_t channel);
    void client_packet(const ENetPacket* packet, uint8_t channel);
    bool send_packet(ENetPeer* peer, uint8_t channel, const std::vector<uint8_t>& bytes, bool reliable);
    bool wait_for(const std::function<bool()>& done, uint32_t ms);
    int32_t current_players() const;
    int joined_connections() const;
    void refuse(ENetPeer* peer, Refusal why);

    Role role_ = Role::none;
    ENetHost* enet_ = nullptr;
    uint16_t port_ = 0;
    // Game messages and system notices together, in the order receive() hands them out.
    std::deque<NetMessage> queue_;
    // Host.
    NetGuid app_{};
    // Holds the name, instance id, flags and limit of the hosted session; the player count sent in
    // replies is worked out afresh by current_players().
    NetSessionInfo session_;
    uint32_t host_player_ = 0;
    // Ids start at 1 because 0 stands for "no player", and they only count up, so a player who
    // leaves does not pass an id on to the next one.
    uint32_t next_id_ = 1;
    // One entry per connection, from its CONNECT event to its DISCONNECT event.
    std::unordered_map<ENetPeer*, Peer> peers_;
    // Client.
    ENetPeer* server_ = nullptr;
    bool welcomed_ = false;
    int refused_ = 0;
    bool lost_ = false;
    // Tells a refusal, which is an answer carrying id 0, from no answer at all.
    bool id_answer_ = false;
    uint32_t my_player_ = 0;
    // Addresses by instance id from the latest enum_sessions() call. join_session() looks here, so
    // a session must have been found by that search before it can be joined.
    std::map<NetGuid, ENetAddress> found_;
};

// Returning 1 tells ENet that the datagram is dealt with; 0 lets ENet treat it as its own traffic.
// Session queries and game packets can therefore share one socket and port.
int ENET_CALLBACK intercept_query(ENetHost* host, ENetEvent*) {
    if (host->receivedDataLength != kQuerySize || std::memcmp(host->receivedData, kQueryMagic, 4) != 0) return 0;
    auto it = hosts_answering().find(host);
    if (it == hosts_answering().end()) return 1;
    it->second->answer_query(host->receivedAddress, host->receivedData, host->receivedDataLength);
    return 1;
}

// A null bind address gives a client socket on a port of the system's choice. The 2 is the channel
// count, reliable and unguaranteed; the zeros set no bandwidth limit.
ENetHost* EnetTransport::make_host(const ENetAddress* bind, size_t peers, std::string& error) {
    ENetHost* h = enet_host_create(bind, peers, 2, 0, 0);
    if (!h) {
        error = bind ? "cannot open the session port " + std::to_string(bind->port) : "cannot open a network socket";
        return nullptr;
    }
    // A message somewhat over the agreed size is still taken in whole (and
    // refused with a log line); nothing far larger is put together at all,
    // and a peer cannot make us buffer more than a few megabytes.
    h->maximumPacketSize = 4 * g_config.max_message + kDataHeader;
    h->maximumWaitingData = 8u << 20;
    return h;
}

// Also works when no host is open, and brings the role and connection fields back to their start.
// queue_ is left to the callers, and found_ stays, so a failed join can be tried again without a
// new search.
void EnetTransport::destroy_host() {
    if (enet_) {
        hosts_answering().erase(enet_);
        enet_host_destroy(enet_);
    }
    enet_ = nullptr;
    server_ = nullptr;
    peers_.clear();
    role_ = Role::none;
    port_ = 0;
    host_player_ = 0;
    my_player_ = 0;
    welcomed_ = lost_ = id_answer_ = false;
    refused_ = 0;
}

bool EnetTransport::enum_sessions(const std::string& address, const NetGuid& app, uint32_t timeout_ms,
                                  int max_rows, std::vector<NetSessionInfo>& out, std::string& error) {
    // Emptied before anything can fail, so a failed search leaves no old rows and no old addresses
    // to join.
    out.clear();
    found_.clear();
    if (!enet_ready(error)) return false;
    // On the loopback network a host answers at once: a shorter search.
    if (loopback_only() && timeout_ms > kLoopbackSearchMs) timeout_ms = kLoopbackSearchMs;
    std::vector<ENetAddress> targets;
    if (!address.empty()) {
        ENetAddress a{};
        if (!parse_address(address, a)) {
            error = "bad host address \"" + address + "\"";
            return false;
        }
        targets.push_back(a);
    } else {
        targets = search_targets(g_config.port ? g_config.port : kNetDefaultPort);
    }
    ENetSocket sock = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    if (sock == ENET_SOCKET_NULL) {
        error = "cannot open a network socket";
        return false;
    }
    ENetAddress any{};
    any.host = ENET_HOST_ANY;
    any.port = 0;
    enet_socket_bind(sock, &any);
    // Non-blocking, so the inner loop below can read until nothing is left instead of hanging on
    // the last receive.
    enet_socket_set_option(sock, ENET_SOCKOPT_NONBLOCK, 1);
    // The system refuses to send to a broadcast address without this option; a search with a given
    // address asks that host alone.
    if (address.empty()) enet_socket_set_option(sock, ENET_SOCKOPT_BROADCAST, 1);

    uint8_t query[kQuerySize];
    std::memcpy(query, kQueryMagic, 4);
    std::memcpy(query + 4, app.data(), 16);
    const uint32_t start = net_clock_ms();
    uint32_t next_query = start;
    bool done = false;
    while (!done) {
        const uint32_t now = net_clock_ms();
        // Unsigned subtraction stays right when the millisecond clock wraps.
        const uint32_t elapsed = now - start;
        if (elapsed >= timeout_ms) break;
        // Due on the first pass too, since next_query starts out equal to the start time.
        if (int32_t(now - next_query) >= 0) {
            for (const ENetAddress& t : targets) {
                ENetBuffer b{query, sizeof query};
                enet_socket_send(sock, &t, &b, 1);
            }
            next_query = now + 250;  // queries may be lost: ask again
        }
        // Sleeps until the nearest of three points: with 100 ms left and the next query in 150 ms,
        // the wait is 50. next_query lies ahead of now at this point, so the subtraction cannot
        // wrap.
        uint32_t wait = std::min<uint32_t>({timeout_ms - elapsed, next_query - now, 50});
        uint32_t cond = ENET_SOCKET_WAIT_RECEIVE;
        if (enet_socket_wait(sock, &cond, wait) != 0 || !(cond & ENET_SOCKET_WAIT_RECEIVE)) continue;
        for (;;) {
            // The spare byte lets an overlong datagram be noticed; in a buffer of the exact size a
            // cut-off one could pass for a proper reply.
            uint8_t reply[kReplySize + 1];
            ENetBuffer b{reply, sizeof reply};
            ENetAddress from{};
            const int n = enet_socket_receive(sock, &from, &b, 1);
            if (n <= 0) break;
            if (size_t(n) != kReplySize || std::memcmp(reply, kReplyMagic, 4) != 0 ||
                std::memcmp(reply + 4, app.data(), 16) != 0) {
                log("network: ignored a bad session reply (%d bytes) from %s", n, address_text(from).c_str());
                continue;
            }
            NetSessionInfo s;
            std::memcpy(s.instance.data(), reply + 20, 16);
            s.flags = int32_t(read_le32(reply + 36));
            s.max_players = int32_t(read_le32(reply + 40));
            s.current_players = int32_t(read_le32(reply + 44));
            std::memcpy(s.name, reply + 48, kNetNameSize);
            // The name came over the network and may lack its end.
            s.name[kNetNameSize - 1] = 0;
            // A host answers repeated queries, and may be reached through several broadcast
            // addresses. The instance id makes it one row, with the address that answered first.
            if (found_.count(s.instance)) continue;
            found_[s.instance] = from;
            out.push_back(s);
            // One reply is enough for a named host or the loopback network; a broadcast search
            // goes on until the rows are full or the time is up.
            if (!address.empty() || loopback_only() || int(out.size()) >= max_rows) {
                done = true;
                break;
            }
        }
    }
    enet_socket_destroy(sock);
    // Finding nothing is still a success with an empty list; false is kept for a search that could
    // not start.
    return true;
}

// Gives no reply for another game's id or when the session is full or closed, so such a session
// simply does not turn up in searches.
bool EnetTransport::answer_query(const ENetAddress& from, const uint8_t* data, size_t size) {
    if (size != kQuerySize || std::memcmp(data + 4, app_.data(), 16) != 0) return false;
    const int32_t current = current_players();
    if (current >= session_.max_players || (session_.flags & kNoNewPlayers)) return false;
    uint8_t reply[kReplySize] = {};
    std::memcpy(reply, kReplyMagic, 4);
    std::memcpy(reply + 4, app_.data(), 16);
    std::memcpy(reply + 20, session_.instance.data(), 16);
    write_le32(reply + 36, uint32_t(session_.flags));
    write_le32(reply + 40, uint32_t(session_.max_players));
    write_le32(reply + 44, uint32_t(current));
    std::memcpy(reply + 48, session_.name, kNetNameSize);
    ENetBuffer b{reply, sizeof reply};
    // Sent from the session's own socket: the searcher keeps the sender's address and later
    // connects to it, so a reply from another socket would lead the join astray.
    return enet_socket_send(enet_->socket, &from, &b, 1) == int(sizeof reply);
}

// Opens the session without a player; the host takes part after its own create_player() call. On
// failure the role stays none, so the call can be repeated.
bool EnetTransport::create_session(const NetGuid& app, const char* name, int32_t max_players, int32_t flags,
                                   std::string& error) {
    if (role_ != Role::none) {
        error = "already in a session";
        return false;
    }
    if (!enet_ready(error)) return false;
    ENetAddress bind{};
    bind.host = ENET_HOST_ANY;
    if (loopback_only()) enet_address_set_host_ip(&bind, "127.0.0.1");
    bind.port = g_config.port;
    // Room for kNetMaxPlayers connections whatever the session's own limit is; a client beyond
    // that limit can thus connect and be told that the session is full.
    enet_ = make_host(&bind, kNetMaxPlayers, error);
    if (!enet_) return false;
    ENetAddress bound{};
    // Asks the socket for its real port, because a configured port of 0 lets the system choose
    // one.
    port_ = enet_socket_get_address(enet_->socket, &bound) == 0 ? bound.port : g_config.port;
    enet_->intercept = intercept_query;
    hosts_answering()[enet_] = this;
    role_ = Role::host;
    app_ = app;
    copy_name(session_.name, name);
    session_.instance = new_instance_id();
    session_.flags = flags;
    // A limit of 0 becomes 1, a session for the host alone.
    session_.max_players = std::clamp<int32_t>(max_players, 1, kNetMaxPlayers);
    session_.current_players = 0;
    host_player_ = 0;
    next_id_ = 1;
    queue_.clear();
    return true;
}

// Runs the network until done() holds or the time is up, sleeping at most 10 ms at a stretch.
// Events go through handle() meanwhile, so game messages that arrive during a wait are queued, not
// lost. done() is tested before the clock, so a condition already met succeeds even with ms at 0.
bool EnetTransport::wait_for(const std::function<bool()>& done, uint32_t ms) {
    const uint32_t start = net_clock_ms();
    while (!done()) {
        if (net_clock_ms() - start >= ms || !enet_) return false;
        ENetEvent ev;
        const int r = enet_host_service(enet_, &ev, 10);
        if (r < 0) return false;
        if (r > 0) handle(ev);
    }
    return true;
}

// Two steps, each with its own wait: the ENet connection first, then HELLO and the host's answer.
// A failure in either destroys the host again and returns the role to none, so another join can
// follow.
bool EnetTransport::join_session(const NetGuid& app, const NetGuid& instance, std::string& error) {
    if (role_ != Role::none) {
        error = "already in a session";
        return false;
    }
    auto it = found_.find(instance);
    if (it == found_.end()) {
        error = "no such session among those found";
        return false;
    }
    const ENetAddress where = it->second;
    enet_ = make_host(nullptr, 1, error);
    if (!enet_) return false;
    role_ = Role::client;
    queue_.clear();
    server_ = enet_host_connect(enet_, &where, 2, 0);
    if (!server_) {
        destroy_host();
        error = "cannot connect to " + address_text(where);
        return false;
    }
    // Looks at the peer's state because handle() does nothing on a client's CONNECT event.
    if (!wait_for([&] { return server_ && server_->state == ENET_PEER_STATE_CONNECTED; }, kHandshakeMs)) {
        destroy_host();
        error = "no answer from " + address_text(where);
        return false;
    }
    // The zero keeps ENet's default for the first argument. With drop_after_ms at 10000 a peer
    // that stops acknowledging is given up after between 5 and 10 seconds.
    enet_peer_timeout(server_, 0, g_config.drop_after_ms / 2, g_config.drop_after_ms);
    std::vector<uint8_t> hello(kHelloSize);
    hello[0] = HELLO;
    std::memcpy(&hello[1], kHelloMagic, 4);
    std::memcpy(&hello[5], app.data(), 16);
    std::memcpy(&hello[21], instance.data(), 16);
    send_packet(server_, 0, hello, true);
    if (!wait_for([&] { return welcomed_ || refused_ || lost_; }, kHandshakeMs) || !welcomed_) {
        // The reason is read before destroy_host(), which sets refused_ back to 0.
        error = refused_ == REFUSE_FULL     ? "the session is full"
                : refused_ == REFUSE_CLOSED ? "the session takes no new players"
                : refused_                  ? "the host refused the join"
                                            : "the host did not accept the join";
        destroy_host();
        return false;
    }
    return true;
}

bool EnetTransport::close_session(std::string& /*error*/) {
    // Without an open host there is nobody to tell, but messages left in the queue are still
    // dropped.
    if (!enet_) {
        destroy_host();
        queue_.clear();
        return true;
    }
    // After what is still queued: the last messages before a close (a
    // barrier's arrival, say) still reach the others.
    if (role_ == Role::host) {
        for (auto& [peer, state] : peers_) enet_peer_disconnect_later(peer, 0);
        // Each DISCONNECT handled during the wait erases an entry of peers_, so the wait has to
        // stay outside the loop over that map.
        wait_for([&] { return enet_->connectedPeers == 0; }, kCloseMs);
    } else if (server_ && !lost_) {
        enet_peer_disconnect_later(server_, 0);
        // The end of the connection reaches handle() as a DISCONNECT event, which sets lost_.
        wait_for([&] { return lost_; }, kCloseMs);
    }
    destroy_host();
    // The wait may have queued player_destroyed or session_lost notices, which belong to the
    // session just closed and must not show up in the next one.
    queue_.clear();
    return true;
}

// The host numbers its own player on the spot, without using name or flags and without queuing a
// player_created notice. A client sends a request and waits for the id, handling other packets
// meanwhile. Either way a machine has one player per session.
bool EnetTransport::create_player(const char* name, int32_t flags, uint32_t& id, std::string& error) {
    if (role_ == Role::host) {
        if (host_player_) {
            error = "this machine already has its player";
            return false;
        }
        host_player_ = next_id_++;
        id = host_player_;
        return true;
    }
    if (role_ != Role::client || !server_ || lost_) {
        error = "not in a session";
        return false;
    }
    if (my_player_) {
        error = "this machine already has its player";
        return false;
    }
    std::vector<uint8_t> p(kCreatePlayerSize, 0);
    p[0] = CREATE_PLAYER;
    write_le32(&p[1], uint32_t(flags));
    // Copies one byte less than the field into a zeroed buffer, so the name keeps its end.
    if (name) std::strncpy(reinterpret_cast<char*>(&p[5]), name, kNetNameSize - 1);
    // Cleared before the request goes out; otherwise the answer to an earlier, refused request
    // would end the wait at once.
    id_answer_ = false;
    if (!send_packet(server_, 0, p, true) || !wait_for([&] { return id_answer_ || lost_; }, kHandshakeMs) ||
        !my_player_) {
        error = lost_ ? "the session was lost" : id_answer_ ? "the host refused the player" : "the host did not answer";
        return false;
    }
    id = my_player_;
    return true;
}

bool EnetTransport::send_packet(ENetPeer* peer, uint8_t channel, const std::vector<uint8_t>& bytes, bool reliable) {
    // Without the reliable flag, a message too large for one datagram is split into unreliable
    // fragments; ENet would otherwise send the pieces reliably.
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(),
                                            reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT);
    if (!packet) return false;
    if (enet_peer_send(peer, channel, packet) != 0) {
        // ENet takes over the packet when enet_peer_send succeeds; after a failure it is still
        // ours to free.
        enet_packet_destroy(packet);
        return false;
    }
    // Sends now rather than at the next service call, which may be a frame away.
    enet_host_flush(enet_);
    return true;
}

// A host picks the connection by the receiving player's id. A client has a single connection and
// sends everything to the host, with the wanted receiver noted in the packet. Success means the
// message was queued for sending, not that it has arrived.
bool EnetTransport::send(uint32_t from, uint32_t to, bool guaranteed, const void* data, size_t size,
                         std::string& error) {
    if (!data || size == 0 || size > g_config.max_message) {
        error = "message of " + std::to_string(size) + " bytes not sent";
        return false;
    }
    ENetPeer* peer = nullptr;
    if (role_ == Role::host) {
        if (from != host_player_ || !host_player_) {
            error = "the sender is not this machine's player";
            return false;
        }
        if (to == host_player_) {  // to ourselves: straight into the queue
            NetMessage m;
            m.from = m.to = host_player_;
            m.guaranteed = guaranteed;
            m.data.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
            queue_.push_back(std::move(m));
            return true;
        }
        for (auto& [p, state] : peers_)
            if (state.player == to) peer = p;
        if (!peer) {
            error = "no player " + std::to_string(to) + " in the session";
            return false;
        }
    } else if (role_ == Role::client && server_ && !lost_ && my_player_) {
        peer = server_;
        // Whatever sender the caller named, a client speaks as its own player.
        from = my_player_;
    } else {
        error = "not in a session";
        return false;
    }
    std::vector<uint8_t> bytes(kDataHeader + size);
    bytes[0] = DATA;
    write_le32(&bytes[1], from);
    write_le32(&bytes[5], to);
    std::memcpy(&bytes[kDataHeader], data, size);
    // Channel and reliability go together: the receiver sets guaranteed from the channel number
    // alone.
    if (!send_packet(peer, guaranteed ? 0 : 1, bytes, guaranteed)) {
        error = "the network library refused the message";
        return false;
    }
    return true;
}

// Counts players, the host's own included. A connection that was welcomed but has not asked for a
// player yet is left out here and counted by joined_connections().
int32_t EnetTransport::current_players() const {
    int32_t n = host_player_ ? 1 : 0;
    for (const auto& [peer, state] : peers_)
        if (state.player) ++n;
    return n;
}

// A welcomed connection holds a seat before it has its player, so two clients joining at once
// cannot both get the last one.
int EnetTransport::joined_connections() const {
    int n = 0;
    for (const auto& [peer, state] : peers_)
        if (state.hello) ++n;
    return n;
}

void EnetTransport::refuse(ENetPeer* peer, Refusal why) {
    send_packet(peer, 0, {REFUSE, why}, true);
    // The later form sends what is queued first; a plain disconnect would throw the REFUSE packet
    // away and the client would not learn the reason.
    enet_peer_disconnect_later(peer, 0);
}

// A connection moves through HELLO, CREATE_PLAYER and DATA in that order. A step taken too early
// is logged and ignored, while a HELLO for another game or instance is refused and hung up on.
void EnetTransport::host_packet(ENetPeer* peer, const ENetPacket* packet, uint8_t channel) {
    auto it = peers_.find(peer);
    if (it == peers_.end()) return;
    Peer& state = it->second;
    const uint8_t* d = packet->data;
    const size_t n = packet->dataLength;
    const std::string who = address_text(peer->address);
    if (n == 0) {
        log("network: empty packet from %s ignored", who.c_str());
        return;
    }
    switch (d[0]) {
    case HELLO:
        if (n != kHelloSize || std::memcmp(d + 1, kHelloMagic, 4) != 0 || std::memcmp(d + 5, app_.data(), 16) != 0 ||
            std::memcmp(d + 21, session_.instance.data(), 16) != 0) {
            log("network: %s asked for another session", who.c_str());
            refuse(peer, REFUSE_WRONG_SESSION);
            return;
        }
        // A repeated HELLO changes nothing and gets no second WELCOME.
        if (state.hello) return;
        if (session_.flags & kNoNewPlayers) {
            refuse(peer, REFUSE_CLOSED);
            return;
        }
        // The 1 is the host's seat, kept free even before the host creates its player: with a
        // limit of 4 the fourth client is refused, since 3 + 1 >= 4.
        if (joined_connections() + 1 >= session_.max_players) {
            log("network: %s refused, the session is full", who.c_str());
            refuse(peer, REFUSE_FULL);
            return;
        }
        state.hello = true;
        send_packet(peer, 0, {WELCOME}, true);
        return;
    case CREATE_PLAYER: {
        if (!state.hello || n != kCreatePlayerSize) {
            log("network: bad player request from %s ignored", who.c_str());
            return;
        }
        // The id bytes start as zero, so sending the answer unchanged is the refusal.
        std::vector<uint8_t> answer(5, 0);
        answer[0] = PLAYER_ID;
        // A second request on the same connection is refused as well; the player it already has
        // stays.
        if (state.player || current_players() >= session_.max_players) {
            log("network: player request from %s refused", who.c_str());
            send_packet(peer, 0, answer, true);
            return;
        }
        state.player = next_id_++;
        write_le32(&answer[1], state.player);
        send_packet(peer, 0, answer, true);
        NetMessage m;
        // The notice goes into the host's own queue alone. The session layer does not tell the
        // other clients, so the game has to if they should know.
        m.system = NetSystem::player_created;
        m.player = state.player;
        m.flags = int32_t(read_le32(d + 1));
        std::memcpy(m.name, d + 5, kNetNameSize);
        m.name[kNetNameSize - 1] = 0;
        m.guaranteed = true;
        queue_.push_back(std::move(m));
        return;
    }
    case DATA: {
        if (!state.player) {
            log("network: message from %s, which has no player, ignored", who.c_str());
            return;
        }
        // The length is tested first because the sizes are unsigned: for a 5-byte packet n -
        // kDataHeader would wrap to a huge number.
        if (n < kDataHeader || n - kDataHeader > g_config.max_message) {
            log("network: malformed message (%zu bytes) from player %u ignored", n, state.player);
            return;
        }
        NetMessage m;
        m.from = state.player;  // whatever the packet says
        // The receiver written in the packet is not used: the host takes the message itself and
        // does not pass it on to another client.
        m.to = host_player_;
        m.guaranteed = channel == 0;
        m.data.assign(d + kDataHeader, d + n);
        queue_.push_back(std::move(m));
        return;
    }
    default:
        log("network: packet of kind %u from %s ignored", unsigned(d[0]), who.c_str());
        return;
    }
}

// Accepted packets return from the switch; those that break out of it are reported by the log line
// at the end.
void EnetTransport::client_packet(const ENetPacket* packet, uint8_t channel) {
    const uint8_t* d = packet->data;
    const size_t n = packet->dataLength;
    if (n == 0) return;
    switch (d[0]) {
    case WELCOME:
        welcomed_ = true;
        return;
    case REFUSE:
        // A missing or zero reason counts as REFUSE_WRONG_SESSION, because refused_ must be
        // non-zero to end the wait in join_session().
        refused_ = n >= 2 && d[1] ? int(d[1]) : int(REFUSE_WRONG_SESSION);
        return;
    case PLAYER_ID:
        if (n != 5) break;
        id_answer_ = true;
        // The first id stays for the whole session; a later PLAYER_ID cannot change it. An id of 0
        // leaves the field at 0, which create_player() reports as refused.
        if (!my_player_) my_player_ = read_le32(d + 1);
        return;
    case DATA: {
        if (n < kDataHeader || n - kDataHeader > g_config.max_message) break;
        NetMessage m;
        m.from = read_le32(d + 1);
        m.to = my_player_;
        m.guaranteed = channel == 0;
        if (m.from == 0) break;  // 0 is the session layer's own
        m.data.assign(d + kDataHeader, d + n);
        queue_.push_back(std::move(m));
        return;
    }
    default:
        break;
    }
    log("network: bad packet (kind %u, %zu bytes) from the host ignored", unsigned(d[0]), n);
}

void EnetTransport::handle(const ENetEvent& ev) {
    switch (ev.type) {
    case ENET_EVENT_TYPE_CONNECT:
        if (role_ == Role::host) {
            Peer p;
            p.connected_at = net_clock_ms();
            // ENet uses its peer slots again, so a new connection starts with a fresh entry under
            // what may be an old pointer.
            peers_[ev.peer] = p;
            enet_peer_timeout(ev.peer, 0, g_config.drop_after_ms / 2, g_config.drop_after_ms);
        }
        break;
    case ENET_EVENT_TYPE_RECEIVE:
        if (role_ == Role::host)
            host_packet(ev.peer, ev.packet, ev.channelID);
        else if (ev.peer == server_)
            client_packet(ev.packet, ev.channelID);
        // A received packet is ours to free; host_packet() and client_packet() have copied what
        // they keep.
        enet_packet_destroy(ev.packet);
        break;
    case ENET_EVENT_TYPE_DISCONNECT:
        if (role_ == Role::host) {
            auto it = peers_.find(ev.peer);
            if (it != peers_.end()) {
                // Connections that never got a player leave without a notice, as the game was not
                // told of them.
                if (it->second.player) {
                    NetMessage m;
                    m.system = NetSystem::player_destroyed;
                    m.player = it->second.player;
                    m.guaranteed = true;
                    queue_.push_back(std::move(m));
                }
                peers_.erase(it);
            }
        } else if (ev.peer == server_ && !lost_) {
            lost_ = true;
            // Before WELCOME the join is still waiting and reports the loss through its error
            // text, so no message is queued.
            if (welcomed_) {
                NetMessage m;
                m.system = NetSystem::session_lost;
                m.guaranteed = true;
                queue_.push_back(std::move(m));
            }
        }
        break;
    default:
        break;
    }
}

// Takes in what has arrived without waiting, then, on the host, drops connections that stay silent
// after connecting.
void EnetTransport::service() {
    if (!enet_) return;
    // Bounded: a flood of packets waits for the next frame.
    for (int i = 0; i < 4096; ++i) {
        ENetEvent ev;
        const int r = enet_host_service(enet_, &ev, 0);
        if (r <= 0) break;
        handle(ev);
    }
    if (role_ == Role::host) {
        const uint32_t now = net_clock_ms();
        // The entry itself goes when the DISCONNECT event comes, so the map does not change under
        // this loop. The state test keeps a connection already being closed from being logged and
        // dropped again on later calls.
        for (auto& [peer, state] : peers_)
            if (!state.hello && now - state.connected_at > kHelloDeadlineMs &&
                peer->state == ENET_PEER_STATE_CONNECTED) {
                log("network: %s never asked to join; dropped", address_text(peer->address).c_str());
                enet_peer_disconnect(peer, 0);
            }
    }
}

NetReceive EnetTransport::receive(NetMessage& out) {
    // The network is read when the queue has run dry, so calling this until it returns empty works
    // through one batch after another. After a lost session it goes on returning empty; failed
    // means that no session is open.
    if (queue_.empty()) service();
    if (queue_.empty()) return enet_ ? NetReceive::empty : NetReceive::failed;
    out = std::move(queue_.front());
    queue_.pop_front();
    return NetReceive::message;
}

}  // namespace

// The message limit is read at each send and receive, but the packet bound, port and loopback
// choice are fixed when a session opens. Set the configuration before creating or joining.
void net_configure(const NetConfig& config) { g_config = config; }
const NetConfig& net_config() { return g_config; }

// Wraps after about 49.7 days and starts at no particular time, so compare two readings by
// subtraction and not by size.
uint32_t net_clock_ms() {
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void net_sleep_ms(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::unique_ptr<NetTransport> make_net_transport() { return std::make_unique<EnetTransport>(); }

}  // namespace plat
