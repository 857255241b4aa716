// The unbounded command channel between the family handle and the sync thread. Each
// end is marked when it goes, so the other end can tell.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

#include "vg_family/sync/thread.hpp"

namespace vg_family::sync {

class CommandChannel {
public:
    // False when the receiver has gone.
    bool send(Command command) {
        {
            const std::lock_guard guard(lock_);
            if (!receiver_alive_) return false;
            queue_.push_back(std::move(command));
        }
        ready_.notify_one();
        return true;
    }

    enum class Wait { Command, TimedOut, Closed };
    // Waits up to `wait` for a command; Closed once the sender has gone and nothing
    // is left.
    Wait receive(std::chrono::milliseconds wait, Command& out) {
        std::unique_lock guard(lock_);
        ready_.wait_for(guard, wait, [this] { return !queue_.empty() || !sender_alive_; });
        if (!queue_.empty()) {
            out = std::move(queue_.front());
            queue_.pop_front();
            return Wait::Command;
        }
        return sender_alive_ ? Wait::TimedOut : Wait::Closed;
    }

    void close_sender() {
        {
            const std::lock_guard guard(lock_);
            sender_alive_ = false;
        }
        ready_.notify_all();
    }
    void close_receiver() {
        const std::lock_guard guard(lock_);
        receiver_alive_ = false;
        queue_.clear();
    }

private:
    std::mutex lock_;
    std::condition_variable ready_;
    std::deque<Command> queue_;
    bool sender_alive_ = true;
    bool receiver_alive_ = true;
};

}  // namespace vg_family::sync
