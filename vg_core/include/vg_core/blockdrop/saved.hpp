// The record of a Blockdrop game in progress, as the rules build and restore it and
// the games-in-progress store reads and writes it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vg_core::blockdrop {

// One tray piece: its shape's name in SHAPES and its colour (1 to 7).
struct SavedPiece {
    std::string shape;
    uint8_t color = 0;

    friend bool operator==(const SavedPiece&, const SavedPiece&) = default;
};

// A stuck flag is not kept: restoring works it out again from the tray and the board.
struct Saved {
    std::array<std::array<uint8_t, 8>, 7> grid{};  // row 0 first, each row column 0 first
    // Kept as read: restoring refuses anything but exactly three slots. An empty slot's
    // piece has been placed.
    std::vector<std::optional<SavedPiece>> tray;
    uint32_t score = 0;
    uint32_t combo = 0;
    uint32_t lines = 0;
    uint32_t placed = 0;
    uint32_t best_combo = 0;
    bool second_chance = false;
    bool plan = false;
    bool clear_plan = false;
    uint32_t plan_hits = 0;
    bool plan_broken = false;
    uint32_t perfects = 0;
    uint32_t seed = 0;
    uint32_t rng = 0;    // the generator's state
    uint64_t draws = 0;  // draws taken from the generator

    friend bool operator==(const Saved&, const Saved&) = default;
};

}  // namespace vg_core::blockdrop
