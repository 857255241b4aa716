// The points of one Sudoku solve, and the clock text the HUD and the panel share.
#pragma once

#include <cstdint>
#include <string>

#include "vg_core/store/sudoku_store.hpp"
#include "vg_core/sudoku/difficulty.hpp"

namespace vorrel_games::games::sudoku {

struct Points {
    uint32_t solve = 0;
    uint32_t speed = 0;
    uint32_t no_hints = 0;
    uint32_t hints_off = 0;
    uint32_t mistakes_off = 0;
    uint32_t total = 0;
    bool floored = false;  // the total was raised to base / 10

    bool operator==(const Points&) const = default;
};

struct LevelScoring {
    uint16_t base = 0;
    double par_secs = 0.0;
};

[[nodiscard]] LevelScoring level_scoring(vg_core::sudoku::Difficulty level);

[[nodiscard]] Points compute_points(vg_core::sudoku::Difficulty level, uint64_t whole_secs,
                                    uint32_t hints, uint32_t mistakes);

// "0:05", "59:59", then "1:00:00".
[[nodiscard]] std::string format_clock_text(uint64_t whole_secs);

// Points { solve: 1000, speed: 500, no_hints: 250, hints_off: 0, mistakes_off: 100,
// total: 1650, floored: false }
[[nodiscard]] std::string points_debug(const Points& points);
// Solve { before: LevelBest { points: None, secs: None }, new_points: true, new_time: true }
[[nodiscard]] std::string solve_debug(const vg_core::sudoku::Solve& solve);

}  // namespace vorrel_games::games::sudoku
