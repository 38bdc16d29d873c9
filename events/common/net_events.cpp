// The in-event network messages. Every receiver goes through the rules
// table first; the session layer has already set byte 2 to the true sender.
#include "events/common/net_events.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <memory>

#include "engine/core/debug_log.h"
#include "engine/core/pump.h"
#include "engine/core/shell.h"
#include "engine/core/sys.h"
#include "engine/net/network.h"
#include "engine/scene/complex2.h"
#include "events/common/event_state.h"
#include "events/common/replay_file.h"
#include "events/common/venue.h"
#include "game/competition.h"
#include "game/game_state.h"
#include "platform/net_session.h"

// Carries the in-event messages between machines: it checks them, decodes them into shared state
// and sends this machine's own. The network layer calls dispatch, which hands the bytes to the
// current receiver; net_accept checks them against net_rules, and a decoder then fills a local
// copy that is stored only once its checks pass. Poses and event codes are queued on arrival and
// take effect when net_apply_queued_position, its relay twin and net_drain_events are called.
// Other results sit in the globals below until polled or waited for. Select a receiver before
// expecting messages, since that also sets num_hum, pla_one and net_humans.
int32_t num_hum = 1;
int32_t net_humans[8] = {};
// Total of the per-slot counts in net_arrived_from. MSG_ARRIVED raises both together, and
// net_wait_arrivals works the sum out again after taking its share.
int32_t net_arrivals = 0;
int32_t net_ack_pending = 0;
// One flag per event code 0 to 99, set by net_drain_events rather than on receipt. Codes 51 to 53
// never set a flag: they go to net_event_counts.
int32_t net_event_flags[100] = {};
// How many different senders have reported codes 51, 52 and 53, at index 0, 1 and 2.
// net_event_seen keeps a sender's repeat from counting twice.
int32_t net_event_counts[3] = {};
int32_t net_results_closed = 0;
int32_t net_race_over = 0;
// Three marks per player. Human rows arrive from their own machines in MSG_ATTEMPT_RESULTS, the
// rows from num_hum upward in the host's MSG_COMPETITION.
float net_player_results[8][3] = {};
int32_t net_results_received = 0;

int32_t net_refused = 0;
// Clock reading of the last accepted message from each slot; a refused message leaves it alone.
uint32_t net_heard_ms[8] = {};
int32_t net_arrived_from[8] = {};
int32_t net_ack_received = 0;
// Filled by common_message under either the menu or the race receiver, so a set-up may come before
// the race's receiver is selected. A later valid one overwrites it.
int32_t net_event_seen[3][8] = {};
net_race_setup net_setup;
int32_t net_setup_received = 0;
net_race_results net_results;
int32_t net_race_results_received = 0;
net_arrival net_arrivals_in[8];
// Marks slots whose arrival the host has already taken. It stays set until net_reset_state, and
// while it is set another arrival from that slot is refused.
int32_t net_arrival_booked[8] = {};
int32_t net_arrivals_in_count = 0;
// Longest time in milliseconds that net_wait_until keeps polling before it gives up and abandons
// the game.
uint32_t net_wait_limit_ms = 12000;

// ---------------------------------------------------------------- rules

const net_rule net_rules[] = {
    {MSG_POSITION, 40, false, NET_FROM_HUMAN, NET_RACE, "MSG_POSITION"},
    {MSG_ACK, 8, true, NET_FROM_HOST, NET_RACE | NET_MENUS, "MSG_ACK"},
    {MSG_RACE_SETUP, 1620, true, NET_FROM_HOST, NET_RACE | NET_MENUS, "MSG_RACE_SETUP"},
    {MSG_EVENT, 16, true, NET_FROM_HUMAN, NET_RACE, "MSG_EVENT"},
    {MSG_ARRIVED, 8, true, NET_FROM_HUMAN, NET_RACE | NET_MENUS, "MSG_ARRIVED"},
    {MSG_RACE_RESULTS, 680, true, NET_FROM_HOST, NET_RACE, "MSG_RACE_RESULTS"},
    {MSG_ABORT, 8, true, NET_FROM_HUMAN, NET_RACE | NET_MENUS, "MSG_ABORT"},
    {MSG_ARRIVAL, 28, true, NET_FROM_CLIENT, NET_RACE, "MSG_ARRIVAL"},
    {MSG_RACE_OVER, 8, true, NET_FROM_HUMAN, NET_RACE, "MSG_RACE_OVER"},
    {MSG_ALL_POSITIONS, 328, false, NET_FROM_HOST, NET_RACE, "MSG_ALL_POSITIONS"},
    {MSG_HURDLE_HIT, 16, true, NET_FROM_HUMAN, NET_RACE, "MSG_HURDLE_HIT"},
    {MSG_LANE_CHANGE, 20, true, NET_FROM_HUMAN, NET_RACE, "MSG_LANE_CHANGE"},
    {MSG_RELAY_TEAM, 184, false, NET_FROM_CLIENT, NET_RACE, "MSG_RELAY_TEAM"},
    {MSG_ALL_RELAY_TEAMS, 1480, false, NET_FROM_HOST, NET_RACE, "MSG_ALL_RELAY_TEAMS"},
    {MSG_BATON, 28, true, NET_FROM_HUMAN, NET_RACE, "MSG_BATON"},
    {MSG_ABORT_MENU, 8, true, NET_FROM_HUMAN, NET_MENUS | NET_RACE, "MSG_ABORT_MENU"},
    {MSG_RESULTS_CLOSED, 8, true, NET_FROM_HOST, NET_MENUS, "MSG_RESULTS_CLOSED"},
    {MSG_ATTEMPT_RESULTS, 24, true, NET_FROM_HUMAN, NET_MENUS, "MSG_ATTEMPT_RESULTS"},
    {MSG_COMPETITION, 28520, true, NET_FROM_HOST, NET_MENUS, "MSG_COMPETITION"},
    // Numbers no part of the game sends: dropped whatever they carry.
    {4, 0, true, NET_FROM_NOBODY, NET_RACE | NET_MENUS, "tipo 4"},
    {7, 0, true, NET_FROM_NOBODY, NET_RACE | NET_MENUS, "tipo 7"},
    {8, 0, true, NET_FROM_NOBODY, NET_RACE | NET_MENUS, "tipo 8"},
    {15, 0, true, NET_FROM_NOBODY, NET_RACE | NET_MENUS, "tipo 15"},
    // The lobby's messages, for its own receiver: the size keeps them apart
    // from the events' types of the same numbers.
    {1, 404, true, NET_FROM_HOST, NET_LOBBY, "MSG_LOBBY_STATE"},
    {2, 12, true, NET_FROM_HUMAN, NET_LOBBY, "msg_jugador"},
    {3, 8, true, NET_FROM_CLIENT, NET_LOBBY, "MSG_LOBBY_REQUEST"},
    {4, 8, true, NET_FROM_HOST, NET_LOBBY, "MSG_LOBBY_START"},
    {5, 44, true, NET_FROM_CLIENT, NET_LOBBY, "MSG_LOBBY_NAME"},
};
// Counted from the table itself, so a new row needs no other edit here.
const int net_rule_count = static_cast<int>(sizeof net_rules / sizeof net_rules[0]);

