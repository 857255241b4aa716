// Schedules, system groups and run conditions.
//
//   app.add_systems(Update, chain(system("read_input", read_input),
//                                 system("apply_intents", apply_intents))
//                               .run_if(in_state(Screen::Game)));
//
// chain(a, b, c) runs in order; group(a, b) in registration order with no promise
// between them. run_if gates the whole group and is evaluated once per group each time
// the schedule runs; several run_ifs AND together. after(name) / before(name) order a
// group against systems of that name in the same schedule. Everything runs on the
// main thread.
#pragma once

#include <compare>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/ecs/system.hpp"

namespace engine {

struct ScheduleLabel {
    uint32_t id = 0;
    TypeId state = 0;   // for OnEnter / OnExit: the state type
    int64_t value = 0;  // and the state value
    friend constexpr auto operator<=>(const ScheduleLabel&, const ScheduleLabel&) = default;
};

// The frame, in order: Startup (first frame only), First, Input (the event pump),
// Picking (pointer picking and its observers), PreUpdate, the state transition,
// Update, PostUpdate (layout and transforms), Last, then PreRender (clear), Render
// (drawing into the frame) and PostRender (present).
inline constexpr ScheduleLabel Startup{1};
inline constexpr ScheduleLabel First{2};
inline constexpr ScheduleLabel Input{3};
inline constexpr ScheduleLabel Picking{4};
inline constexpr ScheduleLabel PreUpdate{5};
inline constexpr ScheduleLabel Update{6};
inline constexpr ScheduleLabel PostUpdate{7};
inline constexpr ScheduleLabel Last{8};
inline constexpr ScheduleLabel PreRender{9};
inline constexpr ScheduleLabel Render{10};
inline constexpr ScheduleLabel PostRender{11};

inline constexpr uint32_t ON_ENTER_ID = 100;
inline constexpr uint32_t ON_EXIT_ID = 101;

template <typename S>
[[nodiscard]] ScheduleLabel OnEnter(S state) {
    return ScheduleLabel{ON_ENTER_ID, type_id<S>(), static_cast<int64_t>(state)};
}
template <typename S>
[[nodiscard]] ScheduleLabel OnExit(S state) {
    return ScheduleLabel{ON_EXIT_ID, type_id<S>(), static_cast<int64_t>(state)};
}

// A run condition: a system returning bool (or vg::Result<bool>).
class Condition {
public:
    template <typename F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, Condition> &&
             !std::is_convertible_v<F, std::shared_ptr<ConditionSystem>>)
        Condition(F&& fn)  // NOLINT: conditions convert from callables
        : system_(make_system_of<bool>(std::string(type_name<F>()), std::forward<F>(fn))) {}
    template <typename F>
    Condition(std::string name, F&& fn)
        : system_(make_system_of<bool>(std::move(name), std::forward<F>(fn))) {}
    explicit Condition(std::shared_ptr<ConditionSystem> system) : system_(std::move(system)) {}

    [[nodiscard]] const std::shared_ptr<ConditionSystem>& system() const { return system_; }

private:
    std::shared_ptr<ConditionSystem> system_;
};

template <typename F>
[[nodiscard]] Condition condition(std::string name, F&& fn) {
    return Condition(std::move(name), std::forward<F>(fn));
}
// The negation of a condition (a failing condition stays a failure).
[[nodiscard]] Condition not_(Condition c);

template <typename T>
[[nodiscard]] Condition resource_exists() {
    return Condition("resource_exists", [](MaybeRes<T> r) { return static_cast<bool>(r); });
}
// True when the resource was added or changed since the group last ran.
template <typename T>
[[nodiscard]] Condition resource_changed() {
    return Condition("resource_changed", [](MaybeRes<T> r) { return r && r.is_changed(); });
}

// A set of systems with shared conditions and ordering.
class Group {
public:
    explicit Group(std::unique_ptr<System> system) { items_.emplace_back(std::move(system)); }
    template <typename F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, Group> &&
             !std::is_same_v<std::remove_cvref_t<F>, std::unique_ptr<System>>)
        Group(F&& fn)  // NOLINT: a bare callable is a one-system group named after its type
        : Group(make_system_of<void>(std::string(type_name<F>()), std::forward<F>(fn))) {}
    Group(Group&&) = default;
    Group& operator=(Group&&) = default;

    Group&& run_if(Condition c) && {
        conditions_.push_back(std::move(c));
        return std::move(*this);
    }
    Group&& after(std::string name) && {
        after_.push_back(std::move(name));
        return std::move(*this);
    }
    Group&& before(std::string name) && {
        before_.push_back(std::move(name));
        return std::move(*this);
    }

    // Used by chain() and group().
    static Group of(std::vector<Group> members, bool chained) {
        Group g;
        for (auto& m : members) g.items_.emplace_back(std::move(m));
        g.chained_ = chained;
        return g;
    }

    using Item = std::variant<std::unique_ptr<System>, Group>;
    std::vector<Item> items_;
    bool chained_ = false;
    std::vector<Condition> conditions_;
    std::vector<std::string> after_;
    std::vector<std::string> before_;

private:
    Group() = default;
};

template <typename F>
[[nodiscard]] Group system(std::string name, F&& fn) {
    return Group(make_system_of<void>(std::move(name), std::forward<F>(fn)));
}

template <typename... G>
[[nodiscard]] Group chain(G&&... members) {
    std::vector<Group> v;
    (v.emplace_back(Group(std::forward<G>(members))), ...);
    return Group::of(std::move(v), true);
}

template <typename... G>
[[nodiscard]] Group group(G&&... members) {
    std::vector<Group> v;
    (v.emplace_back(Group(std::forward<G>(members))), ...);
    return Group::of(std::move(v), false);
}

// The systems of one schedule, kept in a stable order that honours chains and
// after/before (otherwise registration order).
class Schedule {
public:
    void add(Group group);
    // Runs every system whose conditions hold; failures go to the world's error handler.
    void run(World& world);
    [[nodiscard]] size_t size() const { return entries_.size(); }
    // System names in the order they run (for tests and diagnostics).
    [[nodiscard]] std::vector<std::string> order();

private:
    struct GroupCondition {
        std::shared_ptr<ConditionSystem> system;
        uint64_t evaluated_run = 0;
        bool result = false;
    };
    struct Entry {
        std::unique_ptr<System> system;
        std::vector<std::shared_ptr<GroupCondition>> conditions;
        std::vector<std::string> after;
        std::vector<std::string> before;
    };
    std::vector<size_t> flatten(Group& g, const std::vector<std::shared_ptr<GroupCondition>>& conds,
                                const std::vector<std::string>& after,
                                const std::vector<std::string>& before);
    void sort();
    bool conditions_hold(World& world, Entry& e);

    std::vector<Entry> entries_;
    std::vector<std::pair<size_t, size_t>> edges_;  // first runs before second
    std::vector<size_t> order_;
    bool dirty_ = false;
    uint64_t runs_ = 0;
};

}  // namespace engine
