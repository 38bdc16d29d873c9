// What every race module does the same way: the tuning loader, the finish
// line and the arrival bookkeeping, the rows and poses of a runner, the HUD
// panels and the sounds. The replays are in events/races/race_replay.h.
#pragma once
#include <cstdint>

#include "events/races/race_state.h"

class pack;

inline constexpr float kFinishX = 2273.0f;          // the plane of the finish, crossed in +x
inline constexpr float kSlowDownDistance = 600.0f;  // the runners ease off this far before it

// ---- tuning ----

struct race_tuning {
    const char* ini_name = "basicos.ini";
    const char* event_key = "100M";   // section of the country tuning
    bool tutorial_forces_cpu = true;  // the tutorial lets the computer run
    bool career_scaling = true;       // a career scales the values by the athlete's acceleration
};
// The [BASE] keys, the country tuning of competitor 0, the caps by sex, the
// career scaling and the per-runner draws (max, impulse, reaction per slot).
void race_load_tuning(pack* archive, const race_tuning& t);

// ---- runners ----

// The human runners: player 1 unless the computer plays, player 2 in split screen.
bool race_is_human(int slot);
// Row, frame and animation speed on a runner's body and its shadow. The row
// is restarted at `frame` even when it is the current one.
void race_set_row(int slot, int row, float frame, float speed);
int race_row(int slot);
float race_frame(int slot);
void race_set_speed(int slot, float speed);  // animation speed of body and shadow
// The shadow takes the body's angles, position, row and frame.
void race_sync_shadow(int slot);

// ---- finish ----

// The move from d0 to d1 (distances to the line before and after) crossed
// it; a move that ends on the line counts.
inline bool race_line_crossed(float d0, float d1) { return d0 > 0.0f && d1 <= 0.0f; }

struct arrival_rules {
    bool photo_finish_possible = false;  // competition, one human on one machine
    bool record_possible = false;        // the winner is player 1 and he runs himself
    float photo_gap = 150.0f;
    int event_id = 0;
    int winner_row = 8;   // the finish row of the winner, and of the others
    int others_row = 9;
    // grown for the distance races
    int lane = 0;                     // the lane booked; 0: the slot's start lane
    bool time_with_minutes = false;   // "%02d.%02d.%02d" of minutes, seconds, hundredths
    int record_event = -1;            // the record table's entry; -1: event_id
    bool scoreboard = true;  // the small scoreboard shows the winner's time
};
// Books runner `slot` as the next arrival (once per runner; never past
// n_play): time, place, lane, result, texts, photo snapshot and test, world
// record, place sound. Returns the place, or 0 when nothing was booked.
int race_take_arrival(int slot, const arrival_rules& rules);
// ((m x 60 + s) x 100 + h) x 100 + rest, in ten-thousandths of a second.
float race_result_value(int minutes, int seconds, int hundredths, int rest);
// "%s   %s" of initials and name into a buffer of kNameText.
void race_name_text(char* out, int slot);

// ---- HUD ----

void race_hud_panels_create();
void race_hud_panels_draw();
void race_hud_panels_free();

// ---- sounds ----

void race_play(int32_t sample, int loop = 0);
// Told of every sample a race plays (null: nobody listens).
extern void (*race_sample_listener)(int32_t sample);
void race_stop(int32_t sample);

// ---- the race skeleton ----
//
// The start machine, the race loop, the close, the recorder and the set-up
// every sprint-like race shares, driven by a constant module row: its files,
// rows and rules as fields, its own steps as hooks (null: none).

class complex2;
class path;
struct race_replay_codec;

// A module's own copies of the race's phase and runner states.
struct race_module_state {
    int32_t race_phase = 0;
    int32_t runner_state[kRunners] = {};
    int32_t speed_step_counter = 0;
    pack* archive = nullptr;
    // Percent chance per computer runner per start of a false start (2 in
    // a game; tests set 0 or 100).
    int32_t cpu_false_start_chance = 2;
};

