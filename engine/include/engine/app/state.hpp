// States: State<S> holds the current value, NextState<S> one pending request.
//
// At the transition point (after PreUpdate, before Update), a pending value that
// differs from the current one runs OnExit(old) (State still holds old), sets State,
// despawns every entity with DespawnOnExit<S>{old} (recursively), runs OnEnter(new)
// and writes StateTransitionEvent<S>. The first frame enters the initial value (the
// event's `exited` is empty) before Startup runs. Two requests before a transition
// give one transition, to the later value.
#pragma once

#include <optional>

#include "engine/app/schedule.hpp"
#include "engine/ecs/system_param.hpp"

namespace engine {

template <typename S>
struct State {
    S current;
    [[nodiscard]] const S& get() const { return current; }
    friend bool operator==(const State&, const State&) = default;
};

template <typename S>
struct NextState {
    std::optional<S> pending;
    void set(S value) { pending = value; }
    void reset() { pending.reset(); }
};

template <typename S>
struct StateTransitionEvent {
    std::optional<S> exited;
    std::optional<S> entered;
};

// Entities carrying this are despawned (with their descendants) when `state` is left.
template <typename S>
struct DespawnOnExit {
    S state;
};

// True while State<S> holds the value (false when the state is not registered).
template <typename S>
[[nodiscard]] Condition in_state(S value) {
    return Condition("in_state",
                     [value](MaybeRes<State<S>> s) { return s && s->current == value; });
}

// True in a frame where State<S> changed (including the initial enter).
template <typename S>
[[nodiscard]] Condition state_changed() {
    return Condition("state_changed", [](MaybeRes<State<S>> s) { return s && s.is_changed(); });
}

}  // namespace engine
