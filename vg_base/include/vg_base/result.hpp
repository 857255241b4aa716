// Result<T>: a value or an error text, for operations that can fail (g++ 12 has no
// std::expected).
#pragma once

#include <string>
#include <utility>
#include <variant>

#include "vg_base/panic.hpp"

namespace vg {

// Carries either a value or an error message out of an operation that can fail. Result<T> holds
// one of the two in a variant whose index tells them apart, and reading the side that is not there
// panics. Result<void> has no value to store, so it keeps a flag and a string instead.
struct Error {
    std::string message;
};

[[nodiscard]] inline Error error(std::string message) { return Error{std::move(message)}; }

template <typename T>
class [[nodiscard]] Result {
public:
    // Both constructors are implicit, so a function can return a plain T or vg::error(...). Index
    // 0 means value and 1 means error; ok() and the std::get calls rely on that order.
    Result(T value) : data_(std::in_place_index<0>, std::move(value)) {}
    Result(Error err) : data_(std::in_place_index<1>, std::move(err)) {}

    [[nodiscard]] bool ok() const { return data_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & {
        VG_ASSERT(ok(), "Result::value on an error");
        return std::get<0>(data_);
    }
    const T& value() const& {
        VG_ASSERT(ok(), "Result::value on an error");
        return std::get<0>(data_);
    }
    // Gives a reference into this Result, not a new object, so with a temporary it must be used or
    // moved from before the full expression ends.
    T&& value() && {
        VG_ASSERT(ok(), "Result::value on an error");
        return std::get<0>(std::move(data_));
    }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    [[nodiscard]] const std::string& error() const {
        VG_ASSERT(!ok(), "Result::error on a value");
        return std::get<1>(data_).message;
    }

private:
    std::variant<T, Error> data_;
};

// Result<void>: success or an error text.
template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    // The flag marks the failure, so an error with an empty message still counts as one.
    Result(Error err) : error_(std::move(err.message)), failed_(true) {}

    [[nodiscard]] bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    [[nodiscard]] const std::string& error() const { return error_; }

private:
    std::string error_;
    bool failed_ = false;
};

using Status = Result<void>;

[[nodiscard]] inline Status success() { return {}; }

}  // namespace vg