// The same number may appear in several rows with different families, so both must match. Type 4
// is a lobby start under NET_LOBBY but a number nobody sends under NET_RACE. The first match wins,
// so two rows of one type must not share a family.
const net_rule* net_find_rule(int type, int family) {
    for (const net_rule& r : net_rules)
        if (r.type == type && (r.families & family)) return &r;
    return nullptr;
}

namespace {

// The two bytes are joined low first and then read as signed, so FF FF gives -1 and fails the slot
// checks instead of becoming 65535.
int16_t read_i16(const uint8_t* m, size_t at) {
    return static_cast<int16_t>(static_cast<uint16_t>(m[at] | (m[at + 1] << 8)));
}

// Humans hold the lowest slots. This machine's own slot is left out, so a message bearing it is
// refused. With num_hum 3 and pla_one 1, only 0 and 2 pass.
bool is_human_slot(int s) { return s >= 0 && s < num_hum && s < 8 && s != pla_one; }
// In the lobby every row of the session is a player, this machine's aside.
bool is_lobby_row(int s) {
    // Without a network object the own row becomes -1, which excludes no row.
    const int own = g_network ? g_network->my_slot : -1;
    return s >= 0 && s < 8 && s < TotPlayers && s != own;
}

}  // namespace

// Also called for messages too short to hold a header: type and slot are read only when their
// bytes exist and are logged as -1 otherwise. It counts and logs; the caller must still return.
void net_refuse(const uint8_t* message, size_t size, const char* why) {
    const int type = message && size >= 2 ? read_i16(message, 0) : -1;
    const int slot = message && size >= 4 ? read_i16(message, 2) : -1;
    ++net_refused;
    debug_log("red: mensaje rechazado tipo %d, %zu bytes, del %d: %s", type, size, slot, why);
}

// The tests run from cheap to specific: header length, known type in this family, exact size, then
// sender. A non-null result means the message has exactly the size in its rule, which is what lets
// the receivers read fixed offsets without further length checks.
const net_rule* net_accept(const uint8_t* message, size_t size, int family, int* slot) {
    if (!message || size < 8) {
        net_refuse(message, size, "corto");
        return nullptr;
    }
    const int type = read_i16(message, 0);
    const int from = read_i16(message, 2);
    // Written before the sender is checked, so the caller may use it as an index only when a rule
    // is returned.
    if (slot) *slot = from;
    const net_rule* r = net_find_rule(type, family);
    if (!r) {
        net_refuse(message, size, "tipo desconocido aqui");
        return nullptr;
    }
    if (r->from == NET_FROM_NOBODY) {
        net_refuse(message, size, "nadie lo envia");
        return nullptr;
    }
    if (static_cast<size_t>(r->size) != size) {
        net_refuse(message, size, "tamano erroneo");
        return nullptr;
    }
    // The base test keeps the slot within 0 to 7 and the two lines after it only narrow it. A rule
    // from the host needs slot 0, one from a client slot 1 or above.
    bool ok = family == NET_LOBBY ? is_lobby_row(from) : is_human_slot(from);
    if (r->from == NET_FROM_HOST) ok = ok && from == 0;
    if (r->from == NET_FROM_CLIENT) ok = ok && from >= 1;
    if (!ok) {
        net_refuse(message, size, "remitente no admitido");
        return nullptr;
    }
    // Reached only after the sender test, which also bounds this index.
    net_heard_ms[from] = plat::net_clock_ms();
    return r;
}

// ---------------------------------------------------------------- codecs

namespace {

// Shifting out one byte at a time gives little-endian order on any machine. The buffer must
// already be long enough, which start sees to.
void put_i32(std::vector<uint8_t>& o, size_t at, int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) o[at + i] = static_cast<uint8_t>(u >> (8 * i));
}
void put_f32(std::vector<uint8_t>& o, size_t at, float v) {
    int32_t i;
    std::memcpy(&i, &v, 4);
    put_i32(o, at, i);
}
// Zero-fills the whole message before writing the type into bytes 0 and 1. The encoders rely on
// this: slots they skip, padding and text terminators are all these zeros.
void start(std::vector<uint8_t>& o, int type, size_t size) {
    o.assign(size, 0);
    o[0] = static_cast<uint8_t>(type & 0xFF);
    o[1] = static_cast<uint8_t>((type >> 8) & 0xFF);
}
// Fields begin 8 bytes into the record, so one layout serves both a whole MSG_POSITION, where r is
// 0 and the 8 bytes are the header, and the records inside a larger message. Only relay records
// carry the visible field at 36.
void put_pose(std::vector<uint8_t>& o, size_t r, const net_pose& p, bool relay) {
    put_i32(o, r + 8, p.runner);
    put_i32(o, r + 12, p.row);
    put_f32(o, r + 16, p.frame);
    put_f32(o, r + 20, p.x);
    put_f32(o, r + 24, p.z);
    put_f32(o, r + 28, p.heading);
    put_f32(o, r + 32, p.speed);
    if (relay) put_i32(o, r + 36, p.visible);
}
// Copies at most field - 1 bytes, so the last byte of the field stays zero from start and ends the
// text. A null text leaves the field empty.
void put_text(std::vector<uint8_t>& o, size_t at, const char* text, size_t field) {
    const size_t n = text ? strnlen(text, field - 1) : 0;
    if (n) std::memcpy(o.data() + at, text, n);
}

}  // namespace

// A read past the end gives 0 instead of touching memory outside the message, so a caller that
// must tell a real 0 from a short message has to check the size first.
int32_t net_read_i32(const uint8_t* m, size_t size, size_t at) {
    if (!m || at + 4 > size) return 0;
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(m[at + i]) << (8 * i);
    return static_cast<int32_t>(u);
}
// Goes through the integer bits, so NaN and infinity come through unchanged; the decoders test for
// them.
float net_read_f32(const uint8_t* m, size_t size, size_t at) {
    const int32_t i = net_read_i32(m, size, at);
    float f;
    std::memcpy(&f, &i, 4);
    return f;
}

void net_encode_signal(std::vector<uint8_t>& out, int type) { start(out, type, 8); }

void net_encode_position(std::vector<uint8_t>& out, const net_pose& p) {
    start(out, MSG_POSITION, 40);
    put_pose(out, 0, p, false);
}

// Eight records of 40 bytes after an 8-byte header make 328. An unfilled record stays zero and so
// names runner 0, which a receiver wanting slot 1 or above refuses.
void net_encode_all_positions(std::vector<uint8_t>& out, const net_pose* poses, const bool* filled) {
    start(out, MSG_ALL_POSITIONS, 328);
    for (int i = 0; i < 8; ++i)
        if (filled[i]) put_pose(out, 8 + 40 * i, poses[i], false);
}

