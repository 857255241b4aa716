// ButtonInput<T>: which buttons are held, and which were pressed or released this frame.
//
// A press and a release in one frame set both edges. Edges clear at the start of the
// next frame's input pump.
#pragma once

#include <algorithm>
#include <vector>

namespace engine {

template <typename T>
class ButtonInput {
public:
    void press(T b) {
        if (!pressed(b)) {
            pressed_.push_back(b);
            add(just_pressed_, b);
        }
    }
    void release(T b) {
        auto it = std::find(pressed_.begin(), pressed_.end(), b);
        if (it == pressed_.end()) return;
        pressed_.erase(it);
        add(just_released_, b);
    }
    void release_all() {
        const auto held = pressed_;
        for (T b : held) release(b);
    }
    // Drops this frame's edges (called by the input pump).
    void clear() {
        just_pressed_.clear();
        just_released_.clear();
    }
    [[nodiscard]] bool pressed(T b) const { return has(pressed_, b); }
    [[nodiscard]] bool just_pressed(T b) const { return has(just_pressed_, b); }
    [[nodiscard]] bool just_released(T b) const { return has(just_released_, b); }
    [[nodiscard]] bool any_pressed(std::initializer_list<T> bs) const {
        return std::any_of(bs.begin(), bs.end(), [&](T b) { return pressed(b); });
    }
    [[nodiscard]] bool any_just_pressed(std::initializer_list<T> bs) const {
        return std::any_of(bs.begin(), bs.end(), [&](T b) { return just_pressed(b); });
    }
    // In the order they happened.
    [[nodiscard]] const std::vector<T>& get_pressed() const { return pressed_; }
    [[nodiscard]] const std::vector<T>& get_just_pressed() const { return just_pressed_; }
    [[nodiscard]] const std::vector<T>& get_just_released() const { return just_released_; }

private:
    static bool has(const std::vector<T>& v, T b) {
        return std::find(v.begin(), v.end(), b) != v.end();
    }
    static void add(std::vector<T>& v, T b) {
        if (!has(v, b)) v.push_back(b);
    }
    std::vector<T> pressed_;
    std::vector<T> just_pressed_;
    std::vector<T> just_released_;
};

}  // namespace engine
