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
