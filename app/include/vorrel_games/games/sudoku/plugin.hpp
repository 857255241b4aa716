// The Sudoku game's plugin: marks the game playable, opens its two files and registers
// the screen's systems in the one order they run in.
#pragma once

#include <cstdint>

#include "engine/app.hpp"

namespace vorrel_games::games::sudoku {

inline constexpr uint8_t SUDOKU_GAME = 3;

struct SudokuPlugin {
    void build(engine::App& app);
};

}  // namespace vorrel_games::games::sudoku
