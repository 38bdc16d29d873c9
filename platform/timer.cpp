/*
 * Runs callbacks after a delay or periodically, in one of two ways fixed when a timer starts: on a
 * thread of its own against the steady clock, or inside virtual_clock_moved on the thread that
 * moves the virtual clock. g_mutex guards the table of timers and is released around callbacks, so
 * these may start and kill timers. Whoever takes a threaded timer out of the table sees to its
 * thread: timer_kill joins or detaches it, and a finished one-shot detaches itself.
 */
#include "platform/timer.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/clock.h"

namespace plat {
namespace {

// Held by shared pointer, so a record taken out of the table lasts until its callback has
// returned. Only threaded timers use the lock, condition, stop flag and thread.
struct TimerRec {
    TimerId id = 0;
    uint32_t period = 1;
    bool periodic = false;
    std::function<void()> callback;
    bool virtual_clock = false;
    uint32_t due = 0;  // virtual timers

    std::mutex m;
    std::condition_variable cv;
    bool stop = false;
    std::thread thread;
};

// Never destroyed: a timer thread may still end while the program exits.
std::mutex& g_mutex = *new std::mutex;
std::condition_variable& g_fired = *new std::condition_variable;  // a virtual callback has returned
std::map<TimerId, std::shared_ptr<TimerRec>>& g_timers = *new std::map<TimerId, std::shared_ptr<TimerRec>>;
TimerId g_next_id = 1;
TimerId g_firing = 0;  // the virtual timer whose callback runs
std::thread::id g_firing_thread;
std::function<void(uint32_t)> g_pump;
bool g_in_move = false;
bool g_refuse = false;

TimerId new_id() {
    TimerId id = g_next_id++;
    // 0 is skipped on wrapping: timer_start returns it for failure and g_firing uses it for none.
    if (g_next_id == 0) g_next_id = 1;
    return id;
}

void thread_body(std::shared_ptr<TimerRec> rec) {
    using clock = std::chrono::steady_clock;
    const auto period = std::chrono::milliseconds(rec->period);
    auto next = clock::now() + period;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(rec->m);
            // True means a kill asked for the end; false means the tick's time came.
            if (rec->cv.wait_until(lock, next, [&] { return rec->stop; })) break;
        }
        rec->callback();
        if (!rec->periodic) break;
        // Counted from the planned time, not from now, so a slow callback does not shift later
        // ticks. At 10 ms, a 300 ms hold-up is caught up tick by tick; a 2 s one is dropped.
        next += period;
        // Ticks keep to the clock; a thread held up for long starts afresh.
        const auto now = clock::now();
        if (next + std::chrono::seconds(1) < now) next = now + period;
    }
    // A one-shot timer that fired forgets itself, unless a kill is joining it.
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_timers.find(rec->id);
    if (it != g_timers.end() && it->second == rec) {
        // A thread object destroyed while still joinable ends the program, so it is detached
        // before the record can go.
        rec->thread.detach();
        g_timers.erase(it);
    }
}

}  // namespace

TimerId timer_start(uint32_t period_ms, bool periodic, std::function<void()> callback) {
    if (!callback) return 0;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_refuse) return 0;
    }
    auto rec = std::make_shared<TimerRec>();
    rec->period = std::max<uint32_t>(1, period_ms);
    rec->periodic = periodic;
    rec->callback = std::move(callback);
    rec->virtual_clock = virtual_clock();
    // Held until the record is in the table: a one-shot that fires at once waits for this lock at
    // its end, and then finds its entry and its thread set.
    std::lock_guard<std::mutex> lock(g_mutex);
    rec->id = new_id();
    if (rec->virtual_clock) {
        rec->due = get_time_ms() + rec->period;
    } else {
        try {
            rec->thread = std::thread(thread_body, rec);
        } catch (const std::system_error&) {
            return 0;
        }
    }
    g_timers[rec->id] = rec;
    return rec->id;
}

bool timer_kill(TimerId id) {
    std::shared_ptr<TimerRec> rec;
    {
        std::unique_lock<std::mutex> lock(g_mutex);
        auto it = g_timers.find(id);
        if (it == g_timers.end()) return false;
        rec = it->second;
        g_timers.erase(it);
        // Nothing to join here. A kill from inside the running callback must not wait, as it would
        // wait for itself.
        if (rec->virtual_clock) {
            // Wait for a callback under way on another thread.
            if (g_firing_thread != std::this_thread::get_id())
                g_fired.wait(lock, [&] { return g_firing != id; });
            return true;
        }
    }
    {
        std::lock_guard<std::mutex> lock(rec->m);
        // Set under the record's lock, so the thread cannot miss it between testing the flag and
        // going to sleep.
        rec->stop = true;
    }
    rec->cv.notify_all();
    // g_mutex is free by now: the ending thread takes it once more, and joining with it held would
    // deadlock.
    if (rec->thread.get_id() == std::this_thread::get_id())
        rec->thread.detach();  // from its own callback: it ends when that returns
    else if (rec->thread.joinable())
        rec->thread.join();
    return true;
}

void refuse_timers_for_tests(bool refuse) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_refuse = refuse;
}

int timer_count() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return static_cast<int>(g_timers.size());
}

void set_virtual_sound_pump(std::function<void(uint32_t)> pump) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_pump = std::move(pump);
}

bool virtual_clock_has_work() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_pump || std::any_of(g_timers.begin(), g_timers.end(),
                                 [](const auto& t) { return t.second->virtual_clock; });
}

// Steps one millisecond at a time: from 100 to 103 handles 101, 102 and 103. Comparing with !=
// lets the range run across the 32-bit wrap.
void virtual_clock_moved(uint32_t from, uint32_t to) {
    std::unique_lock<std::mutex> lock(g_mutex);
    if (g_in_move) return;  // a callback that moves the clock itself
    g_in_move = true;
    for (uint32_t t = from; t != to;) {
        ++t;
        // Every timer due by now, in due order, then by id.
        for (;;) {
            std::shared_ptr<TimerRec> best;
            for (auto& [id, rec] : g_timers) {
                // The signed difference survives the wrap: at t = 5, a timer due at 0xFFFFFFFE is
                // 7 ms late, not far ahead.
                if (!rec->virtual_clock || static_cast<int32_t>(t - rec->due) < 0) continue;
                if (!best || static_cast<int32_t>(rec->due - best->due) < 0) best = rec;
            }
            if (!best) break;
            // Rescheduled or removed before the callback runs, so a kill from inside it finds the
            // table up to date.
            if (best->periodic)
                best->due += best->period;
            else
                g_timers.erase(best->id);
            g_firing = best->id;
            g_firing_thread = std::this_thread::get_id();
            lock.unlock();
            best->callback();
            lock.lock();
            g_firing = 0;
            g_firing_thread = std::thread::id();
            g_fired.notify_all();
        }
        if (g_pump) {
            // A copy, since g_pump may be replaced while the lock is released.
            auto pump = g_pump;
            lock.unlock();
            pump(t);
            lock.lock();
        }
    }
    g_in_move = false;
}

}  // namespace plat
