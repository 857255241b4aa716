// The Sudoku keys: which intents one frame's keyboard state appends.
#pragma once

#include <vector>

#include "engine/app.hpp"
#include "engine/platform/button_input.hpp"
#include "engine/platform/keyboard.hpp"
#include "vorrel_games/games/sudoku/play.hpp"

namespace vorrel_games::games::sudoku {

// Escape acts in every mode (KeepPlaying over a puzzle, else Back) and hides every other
// key that frame; the rest act only in Playing. Super leaves only Z (undo).
[[nodiscard]] std::vector<SudokuIntent> key_intents(
    SudokuMode mode, const engine::ButtonInput<engine::KeyCode>& keys);

// Every frame, before the intents are applied: appends what the keys ask for.
void sudoku_keyboard_input(engine::Res<engine::ButtonInput<engine::KeyCode>> keys,
                           engine::Res<Play> play, engine::ResMut<Intents> intents);

}  // namespace vorrel_games::games::sudoku
