// Starting and stopping the platform layer: options, directories, clock,
// random seed and the backend (SDL2 for players, headless for tests and CI).
#pragma once
#include <string>

#include "platform/options.h"

namespace plat {

// Applies the options: directories (defaults filled in), the clock (virtual
// when headless), the seed, the display format, the backend and the input
// script. false with `error` set when something cannot be started.
bool start(const Options& options, std::string& error);
void stop();
bool started();
const Options& options();
bool headless();

// The folder of the running program (for the default data set).
std::string program_dir();
std::string default_user_dir();

// For tools and tests: a new empty folder in the system's temporary folder
// ("" on failure), and a shell command's exit code (-1 when it did not exit).
std::string make_temp_dir(const std::string& tag);
int run_command(const std::string& command);

// One game per user directory: an advisory lock on a file there. false when
// another process holds it.
bool acquire_instance_lock(const std::string& user_dir);
void release_instance_lock();

}  // namespace plat