void net_encode_event(std::vector<uint8_t>& out, int code) {
    start(out, MSG_EVENT, 16);
    put_i32(out, 8, code);
}

// The athlete records lie between 8 and 1512, which leaves 188 bytes for each of the eight. The
// three integers follow, then three blocks of eight floats, ending at 1620.
void net_encode_race_setup(std::vector<uint8_t>& out, const net_race_setup& s) {
    start(out, MSG_RACE_SETUP, 1620);
    for (int i = 0; i < 8; ++i) std::memcpy(out.data() + 8 + kAthleteBytes * i, s.athletes[i], kAthleteBytes);
    put_i32(out, 1512, s.sex);
    put_i32(out, 1516, s.count);
    put_i32(out, 1520, s.venue);
    for (int i = 0; i < 8; ++i) {
        put_f32(out, 1524 + 4 * i, s.top_speed[i]);
        put_f32(out, 1556 + 4 * i, s.acceleration[i]);
        put_f32(out, 1588 + 4 * i, s.reaction[i]);
    }
}

// Stored by column, not by runner: each number has its own block of eight. Runner 2's seconds are
// at 40 + 8 = 48 and the name at 440 + 60 = 500.
void net_encode_race_results(std::vector<uint8_t>& out, const net_race_results& r) {
    start(out, MSG_RACE_RESULTS, 680);
    for (int i = 0; i < 8; ++i) {
        put_i32(out, 8 + 4 * i, r.minutes[i]);
        put_i32(out, 40 + 4 * i, r.seconds[i]);
        put_i32(out, 72 + 4 * i, r.hundredths[i]);
        put_i32(out, 104 + 4 * i, r.ten_thousandths[i]);
        put_i32(out, 136 + 4 * i, r.place[i]);
        put_f32(out, 168 + 4 * i, r.value[i]);
        put_text(out, 200 + 30 * i, r.initials[i], 30);
        put_text(out, 440 + 30 * i, r.name[i], 30);
    }
}

void net_encode_arrival(std::vector<uint8_t>& out, const net_arrival& a) {
    start(out, MSG_ARRIVAL, 28);
    put_i32(out, 8, a.runner);
    put_i32(out, 12, a.minutes);
    put_i32(out, 16, a.seconds);
    put_i32(out, 20, a.hundredths);
    put_i32(out, 24, a.ten_thousandths);
}

void net_encode_hurdle_hit(std::vector<uint8_t>& out, int runner, int hurdle) {
    start(out, MSG_HURDLE_HIT, 16);
    put_i32(out, 8, runner);
    put_i32(out, 12, hurdle);
}

void net_encode_lane_change(std::vector<uint8_t>& out, int runner, int lane, int lane_point) {
    start(out, MSG_LANE_CHANGE, 20);
    put_i32(out, 8, runner);
    put_i32(out, 12, lane);
    put_i32(out, 16, lane_point);
}

// Four relay records of 44 bytes after the 8-byte header make 184.
void net_encode_relay_team(std::vector<uint8_t>& out, const net_pose legs[4]) {
    start(out, MSG_RELAY_TEAM, 184);
    for (int k = 0; k < 4; ++k) put_pose(out, 8 + 44 * k - 0, legs[k], true);
}

// Each lane's block is laid out like a whole MSG_RELAY_TEAM, its own 8-byte header included, hence
// the second 8 in the offset. Lane 2, leg 1 starts at 8 + 368 + 8 + 44 = 428.
void net_encode_all_relay_teams(std::vector<uint8_t>& out, const net_pose legs[8][4], const bool* filled) {
    start(out, MSG_ALL_RELAY_TEAMS, 1480);
    for (int i = 0; i < 8; ++i)
        if (filled[i])
            for (int k = 0; k < 4; ++k) put_pose(out, 8 + 184 * i + 8 + 44 * k, legs[i][k], true);
}

void net_encode_baton(std::vector<uint8_t>& out, int lane, int leg) {
    start(out, MSG_BATON, 28);
    put_i32(out, 8, lane);
    put_i32(out, 12, leg);
}

void net_encode_attempt_results(std::vector<uint8_t>& out, int player, const float marks[3]) {
    start(out, MSG_ATTEMPT_RESULTS, 24);
    put_i32(out, 8, player);
    for (int k = 0; k < 3; ++k) put_f32(out, 12 + 4 * k, marks[k]);
}

// The competition record goes first and the marks of players from up to, but not including, to
// follow in rows of 24 bytes. Rows outside that range stay zero.
void net_encode_competition(std::vector<uint8_t>& out, const float marks[8][3], int from, int to) {
    std::vector<uint8_t> block;
    write_competition_record(block);
    start(out, MSG_COMPETITION, 28520);
    std::memcpy(out.data() + 8, block.data(), std::min(block.size(), kCompetitionBytes));
    // Marks begin 12 bytes into a row, as they do in MSG_ATTEMPT_RESULTS. Player 4's first mark is
    // at 28328 + 96 + 12 = 28436.
    for (int i = from < 0 ? 0 : from; i < to && i < 8; ++i)
        for (int k = 0; k < 3; ++k) put_f32(out, 28328 + 24 * i + 12 + 4 * k, marks[i][k]);
}

namespace {
bool finite_all(std::initializer_list<float> v) {
    for (float f : v)
        if (!std::isfinite(f)) return false;
    return true;
}
}  // namespace

// Decodes one record, or a whole MSG_POSITION, and touches out only on success; on failure why
// points to the reason for the log. It doesn't judge runner: the caller compares that with the
// sender or the record's index.
bool net_decode_pose(const uint8_t* r, size_t size, bool relay, net_pose& out, const char** why) {
    const size_t need = relay ? 40 : 36;
    if (!r || size < need) {
        *why = "registro corto";
        return false;
    }
    net_pose p;
    p.runner = net_read_i32(r, size, 8);
    p.row = net_read_i32(r, size, 12);
    p.frame = net_read_f32(r, size, 16);
    p.x = net_read_f32(r, size, 20);
    p.z = net_read_f32(r, size, 24);
    p.heading = net_read_f32(r, size, 28);
    p.speed = net_read_f32(r, size, 32);
    p.visible = relay ? (net_read_i32(r, size, 36) ? 1 : 0) : 1;
    // The speed limit matters because apply_queue converts speed to int, and converting a float
    // too large for int is undefined in C++.
    if (!finite_all({p.frame, p.x, p.z, p.heading, p.speed}) || std::fabs(p.speed) > 1.0e6f) {
        *why = "valores no finitos";
        return false;
    }
    if (p.row < 0 || p.row > 19) p.row = -1;  // keeps the body's row
    out = p;
    return true;
}

