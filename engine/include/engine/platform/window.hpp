// The primary window: an entity with Window and PrimaryWindow, and the window messages.
//
// Sizes: logical = physical / scale factor. Layout works in logical pixels, drawing in
// physical pixels. scale_factor_override, when set, replaces the platform's factor.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/ecs/entity.hpp"
#include "engine/math.hpp"

namespace engine {

struct WindowResolution {
    uint32_t physical_width = 1280;
    uint32_t physical_height = 720;
    double base_scale_factor = 1.0;  // what the platform reports
    std::optional<double> scale_factor_override;

    [[nodiscard]] double scale_factor() const {
        return scale_factor_override.value_or(base_scale_factor);
    }
    [[nodiscard]] float width() const {
        return static_cast<float>(physical_width / scale_factor());
    }
    [[nodiscard]] float height() const {
        return static_cast<float>(physical_height / scale_factor());
    }
    friend bool operator==(const WindowResolution&, const WindowResolution&) = default;
};

struct Window {
    std::string title = "App";
    // The logical size asked for at creation; resolution holds the live size.
    float requested_width = 1280.0f;
    float requested_height = 720.0f;
    WindowResolution resolution;
    float min_width = 0.0f;  // logical; 0: no minimum
    float min_height = 0.0f;
    bool centered = true;
    bool resizable = true;
    bool focused = false;
    bool occluded = false;
    std::optional<Vec2> cursor_position;  // physical pixels; absent outside the window

    [[nodiscard]] float width() const { return resolution.width(); }
    [[nodiscard]] float height() const { return resolution.height(); }
    [[nodiscard]] double scale_factor() const { return resolution.scale_factor(); }
    // The cursor in logical pixels.
    [[nodiscard]] std::optional<Vec2> logical_cursor_position() const {
        if (!cursor_position) return std::nullopt;
        const auto s = static_cast<float>(scale_factor());
        return Vec2{cursor_position->x / s, cursor_position->y / s};
    }
};

struct PrimaryWindow {};

struct WindowResized {
    Entity window;
    float width = 0.0f;  // logical
    float height = 0.0f;
};

struct WindowFocused {
    Entity window;
    bool focused = false;
};

// Minimised or hidden (true), shown again (false).
struct WindowOccluded {
    Entity window;
    bool occluded = false;
};

enum class AppLifecycle : uint8_t { Idle, Running, WillSuspend, Suspended, WillResume };

}  // namespace engine
