// What the two results screens share (frontend/race_results.h,
// frontend/results_saltos.h).
#pragma once

// The music of a results screen in a game mode: the menus', the career's or
// free play's track; null (the current music goes on) for the others.
const char* results_music(int mode);

// Every machine of a network game closes a results screen together: the
// own arrival counted and sent, then the wait for the others.
void results_meet_at_barrier();
