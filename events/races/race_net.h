// The network side of every race module: who runs which runner, the
// handshake, the barriers, the positions, the arrivals the host collects and
// the results it hands out, and the module receivers on top of the races'.
//
// On the host every runner no remote human plays is local (its own and the
// computers'); on a client only its own. Local runners run their states and
// move by root motion; the others take the poses the position queues bring.
#pragma once
#include <cstddef>
#include <cstdint>

struct arrival_rules;

enum race_net_role : int32_t { RACE_LOCAL = 0, RACE_HOST = 1, RACE_CLIENT = 2 };

// RACE_LOCAL outside a network game.
race_net_role race_role();
// The slot runs its states and moves by itself on this machine.
bool race_slot_local(int slot);
// Count this machine's arrival, tell the others and wait for them (a wait
// that cannot be met ends within the network's wait limit).
void race_net_barrier();

// Init: queues, the receiver, the players, the set-up (sent by the host,
// applied on a client: count, sex, venue, athletes) and the ACK.
void race_net_handshake();
// Init, once the bodies are made: the queues move and read them.
void race_net_bind_runners();
// A remote slot: its body (and shadow) take one queued pose, its animation
// is held; true when the slot was remote (the caller moves nothing).
bool race_net_move_remote(int slot);
// Every frame: the pending start codes, and the positions every third frame.
void race_net_frame();
// A peer left or went silent (or the session is lost): true, with
// juego_abortado set and the reason logged; nobody is left to wait for.
bool race_net_lost();

// The host: books every arrival a client sent, at its own time. A client:
// sends its own arrival once it is booked. `rules_of` gives the module's
// arrival rules for a slot.
void race_net_arrivals(void (*rules_of)(int slot, arrival_rules* rules));
// The host's results, taken on a client after the last barrier.
void race_net_take_results();

// The speed step of a network race: the module's own step, but the remote
// runners keep their stride scale (their bodies come from the queues).
void race_net_update_speeds(void (*module_step)());

// A module's receiver: a message of `type` is checked by the rules table
// and handed to `handler` with its sender slot; every other type goes to
// the races' receiver.
void race_net_module_receive(const uint8_t* message, size_t size, int type,
                             void (*handler)(const uint8_t* message, size_t size, int sender));

// Real milliseconds of silence after which a peer counts as gone (the
// network's wait limit unless a test sets it).
extern uint32_t race_net_silence_ms;
// The last start code sent or met and the positions' countdown (tests).
extern int32_t position_send_countdown;