// Checks all eight rows, even those beyond count, and one bad row refuses the whole set-up. out is
// written only at the end, so an earlier good set-up survives a bad message.
bool net_decode_race_setup(const uint8_t* m, size_t size, net_race_setup& out, const char** why) {
    if (size != 1620) {
        *why = "tamano erroneo";
        return false;
    }
    net_race_setup s;
    s.sex = net_read_i32(m, size, 1512);
    s.count = net_read_i32(m, size, 1516);
    s.venue = net_read_i32(m, size, 1520);
    if (s.count < 1 || s.count > 8) {
        *why = "numero de corredores fuera de 1..8";
        return false;
    }
    // Must come before the athletes are read, because sex is passed to their reader.
    if (s.sex != 0 && s.sex != 1) {
        *why = "sexo fuera de 0..1";
        return false;
    }
    if (s.venue < 0 || s.venue >= kVenueCount) {
        *why = "estadio fuera de rango";
        return false;
    }
    for (int i = 0; i < 8; ++i) {
        s.top_speed[i] = net_read_f32(m, size, 1524 + 4 * i);
        s.acceleration[i] = net_read_f32(m, size, 1556 + 4 * i);
        s.reaction[i] = net_read_f32(m, size, 1588 + 4 * i);
        if (!finite_all({s.top_speed[i], s.acceleration[i], s.reaction[i]})) {
            *why = "valores no finitos";
            return false;
        }
    }
    for (int i = 0; i < 8; ++i) {
        athlete_record a{};
        if (!read_athlete_record(m + 8 + kAthleteBytes * i, kAthleteBytes, s.sex, a)) {
            *why = "atleta ilegible";
            return false;
        }
        // The athlete is written out again from the parsed record, so what is stored is the
        // writer's form and not the bytes received.
        std::vector<uint8_t> bytes;
        write_athlete_record(bytes, a);
        std::memcpy(s.athletes[i], bytes.data(), kAthleteBytes);
    }
    out = s;
    return true;
}

bool net_decode_race_results(const uint8_t* m, size_t size, net_race_results& out, const char** why) {
    if (size != 680) {
        *why = "tamano erroneo";
        return false;
    }
    // The number of rows to check comes from this machine's n_play, not from the message, so
    // n_play must already be set for the race when the results arrive.
    const int count = n_play < 1 ? 1 : (n_play > 8 ? 8 : n_play);
    net_race_results r;
    bool place_seen[9] = {};
    for (int i = 0; i < 8; ++i) {
        r.minutes[i] = net_read_i32(m, size, 8 + 4 * i);
        r.seconds[i] = net_read_i32(m, size, 40 + 4 * i);
        r.hundredths[i] = net_read_i32(m, size, 72 + 4 * i);
        r.ten_thousandths[i] = net_read_i32(m, size, 104 + 4 * i);
        r.place[i] = net_read_i32(m, size, 136 + 4 * i);
        r.value[i] = net_read_f32(m, size, 168 + 4 * i);
        // At most 29 bytes are taken and the last is forced to zero, so text that fills its field
        // still ends.
        std::memcpy(r.initials[i], m + 200 + 30 * i, 29);
        r.initials[i][29] = '\0';
        std::memcpy(r.name[i], m + 440 + 30 * i, 29);
        r.name[i][29] = '\0';
        // Rows past the runners in this race are copied but not checked; don't use them as
        // results.
        if (i >= count) continue;
        if (r.minutes[i] < 0 || r.seconds[i] < 0 || r.hundredths[i] < 0 || r.ten_thousandths[i] < 0) {
            *why = "tiempo negativo";
            return false;
        }
        // Within count, each place must appear exactly once. With three runners 2, 1, 3 passes,
        // while 1, 1, 3 is refused at the second row. The range test comes first because place
        // indexes place_seen.
        if (r.place[i] < 1 || r.place[i] > count || place_seen[r.place[i]]) {
            *why = "puestos no validos";
            return false;
        }
        place_seen[r.place[i]] = true;
        if (!std::isfinite(r.value[i])) {
            *why = "valores no finitos";
            return false;
        }
    }
    out = r;
    return true;
}

// Each part is held to its own range, so 0, 9, 87, 65 stands for 9.8765 seconds. Matching the
// runner with the sender is left to race_net_receive.
bool net_decode_arrival(const uint8_t* m, size_t size, net_arrival& out, const char** why) {
    if (size != 28) {
        *why = "tamano erroneo";
        return false;
    }
    net_arrival a;
    a.runner = net_read_i32(m, size, 8);
    a.minutes = net_read_i32(m, size, 12);
    a.seconds = net_read_i32(m, size, 16);
    a.hundredths = net_read_i32(m, size, 20);
    a.ten_thousandths = net_read_i32(m, size, 24);
    if (a.minutes < 0 || a.minutes > 99 || a.seconds < 0 || a.seconds > 59 || a.hundredths < 0 ||
        a.hundredths > 99 || a.ten_thousandths < 0 || a.ten_thousandths > 99) {
        *why = "tiempo fuera de rango";
        return false;
    }
    out = a;
    return true;
}

// ---------------------------------------------------------------- queues

namespace {

// Poses waiting for one remote body, plus what is needed to keep it moving when none is waiting:
// the last step, the heading, and whether its animation was running.
struct queue_state {
    std::deque<net_pose> samples;
    float step_x = 0, step_z = 0;
    float heading = 0;
    int advancing = 0;
    int visible = 1;
};
// Borrowed pointers: nothing here deletes them. Unbind them through net_free_queues or
// net_free_relay_queues before the models go away.
struct bound_models {
    complex2* body = nullptr;
    complex2* shadow = nullptr;
};

queue_state g_queues[8];
// Indexed lane + 8 * leg, as g_relay_models is, so lane 3, leg 2 is entry 19.
queue_state g_relay_queues[32];
// One counter per lane, not per runner: the four legs of a team share it.
int g_relay_idle[8] = {};
int g_idle[8] = {};
bound_models g_runner_models[8];
bound_models g_relay_models[32];

// The sender is kept with the code so that net_drain_events can count codes 51 to 53 once per
// player.
struct event_node {
    int16_t sender;
    int32_t code;
};
std::deque<event_node> g_event_list;

net_event_receiver g_current = nullptr;
net_event_receiver g_event_receivers[kEventCount] = {};

// When the queue is full the oldest pose is dropped, so a machine that falls behind skips ahead
// instead of lagging ever further.
void push_sample(queue_state& q, const net_pose& p) {
    if (q.samples.size() >= static_cast<size_t>(kNetQueueCap)) q.samples.pop_front();
    q.samples.push_back(p);
}

// With no body bound, the pose keeps its defaults apart from runner, which still has to match at
// the receiving end.
net_pose pose_of(const complex2* b, int runner) {
    net_pose p;
    p.runner = runner;
    if (!b) return p;
    p.row = b->current_anim;
    p.frame = b->frame;
    p.x = b->x;
    p.z = b->z;
    p.heading = b->angle_y;
    p.speed = b->speed;
    p.visible = b->visible;
    return p;
}

// Takes at most one pose per call. Each pose moves the body a third of the way and the next two
// calls without a pose repeat that step, which suits one pose every three frames. From x 10 with a
// pose at 13, the body goes to 11, 12, 13 and then stops. Without a body it returns at once and
// the queue keeps its poses.
void apply_queue(queue_state& q, int& idle, bool own_idle, const bound_models& m, bool relay) {
    complex2* b = m.body;
    if (!b) return;
    if (!q.samples.empty()) {
        const net_pose s = q.samples.front();
        q.samples.pop_front();
        const int before = b->current_anim;
        if (s.row >= 0 && s.row <= 19 && s.row != before) b->set_anim(s.row, 0);
        // Cut to a whole number, so a speed of 0.9 counts as standing and the frame won't advance
        // between poses.
        q.advancing = static_cast<int>(s.speed);
        // The sent frame is used only if the animation stays the same; a newly set animation
        // starts from frame 0.
        if (s.row < 0 || s.row == before) b->set_frame(s.frame);
        else b->set_frame(0);
        // Measured from where the body is now, not from the previous pose, so any drift is
        // absorbed by the new step.
        q.step_x = (s.x - b->x) * 0.33333334f;
        q.step_z = (s.z - b->z) * 0.33333334f;
        b->set_position(b->x + q.step_x, b->y, b->z + q.step_z);
        b->angle_y = s.heading;
        q.heading = s.heading;
        if (relay) {
            q.visible = s.visible;
            b->visible = s.visible;
        }
        if (own_idle) idle = 0;
    } else {
        // After two calls without a pose the body holds its place, so a player who stops sending
        // doesn't glide on for ever.
        if (idle < 2) {
            b->set_position(b->x + q.step_x, b->y, b->z + q.step_z);
            // Stops at the last frame instead of wrapping round; the next pose sets the frame
            // again.
            if (q.advancing && b->frame < b->frame_count() - 1.0f) b->set_frame(b->frame + 1.0f);
        }
        if (own_idle) ++idle;
        b->angle_y = q.heading;
    }
    b->update_matrix();
    complex2* s = m.shadow;
    // The shadow copies the body after it has moved, so it is never a frame behind. A hidden
    // shadow is left untouched.
    if (s && s->visible) {
        s->set_rotation(b->angle_x, b->angle_y, b->angle_z);
        s->set_position(b->x, b->y, b->z);
        if (s->current_anim != b->current_anim) s->set_anim(b->current_anim, 0);
        s->set_frame(b->frame);
        if (relay) s->visible = b->visible;
    }
}

}  // namespace

