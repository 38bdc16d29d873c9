// Threads, recursive mutexes with a timed wait and auto-reset events: what the
// audio library needs in place of the system's own.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace plat {

// Scheduling hints, from lowest to highest. They are best effort: a thread
// that may not be raised keeps running at its normal priority.
enum class ThreadPriority { Idle = -15, Lowest = -2, BelowNormal = -1, Normal = 0, AboveNormal = 1,
                            Highest = 2, TimeCritical = 15 };

// A thread that runs one function. The destructor joins it.
class Thread {
public:
    Thread() = default;
    ~Thread() { join(); }
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // false when the thread could not be started (or one still runs).
    bool start(std::function<void()> body, ThreadPriority priority = ThreadPriority::Normal);
    void join();
    bool running() const { return thread_.joinable(); }
    bool is_current() const { return thread_.get_id() == std::this_thread::get_id(); }
    // Best effort; false only when there is no thread.
    bool set_priority(ThreadPriority priority);

private:
    std::thread thread_;
    std::shared_ptr<std::atomic<long>> tid_;  // the kernel's id, once the thread runs
};

// Lowers or raises the calling thread (best effort).
void set_current_thread_priority(ThreadPriority priority);

enum class WaitResult { Acquired, TimedOut };

// A mutex the owning thread may take again; every lock needs its unlock.
// The timed wait tries again and again until its deadline: every way in is
// a plain lock or try_lock, which race checkers follow.
class RecursiveMutex {
public:
    void lock() { m_.lock(); }
    bool try_lock() { return m_.try_lock(); }
    WaitResult lock_for(uint32_t ms);
    void unlock() { m_.unlock(); }

private:
    std::recursive_mutex m_;
};

// An event that lets one waiter through per set() and then resets itself.
class AutoResetEvent {
public:
    void set();
    void reset();
    // true when the event was set (and is now reset); false on the time-out.
    bool wait(uint32_t ms);
    bool try_wait() { return wait(0); }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool signalled_ = false;
};

}  // namespace plat
