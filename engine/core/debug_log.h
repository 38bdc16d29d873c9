// The program's trace: lines appended to "debug.txt" (in the user directory)
// while g_log_on is set. Only --log sets it.
#pragma once
#include <cstdint>

extern int g_log_on;

// Appends one formatted line (at most 255 characters, CR LF ended). The
// first line of a run truncates the file. Returns 0 when logging is off.
int debug_log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Result codes of the display and device layers, and their texts.
enum : int32_t {
    DX_OK = 0,
    DXERR_GENERIC = static_cast<int32_t>(0x80004005),
    DXERR_UNSUPPORTED = static_cast<int32_t>(0x80004001),
    DXERR_OUTOFMEMORY = static_cast<int32_t>(0x8007000E),
    DXERR_INVALIDPARAMS = static_cast<int32_t>(0x80070057),
};
const char* dx_error_text(int32_t result);
void log_dx_error(int32_t result);

// Starts a new run of the log: the next line truncates "debug.txt" again.
void debug_log_restart();

// Sends the platform layer's messages to debug_log.
void connect_platform_log();
