// Queries: iterate the entities that have a set of components, in spawn order.
//
//   world.query<Entity, Position, const Velocity, With<Player>, Without<Frozen>>()
//
// Terms: Entity (the id), `const T` (yields Ref<T>), `T` (yields Mut<T>, which marks
// the component changed when written through), Maybe<T> / Maybe<const T> (like the
// plain term, but matches entities without T too and yields a null Mut/Ref). Filters
// (yield nothing): With<T>, Without<T>, Changed<T>, Added<T>; Changed and Added compare
// with the last run of the system or observer that asks (a just-added component counts
// as changed). A query with one yielding term yields that item; with several, a tuple:
//
//   for (auto [e, pos, vel] : query) pos->x += vel->x;
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <tuple>
#include <type_traits>
#include <vector>

#include "engine/ecs/world.hpp"

namespace engine {

// Turns a list of term types into a loop over the entities that match them. Each term selects a
// QueryTerm specialisation, which finds its storage once when the Query is built and then supplies
// a match test and a fetch. The Query constructor walks the smallest storage among the required
// terms, or a copied entity list when no term is required or that storage is out of spawn order.
// Iterators skip holes and entities that fail a term, and build the item only on dereference. A
// Query keeps begin_query and end_query paired on its world, across copies and moves too.
template <typename T>
struct With {};
template <typename T>
struct Without {};
template <typename T>
struct Changed {};
template <typename T>
struct Added {};
template <typename T>
struct Maybe {};

namespace detail {

// Default: a mutable component term.
template <typename T>
struct QueryTerm {
    static constexpr bool yields = true;
    using Item = Mut<T>;
    using State = Storage<T>*;
    static State init(World& w) { return w.find_storage<T>(); }
    // A null result tells the Query constructor that no entity can match, since no storage for T
    // was found.
    static StorageBase* required(State s) { return s; }
    static constexpr bool is_required = true;
    static bool matches(State s, uint32_t i, SystemTicks) { return s && s->contains(i); }
    // Valid only after matches() has passed: for an absent entity slot_of computes 0 - 1, which
    // wraps to a huge slot.
    static Item fetch(State s, Entity e, SystemTicks t) {
        const uint32_t slot = s->slot_of(e.index);
        return Item(&s->value_at(slot), &s->ticks_at(slot), t);
    }
};

// Needs no storage, so Query<Entity> alone walks the world's whole entity list. The nullptr_t
// state keeps the state tuple aligned with the term list.
template <>
struct QueryTerm<Entity> {
    static constexpr bool yields = true;
    using Item = Entity;
    using State = std::nullptr_t;
    static State init(World&) { return nullptr; }
    static StorageBase* required(State) { return nullptr; }
    static constexpr bool is_required = false;
    static bool matches(State, uint32_t, SystemTicks) { return true; }
    static Item fetch(State, Entity e, SystemTicks) { return e; }
};

// More specialised than the default term, so the const is stripped here and the lookup uses
// Storage<T>, the same storage a mutable term uses.
template <typename T>
struct QueryTerm<const T> {
    static constexpr bool yields = true;
    using Item = Ref<T>;
    using State = Storage<T>*;
    static State init(World& w) { return w.find_storage<T>(); }
    static StorageBase* required(State s) { return s; }
    static constexpr bool is_required = true;
    static bool matches(State s, uint32_t i, SystemTicks) { return s && s->contains(i); }
    static Item fetch(State s, Entity e, SystemTicks t) {
        const uint32_t slot = s->slot_of(e.index);
        return Item(&s->value_at(slot), &s->ticks_at(slot), t);
    }
};

template <typename T>
struct QueryTerm<Maybe<T>> {
    static constexpr bool yields = true;
    using Item = Mut<T>;
    using State = Storage<T>*;
    static State init(World& w) { return w.find_storage<T>(); }
    // Null even when the storage exists: an optional term must neither drive the walk nor make the
    // query empty.
    static StorageBase* required(State) { return nullptr; }
    static constexpr bool is_required = false;
    static bool matches(State, uint32_t, SystemTicks) { return true; }
    static Item fetch(State s, Entity e, SystemTicks t) {
        // Covers both a storage that was not found and an entity that has no slot in it.
        if (!s || !s->contains(e.index)) return Item();
        const uint32_t slot = s->slot_of(e.index);
        return Item(&s->value_at(slot), &s->ticks_at(slot), t);
    }
};

template <typename T>
struct QueryTerm<Maybe<const T>> {
    static constexpr bool yields = true;
    using Item = Ref<T>;
    using State = Storage<T>*;
    static State init(World& w) { return w.find_storage<T>(); }
    static StorageBase* required(State) { return nullptr; }
    static constexpr bool is_required = false;
    static bool matches(State, uint32_t, SystemTicks) { return true; }
    static Item fetch(State s, Entity e, SystemTicks t) {
        if (!s || !s->contains(e.index)) return Item();
        const uint32_t slot = s->slot_of(e.index);
        return Item(&s->value_at(slot), &s->ticks_at(slot), t);
    }
};

// Item has to exist although a filter yields nothing, because TermTuple names it in both cases
// before conditional_t picks one.
struct FilterTermBase {
    static constexpr bool yields = false;
    using Item = std::nullptr_t;
};

template <typename T>
struct QueryTerm<With<T>> : FilterTermBase {
    using State = StorageBase*;
    static State init(World& w) { return w.find_storage<T>(); }
    static StorageBase* required(State s) { return s; }
    static constexpr bool is_required = true;
    static bool matches(State s, uint32_t i, SystemTicks) { return s && s->contains(i); }
};

template <typename T>
struct QueryTerm<Without<T>> : FilterTermBase {
    using State = StorageBase*;
    static State init(World& w) { return w.find_storage<T>(); }
    static StorageBase* required(State) { return nullptr; }
    static constexpr bool is_required = false;
    // With no storage found, no entity has a T, so all of them pass.
    static bool matches(State s, uint32_t i, SystemTicks) { return !s || !s->contains(i); }
};

template <typename T>
struct QueryTerm<Changed<T>> : FilterTermBase {
    using State = StorageBase*;
    static State init(World& w) { return w.find_storage<T>(); }
    static StorageBase* required(State s) { return s; }
    static constexpr bool is_required = true;
    static bool matches(State s, uint32_t i, SystemTicks t) {
        // The contains() test must come before slot_of. The comparison is strict: with last_run 7,
        // a change at tick 8 matches and one at tick 7 does not. push_slot sets both ticks, so a
        // new component passes here as well.
        return s && s->contains(i) && s->ticks_at(s->slot_of(i)).changed > t.last_run;
    }
};

template <typename T>
struct QueryTerm<Added<T>> : FilterTermBase {
    using State = StorageBase*;
    static State init(World& w) { return w.find_storage<T>(); }
    static StorageBase* required(State s) { return s; }
    static constexpr bool is_required = true;
    static bool matches(State s, uint32_t i, SystemTicks t) {
        // Replacing a value through Storage::insert moves only the changed tick, so an overwritten
        // component does not count as added again.
        return s && s->contains(i) && s->ticks_at(s->slot_of(i)).added > t.last_run;
    }
};

template <typename Term>
using TermTuple = std::conditional_t<QueryTerm<Term>::yields,
                                     std::tuple<typename QueryTerm<Term>::Item>, std::tuple<>>;

// Concatenation makes filters vanish: Entity, T, With<U> gives tuple<Entity, Mut<T>>.
template <typename... Ts>
using QueryTuple = decltype(std::tuple_cat(std::declval<TermTuple<Ts>>()...));

template <typename Tuple>
struct QueryItemOf {
    using type = Tuple;
};
template <typename One>
struct QueryItemOf<std::tuple<One>> {
    using type = One;
};

}  // namespace detail

// Holds plain pointers to the world and its storages, so it must not outlive them. A storage
// missing at construction stays null for this query even if it is created later.
template <typename... Ts>
class Query {
public:
    using Item = typename detail::QueryItemOf<detail::QueryTuple<Ts...>>::type;

