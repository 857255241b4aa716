// Small dense ids and readable names for C++ types, used to key component and
// resource storage.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine {

using TypeId = uint32_t;

namespace detail {
inline std::atomic<TypeId> next_type_id{0};

template <typename T>
struct TypeIdOf {
    static inline const TypeId value = next_type_id.fetch_add(1);
};

template <typename T>
constexpr std::string_view raw_type_name() {
    std::string_view p = __PRETTY_FUNCTION__;
    const auto start = p.find("T = ") + 4;
    const auto end = p.find_first_of(";]", start);
    return p.substr(start, end - start);
}
}  // namespace detail

// The id of a type, ignoring const and references. Ids are dense, from 0.
template <typename T>
[[nodiscard]] TypeId type_id() {
    return detail::TypeIdOf<std::remove_cvref_t<T>>::value;
}

// The type's name as the compiler spells it ("engine::Parent"), for error messages.
template <typename T>
[[nodiscard]] constexpr std::string_view type_name() {
    return detail::raw_type_name<std::remove_cvref_t<T>>();
}

}  // namespace engine
