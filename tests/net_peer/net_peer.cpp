// One machine of a network test, run as its own process by the network
// session tests: net_peer <scenario> <role> <dir>.
//
// The peers of a run share the folder <dir>: the host writes the session port
// to "port", the others wait for it; they pass the turn with empty marker
// files. Each peer writes what it sees to "<role>.log", one line per event,
// and its debug log to "<role>/debug.txt". Every wait is bounded: a peer that
// runs out of time logs "timeout" and exits with 2.
//
// Scenarios:
//   session  host, c1, c2: enumeration, joins, relayed guaranteed and
//            unguaranteed messages, 1,000 in order, one of 30 KB.
//   faults   host, c1, c2: c1 sends forged and malformed messages; c2 is
//            killed; then the host is killed.
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/debug_log.h"
#include "engine/core/sys.h"
#include "engine/net/network.h"
#include "platform/log.h"
#include "platform/net_session.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

// Plays one scripted peer against real sockets and logs the outcome for the process test to read.
// main starts the platform, wraps the transport in LoggingTransport, installs receiver and hands
// over to the function for the role. Those functions advance through pump_until, which keeps
// calling g_network->receive(); receiver tallies what arrives in g_got, and the wait conditions
// read g_got, TotPlayers or the marker files. g_log, g_start and g_network must be set before any
// of them runs, because out and pump_until use them unchecked.
constexpr uint32_t kDeadlineMs = 25000;
constexpr int kInOrderCount = 1000;
constexpr int kBigSize = 30 * 1024;
constexpr int kPositions = 50;

// The first two bytes of a message carry this value, low byte first: T_SEQUENCE, 300 or 0x012C,
// travels as 2C 01. message() writes it and receiver() reads it back.
enum : uint16_t {
    T_POSITION = 1,
    T_HELLO = 200,
    T_SEQUENCE = 300,
    T_BIG = 400,
    T_FORGED = 500,
    T_MARKER = 600,
    T_FROM_HOST = 700,
};

std::string g_dir, g_role;
FILE* g_log = nullptr;
uint32_t g_start = 0;

void out(const char* format, ...) __attribute__((format(printf, 1, 2)));
void out(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    std::vfprintf(g_log, format, ap);
    va_end(ap);
    std::fputc('\n', g_log);
    // Flushed per line because in the faults scenario c2 and the host end by SIGKILL, which would
    // discard whatever stdio still held.
    std::fflush(g_log);
}

// std::exit skips the locals and g_network, so the session is not closed politely. The process
// test's shell ends in a bare wait, which returns 0 whatever the peers returned; a timeout shows
// there as missing log lines.
[[noreturn]] void give_up(const char* what) {
    out("timeout %s", what);
    std::exit(2);
}

// The temporary stream closes at the end of the statement, so the file is there when touch
// returns. Waiters look for its existence and do not read the "1".
void touch(const std::string& name) { std::ofstream(g_dir + "/" + name) << "1"; }
bool exists(const std::string& name) { return fs::exists(g_dir + "/" + name); }

// Receives until `done` holds; gives up at the peer's deadline.
void pump_until(const std::function<bool()>& done, const char* what) {
    // The condition is tested before receiving, so a wait that is already satisfied returns
    // without taking in another message.
    while (!done()) {
        // The limit runs from g_start and is shared by all waits of the peer, not renewed for
        // each. At 25 s it expires before the 40 s kill set by the process test, leaving time to
        // log which wait failed. Unsigned subtraction stays right if the clock wraps.
        if (plat::net_clock_ms() - g_start > kDeadlineMs) give_up(what);
        g_network->receive();
        plat::net_sleep_ms(1);
    }
}

