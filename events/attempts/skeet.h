// Skeet: three series of 15 clays flying in pairs from a high and a low
// house; the game turns the shooter towards the clay, the player holds the
// fire control and lets go while the sight shows a hit. This part holds the
// clays' flight, the launcher, the shooter's keyed animation player and the
// aim and shot rules, apart from the range and the screens that play them.
#pragma once
#include <cstdint>

namespace tiroplato {

// A clay in flight. Its models are the event's; this is its motion.
struct plato {
    float x = 0, y = 0, z = 0;
    float vx = 0, vy = 0, vz = 0;
    int life = 0;
    int free = 1;     // not in the air: may be launched
    int flying = 0;   // may be aimed at (not yet shot at)
    int hit = 0;      // burst: flies on showing its burst
    int side = 1;     // 1 from z -2000, 0 from z 0

    void launch(float height, float lateral_speed);
    // One frame: the free test, then the motion.
    void update();
};

// Launches the clays of a series in pairs, alternating the sides.
struct plato_launcher {
    plato* targets[2] = {nullptr, nullptr};
    int remaining = 0;
    int side_flag = 1;
    int stopped = 0;

    void start_series(int length);
    void update();
    bool series_done() const;
};

// Four-character keys, the first letter in the most significant byte.
constexpr int32_t fourcc(char a, char b, char c, char d) {
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint8_t>(a)) << 24) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 16) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 8) |
                                static_cast<uint32_t>(static_cast<uint8_t>(d)));
}
constexpr int32_t k_apun = fourcc('A', 'P', 'U', 'N');  // taking aim
constexpr int32_t k_disp = fourcc('D', 'I', 'S', 'P');  // the shot
constexpr int32_t k_reca = fourcc('R', 'E', 'C', 'A');  // reloading

// The shooter's keyed animation player.
struct anim_entry {
    int32_t key;
    float start, end, step;
};
inline constexpr anim_entry k_shooter_anims[3] = {
    {k_apun, 0, 180, 1}, {k_disp, 180, 190, 1}, {k_reca, 190, 180, -1}};

struct anim_sequencer {
    const anim_entry* current = nullptr;
    const anim_entry* entries = k_shooter_anims;
    int count = 3;
    float frame = 0;

    // A running sequence of the same key is not restarted.
    void select(int32_t key);
    // Advances the current sequence; the frame to show.
    float step();
    bool ended() const { return !current || frame == current->end; }
    bool is(int32_t key) const { return current && current->key == key; }
};

// The clay to aim at: flying and not free, the fewest life frames left (the
// first on equal life); -1 for none.
int aim_target(const plato* const targets[2]);
// The shown heading moved towards the wanted one by at most the turn step.
constexpr float k_turn_step = 0.08726646f;
constexpr float k_aim_offset = 0.7854f;
float turn_towards(float shown, float wanted);

// The charge of a hold and its shot.
enum shot { SHOT_NONE, SHOT_HIT, SHOT_MISS };
// One frame of the fire control: the charge rises 0.5 while held once the
// sequence has ended; a release hits while 3 < charge < 6 and misses
// otherwise. The charge is kept within 8.
shot charge_step(float& charge, bool sequence_ended, bool held);
// The sight shows a hit while 3 < c < 6.
bool sight_hits(float charge);
// Where the sight goes for a clay at this charge.
void sight_position(const plato& t, float charge, float* x, float* y, float* z);
// Marks are running totals of the series' hits: results[1..3].
void book_series(float* results, int series, int hits);

}  // namespace tiroplato

// ------------------------------------------------------------------ the event
#include "events/attempts/event_widgets.h"

namespace tiroplato {

// One replay record: the shooter and both clays.
struct tiroplato_clay_record {
    float x, y, z;
    int32_t burst;  // the burst's frame, -1 when not hit or free
    uint8_t free;
    uint8_t unused[3];
};
struct tiroplato_frame {
    float heading;
    float frame;
    tiroplato_clay_record clay[2];
};
static_assert(sizeof(tiroplato_clay_record) == 20, "a clay record is 20 bytes");
static_assert(sizeof(tiroplato_frame) == 48, "a skeet record is 48 bytes");
inline constexpr int k_frame_cap = 5000;
inline constexpr int k_burst_frames = 13;
inline constexpr int k_series_length = 15;
extern tiroplato_frame g_frames_tiroplato[k_frame_cap];

// A record as it may be shown: non-finite floats read 0, a burst frame
// outside the film reads -1, the free flag 0 or 1.
tiroplato_frame sanitized(const tiroplato_frame& f);

// Loop states.
enum : int { LOOP_ATTEMPT = 0, LOOP_BOARD = 1, LOOP_VIEWER = 2, LOOP_END = 3, LOOP_PAUSE = 4, LOOP_DEMO = 5,
             LOOP_WAIT = 6, LOOP_REACTION = 7 };
// Series steps.
enum : int { SERIES_AIM = 0, SERIES_SHOOT = 1, SERIES_OVER = 2 };

extern event_kit::input_controller g_tiroplato_input;
extern event_kit::figure g_tiroplato_shooter;
extern event_kit::scoreboard g_tiroplato_hud;
extern event_kit::replay_bar g_tiroplato_replaybar;
extern event_kit::results_board g_tiroplato_results;
extern plato g_tiroplato_clays[2];
extern plato_launcher g_tiroplato_launcher;

// What a test or a scripted player reads of the running event.
struct event_view {
    int loop_state = 0, saved_state = 0, series_step = 0, attempt = 0;
    int hits = 0;
    float charge = 0;
    int aimed = -1;
    float shown_heading = 0.715585f;
    int paso = 0, recorded = 0;
    bool playing = false;
    bool recording = false;
    bool sight_red = false;  // the hit sight is up this frame
    int shots = 0;           // shots fired in this attempt (hits and misses)
};
const event_view& view();

int Inittiroplato();
int loopprincipal();
void Endtiroplato();
void doprueba();
void tiroplato_Aim();
void tiroplato_AutoAim();
void tiroplato_RecordFrame();
void tiroplato_PlayFrame();
void tiroplato_ReplayBarAction();
bool tiroplato_BeatsOthers();
void tiroplato_LoadIni();

void register_skeet_module();

}  // namespace tiroplato
