// Placeholders of the in-event messages for a single machine: nothing is
// sent, nothing is awaited, no receiver is installed.
#include "events/common/net_events.h"

int32_t num_hum = 1;
int32_t net_humans[8] = {};
int32_t net_arrivals = 0;
int32_t net_ack_pending = 0;
int32_t net_event_flags[100] = {};
int32_t net_event_counts[3] = {};
int32_t net_results_closed = 0;
int32_t net_race_over = 0;
float net_player_results[8][3] = {};
int32_t net_results_received = 0;

void net_select_event_receiver(int) {}
void net_select_menu_receiver() {}
void rec_info_menus(const uint8_t*, size_t) {}

void net_send_race_results() {}
void net_send_arrival(int, int, int, int, int) {}
void net_send_hurdle_hit(int, int) {}
void net_send_lane_change(int, int, int) {}
void net_send_signal(int) {}
void net_send_event(int, int) {}
void net_send_my_position() {}
void net_send_all_positions() {}
void net_send_my_relay_team() {}
void net_send_all_relay_teams() {}
void net_send_baton(int, int) {}
void net_send_my_results() {}
void net_send_competition() {}

void net_wait_arrivals() {}
void net_wait_players() {}
void net_wait_ack() {}
void net_drain_events() {}

void net_init_queues() {}
void net_free_queues() {}
void net_init_relay_queues() {}
void net_free_relay_queues() {}
void net_apply_queued_position(int) {}
void net_apply_queued_relay_position(int, int) {}
