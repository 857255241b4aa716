// Reading the fields of a games-in-progress record from a parsed value: the object form
// (keys matched exactly, others passed over) or the positional form (an array of every
// field in declaration order), with the integer, float, boolean and text rules every
// record shares. The first failure is kept as the refusal's reason.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vg_base/result.hpp"
#include "vg_core/json/value.hpp"

namespace vg_core::record {

// An integer of type T: a JSON integer (no fraction, no exponent) within T's range.
template <typename T>
[[nodiscard]] std::optional<T> integer_of(const json::Value& v) {
    if constexpr (std::is_signed_v<T>) {
        const auto n = v.as_i64();
        if (!n || *n < std::numeric_limits<T>::min() || *n > std::numeric_limits<T>::max()) {
            return std::nullopt;
        }
        return static_cast<T>(*n);
    } else {
        const auto n = v.as_u64();
        if (!n || *n > std::numeric_limits<T>::max()) {
            return std::nullopt;
        }
        return static_cast<T>(*n);
    }
}

// Any JSON number, integers converted to the nearest double.
[[nodiscard]] inline std::optional<double> float_of(const json::Value& v) {
    return v.as_f64();
}

class Fields {
public:
    // `value` must be an object, or an array of exactly names.size() values.
    Fields(const json::Value& value, std::initializer_list<std::string_view> names);

    [[nodiscard]] bool ok() const { return error_.empty(); }
    [[nodiscard]] const std::string& error() const { return error_; }
    // The reason of the first failure, or of this one when none came before.
    void fail(std::string_view reason);

    // A required field: nullptr (and a failure) when absent or null.
    [[nodiscard]] const json::Value* required(std::size_t i);
    // An optional field: nullptr when absent or null.
    [[nodiscard]] const json::Value* optional(std::size_t i) const;

    template <typename T>
    [[nodiscard]] T integer(std::size_t i) {
        const json::Value* v = required(i);
        if (v == nullptr) {
            return T{};
        }
        std::optional<T> n = integer_of<T>(*v);
        if (!n) {
            fail_field(i, "is not an integer in range");
            return T{};
        }
        return *n;
    }
    template <typename T>
    [[nodiscard]] std::optional<T> optional_integer(std::size_t i) {
        const json::Value* v = optional(i);
        if (v == nullptr) {
            return std::nullopt;
        }
        std::optional<T> n = integer_of<T>(*v);
        if (!n) {
            fail_field(i, "is not an integer in range");
        }
        return n;
    }
    [[nodiscard]] double number(std::size_t i);
    [[nodiscard]] std::optional<double> optional_number(std::size_t i);
    [[nodiscard]] bool boolean(std::size_t i);
    [[nodiscard]] std::string text(std::size_t i);
    // A required array field; nullptr (and a failure) when it is not an array. With
    // `length`, the array must have exactly that many elements.
    [[nodiscard]] const json::Array* array(std::size_t i,
                                           std::optional<std::size_t> length = std::nullopt);
    // A list whose elements are all integers of type T.
    template <typename T>
    [[nodiscard]] std::vector<T> integers(std::size_t i,
                                          std::optional<std::size_t> length = std::nullopt) {
        std::vector<T> out;
        const json::Array* items = array(i, length);
        if (items == nullptr) {
            return out;
        }
        out.reserve(items->size());
        for (const json::Value& item : *items) {
            std::optional<T> n = integer_of<T>(item);
            if (!n) {
                fail_field(i, "holds a value that is not an integer in range");
                return out;
            }
            out.push_back(*n);
        }
        return out;
    }
    [[nodiscard]] std::vector<double> numbers(std::size_t i, std::size_t length);
    [[nodiscard]] std::vector<std::string> texts(std::size_t i);

    void fail_field(std::size_t i, std::string_view what);

private:
    std::vector<std::string_view> names_;
    std::vector<const json::Value*> values_;
    std::string error_;
};

// Gives the record, or the reason of the first failure.
template <typename T>
[[nodiscard]] vg::Result<T> finish(const Fields& fields, T record) {
    if (!fields.ok()) {
        return vg::error(fields.error());
    }
    return record;
}

// The ASCII lower-case form of a text.
[[nodiscard]] std::string ascii_lower(std::string_view text);

}  // namespace vg_core::record
