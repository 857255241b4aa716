// The standard plugin set: time, input, the primary window with its renderer, frame
// pacing and the asset server. Its build inserts the window entity, AssetServer,
// EventLoopWaker, ClearColor, UpdateSettings, input and time resources, so later
// plugins find them.
#pragma once

#include <string>

#include "engine/platform/window.hpp"

namespace engine {

class App;

struct WindowPlugin {
    Window primary_window;
    // Run without showing anything (SDL's offscreen or dummy driver, software
    // renderer): tests and screenshot tools.
    bool headless = false;
    void build(App& app);
};

// Registers the input resources and messages (also used without a window).
struct InputPlugin {
    void build(App& app);
};

struct AssetPlugin {
    std::string folder = "assets";
    void build(App& app);
};

struct DefaultPlugins {
    Window primary_window;
    std::string asset_folder = "assets";
    bool headless = false;
    void build(App& app);
};

}  // namespace engine
