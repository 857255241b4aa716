// Commands: deferred world changes. A system's commands are applied right after it
// returns, in queue order, so the next system of a chain sees them. A command that
// cannot be applied (its entity is gone) is reported as kind "command".
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/ecs/fn_traits.hpp"
#include "engine/ecs/world.hpp"

namespace engine {

class CommandQueue {
public:
    struct Command {
        virtual ~Command() = default;
        virtual vg::Status apply(World& world) = 0;
    };

    // fn(World&) returning void or vg::Status.
    template <typename F>
    void push(F&& fn) {
        struct Impl final : Command {
            explicit Impl(F&& f) : fn(std::forward<F>(f)) {}
            vg::Status apply(World& world) override {
                if constexpr (std::is_void_v<decltype(fn(world))>) {
                    fn(world);
                    return vg::success();
                } else {
                    return fn(world);
                }
            }
            std::decay_t<F> fn;
        };
        commands_.push_back(std::make_unique<Impl>(std::forward<F>(fn)));
    }
    [[nodiscard]] bool empty() const { return commands_.empty(); }
    [[nodiscard]] size_t size() const { return commands_.size(); }
    void clear() { commands_.clear(); }
    // Takes the queued commands out, leaving the queue empty.
    [[nodiscard]] std::vector<std::unique_ptr<Command>> take() { return std::move(commands_); }

private:
    std::vector<std::unique_ptr<Command>> commands_;
};

class Commands;

[[nodiscard]] std::string missing_entity_text(Entity e);

// Commands aimed at one entity; returned by Commands::spawn and Commands::entity.
class EntityCommands {
public:
    EntityCommands(Commands& commands, Entity e) : commands_(&commands), entity_(e) {}

    [[nodiscard]] Entity id() const { return entity_; }
    operator Entity() const { return entity_; }

    template <typename... Cs>
    EntityCommands& insert(Cs&&... components);
    template <typename T>
    EntityCommands& remove();
    // Despawns the entity, its descendants and their observers.
    void despawn();
    // Despawns every child (recursively); none is not an error.
    EntityCommands& despawn_children();
    // Spawns a child (reserved now, so its id and spawn order are fixed at once).
    template <typename... Cs>
    EntityCommands& with_child(Cs&&... components);
    // fn(ChildSpawner&) spawns several children in order.
    template <typename F>
    EntityCommands& with_children(F&& fn);
    EntityCommands& add_child(Entity child);
    EntityCommands& set_parent(Entity parent);
    EntityCommands& remove_parent();
    // An observer on this entity (see World::observe).
    template <typename F>
    EntityCommands& observe(std::string name, F&& fn);
    // An observer named after its event type.
    template <typename F>
    EntityCommands& observe(F&& fn);
    template <typename E>
    EntityCommands& trigger(E event);
    [[nodiscard]] Commands& commands() { return *commands_; }

private:
    Commands* commands_;
    Entity entity_;
};

class Commands {
public:
    Commands(World& world, CommandQueue& queue) : world_(&world), queue_(&queue) {}

    // Reserves the entity now and inserts its components when applied.
    template <typename... Cs>
    EntityCommands spawn(Cs&&... components) {
        const Entity e = world_->spawn_empty();
        EntityCommands ec(*this, e);
        if constexpr (sizeof...(Cs) > 0) ec.insert(std::forward<Cs>(components)...);
        return ec;
    }
    [[nodiscard]] EntityCommands entity(Entity e) { return EntityCommands(*this, e); }

