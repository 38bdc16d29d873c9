// Timers, threads, recursive mutexes and auto-reset events of the platform.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/clock.h"
#include "platform/thread.h"
#include "platform/timer.h"

namespace {

using namespace std::chrono_literals;

// Drives real timers, the virtual clock, a recursive mutex and an auto-reset event through short
// scripts. Callbacks and threads leave their results in captured variables, which the test thread
// polls with `eventually` or reads after a kill, wait or join. The poll sleeps 1 ms between tries
// and tries once more after the last sleep, so a slow machine costs time rather than a failure.
// The timer count, the refusal switch and the virtual clock outlive a test, so a test that changes
// one puts it back before it ends.
template <class F>
bool eventually(F f, int ms = 3000) {
    for (int i = 0; i < ms; ++i) {
        if (f()) return true;
        std::this_thread::sleep_for(1ms);
    }
    return f();
}

TEST(Timers, PeriodicTimerTicksUntilKilled) {
    std::atomic<int> ticks{0};
    plat::TimerId id = plat::timer_start(1, true, [&] { ++ticks; });
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(eventually([&] { return ticks >= 5; }));
    EXPECT_TRUE(plat::timer_kill(id));
    // The kill has returned, so this count is final; 10 ms would give a surviving 1 ms timer about
    // ten more ticks.
    const int after = ticks;
    std::this_thread::sleep_for(10ms);
    EXPECT_EQ(ticks, after);
    EXPECT_FALSE(plat::timer_kill(id));
    EXPECT_EQ(plat::timer_count(), 0);
}

TEST(Timers, OneShotFiresOnceAndIsForgotten) {
    std::atomic<int> calls{0};
    plat::TimerId id = plat::timer_start(2, false, [&] { ++calls; });
    // Waits for the timer to be forgotten, not for the call: by then the call must already have
    // been counted.
    EXPECT_TRUE(eventually([&] { return plat::timer_count() == 0; }));
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(plat::timer_kill(id));
}

TEST(Timers, KillFromTheTimersOwnCallbackDoesNotDeadlock) {
    std::atomic<int> calls{0};
    std::atomic<plat::TimerId> id{0};
    plat::AutoResetEvent done;
    // The first tick may come before timer_start's result is stored in `id`, so the callback
    // yields until it is non-zero.
    id = plat::timer_start(1, true, [&] {
        while (id == 0) std::this_thread::yield();
        if (++calls == 3) {
            EXPECT_TRUE(plat::timer_kill(id));
            done.set();
        }
    });
    // A kill that waited for its own callback would never reach done.set(), and this wait would
    // time out.
    ASSERT_TRUE(done.wait(3000));
    std::this_thread::sleep_for(10ms);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(plat::timer_count(), 0);
}

TEST(Timers, KillWaitsForACallbackUnderWay) {
    std::atomic<bool> inside{false}, finished{false};
    plat::TimerId id = plat::timer_start(1, true, [&] {
        inside = true;
        std::this_thread::sleep_for(20ms);
        finished = true;
    });
    // Once `inside` is seen the callback is in its 20 ms sleep, so `finished` is true after the
    // kill only if the kill waited.
    ASSERT_TRUE(eventually([&] { return inside.load(); }));
    plat::timer_kill(id);
    EXPECT_TRUE(finished);
}

TEST(Timers, RefusedTimersReportNoId) {
    plat::refuse_timers_for_tests(true);
    EXPECT_EQ(plat::timer_start(1, true, [] {}), 0u);
    plat::refuse_timers_for_tests(false);
}

TEST(Timers, VirtualClockFiresInOrderOnTheMovingThread) {
    plat::use_virtual_clock(true, 1000);
    // Plain vectors do without a lock because the callbacks run inside advance_virtual_clock, on
    // this thread.
    std::vector<uint32_t> a, b;
    const auto me = std::this_thread::get_id();
    bool same_thread = true;
    plat::TimerId ta = plat::timer_start(13, true, [&] {
        a.push_back(plat::get_time_ms());
        same_thread = same_thread && std::this_thread::get_id() == me;
    });
    plat::TimerId tb = plat::timer_start(30, false, [&] { b.push_back(plat::get_time_ms()); });
    // From 1000 to 1065, both ends of a period counting: 1000 + 5 x 13 = 1065 still fires. Each
    // callback reads its own due time, not the end of the move.
    plat::advance_virtual_clock(65);
    EXPECT_EQ(a, (std::vector<uint32_t>{1013, 1026, 1039, 1052, 1065}));
    EXPECT_EQ(b, (std::vector<uint32_t>{1030}));
    EXPECT_TRUE(same_thread);
    // Waiting moves the virtual clock too: 1065 + 13 = 1078 brings the sixth tick.
    plat::wait_until(1078);
    EXPECT_EQ(a.size(), 6u);
    EXPECT_TRUE(plat::timer_kill(ta));
    EXPECT_FALSE(plat::timer_kill(tb));
    plat::advance_virtual_clock(100);
    EXPECT_EQ(a.size(), 6u);

    // A virtual timer killed from its own callback.
    int calls = 0;
    plat::TimerId self = 0;
    // No wait for the id here, as nothing fires until the clock is moved.
    self = plat::timer_start(5, true, [&] {
        if (++calls == 2) plat::timer_kill(self);
    });
    plat::advance_virtual_clock(50);
    EXPECT_EQ(calls, 2);
    plat::use_virtual_clock(false);
}

TEST(Threads, RecursiveMutexTimedWaitTellsTheTimeOut) {
    plat::RecursiveMutex m;
    m.lock();
    EXPECT_EQ(m.lock_for(10), plat::WaitResult::Acquired);  // the owner again
    // Starts as the opposite of the expected result, so a thread that wrote nothing would fail the
    // check.
    plat::WaitResult other = plat::WaitResult::Acquired;
    std::thread t([&] { other = m.lock_for(20); });
    t.join();
    EXPECT_EQ(other, plat::WaitResult::TimedOut);
    // Two locks by the owner need two unlocks before another thread can get in.
    m.unlock();
    m.unlock();
    std::thread t2([&] {
        other = m.lock_for(20);
        if (other == plat::WaitResult::Acquired) m.unlock();
    });
    t2.join();
    EXPECT_EQ(other, plat::WaitResult::Acquired);
}

TEST(Threads, AutoResetEventLetsOneWaitThrough) {
    plat::AutoResetEvent e;
    EXPECT_FALSE(e.try_wait());
    e.set();
    // A second set on a signalled event adds nothing: one wait passes, the next finds it clear.
    e.set();
    EXPECT_TRUE(e.try_wait());
    EXPECT_FALSE(e.try_wait());
    EXPECT_FALSE(e.wait(5));
    e.set();
    e.reset();
    EXPECT_FALSE(e.try_wait());

    plat::Thread t;
    ASSERT_TRUE(t.start([&] {
        std::this_thread::sleep_for(5ms);
        e.set();
    }, plat::ThreadPriority::BelowNormal));
    EXPECT_TRUE(e.wait(3000));
    // The thread has not been joined yet, so its priority can still be set even if its function
    // has returned; after the join it is refused.
    EXPECT_TRUE(t.set_priority(plat::ThreadPriority::Lowest));
    t.join();
    EXPECT_FALSE(t.running());
    EXPECT_FALSE(t.set_priority(plat::ThreadPriority::Normal));
}

}  // namespace
