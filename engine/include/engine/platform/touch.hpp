// Touches: the active touches and this frame's starts, ends and cancels. Positions
// are in logical pixels. A touch that starts and ends in one frame is in both
// just_pressed and just_released. Focus loss cancels every touch.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/math.hpp"

namespace engine {

struct Touch {
    uint64_t id = 0;
    Vec2 start_position;
    Vec2 previous_position;
    Vec2 position;
};

class Touches {
public:
    void start(uint64_t id, Vec2 pos);
    void move(uint64_t id, Vec2 pos);
    void end(uint64_t id, Vec2 pos);
    void cancel(uint64_t id);
    void cancel_all();
    void clear_frame();

    [[nodiscard]] const std::vector<Touch>& active() const { return active_; }
    [[nodiscard]] const std::vector<Touch>& just_pressed() const { return just_pressed_; }
    [[nodiscard]] const std::vector<Touch>& just_released() const { return just_released_; }
    [[nodiscard]] const std::vector<Touch>& just_cancelled() const { return just_cancelled_; }
    [[nodiscard]] std::optional<Touch> get(uint64_t id) const;
    [[nodiscard]] bool any_just_pressed() const { return !just_pressed_.empty(); }
    [[nodiscard]] bool just_pressed(uint64_t id) const {
        return find(just_pressed_, id) != nullptr;
    }
    [[nodiscard]] bool just_released(uint64_t id) const {
        return find(just_released_, id) != nullptr;
    }

private:
    static const Touch* find(const std::vector<Touch>& v, uint64_t id);
    std::vector<Touch> active_;
    std::vector<Touch> just_pressed_;
    std::vector<Touch> just_released_;
    std::vector<Touch> just_cancelled_;
};

}  // namespace engine
