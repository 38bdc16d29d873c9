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
