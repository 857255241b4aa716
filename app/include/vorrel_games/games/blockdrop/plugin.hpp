// The Blockdrop game plugin: marks game 0 playable, opens its games-in-progress store,
// creates the screen's state and registers its systems.
#pragma once

#include "engine/app.hpp"

namespace vorrel_games::games::blockdrop {

struct BlockdropPlugin {
    void build(engine::App& app);
};

}  // namespace vorrel_games::games::blockdrop
