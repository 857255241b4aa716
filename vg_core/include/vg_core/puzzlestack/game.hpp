// The state of one Puzzle Stack game and the outcome of locking a piece.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "vg_core/puzzlestack/well.hpp"

namespace vg_core::puzzlestack {

struct PuzzleStackGame {
    Well board{};
    std::optional<Piece> active;  // the falling piece
    std::optional<uint8_t> hold;  // the held kind
    bool hold_used = false;       // hold was used for the current piece
    uint32_t seed = 0;            // of the bag sequence
    uint32_t next = 0;            // index of the next piece in the bag sequence
    uint32_t lines = 0;
    uint32_t score = 0;
    uint32_t level = 1;        // lines / 10 + 1 once a step has run
    uint32_t pieces = 0;       // pieces taken from the bag
    uint32_t lock_resets = 0;  // since the piece reached lowest_y
    int32_t combo = -1;        // -1 after a lock without rows, else clearing locks in a row - 1
    int32_t lowest_y = 0;      // the lowest row the active piece has reached
    bool b2b = false;          // the last clearing lock cleared four rows
    bool over = false;
    double fall_ms = 0.0;  // towards the next row of fall
    double lock_ms = 0.0;  // towards locking

    friend bool operator==(const PuzzleStackGame&, const PuzzleStackGame&) = default;
};

struct LockOutcome {
    std::vector<uint32_t> rows;  // full rows, ascending
    Well board_before{};         // with the piece written in, before the rows were removed
    uint32_t cleared = 0;
    int32_t combo = -1;
    uint32_t points = 0;  // what the clear added to the score
    bool empty_well = false;
    bool four_rows = false;
    bool level_up = false;

    friend bool operator==(const LockOutcome&, const LockOutcome&) = default;
};

}  // namespace vg_core::puzzlestack
