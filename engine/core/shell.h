// The program's entry and its single thread of control: start-up, the main
// loop that runs the screens, frame pacing, the message pump and shutdown.
//
// A screen is three functions in three slots. Its Init installs its Loop and
// End and returns nonzero; the Loop returns nonzero to stay, zero to leave;
// the Loop that leaves, or the End after it, installs the next Init. A null
// Init slot, or an Init returning 0, ends the program.
#pragma once
#include <cstdint>
#include <string>

#include "engine/core/pump.h"  // the message pump, the frame clock, the hooks
#include "platform/events.h"
#include "platform/options.h"

using screen_init_fn = int (*)();
using screen_loop_fn = int (*)();
using screen_end_fn = void (*)();

extern screen_init_fn g_screen_init;
extern screen_loop_fn g_screen_loop;
extern screen_end_fn g_screen_end;

extern int g_quit;              // 1 ends the main loop
extern int g_active;            // 1 while the window is active; screens run only then
extern uint32_t g_next_frame;   // when the next frame is due (get_time_ms)
extern int g_frame_count;       // iterations, drawn or not
extern int g_setup_switch;      // the command line is "/SETUP" (any case)
extern const char* const g_window_title;

// The program's command line: the platform options taken out first; --help
// prints the usage (exit 0), a malformed or unknown option prints it on
// stderr (exit 2); then WinMain. Returns the exit code.
int program_main(int argc, const char* const* argv);

// The whole game with its parsed options and its own command line (what is
// left of it): start-up, the loop, shutdown. Returns the exit code: 0, 1 when
// the game could not start (the reason on stderr), 2 when the platform could
// not (a user folder that cannot be made or written, an unreadable script).
int WinMain(const plat::Options& options, const std::string& command_line);

// The setup choices, the window, `sys` and InitSys. 0 on failure, with the
// reason in startup_failure().
int doInit();
const char* startup_failure();
void main_window_proc(const plat::Event& e);
// The pump of a wait inside a frame (buttons held down, a barrier): the
// messages; in a headless run with nothing pending, the script's next frame.
// False once the program is closing.
bool pump_within_frame();
void no_op();

// The game's own start-up and shutdown steps.
int InitSys();
void EndSys();

// True when the game's command line, upper-cased, is exactly "/SETUP".
bool is_setup_command_line(const std::string& command_line);

// The parts of WinMain after doInit, for the program and for tests:
// the first Init, the loop until g_quit, and the shutdown.
void run_first_screen();
void main_loop_iteration();
void run_main_loop();
void shutdown_engine();
// Runs the End of a screen whose Init succeeded and whose End has not run
// yet, then the shutdown hooks (the menu kit closes a session left open).
// shutdown_engine starts with it.
void end_running_screen();
