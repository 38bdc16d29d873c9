// The network side every race module shares; see race_net.h.
#include "events/races/race_net.h"

#include <cstring>
#include <vector>

#include "engine/core/debug_log.h"
#include "engine/core/shell.h"
#include "engine/core/sys.h"
#include "engine/net/network.h"
#include "engine/scene/complex2.h"
#include "events/common/event_state.h"
#include "events/common/hud.h"
#include "events/common/net_events.h"
#include "events/common/replay_file.h"
#include "events/common/venue.h"
#include "events/races/race_core.h"
#include "events/races/race_state.h"
#include "game/competition.h"
#include "game/game_state.h"
#include "platform/net_session.h"

// Zero leaves the limit to net_wait_limit_ms, through silence_limit().
uint32_t race_net_silence_ms = 0;
// Frames left before the next position send; at zero or below, race_net_frame sends and sets it
// back to 2.
int32_t position_send_countdown = 0;

namespace {

race_state_t& R = race_state;

// The athletes a client races against, as the host sent them.
athlete_record g_net_athletes[kRunners];
// Set once this client's own arrival has gone out, so the per-frame call sends it a single time;
// the handshake clears it for the next race.
int32_t g_arrival_sent = 0;

// A slot with net_humans zero is not remote, which is how the host comes to run the computer
// runners itself.
bool remote(int slot) { return slot >= 0 && slot < kRunners && slot != pla_one && net_humans[slot] != 0; }

uint32_t silence_limit() { return race_net_silence_ms ? race_net_silence_ms : net_wait_limit_ms; }

}  // namespace

// A network game with no g_network object counts as RACE_CLIENT, so code that must act as the host
// needs a live g_network with its host flag set.
race_net_role race_role() {
    if (!network_game) return RACE_LOCAL;
    return g_network && g_network->host ? RACE_HOST : RACE_CLIENT;
}

bool race_slot_local(int slot) {
    switch (race_role()) {
    case RACE_LOCAL: return true;
    case RACE_HOST: return !remote(slot);
    default: return slot == pla_one;
    }
}

// The count and the signal must come before the wait: two machines that both waited first would
// each be waiting for a signal the other had not sent. Outside a network game it returns at once.
void race_net_barrier() {
    if (!network_game) return;
    ++net_arrivals;
    net_send_signal(MSG_ARRIVED);
    net_wait_arrivals();
}

// Both sides clear their queues and flags, choose the receiver and wait for the players; then the
// host sends the set-up followed by the ACK, while the client waits for the ACK and applies the
// set-up. The function returns nothing, so a client's failure shows only in juego_abortado.
void race_net_handshake() {
    net_init_queues();
    std::memset(net_event_flags, 0, sizeof net_event_flags);
    net_select_event_receiver(current_event);
    net_wait_players();
    g_arrival_sent = 0;
    if (race_role() == RACE_HOST) {
        net_race_setup s;
        for (int i = 0; i < kRunners; ++i) {
            if (competitor_athletes[i]) {
                std::vector<uint8_t> bytes;
                write_athlete_record(bytes, *competitor_athletes[i]);
                // Exactly kAthleteBytes are copied, so write_athlete_record has to produce at
                // least that many.
                std::memcpy(s.athletes[i], bytes.data(), kAthleteBytes);
            }
            s.top_speed[i] = R.runner_max_speed[i];
            s.acceleration[i] = R.runner_impulse[i];
            s.reaction[i] = R.runner_reaction[i];
        }
        s.sex = team_sex == 1 ? 1 : 0;
        // The count sent stays within 1 to kRunners: an n_play of 0 goes out as 1.
        s.count = n_play < 1 ? 1 : (n_play > kRunners ? kRunners : n_play);
        s.venue = g_estadio;
        std::vector<uint8_t> m;
        net_encode_race_setup(m, s);
        if (g_network && g_network->in_session) g_network->send(NET_GUARANTEED, m.data(), static_cast<int32_t>(m.size()));
        // The ACK follows the set-up because the client looks at net_setup_received as soon as its
        // wait for the ACK ends.
        net_send_signal(MSG_ACK);
        return;
    }
    net_wait_ack();
    // Leaving here keeps the client's own sex, count, athletes and venue as they were.
    if (!net_setup_received) {
        debug_log("red: no llego la preparacion de la carrera");
        juego_abortado = 1;
        return;
    }
    // The host's race: its runners, its sex and its venue (the set-up was
    // checked when it came).
    const net_race_setup& s = net_setup;
    team_sex = s.sex;
    n_play = s.count;
    for (int i = 0; i < kRunners; ++i) {
        athlete_record a{};
        // Decoded into a local first, so a record that cannot be read leaves the slot's previous
        // athlete in place. The pointers stored refer to g_net_athletes, which outlives this call
        // and is overwritten by the next handshake.
        if (read_athlete_record(s.athletes[i], kAthleteBytes, s.sex, a)) {
            g_net_athletes[i] = a;
            competitor_athletes[i] = &g_net_athletes[i];
        }
        // The host's draws replace the local ones, so both machines hold the same speed,
        // acceleration and reaction for a slot.
        R.runner_max_speed[i] = s.top_speed[i];
        R.runner_impulse[i] = s.acceleration[i];
        R.runner_reaction[i] = s.reaction[i];
    }
    // The old venue is freed before g_estadio changes and the new one loaded after it; equal
    // venues skip the reload.
    if (s.venue != g_estadio) {
        free_venue();
        g_estadio = s.venue;
        load_venue();
    }
    debug_log("red: carrera del anfitrion: %d corredores, estadio %d", n_play, g_estadio);
}

