// The millisecond clock and frame waits. Headless runs use a virtual clock.
#pragma once
#include <cstdint>
#include <functional>

namespace plat {

// Monotonic milliseconds as an unsigned 32-bit count (compare with unsigned
// arithmetic: wrap-safe).
uint32_t get_time_ms();

// Waits until get_time_ms() reaches `deadline` (unsigned compare). On the real
// clock it sleeps while more than about 2 ms remain and spins for the rest;
// on the virtual clock it jumps the clock to the deadline.
void wait_until(uint32_t deadline);

// Virtual clock for headless runs and tests.
void use_virtual_clock(bool on, uint32_t start_ms = 0);
bool virtual_clock();
void advance_virtual_clock(uint32_t ms);
// Tests can replace the clock entirely (nullptr restores the normal one).
// `wait` serves wait_until; without it wait_until yields and returns.
void set_clock_override(std::function<uint32_t()> clock, std::function<void(uint32_t)> wait = nullptr);

void sleep_ms(uint32_t ms);

}  // namespace plat
