#include "engine/platform/waker.hpp"

#include "sdl_platform.hpp"

namespace engine {

bool EventLoopWaker::wake() const {
    if (!shared_) return false;
    std::lock_guard lock(shared_->mutex);
    if (!shared_->alive) return false;
    SDL_Event ev{};
    ev.type = shared_->event_type;
    shared_->wakes.fetch_add(1);
    return SDL_PushEvent(&ev) == 1;
}

uint64_t EventLoopWaker::wake_count() const {
    return shared_ ? shared_->wakes.load() : 0;
}

}  // namespace engine
