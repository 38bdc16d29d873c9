// The skeleton every attempt-based field event runs on: the Init sequence,
// the common frame loop around the event's own state step, the end of the
// action, the standings between attempts, the HUD panels and title, the
// frame recorder, the shared replay viewer (replay_viewer.h) on the
// event's records, the replay file and End. An event describes itself with
// one constant row and a few hooks.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "events/common/event_launch.h"  // best_place: the one ranking rule
#include "events/common/replay_viewer.h"

class animlib;
class complex2;
class pack;
class polylist;

// What the skeleton shares with the events (besides attempt_state.h and
// the recorder's and viewer's state of replay_viewer.h).
extern int32_t g_attempt_state;
extern int32_t g_record_view; // the viewer shows a world record
extern int32_t g_camera_mode;
extern float g_cpu_angulo, g_cpu_ajuste;
extern float g_ini_len_jump, g_ini_ang_init, g_ini_vel_velocimetro;
extern float g_ini_max_fuerza_cpu, g_ini_cpu_angulo, g_ini_cpu_maxdis;
extern int32_t g_clap_timer, g_clap_interval;
extern float g_needle_angle;
extern char g_attempt_label[48];
extern char g_foul_text[32];
extern char g_standing_names[8][32];
extern char g_standing_marks[8][3][10];
extern float g_event_record;  // the world record this event must beat (raised by a record attempt)

// The event's models and pictures the skeleton handles.
struct attempt_scene {
    pack* event_pack = nullptr;
    animlib* athlete_anims = nullptr;
    animlib* judge_anims = nullptr;
    complex2* athlete = nullptr;
    complex2* twin = nullptr;
    complex2* judge = nullptr;
    complex2* judge_shadow = nullptr;
    complex2* furniture = nullptr;
    polylist* results_panel = nullptr;
    polylist* hud_panels = nullptr;
    int32_t spr_standings = -1, spr_flag = -1, spr_power = -1, spr_foul = -1;
    int32_t spr_attempt[3] = {-1, -1, -1}, spr_marker[3] = {-1, -1, -1};
    int32_t spr_angle1 = -1, spr_angle2 = -1;
    int32_t bmp_empty = -1, bmp_valid = -1, bmp_invalid = -1;
    int32_t txt_angle = -1;
    int32_t sand_sound = -1;
    int meter_running = 0;
};
extern attempt_scene g_scene;

// What a family of field events shares: the jumps (the long jump's
// behaviour, the default of a row without a family) or the four throws.
struct attempt_family {
    void (*load_sounds)();
    void (*free_sounds)();
    int32_t* common_samples;     // the family's common bank
    int cry_slot;                // the women's cry, played at 35,000 Hz
    int sand_sample;             // "carena.wav" is loaded
    int jump_extras;             // F1..F4 cameras, clapping, background runners
    int over_state, reaction_state;  // the attempt is over on attempt_over_input in these
    int frames_at_over;          // g_num_frames = cnt_frame - 1 once the attempt is over
    float angle_degrees;         // the angle text: trunc(angle x this)
    int needle_from, needle_to;  // the dial's needle turns in these states
    int decay_from, decay_to, decay_metering;  // g_fuerza decays (and in decay_metering while metering)
    const char* judge_archive;   // nullptr: the event's pack
    const char* judge_model;
    const char* const* judge_clips;  // nullptr: the row's
    int judge_clip_count;
    int judge_faces_athlete;     // else the event turns its judge itself
    int viewer_camera_cycle;     // viewer button 5 cycles the cameras
    int row_keep_root;           // the athlete's clips keep their root by the row's keep_root
};
extern const attempt_family k_jump_family, k_throw_family;
// The ranges (archery, precision shooting): no bank, no judge, no runners,
// no clapping, no camera keys; the power decays and the needle turns in state 4.
extern const attempt_family k_range_family;

// A row field holding this takes its family's value.
constexpr int k_family_value = -100;

