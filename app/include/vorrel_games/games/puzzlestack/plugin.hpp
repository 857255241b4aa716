// The Puzzle Stack game's plugin: marks it playable with steady frames, opens its
// games-in-progress file and registers its systems for game index 1.
#pragma once

#include "engine/app.hpp"

namespace vorrel_games::games::puzzlestack {

struct PuzzleStackPlugin {
    void build(engine::App& app);
};

}  // namespace vorrel_games::games::puzzlestack
