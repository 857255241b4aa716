// The SDL side of the platform: SDL start-up and shut-down, the primary window, its
// renderer, the event queue and the loop's wait. Private to the engine.
#pragma once

#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/platform/pacing.hpp"
#include "engine/platform/waker.hpp"
#include "engine/platform/window.hpp"
#include "vg_base/clock.hpp"

namespace engine {

struct EventLoopWaker::Shared {
    std::mutex mutex;
    std::condition_variable woken;  // for waits that SDL cannot do natively
    bool alive = true;
    uint32_t event_type = 0;
    std::atomic<uint64_t> wakes{0};
};

// A wait for the offscreen and dummy drivers, which have no native event wait (SDL
// would poll every millisecond): the only events that can arrive during the wait come
// from the waker, so sleep on its condition variable.
bool wait_without_native_events(EventLoopWaker::Shared& waker, SDL_Event* ev, int timeout_ms);

struct SdlState {
    SdlState() = default;
    ~SdlState();
    SdlState(const SdlState&) = delete;
    SdlState& operator=(const SdlState&) = delete;

    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    bool headless = false;
    bool software = false;
    Entity window_entity;
    std::shared_ptr<EventLoopWaker::Shared> waker;
    // Events taken off SDL's queue while waiting, handled by the next pump first.
    std::vector<SDL_Event> pending;
    // SDL window coordinates per logical pixel (differs from 1 only with an override).
    double coords_per_logical = 1.0;
    vg::MonotonicClock clock = vg::system_monotonic_clock();
    // How the loop waits for an event (the harness injects one on its fake clock).
    std::function<bool(SDL_Event*, int timeout_ms)> wait_event = [](SDL_Event* ev, int ms) {
        return SDL_WaitEventTimeout(ev, ms) == 1;
    };
    // What was last given to SDL, so that changes made to Window reach the window.
    std::string applied_title;
    float applied_min_width = 0;
    float applied_min_height = 0;
};

// Gives SDL the Window component's title and minimum size when they changed.
void push_window_settings(World& world);

// The resource that owns SDL. Inserted before any other platform resource, so it is
// destroyed after all of them.
struct SdlPlatform {
    std::unique_ptr<SdlState> state;
};

// Reads the window's physical size and scale from SDL into the Window component;
// returns whether the logical size changed.
bool sync_window_size(World& world, SdlState& sdl);

// Runs the Input schedule's pump: every pending and queued SDL event into input
// resources and messages.
void pump_events(World& world);

// Which kind of event this is, for reactive waits.
[[nodiscard]] EventClass classify_event(const SDL_Event& ev, uint32_t waker_event);

// Waits after a frame as the mode says; events taken off the queue are kept in
// sdl.pending. frame_start/frame_end on sdl.clock.
WakeReason wait_for_next_frame(SdlState& sdl, const UpdateMode& mode, bool redraw_requested,
                               double frame_start, double frame_end);

// One turn of the loop: a frame, then the wait. Returns the exit code once the app
// asked to end.
std::optional<int> run_loop_iteration(App& app);

// The loop App::run hands control to.
int run_sdl_loop(App& app);

}  // namespace engine
