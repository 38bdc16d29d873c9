// Small routines the attempt events share: which reaction the played
// competitor earns, the mark text, the release angle, and the power meters.
#pragma once

// 0 won, 1 or 2 lost (the two ways), -1 neither best nor worst.
int player_standing();
void show_attempt_mark();
void raise_release_angle();
void update_power_meter();
void tap_power_keys();
void update_jump_power_meter();

// Rows of the power bar cleared from the top (bar height h): the meter's
// and the jump meter's formulas. All h rows for a ceiling that is not positive.
int power_bar_rows(int h, float power, float ceiling);
int jump_power_bar_rows(int h, float power, float ceiling);

class complex2;

// The visible bar becomes a copy of the full one with its top rows cleared
// (colour 0); rows_of(h, context) says how many (clamped to 0..h).
void redraw_power_bitmap(int visible, int full, int (*rows_of)(int h, void* context), void* context);
// A shadow twin follows its model: position, angles, animation and frame.
void copy_pose(const complex2& from, complex2& to);
// The reaction of the widget events, by the played competitor's place: 0
// won (first), 1 or 2 lost (last of n_play, drawn), -1 neither.
int reaction_by_place();
// No mark of the event's competitors 1..n_play - 1 (other than pla_one)
// is greater than this one (an equal mark passes).
bool attempt_leads(float mark);

// The network start of an attempt event: the menus' receiver, the humans'
// first marks awaited (-1), then two meetings of every machine: every
// receiver is in place before the host's competition goes, and the second
// meeting has it everywhere. This machine then plays its own team's athlete.
// Logs "sincronizamos" and "seguimos"; an abandoned game skips what is left.
void attempt_net_start();
// The network part of an event's abort: the abort message once (not when
// the game is already abandoned), then the barrier every machine meets.
void attempt_net_abort();
