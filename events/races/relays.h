// The relays: the 4x100 m (event 17) and the 4x400 m (event 18) on the race
// skeleton. Four runners a team; the skeleton's per-slot body, shadow and
// speed are the slot's current leg runner, re-pointed at every handover.
// Two-dimensional arrays are [leg][slot].
#pragma once
#include <cstddef>
#include <cstdint>

#include "events/races/race_core.h"
#include "events/races/race_replay.h"

class complex2;
class path;

inline constexpr int kLegs = 4;

// Rows of the relay's clips.
enum relevos_row : int32_t {
    RR_IDLE = 0,
    RR_START = 1,
    RR_RUN = 2,
    RR_FINISH = 3,
    RR_BLOCKS = 4,
    RR_HANDED_OVER = 5,  // the runner who gave the baton, frozen at 217
    RR_WINNER = 7,
    RR_OTHERS = 8,
    RR_TAKE_OVER = 9,    // ready at 156, the take-over run to 190
    RR_WALK = 10,
    RR_REACTION = 11,
};

inline constexpr float kReadyFrame = 156.0f, kBadStartFrame = 120.0f, kTakeOverEnd = 190.0f;
inline constexpr float kHandedOverFreeze = 217.0f;
inline constexpr float kMeterStep = 0.09f, kMeterMax = 6.2832f, kMeterGood = 0.7854f;
inline constexpr float kCueNear = 1200.0f, kCueFar = 1250.0f, kMeterNear = 250.0f;
inline constexpr float kReadyDistance = 700.0f, kHandoverDistance = 350.0f;
inline constexpr float kExchangeLegTime = 4000.0f;
inline constexpr float kNextRunnerDelay = 12000.0f, kHideRunnerDelay = 20000.0f;

struct relay_module {
    race_module_state race;  // phase, states, counter, archive: what the skeleton drives
    complex2* relay_body[kLegs][kRunners] = {};
    complex2* relay_shadow[kLegs][kRunners] = {};
    path* relay_path[kLegs][kRunners] = {};  // leg 0's are the skeleton's lane paths
    complex2* relay_baton[kRunners] = {};
    int32_t relay_leg[kRunners] = {};
    int32_t relay_visible[kLegs][kRunners] = {};
    float leg_time[kRunners] = {};
    float next_runner_timer[kRunners] = {};
    int32_t next_runner_armed[kRunners] = {};
    float hide_runner_timer[kRunners] = {};
    int32_t hide_runner_armed[kRunners] = {};
    int32_t line_crossings[kRunners] = {};
    float g_angulo = 0;           // player 1's exchange meter
    float exchange_meter_p2 = 0;
    float g_ini_ang_velocidad = kMeterStep;
    int32_t exchange_cue_p1 = 0, exchange_cue_p2 = 0;
    pack* relay_pack = nullptr;
    complex2* relay_extra_figure = nullptr;
    int32_t cue_bitmap = -1, cue_sprite_p1 = -1, cue_sprite_p2 = -1;
    int32_t all_running_seen = 0;
    int32_t good_exchanges = 0, bad_exchanges = 0;  // this race, every team (the tests read them)
};
extern relay_module relevos;
extern const int32_t leg_walk_steps[kLegs];

// The exchange control of each player, held this frame.
bool relevos_exchange_held(int player);

int Initrelevos();
void register_relays_module();
int Looprelevos();
void Endrelevos();
void relevos_ResetRace();
void relevos_LoadIni();
// Leg `leg`'s runner of `slot` where it waits (see the walk in the .cpp).
void relevos_PlaceLegRunner(int leg, int slot);
void relevos_UpdateRace();
void relevos_UpdateSpeeds();
void relevos_PlayerInput1();
void relevos_PlayerInput2();
void relevos_TapKeys1();
void relevos_TapKeys2();
void relevos_DrawSpeedBar();
void relevos_PeekRunnerPosition(int slot, int frames, float* x, float* z);
// The baton of `slot` into the hand of its leg `leg` runner: taken from
// every runner of the slot first, so exactly one hand holds it.
void relevos_give_baton(int slot, int leg);
// Points the skeleton's body, shadow and path of `slot` at leg `leg`.
void relevos_point_slot(int slot, int leg);

// ---- the replay record ----

struct relevos_frame {
    int16_t row[kLegs][kRunners];
    int16_t frame[kLegs][kRunners];
    float x[kLegs][kRunners];
    float z[kLegs][kRunners];
    float heading[kLegs][kRunners];
    int32_t visible[kLegs][kRunners];
    int32_t relay_leg[kRunners];
};
static_assert(sizeof(relevos_frame) == 672, "the relay's frame record is 672 bytes");
inline constexpr size_t kRelevosFrameBytes = 672;
extern relevos_frame g_frames_relevos[kReplayFrames];
extern const race_replay_codec relevos_codec;
void relevos_SaveReplay();

// ---- the network race (relays_net.cpp) ----

// True when this machine runs the team: every team off the network; on it
// its own team, and on the host the computer teams too.
bool relevos_runs_here(int slot);
// The checked receiver of the relay's races: MSG_BATON, MSG_RELAY_TEAM and
// MSG_ALL_RELAY_TEAMS checked here, then the races' receiver.
void rec_info_relevos(const uint8_t* message, size_t size);
// Another machine's team handed over to `leg`: only ever forward.
void relevos_net_baton(int slot, int leg);
// The rules of a team's arrival, its own or one the host books from a
// client's message: finish rows 7 and 8, the time with minutes.
void relevos_arrival_rules(int slot, arrival_rules* rules);
// Every third frame on the network: the four legs of each team this machine
// runs (the host's MSG_ALL_RELAY_TEAMS, a client's MSG_RELAY_TEAM).
void relevos_net_send_teams(bool host);
// The queues' models: every leg of every team (false unbinds).
void relevos_net_bind(bool on);
// The teams another machine runs: their runners stand still in their clips
// and move by their queues only.
void relevos_net_remote_teams();
// A client's own 4x400 leg-1 runner is timed from the gun (code 13).
void relevos_net_arm_own_runner();
void relevos_UpdateRace_server();
void relevos_UpdateRace_client();
void relevos_UpdateSpeeds_server();
int Looprelevos_server();
int Looprelevos_client();
