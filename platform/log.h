// The platform layer's warnings and errors (a refused or unreadable file, a
// refused path, a failed device). Each one goes to stderr as one line, at
// most a burst of them and then a few a second, so that a failure repeated
// every frame cannot flood the terminal; and to the sink the engine installs
// (its debug log), which sees every line.
#pragma once
#include <functional>
#include <string>

namespace plat {

void set_log_sink(std::function<void(const std::string&)> sink);
// The name stderr lines start with ("velmora" unless a program sets its own).
void set_log_program(const char* name);
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Tests: stderr lines written and held back since the start.
struct LogCounts {
    long written = 0, held_back = 0;
};
LogCounts log_counts();

}  // namespace plat
