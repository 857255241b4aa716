// A mutex that hands itself to the waiters in the order they came. The main thread
// takes the state lock back to back (a score queued, then the frame's snapshot);
// with a plain mutex it takes it again before the woken sync thread runs, and the
// sync thread waits behind any number of such holds.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace vg_family::sync {

class TurnLock {
public:
    void lock() {
        std::unique_lock guard(lock_);
        const uint64_t ticket = next_++;
        turn_.wait(guard, [&] { return serving_ == ticket; });
    }
    bool try_lock() {
        const std::lock_guard guard(lock_);
        if (serving_ != next_) return false;
        ++next_;
        return true;
    }
    void unlock() {
        {
            const std::lock_guard guard(lock_);
            ++serving_;
        }
        turn_.notify_all();
    }

private:
    std::mutex lock_;
    std::condition_variable turn_;
    uint64_t next_ = 0;     // the ticket the next caller draws
    uint64_t serving_ = 0;  // the ticket that holds the lock, or may take it
};

}  // namespace vg_family::sync
