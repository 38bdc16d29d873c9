// Periodic and one-shot timers of about 1 ms resolution, each on a thread of
// its own. On the virtual clock (headless runs) they fire instead, in order,
// on the thread that moves the clock, so a run is the same every time.
#pragma once
#include <cstdint>
#include <functional>

namespace plat {

using TimerId = uint32_t;  // 0: no timer

// Calls `callback` every `period_ms` (periodic) or once after `period_ms`.
// 0 when the timer could not be started.
TimerId timer_start(uint32_t period_ms, bool periodic, std::function<void()> callback);

// Stops a timer. A callback under way on another thread finishes before this
// returns; called from the timer's own callback it returns at once and no
// further call follows. false when the timer is unknown (a one-shot timer
// that has fired is forgotten).
bool timer_kill(TimerId id);

// Timers that still run (for tests).
int timer_count();
// Tests: while set, timer_start fails as when no thread can be made.
void refuse_timers_for_tests(bool refuse);

// The headless sound device mixes the frames of each virtual millisecond
// after that millisecond's timers have fired (one pump at most).
void set_virtual_sound_pump(std::function<void(uint32_t now_ms)> pump);

// For the clock: whether virtual time has timers or a mix to run, and the
// step that runs what is due when the virtual clock has moved.
bool virtual_clock_has_work();
void virtual_clock_moved(uint32_t from, uint32_t to);

}  // namespace plat
