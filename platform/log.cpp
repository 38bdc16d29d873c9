/*
 * Formats a line, writes it to stderr as far as a token bucket allows, and hands it to the
 * installed sink. One mutex guards the bucket, the counts, the program name and the sink.
 */
#include "platform/log.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace plat {
namespace {

std::function<void(const std::string&)> g_sink;
std::string g_program = "velmora";
std::mutex g_mutex;

// A bucket of lines: 20 at once, refilled at 2 a second.
constexpr double k_burst = 20.0, k_per_second = 2.0;
double g_tokens = k_burst;
std::chrono::steady_clock::time_point g_last_fill = std::chrono::steady_clock::now();
long g_held_back_now = 0;  // since the last line written
LogCounts g_counts;

// The caller holds g_mutex. Once 20 quick lines have emptied the bucket, half a second refills one
// token (0.5 × 2) and the next line passes, preceded by the number held back.
void to_stderr(const char* line) {
    const auto now = std::chrono::steady_clock::now();
    g_tokens += std::chrono::duration<double>(now - g_last_fill).count() * k_per_second;
    if (g_tokens > k_burst) g_tokens = k_burst;
    g_last_fill = now;
    if (g_tokens < 1.0) {
        ++g_held_back_now;
        ++g_counts.held_back;
        return;
    }
    g_tokens -= 1.0;
    if (g_held_back_now > 0)
        std::fprintf(stderr, "%s: (%ld more such lines not shown)\n", g_program.c_str(), g_held_back_now);
    g_held_back_now = 0;
    std::fprintf(stderr, "%s: %s\n", g_program.c_str(), line);
    ++g_counts.written;
}

}  // namespace

void set_log_sink(std::function<void(const std::string&)> sink) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_sink = std::move(sink);
}

void set_log_program(const char* name) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_program = name && *name ? name : "velmora";
}

void log(const char* format, ...) {
    // Longer messages are cut to 511 characters.
    char line[512];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(line, sizeof line, format, ap);
    va_end(ap);
    std::function<void(const std::string&)> sink;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        to_stderr(line);
        sink = g_sink;
    }
    // Called on a copy after the lock is released, so a sink may itself call log() without a
    // deadlock.
    if (sink) sink(line);
}

LogCounts log_counts() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_counts;
}

}  // namespace plat
