// The program's trace: lines appended to "debug.txt" while g_log_on is set.
#pragma once

extern int g_log_on;

// Appends one formatted line (CR LF ended). Returns 0 when logging is off.
int debug_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
