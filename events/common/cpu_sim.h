// The computer competitors' attempt marks, made up before an attempt-based
// event from the athletes' statistics. Each takes (event, first team) and
// writes results[1..3] of the simulated teams of MiVPartida.
#pragma once

void simulate_cpu_jumps(int event, int first);    // 5, 6: teams first..7, athlete p[2]
void simulate_cpu_heights(int event, int first);  // 7, 8: teams 1..7, p[3]; places of 0..n_play-1
void simulate_cpu_throws(int event, int first);   // 9..12: teams first..7, p[5]
void simulate_cpu_scores(int event, int first);   // 27..30: teams first..7, p[5]

// A draw from a statistic: rand() mod trunc(x), 0 when trunc(x) is 0.
int stat_draw(float x);
// The event archive of the simulation's "basicos.ini"; null for other events.
const char* simulation_archive(int event);