    Query(World& world, SystemTicks ticks)
        : world_(&world), ticks_(ticks), states_{detail::QueryTerm<Ts>::init(world)...} {
        bool any_required = false;
        bool missing = false;
        size_t best = SIZE_MAX;
        // Term is passed explicitly because different terms can share one state type, so it could
        // not be deduced from the argument.
        auto consider = [&]<typename Term>(typename detail::QueryTerm<Term>::State s) {
            if constexpr (detail::QueryTerm<Term>::is_required) {
                any_required = true;
                StorageBase* r = detail::QueryTerm<Term>::required(s);
                if (!r) {
                    missing = true;
                    return;
                }
                // Sizes 900, 40, 40 choose the second storage: fewer candidates to test, and the
                // first one wins a tie.
                if (r->size() < best) {
                    best = r->size();
                    driver_ = r;
                }
            }
        };
        std::apply([&](auto... s) { (consider.template operator()<Ts>(s), ...); }, states_);
        // Checked before driver_ is used, since one missing required storage rules out every
        // entity even if another term found a driver.
        if (missing) {
            driver_ = nullptr;
            empty_ = true;
        } else if (!any_required) {
            all_ = world.entities();
            use_all_ = true;
        } else if (driver_->is_unsorted()) {
            // Storage is compacted and sorted only between systems (compaction moves
            // values that the caller may hold); until then, walk a sorted copy.
            for (Entity e : driver_->dense())
                if (!e.is_placeholder()) all_.push_back(e);
            std::sort(all_.begin(), all_.end(), [&](Entity a, Entity b) {
                return world.spawn_seq(a) < world.spawn_seq(b);
            });
            use_all_ = true;
        }
        // Comes last, so that if the copying or sorting above throws, no begin_query is left
        // without its end_query; the destructor does not run for a half-built object.
        world_->begin_query();
    }
    ~Query() {
        if (world_) world_->end_query();
    }
    Query(Query&& o) noexcept
        : world_(o.world_),
          ticks_(o.ticks_),
          states_(o.states_),
          driver_(o.driver_),
          empty_(o.empty_),
          use_all_(o.use_all_),
          all_(std::move(o.all_)) {
        // The moved-from query must not call end_query, as the new object has taken over that one
        // call.
        o.world_ = nullptr;
    }
    // Copies are cheap handles onto the same storage (systems take queries by value).
    Query(const Query& o)
        : world_(o.world_),
          ticks_(o.ticks_),
          states_(o.states_),
          driver_(o.driver_),
          empty_(o.empty_),
          use_all_(o.use_all_),
          all_(o.all_) {
        // Each copy runs its own destructor, so each needs its own begin_query.
        if (world_) world_->begin_query();
    }
    Query& operator=(const Query&) = delete;
    Query& operator=(Query&&) = delete;

