// The in-event network messages: message types and their records, the rules
// every receiver reads before it acts, the senders, the barriers, the
// position queues and the menu-time receiver. Only a network game reaches
// them; with no network started the sends return and the waits end at once.
//
// Every message is an int16 type at 0, the int16 sender slot at 2 (set by
// the session, so it is the true sender's row) and 4 zero bytes; the payload
// starts at 8, little-endian. A message whose size, sender or payload breaks
// its rule is dropped with one log line and changes nothing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class complex2;
struct athlete_record;

enum net_msg_type : int16_t {
    MSG_POSITION = 1,
    MSG_ACK = 2,
    MSG_RACE_SETUP = 3,
    MSG_EVENT = 5,
    MSG_ARRIVED = 6,
    MSG_RACE_RESULTS = 9,
    MSG_ABORT = 10,
    MSG_ARRIVAL = 11,
    MSG_RACE_OVER = 12,
    MSG_ALL_POSITIONS = 13,
    MSG_HURDLE_HIT = 14,
    MSG_LANE_CHANGE = 16,
    MSG_RELAY_TEAM = 17,
    MSG_ALL_RELAY_TEAMS = 18,
    MSG_BATON = 19,
    MSG_ABORT_MENU = 30,
    MSG_RESULTS_CLOSED = 31,
    MSG_ATTEMPT_RESULTS = 32,
    MSG_COMPETITION = 33,
};

extern int32_t num_hum;
extern int32_t net_humans[8];
extern int32_t net_arrivals;
extern int32_t net_ack_pending;
extern int32_t net_event_flags[100];
extern int32_t net_event_counts[3];  // codes 51, 52, 53
extern int32_t net_results_closed;
extern int32_t net_race_over;
extern float net_player_results[8][3];
extern int32_t net_results_received;

void net_select_event_receiver(int event);
void net_select_menu_receiver();
void rec_info_menus(const uint8_t* message, size_t size);

void net_send_race_results();
void net_send_arrival(int runner, int minutes, int seconds, int hundredths, int ten_thousandths);
void net_send_hurdle_hit(int runner, int hurdle);
void net_send_lane_change(int runner, int lane, int lane_point);
void net_send_signal(int type);
void net_send_event(int code, int destination);
void net_send_my_position();
void net_send_all_positions();
void net_send_my_relay_team();
void net_send_all_relay_teams();
void net_send_baton(int lane, int leg);
void net_send_my_results();
void net_send_competition();

void net_wait_arrivals();
void net_wait_players();
void net_wait_ack();
void net_drain_events();

void net_init_queues();
void net_free_queues();
void net_init_relay_queues();
void net_free_relay_queues();
void net_apply_queued_position(int runner);
void net_apply_queued_relay_position(int lane, int leg);

// ---- the rules ----

// Who may send a type, by the sender slot at byte 2.
enum net_sender : uint8_t {
    NET_FROM_NOBODY,      // nothing sends it: always dropped
    NET_FROM_HOST,        // slot 0 only
    NET_FROM_HUMAN,       // any human slot (0..num_hum - 1)
    NET_FROM_CLIENT,      // a human slot of 1 and above
};
// The receiver families: the types share numbers between the lobby and the
// events; the exact size keeps them apart.
enum net_family : uint8_t { NET_MENUS = 1, NET_RACE = 2, NET_LOBBY = 4 };

struct net_rule {
    int16_t type;
    int32_t size;
    bool guaranteed;
    net_sender from;
    uint8_t families;  // the receivers that take it (net_family bits)
    const char* name;
};
extern const net_rule net_rules[];
extern const int net_rule_count;
// The rule of a type within a family (null when the family has none).
const net_rule* net_find_rule(int type, int family);
// Reads the header and checks type, size and sender against the family's
// rows; on refusal logs one line and returns null. `slot` gets byte 2.
const net_rule* net_accept(const uint8_t* message, size_t size, int family, int* slot);
// The one log line of a refused message.
void net_refuse(const uint8_t* message, size_t size, const char* why);
// Number of refusals since the last net_reset_state (for tests and logs).
extern int32_t net_refused;
// Real milliseconds (plat::net_clock_ms) of the last accepted message per
// sender slot: a race ends when a peer goes silent.
extern uint32_t net_heard_ms[8];

// ---- records ----

struct net_pose {
    int32_t runner = 0;
    int32_t row = 0;
    float frame = 0, x = 0, z = 0, heading = 0, speed = 0;
    int32_t visible = 1;  // relay samples only
};
struct net_race_setup {
    uint8_t athletes[8][188];  // the athlete records as they travel, sanitized
    int32_t sex = 0;
    int32_t count = 0;
    int32_t venue = 0;
    float top_speed[8] = {}, acceleration[8] = {}, reaction[8] = {};
};
struct net_race_results {
    int32_t minutes[8] = {}, seconds[8] = {}, hundredths[8] = {}, ten_thousandths[8] = {};
    int32_t place[8] = {};
    float value[8] = {};
    char initials[8][30] = {};
    char name[8][30] = {};
};
struct net_arrival {
    int32_t runner = 0, minutes = 0, seconds = 0, hundredths = 0, ten_thousandths = 0;
};

