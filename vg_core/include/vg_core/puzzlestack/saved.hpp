// The record of a Puzzle Stack game in progress, as the rules build and restore it and
// the games-in-progress store reads and writes it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace vg_core::puzzlestack {

// The falling piece. Kinds are stored one higher than the rules count them (1 to 7).
struct SavedPiece {
    uint8_t kind = 0;
    uint8_t rot = 0;
    int32_t x = 0;
    int32_t y = 0;  // negative above the well

    friend bool operator==(const SavedPiece&, const SavedPiece&) = default;
};

// The whole game but its over flag: a finished game is never kept. Field-wise
// equality compares the doubles by value, so a NaN timer equals nothing.
struct Saved {
    uint32_t seed = 0;
    std::vector<uint8_t> board;  // row by row from the top, 10 cells a row; 220 when valid
    std::optional<SavedPiece> active;
    std::optional<uint8_t> hold;  // held kind + 1
    bool hold_used = false;
    uint32_t next = 0;
    uint32_t lines = 0;
    uint32_t score = 0;
    int32_t combo = -1;
    bool b2b = false;
    uint32_t level = 1;
    uint32_t pieces = 0;
    double fall_ms = 0.0;
    double lock_ms = 0.0;
    uint32_t lock_resets = 0;
    int32_t lowest_y = 0;

    friend bool operator==(const Saved&, const Saved&) = default;
};

}  // namespace vg_core::puzzlestack
