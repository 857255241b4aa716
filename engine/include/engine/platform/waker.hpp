// EventLoopWaker: a thread-safe handle that wakes the event loop from any thread.
// Copies share one target; calling wake() after the loop has ended does nothing.
#pragma once

#include <cstdint>
#include <memory>

namespace engine {

class EventLoopWaker {
public:
    struct Shared;
    EventLoopWaker() = default;
    explicit EventLoopWaker(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
    // Wakes the loop (an SDL user event); returns false when the loop is gone.
    bool wake() const;
    [[nodiscard]] uint64_t wake_count() const;

private:
    std::shared_ptr<Shared> shared_;
};

}  // namespace engine
