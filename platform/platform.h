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

// One game per user directory: an advisory lock on a file there. false when
// another process holds it.
bool acquire_instance_lock(const std::string& user_dir);
void release_instance_lock();

}  // namespace plat
