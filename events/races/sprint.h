// The sprints: 100, 200 and 400 m, the first module on the races core. The
// screen triple Initvelocidad / Loopvelocidad / Endvelocidad, the restart
// after a false start, the runners' movement and speed step, the loader.
#pragma once
#include <cstdint>

#include "events/races/race_core.h"
#include "events/races/race_state.h"

class pack;

// Start and race states of a runner.
enum sprint_runner_state : int32_t {
    RS_WAITING = 2,   // behind the blocks, own timer
    RS_WALK_IN = 3,   // walking into the blocks
    RS_CROUCHED = 4,
    RS_RISING = 5,
    RS_SET = 6,       // waiting for the gun
    RS_DRIVE = 7,     // out of the blocks
    RS_RUNNING = 8,   // only now is the line tested
    RS_FALSE_START = 14,
};

// Phases of the whole race.
enum sprint_phase : int32_t {
    PH_PRESENTATION = 1,
    PH_TO_MARKS = 2,
    PH_MARKS = 3,
    PH_SET = 4,
    PH_FINISHED = 11,
    PH_CLOSING = 12,
    PH_RUNNING = 13,
};

// The sprint's own copies of what each race module keeps for itself.
using sprint_module = race_module_state;
extern sprint_module velocidad;

// The crouch positions of the blocks of each slot: [event][x or z][slot].
extern const float start_blocks[3][2][kRunners];

int Initvelocidad();
// Puts Initvelocidad into the event table for the 100, 200 and 400 m.
void register_sprint_module();
int Loopvelocidad();
void Endvelocidad();
// The network loops of the host and the client: the race loop, which
// follows the machine's role (events/races/race_net.h).
int Loopvelocidad_server();
int Loopvelocidad_client();
void velocidad_ResetRace();
void velocidad_LoadIni();
void velocidad_UpdateRace();
void velocidad_UpdateSpeeds();
