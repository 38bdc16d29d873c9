// The message pump and the frame clock, for every part of the engine and the
// game: the pump takes the window's events and runs the receive hooks (the
// network's receive), the clock gives the time and the length of the current
// iteration. Beside them the shutdown hooks, run once the running screen has
// ended (the menu kit's close). The shell drives them; what sits above it
// registers here instead of being called by name.
#pragma once
#include <cstdint>

using engine_hook = void (*)();

uint32_t get_time_ms();
extern uint32_t g_last_time;    // time of the previous iteration
extern uint32_t g_frame_delta;  // ms between the previous and this iteration
// The next frame is due 10 ms from now (after a long step outside the loop).
void reset_frame_timer();

// Takes every pending event (the receive hooks run before each); true when
// an event was taken.
bool poll_messages();

// A hook is kept once however often it is added, and run in the order added.
void add_receive_hook(engine_hook hook);   // run by the pump and before each drawn frame
void add_shutdown_hook(engine_hook hook);  // run by end_running_screen after the screen's End
void run_receive_hooks();
void run_shutdown_hooks();

// Singletons that sys makes and frees with itself (the network object): the
// part that owns one registers its pair when its code is linked in, and sys
// calls the pairs in its constructor (in the order added) and its destructor
// (in reverse).
void add_sys_companion(engine_hook create, engine_hook destroy);
void create_sys_companions();
void destroy_sys_companions();
