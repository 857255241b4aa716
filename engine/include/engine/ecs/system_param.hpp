// System parameters: the typed arguments a system declares and the engine resolves
// before the call. A parameter that cannot be resolved (a missing resource, a failed
// Single) stops the system before it runs, with that error.
//
//   World&                 the whole world, for direct changes
//   Commands               deferred changes, applied right after the system
//   Res<T> / ResMut<T>     a resource (fails with "Resource does not exist")
//   MaybeRes<T> / MaybeResMut<T>   a resource that may be absent (test with if)
//   Query<Terms...>        see query.hpp
//   Single<Terms...>       the one matching item ("No matching entities" /
//                          "Multiple matching entities")
//   Local<T>               state kept by this system between runs
//   MessageReader<T>       unread messages of type T, with this system's own cursor
//   MessageWriter<T>       writes messages of type T
#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/ecs/commands.hpp"
#include "engine/ecs/message.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"

namespace engine {

inline constexpr const char* RESOURCE_MISSING = "Resource does not exist";

template <typename T>
class Res : public Ref<T> {
public:
    using Ref<T>::Ref;
    explicit Res(Ref<T> r) : Ref<T>(r) {}
};

template <typename T>
class ResMut : public Mut<T> {
public:
    using Mut<T>::Mut;
    explicit ResMut(Mut<T> m) : Mut<T>(m) {}
};

template <typename T>
class MaybeRes : public Ref<T> {
public:
    using Ref<T>::Ref;
    explicit MaybeRes(Ref<T> r) : Ref<T>(r) {}
};

template <typename T>
class MaybeResMut : public Mut<T> {
public:
    using Mut<T>::Mut;
    explicit MaybeResMut(Mut<T> m) : Mut<T>(m) {}
};

template <typename T>
class Local {
public:
    explicit Local(T* value) : value_(value) {}
    T* operator->() { return value_; }
    T& operator*() { return *value_; }
    [[nodiscard]] T& get() { return *value_; }

private:
    T* value_;
};

template <typename... Ts>
class Single {
public:
    using Item = typename Query<Ts...>::Item;
    explicit Single(Item item) : item_(std::move(item)) {}
    Item& operator*() { return item_; }
    Item* operator->() { return &item_; }
    [[nodiscard]] Item& get() { return item_; }

private:
    Item item_;
};

template <typename T>
class MessageReader {
public:
    MessageReader(MessageCursor<T>& cursor, const Messages<T>& messages)
        : cursor_(&cursor), messages_(&messages) {}
    // Every unread message, oldest first; marks them read.
    [[nodiscard]] std::vector<const T*> read() { return cursor_->read(*messages_); }
    // The next unread message or null; stopping part-way leaves the rest for next time.
    [[nodiscard]] const T* next() { return cursor_->next(*messages_); }
    [[nodiscard]] size_t len() const { return cursor_->unread(*messages_); }
    [[nodiscard]] bool is_empty() const { return len() == 0; }
    void clear() { cursor_->clear(*messages_); }

private:
    MessageCursor<T>* cursor_;
    const Messages<T>* messages_;
};

template <typename T>
class MessageWriter {
public:
    explicit MessageWriter(Messages<T>& messages) : messages_(&messages) {}
    void write(T message) { messages_->write(std::move(message)); }

private:
    Messages<T>* messages_;
};

// What a parameter is resolved against.
struct SystemContext {
    World& world;
    SystemTicks ticks;
    CommandQueue& commands;
};

// SystemParam<P>: State (kept per system), Stored (the resolved value) and
// fetch(State&, SystemContext&) -> vg::Result<Stored>; get(Stored&) gives the argument.
template <typename P>
struct SystemParam {
    static_assert(sizeof(P) == 0, "not a system parameter type");
};

struct NoParamState {};

template <>
struct SystemParam<World&> {
    using State = NoParamState;
    using Stored = World*;
    static State init() { return {}; }
    static vg::Result<Stored> fetch(State&, SystemContext& c) { return &c.world; }
    static World& get(Stored& s) { return *s; }
};

template <>
struct SystemParam<Commands> {
    using State = NoParamState;
    using Stored = Commands;
    static State init() { return {}; }
    static vg::Result<Stored> fetch(State&, SystemContext& c) {
        return Commands(c.world, c.commands);
    }
    static Commands& get(Stored& s) { return s; }
};

template <typename T>
struct SystemParam<Res<T>> {
    using State = NoParamState;
    using Stored = Res<T>;
    static State init() { return {}; }
    static vg::Result<Stored> fetch(State&, SystemContext& c) {
        Ref<T> r = c.world.get_resource_ref<T>();
        if (!r) return vg::error(RESOURCE_MISSING);
        return Res<T>(r);
    }
    static Stored& get(Stored& s) { return s; }
};

template <typename T>
struct SystemParam<ResMut<T>> {
    using State = NoParamState;
    using Stored = ResMut<T>;
    static State init() { return {}; }
    static vg::Result<Stored> fetch(State&, SystemContext& c) {
        Mut<T> m = c.world.get_resource_mut<T>();
        if (!m) return vg::error(RESOURCE_MISSING);
        return ResMut<T>(m);
    }
    static Stored& get(Stored& s) { return s; }
};

template <typename T>
struct SystemParam<MaybeRes<T>> {
    using State = NoParamState;
    using Stored = MaybeRes<T>;
    static State init() { return {}; }
    static vg::Result<Stored> fetch(State&, SystemContext& c) {
        return MaybeRes<T>(c.world.get_resource_ref<T>());
    }
    static Stored& get(Stored& s) { return s; }
};

template <typename T>
struct SystemParam<MaybeResMut<T>> {
    using State = NoParamState;
    using Stored = MaybeResMut<T>;
    static State init() { return {}; }
    static vg::Result<Stored> fetch(State&, SystemContext& c) {
        return MaybeResMut<T>(c.world.get_resource_mut<T>());
    }
    static Stored& get(Stored& s) { return s; }
};

template <typename... Ts>
struct SystemParam<Query<Ts...>> {
    using State = NoParamState;
    using Stored = Query<Ts...>;
    static State init() { return {}; }
    static vg::Result<Stored> fetch(State&, SystemContext& c) {
        return Query<Ts...>(c.world, c.ticks);
    }
    static Stored& get(Stored& s) { return s; }
};

template <typename... Ts>
struct SystemParam<Single<Ts...>> {
    using State = NoParamState;
    using Stored = Single<Ts...>;
    static State init() { return {}; }
    static vg::Result<Stored> fetch(State&, SystemContext& c) {
        Query<Ts...> q(c.world, c.ticks);
        auto one = q.single();
        if (!one) return vg::error(one.error());
        return Single<Ts...>(std::move(one).value());
    }
    static Stored& get(Stored& s) { return s; }
};

template <typename T>
struct SystemParam<Local<T>> {
    using State = T;
    using Stored = Local<T>;
    static State init() { return T{}; }
    static vg::Result<Stored> fetch(State& s, SystemContext&) { return Local<T>(&s); }
    static Stored& get(Stored& s) { return s; }
};

template <typename T>
struct SystemParam<MessageReader<T>> {
    using State = MessageCursor<T>;
    using Stored = MessageReader<T>;
    static State init() { return {}; }
    static vg::Result<Stored> fetch(State& s, SystemContext& c) {
        const auto* m = c.world.get_resource<Messages<T>>();
        if (!m) return vg::error(RESOURCE_MISSING);
        return MessageReader<T>(s, *m);
    }
    static Stored& get(Stored& s) { return s; }
};

template <typename T>
struct SystemParam<MessageWriter<T>> {
    using State = NoParamState;
    using Stored = MessageWriter<T>;
    static State init() { return {}; }
    static vg::Result<Stored> fetch(State&, SystemContext& c) {
        auto* m = c.world.get_resource_ptr<Messages<T>>();
        if (!m) return vg::error(RESOURCE_MISSING);
        return MessageWriter<T>(*m);
    }
    static Stored& get(Stored& s) { return s; }
};

// The parameter key of a declared argument type: World& stays, others decay.
template <typename A>
using param_key_t = std::conditional_t<std::is_same_v<std::remove_cvref_t<A>, World>, World&,
                                       std::remove_cvref_t<A>>;

}  // namespace engine
