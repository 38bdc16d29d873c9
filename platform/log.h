// The platform layer's own messages (refused paths, backend failures). They
// go to the sink the engine installs (its debug log); without one they are
// dropped.
#pragma once
#include <functional>
#include <string>

namespace plat {

void set_log_sink(std::function<void(const std::string&)> sink);
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace plat