// Logs what the session layer itself reports, then hands it on.
class LoggingTransport final : public plat::NetTransport {
public:
    explicit LoggingTransport(std::unique_ptr<plat::NetTransport> t) : t_(std::move(t)) {}
    bool start_tcpip(std::string& e) override { return t_->start_tcpip(e); }
    bool start_ipx(std::string& e) override { return t_->start_ipx(e); }
    bool enum_sessions(const std::string& a, const plat::NetGuid& app, uint32_t ms, int rows,
                       std::vector<plat::NetSessionInfo>& o, std::string& e) override {
        return t_->enum_sessions(a, app, ms, rows, o, e);
    }
    bool create_session(const plat::NetGuid& app, const char* n, int32_t m, int32_t f, std::string& e) override {
        return t_->create_session(app, n, m, f, e);
    }
    bool join_session(const plat::NetGuid& app, const plat::NetGuid& i, std::string& e) override {
        return t_->join_session(app, i, e);
    }
    bool close_session(std::string& e) override { return t_->close_session(e); }
    bool create_player(const char* n, int32_t f, uint32_t& id, std::string& e) override {
        return t_->create_player(n, f, id, e);
    }
    bool send(uint32_t from, uint32_t to, bool g, const void* d, size_t s, std::string& e) override {
        return t_->send(from, to, g, d, s, e);
    }
    // The message goes on unchanged. Logging here records the notice before the network class acts
    // on it, so "system destroyed" comes ahead of any table line showing the effect.
    plat::NetReceive receive(plat::NetMessage& m) override {
        const plat::NetReceive r = t_->receive(m);
        if (r == plat::NetReceive::message) {
            switch (m.system) {
            case plat::NetSystem::player_created: out("system created %u %s", m.player, m.name); break;
            case plat::NetSystem::player_destroyed: out("system destroyed %u", m.player); break;
            case plat::NetSystem::session_lost: out("system lost"); break;
            default: break;
            }
        }
        return r;
    }
    uint16_t port() const override { return t_->port(); }

private:
    std::unique_ptr<plat::NetTransport> t_;
};

struct Received {
    int hello = 0, positions = 0, big_ok = 0, big_bad = 0, forged = 0, marker = 0, from_host = 0;
    int sequence = 0, sequence_bad = 0;
};
Received g_got;

// Since 7 is odd, 256 consecutive indices give 256 different bytes, so a shifted or swapped piece
// shows up unless it moved by a multiple of 256. For i = 40: 40 * 7 + 3 = 283, and 283 & 0xFF =
// 27.
uint8_t big_byte(int i) { return uint8_t((i * 7 + 3) & 0xFF); }

// Reads the layout used by the messages here: type in bytes 0-1, sender's slot in bytes 2-3,
// payload from byte 8. The slot is signed, so FE FF reads as 0xFFFE, which is -2.
void receiver(const uint8_t* m, int32_t size, uint32_t from, uint32_t /*to*/) {
    const uint16_t type = uint16_t(m[0] | m[1] << 8);
    const int16_t slot = int16_t(uint16_t(m[2] | m[3] << 8));
    switch (type) {
    case T_POSITION:
        ++g_got.positions;
        return;  // not logged one by one
    case T_SEQUENCE: {
        int32_t n;
        std::memcpy(&n, m + 8, 4);
        // The number must equal the count received so far, and slot 1 is c1, the sender. One lost
        // message therefore marks all later ones bad: if 5 is missing, 6 arrives while the count
        // is 5, then 7 while it is 6.
        if (size != 12 || slot != 1 || n != g_got.sequence) ++g_got.sequence_bad;
        ++g_got.sequence;
        if (g_got.sequence == kInOrderCount) out("sequence %d bad %d", g_got.sequence, g_got.sequence_bad);
        return;
    }
    case T_BIG: {
        bool ok = size == kBigSize;
        // A wrong size makes ok false before the loop starts, so a short message is not read past
        // its end.
        for (int i = 8; ok && i < size; ++i) ok = m[i] == big_byte(i);
        ok ? ++g_got.big_ok : ++g_got.big_bad;
        out("big size %d slot %d %s", size, slot, ok ? "whole" : "damaged");
        return;
    }
    case T_HELLO: ++g_got.hello; break;
    case T_FORGED: ++g_got.forged; break;
    case T_MARKER: ++g_got.marker; break;
    case T_FROM_HOST: ++g_got.from_host; break;
    default: break;
    }
    out("message type %u slot %d size %d from %u", type, slot, size, from);
}

