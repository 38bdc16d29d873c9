#include "engine/core/debug_log.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/files.h"
#include "platform/log.h"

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
    FILE* f = std::fopen(path.c_str(), g_first_call ? "wb" : "ab");
    if (g_first_call) plat::invalidate_file_index();
    g_first_call = false;
    if (!f) return 0;
    std::fprintf(f, "%s%c%c", line, 13, 10);
    std::fclose(f);
    return 1;
}

const char* dx_error_text(int32_t result) {
    switch (result) {
    case DX_OK: return "No error.";
    case DXERR_GENERIC: return "Generic failure.";
    case DXERR_UNSUPPORTED: return "Action not supported.";
    case DXERR_OUTOFMEMORY: return "DirectDraw does not have enough memory to perform the operation.";
    case DXERR_INVALIDPARAMS: return "One or more of the parameters passed to the method are incorrect.";
    default: return "Unrecognized error value.";
    }
}

void log_dx_error(int32_t result) { debug_log("%s", dx_error_text(result)); }

void connect_platform_log() {
    plat::set_log_sink([](const std::string& line) { debug_log("%s", line.c_str()); });
}

void debug_log_restart() { g_first_call = true; }
