// A known Sudoku game for the screen's tests: a fixed answer with a few cells left open.
#pragma once

#include <initializer_list>
#include <string_view>

#include "vg_core/sudoku/game.hpp"
#include "vorrel_games/games/sudoku/play.hpp"

namespace sudoku_screen_test {

using namespace vorrel_games::games::sudoku;

inline constexpr std::string_view ANSWER =
    "534678912"
    "672195348"
    "198342567"
    "859761423"
    "426853791"
    "713924856"
    "961537284"
    "287419635"
    "345286179";

inline uint8_t answer_at(size_t cell) {
    return static_cast<uint8_t>(ANSWER[cell] - '0');
}

// The answer with `open` cells empty.
inline vg_core::sudoku::SudokuGame game_with_open(std::initializer_list<size_t> open,
                                                  Difficulty level = Difficulty::Easy) {
    vg_core::sudoku::SudokuPuzzle puzzle;
    puzzle.seed = 7;
    puzzle.level = level;
    for (size_t i = 0; i < 81; ++i) puzzle.solution[i] = answer_at(i);
    puzzle.givens = puzzle.solution;
    for (size_t c : open) puzzle.givens[c] = 0;
    return vg_core::sudoku::new_sudoku_game(puzzle);
}

// Playing a game with cells 0, 1, 40 and 80 open.
inline Play playing() {
    Play p;
    p.mode = SudokuMode::Playing;
    p.game = game_with_open({0, 1, 40, 80});
    return p;
}

inline PuzzleSources fixed_sources() {
    return PuzzleSources{[] { return uint64_t{42}; }, [] { return 0.0; }};
}

}  // namespace sudoku_screen_test