void net_bind_runner(int slot, complex2* body, complex2* shadow) {
    if (slot < 0 || slot >= 8) return;
    g_runner_models[slot] = {body, shadow};
}

void net_bind_relay_runner(int lane, int leg, complex2* body, complex2* shadow) {
    if (lane < 0 || lane >= 8 || leg < 0 || leg >= 4) return;
    g_relay_models[lane + 8 * leg] = {body, shadow};
}

int net_queue_length(int slot) { return slot >= 0 && slot < 8 ? static_cast<int>(g_queues[slot].samples.size()) : 0; }
int net_relay_queue_length(int lane, int leg) {
    if (lane < 0 || lane >= 8 || leg < 0 || leg >= 4) return 0;
    return static_cast<int>(g_relay_queues[lane + 8 * leg].samples.size());
}
int net_relay_visible(int lane, int leg) {
    if (lane < 0 || lane >= 8 || leg < 0 || leg >= 4) return 0;
    return g_relay_queues[lane + 8 * leg].visible;
}

// Also empties the event list, which the relay queues share: call it before the event starts, not
// while codes are waiting to be drained. The bound models are kept.
void net_init_queues() {
    for (auto& q : g_queues) q = queue_state{};
    for (int& i : g_idle) i = 0;
    g_event_list.clear();
}
void net_free_queues() {
    net_init_queues();
    for (auto& m : g_runner_models) m = {};
}
void net_init_relay_queues() {
    for (auto& q : g_relay_queues) q = queue_state{};
    for (int& i : g_relay_idle) i = 0;
    g_event_list.clear();
}
// Resets the relay queues and then forgets the bound bodies, after which applying or sending relay
// poses finds no model until they are bound again.
void net_free_relay_queues() {
    net_init_relay_queues();
    for (auto& m : g_relay_models) m = {};
}

void net_apply_queued_position(int runner) {
    if (runner < 0 || runner >= 8) return;
    apply_queue(g_queues[runner], g_idle[runner], true, g_runner_models[runner], false);
}

void net_apply_queued_relay_position(int lane, int leg) {
    if (lane < 0 || lane >= 8 || leg < 0 || leg >= 4) return;
    // Only leg 0 clears or raises the lane's idle counter, so four calls for a team count as one
    // frame, not four. Leg 0 must therefore be applied for the others to come to rest.
    apply_queue(g_relay_queues[lane + 8 * leg], g_relay_idle[lane], leg == 0, g_relay_models[lane + 8 * leg], true);
}

int net_event_list_count() { return static_cast<int>(g_event_list.size()); }

// Clears net_event_seen together with the counts; otherwise senders already seen would never be
// counted in the next race.
void net_clear_event_flags() {
    std::memset(net_event_flags, 0, sizeof net_event_flags);
    std::memset(net_event_counts, 0, sizeof net_event_counts);
    std::memset(net_event_seen, 0, sizeof net_event_seen);
}

// Turns the queued codes into flags and counts in order of arrival, until none are left. Nothing
// else in these receivers sets the flags, so code that polls them must call this first.
void net_drain_events() {
    while (!g_event_list.empty()) {
        const event_node n = g_event_list.front();
        g_event_list.pop_front();
        if (n.code >= 51 && n.code <= 53) {
            const int k = n.code - 51;
            // A sender's repeat is ignored: if slots 1, 2 and 1 send code 51, net_event_counts[0]
            // ends at 2.
            if (n.sender >= 0 && n.sender < 8 && !net_event_seen[k][n.sender]) {
                net_event_seen[k][n.sender] = 1;
                ++net_event_counts[k];
            }
        } else if (n.code >= 0 && n.code < 100) {
            net_event_flags[n.code] = 1;
        }
    }
}

// ---------------------------------------------------------------- receivers

namespace {

// What the menu and race families share: the barrier, the ACK, the abort and
// a set-up that arrives ahead of its race.
bool common_message(int type, int slot, const uint8_t* m, size_t size) {
    // True means the message was dealt with, even if it was refused, so the caller stops there.
    // slot is used as an index without a check because net_accept has bounded it.
    switch (type) {
    case MSG_ACK:
        net_ack_received = 1;
        net_ack_pending = 0;
        return true;
    case MSG_ARRIVED:
        ++net_arrived_from[slot];
        ++net_arrivals;
        return true;
    case MSG_ABORT:
    case MSG_ABORT_MENU:
        juego_abortado = 1;
        return true;
    case MSG_RACE_SETUP: {
        const char* why = "";
        net_race_setup s;
        if (!net_decode_race_setup(m, size, s, &why)) {
            net_refuse(m, size, why);
            return true;
        }
        net_setup = s;
        net_setup_received = 1;
        return true;
    }
    default:
        return false;
    }
}

// The sprint's phase signals: what the host sends to all, what a client
// sends to all (2) and the start steps a client reports to the host.
bool event_code_allowed(int code, int slot) {
    // Keeps the code within net_event_flags, which has 100 entries.
    if (code < 0 || code > 99) return false;
    if (slot == 0) {
        static const int host_codes[] = {50, 2, 3, 4, 6, 13, 11, 12};
        for (int c : host_codes)
            if (c == code) return true;
        return false;
    }
    if (code == 2) return true;
    // Only the host takes codes 51 to 53 from clients; any other machine refuses them.
    return code >= 51 && code <= 53 && pla_one == 0;
}

void queue_pose(int slot, const net_pose& p) { push_sample(g_queues[slot], p); }
void push_relay(int lane, int leg, const net_pose& p) { push_sample(g_relay_queues[lane + 8 * leg], p); }

}  // namespace