    // Points back at its Query, which must stay alive and in place while the iterator is used.
    class iterator {
    public:
        using value_type = Item;
        using difference_type = std::ptrdiff_t;
        iterator() = default;
        // Entities added while iterating are not visited (a loop that spawns what it
        // iterates would never end).
        iterator(const Query* q, size_t pos) : q_(q), pos_(pos), end_(q->extent()) { skip(); }
        Item operator*() const { return q_->fetch(q_->entity_at(pos_)); }
        // Must not be called on a finished iterator: SIZE_MAX + 1 wraps to 0 and the walk could
        // start over.
        iterator& operator++() {
            ++pos_;
            skip();
            return *this;
        }
        void operator++(int) { ++*this; }
        bool operator==(const iterator& o) const { return pos_ == o.pos_; }

    private:
        void skip() {
            while (pos_ < end_) {
                const Entity e = q_->entity_at(pos_);
                // Holes are rejected first; liveness comes before matches(), which looks only at
                // the entity's index.
                if (!e.is_placeholder() && q_->live(e) && q_->matches(e)) return;
                ++pos_;
            }
            // Every finished iterator lands on the same position as a default-built one, which is
            // what end() returns.
            pos_ = SIZE_MAX;
        }
        const Query* q_ = nullptr;
        size_t pos_ = SIZE_MAX;
        size_t end_ = 0;
    };

