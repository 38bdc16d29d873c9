// Messages from the network as input: the first byte picks the receiver
// family (the lobby's, the menus', the races', the hurdles' or the distance
// races') and this machine's place (host or client, two or three humans), the
// rest is the message. Whatever is taken leaves the indexes and counts the
// receivers keep within their tables.
#include <cstdint>
#include <cstring>
#include <vector>

#include "events/common/event_state.h"
#include "engine/net/network.h"
#include "events/common/net_events.h"
#include "frontend/multiplayer.h"
#include "frontend/two_players.h"
#include "events/races/fondo.h"
#include "events/races/hurdles.h"
#include "game/competition.h"
#include "game/game_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t pick = data[0];
    net_reset_state();
    juego_abortado = 0;
    num_hum = 2 + (pick >> 2 & 1);
    pla_one = pick >> 3 & 1;
    for (int i = 0; i < 8; ++i) net_humans[i] = i < num_hum ? 1 : 0;
    n_play = 1 + (pick >> 4 & 7);
    std::vector<uint8_t> m(data + 1, data + size);  // exactly the message's bytes
    std::memset(hurdle_down, 0, sizeof hurdle_down);
    for (int i = 0; i < 8; ++i) runner_lane[i] = i + 1;
    const int race_receiver = (pick >> 1 & 1) | (pick >> 6 & 2);
    if (race_receiver == 3) {
        // The lobby: a client among num_hum rows.
        TotPlayers = num_hum;
        rec_info_lobby(m.data(), static_cast<int32_t>(m.size()), 0, 0);
        for (int i = 0; i < LOBBY_ROWS; ++i) {
            if (lobby_countries[i] < 0 || lobby_countries[i] > 9) __builtin_trap();
            if (std::memchr(g_players[i].name, 0, sizeof g_players[i].name) == nullptr) __builtin_trap();
        }
        for (int32_t b : series_events)
            if (b != 0 && b != 1) __builtin_trap();
        if (team_sex != 0 && team_sex != 1) __builtin_trap();
        lobby_start = 0;
        net_reset_state();
        return 0;
    }
    if (pick & 1) rec_info_menus(m.data(), m.size());
    else if (race_receiver == 1) rec_info_vallas(m.data(), m.size());
    else if (race_receiver == 2) rec_info_fondo(m.data(), m.size());
    else race_net_receive(m.data(), m.size());
    for (const auto& row : hurdle_down)
        for (int32_t d : row)
            if (d != 0 && d != 1) __builtin_trap();
    for (int i = 0; i < 8; ++i)
        if (runner_lane[i] < 1 || runner_lane[i] > 8) __builtin_trap();
    net_drain_events();
    for (int i = 0; i < 8; ++i) {
        if (net_queue_length(i) > kNetQueueCap || net_arrived_from[i] < 0 || net_arrived_from[i] > 1) __builtin_trap();
        if (i == pla_one && net_queue_length(i) != 0) __builtin_trap();
    }
    for (int k = 0; k < 3; ++k)
        if (net_event_counts[k] > 1) __builtin_trap();
    if (net_arrivals_in_count > 1 || net_results_received > 1) __builtin_trap();
    if (net_setup_received && (net_setup.count < 1 || net_setup.count > 8)) __builtin_trap();
    for (int i = 0; i < 8; ++i)
        if (std::memchr(net_results.name[i], 0, sizeof net_results.name[i]) == nullptr) __builtin_trap();
    net_free_queues();
    return 0;
}
