// The world: entities, their components, resources, messages and observers.
//
// Direct calls on a World take effect at once. Systems usually act through Commands,
// which are deferred and applied right after the system returns.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/error.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/ecs/storage.hpp"
#include "engine/ecs/tick.hpp"
#include "engine/ecs/type_id.hpp"
#include "vg_base/panic.hpp"
#include "vg_base/result.hpp"

namespace engine {

namespace detail {
template <typename T>
inline constexpr bool is_tuple_v = false;
template <typename... Ts>
inline constexpr bool is_tuple_v<std::tuple<Ts...>> = true;
}  // namespace detail

template <typename... Ts>
class Query;
class CommandQueue;
class ObserverBase;
template <typename T>
class Messages;

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // ---- entities ----
    // Components are any movable types; a std::tuple of components is a bundle whose
    // elements are inserted one by one (so builders can return several at once).
    Entity spawn_empty();
    template <typename... Cs>
    Entity spawn(Cs&&... components) {
        const Entity e = spawn_empty();
        (insert_one(e, std::forward<Cs>(components)), ...);
        return e;
    }
    [[nodiscard]] bool contains(Entity e) const {
        return e.index < metas_.size() && metas_[e.index].alive &&
               metas_[e.index].generation == e.generation;
    }
    // Despawns the entity, its descendants and their observers. False when not alive.
    bool despawn(Entity e);
    // Despawns every child (recursively). Not an error when there are none.
    bool despawn_children(Entity e);
    // Inserts (or replaces) components. False when the entity is not alive.
    template <typename... Cs>
    bool insert(Entity e, Cs&&... components) {
        if (!contains(e)) return false;
        (insert_one(e, std::forward<Cs>(components)), ...);
        return true;
    }
    // Removes a component; false when the entity is not alive or lacks it.
    template <typename T>
    bool remove(Entity e) {
        if (!contains(e)) return false;
        if constexpr (std::is_same_v<T, Parent>) {
            const bool had = has<Parent>(e);
            detach_from_parent(e);
            return had;
        }
        auto* s = find_storage<T>();
        return s && s->remove(e.index);
    }
    template <typename T>
    [[nodiscard]] bool has(Entity e) const {
        const auto* s = find_storage<T>();
        return contains(e) && s && s->contains(e.index);
    }
    template <typename T>
    [[nodiscard]] const T* get(Entity e) const {
        const auto* s = find_storage<T>();
        return contains(e) && s ? s->get(e.index) : nullptr;
    }
    // Write access that marks the component changed when written through.
    template <typename T>
    [[nodiscard]] Mut<T> get_mut(Entity e) {
        auto* s = find_storage<T>();
        if (!contains(e) || !s || !s->contains(e.index)) return {};
        const uint32_t slot = s->slot_of(e.index);
        return Mut<T>(&s->value_at(slot), &s->ticks_at(slot), ticks_);
    }
    template <typename T>
    [[nodiscard]] Ref<T> get_ref(Entity e) const {
        auto* s = const_cast<World*>(this)->find_storage<T>();
        if (!contains(e) || !s || !s->contains(e.index)) return {};
        const uint32_t slot = s->slot_of(e.index);
        return Ref<T>(&s->value_at(slot), &s->ticks_at(slot), ticks_);
    }
    // Attaches child under parent (appended last); detaches it from any old parent.
    bool add_child(Entity parent, Entity child) { return insert(child, Parent{parent}); }
    // Every entity alive, in spawn order.
    [[nodiscard]] std::vector<Entity> entities() const;
    [[nodiscard]] size_t entity_count() const { return alive_count_; }
    [[nodiscard]] uint64_t spawn_seq(Entity e) const { return metas_[e.index].seq; }