// The rest is zero, slot included; network::send fills in the slot, while raw sends keep what the
// caller puts there. size must be at least 2.
std::vector<uint8_t> message(uint16_t type, int size) {
    std::vector<uint8_t> m(size_t(size), 0);
    m[0] = uint8_t(type);
    m[1] = uint8_t(type >> 8);
    return m;
}

// Gives 0 if the file is missing or holds no number.
int read_port() {
    std::ifstream in(g_dir + "/port");
    int port = 0;
    in >> port;
    return port;
}

void log_table(const char* when) {
    std::string rows;
    for (int i = 0; i < TotPlayers; ++i) rows += std::string(" ") + g_players[i].name;
    out("table %s slot %d players %d%s", when, g_network->my_slot, TotPlayers, rows.c_str());
}

void host_session(bool faults) {
    network& n = *g_network;
    if (!n.connect_tcpip("127.0.0.1:1")) give_up("connect");
    if (!n.create_session("velmora", 8, 0)) give_up("create_session");
    // A writable array, because create_player changes the name in place: join passes "uno" and the
    // process test expects "UNO" in the line logged from the same buffer.
    char name[] = "host";
    if (!n.create_player(name)) give_up("create_player");
    // Written under another name, then renamed, so a client that sees "port" finds the whole
    // number in it and not an empty or half-written file.
    std::ofstream(g_dir + "/port.tmp") << n.transport()->port();
    fs::rename(g_dir + "/port.tmp", g_dir + "/port");
    out("hosting port %u slot %d", unsigned(n.transport()->port()), n.my_slot);
    // Three counts the host itself. Sending before both clients are in would leave c2 waiting for
    // a message it missed.
    pump_until([] { return TotPlayers == 3; }, "players");
    log_table("full");
    std::vector<uint8_t> m = message(T_FROM_HOST, 8);
    out("send from host %d", n.send(NET_GUARANTEED, m.data(), int(m.size())));
    if (!faults) {
        pump_until([] { return exists("stop"); }, "stop");
        log_table("end");
        out("positions %d", g_got.positions);
        n.close_session();
        out("done");
        return;
    }
    // c2 is killed: wait for the host to drop it, then die without a word.
    pump_until([] { return TotPlayers == 2; }, "drop");
    log_table("after drop");
    // This count is final: c1 sends its marker after the forgeries, and c2 dies only once that
    // marker has reached it through the host.
    out("forged %d", g_got.forged);
    // Time for the announcement of the drop to get out.
    const uint32_t t = plat::net_clock_ms();
    pump_until([&] { return plat::net_clock_ms() - t > 200; }, "settle");
    touch("host.dying");
    // SIGKILL cannot be caught, so no close_session or destructor runs and c1 has to discover the
    // loss by itself.
    std::raise(SIGKILL);
}

// Shared by both clients. It leaves the peer in the session with its player created; each step
// that fails ends the process through give_up.
void join(const char* player) {
    network& n = *g_network;
    pump_until([] { return exists("port"); }, "port");
    const std::string address = "127.0.0.1:" + std::to_string(read_port());
    if (!n.connect_tcpip(address.c_str())) give_up("connect");
    // Up to three searches, stopping at the first that lists a session, so one unanswered search
    // does not fail the run.
    for (int i = 0; i < 3 && g_nsessions == 0; ++i) n.enum_sessions();
    if (g_nsessions == 0) give_up("enum");
    out("sessions %d name %s current %d max %d", g_nsessions, g_sessions[0].name, g_sessions[0].current_players,
        g_sessions[0].max_players);
    if (!n.join_session(0)) give_up("join");
    char name[32];
    std::strcpy(name, player);
    if (!n.create_player(name)) give_up("create_player");
    out("joined slot %d players %d name %s", n.my_slot, TotPlayers, name);
}

