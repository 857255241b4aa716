// The application: the world, its schedules, plugins and states, and the frame loop.
//
//   App app;
//   app.add_plugin(DefaultPlugins{...});
//   app.add_systems(Update, system("spin", spin));
//   return app.run();
//
// Tests call update() to run exactly one frame. Destroying the App destroys every
// resource on the calling thread, newest first, before the platform shuts down.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/log.hpp"
#include "engine/app/plugin.hpp"
#include "engine/app/schedule.hpp"
#include "engine/app/state.hpp"
#include "engine/ecs.hpp"

namespace engine {

// Written by anything that wants the loop to end; run() returns its code.
struct AppExit {
    int code = 0;
};

// Frames run by update() and frames presented to the screen, so tests can prove an
// idle app sleeps.
struct FrameCount {
    uint64_t frames_run = 0;
    uint64_t frames_drawn = 0;
};

class App {
public:
    App();
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    [[nodiscard]] World& world() { return world_; }

    template <typename P>
    App& add_plugin(P plugin) {
        VG_ASSERT(!running_, "plugin {} added after the app started running", type_name<P>());
        if (!plugins_.insert(type_id<P>()).second)
            VG_PANIC("plugin {} was added twice", type_name<P>());
        plugin.build(*this);
        return *this;
    }
    template <typename P>
    [[nodiscard]] bool has_plugin() const {
        return plugins_.contains(type_id<P>());
    }
    template <typename T>
    App& insert_resource(T value) {
        world_.insert_resource<T>(std::move(value));
        return *this;
    }
    template <typename T, typename... Args>
    App& init_resource(Args&&... args) {
        world_.init_resource<T>(std::forward<Args>(args)...);
        return *this;
    }
    template <typename T>
    App& add_message() {
        world_.add_message<T>();
        return *this;
    }
    App& add_systems(ScheduleLabel label, Group group);
    template <typename F>
    App& add_observer(std::string name, F&& fn) {
        world_.add_observer(std::move(name), std::forward<F>(fn));
        return *this;
    }
    // Registers State<S> (with `first`), NextState<S>, StateTransitionEvent<S> and the
    // transition at the frame's transition point. Registering a type twice is ignored.
    template <typename S>
    App& init_state(S first);
    App& set_error_handler(ErrorHandler handler) {
        world_.set_error_handler(std::move(handler));
        return *this;
    }
    // The loop run() hands control to (the platform plugin installs one); without one,
    // run() calls update() until an AppExit message is written.
    App& set_runner(std::function<int(App&)> runner) {
        runner_ = std::move(runner);
        return *this;
    }

    // Runs the app until it exits and returns the exit code.
    int run();
    // Runs one frame.
    void update();
    // Runs one schedule now (does nothing for a schedule without systems).
    void run_schedule(ScheduleLabel label);
    [[nodiscard]] Schedule* schedule(ScheduleLabel label);
    // The code of an AppExit written during the last frame, if any.
    [[nodiscard]] std::optional<int> exit_requested() const;
    [[nodiscard]] bool is_running() const { return running_; }

private:
    void run_state_transitions(bool initial);

    World world_;
    std::map<ScheduleLabel, Schedule> schedules_;
    std::set<TypeId> plugins_;
    std::set<TypeId> states_;
    std::vector<std::function<void(App&, bool)>> transitions_;
    std::function<int(App&)> runner_;
    bool running_ = false;
    bool started_ = false;
};

template <typename S>
App& App::init_state(S first) {
    if (!states_.insert(type_id<S>()).second) return *this;
    world_.insert_resource(State<S>{first});
    world_.insert_resource(NextState<S>{});
    world_.add_message<StateTransitionEvent<S>>();
    transitions_.push_back([first](App& app, bool initial) {
        World& w = app.world();
        if (initial) {
            // The first frame enters the initial state.
            auto* state = w.get_resource_ptr<State<S>>();
            if (!state) return;
            const S entered = state->current;
            app.run_schedule(OnEnter(entered));
            w.write_message(StateTransitionEvent<S>{std::nullopt, entered});
            return;
        }
        auto* next = w.get_resource_ptr<NextState<S>>();
        auto* state = w.get_resource_ptr<State<S>>();
        if (!next || !state || !next->pending) return;
        const S target = *next->pending;
        next->pending.reset();
        const S old = state->current;
        if (target == old) return;
        app.run_schedule(OnExit(old));
        w.resource_mut<State<S>>().current = target;
        std::vector<Entity> doomed;
        for (auto [e, tag] : w.query<Entity, const DespawnOnExit<S>>())
            if (tag->state == old) doomed.push_back(e);
        for (Entity e : doomed) w.despawn(e);
        app.run_schedule(OnEnter(target));
        w.write_message(StateTransitionEvent<S>{old, target});
    });
    (void)first;
    return *this;
}

}  // namespace engine
