// Making Sudoku puzzles from a seed, and grading a grid by a fixed logic solver.
//
// The same seed and difficulty always give the same puzzle: every draw, cell and digit
// is taken in a fixed order. Candidates and unit sets are 16-bit bit sets.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "vg_core/random.hpp"
#include "vg_core/sudoku/difficulty.hpp"
#include "vg_core/sudoku/puzzle.hpp"
#include "vg_core/sudoku/tables.hpp"

namespace vg_core::sudoku {

// Bit d is set when digit d stands in the unit; rows, then columns, then boxes.
using UnitSets = std::array<uint16_t, UNIT_COUNT>;

enum class LogicResult : uint8_t {
    Singles = 0,   // solved with singles only
    Advanced = 1,  // solved, and at least one advanced pass was needed
    Stuck = 2,     // not solved (stuck, or the grid is invalid)
};

// The unit sets of a grid; none when a byte is above 9 or a digit repeats in a unit.
[[nodiscard]] std::optional<UnitSets> unit_sets_of(const Grid& grid);

// Fills `grid` (with its unit sets) to a full valid grid by randomised backtracking;
// the grid, the sets and the generator advance together.
bool fill_random(Grid& grid, UnitSets& sets, SplitMix64& rng);

// Adds the solutions of `grid` to `count`, stopping once it reaches two, and keeps the
// first one found in `first` if that is still empty. The grid and sets come back as
// they went in.
void count_solutions(Grid& grid, UnitSets& sets, uint32_t& count, std::optional<Grid>& first);

// Solves with singles and, when allowed, locked candidates and pairs and triples.
[[nodiscard]] LogicResult grade_logic(const Grid& grid, bool advanced);

// None when the grid is invalid or does not have exactly one solution.
[[nodiscard]] std::optional<Difficulty> grade_puzzle(const Grid& grid);

struct GeneratedPuzzle {
    SudokuPuzzle puzzle;
    uint32_t attempts = 0;  // full grids made before one graded as asked
};

// A puzzle with a unique answer whose grade is `level`; tries as often as it takes.
[[nodiscard]] SudokuPuzzle generate_puzzle(uint64_t seed, Difficulty level);
// The same puzzle, with the number of attempts it took.
[[nodiscard]] GeneratedPuzzle generate_puzzle_counted(uint64_t seed, Difficulty level);

}  // namespace vg_core::sudoku