    // ---- resources ----
    // Inserts or replaces the resource of type T.
    template <typename T>
    T& insert_resource(T value) {
        const TypeId id = type_id<T>();
        if (auto* slot = resource_slot(id)) {
            // Replaced by a new value (so non-assignable types work); keeps its place
            // in the destruction order.
            auto box = std::make_unique<ResourceBox<T>>(std::move(value));
            T& ref = box->value;
            std::unique_ptr<ResourceBase> old = std::exchange(slot->box, std::move(box));
            slot->ticks.changed = ticks_.this_run;
            old.reset();
            return ref;
        }
        auto box = std::make_unique<ResourceBox<T>>(std::move(value));
        T& ref = box->value;
        add_resource_slot(id, std::move(box));
        return ref;
    }
    // Inserts T only when absent; returns the resource either way.
    template <typename T, typename... Args>
    T& init_resource(Args&&... args) {
        if (auto* r = get_resource_ptr<T>()) return *r;
        return insert_resource<T>(T(std::forward<Args>(args)...));
    }
    template <typename T>
    [[nodiscard]] bool contains_resource() const {
        return const_cast<World*>(this)->resource_slot(type_id<T>()) != nullptr;
    }
    // The resource; a missing one is a broken invariant here (systems take Res<T>,
    // which fails with "Resource does not exist" instead).
    template <typename T>
    [[nodiscard]] const T& resource() const {
        const T* r = get_resource<T>();
        VG_ASSERT(r, "Resource does not exist: {}", type_name<T>());
        return *r;
    }
    // The resource for writing; marks it changed.
    template <typename T>
    [[nodiscard]] T& resource_mut() {
        auto* slot = resource_slot(type_id<T>());
        VG_ASSERT(slot, "Resource does not exist: {}", type_name<T>());
        slot->ticks.changed = ticks_.this_run;
        return static_cast<ResourceBox<T>&>(*slot->box).value;
    }
    template <typename T>
    [[nodiscard]] const T* get_resource() const {
        return const_cast<World*>(this)->get_resource_ptr<T>();
    }
    template <typename T>
    [[nodiscard]] Mut<T> get_resource_mut() {
        auto* slot = resource_slot(type_id<T>());
        if (!slot) return {};
        return Mut<T>(&static_cast<ResourceBox<T>&>(*slot->box).value, &slot->ticks, ticks_);
    }
    template <typename T>
    [[nodiscard]] Ref<T> get_resource_ref() const {
        auto* slot = const_cast<World*>(this)->resource_slot(type_id<T>());
        if (!slot) return {};
        return Ref<T>(&static_cast<ResourceBox<T>&>(*slot->box).value, &slot->ticks, ticks_);
    }
    // Removes the resource; absent is not an error. Returns whether one was removed.
    template <typename T>
    bool remove_resource() {
        return remove_resource_id(type_id<T>());
    }
    // Mutable access without marking the resource changed.
    template <typename T>
    [[nodiscard]] T* get_resource_ptr() {
        auto* slot = resource_slot(type_id<T>());
        return slot ? &static_cast<ResourceBox<T>&>(*slot->box).value : nullptr;
    }

    // ---- queries (defined in query.hpp) ----
    template <typename... Ts>
    [[nodiscard]] Query<Ts...> query();
    // The one entity matching the terms ("No matching entities" / "Multiple matching
    // entities" otherwise).
    template <typename... Ts>
    [[nodiscard]] auto single();

    // ---- messages (defined in message.hpp) ----
    // Registers a message type once; its buffers turn over with update_messages().
    template <typename T>
    void add_message();
    template <typename T>
    void write_message(T message);
    // Turns every message type's two-frame buffers over (start of each frame).
    void update_messages();

    // ---- observers and triggers (defined in observer.hpp; include it to use them) ----
    // A global observer: runs for every trigger of its event type.
    template <typename F>
    uint64_t add_observer(std::string name, F&& fn);
    // An observer on one entity: runs for triggers that target it (or bubble to it).
    template <typename F>
    uint64_t observe(Entity target, std::string name, F&& fn);
    void remove_observer(uint64_t id);
    // Runs the observers of an event now: the target's, bubbling to ancestors when the
    // event type propagates, then the global ones.
    template <typename E>
    void trigger(E event, Entity target = Entity::placeholder());

    // ---- commands ----
    // Applies queued commands in order, each failure reported as kind "command".
    void apply_commands(CommandQueue& queue, std::string_view source);

    // ---- change ticks ----
    [[nodiscard]] Tick change_tick() const { return change_tick_; }
    Tick increment_change_tick() {
        ++change_tick_;
        if (scope_depth_ == 0) ticks_.this_run = change_tick_;
        return change_tick_;
    }
    // The ticks direct access reads and writes with (the running system's, or
    // "everything counts" outside systems).
    [[nodiscard]] SystemTicks current_ticks() const { return ticks_; }
    // Runs with the given system ticks in force; restores the previous ones after.
    class TicksScope {
    public:
        TicksScope(World& w, SystemTicks t) : world_(w), saved_(w.ticks_) {
            w.ticks_ = t;
            ++w.scope_depth_;
        }
        ~TicksScope() {
            world_.ticks_ = saved_;
            if (--world_.scope_depth_ == 0) world_.ticks_ = SystemTicks{0, world_.change_tick_};
        }
        TicksScope(const TicksScope&) = delete;
        TicksScope& operator=(const TicksScope&) = delete;

