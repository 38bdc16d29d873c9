// The run's table of event Inits, kept aside for one test: a test may put
// its own Inits (or none) in any row, and the next test finds the events the
// modules installed.
#pragma once
#include <algorithm>

#include "events/common/event_launch.h"

namespace test {

struct saved_event_inits {
    saved_event_inits() { std::copy(event_inits, event_inits + kEventTableSize, saved); }
    ~saved_event_inits() { std::copy(saved, saved + kEventTableSize, event_inits); }
    saved_event_inits(const saved_event_inits&) = delete;
    saved_event_inits& operator=(const saved_event_inits&) = delete;
    screen_init_fn saved[kEventTableSize];
};

}  // namespace test