    template <typename T>
    void insert_resource(T value) {
        push([v = std::move(value)](World& w) mutable { w.insert_resource<T>(std::move(v)); });
    }
    template <typename T>
    void init_resource() {
        push([](World& w) { w.init_resource<T>(); });
    }
    template <typename T>
    void remove_resource() {
        push([](World& w) { w.remove_resource<T>(); });
    }
    template <typename T>
    void write_message(T message) {
        push([m = std::move(message)](World& w) mutable { w.write_message<T>(std::move(m)); });
    }
    template <typename E>
    void trigger(E event, Entity target = Entity::placeholder()) {
        push([ev = std::move(event), target](World& w) mutable -> vg::Status {
            if (!target.is_placeholder() && !w.contains(target))
                return vg::error(missing_entity_text(target));
            w.trigger<E>(std::move(ev), target);
            return vg::success();
        });
    }
    template <typename F>
    void add_observer(std::string name, F&& fn) {
        push([n = std::move(name), f = std::forward<F>(fn)](World& w) mutable {
            w.add_observer(std::move(n), std::move(f));
        });
    }
    // A custom command: fn(World&) returning void or vg::Status.
    template <typename F>
    void push(F&& fn) {
        queue_->push(std::forward<F>(fn));
    }
    [[nodiscard]] World& world_for_reservation() { return *world_; }

private:
    World* world_;
    CommandQueue* queue_;
};

// Spawns children of one parent, in order.
class ChildSpawner {
public:
    ChildSpawner(Commands& commands, Entity parent) : commands_(commands), parent_(parent) {}
    // One command inserts the components and then the parent (a screen spawns
    // thousands of children, so two commands each would double the queue).
    template <typename... Cs>
    EntityCommands spawn(Cs&&... components) {
        const Entity e = commands_.world_for_reservation().spawn_empty();
        commands_.push([e, parent = parent_,
                        ... cs = std::forward<Cs>(components)](World& w) mutable -> vg::Status {
            if (!w.insert(e, std::move(cs)...)) return vg::error(missing_entity_text(e));
            if (!w.contains(parent)) return vg::error(missing_entity_text(parent));
            w.insert(e, Parent{parent});
            return vg::success();
        });
        return EntityCommands(commands_, e);
    }
    [[nodiscard]] Entity parent() const { return parent_; }
    [[nodiscard]] Commands& commands() { return commands_; }

private:
    Commands& commands_;
    Entity parent_;
};

template <typename... Cs>
EntityCommands& EntityCommands::insert(Cs&&... components) {
    commands_->push(
        [e = entity_, ... cs = std::forward<Cs>(components)](World& w) mutable -> vg::Status {
            if (!w.insert(e, std::move(cs)...)) return vg::error(missing_entity_text(e));
            return vg::success();
        });
    return *this;
}

template <typename T>
EntityCommands& EntityCommands::remove() {
    commands_->push([e = entity_](World& w) -> vg::Status {
        if (!w.contains(e)) return vg::error(missing_entity_text(e));
        w.remove<T>(e);
        return vg::success();
    });
    return *this;
}

inline void EntityCommands::despawn() {
    commands_->push([e = entity_](World& w) -> vg::Status {
        if (!w.despawn(e)) return vg::error(missing_entity_text(e));
        return vg::success();
    });
}

inline EntityCommands& EntityCommands::despawn_children() {
    commands_->push([e = entity_](World& w) -> vg::Status {
        if (!w.despawn_children(e)) return vg::error(missing_entity_text(e));
        return vg::success();
    });
    return *this;
}

template <typename... Cs>
EntityCommands& EntityCommands::with_child(Cs&&... components) {
    ChildSpawner(*commands_, entity_).spawn(std::forward<Cs>(components)...);
    return *this;
}

template <typename F>
EntityCommands& EntityCommands::with_children(F&& fn) {
    ChildSpawner spawner(*commands_, entity_);
    fn(spawner);
    return *this;
}

inline EntityCommands& EntityCommands::add_child(Entity child) {
    commands_->entity(child).set_parent(entity_);
    return *this;
}

inline EntityCommands& EntityCommands::set_parent(Entity parent) {
    commands_->push([e = entity_, parent](World& w) -> vg::Status {
        if (!w.contains(e)) return vg::error(missing_entity_text(e));
        if (!w.contains(parent)) return vg::error(missing_entity_text(parent));
        w.insert(e, Parent{parent});
        return vg::success();
    });
    return *this;
}

inline EntityCommands& EntityCommands::remove_parent() {
    return remove<Parent>();
}

template <typename F>
EntityCommands& EntityCommands::observe(std::string name, F&& fn) {
    commands_->push([e = entity_, n = std::move(name),
                     f = std::forward<F>(fn)](World& w) mutable -> vg::Status {
        if (!w.contains(e)) return vg::error(missing_entity_text(e));
        w.observe(e, std::move(n), std::move(f));
        return vg::success();
    });
    return *this;
}

template <typename F>
EntityCommands& EntityCommands::observe(F&& fn) {
    using Args = typename detail::FnTraits<std::decay_t<F>>::Args;
    using First = std::remove_cvref_t<std::tuple_element_t<0, Args>>;
    return observe(std::string(type_name<First>()), std::forward<F>(fn));
}

template <typename E>
EntityCommands& EntityCommands::trigger(E event) {
    commands_->trigger(std::move(event), entity_);
    return *this;
}

}  // namespace engine
