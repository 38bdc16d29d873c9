// The program's trace: lines appended to "debug.txt" (in the user directory)
// while g_log_on is set. Only --log sets it.
#pragma once
#include <cstdint>

extern int g_log_on;

// Appends one formatted line (at most 255 characters, CR LF ended). The
// first line of a run truncates the file. Returns 0 when logging is off.
int debug_log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// What went wrong in the display and the 3D device. The log writes the text
// of the failure after the game's own sentence.
enum class display_error : int32_t {
    none = 0,
    no_window,       // the display needs the game window
    mode_refused,    // the display refused the mode
    no_page,         // a display page is missing
    page_not_shown,  // a page could not be shown
    copy_failed,     // a copy between pages failed
};
const char* display_error_text(display_error error);
void log_display_error(display_error error);

// Starts a new run of the log: the next line truncates "debug.txt" again.
void debug_log_restart();

// Sends the platform layer's messages to debug_log.
void connect_platform_log();
