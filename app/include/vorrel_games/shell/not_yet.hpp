// The not-yet screen: shown on Game for a listed game that this program does not
// contain, with the shared frame and one sentence; the back button and Escape leave it.
#pragma once

#include <string_view>

#include "engine/app.hpp"
#include "engine/platform/button_input.hpp"
#include "engine/platform/keyboard.hpp"
#include "vorrel_games/shell/app_state.hpp"

namespace vorrel_games {

inline constexpr std::string_view NOT_YET_SENTENCE =
    "This game isn't in the app yet. It's coming in a later build.";

// On entering Game while the current game is not playable.
void build_not_yet_screen(engine::Commands commands, engine::Res<Fonts> fonts,
                          engine::Res<CurrentGame> current);

// Every frame on the not-yet screen: a new press of Escape returns to the picker.
void leave_not_yet_screen(engine::Res<engine::ButtonInput<engine::KeyCode>> keys,
                          engine::ResMut<engine::NextState<Screen>> next);

// Registers leave_not_yet_screen with its run conditions: Screen is Game and the
// current game is not playable.
void add_leave_not_yet_screen(engine::App& app);

}  // namespace vorrel_games
