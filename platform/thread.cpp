#include "platform/thread.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

namespace plat {
namespace {

// Windows-like priorities as nice values; raising needs rights the game
// usually lacks, so a refusal is ignored.
int nice_of(ThreadPriority p) {
    switch (p) {
    case ThreadPriority::Idle: return 19;
    case ThreadPriority::Lowest: return 10;
    case ThreadPriority::BelowNormal: return 5;
    case ThreadPriority::Normal: return 0;
    case ThreadPriority::AboveNormal: return -5;
    case ThreadPriority::Highest: return -10;
    case ThreadPriority::TimeCritical: return -15;
    }
    return 0;
}

void apply(long tid, ThreadPriority p) {
    if (tid > 0) (void)setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice_of(p));
}

}  // namespace

void set_current_thread_priority(ThreadPriority priority) { apply(syscall(SYS_gettid), priority); }

bool Thread::start(std::function<void()> body, ThreadPriority priority) {
    if (thread_.joinable()) return false;
    tid_ = std::make_shared<std::atomic<long>>(0);
    auto tid = tid_;
    try {
        thread_ = std::thread([body = std::move(body), tid, priority] {
            tid->store(syscall(SYS_gettid));
            if (priority != ThreadPriority::Normal) set_current_thread_priority(priority);
            body();
        });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void Thread::join() {
    if (thread_.joinable() && !is_current()) thread_.join();
}

bool Thread::set_priority(ThreadPriority priority) {
    if (!thread_.joinable()) return false;
    // The id is known once the thread has begun; before that there is
    // nothing to change yet.
    apply(tid_ ? tid_->load() : 0, priority);
    return true;
}

WaitResult RecursiveMutex::lock_for(uint32_t ms) {
    if (m_.try_lock()) return WaitResult::Acquired;
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::milliseconds(ms);
    // Short waits first (a lock held for a moment), then a tenth of a
    // millisecond at a time.
    for (int tries = 0;; ++tries) {
        if (tries < 64)
            std::this_thread::yield();
        else
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        if (m_.try_lock()) return WaitResult::Acquired;
        if (clock::now() >= deadline) return WaitResult::TimedOut;
    }
}

void AutoResetEvent::set() {
    {
        std::lock_guard<std::mutex> lock(m_);
        signalled_ = true;
    }
    cv_.notify_one();
}

void AutoResetEvent::reset() {
    std::lock_guard<std::mutex> lock(m_);
    signalled_ = false;
}

bool AutoResetEvent::wait(uint32_t ms) {
    std::unique_lock<std::mutex> lock(m_);
    if (!signalled_ && ms > 0) cv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return signalled_; });
    if (!signalled_) return false;
    signalled_ = false;
    return true;
}

}  // namespace plat