// Receiver for the menus between events. Each case finishes its checks before it changes any
// shared state.
void rec_info_menus(const uint8_t* message, size_t size) {
    debug_log("recibimos info para menus!!");
    int slot = -1;
    const net_rule* r = net_accept(message, size, NET_MENUS, &slot);
    if (!r) return;
    if (common_message(r->type, slot, message, size)) return;
    switch (r->type) {
    case MSG_RESULTS_CLOSED:
        net_results_closed = 1;
        break;
    case MSG_ATTEMPT_RESULTS: {
        const int player = net_read_i32(message, size, 8);
        float v[3];
        for (int k = 0; k < 3; ++k) v[k] = net_read_f32(message, size, 12 + 4 * k);
        // Besides stopping a player from reporting another's marks, this bounds player to a human
        // slot before it indexes net_player_results.
        if (player != slot) return net_refuse(message, size, "jugador distinto del remitente");
        if (!finite_all({v[0], v[1], v[2]})) return net_refuse(message, size, "valores no finitos");
        debug_log("hemos recibido datos para el p:%d", player);
        debug_log("los valores cogidos son:%f %f %f", v[0], v[1], v[2]);
        for (int k = 0; k < 3; ++k) net_player_results[player][k] = v[k];
        ++net_results_received;
        debug_log("num jugs llegados es ahora :%d", net_results_received);
        break;
    }
    case MSG_COMPETITION: {
        debug_log("recibido global!! humanos:%d num_jug:%d", num_hum, n_play);
        // Read into a separate state on the heap, so a record that fails to read, or a bad mark
        // further on, leaves MiVPartida as it was.
        auto c = std::make_unique<competition_state>();
        if (!read_competition_record(message + 8, kCompetitionBytes, team_sex, *c))
            return net_refuse(message, size, "competicion ilegible");
        const int to = n_play > 8 ? 8 : n_play;
        float marks[8][3] = {};
        // Only the rows above the humans are taken, since each human sends their own marks. With
        // two humans and eight players these are rows 2 to 7.
        for (int i = num_hum; i < to; ++i)
            for (int k = 0; k < 3; ++k) {
                marks[i][k] = net_read_f32(message, size, 28328 + 24 * i + 12 + 4 * k);
                if (!std::isfinite(marks[i][k])) return net_refuse(message, size, "valores no finitos");
            }
        // From here on nothing can be refused: the record and its marks change together.
        MiVPartida = *c;
        for (int i = num_hum < 0 ? 0 : num_hum; i < to; ++i)
            for (int k = 0; k < 3; ++k) net_player_results[i][k] = marks[i][k];
        break;
    }
    default:
        break;
    }
}

// Receiver for races without one of their own, and the fallback in net_select_event_receiver.
// Poses and event codes are only queued here; the race's own frame applies them.
void race_net_receive(const uint8_t* message, size_t size) {
    int slot = -1;
    const net_rule* r = net_accept(message, size, NET_RACE, &slot);
    if (!r) return;
    if (common_message(r->type, slot, message, size)) return;
    const char* why = "";
    switch (r->type) {
    case MSG_POSITION: {
        net_pose p;
        if (!net_decode_pose(message, size, false, p, &why)) return net_refuse(message, size, why);
        if (p.runner != slot) return net_refuse(message, size, "corredor distinto del remitente");
        queue_pose(slot, p);
        break;
    }
    case MSG_ALL_POSITIONS: {
        net_pose poses[8];
        for (int i = 0; i < 8; ++i) {
            // The host's message speaks for itself and for the runners no human controls. With
            // three humans, eight runners and this machine in slot 1, records 0 and 3 to 7 are
            // wanted; 1 is our own and 2 sends its own poses.
            const bool wanted = i < n_play && i != pla_one && (i == 0 || !net_humans[i]);
            if (!wanted) continue;
            if (!net_decode_pose(message + 8 + 40 * i, 40, false, poses[i], &why))
                return net_refuse(message, size, why);
            if (poses[i].runner != i) return net_refuse(message, size, "corredor distinto del registro");
        }
        // A second pass with the same test queues poses only after every wanted record has passed,
        // so a bad record can't leave half a field updated.
        for (int i = 0; i < 8; ++i)
            if (i < n_play && i != pla_one && (i == 0 || !net_humans[i])) queue_pose(i, poses[i]);
        break;
    }
    case MSG_EVENT: {
        const int code = net_read_i32(message, size, 8);
        if (!event_code_allowed(code, slot)) return net_refuse(message, size, "codigo no admitido");
        g_event_list.push_back({static_cast<int16_t>(slot), code});
        break;
    }
    case MSG_RACE_RESULTS: {
        net_race_results res;
        if (!net_decode_race_results(message, size, res, &why)) return net_refuse(message, size, why);
        net_results = res;
        net_race_results_received = 1;
        break;
    }
    case MSG_ARRIVAL: {
        net_arrival a;
        // The rule table can say who may send a type but not who may receive it, so that test is
        // made here.
        if (pla_one != 0) return net_refuse(message, size, "solo el anfitrion la recibe");
        if (!net_decode_arrival(message, size, a, &why)) return net_refuse(message, size, why);
        if (a.runner != slot) return net_refuse(message, size, "corredor distinto del remitente");
        if (net_arrival_booked[slot]) return net_refuse(message, size, "llegada repetida");
        // Booked only after the checks, so a refused arrival doesn't use up the slot's one chance.
        net_arrival_booked[slot] = 1;
        net_arrivals_in[slot] = a;
        ++net_arrivals_in_count;
        break;
    }
    case MSG_RACE_OVER:
        net_race_over = 1;
        break;
    case MSG_RELAY_TEAM: {
        // All four legs are decoded before any is queued, so the team moves together or not at
        // all. The lane is the sender's slot.
        net_pose legs[4];
        for (int k = 0; k < 4; ++k)
            if (!net_decode_pose(message + 8 + 44 * k, 44, true, legs[k], &why)) return net_refuse(message, size, why);
        for (int k = 0; k < 4; ++k) push_relay(slot, k, legs[k]);
        break;
    }
    case MSG_ALL_RELAY_TEAMS: {
        // Static, so it keeps old poses between calls; the second loop must use the same condition
        // as the first, or it would queue leftovers.
        static net_pose legs[8][4];
        for (int i = 0; i < 8; ++i) {
            if (!(i < n_play && i != pla_one && (i == 0 || !net_humans[i]))) continue;
            for (int k = 0; k < 4; ++k)
                if (!net_decode_pose(message + 8 + 184 * i + 8 + 44 * k, 44, true, legs[i][k], &why))
                    return net_refuse(message, size, why);
        }
        for (int i = 0; i < 8; ++i)
            if (i < n_play && i != pla_one && (i == 0 || !net_humans[i]))
                for (int k = 0; k < 4; ++k) push_relay(i, k, legs[i][k]);
        break;
    }
    default:
        // Hurdle hits, lane changes and batons: their modules act on them.
        break;
    }
}

