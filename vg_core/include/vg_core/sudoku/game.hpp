// One Sudoku puzzle being played, and every move a player can make on it.
//
// The screen passes only selected cells; any cell index above 80 is a broken invariant.
// Refused moves return false or none and change nothing; every accepted move pushes
// exactly one undo step.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "vg_core/sudoku/difficulty.hpp"
#include "vg_core/sudoku/puzzle.hpp"
#include "vg_core/sudoku/tables.hpp"

namespace vg_core::sudoku {

// One cell as it was just before a move changed it.
struct CellBefore {
    Cell cell = 0;
    uint8_t value = 0;
    uint16_t notes = 0;
    bool hinted = false;

    bool operator==(const CellBefore&) const = default;
};

// One undoable move: the cell it was aimed at, and the cells it changed in the order it
// touched them, the aimed cell first.
struct SudokuUndo {
    Cell cell = 0;
    std::vector<CellBefore> before;

    bool operator==(const SudokuUndo&) const = default;
};

struct SudokuGame {
    uint64_t seed = 0;
    Difficulty level = Difficulty::Easy;
    Grid givens{};                             // 0 where the cell started empty
    Grid solution{};                           // digits 1..9
    Grid values{};                             // what each cell shows now, 0 for empty
    std::array<uint16_t, CELL_COUNT> notes{};  // bit d for note d
    std::array<bool, CELL_COUNT> hinted{};     // the digit was put there by a hint
    uint32_t mistakes = 0;
    uint32_t hints = 0;
    std::vector<SudokuUndo> undo;  // oldest first

    bool operator==(const SudokuGame&) const = default;
};

[[nodiscard]] SudokuGame new_sudoku_game(const SudokuPuzzle& puzzle);

// True when digit d (1..9) stands, right, in all nine of its solution cells.
[[nodiscard]] bool digit_complete(const SudokuGame& game, uint8_t digit);

// Each returns whether the game changed.
bool place_digit(SudokuGame& game, Cell cell, uint8_t digit);
bool toggle_note(SudokuGame& game, Cell cell, uint8_t digit);
// Removes a wrong digit, or else the notes of an empty cell.
bool erase_cell(SudokuGame& game, Cell cell);

// Fills one cell with its solution digit and returns it; none when nothing is left to hint.
std::optional<Cell> give_hint(SudokuGame& game, std::optional<Cell> selected);

// Takes back the latest move and returns the cell it was aimed at.
std::optional<Cell> undo_move(SudokuGame& game);

}  // namespace vg_core::sudoku
