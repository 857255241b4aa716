/*
 * Owns entities, components, resources and observers, and defines how they are created, linked and
 * destroyed. An entity is an index with a generation; despawning raises the generation and frees
 * the index, so old handles no longer match. Parent and Children mirror each other through attach
 * and detach, and despawning follows them down the tree. Commands are applied in a batch with
 * ticks newer than the system before them, and their failures go through report_error() to the
 * handler or the log.
 */
#include "engine/ecs/world.hpp"

#include <algorithm>
#include <cstdlib>
#include <exception>

#include "engine/app/log.hpp"
#include "engine/ecs.hpp"
#include "vg_base/thread_name.hpp"

namespace engine {

std::string_view kind_name(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::System:
            return "system";
        case ErrorKind::RunCondition:
            return "run condition";
        case ErrorKind::Command:
            return "command";
        case ErrorKind::Observer:
            return "observer";
    }
    return "system";
}

void log_engine_error(const EngineError& error) {
    log::error("engine", "{} `{}` failed: {}", kind_name(error.kind), error.name, error.message);
}

// Must be called from within a catch block: the bare throw below raises the current exception
// again to sort it by type, and without one the process terminates.
void fatal_exception(ErrorKind kind, std::string_view name) {
    std::string what = "unknown exception";
    try {
        throw;
    } catch (const vg::Panic&) {
        throw;  // already reported where it was raised
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    vg::PanicInfo info{"(unknown)", 0, vg::current_thread_name(),
                       fmt::format("{} `{}` threw: {}", kind_name(kind), name, what)};
    vg::run_fatal_hook(info);
    // The main thread ends the process here; any other thread gets a Panic that its own code may
    // catch.
    if (vg::is_main_thread()) std::abort();
    throw vg::Panic(info);
}

std::string missing_entity_text(Entity e) {
    return fmt::format("Entity {} does not exist", e);
}

World::World() = default;

World::~World() {
    destroy_everything();
}

void World::destroy_everything() {
    // Components first (they may hold handles into resources), then resources in
    // reverse order of insertion, so that what was inserted first (the platform) is
    // destroyed last.
    global_observers_.clear();
    entity_observers_.clear();
    for (auto& s : storages_)
        if (s) s->clear_all();
    storages_.clear();
    std::vector<size_t> order;
    for (size_t i = 0; i < resources_.size(); ++i)
        if (resources_[i].box) order.push_back(i);
    // Slots inserted as 1, 2, 3 are destroyed as 3, 2, 1.
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return resources_[a].order > resources_[b].order; });
    for (size_t i : order) resources_[i].box.reset();
    resources_.clear();
}

Entity World::spawn_empty() {
    uint32_t index;
    if (!free_.empty()) {
        // The index freed last is reused first, with the generation that despawn_all() has raised:
        // 4v2 comes back as 4v3.
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(metas_.size());
        VG_ASSERT(index != UINT32_MAX, "entity index space exhausted");
        metas_.push_back(EntityMeta{});
    }
    EntityMeta& m = metas_[index];
    m.alive = true;
    // Records the spawn order, which the index cannot show once indices are reused; entities()
    // sorts by it.
    m.seq = next_seq_++;
    ++alive_count_;
    return Entity{index, m.generation};
}

std::vector<Entity> World::entities() const {
    std::vector<Entity> out;
    out.reserve(alive_count_);
    for (uint32_t i = 0; i < metas_.size(); ++i)
        if (metas_[i].alive) out.push_back(Entity{i, metas_[i].generation});
    std::sort(out.begin(), out.end(),
              [&](Entity a, Entity b) { return metas_[a.index].seq < metas_[b.index].seq; });
    return out;
}

void World::attach_to_parent(Entity child, Entity parent) {
    VG_ASSERT(child != parent, "an entity cannot be its own parent");
    if (const Parent* old = get<Parent>(child)) {
        // Attaching to the same parent again changes nothing, so the child keeps its place among
        // its siblings.
        if (old->entity == parent) return;
        // The old link goes first, so that a child is not listed under two parents.
        detach_from_parent(child);
    }
    // The sequence number goes along because the storage orders its slots by it.
    storage<Parent>().insert(child, metas_[child.index].seq, Parent{parent}, ticks_.this_run);
    if (!contains(parent)) return;
    if (auto kids = get_mut<Children>(parent)) {
        kids->entities.push_back(child);
    } else {
        storage<Children>().insert(parent, metas_[parent.index].seq, Children{{child}},
                                   ticks_.this_run);
    }
}

void World::detach_from_parent(Entity child) {
    const Parent* p = get<Parent>(child);
    if (!p) return;
    const Entity parent = p->entity;
    if (auto kids = get_mut<Children>(parent)) {
        auto& v = kids->entities;
        v.erase(std::remove(v.begin(), v.end(), child), v.end());
        // An emptied list is removed, so an entity whose last child leaves has no Children
        // component.
        if (v.empty()) remove<Children>(parent);
    }
    if (auto* s = find_storage<Parent>()) s->remove(child.index);
}

bool World::despawn(Entity e) {
    if (!contains(e)) return false;
    // Needed because the parent survives and would otherwise keep listing a dead child. Links
    // inside the subtree need no such care, as both ends go.
    detach_from_parent(e);
    std::vector<Entity> doomed;
    collect_subtree(e, doomed);
    despawn_all(doomed);
    return true;
}

bool World::despawn_children(Entity e) {
    if (!contains(e)) return false;
    const Children* kids = get<Children>(e);
    // A living entity without children counts as success; false means only that the entity does
    // not exist.
    if (!kids) return true;
    std::vector<Entity> doomed;
    for (Entity c : kids->entities) collect_subtree(c, doomed);
    // Comes after collecting, since kids points into the component removed here. It is needed
    // because e lives on and despawn_all() does not edit its list.
    remove<Children>(e);
    despawn_all(doomed);
    return true;
}

