// Change ticks and the Ref/Mut access wrappers that read and mark them.
//
// The world's tick advances with every system run. Each component and resource keeps
// the tick it was added and last changed; a system sees as changed whatever was
// written after its own previous run. Mut marks a value changed when it is written
// through; bypass_change_detection() writes without marking.
#pragma once

#include <cstdint>
#include <utility>

namespace engine {

using Tick = uint64_t;

struct ComponentTicks {
    Tick added = 0;
    Tick changed = 0;
};

// The ticks a running system (or observer) reads and writes with.
struct SystemTicks {
    Tick last_run = 0;  // changes after this tick count as new
    Tick this_run = 0;  // the tick written into changed values
};

// Read access to a component or resource, with its change state.
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(const T* value, const ComponentTicks* ticks, SystemTicks sys)
        : value_(value), ticks_(ticks), sys_(sys) {}

    explicit operator bool() const { return value_ != nullptr; }
    const T* operator->() const { return value_; }
    const T& operator*() const { return *value_; }
    operator const T&() const { return *value_; }
    [[nodiscard]] const T& get() const { return *value_; }
    [[nodiscard]] bool is_changed() const { return ticks_->changed > sys_.last_run; }
    [[nodiscard]] bool is_added() const { return ticks_->added > sys_.last_run; }

private:
    const T* value_ = nullptr;
    const ComponentTicks* ticks_ = nullptr;
    SystemTicks sys_;
};

// Write access to a component or resource. Dereferencing it for writing marks the
// value changed; get() reads without marking.
template <typename T>
class Mut {
public:
    Mut() = default;
    Mut(T* value, ComponentTicks* ticks, SystemTicks sys)
        : value_(value), ticks_(ticks), sys_(sys) {}

    explicit operator bool() const { return value_ != nullptr; }
    T* operator->() {
        set_changed();
        return value_;
    }
    T& operator*() {
        set_changed();
        return *value_;
    }
    [[nodiscard]] const T& get() const { return *value_; }
    // Writes that must not count as a change (for example engine bookkeeping).
    [[nodiscard]] T& bypass_change_detection() { return *value_; }
    void set_changed() { ticks_->changed = sys_.this_run; }
    // Assigns and marks changed only when the new value differs; returns whether it did.
    template <typename U>
    bool set_if_neq(U&& v) {
        if (*value_ == v) return false;
        *value_ = std::forward<U>(v);
        set_changed();
        return true;
    }
    [[nodiscard]] bool is_changed() const { return ticks_->changed > sys_.last_run; }
    [[nodiscard]] bool is_added() const { return ticks_->added > sys_.last_run; }

private:
    T* value_ = nullptr;
    ComponentTicks* ticks_ = nullptr;
    SystemTicks sys_;
};

}  // namespace engine
