/*
 * Appends one formatted trace line per call, opening and closing the file each time so that
 * earlier lines survive a crash.
 */
#include "engine/debug_log.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/files.h"

int g_log_on = 0;

namespace {
bool g_first_call = true;
}

int debug_log(const char* format, ...) {
    if (!g_log_on) return 0;
    char line[256];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(line, sizeof line, format, ap);
    va_end(ap);
    std::string path = plat::resolve_write("debug.txt");
    if (path.empty()) return 0;
    // The first open empties the file left by an earlier run; later ones append.
    FILE* f = std::fopen(path.c_str(), g_first_call ? "wb" : "ab");
    if (g_first_call) plat::invalidate_file_index();
    g_first_call = false;
    if (!f) return 0;
    std::fprintf(f, "%s%c%c", line, 13, 10);
    std::fclose(f);
    return 1;
}
