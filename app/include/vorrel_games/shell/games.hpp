// The games registry: which games have a screen, and the run conditions that tie a
// game plugin's systems to the chosen game.
#pragma once

#include <cstdint>

#include "engine/app.hpp"
#include "vorrel_games/shell/app_state.hpp"

namespace vorrel_games {

// Adds the game plugins, in the registry's order: the one place a game screen is
// added. A listed game whose plugin did not mark it playable leads to the not-yet
// screen.
struct GamesPlugin {
    void build(engine::App& app);
};

// Records that `game` has a game screen; creates Playable when missing.
void mark_playable(engine::App& app, uint8_t game);
// Records that `game`'s screen needs steady frames; creates SteadyFrames when missing.
void mark_steady_frames(engine::App& app, uint8_t game);

// Holds while CurrentGame is `game`.
[[nodiscard]] engine::Condition current_game_is(uint8_t game);
// Holds while CurrentGame has no game screen (always, with an empty Playable).
[[nodiscard]] engine::Condition game_not_playable();
// Holds while the Screen state is Game.
[[nodiscard]] engine::Condition screen_is_game();

}  // namespace vorrel_games
