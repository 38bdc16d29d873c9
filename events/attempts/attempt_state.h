// State shared by the attempt-based events. The attempt modules come later
// and keep the rest of their shared state here.
#pragma once
#include <cstdint>

extern int32_t g_cpu_plays;  // set while the computer performs the current attempt
