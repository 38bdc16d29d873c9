// Weightlifting: the lifter chooses the weight, then lifts it in three
// phases against a falling power, pushing on at each pause and holding the
// bar overhead until the lift counts, before the attempt clock runs out.
// This part holds the lift's rules, one frame at a time, apart from the
// hall, the models and the screens that play them.
#pragma once
#include <cstdint>

namespace halterofilia {

// Lift frames of the three phases; the bar counts as up from k_bar_up.
struct phase_span {
    int from, to;
};
inline constexpr phase_span k_phases[3] = {{80, 170}, {170, 235}, {235, 317}};
inline constexpr int k_run_up_end = 80;
inline constexpr int k_effort_frame = 115;
inline constexpr int k_bar_up = 313;
inline constexpr int k_crash_frame = 330;

// Attempt states.
enum : int { ATTEMPT_CHOICE = 0, ATTEMPT_RUN_UP = 1, ATTEMPT_LIFT = 2, ATTEMPT_FAILED = 3, ATTEMPT_GOOD = 4 };

// Weight limits of an attempt: 200..300 kg for men, 100..200 kg for women
// in the first; later the previous attempt's weight is the minimum.
int weight_min(int attempt, int sex, int previous);
int weight_max(int sex);
// One frame of the weight choice: |d| above 50 moves the weight by 1 kg
// within the limits.
int choose_weight(int weight, int d, int attempt, int sex, int previous);
// A press's gain: g x (1.7 - 0.7 x q), q = (weight - base) / 100 in whole
// numbers (1.7 below the maximum, 1.0 at it).
float press_gain(float g, int weight, int sex);

// What happened in a frame of the lift (bits of lift_result::events).
enum : uint32_t { LIFT_EFFORT1 = 1, LIFT_EFFORT2 = 2, LIFT_EFFORT3 = 4, LIFT_CUE = 8, LIFT_CRASH = 16 };

// The lift in progress.
struct lift_state {
    float frame = 0;       // the lift frame of lifter and barbell
    float power = 0;       // 0..1
    int phase = 0;         // 0..2
    int hold = 0;          // frames the bar has been up
    int idle_ms = 0;       // time without an action
    int clock_ms = 0;      // the attempt clock
    bool effort_played = false;
    bool shake = false;    // the bar trembles this frame
};

struct lift_tuning {
    float gain = 0;        // of one action (tap or timed press)
    float decay = 0;       // power lost per frame
    int hold_frames = 45;  // frames the bar must stay up
    int limit_seconds = 30;
};

// One frame of the lift with this frame's actions (bit 1 action, bit 4
// second action) and frame time: the next attempt state (ATTEMPT_LIFT,
// ATTEMPT_FAILED or ATTEMPT_GOOD) and what to play or show in `events`.
int lift_step(lift_state& s, uint32_t bits, int frame_ms, int weight, int sex, const lift_tuning& t,
              uint32_t* events);
// One frame after a good lift: the bar is dropped; true at the last frame.
// LIFT_CRASH in `events` on the frame the lift frame reaches the crash.
bool drop_step(lift_state& s, int last_frame, uint32_t* events);

}  // namespace halterofilia

// ------------------------------------------------------------------ the event
#include "events/attempts/event_widgets.h"

namespace halterofilia {

// One replay record: the lifter's frame, the shake included.
struct halterofilia_frame {
    float frame;
};
static_assert(sizeof(halterofilia_frame) == 4, "a lift record is 4 bytes");
inline constexpr int k_frame_cap = 5000;
extern halterofilia_frame g_frames_halterofilia[k_frame_cap];

// Loop states.
enum : int { LOOP_PAUSE = 0, LOOP_DEMO = 1, LOOP_ATTEMPT = 2, LOOP_BOARD = 3, LOOP_VIEWER = 4, LOOP_END = 5,
             LOOP_DEMO_DONE = 6, LOOP_REACTION = 7 };

extern event_kit::scoreboard g_halterofilia_hud;
extern event_kit::results_board g_halterofilia_results;
extern event_kit::power_bar g_halterofilia_powerbar;
extern event_kit::replay_bar g_halterofilia_replaybar;
extern event_kit::input_controller g_halterofilia_input;
extern event_kit::figure g_halterofilia_lifter;
extern event_kit::figure g_halterofilia_barbell;

// What a test or a scripted player reads of the running event.
struct event_view {
    int loop_state = 0, saved_state = 0, attempt_state = 0, attempt = 0;
    int weight = 0;      // the weight of the attempt being chosen or lifted
    bool prompt = false;
    int last_frame = 0;
    int recorded = 0, cursor = 0;
    bool playing = false;
    bool auto_replay = false;
    lift_state lift;
    lift_tuning tuning;
};
const event_view& view();

int Inithalterofilia();
int Loophalterofilia();
void Endhalterofilia();
void halterofilia_LoadIni();
void halterofilia_Attempt();
void halterofilia_DemoLift();
bool halterofilia_CheckRecord();
void halterofilia_ReplayBarAction();

void register_weightlifting_module();

}  // namespace halterofilia