// Depth first: if e has the children a and b, and a has the child c, the result is c, a, b, e.
// Entities that no longer exist are skipped along with what is below them.
void World::collect_subtree(Entity e, std::vector<Entity>& out) const {
    if (!contains(e)) return;
    // Children before their parent, as the entities' indices are freed.
    if (const Children* kids = get<Children>(e)) {
        for (Entity c : kids->entities) collect_subtree(c, out);
    }
    out.push_back(e);
}

void World::despawn_all(const std::vector<Entity>& doomed) {
    if (!entity_observers_.empty()) {
        for (Entity e : doomed) {
            if (auto it = entity_observers_.find(e.index); it != entity_observers_.end()) {
                // Observers are stored by index, which a new entity may soon take over, so they
                // leave with their target. The mark also reaches the copies that observers_for()
                // has handed out.
                for (auto& o : it->second) o->mark_removed();
                entity_observers_.erase(it);
            }
        }
    }
    // Storage by storage: a screen's worth of entities against every component type
    // would otherwise cost entities x types scattered look-ups.
    for (auto& s : storages_) {
        if (!s || s->size() == 0) continue;
        for (Entity e : doomed) s->remove(e.index);
    }
    for (Entity e : doomed) {
        EntityMeta& m = metas_[e.index];
        // An entity listed twice is freed once: the second time it is no longer alive, and its
        // index does not enter free_ again.
        if (!m.alive || m.generation != e.generation) continue;
        m.alive = false;
        ++m.generation;
        --alive_count_;
        free_.push_back(e.index);
    }
}

// The type id is the index into resources_, so the vector grows to fit it. Replacing a resource
// also renews its ticks and its place in the order of destruction.
void World::add_resource_slot(TypeId id, std::unique_ptr<ResourceBase> box) {
    if (id >= resources_.size()) resources_.resize(id + 1);
    ResourceSlot& slot = resources_[id];
    slot.box = std::move(box);
    slot.ticks = ComponentTicks{ticks_.this_run, ticks_.this_run};
    slot.order = ++resource_order_;
}

bool World::remove_resource_id(TypeId id) {
    if (id >= resources_.size() || !resources_[id].box) return false;
    // Move out first, so a destructor that looks at the world finds it consistent.
    std::unique_ptr<ResourceBase> gone = std::move(resources_[id].box);
    gone.reset();
    return true;
}

void World::update_messages() {
    for (const auto& m : messages_) m.update(*this);
}

void World::maintain_storage() {
    // Maintenance moves components between slots, which would upset a query in progress; a later
    // call catches up.
    if (live_queries_ != 0) return;
    for (auto& s : storages_)
        if (s) s->maintain();
}

void World::apply_commands(CommandQueue& queue, std::string_view source) {
    // Always advance, so that whatever is written after a system (by its commands or
    // directly) is newer than that system's run.
    const Tick t = increment_change_tick();
    if (queue.empty()) return;
    // The batch is taken out first, so commands queued meanwhile do not disturb the loop.
    auto commands = queue.take();
    TicksScope scope(*this, SystemTicks{ticks_.last_run, t});
    for (auto& c : commands) {
        // A command that ran observers moved the tick on: later commands must write
        // newer than those observers' runs, or the observers would miss them.
        if (change_tick_ != ticks_.this_run) ticks_.this_run = ++change_tick_;
        vg::Status s = run_guarded(ErrorKind::Command, source, [&] { return c->apply(*this); });
        // A failed command is reported and the rest still run.
        if (!s) report_error(ErrorKind::Command, source, s.error());
    }
}

void World::report_error(ErrorKind kind, std::string_view name, std::string message) {
    EngineError err{kind, std::string(name), std::move(message)};
    if (error_handler_) {
        error_handler_(err);
    } else {
        log_engine_error(err);
    }
}

// Returns copies of the shared pointers, so observers can be added or removed while the caller
// walks the result. A placeholder target stands for the global observers.
std::vector<std::shared_ptr<ObserverBase>> World::observers_for(TypeId event, Entity target) const {
    std::vector<std::shared_ptr<ObserverBase>> out;
    if (target.is_placeholder()) {
        if (auto it = global_observers_.find(event); it != global_observers_.end())
            out = it->second;
        return out;
    }
    if (auto it = entity_observers_.find(target.index); it != entity_observers_.end()) {
        // The list is found by index alone, so the whole target is compared too, generation
        // included.
        for (const auto& o : it->second)
            if (o->event() == event && o->target() == target) out.push_back(o);
    }
    return out;
}

void World::add_observer_entry(Entity target, std::shared_ptr<ObserverBase> observer) {
    if (target.is_placeholder()) {
        global_observers_[observer->event()].push_back(std::move(observer));
    } else {
        entity_observers_[target.index].push_back(std::move(observer));
    }
}

void World::remove_observer(uint64_t id) {
    // Marked before being erased, for the sake of copies still held by a caller.
    auto drop = [id](std::vector<std::shared_ptr<ObserverBase>>& v) {
        for (auto& o : v)
            if (o->id() == id) o->mark_removed();
        v.erase(std::remove_if(v.begin(), v.end(), [id](const auto& o) { return o->id() == id; }),
                v.end());
    };
    // The id does not tell where the observer is kept, so every list is searched; an unknown id
    // changes nothing.
    for (auto& [_, v] : global_observers_) drop(v);
    for (auto& [_, v] : entity_observers_) drop(v);
}

}  // namespace engine
