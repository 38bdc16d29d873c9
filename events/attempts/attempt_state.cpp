#include "events/attempts/attempt_state.h"

int32_t g_cpu_plays = 0;
