/*
 * Drives the frame loop: schedules are stored by label and run in a fixed order over one World,
 * with state transitions between PreUpdate and Update. run() repeats update() until an AppExit
 * message is current, unless a custom runner takes over. update() clears the last frame's timings,
 * advances the messages and then runs the schedules, which append their durations to FrameStats.
 * TimePlugin adds a system to First that moves the clocks on.
 */
#include "engine/app/app.hpp"

#include <chrono>

#include "engine/app/frame_stats.hpp"
#include "engine/app/time.hpp"

namespace engine {

App::App() {
    world_.add_message<AppExit>();
    // update() dereferences FrameCount without a null check, so it has to be registered here.
    world_.init_resource<FrameCount>();
    world_.init_resource<FrameStats>();
}

App::~App() = default;

App& App::add_systems(ScheduleLabel label, Group group) {
    schedules_[label].add(std::move(group));
    return *this;
}

Schedule* App::schedule(ScheduleLabel label) {
    // find() rather than operator[], so asking for an unknown label does not create an empty
    // schedule.
    auto it = schedules_.find(label);
    return it == schedules_.end() ? nullptr : &it->second;
}

void App::run_schedule(ScheduleLabel label) {
    Schedule* s = schedule(label);
    if (s == nullptr) return;
    const auto start = std::chrono::steady_clock::now();
    s->run(world_);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (auto* stats = world_.get_resource_ptr<FrameStats>())
        stats->schedules.push_back({label, schedule_name(label), took.count()});
}

void App::run_state_transitions(bool initial) {
    // Index loop: a transition may register nothing new, but stay safe if it does.
    for (size_t i = 0; i < transitions_.size(); ++i) transitions_[i](*this, initial);
}

void App::update() {
    if (auto* stats = world_.get_resource_ptr<FrameStats>()) {
        // The vector goes out and back in so that its capacity survives the reset and timings need
        // not allocate anew each frame.
        std::vector<ScheduleTime> kept = std::move(stats->schedules);
        kept.clear();
        *stats = FrameStats{};
        stats->schedules = std::move(kept);
    }
    world_.update_messages();
    if (!started_) {
        // Set before the work, so a Startup that throws is not repeated by a later update().
        started_ = true;
        run_state_transitions(true);
        run_schedule(Startup);
    }
    run_schedule(First);
    run_schedule(Input);
    run_schedule(Picking);
    run_schedule(PreUpdate);
    run_state_transitions(false);
    run_schedule(Update);
    run_schedule(PostUpdate);
    run_schedule(Last);
    run_schedule(PreRender);
    run_schedule(Render);
    run_schedule(PostRender);
    world_.get_resource_ptr<FrameCount>()->frames_run += 1;
}

std::string_view schedule_name(ScheduleLabel label) {
    if (label.id == ON_ENTER_ID) return "OnEnter";
    // The table is indexed by label id, so its order must follow the ids; an id of 12 or more
    // gives an empty view.
    if (label.id == ON_EXIT_ID) return "OnExit";
    static constexpr std::string_view names[] = {"",       "Startup",    "First",     "Input",
                                                 "Picking", "PreUpdate", "Update",    "PostUpdate",
                                                 "Last",    "PreRender", "Render",    "PostRender"};
    return label.id < std::size(names) ? names[label.id] : std::string_view{};
}

std::optional<int> App::exit_requested() const {
    const auto* m = world_.get_resource<Messages<AppExit>>();
    if (!m || m->current().empty()) return std::nullopt;
    // With several exits current, the last one decides the code.
    return m->current().back().code;
}

int App::run() {
    running_ = true;
    if (runner_) return runner_(*this);
    for (;;) {
        update();
        if (auto code = exit_requested()) return *code;
    }
}

void TimePlugin::build(App& app) {
    app.init_resource<TimeSource>();
    app.init_resource<Time>();
    app.init_resource<RealTime>();
    app.add_systems(First, system("update_time", [](Res<TimeSource> source, ResMut<Time> time,
                                                    ResMut<RealTime> real) {
                        // One reading serves both resources, so they advance to the same instant.
                        const double now = source->clock();
                        time->advance_to(now);
                        real->advance_to(now);
                    }));
}

}  // namespace engine