// Encoders: the whole message (header with slot 0, zero fill) into out.
void net_encode_signal(std::vector<uint8_t>& out, int type);
void net_encode_position(std::vector<uint8_t>& out, const net_pose& p);
void net_encode_all_positions(std::vector<uint8_t>& out, const net_pose* poses, const bool* filled);
void net_encode_event(std::vector<uint8_t>& out, int code);
void net_encode_race_setup(std::vector<uint8_t>& out, const net_race_setup& s);
void net_encode_race_results(std::vector<uint8_t>& out, const net_race_results& r);
void net_encode_arrival(std::vector<uint8_t>& out, const net_arrival& a);
void net_encode_hurdle_hit(std::vector<uint8_t>& out, int runner, int hurdle);
void net_encode_lane_change(std::vector<uint8_t>& out, int runner, int lane, int lane_point);
void net_encode_relay_team(std::vector<uint8_t>& out, const net_pose legs[4]);
void net_encode_all_relay_teams(std::vector<uint8_t>& out, const net_pose legs[8][4], const bool* filled);
void net_encode_baton(std::vector<uint8_t>& out, int lane, int leg);
void net_encode_attempt_results(std::vector<uint8_t>& out, int player, const float marks[3]);
// MiVPartida and the marks of competitors from..to - 1.
void net_encode_competition(std::vector<uint8_t>& out, const float marks[8][3], int from, int to);

// Decoders read only within `size` (the caller has checked it against the
// rule); false when a payload check fails, with the reason in *why.
bool net_decode_pose(const uint8_t* record, size_t size, bool relay, net_pose& out, const char** why);
bool net_decode_race_setup(const uint8_t* message, size_t size, net_race_setup& out, const char** why);
bool net_decode_race_results(const uint8_t* message, size_t size, net_race_results& out, const char** why);
bool net_decode_arrival(const uint8_t* message, size_t size, net_arrival& out, const char** why);
int32_t net_read_i32(const uint8_t* message, size_t size, size_t offset);
float net_read_f32(const uint8_t* message, size_t size, size_t offset);

// ---- what the receivers keep ----

// Arrivals at the barrier per sender slot (an arrival for the next barrier
// stays counted); net_arrivals is this machine's own plus the others'.
extern int32_t net_arrived_from[8];
// 1 once a MSG_ACK came, until a wait takes it: an ACK ahead of its wait is kept.
extern int32_t net_ack_received;
// Codes 51..53 counted once per sender and step.
extern int32_t net_event_seen[3][8];
// The race set-up, the results and the clients' arrivals as they came
// (checked); the race takes them.
extern net_race_setup net_setup;
extern int32_t net_setup_received;
extern net_race_results net_results;
extern int32_t net_race_results_received;
extern net_arrival net_arrivals_in[8];
extern int32_t net_arrival_booked[8];  // per runner: the host has its arrival
extern int32_t net_arrivals_in_count;
// Number of MSG_EVENT codes waiting for net_drain_events.
int net_event_list_count();
// Clears the flags, the counters and the per-sender steps of MSG_EVENT.
void net_clear_event_flags();

// ---- waits ----

// The longest a wait lasts, in real milliseconds (the session's drop time
// and a margin). A wait also ends, unmet, when the session is lost, when
// fewer humans are left than it waits for, or when the program closes;
// then juego_abortado is set. True when the wait was met.
extern uint32_t net_wait_limit_ms;
bool net_wait_until(bool (*met)(), const char* what);

// ---- receivers ----

// The receiver of the race families (queues, set-up, results, arrivals,
// events, barrier, abort); the race modules install it or their own on top.
void race_net_receive(const uint8_t* message, size_t size);
using net_event_receiver = void (*)(const uint8_t* message, size_t size);
// A race module's receiver for an event number (null: race_net_receive).
void net_register_event_receiver(int event, net_event_receiver receiver);
// The receiver now in force (null when none).
net_event_receiver net_current_receiver();

// The body (and shadow) models the queues move and the senders read, per
// runner slot, and per relay lane and leg. Null unbinds.
void net_bind_runner(int slot, complex2* body, complex2* shadow);
void net_bind_relay_runner(int lane, int leg, complex2* body, complex2* shadow);
// Samples waiting in a queue (runner slot, or lane + 8 x leg for the relays).
int net_queue_length(int slot);
int net_relay_queue_length(int lane, int leg);
int net_relay_visible(int lane, int leg);
inline constexpr int kNetQueueCap = 16;

// Every value above back to its start (series end, tests).
void net_reset_state();

// A network game that can no longer be played: the session is lost or one
// of its humans has left. False outside a network game.
bool net_game_lost();
