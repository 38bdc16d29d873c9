// The career's day clock and the routines around it: SuperManagerLoop turns
// frame time into days, holds the competition days, trains, tires and wears
// the athlete, runs the doctors' check-ups, promotes the athlete and queues
// the advisers' messages. Every career page calls it once per frame.
#pragma once
#include <cstdint>

#include "game/career.h"

// The four message stacks.
enum : int { MSG_ATHLETE = 0, MSG_DOCTOR, MSG_TRAINER, MSG_MANAGER };

// Armed by a check-up that found the athlete tired; the doctors page shows
// and clears it.
extern int32_t fatigue_warning;

void SuperManagerLoop();
// The next competition the athlete is entered for, strictly after today.
void Seek_Manager();
// Ends the current month: its competitions of the athlete's class come back
// next year; the day becomes 1 of the next month.
void month_rollover();
// The sex's combined events whose best mark meets its minimum.
int count_qualified_events();
// A best mark against a minimum: races (times, lower is better; 0 = no mark)
// and the field events (with the results' rounding allowance of 0.001).
bool meets_minimum(int event, float best, float minimum);
void doctor_checkup();

// Each push stops the clock. A manager code already on the stack is not
// pushed again: push_manager_msg returns its index then, else -1.
void push_trainer_msg(int32_t code);
void push_doctor_msg(int32_t code);
int32_t push_manager_msg(int32_t code);
// The newest code of a stack, taken off it; -1 when the stack is empty.
int32_t pop_message(int stack);

// One day's effect on the body at training factor k (4 inside the peak
// window, where fatigue rises; else 1): training, fatigue, the clamps, the
// wear of the regions and their states.
void career_day_body(int k);
// The state 0..4 of a region's condition.
int32_t region_state_for(float condition);

// The calendar of the season and the minimum marks of the athlete's class
// and sex, from "manager\mcreador.dat".
void PonCompeticiones();

// The career values of "manager.ini" ("manager\mcreador.dat") into b, the
// class thresholds by team_sex. A missing key reads -1.
void read_career_values(career_block& b);
// The class thresholds of "manager.ini" for team_sex.
void read_class_points();

// A career body just loaded from a slot, made safe to run: stack tops,
// slots, dates, indices and ranges brought within bounds, the clock's
// divisors and the non-finite values taken from a new career's values, the
// names terminated. Each value changed is logged.
void career_check_loaded();
