// The Wordwheel game's plugin: marks the game playable, opens its two files and
// registers the screen's systems.
#pragma once

#include "engine/app.hpp"

namespace vorrel_games::games::wordwheel {

struct WordwheelPlugin {
    void build(engine::App& app);
};

}  // namespace vorrel_games::games::wordwheel
