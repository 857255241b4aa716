// The return and parameter types of a callable (lambdas, function pointers), which
// systems and observers are built from. Generic lambdas have none.
#pragma once

#include <tuple>
#include <type_traits>

namespace engine::detail {

template <typename F>
struct FnTraits : FnTraits<decltype(&std::remove_cvref_t<F>::operator())> {};
template <typename C, typename R, typename... A>
struct FnTraits<R (C::*)(A...) const> {
    using Ret = R;
    using Args = std::tuple<A...>;
};
template <typename C, typename R, typename... A>
struct FnTraits<R (C::*)(A...)> {
    using Ret = R;
    using Args = std::tuple<A...>;
};
template <typename R, typename... A>
struct FnTraits<R (*)(A...)> {
    using Ret = R;
    using Args = std::tuple<A...>;
};
template <typename R, typename... A>
struct FnTraits<R(A...)> {
    using Ret = R;
    using Args = std::tuple<A...>;
};

}  // namespace engine::detail
