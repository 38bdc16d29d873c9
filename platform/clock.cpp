/*
 * Serves the time from an injected clock if one is set, else from the virtual clock if that is on,
 * else from the steady clock. Waits follow the same order. The virtual count moves when a wait or
 * an explicit advance pushes it, and sleep_ms does not touch it.
 */
#include "platform/clock.h"

#include <chrono>
#include <thread>

#include "platform/timer.h"

namespace plat {
namespace {
bool g_virtual = false;
uint32_t g_virtual_now = 0;
std::function<uint32_t()> g_override;
std::function<void(uint32_t)> g_override_wait;
const auto g_epoch = std::chrono::steady_clock::now();

// Forward to `to`; with timers or the headless mix to run, one millisecond
// at a time so each sees its own time.
void move_virtual_clock(uint32_t to) {
    if (!virtual_clock_has_work()) {
        // The signed difference survives the wrap: from 0xFFFFFFF0 to 0x10 is +32, so the clock
        // moves on. A deadline already past gives zero or less and changes nothing.
        if (static_cast<int32_t>(to - g_virtual_now) > 0) g_virtual_now = to;
        return;
    }
    while (static_cast<int32_t>(to - g_virtual_now) > 0) {
        ++g_virtual_now;
        virtual_clock_moved(g_virtual_now - 1, g_virtual_now);
    }
}
}  // namespace

uint32_t get_time_ms() {
    if (g_override) return g_override();
    if (g_virtual) return g_virtual_now;
    auto d = std::chrono::steady_clock::now() - g_epoch;
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

void wait_until(uint32_t deadline) {
    if (g_override) {  // an injected clock moves only as its owner says
        if (g_override_wait)
            g_override_wait(deadline);
        else
            std::this_thread::yield();
        return;
    }
    if (g_virtual) {
        move_virtual_clock(deadline);
        return;
    }
    for (;;) {
        int32_t left = static_cast<int32_t>(deadline - get_time_ms());
        if (left <= 0) return;
        // A sleep may overrun, so the last two milliseconds are spent yielding.
        if (left > 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(left - 2));
        else
            std::this_thread::yield();
    }
}

void use_virtual_clock(bool on, uint32_t start_ms) {
    g_virtual = on;
    g_virtual_now = start_ms;
}

bool virtual_clock() { return g_virtual; }

void advance_virtual_clock(uint32_t ms) {
    // With the virtual clock off, only the stored count changes; get_time_ms does not show it.
    if (g_virtual)
        move_virtual_clock(g_virtual_now + ms);
    else
        g_virtual_now += ms;
}

void set_clock_override(std::function<uint32_t()> clock, std::function<void(uint32_t)> wait) {
    g_override = std::move(clock);
    // A wait function is kept only together with a clock, so passing nullptr for the clock clears
    // both.
    g_override_wait = g_override ? std::move(wait) : nullptr;
}

void sleep_ms(uint32_t ms) {
    if (g_virtual || g_override) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace plat
