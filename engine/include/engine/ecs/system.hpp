// Systems: named callables whose typed parameters are resolved before the call.
//
//   vg::Status move_ball(Query<Transform, const Velocity> q, Res<Time> time) { ... }
//
// A system returns void or vg::Status (an error with display text goes to the error
// handler); a run condition returns bool or vg::Result<bool>. Each run advances the
// world's change tick; change filters compare with the system's previous run, so on a
// first run everything counts as changed. The system's commands are applied right
// after it returns; a parameter that fails stops it before it runs and nothing is
// applied.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/ecs/fn_traits.hpp"
#include "engine/ecs/system_param.hpp"

namespace engine {

namespace detail {

// Drops the first N types of a tuple.
template <size_t N, typename Tuple>
struct DropFirst;
template <typename Tuple>
struct DropFirst<0, Tuple> {
    using type = Tuple;
};
template <size_t N, typename A, typename... Rest>
requires(N > 0) struct DropFirst<N, std::tuple<A, Rest...>> {
    using type = typename DropFirst<N - 1, std::tuple<Rest...>>::type;
};

template <typename Tuple>
struct ParamKeys;
template <typename... A>
struct ParamKeys<std::tuple<A...>> {
    using type = std::tuple<param_key_t<A>...>;
};

}  // namespace detail

// A runnable system with output Out and optional inputs (observers take their event).
template <typename Out, typename... In>
class SystemOf {
public:
    explicit SystemOf(std::string name) : name_(std::move(name)) {}
    virtual ~SystemOf() = default;
    SystemOf(const SystemOf&) = delete;
    SystemOf& operator=(const SystemOf&) = delete;

    virtual vg::Result<Out> run(World& world, In... input) = 0;
    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] Tick last_run() const { return last_run_; }

protected:
    std::string name_;
    Tick last_run_ = 0;
};

using System = SystemOf<void>;
using ConditionSystem = SystemOf<bool>;

template <typename F, typename Out, typename InTuple, typename ParamTuple>
class FnSystem;

template <typename F, typename Out, typename... In, typename... Params>
class FnSystem<F, Out, std::tuple<In...>, std::tuple<Params...>> final
    : public SystemOf<Out, In...> {
public:
    FnSystem(std::string name, F fn) : SystemOf<Out, In...>(std::move(name)), fn_(std::move(fn)) {}

    vg::Result<Out> run(World& world, In... input) override {
        const Tick this_run = world.increment_change_tick();
        const SystemTicks ticks{this->last_run_, this_run};
        CommandQueue queue;
        std::optional<vg::Result<Out>> out;
        {
            World::TicksScope scope(world, ticks);
            if (!states_) states_.emplace(SystemParam<Params>::init()...);
            SystemContext ctx{world, ticks, queue};
            std::tuple<std::optional<typename SystemParam<Params>::Stored>...> stored;
            std::string failure;
            const bool ok = fetch_all(ctx, stored, failure, std::index_sequence_for<Params...>{});
            if (!ok) return vg::error(std::move(failure));
            out.emplace(invoke(stored, std::index_sequence_for<Params...>{}, input...));
            this->last_run_ = this_run;
        }
        world.apply_commands(queue, this->name_);
        return std::move(*out);
    }

private:
    template <typename Stored, size_t... I>
    bool fetch_all(SystemContext& ctx, Stored& stored, std::string& failure,
                   std::index_sequence<I...>) {
        bool ok = true;
        // Stops at the first failing parameter (left to right).
        ((ok = ok && fetch_one<I>(ctx, stored, failure)), ...);
        return ok;
    }
    template <size_t I, typename Stored>
    bool fetch_one(SystemContext& ctx, Stored& stored, std::string& failure) {
        using P = std::tuple_element_t<I, std::tuple<Params...>>;
        auto r = SystemParam<P>::fetch(std::get<I>(*states_), ctx);
        if (!r) {
            failure = r.error();
            return false;
        }
        std::get<I>(stored).emplace(std::move(r).value());
        return true;
    }
    template <typename Stored, size_t... I>
    vg::Result<Out> invoke(Stored& stored, std::index_sequence<I...>, In... input) {
        using R = decltype(fn_(input..., SystemParam<Params>::get(*std::get<I>(stored))...));
        if constexpr (std::is_void_v<R>) {
            fn_(input..., SystemParam<Params>::get(*std::get<I>(stored))...);
            if constexpr (std::is_void_v<Out>) {
                return vg::success();
            } else {
                static_assert(sizeof(F) == 0, "a run condition must return bool");
            }
        } else {
            return fn_(input..., SystemParam<Params>::get(*std::get<I>(stored))...);
        }
    }

    F fn_;
    std::optional<std::tuple<typename SystemParam<Params>::State...>> states_;
};

// Builds a system object from a callable; the first sizeof...(In) arguments are inputs.
template <typename Out, typename... In, typename F>
[[nodiscard]] std::unique_ptr<SystemOf<Out, In...>> make_system_of(std::string name, F&& fn) {
    using Fn = std::decay_t<F>;
    using Args = typename detail::FnTraits<Fn>::Args;
    using Params =
        typename detail::ParamKeys<typename detail::DropFirst<sizeof...(In), Args>::type>::type;
    return std::make_unique<FnSystem<Fn, Out, std::tuple<In...>, Params>>(std::move(name),
                                                                          std::forward<F>(fn));
}

}  // namespace engine