namespace {

// The one function given to the network layer. It passes messages to whichever receiver is current
// and drops them when there is none.
void dispatch(const uint8_t* message, int32_t size, uint32_t, uint32_t) {
    if (g_current && size >= 0) g_current(message, static_cast<size_t>(size));
}

// Works out who is human from the session. A missing network or a slot outside 0 to 7 makes this
// machine player 0, which the rules treat as the host.
void set_players() {
    num_hum = TotPlayers < 1 ? 1 : (TotPlayers > 8 ? 8 : TotPlayers);
    pla_one = g_network && g_network->my_slot >= 0 && g_network->my_slot < 8 ? g_network->my_slot : 0;
    for (int i = 0; i < 8; ++i) net_humans[i] = i < num_hum ? 1 : 0;
}

// Without a network the choice is still recorded in g_current, but nothing will call it.
void install(net_event_receiver r) {
    g_current = r;
    if (g_network) g_network->receiver = dispatch;
}

}  // namespace

void net_register_event_receiver(int event, net_event_receiver receiver) {
    if (event >= 0 && event < kEventCount) g_event_receivers[event] = receiver;
}

net_event_receiver net_current_receiver() { return g_current; }

// Call it once the session's players are settled, as it fixes num_hum, pla_one and net_humans for
// the event. It also clears the pending ACK, split_mode and g_cpu_plays.
void net_select_event_receiver(int event) {
    debug_log("myslot es:%d y bserver es:%d", g_network ? g_network->my_slot : -1, g_network ? g_network->host : 0);
    // For other event numbers the receiver already installed stays in place, though the resets and
    // set_players below still run.
    const bool race = (event >= 0 && event <= 26) || event == 32;
    if (event == 15) debug_log("seleccionamos 3000!!");
    if (race) {
        const int entry = event == 32 ? 15 : event;  // the women's 3000 m runs on the steeplechase's
        // An event with no receiver of its own, or whose entry lies outside the table, falls back
        // to the general race receiver.
        net_event_receiver r = entry < kEventCount ? g_event_receivers[entry] : nullptr;
        install(r ? r : race_net_receive);
    }
    net_ack_pending = 0;
    split_mode = 0;
    g_cpu_plays = 0;
    set_players();
    debug_log("valores: num_hum:%d pla_one:%d", num_hum, pla_one);
}

void net_select_menu_receiver() {
    debug_log(" funcion receptora es: rec_info_menus");
    install(rec_info_menus);
    set_players();
}

// ---------------------------------------------------------------- senders

namespace {

// Outside a session this does nothing and reports nothing, so the senders can be called in a
// single-machine game too.
void send_all(const std::vector<uint8_t>& m, bool guaranteed) {
    if (!g_network || !g_network->in_session) return;
    g_network->send(guaranteed ? NET_GUARANTEED : 0, m.data(), static_cast<int32_t>(m.size()));
}
void send_host(const std::vector<uint8_t>& m, bool guaranteed) {
    if (!g_network || !g_network->in_session) return;
    g_network->send_to_host(guaranteed ? NET_GUARANTEED : 0, m.data(), static_cast<int32_t>(m.size()));
}

}  // namespace

// Sends the host's final table. The receivers check places against their own n_play, so places
// must already be given out as 1 to count without repeats.
void net_send_race_results() {
    net_race_results r;
    const int count = n_play < 0 ? 0 : (n_play > 8 ? 8 : n_play);
    for (int i = 0; i < count; ++i) {
        const team_record& t = MiVPartida.e[i];
        // A missing, negative or non-finite result becomes 0 before the conversion below, which is
        // undefined for NaN or infinity.
        const float v = std::isfinite(t.results[0]) && t.results[0] > 0 ? t.results[0] : 0.0f;
        // The result counts ten-thousandths of a second and is split from the small end. 754321
        // gives 21, then 43, then 75 % 60 = 15 seconds and 1 minute, that is 1:15.4321.
        const long long tt = static_cast<long long>(v);
        r.ten_thousandths[i] = static_cast<int32_t>(tt % 100);
        r.hundredths[i] = static_cast<int32_t>((tt / 100) % 100);
        r.seconds[i] = static_cast<int32_t>((tt / 10000) % 60);
        r.minutes[i] = static_cast<int32_t>(tt / 600000);
        r.place[i] = t.place;
        r.value[i] = t.results[0];
        std::memcpy(r.initials[i], t.p[0].initials, sizeof t.p[0].initials);
        r.initials[i][29] = '\0';
        std::strncpy(r.name[i], t.p[0].name, 29);
        r.name[i][29] = '\0';
    }
    std::vector<uint8_t> m;
    net_encode_race_results(m, r);
    send_all(m, true);
}

void net_send_arrival(int runner, int minutes, int seconds, int hundredths, int ten_thousandths) {
    std::vector<uint8_t> m;
    net_encode_arrival(m, {runner, minutes, seconds, hundredths, ten_thousandths});
    send_host(m, true);
}

void net_send_hurdle_hit(int runner, int hurdle) {
    std::vector<uint8_t> m;
    net_encode_hurdle_hit(m, runner, hurdle);
    send_all(m, true);
}

void net_send_lane_change(int runner, int lane, int lane_point) {
    std::vector<uint8_t> m;
    net_encode_lane_change(m, runner, lane, lane_point);
    send_all(m, true);
}

void net_send_signal(int type) {
    std::vector<uint8_t> m;
    net_encode_signal(m, type);
    send_all(m, true);
}

void net_send_event(int code, int destination) {
    std::vector<uint8_t> m;
    net_encode_event(m, code);
    // Only 99 means everyone; any other destination goes to the host, whatever its value.
    if (destination == 99) send_all(m, true);
    else send_host(m, true);
}

void net_send_my_position() {
    if (pla_one < 0 || pla_one >= 8) return;
    std::vector<uint8_t> m;
    net_encode_position(m, pose_of(g_runner_models[pla_one].body, pla_one));
    // Sent without a guarantee: a lost pose is soon replaced by the next, and apply_queue carries
    // the body on for two frames meanwhile.
    send_all(m, false);
}