void client_one(bool faults) {
    network& n = *g_network;
    join("uno");
    // c2 holds back until this file appears, which fixes the slots: c1 gets 1 and c2 gets 2.
    // receiver's slot check and the forgeries below count on that.
    touch("c1.joined");
    pump_until([] { return TotPlayers == 3 && g_got.from_host; }, "players");
    log_table("full");
    if (faults) {
        // Straight through the session layer, past network::send's framing.
        plat::NetTransport& t = *n.transport();
        const uint32_t host_id = uint32_t(g_players[0].id);
        std::string e;
        std::vector<uint8_t> forged = message(T_FORGED, 8);
        forged[2] = 2;  // claims to be the other client
        out("raw forged slot %d", t.send(n.local_id, host_id, true, forged.data(), forged.size(), e));
        forged[2] = 0xFE;
        forged[3] = 0xFF;  // -2
        t.send(n.local_id, host_id, true, forged.data(), forged.size(), e);
        const uint8_t tiny[2] = {uint8_t(T_FORGED), 0};
        out("raw tiny %d", t.send(n.local_id, host_id, true, tiny, sizeof tiny, e));
        // c1's own limit is raised to four times kNetMaxMessage in main, so this passes the
        // sending side and it is the host that must reject it.
        std::vector<uint8_t> huge = message(T_FORGED, int(plat::kNetMaxMessage) + 4096);
        huge[2] = huge[3] = 0xFF;
        out("raw huge %d", t.send(n.local_id, host_id, true, huge.data(), huge.size(), e));
        // If the host obeyed this, a player called FAKE would enter the table; the process test
        // expects the host to log it as ignored and c2 to see the table unchanged.
        std::vector<uint8_t> join_msg = message(NET_JOINED, kJoinedSize);
        join_msg[2] = join_msg[3] = 0xFF;
        join_msg[4] = 99;
        std::memcpy(&join_msg[8], "FAKE", 4);
        out("raw join %d", t.send(n.local_id, host_id, true, join_msg.data(), join_msg.size(), e));
        std::vector<uint8_t> left_msg = message(NET_LEFT, kLeftSize);
        left_msg[2] = left_msg[3] = 0xFF;
        std::memcpy(&left_msg[4], &g_players[2].id, 4);  // says c2 left
        out("raw left %d", t.send(n.local_id, host_id, true, left_msg.data(), left_msg.size(), e));
        // Sent last and guaranteed, so when c2 gets it from the host, the host has already dealt
        // with the forgeries and c2 can judge their effect.
        std::vector<uint8_t> marker = message(T_MARKER, 8);
        out("send marker %d", n.send(NET_GUARANTEED, marker.data(), int(marker.size())));
        // c2 is killed, then the host: this machine must see both.
        pump_until([] { return TotPlayers == 2; }, "drop");
        log_table("after drop");
        pump_until([&] { return !n.in_session; }, "lost");
        out("session lost in_session %d players %d", n.in_session, TotPlayers);
        out("send after loss %d", n.send(NET_GUARANTEED, marker.data(), int(marker.size())));
        out("done");
        return;
    }
    std::vector<uint8_t> hello = message(T_HELLO, 16);
    hello[2] = 0x55;  // overwritten by the framing
    // The host and c2 log this with slot 1, not 0x55 (85), which shows that send stamps the slot
    // itself.
    out("send hello %d", n.send(NET_GUARANTEED, hello.data(), int(hello.size())));
    for (int i = 0; i < kPositions; ++i) {
        std::vector<uint8_t> p = message(T_POSITION, 40);
        // Flag 0 means unguaranteed, so some may be lost; the process test asks for more than
        // zero, not all 50.
        n.send(0, p.data(), int(p.size()));
        g_network->receive();
        plat::net_sleep_ms(2);
    }
    int failed = 0;
    for (int i = 0; i < kInOrderCount; ++i) {
        std::vector<uint8_t> s = message(T_SEQUENCE, 12);
        std::memcpy(&s[8], &i, 4);
        if (n.send(NET_GUARANTEED, s.data(), int(s.size())) != 0) ++failed;
        // Receives on every 50th message, 20 times in the run, so incoming traffic is still served
        // during the burst.
        if (i % 50 == 0) g_network->receive();
    }
    out("sent sequence failed %d", failed);
    std::vector<uint8_t> big = message(T_BIG, kBigSize);
    for (int i = 8; i < kBigSize; ++i) big[size_t(i)] = big_byte(i);
    out("send big %d", n.send(NET_GUARANTEED, big.data(), int(big.size())));
    pump_until([] { return exists("stop"); }, "stop");
    n.close_session();
    out("done");
}

