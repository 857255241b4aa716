// Observers: closures that run when an event is triggered, at once.
//
//   world.observe(button, "press_button", [](On<Press>& on, Commands commands) { ... });
//
// An observer takes On<E>& first, then any system parameters. Triggering an event on a
// target runs the target's observers; when the event type declares
// `static constexpr bool PROPAGATE = true;` it then bubbles to each ancestor (through
// Parent) until an observer calls stop_propagation(). Global observers of E run once
// per trigger, after the targeted ones. Each observer's commands apply right after it;
// its failures go to the error handler as kind "observer".
#pragma once

#include <memory>
#include <string>
#include <type_traits>

#include "engine/ecs/system.hpp"

namespace engine {

template <typename E>
class On {
public:
    On(E& event, Entity target, Entity original, bool* propagate)
        : event_(&event), target_(target), original_(original), propagate_(propagate) {}

    [[nodiscard]] E& event() { return *event_; }
    [[nodiscard]] const E& event() const { return *event_; }
    E* operator->() { return event_; }
    E& operator*() { return *event_; }
    // The entity whose observer is running (the placeholder for untargeted triggers).
    [[nodiscard]] Entity target() const { return target_; }
    // The entity the event was triggered on, before bubbling.
    [[nodiscard]] Entity original_target() const { return original_; }
    void stop_propagation() { *propagate_ = false; }
    void propagate(bool on) { *propagate_ = on; }

private:
    E* event_;
    Entity target_;
    Entity original_;
    bool* propagate_;
};

namespace detail {
template <typename E>
constexpr bool propagates() {
    if constexpr (requires { E::PROPAGATE; }) {
        return E::PROPAGATE;
    } else {
        return false;
    }
}

template <typename T>
struct OnEventType;
template <typename E>
struct OnEventType<On<E>> {
    using type = E;
};
}  // namespace detail

class ObserverBase {
public:
    ObserverBase(uint64_t id, TypeId event, Entity target)
        : id_(id), event_(event), target_(target) {}
    virtual ~ObserverBase() = default;
    // Runs the observer; the event is of the observer's event type.
    virtual vg::Status run(World& world, void* event, Entity current, Entity original,
                           bool* propagate) = 0;
    [[nodiscard]] virtual const std::string& name() const = 0;
    [[nodiscard]] uint64_t id() const { return id_; }
    [[nodiscard]] TypeId event() const { return event_; }
    [[nodiscard]] Entity target() const { return target_; }
    [[nodiscard]] bool is_removed() const { return removed_; }
    void mark_removed() { removed_ = true; }

private:
    uint64_t id_;
    TypeId event_;
    Entity target_;
    bool removed_ = false;
};

template <typename E>
class TypedObserver final : public ObserverBase {
public:
    TypedObserver(uint64_t id, Entity target, std::unique_ptr<SystemOf<void, On<E>&>> system)
        : ObserverBase(id, type_id<E>(), target), system_(std::move(system)) {}
    vg::Status run(World& world, void* event, Entity current, Entity original,
                   bool* propagate) override {
        On<E> on(*static_cast<E*>(event), current, original, propagate);
        return system_->run(world, on);
    }
    [[nodiscard]] const std::string& name() const override { return system_->name(); }

private:
    std::unique_ptr<SystemOf<void, On<E>&>> system_;
};

namespace detail {
template <typename F>
using observer_event_t = typename OnEventType<
    std::remove_cvref_t<std::tuple_element_t<0, typename FnTraits<std::decay_t<F>>::Args>>>::type;

template <typename F>
std::shared_ptr<ObserverBase> make_observer(uint64_t id, Entity target, std::string name, F&& fn) {
    using E = observer_event_t<F>;
    using Fn = std::decay_t<F>;
    // Adapts a callable taking On<E> by value or reference to the On<E>& input.
    auto system = make_system_of<void, On<E>&>(std::move(name), Fn(std::forward<F>(fn)));
    return std::make_shared<TypedObserver<E>>(id, target, std::move(system));
}
}  // namespace detail

template <typename F>
uint64_t World::add_observer(std::string name, F&& fn) {
    const uint64_t id = next_observer_id();
    add_observer_entry(
        Entity::placeholder(),
        detail::make_observer(id, Entity::placeholder(), std::move(name), std::forward<F>(fn)));
    return id;
}

template <typename F>
uint64_t World::observe(Entity target, std::string name, F&& fn) {
    VG_ASSERT(contains(target), "observe on entity {} that does not exist", target);
    const uint64_t id = next_observer_id();
    add_observer_entry(target,
                       detail::make_observer(id, target, std::move(name), std::forward<F>(fn)));
    return id;
}

template <typename E>
void World::trigger(E event, Entity target) {
    const TypeId id = type_id<E>();
    bool propagate = detail::propagates<E>();
    auto run = [&](ObserverBase& o, Entity current) {
        if (o.is_removed()) return;
        vg::Status s = run_guarded(ErrorKind::Observer, o.name(), [&] {
            return o.run(*this, &event, current, target, &propagate);
        });
        if (!s) report_error(ErrorKind::Observer, o.name(), s.error());
    };
    if (!target.is_placeholder()) {
        Entity current = target;
        while (contains(current)) {
            for (auto& o : observers_for(id, current)) run(*o, current);
            if (!propagate) break;
            const Parent* p = get<Parent>(current);
            if (!p) break;
            current = p->entity;
        }
    }
    for (auto& o : observers_for(id, Entity::placeholder())) run(*o, target);
}

}  // namespace engine
