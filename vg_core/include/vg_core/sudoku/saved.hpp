// The record of a Sudoku puzzle in progress, as the games-in-progress store keeps it.
//
// The rules build it from a game (sudoku_saved_record) and check it when turning it back
// into one (restore_sudoku); the store only converts it to and from JSON. Fields are
// declared in the order of the record's positional form.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vg_core/sudoku/difficulty.hpp"

namespace vg_core::sudoku {

// One cell as it was just before a move changed it.
struct SavedBefore {
    uint64_t cell = 0;
    uint8_t value = 0;   // the digit, 0 for empty
    uint16_t notes = 0;  // bit d set for note d
    bool hinted = false;

    bool operator==(const SavedBefore&) const = default;
};

// One undoable move: the cell it was aimed at and the cells it changed, aimed cell first.
struct SavedStep {
    uint64_t cell = 0;
    std::vector<SavedBefore> before;

    bool operator==(const SavedStep&) const = default;
};

struct Saved {
    std::string level;  // lower-case level name
    uint64_t seed = 0;
    std::string givens;           // 81 digit characters, "0" for no given
    std::string solution;         // 81 digit characters
    std::string values;           // 81 digit characters, "0" for empty
    std::vector<uint16_t> notes;  // 81 note bit sets
    std::string hinted;           // 81 characters, "1" for a hinted cell
    uint32_t mistakes = 0;
    uint32_t hints = 0;
    std::vector<SavedStep> undo;  // oldest first
    double secs = 0.0;            // the puzzle clock, held by the caller

    // Field-wise; secs compares as a double (0.0 equals -0.0).
    bool operator==(const Saved&) const = default;
};

}  // namespace vg_core::sudoku
