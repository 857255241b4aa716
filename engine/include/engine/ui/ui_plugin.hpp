// The UI plugin: layout, visibility, transforms and scroll clamping in PostUpdate,
// picking and pointer events in Picking, mouse-wheel scrolling, and drawing the 2D
// scene and the UI through the SDL backend in Render.
#pragma once

#include "engine/ecs/commands.hpp"
#include "engine/ecs/entity.hpp"

namespace engine {

class App;
class World;

struct UiPlugin {
    // Logical px scrolled per wheel line.
    float wheel_line_px = 20.0f;
    void build(App& app);
};

// Scrolls the nearest scrolling ancestor of `target` as little as needed to show it.
void scroll_into_view(Commands& commands, Entity target);
// The same, at once (uses the last layout).
void scroll_into_view_now(World& world, Entity target);

}  // namespace engine
