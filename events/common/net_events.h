// The in-event network messages: message types, senders, barriers, position
// queues and the menu-time receiver. Only a network game reaches them; until
// the in-event network layer is in, sends return, waits return at once and
// no receiver is installed.
#pragma once
#include <cstddef>
#include <cstdint>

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
