/*
 * Formats trace messages and hands each one to up to two receivers: a headless script that is
 * holding for a line, and "debug.txt". The script gets its line even when logging is off. The file
 * is opened and closed for every line, so what was written stays there if the program dies later.
 */
#include "engine/core/debug_log.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/events.h"
#include "platform/files.h"
#include "platform/log.h"

int g_log_on = 0;

namespace {
bool g_first_call = true;
}

int debug_log(const char* format, ...) {
    const bool held = plat::script_holding();
    if (!g_log_on && !held) return 0;
    char line[256];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(line, sizeof line, format, ap);
    va_end(ap);
    // A headless script may be waiting for this line.
    if (held) plat::script_log_line(line);
    if (!g_log_on) return 0;
    std::string path = plat::resolve_write("debug.txt");
    if (path.empty()) return 0;
    FILE* f = std::fopen(path.c_str(), g_first_call ? "wb" : "ab");
    // The first open may have created the file, so the platform's file index is dropped.
    if (g_first_call) plat::invalidate_file_index();
    // Cleared even when the open failed; later lines then append.
    g_first_call = false;
    if (!f) return 0;
    std::fprintf(f, "%s%c%c", line, 13, 10);
    std::fclose(f);
    return 1;
}

const char* display_error_text(display_error error) {
    switch (error) {
    case display_error::none: return "No error.";
    case display_error::no_window: return "There is no game window.";
    case display_error::mode_refused: return "The display refused the mode.";
    case display_error::no_page: return "A display page is missing.";
    case display_error::page_not_shown: return "The page could not be shown.";
    case display_error::copy_failed: return "The copy between pages failed.";
    }
    return "Unknown failure.";
}

void log_display_error(display_error error) { debug_log("%s", display_error_text(error)); }

void connect_platform_log() {
    plat::set_log_sink([](const std::string& line) { debug_log("%s", line.c_str()); });
}

void debug_log_restart() { g_first_call = true; }