// One row per event.
struct attempt_event {
    const char* word;          // trace prefix ("SaltoL")
    int event_id;
    const char* event_pack;    // "longjump.dat"
    const char* country_key;   // "LONGITUD"
    const char* section;       // language section ("LONGJUMP")
    int career_scaling;        // 0 none, 1 jump, 2 strength
    int record_size;           // bytes of one frame record
    int cap;                   // frames of the buffer
    int end_frame_offset;      // frame count at the end of the action: cnt_frame + this
    int reaction_slot;
    float reaction_look, reaction_cam;
    int reaction_placement, reaction_variant;
    const char* mark_format;   // "%.2fm"
    int title_cut;             // replay title characters
    const char* const* athlete_clips;  // base first, then the library's animations
    int athlete_clip_count;
    const char* const* judge_clips;
    int judge_clip_count;
    // hooks
    void (*load_scenery)();
    void (*free_scenery)();
    void (*place)();                    // per attempt placement
    void (*step)();                     // the state machine, one frame
    void (*capture)(uint8_t* record);   // the frame record of this frame
    void (*apply)(const uint8_t* record);
    bool (*valid)(const uint8_t* record, int frame);  // record `frame` of a file may be played
    void (*viewer_extras)(int viewer);  // objects the viewer hides or shows
    // the family and its fields (rows without them are the jumps')
    const attempt_family* family;
    const char* label_section;     // "INTENTO" of this section (else `section`)
    int keep_root;                 // the athlete's clips' keep-root flag (families with row_keep_root)
    int scoreboard_key;            // M toggles the small scoreboard
    int free_camera_key;           // F11: the free camera, mode 64
    int pause_returns;             // while paused return at once (no cameras 64 and 4)
    const char* tutorial_section;  // "spatut.ini" section of the demonstration
    void (*prepare_anims)();       // after the athlete's library is built
    complex2* (*camera_target)();  // what place_camera follows, live and in the viewer
    void (*attempt_over)();        // the event's resets at an attempt's end and on leaving a record view
    // Grown for the triple jump and the bar events: a value of k_family_value
    // takes the family's; the other defaults are the long jump's.
    int over_state = k_family_value;      // the attempt is over, waiting for a key
    int reaction_state = k_family_value;  // the reaction after the third attempt (-1: none)
    int record_first_frame = 0;           // the record viewer's first frame
    int women_fast_sample = -1;           // a further common jump sample at 35,000 Hz for women
    int no_judge = 0;                     // 1: the judge's library is built, no judge is loaded
    int step_rows = 0;                    // athlete rows 0..n-1 carry their height as per-frame steps
    int sand_sample = k_family_value;     // the sand's own sample ("carena.wav")
    const char* first_text = "0.00m";     // the attempt texts before any mark
    int camera_keys = 1;                  // F1 to F4, the camera lock and the camera placed while paused
    int clap_below = 7;                   // the clapping restarts below this state
    const int32_t* clap_hold = nullptr;   // while set, no clapping (a height being chosen)
    int decay_first = k_family_value, decay_last = k_family_value;  // states where the power decays
    int decay_while_running = k_family_value;  // and this state while the meter runs (-1: none)
    int after_camera = 5, after_camera_cpu = 5;  // the camera after an attempt
    int dial_on_ground = 0;               // the dial at y 8 turned to the athlete's heading
    // Grown for the ranges.
    int athlete_in_pack = 0;              // "alto.o3d"/"alta.o3d" of the event pack (flags 14), no skin or bib
    int power_bar_y = 258, angle_panel_y = 220;
    int angle_text = 1;                   // "angulo2.bmp" and the angle's digits
    int title_records = 1;                // the world and Olympic records in the title panel
    int integer_marks = 0;                // whole points: "%d" marks, no foul text in the standings
    int record_test = 1;                  // an attempt over tests for a world record
    int (*standing)() = nullptr;          // the reaction choice (player_standing)
    void (*frame_start)() = nullptr;      // the first thing of every frame
    int (*over_ready)() = nullptr;        // while it gives 0 the attempt-over key waits
    void (*frame_end)() = nullptr;        // after the shadows and the dial of every frame
    int demo_dial = 0;                    // 1: the dial shows while the computer demonstrates
    int viewer_camera_cycle = k_family_value;  // viewer button 5 cycles the cameras (0: does nothing)
    int viewer_leave_spline = 0;          // 1: viewer button 6 also starts the spline shot afresh
};

// The running event's row and its frame buffer.
extern const attempt_event* g_event;
// The running event's family (the jumps' without one).
const attempt_family& attempt_family_of(const attempt_event& ev);
// What the cameras follow now.
complex2* attempt_camera_target();
extern std::vector<uint8_t> g_frame_buffer;

int attempt_init(const attempt_event& ev);
int attempt_loop();
void attempt_end();
void attempt_load_ini();
void attempt_setup();            // the next attempt
void attempt_results_table();
void attempt_hud_panels();
void attempt_title_panel();
int attempt_save_replay();       // the number written, or -1
void attempt_action_end();       // the shared end of the action (state 9, reaction or standings)
void attempt_enter_viewer();

// The attempt's text 1..3.
char* attempt_text(int attempt);
// "%.2f"-style texts of any float into a bounded buffer (never more than size - 1 characters).
void format_mark(char* out, size_t size, const char* format, float mark);
// Whole points of any float ("%d Puntos"): NaN is 0, the value is clamped
// to an int's range, then truncated.
void format_points(char* out, size_t size, const char* format, float points);
int points_of(float points);
// Best of attempts 1..last of competitor i.
float best_upto(int i, int last);
// Key slots the end of an attempt waits for, and the viewer's mouse.
bool attempt_over_input();
// The shared viewer's one frame on the event; 0 when it called RetornaPrueba.
int attempt_viewer_frame();