void client_two(bool faults) {
    network& n = *g_network;
    pump_until([] { return exists("c1.joined"); }, "c1");
    join("dos");
    pump_until([] { return g_got.from_host > 0; }, "from host");
    if (faults) {
        pump_until([] { return g_got.marker > 0; }, "marker");
        log_table("marker");
        out("forged %d", g_got.forged);
        touch("c2.dying");
        std::raise(SIGKILL);
    }
    // A damaged big message ends the wait as well as a whole one, so damage is reported as such
    // and not as a timeout.
    pump_until([] { return g_got.hello && g_got.sequence >= kInOrderCount && g_got.big_ok + g_got.big_bad; },
               "messages");
    // Give the last unguaranteed messages a moment.
    const uint32_t t = plat::net_clock_ms();
    pump_until([&] { return plat::net_clock_ms() - t > 100; }, "settle");
    out("positions %d", g_got.positions);
    // Releases the host and c1, which both stay in the session until this file exists.
    touch("stop");
    n.close_session();
    out("done");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: net_peer session|faults host|c1|c2 DIR\n");
        return 1;
    }
    const std::string scenario = argv[1];
    g_role = argv[2];
    g_dir = argv[3];
    g_log = std::fopen((g_dir + "/" + g_role + ".log").c_str(), "w");
    if (!g_log) {
        std::fprintf(stderr, "net_peer: cannot write in %s\n", g_dir.c_str());
        return 1;
    }
    // Taken before the platform starts, so startup time counts towards the deadline too.
    g_start = plat::net_clock_ms();
    plat::Options o;
    o.headless = true;
    o.user_dir = g_dir + "/" + g_role;
    o.data_dir = g_dir + "/nodata";
    std::string error;
    if (!plat::start(o, error)) {
        std::fprintf(stderr, "net_peer: %s\n", error.c_str());
        return 1;
    }
    // The faults test looks for the host's complaints in debug.txt, so the debug log has to be on
    // before the session starts.
    g_log_on = 1;
    connect_platform_log();
    plat::NetConfig config;
    // Port 0 lets the system choose a free one, so runs side by side do not collide; the host
    // publishes the real number in "port".
    config.port = 0;
    config.drop_after_ms = 2000;
    config.loopback = true;
    // The faulty client agrees to larger messages than the others.
    if (scenario == "faults" && g_role == "c1") config.max_message = 4 * plat::kNetMaxMessage;
    plat::net_configure(config);
    g_network = new network(std::make_unique<LoggingTransport>(plat::make_net_transport()));
    g_network->receiver = receiver;
    const bool faults = scenario == "faults";
    if (g_role == "host")
        host_session(faults);
    else if (g_role == "c1")
        client_one(faults);
    else if (g_role == "c2")
        client_two(faults);
    else
        return 1;
    // Torn down in reverse order of startup: the network first, then the platform, and the log
    // last so that it is open throughout.
    delete g_network;
    g_network = nullptr;
    plat::stop();
    std::fclose(g_log);
    return 0;
}