void race_net_bind_runners() {
    for (int i = 0; i < kRunners; ++i) net_bind_runner(i, R.runner_body[i], R.runner_shadow[i]);
    position_send_countdown = 0;
    const uint32_t now = plat::net_clock_ms();
    // Fresh stamps start the silence count now; with old ones race_net_lost could end the race on
    // its first check.
    for (uint32_t& t : net_heard_ms) t = now;
}

bool race_net_move_remote(int slot) {
    if (race_slot_local(slot)) return false;
    race_set_speed(slot, 0);
    net_apply_queued_position(slot);
    return true;
}

void race_net_frame() {
    net_drain_events();
    // With the countdown at 0 a frame sends and sets 2, the next two frames bring it to 1 and 0,
    // and the fourth sends again: frames 0, 3, 6 and so on.
    if (position_send_countdown <= 0) {
        const bool host = race_role() == RACE_HOST;
        if (g_race_module && g_race_module->send_positions) g_race_module->send_positions(host);
        else if (host) net_send_all_positions();
        else net_send_my_position();
        position_send_countdown = 2;
    } else {
        --position_send_countdown;
    }
}

// The session is tested first, then the number of players, then the silence of each peer; the
// first that fails gives the reason. The flag juego_abortado also keeps the log to one line when
// this is called again.
bool race_net_lost() {
    const char* why = nullptr;
    int who = -1;
    if (!g_network || !g_network->in_session) {
        why = "sesion perdida";
    } else if (TotPlayers < num_hum) {
        why = "un jugador se ha ido";
    } else {
        const uint32_t now = plat::net_clock_ms();
        for (int s = 0; s < num_hum && s < kRunners; ++s) {
            // a client hears everybody through the host
            if (s == pla_one || (race_role() == RACE_CLIENT && s != 0)) continue;
            // The unsigned difference survives a wrap of the millisecond clock: heard at
            // 0xFFFFFFF0 and now 0x10 gives 32 ms.
            if (now - net_heard_ms[s] > silence_limit()) {
                why = "sin noticias del jugador";
                who = s;
                break;
            }
        }
    }
    if (!why) return false;
    if (!juego_abortado) debug_log("red: la carrera termina: %s (%d)", why, who);
    juego_abortado = 1;
    return true;
}

