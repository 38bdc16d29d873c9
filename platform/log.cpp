#include "platform/log.h"

#include <cstdarg>
#include <cstdio>

namespace plat {
namespace {
std::function<void(const std::string&)> g_sink;
}

void set_log_sink(std::function<void(const std::string&)> sink) { g_sink = std::move(sink); }

void log(const char* format, ...) {
    if (!g_sink) return;
    char line[512];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(line, sizeof line, format, ap);
    va_end(ap);
    g_sink(line);
}

}  // namespace plat
