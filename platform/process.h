// Starting other programs: no shell, the program's path and its arguments
// passed as they are, in a working directory of the caller's choice. The
// caller does not wait for the program.
#pragma once
#include <string>
#include <vector>

namespace plat {

// Starts `program` (a path; without a '/' it is looked up in PATH) with
// `args` as its arguments, in `directory` ("" keeps the current one).
// Returns the process id, or -1 (logged) when it could not be started.
int start_process(const std::string& program, const std::vector<std::string>& args,
                  const std::string& directory);

// Waits for a started process and returns its exit code (-1 when it did not
// exit normally or is not ours). For tests and tools; the game never waits.
int wait_process(int pid);

}  // namespace plat
