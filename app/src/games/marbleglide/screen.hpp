// The interface layer of the screen, built once per entry: the frame with the run,
// wallet and night rows, the panel host, the key line and the two overlays.
#pragma once

#include "engine/app.hpp"
#include "games/marbleglide/markers.hpp"
#include "vorrel_games/shell/app_state.hpp"

namespace vorrel_games::games::marbleglide {

inline constexpr const char* KEY_LINE =
    "Keys: hold Space to press down \xC2\xB7 P pause \xC2\xB7 Tab and Enter for buttons "
    "\xC2\xB7 Esc back";

void marbleglide_spawn_screen(engine::Commands commands, engine::Res<Fonts> fonts,
                              engine::Res<IconFont> icons);

}  // namespace vorrel_games::games::marbleglide