void net_send_all_positions() {
    net_pose poses[8];
    bool filled[8] = {};
    for (int i = 0; i < 8 && i < n_play; ++i) {
        // Other humans are left out because they send their own poses. The choice mirrors the test
        // receivers make on MSG_ALL_POSITIONS, so the two must be changed together.
        if (net_humans[i] && i != pla_one) continue;
        poses[i] = pose_of(g_runner_models[i].body, i);
        filled[i] = true;
    }
    std::vector<uint8_t> m;
    net_encode_all_positions(m, poses, filled);
    send_all(m, false);
}

void net_send_my_relay_team() {
    if (pla_one < 0 || pla_one >= 8) return;
    net_pose legs[4];
    for (int k = 0; k < 4; ++k) legs[k] = pose_of(g_relay_models[pla_one + 8 * k].body, pla_one);
    std::vector<uint8_t> m;
    net_encode_relay_team(m, legs);
    send_all(m, false);
}

void net_send_all_relay_teams() {
    // Only lanes marked in filled are encoded, so poses left here by an earlier call aren't sent.
    static net_pose legs[8][4];
    bool filled[8] = {};
    for (int i = 0; i < 8 && i < n_play; ++i) {
        if (net_humans[i] && i != pla_one) continue;
        for (int k = 0; k < 4; ++k) legs[i][k] = pose_of(g_relay_models[i + 8 * k].body, i);
        filled[i] = true;
    }
    std::vector<uint8_t> m;
    net_encode_all_relay_teams(m, legs, filled);
    send_all(m, false);
}

void net_send_baton(int lane, int leg) {
    std::vector<uint8_t> m;
    net_encode_baton(m, lane, leg);
    send_all(m, true);
}

void net_send_my_results() {
    if (pla_one < 0 || pla_one >= kTeamCount) return;
    // The three marks sent are entries 1 to 3; entry 0 is the one net_send_race_results uses.
    const float* r = MiVPartida.e[pla_one].results;
    debug_log("enviamos resultados de saltos");
    debug_log("estamos enviando mis valores desde el p:%d %f %f %f", pla_one, r[1], r[2], r[3]);
    std::vector<uint8_t> m;
    net_encode_attempt_results(m, pla_one, r + 1);
    send_all(m, true);
}

void net_send_competition() {
    float marks[8][3] = {};
    const int to = n_play > 8 ? 8 : n_play;
    // Starts above the humans, as the receiver does. Entry k + 1 skips entry 0, so mark k lands in
    // column k of net_player_results on the other machines.
    for (int i = num_hum; i < to; ++i)
        for (int k = 0; k < 3; ++k) marks[i][k] = MiVPartida.e[i].results[k + 1];
    std::vector<uint8_t> m;
    net_encode_competition(m, marks, num_hum, to);
    send_all(m, true);
}

// ---------------------------------------------------------------- waits

namespace {
// No transport was ever started: a single machine has nobody to wait for.
bool no_network() { return !g_network || !g_network->connected; }
}  // namespace

// Polls messages until met returns true. The condition is tested before the reasons to stop, so
// one already met succeeds even if the session has just gone. On failure it sets juego_abortado,
// so later waits not already met also end at once.
bool net_wait_until(bool (*met)(), const char* what) {
    if (no_network()) return true;
    // Elapsed time is taken as an unsigned difference, which stays right if the millisecond clock
    // wraps round to 0 during the wait.
    const uint32_t began = plat::net_clock_ms();
    for (;;) {
        if (met()) return true;
        const char* why = nullptr;
        if (!g_network || !g_network->in_session) why = "sesion perdida";
        else if (TotPlayers < num_hum) why = "un jugador se ha ido";
        else if (juego_abortado) why = "partida abandonada";
        else if (plat::net_clock_ms() - began > net_wait_limit_ms) why = "tiempo agotado";
        else if (g_quit) why = "el programa se cierra";
        if (why) {
            debug_log("red: espera de %s terminada sin cumplirse: %s", what, why);
            juego_abortado = 1;
            return false;
        }
        // Messages only: a headless script's frames are not taken by a wait.
        if (!poll_messages()) plat::net_sleep_ms(1);
    }
}

namespace {

// Needs at least one arrival from every other human; our own slot is skipped because a machine
// doesn't hear itself.
bool arrivals_met() {
    for (int s = 0; s < num_hum && s < 8; ++s)
        if (s != pla_one && net_arrived_from[s] < 1) return false;
    return true;
}
bool players_met() { return TotPlayers >= num_hum; }
bool ack_met() { return net_ack_received != 0; }

}  // namespace

// A barrier where all machines meet. Arrivals are counted per slot, so two from one fast machine
// can't stand in for a slow one. If the wait fails, nothing is taken from the counts.
void net_wait_arrivals() {
    if (no_network()) return;
    if (net_wait_until(arrivals_met, "llegadas")) {
        // This barrier takes one arrival of each machine; one for the next
        // barrier stays counted.
        for (int s = 0; s < 8; ++s)
            if (s != pla_one && net_arrived_from[s] > 0) --net_arrived_from[s];
    }
    // With slot 0 here and counts of 2 and 1 for slots 1 and 2, the barrier leaves 1 and 0, so
    // net_arrivals becomes 1.
    int left = 0;
    for (int s = 0; s < 8; ++s) left += s == pla_one ? 0 : net_arrived_from[s];
    net_arrivals = left;
}

void net_wait_players() { net_wait_until(players_met, "jugadores"); }

// An ACK that came before this call ends the wait at once, because net_ack_received is not cleared
// on entry.
void net_wait_ack() {
    net_ack_pending = 1;
    net_wait_until(ack_met, "ACK");
    net_ack_pending = 0;
    // Uses up the ACK so that the next wait needs a new one. Both flags are cleared even when the
    // wait fails.
    net_ack_received = 0;
}

// Returns the message state to that of a single machine and forgets the bound models. pla_one and
// juego_abortado are not touched.
void net_reset_state() {
    num_hum = 1;
    std::memset(net_humans, 0, sizeof net_humans);
    net_arrivals = 0;
    net_ack_pending = 0;
    net_clear_event_flags();
    net_results_closed = 0;
    net_race_over = 0;
    std::memset(net_player_results, 0, sizeof net_player_results);
    net_results_received = 0;
    net_refused = 0;
    std::memset(net_arrived_from, 0, sizeof net_arrived_from);
    net_ack_received = 0;
    net_setup = net_race_setup{};
    net_setup_received = 0;
    net_results = net_race_results{};
    net_race_results_received = 0;
    for (auto& a : net_arrivals_in) a = net_arrival{};
    std::memset(net_arrival_booked, 0, sizeof net_arrival_booked);
    net_arrivals_in_count = 0;
    net_free_queues();
    net_free_relay_queues();
    // From here dispatch drops messages until a receiver is selected again.
    g_current = nullptr;
}

// True when a network game has lost its session or has fewer players than it began with. It only
// reports: unlike net_wait_until, it doesn't set juego_abortado.
bool net_game_lost() {
    if (!network_game || !g_network || !g_network->connected) return false;
    return !g_network->in_session || TotPlayers < num_hum;
}
