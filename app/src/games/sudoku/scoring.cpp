/*
 * Computes the points for a solved puzzle and formats times, points and solve results as text. The
 * sums are done in signed 64-bit integers, so deductions can exceed the gains without wrapping,
 * and are narrowed to 32 bits only when stored.
 */
#include "vorrel_games/games/sudoku/scoring.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "vg_base/saturating.hpp"

namespace vorrel_games::games::sudoku {

namespace {

// Each row holds base points and par time in seconds, and its position must match
// difficulty_index.
constexpr std::array<LevelScoring, 4> SCORING = {{
    {1000, 900.0},
    {2000, 1500.0},
    {4000, 2400.0},
    {8000, 3600.0},
}};

constexpr int64_t U32_MAX = std::numeric_limits<uint32_t>::max();

uint32_t clamp_u32(int64_t v) {
    return static_cast<uint32_t>(std::clamp<int64_t>(v, 0, U32_MAX));
}

}  // namespace

LevelScoring level_scoring(vg_core::sudoku::Difficulty level) {
    return SCORING[vg_core::sudoku::difficulty_index(level)];
}

// For base 2000 and par 1500, a solve in 600 seconds with 1 hint and 2 mistakes earns 2000 + 1200
// speed, loses 200 + 200, and totals 2800.
Points compute_points(vg_core::sudoku::Difficulty level, uint64_t whole_secs, uint32_t hints,
                      uint32_t mistakes) {
    const LevelScoring s = level_scoring(level);
    const int64_t base = s.base;
    const double secs = static_cast<double>(whole_secs);
    // The bonus falls in a straight line from base at zero seconds to 0 at par, and stays 0 beyond
    // it.
    const double speed =
        std::round(static_cast<double>(base) * std::max(0.0, s.par_secs - secs) / s.par_secs);
    Points p;
    p.solve = static_cast<uint32_t>(base);
    p.speed = vg::saturating_cast_f64<uint32_t>(speed);
    p.no_hints = hints == 0 ? static_cast<uint32_t>(base / 4) : 0;
    // Products of a u32 count and a u16 step fit in 64 bits; stored saturated.
    const int64_t hints_off = static_cast<int64_t>(hints) * (base / 10);
    const int64_t mistakes_off = static_cast<int64_t>(mistakes) * (base / 20);
    p.hints_off = clamp_u32(hints_off);
    p.mistakes_off = clamp_u32(mistakes_off);
    const int64_t diff = std::max<int64_t>(
        0, static_cast<int64_t>(p.solve) + p.speed + p.no_hints - hints_off - mistakes_off);
    // A solve is worth at least a tenth of base. A result exactly at that floor is not marked as
    // floored.
    const int64_t floor = base / 10;
    p.total = clamp_u32(std::max(diff, floor));
    p.floored = diff < floor;
    return p;
}

// Hours appear only from 3600 seconds on: 65 gives "1:05", 3599 gives "59:59", 3600 gives
// "1:00:00".
std::string format_clock_text(uint64_t whole_secs) {
    if (whole_secs < 3600) {
        return fmt::format("{}:{:02}", whole_secs / 60, whole_secs % 60);
    }
    return fmt::format("{}:{:02}:{:02}", whole_secs / 3600, (whole_secs / 60) % 60,
                       whole_secs % 60);
}

std::string points_debug(const Points& p) {
    return fmt::format(
        "Points {{ solve: {}, speed: {}, no_hints: {}, hints_off: {}, mistakes_off: {}, "
        "total: {}, floored: {} }}",
        p.solve, p.speed, p.no_hints, p.hints_off, p.mistakes_off, p.total, p.floored);
}

std::string solve_debug(const vg_core::sudoku::Solve& s) {
    return fmt::format("Solve {{ before: {}, new_points: {}, new_time: {} }}",
                       vg_core::sudoku::level_best_debug(s.before), s.new_points, s.new_time);
}

}  // namespace vorrel_games::games::sudoku
