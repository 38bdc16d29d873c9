// The state every race module shares with the framework's race services
// (speed input, speed bars, race clock, network messages): one race runs at a
// time, its Init fills the record, its End frees the objects in it. The
// runner globals the framework's input and clock routines read are in
// events/common/event_state.h; the recorder's and viewer's counters and flags
// are the ones every family shares (events/common/replay_viewer.h).
#pragma once
#include <cstdint>

#include "events/common/event_state.h"
#include "events/common/replay_viewer.h"

class animlib;
class complex2;
class pack;
class path;
class polylist;
class radar;

inline constexpr int kRunners = 8;

// Texts are read by the text items every frame, so the buffers live here and
// are big enough for the longest text their fields can make: initials (3),
// the separator and a name (63).
inline constexpr int kNameText = 3 + 3 + 63 + 1;
inline constexpr int kPresentationText = 3 + 18 + 63 + 1;

struct photo_pose {
    float x = 0, y = 0, z = 0;
    int32_t row = 0;
    float frame = 0;
    float heading = 0;
};

struct race_state_t {
    // runner objects
    complex2* runner_body[kRunners] = {};
    complex2* runner_shadow[kRunners] = {};
    pack* runner_pack[kRunners] = {};
    path* lane_path[kRunners] = {};
    complex2* block_models[kRunners] = {};
    complex2* assistant_body[kRunners] = {};
    complex2* assistant_shadow[kRunners] = {};
    animlib* race_animlib = nullptr;
    radar* dial_p1 = nullptr;
    radar* dial_p2 = nullptr;
    complex2* false_start_marker = nullptr;
    complex2* cones_model = nullptr;
    complex2* pylons_model = nullptr;
    complex2* extra_figures[2] = {};
    polylist* g_hud_panels = nullptr;

    // per-runner tuning
    float runner_max_speed[kRunners] = {};
    float runner_impulse[kRunners] = {};
    float runner_accel[kRunners] = {};
    float runner_reaction[kRunners] = {};

    // player values
    float cpu_speed_scale = 0;
    float impulse_scale = 0;
    float g_ini_vel_velocimetro = 0;
    int32_t ini_jugadores = 0;

    // per-runner race state
    float runner_timer[kRunners] = {};
    int32_t slide_frames[kRunners] = {};
    float slide_step[kRunners][2] = {};
    int32_t false_starts[kRunners] = {};
    int32_t runner_arrived[kRunners] = {};
    int32_t runner_finish_anim[kRunners] = {};
    int16_t runner_time_min[kRunners] = {}, runner_time_sec[kRunners] = {};
    int16_t runner_time_cs[kRunners] = {}, runner_time_tt[kRunners] = {};

    // race flow
    float phase_timer = 0;
    int32_t step_count = 0;
    int32_t presented_count = 0;
    float blocks_timer = 0;
    int32_t recall_gun_played = 0;

    // finish and ceremony
    int32_t photo_winner = 0;
    photo_pose photo_snapshot[kRunners] = {};
    int32_t photo_finish = 0;
    int32_t photo_finish_shown = 0;
    int32_t record_set = 0;
    int32_t show_record_replay = 0;
    int32_t reaction_loaded = 0;
    int32_t reaction_running = 0;
    int32_t race_end_sent = 0;

    // players and cameras
    int32_t cam1_mode = 0, cam2_mode = 0;
    int32_t cam1_target = 0, cam2_target = 1;
    int32_t cam2_locked = 0;  // camera 1's lock is g_camera_locked
    float dial_angle_p1 = 0, dial_angle_p2 = 0;

    // sounds and HUD handles
    int32_t gun_sample = -1, bip_sample = -1;
    int32_t start_sprite = -1;
    int32_t marks_bitmap = -1, set_bitmap = -1, go_bitmap = -1, false_start_bitmap = -1;
    int32_t card_bitmap = -1, card_sprite = -1;
    int32_t runner_flag_bitmap[kRunners] = {};
    int32_t presentation_bitmap = -1, presentation_sprite = -1, presentation_flag_sprite = -1;
    int32_t final_board_bitmap = -1;
    int32_t divider_bitmap = -1, divider_sprite = -1;
    int32_t flag_sprite_p1 = -1, flag_sprite_p2 = -1;
    int32_t dial_bitmap = -1, dial_sprite_p1 = -1, dial_sprite_p2 = -1;
    int32_t bar_full_bitmap = -1, bar_bitmap_p1 = -1, bar_bitmap_p2 = -1;
    int32_t bar_sprite_p1 = -1, bar_sprite_p2 = -1;
    int32_t presentation_text_item = -1, presentation_line2_item = -1;
    int32_t banner_text_item = -1;
    char name_text_p1[kNameText] = {}, clock_text_p1[16] = {};
    char name_text_p2[kNameText] = {}, clock_text_p2[16] = {};
    char presentation_text[kPresentationText] = {};
    char presentation_line2[8] = {};
    char record_text_world[16] = {}, record_text_olympic[16] = {};
    char scoreboard_clock_text[16] = {};
    char banner_text[32] = {};
    char arrival_place_text[kRunners][4] = {};
    char arrival_lane_text[kRunners][4] = {};
    char arrival_name_text[kRunners][kNameText] = {};
    char arrival_time_text[kRunners][12] = {};
    char arrival_reaction_text[kRunners][12] = {};
};

extern race_state_t race_state;

// Runner slot -> lane, and the presentation order of n runners (row n - 1,
// ascending lanes).
extern const int32_t lane_order[kRunners];
extern const int32_t presentation_order[kRunners][kRunners];
