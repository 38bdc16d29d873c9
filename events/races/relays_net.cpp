// The relays on the network: each machine runs its own team (the host also
// the computer teams); the teams another machine runs move only by their
// position queues, four legs a team, and hand over when that machine's
// MSG_BATON comes. The relay's receiver checks the relay messages before the
// races' receiver queues them.
#include <cstdio>
#include <cstring>

#include "engine/core/debug_log.h"
#include "engine/net/network.h"
#include "engine/scene/complex2.h"
#include "events/common/net_events.h"
#include "events/races/race_state.h"
#include "events/races/relays.h"
#include "events/races/sprint.h"
#include "game/game_state.h"

namespace {

int team_count() { return n_play < 0 ? 0 : (n_play > kRunners ? kRunners : n_play); }

// One 44-byte relay sample at `at`: its team field must be `team`, its row
// one of the relay's clips and its numbers finite.
bool sample_sound(const uint8_t* m, size_t size, size_t at, int team, const char** why) {
    if (at + 44 > size) {
        *why = "registro corto";
        return false;
    }
    if (net_read_i32(m, size, at + 8) != team) {
        *why = "equipo distinto del remitente";
        return false;
    }
    const int row = net_read_i32(m, size, at + 12);
    if (row < 0 || row > RR_REACTION) {
        *why = "fila fuera de la libreria";
        return false;
    }
    net_pose p;
    return net_decode_pose(m + at, 44, true, p, why);
}

// A team whose samples the host's MSG_ALL_RELAY_TEAMS carries for us.
bool carried_by_host(int team) { return team < team_count() && team != pla_one && (team == 0 || !net_humans[team]); }

}  // namespace

bool relevos_runs_here(int slot) {
    if (slot < 0 || slot >= team_count()) return false;
    if (!network_game) return true;
    if (slot == pla_one) return true;
    return pla_one == 0 && !net_humans[slot];
}

void relevos_net_baton(int slot, int leg) {
    if (slot < 0 || slot >= team_count() || leg < 0 || leg >= kLegs) return;
    if (leg <= relevos.relay_leg[slot]) return;  // repeated or late: nothing moves back
    relevos.relay_leg[slot] = leg;
    relevos_point_slot(slot, leg);
    relevos_give_baton(slot, leg);
    relevos.relay_visible[leg][slot] = 1;
    if (complex2* b = relevos.relay_body[leg][slot]) b->set_visible(1);
    relevos.leg_time[slot] = 0;
    debug_log("relevos: testigo del equipo %d a la posta %d (red)", slot, leg);
}

void rec_info_relevos(const uint8_t* message, size_t size) {
    int sender = -1;
    const net_rule* r = net_accept(message, size, NET_RACE, &sender);
    if (!r) return;
    const char* why = "";
    switch (r->type) {
    case MSG_BATON: {
        const int team = net_read_i32(message, size, 8);
        const int leg = net_read_i32(message, size, 12);
        if (team < 0 || team >= team_count()) return net_refuse(message, size, "equipo fuera de la carrera");
        if (leg < 0 || leg >= kLegs) return net_refuse(message, size, "posta fuera de 0..3");
        if (relevos_runs_here(team)) return net_refuse(message, size, "equipo de esta maquina");
        if (team != sender && !(sender == 0 && !net_humans[team]))
            return net_refuse(message, size, "equipo de otro remitente");
        relevos_net_baton(team, leg);
        return;
    }
    case MSG_RELAY_TEAM:
        for (int k = 0; k < kLegs; ++k)
            if (!sample_sound(message, size, 8 + 44 * static_cast<size_t>(k), sender, &why))
                return net_refuse(message, size, why);
        break;
    case MSG_ALL_RELAY_TEAMS:
        for (int t = 0; t < kRunners; ++t) {
            if (!carried_by_host(t)) continue;
            for (int k = 0; k < kLegs; ++k)
                if (!sample_sound(message, size, 16 + 184 * static_cast<size_t>(t) + 44 * static_cast<size_t>(k), t,
                                  &why))
                    return net_refuse(message, size, why);
        }
        break;
    default:
        break;
    }
    race_net_receive(message, size);
}

// ---------------------------------------------------------------- the race

void relevos_net_bind(bool on) {
    for (int s = 0; s < kRunners; ++s)
        for (int l = 0; l < kLegs; ++l)
            net_bind_relay_runner(s, l, on ? relevos.relay_body[l][s] : nullptr,
                                  on ? relevos.relay_shadow[l][s] : nullptr);
}

void relevos_net_remote_teams() {
    for (int s = 0; s < team_count(); ++s) {
        if (relevos_runs_here(s)) continue;
        for (int l = 0; l < kLegs; ++l) {
            complex2* b = relevos.relay_body[l][s];
            if (!b) continue;
            b->set_speed(0);
            if (complex2* sh = relevos.relay_shadow[l][s]) sh->set_speed(0);
            net_apply_queued_relay_position(s, l);
            relevos.relay_visible[l][s] = b->visible ? 1 : 0;
        }
    }
}

void relevos_net_arm_own_runner() {
    if (current_event != 18 || pla_one < 0 || pla_one >= team_count()) return;
    if (relevos.next_runner_armed[pla_one] || relevos.relay_leg[pla_one] != 0) return;
    relevos.next_runner_timer[pla_one] = kNextRunnerDelay;
    relevos.next_runner_armed[pla_one] = 1;
}

void relevos_net_send_teams(bool host) {
    if (host) net_send_all_relay_teams();
    else net_send_my_relay_team();
}

void relevos_UpdateRace_server() {
    relevos_UpdateRace();
    relevos_net_remote_teams();
}

void relevos_UpdateRace_client() {
    // the gun: this machine's own waiting runner is timed from it (the loop
    // has taken the code 13 that started the race by now)
    if (relevos.race.race_phase == PH_RUNNING && !relevos.all_running_seen) relevos_net_arm_own_runner();
    relevos_UpdateRace();
    relevos_net_remote_teams();
}

void relevos_UpdateSpeeds_server() { relevos_UpdateSpeeds(); }

// The network loops are the race loop itself, which follows the machine's
// role: the handshake, the start codes and barriers, the teams' poses every
// third frame, the host's booking of the clients' arrivals and the close.
int Looprelevos_server() { return Looprelevos(); }
int Looprelevos_client() { return Looprelevos(); }