struct race_module {
    race_module_state* state;
    const char* log_name;  // in the log lines
    int first_event;       // the module's events are first_event .. + event_count - 1
    int event_count;
    const char* const* archives;       // by event index
    const char* const* path_patterns;  // "%d" is the lane
    bool paths_by_lane;                // lane_path[k] is lane k + 1 (else by slot)
    const char* const* clips;
    int clip_count;
    int row_finish, row_idle, row_winner, row_others, row_walk, row_reaction;
    float stride_offset;    // the stride scale is speed + this
    int false_start_state;  // the offender's state
    float false_start_end;  // the sequence ends when the offender's timer reaches this
    bool clock_with_rest;   // the clock shows "%02d.%02d.%02d"
    bool camera_f10;
    bool uses_tutorial;
    bool career_scaling;
    const char* tutorial_box;
    bool presentation_always;  // phase 1 in qualification too (passed in one frame)
    bool assistants_in_competition_only;
    const char* extra_figures[2];
    int bar_x_p1, bar_x_p2;  // the speed bars in split screen
    const race_replay_codec* codec;
    const char* (*tuning_key)(int index);
    const char* (*title_key)(int index);
    int (*start_camera)(int index);
    // Body, blocks, assistant and idle row of a slot (at Init or at a restart).
    void (*place_slot)(int slot, bool at_init);
    // Where the slide into the blocks ends.
    void (*slide_target)(int slot, float* x, float* z);
    // The input, counters and dials of a running frame (states 7 and 8);
    // null: the sprint's.
    void (*running_frame)(int slot, int state);
    // States the skeleton does not know.
    void (*extra_state)(int slot);
    void (*init_extra)();    // after the props are made
    void (*end_extra)();     // before the venue is freed
    void (*after_update)();  // every live frame after the update
    void (*on_race_start)();  // leaving the presentation
    void (*reset_extra)();
    void (*update_speeds)();  // every 15 steps; null: the skeleton's
    void (*save_replay)();
    // ---- the distance races' growths (zero or null: the sprint's way) ----
    float walk_end_frame;    // the walk to the line ends at this frame, with no slide
    float set_pose_frame;    // state 4 takes this frame at once and counts
    bool no_false_starts;    // and no computer draws one
    bool no_blocks;          // no blocks, cones, assistants or furniture
    bool own_effort;         // the module decays the pace itself
    bool reaction_at_end;    // the reaction waits for the close's timer to run out
    bool clock_with_minutes; // the running clock shows minutes, seconds, hundredths
    bool no_ambient;         // no random crowd comment during the race
    void (*set_human)(int slot);  // a human in state 6: input and the leaving rule
    void (*update)();             // movement, laps and arrivals; null: the skeleton's
    void (*draw_bars)();          // null: the speed bars
    int alias_event;              // another event run by this row (0: none) ...
    int alias_index;              // ... as this event index

    // ---- what the pool races change (zero or null: the sprint's way) ----
    const char* const* ini_names;       // by event index; null: "basicos.ini"
    const char* (*clip_name)(int index, int row);  // null: `clips`
    const char* const* shared_models;   // by team_sex: one model archive for every slot
    const char* skin_archive;           // null: "MODELS\\SKINS.DAT"
    const char* skin_material;          // null: "skin1.bmp"
    bool no_bibs;
    bool shadows_hidden;   // the planar shadows never show
    bool no_slide;         // no look-ahead and no slide into the start
    bool no_cpu_false_start;
    bool no_cards;
    bool hold_dive_on_foul;  // during a false start the start row plays on to its end
    bool press_sets_camera;  // a human leaving the start takes camera 1 (player 2: 39)
    bool tutorial_pause_keeps_board;  // no scoreboard refresh while the tutorial pauses
    int row_start, row_run;   // 0: 1 and 2
    float start_frames[3];    // the end of the walk-in, the set pose, the end of the drive; 0: the sprint's
    int freeze_row;           // during a false start this row freezes at freeze_frame; 0: row_finish at 115
    float freeze_frame;
    float marker_height;      // of the false-start marker; 0: 15
    int set_camera_p1, set_camera_p2;  // on the set; 0: 1 and 39
    int camera_keys_from_phase;        // F1 to F8 only from this phase on
    float finished_timer;              // the close's timer; 0: 6000
    float reaction_look, reaction_cam;  // 0: 130 and 0
    int reaction_variant;
    // The rows the start machine sets (the start and the run); null: race_set_row.
    void (*pose_row)(int slot, int row, float frame, float speed);
    // Every frame of a runner in states 2 to 8 and the false start, before the skeleton's step.
    void (*start_step)(int slot, int state);
    // The rows of the others and of the offender at a false start; null: the sprint's.
    void (*false_start_rows)(int offender);
    void (*update_race)();  // the movement and the finish; null: the skeleton's line
    void (*dial_place)(int slot, float* x, float* y, float* z);  // null: the body + 8 in y
    bool (*olympic_record_hidden)(int index);
    void (*photo_finish)();  // the still; null: the track's

    // ---- what the relays change (zero or null: the sprint's way) ----
    bool no_assistants;  // the blocks without the cones and the start assistants

    // ---- the network race (null: the sprint's way) ----
    // The arrival rules of a runner the host books from a client's message.
    void (*arrival_rules_of)(int slot, arrival_rules* rules);
    void (*before_record_viewer)();  // the race's record plays next; null: nothing
    // The poses this machine sends every third frame (the host: the runners
    // it runs; a client: its own); null: one sample a runner.
    void (*send_positions)(bool host);
    bool no_close_code;       // the host sends no code 12 when the race is finished
    bool gun_before_barrier;  // the host also fires the gun before the start's barrier
};

extern const race_module* g_race_module;

// The module's event index: current_event - first_event, clamped.
int race_event_index();
path* race_runner_path(int slot);
int race_module_init(const race_module& m);
void race_module_reset();
int race_module_loop();
void race_module_end();
void race_module_update();
void race_module_update_speeds();
// The speed input of a human runner (player 1 or 2).
void race_human_speed_input(int slot);
// Where `frames` frames of the body's current row would take it; the body
// is left as it was (position, frame, last applied frame).
void race_peek_position(complex2* body, int frames, float* x, float* z);
void race_default_place_slot(int slot, const float* idle_frames);
// Another runner of a slot (the relays' legs), loaded and dressed as the
// skeleton's own: the owner frees both.
void race_load_extra_runner(int slot, complex2** body, complex2** shadow);
