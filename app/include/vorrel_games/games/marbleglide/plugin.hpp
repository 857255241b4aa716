// The Marble Glide game screen: its stores, its state and its systems.
#pragma once

#include "engine/app.hpp"

namespace vorrel_games::games::marbleglide {

struct MarbleGlidePlugin {
    void build(engine::App& app);
};

}  // namespace vorrel_games::games::marbleglide
