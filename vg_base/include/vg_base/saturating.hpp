// Saturating arithmetic and casts, for counters and values read from files.
#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <utility>

namespace vg {

template <std::integral To, std::integral From>
[[nodiscard]] constexpr To saturating_cast(From v) {
    using L = std::numeric_limits<To>;
    if (std::cmp_less(v, L::min())) return L::min();
    if (std::cmp_greater(v, L::max())) return L::max();
    return static_cast<To>(v);
}

// A double to an integer type: NaN gives 0, out-of-range values clamp, the rest
// truncate toward zero.
template <std::integral To>
[[nodiscard]] constexpr To saturating_cast_f64(double v) {
    using L = std::numeric_limits<To>;
    if (std::isnan(v)) return 0;
    if (v <= static_cast<double>(L::min())) return L::min();
    if (v >= static_cast<double>(L::max())) return L::max();
    return static_cast<To>(v);
}

template <std::unsigned_integral T>
[[nodiscard]] constexpr T saturating_add(T a, T b) {
    T r = static_cast<T>(a + b);
    return r < a ? std::numeric_limits<T>::max() : r;
}

template <std::unsigned_integral T>
[[nodiscard]] constexpr T saturating_sub(T a, T b) {
    return a > b ? static_cast<T>(a - b) : T{0};
}

template <std::unsigned_integral T>
[[nodiscard]] constexpr T saturating_mul(T a, T b) {
    if (a != 0 && b > std::numeric_limits<T>::max() / a) return std::numeric_limits<T>::max();
    return static_cast<T>(a * b);
}

}  // namespace vg