void race_net_arrivals(void (*rules_of)(int slot, arrival_rules* rules)) {
    if (race_role() == RACE_CLIENT) {
        if (!g_arrival_sent && pla_one >= 0 && pla_one < kRunners && R.runner_arrived[pla_one]) {
            g_arrival_sent = 1;
            net_send_arrival(pla_one, R.runner_time_min[pla_one], R.runner_time_sec[pla_one],
                             R.runner_time_cs[pla_one], R.runner_time_tt[pla_one]);
        }
        return;
    }
    if (race_role() != RACE_HOST) return;
    for (int s = 0; s < kRunners && s < n_play; ++s) {
        // Skipping runners already marked as arrived lets this run every frame without booking
        // anybody twice.
        if (!net_arrival_booked[s] || R.runner_arrived[s] || !remote(s)) continue;
        arrival_rules rules;
        rules.event_id = current_event;
        if (rules_of) rules_of(s, &rules);
        // Forced off after the module's hook has filled the rules, so no module can turn on the
        // photo finish or the record for a remote runner.
        rules.photo_finish_possible = false;
        rules.record_possible = false;
        // booked at the time the client ran, not at the host's clock
        const net_arrival& a = net_arrivals_in[s];
        // The client's time is put into the race clock just for the booking, then the host's clock
        // is restored. With the host at 10.45 and a client's message of 10.31, the runner is
        // booked at 10.31 and the clock goes on from 10.45.
        const int32_t keep[4] = {race_minutes, race_seconds, race_hundredths, race_rest};
        race_minutes = a.minutes;
        race_seconds = a.seconds;
        race_hundredths = a.hundredths;
        race_rest = a.ten_thousandths;
        const int place = race_take_arrival(s, rules);
        race_minutes = keep[0];
        race_seconds = keep[1];
        race_hundredths = keep[2];
        race_rest = keep[3];
        debug_log("red: llegada del corredor %d: puesto %d, %02d.%02d.%02d.%02d", s, place, a.minutes, a.seconds,
                  a.hundredths, a.ten_thousandths);
    }
}

void race_net_take_results() {
    if (race_role() != RACE_CLIENT || !net_race_results_received) return;
    const net_race_results& r = net_results;
    for (int i = 0; i < n_play && i < kRunners; ++i) {
        team_record& t = MiVPartida.e[i];
        // A time of 0 min, 10 s, 31 hundredths and a rest of 25 becomes 103125 ten-thousandths.
        t.results[0] = race_result_value(r.minutes[i], r.seconds[i], r.hundredths[i], r.ten_thousandths[i]);
        t.place = r.place[i];
        t.lane = lane_order[i];
        std::memcpy(t.p[0].initials, r.initials[i], 3);
        t.p[0].initials[3] = '\0';
        // Clearing the whole field first leaves zeros after the 29 bytes copied, with nothing left
        // of a longer old name.
        std::memset(t.p[0].name, 0, sizeof t.p[0].name);
        std::memcpy(t.p[0].name, r.name[i], 29);
    }
    debug_log("red: resultados del anfitrion tomados");
}

// The module's step works on all slots, so the speeds and body scales of remote runners are saved
// before it and put back after. A null step leaves just the save and restore.
void race_net_update_speeds(void (*module_step)()) {
    float keep[kRunners][3] = {};
    float speed[kRunners];
    std::memcpy(speed, runner_speed, sizeof speed);
    for (int i = 0; i < kRunners; ++i)
        if (!race_slot_local(i) && R.runner_body[i]) {
            keep[i][0] = R.runner_body[i]->scale_x;
            keep[i][1] = R.runner_body[i]->scale_y;
            keep[i][2] = R.runner_body[i]->scale_z;
        }
    if (module_step) module_step();
    for (int i = 0; i < kRunners; ++i) {
        if (race_slot_local(i)) continue;
        runner_speed[i] = speed[i];
        if (R.runner_body[i]) {
            R.runner_body[i]->set_scale(keep[i][0], keep[i][1], keep[i][2]);
            // The shadow takes the body's saved scale, not one of its own.
            if (R.runner_shadow[i]) R.runner_shadow[i]->set_scale(keep[i][0], keep[i][1], keep[i][2]);
        }
    }
}

void race_net_module_receive(const uint8_t* message, size_t size, int type,
                             void (*handler)(const uint8_t* message, size_t size, int sender)) {
    // The type is the first two bytes, low byte first: 0x2C 0x01 is 300. A null or shorter message
    // becomes -1 and goes to the races' receiver.
    const int t = message && size >= 2 ? static_cast<int16_t>(message[0] | (message[1] << 8)) : -1;
    if (t != type) {
        race_net_receive(message, size);
        return;
    }
    int slot = -1;
    // A message net_accept refuses is dropped here; otherwise it supplies the sender slot passed
    // to the handler.
    if (!net_accept(message, size, NET_RACE, &slot)) return;
    if (handler) handler(message, size, slot);
}