    private:
        World& world_;
        SystemTicks saved_;
    };

    // ---- errors ----
    void set_error_handler(ErrorHandler handler) { error_handler_ = std::move(handler); }
    void report_error(ErrorKind kind, std::string_view name, std::string message);

    // ---- storage access for queries ----
    template <typename T>
    [[nodiscard]] Storage<T>* find_storage() {
        const TypeId id = type_id<T>();
        return id < storages_.size() ? static_cast<Storage<T>*>(storages_[id].get()) : nullptr;
    }
    template <typename T>
    [[nodiscard]] const Storage<T>* find_storage() const {
        return const_cast<World*>(this)->find_storage<T>();
    }
    template <typename T>
    Storage<T>& storage() {
        const TypeId id = type_id<T>();
        if (id >= storages_.size()) storages_.resize(id + 1);
        if (!storages_[id]) storages_[id] = std::make_unique<Storage<T>>();
        return static_cast<Storage<T>&>(*storages_[id]);
    }
    // Queries alive: storage is only compacted when none is.
    void begin_query() { ++live_queries_; }
    void end_query() { --live_queries_; }
    // Closes holes and restores spawn order in every storage. This moves component
    // values, so it runs between systems (and in tools that hold no Mut or Ref).
    void maintain_storage();

    // The observers registered for an event type on a target (placeholder: global).
    [[nodiscard]] std::vector<std::shared_ptr<ObserverBase>> observers_for(TypeId event,
                                                                           Entity target) const;
    void add_observer_entry(Entity target, std::shared_ptr<ObserverBase> observer);
    [[nodiscard]] uint64_t next_observer_id() { return ++observer_ids_; }

private:
    struct EntityMeta {
        uint32_t generation = 0;
        bool alive = false;
        uint64_t seq = 0;
    };
    struct ResourceBase {
        virtual ~ResourceBase() = default;
    };
    template <typename T>
    struct ResourceBox final : ResourceBase {
        explicit ResourceBox(T v) : value(std::move(v)) {}
        T value;
    };
    struct ResourceSlot {
        std::unique_ptr<ResourceBase> box;
        ComponentTicks ticks;
        uint64_t order = 0;  // insertion order; resources are destroyed in reverse
    };
    struct MessageRegistration {
        TypeId id;
        void (*update)(World&);
    };

    template <typename T>
    void insert_one(Entity e, T&& component) {
        using C = std::remove_cvref_t<T>;
        if constexpr (detail::is_tuple_v<C>) {
            // A bundle: every element is a component (bundles nest).
            std::apply(
                [&](auto&&... parts) {
                    (insert_one(e, std::forward<decltype(parts)>(parts)), ...);
                },
                std::forward<T>(component));
        } else if constexpr (std::is_same_v<C, Parent>) {
            attach_to_parent(e, component.entity);
        } else {
            storage<C>().insert(e, metas_[e.index].seq, C(std::forward<T>(component)),
                                ticks_.this_run);
        }
    }
    void attach_to_parent(Entity child, Entity parent);
    void detach_from_parent(Entity child);
    // Post-order: children before their parent.
    void collect_subtree(Entity e, std::vector<Entity>& out) const;
    void despawn_all(const std::vector<Entity>& doomed);
    ResourceSlot* resource_slot(TypeId id) {
        return id < resources_.size() && resources_[id].box ? &resources_[id] : nullptr;
    }
    void add_resource_slot(TypeId id, std::unique_ptr<ResourceBase> box);
    bool remove_resource_id(TypeId id);
    void destroy_everything();

    std::vector<EntityMeta> metas_;
    std::vector<uint32_t> free_;
    uint64_t next_seq_ = 1;
    size_t alive_count_ = 0;
    std::vector<std::unique_ptr<StorageBase>> storages_;
    std::vector<ResourceSlot> resources_;
    uint64_t resource_order_ = 0;
    std::vector<MessageRegistration> messages_;
    std::unordered_map<TypeId, std::vector<std::shared_ptr<ObserverBase>>> global_observers_;
    std::unordered_map<uint32_t, std::vector<std::shared_ptr<ObserverBase>>> entity_observers_;
    uint64_t observer_ids_ = 0;
    Tick change_tick_ = 1;
    SystemTicks ticks_{0, 1};
    int live_queries_ = 0;
    int scope_depth_ = 0;
    ErrorHandler error_handler_;

    template <typename T>
    friend class Messages;
};

}  // namespace engine

#include "engine/ecs/message.hpp"
#include "engine/ecs/query.hpp"
