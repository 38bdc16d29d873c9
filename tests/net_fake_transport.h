// A session layer without a network for the network object's tests: what is
// sent is recorded, what is received is what the test puts in the inbox.
#pragma once
#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/net_session.h"

namespace test {

// Stands in for the real session layer by keeping everything in plain public members that a test
// reads and fills directly. Outgoing messages pile up in sent and stay there until the test clears
// them, while receive takes from the front of inbox, so messages and system events arrive in
// exactly the order they were queued. Creating or joining a session raises in_session and closing
// it lowers the flag, and both create_player and send report that flag as their result. The free
// functions below build and read the message bytes.
class FakeTransport final : public plat::NetTransport {
public:
    struct Sent {
        uint32_t from, to;
        bool guaranteed;
        std::vector<uint8_t> data;
    };

    std::vector<Sent> sent;
    std::deque<plat::NetMessage> inbox;
    std::vector<plat::NetSessionInfo> sessions;  // what an enumeration finds
    std::string last_address;
    uint32_t player_id = 1;                       // what create_player hands out
    bool in_session = false;

    bool start_tcpip(std::string&) override { return true; }
    bool start_ipx(std::string& e) override {
        e = "no IPX";
        return false;
    }
    bool enum_sessions(const std::string& address, const plat::NetGuid&, uint32_t, int max_rows,
                       std::vector<plat::NetSessionInfo>& out, std::string&) override {
        last_address = address;
        // Copies no more than max_rows entries, so 20 sessions with a limit of 16 give the first
        // 16. The old contents of out are replaced, and an empty list still counts as success.
        out.assign(sessions.begin(), sessions.begin() + std::min<size_t>(sessions.size(), size_t(max_rows)));
        return true;
    }
    bool create_session(const plat::NetGuid&, const char*, int32_t, int32_t, std::string&) override {
        in_session = true;
        return true;
    }
    bool join_session(const plat::NetGuid&, const plat::NetGuid&, std::string&) override {
        in_session = true;
        return true;
    }
    bool close_session(std::string&) override {
        in_session = false;
        return true;
    }
    bool create_player(const char*, int32_t, uint32_t& id, std::string&) override {
        // The id is written even when the call fails for want of a session, so a caller must look
        // at the result first.
        id = player_id;
        return in_session;
    }
    bool send(uint32_t from, uint32_t to, bool guaranteed, const void* data, size_t size, std::string&) override {
        const auto* p = static_cast<const uint8_t*>(data);
        // The bytes are copied because the caller's buffer may be gone when the test looks. The
        // message is recorded before the session check, so an empty sent proves that send was not
        // called at all.
        sent.push_back({from, to, guaranteed, std::vector<uint8_t>(p, p + size)});
        return in_session;
    }
    plat::NetReceive receive(plat::NetMessage& out) override {
        if (inbox.empty()) return plat::NetReceive::empty;
        out = inbox.front();
        inbox.pop_front();
        return plat::NetReceive::message;
    }
    uint16_t port() const override { return 0; }

    // Inbox helpers.
    void data(uint32_t from, uint32_t to, std::vector<uint8_t> bytes, bool guaranteed = true) {
        plat::NetMessage m;
        m.from = from;
        m.to = to;
        m.guaranteed = guaranteed;
        m.data = std::move(bytes);
        inbox.push_back(std::move(m));
    }
    void system(plat::NetSystem kind, uint32_t player = 0, const char* name = "", int32_t flags = 0) {
        plat::NetMessage m;
        m.system = kind;
        m.player = player;
        std::strncpy(m.name, name, sizeof m.name - 1);
        m.flags = flags;
        inbox.push_back(std::move(m));
    }
};

// A message: int16 type, int16 sender slot, then `size - 4` bytes of `fill`.
inline std::vector<uint8_t> net_msg(uint16_t type, int16_t slot, size_t size = 8, uint8_t fill = 0) {
    std::vector<uint8_t> m(size, fill);
    if (size >= 2) {
        m[0] = uint8_t(type);
        m[1] = uint8_t(type >> 8);
    }
    if (size >= 4) {
        // The slot goes through uint16_t so that a negative one keeps its bit pattern: -1 becomes
        // the bytes FF FF, which net_slot turns back into -1. With a size of 2 or 3 the slot is
        // left out, which gives the tests a truncated header.
        m[2] = uint8_t(uint16_t(slot));
        m[3] = uint8_t(uint16_t(slot) >> 8);
    }
    return m;
}
inline uint16_t net_type(const std::vector<uint8_t>& m) { return uint16_t(m[0] | m[1] << 8); }
inline int16_t net_slot(const std::vector<uint8_t>& m) { return int16_t(uint16_t(m[2] | m[3] << 8)); }
inline int32_t net_i32(const std::vector<uint8_t>& m, size_t at) {
    // Copied bytewise, since the offset in the vector need not be aligned for an int32. The caller
    // must make sure that four bytes exist from at onwards.
    int32_t v;
    std::memcpy(&v, &m[at], 4);
    return v;
}

}  // namespace test
