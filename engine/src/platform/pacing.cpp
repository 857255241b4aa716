/*
 * Runs the app's main loop and decides how long to sleep between updates. Each iteration runs one
 * update, reads the pacing mode and any redraw request from the world, then waits for an event, a
 * timeout or the minimum frame time. Events taken during the wait are kept in sdl.pending, not
 * dropped. The loop itself ends only through the app's exit request; a close or quit event merely
 * cuts the wait short so that the next update comes at once.
 */
#include "engine/platform/pacing.hpp"

#include "engine/app/time.hpp"
#include "sdl_platform.hpp"

namespace engine {

// Continuous mode ignores the react flags. In other modes an event of class Other never wakes the
// loop.
bool wakes_on(const UpdateMode& mode, EventClass cls) {
    if (mode.kind == UpdateMode::Kind::Continuous) return true;
    switch (cls) {
        case EventClass::Window:
            return mode.react_to_window_events;
        case EventClass::User:
            return mode.react_to_user_events;
        case EventClass::Device:
            return mode.react_to_device_events;
        case EventClass::Other:
            return false;
    }
    return false;
}

EventClass classify_event(const SDL_Event& ev, uint32_t waker_event) {
    // A waker_event of 0 means there is no waker. The id is a run-time value, so it can't be a
    // case label and is compared before the switch.
    if (waker_event != 0 && ev.type == waker_event) return EventClass::User;
    switch (ev.type) {
        case SDL_WINDOWEVENT:
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
        case SDL_TEXTEDITING:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL:
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
            return EventClass::Window;
        case SDL_JOYAXISMOTION:
        case SDL_JOYBALLMOTION:
        case SDL_JOYHATMOTION:
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
        case SDL_JOYDEVICEADDED:
        case SDL_JOYDEVICEREMOVED:
        case SDL_CONTROLLERAXISMOTION:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERDEVICEREMAPPED:
        case SDL_CONTROLLERSENSORUPDATE:
        case SDL_SENSORUPDATE:
        case SDL_AUDIODEVICEADDED:
        case SDL_AUDIODEVICEREMOVED:
            return EventClass::Device;
        // SDL_QUIT lands here too, but wait_for_next_frame tests ends_loop before it looks at the
        // class.
        default:
            return EventClass::Other;
    }
}

namespace {

bool ends_loop(const SDL_Event& ev) {
    return ev.type == SDL_QUIT ||
           (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_CLOSE);
}

// Rounds up so that a wait doesn't end just before its deadline and spin on zero-length waits:
// 0.0004 s is 0.4 ms and becomes 1, not 0. The cap keeps huge or infinite waits within int.
int to_ms(double secs) {
    const double ms = secs * 1000.0;
    if (ms >= 2.0e9) return 2000000000;
    return ms <= 0 ? 0 : static_cast<int>(ms + 0.999);
}

}  // namespace

namespace {

// Collects events until the deadline; true when one of them ends the loop.
bool hold_until(SdlState& sdl, double deadline) {
    for (;;) {
        const double remaining = deadline - sdl.clock();
        if (remaining <= 0) return false;
        SDL_Event ev;
        // A wait that yields no event counts as the deadline reached.
        if (!sdl.wait_event(&ev, to_ms(remaining))) return false;
        sdl.pending.push_back(ev);
        if (ends_loop(ev)) return true;
    }
}

}  // namespace

WakeReason wait_for_next_frame(SdlState& sdl, const UpdateMode& mode, bool redraw_requested,
                               double frame_start, double frame_end) {
    const uint32_t waker = sdl.waker ? sdl.waker->event_type : 0;
    // An exit event queued before this call must end the wait now, since the loops below look only
    // at newly received events.
    for (const SDL_Event& ev : sdl.pending)
        if (ends_loop(ev)) return WakeReason::Exit;
    // However the next frame is asked for, it never comes faster than the display rate.
    const double earliest = frame_start + MIN_FRAME_SECS;
    // Only the frame cap applies here. If the update already took MIN_FRAME_SECS or longer,
    // hold_until returns at once without taking events.
    if (redraw_requested || mode.kind == UpdateMode::Kind::Continuous) {
        if (hold_until(sdl, earliest)) return WakeReason::Exit;
        return redraw_requested ? WakeReason::Redraw : WakeReason::Continuous;
    }
    // The idle timeout runs from the end of the frame, the cap from its start: a frame from 10.0
    // to 10.004 with wait_secs 5 times out at 15.004.
    const double deadline = frame_end + mode.wait_secs;
    for (;;) {
        const double remaining = deadline - sdl.clock();
        if (remaining <= 0) return WakeReason::Timeout;
        SDL_Event ev;
        if (!sdl.wait_event(&ev, to_ms(remaining))) return WakeReason::Timeout;
        sdl.pending.push_back(ev);
        if (ends_loop(ev)) return WakeReason::Exit;
        // An event that doesn't wake the loop stays in pending, and the wait goes on towards the
        // same deadline.
        if (wakes_on(mode, classify_event(ev, waker))) {
            if (hold_until(sdl, earliest)) return WakeReason::Exit;
            return WakeReason::Event;
        }
    }
}

// With no platform state or no window component the unfocused mode applies; without an
// UpdateSettings resource its defaults are used.
PacingDecision pacing_decision(const World& world) {
    const auto* platform = world.get_resource<SdlPlatform>();
    const Entity window = platform && platform->state ? platform->state->window_entity : Entity{};
    const auto* redraws = world.get_resource<Messages<RequestRedraw>>();
    const auto* settings = world.get_resource<UpdateSettings>();
    const UpdateSettings s = settings ? *settings : UpdateSettings{};
    const Window* w = world.get<Window>(window);
    const bool focused = w && w->focused;
    return PacingDecision{focused ? s.focused_mode : s.unfocused_mode,
                          redraws && !redraws->current().empty()};
}

std::optional<int> run_loop_iteration(App& app) {
    World& world = app.world();
    auto* platform = world.get_resource_ptr<SdlPlatform>();
    VG_ASSERT(platform && platform->state, "the SDL loop needs the window plugin");
    SdlState& sdl = *platform->state;
    // Set before start is read, so that start, end and the waits all use the same clock.
    if (const auto* source = world.get_resource<TimeSource>()) sdl.clock = source->clock;
    const double start = sdl.clock();
    app.update();
    // Checked before the wait, so an exit asked for during the update isn't held up by the idle
    // timeout.
    if (auto code = app.exit_requested()) return code;
    const PacingDecision next = pacing_decision(world);
    const double end = sdl.clock();
    wait_for_next_frame(sdl, next.mode, next.redraw_requested, start, end);
    return std::nullopt;
}

int run_sdl_loop(App& app) {
    for (;;) {
        if (auto code = run_loop_iteration(app)) return *code;
    }
}

}  // namespace engine