    [[nodiscard]] iterator begin() const { return iterator(this, 0); }
    [[nodiscard]] iterator end() const { return iterator(); }

    // The one matching item; fails with "No matching entities" or "Multiple matching
    // entities".
    [[nodiscard]] vg::Result<Item> single() const {
        // Looks no further than a second match, so it does not walk the rest of a large query.
        auto it = begin();
        if (it == end()) return vg::error("No matching entities");
        auto next = it;
        ++next;
        if (next != end()) return vg::error("Multiple matching entities");
        return *it;
    }
    [[nodiscard]] std::optional<Item> get(Entity e) const {
        if (!contains(e)) return std::nullopt;
        return fetch(e);
    }
    [[nodiscard]] bool contains(Entity e) const {
        // The world check is needed because the storages are asked by index alone, which says
        // nothing about whether this handle still exists.
        return !empty_ && world_->contains(e) && matches(e);
    }
    [[nodiscard]] bool is_empty() const { return begin() == end(); }
    // Walks and tests each candidate, because the driver's size also includes entities that fail
    // other terms.
    [[nodiscard]] size_t count() const {
        size_t n = 0;
        for (auto it = begin(); it != end(); ++it) ++n;
        return n;
    }

private:
    [[nodiscard]] size_t extent() const {
        if (empty_) return 0;
        // Uses the dense length, holes included, not size(): with 5 slots and 2 holes, size() is 3
        // and the last two slots would be missed.
        return use_all_ ? all_.size() : driver_->dense().size();
    }
    // Dense slots drop despawned entities themselves; a copied list must ask.
    [[nodiscard]] bool live(Entity e) const { return !use_all_ || world_->contains(e); }
    [[nodiscard]] Entity entity_at(size_t pos) const {
        return use_all_ ? all_[pos] : driver_->dense()[pos];
    }
    [[nodiscard]] bool matches(Entity e) const {
        return std::apply(
            [&](auto... s) { return (detail::QueryTerm<Ts>::matches(s, e.index, ticks_) && ...); },
            states_);
    }
    template <typename Term>
    static auto fetch_term(typename detail::QueryTerm<Term>::State s, Entity e, SystemTicks t) {
        if constexpr (detail::QueryTerm<Term>::yields) {
            return std::tuple<typename detail::QueryTerm<Term>::Item>(
                detail::QueryTerm<Term>::fetch(s, e, t));
        } else {
            return std::tuple<>();
        }
    }
    [[nodiscard]] Item fetch(Entity e) const {
        auto all = std::apply(
            [&](auto... s) { return std::tuple_cat(fetch_term<Ts>(s, e, ticks_)...); }, states_);
        // Mirrors QueryItemOf: a single yielded value is returned bare, so the result type agrees
        // with Item.
        if constexpr (std::tuple_size_v<decltype(all)> == 1) {
            return std::get<0>(std::move(all));
        } else {
            return all;
        }
    }

    World* world_;
    SystemTicks ticks_;
    std::tuple<typename detail::QueryTerm<Ts>::State...> states_;
    // Null when a required storage is missing or no term is required; extent() and entity_at()
    // then avoid it through empty_ or use_all_.
    StorageBase* driver_ = nullptr;
    bool empty_ = false;
    bool use_all_ = false;
    // Filled only when use_all_ is set. Being a snapshot, it can hold entities despawned since,
    // which live() filters out.
    std::vector<Entity> all_;
};

template <typename... Ts>
Query<Ts...> World::query() {
    // The ticks are captured here, so Changed and Added keep comparing with the same last_run for
    // the life of the query.
    return Query<Ts...>(*this, current_ticks());
}

template <typename... Ts>
auto World::single() {
    // The temporary query ends on return, while a Ref or Mut in the result still points into
    // storage, so use it before compaction can move the values.
    return query<Ts...>().single();
}

}  // namespace engine
