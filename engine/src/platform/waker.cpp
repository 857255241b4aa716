#include "engine/platform/waker.hpp"

#include <chrono>

#include "sdl_platform.hpp"

namespace engine {

bool EventLoopWaker::wake() const {
    if (!shared_) return false;
    std::lock_guard lock(shared_->mutex);
    if (!shared_->alive) return false;
    SDL_Event ev{};
    ev.type = shared_->event_type;
    const bool pushed = SDL_PushEvent(&ev) == 1;
    shared_->wakes.fetch_add(1);
    shared_->woken.notify_all();
    return pushed;
}

bool wait_without_native_events(EventLoopWaker::Shared& waker, SDL_Event* ev, int timeout_ms) {
    {
        // wake() pushes under this lock, so an event is either in the queue now or its
        // notification comes after the wait has begun.
        std::unique_lock lock(waker.mutex);
        if (SDL_PollEvent(ev)) return true;
        const uint64_t seen = waker.wakes.load();
        waker.woken.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                             [&] { return waker.wakes.load() != seen; });
    }
    return SDL_PollEvent(ev) == 1;
}

uint64_t EventLoopWaker::wake_count() const {
    return shared_ ? shared_->wakes.load() : 0;
}

}  // namespace engine
