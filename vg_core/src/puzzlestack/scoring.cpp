#include "vg_core/puzzlestack/scoring.hpp"

#include <algorithm>
#include <array>

#include "vg_base/panic.hpp"
#include "vg_base/saturating.hpp"

namespace vg_core::puzzlestack {
namespace {

constexpr std::array<uint32_t, 10> FIRST_TEN_LEVELS = {43, 38, 33, 28, 23, 18, 13, 8, 6, 5};
constexpr std::array<uint64_t, 5> ROW_POINTS = {0, 100, 300, 500, 800};

}  // namespace

uint32_t frames_per_row(uint32_t level) {
    if (level <= 1) return FIRST_TEN_LEVELS[0];
    if (level <= 10) return FIRST_TEN_LEVELS[level - 1];
    if (level <= 12) return 5;
    if (level <= 15) return 4;
    if (level <= 18) return 3;
    if (level <= 28) return 2;
    return 1;
}

double row_time_ms(uint32_t level, bool soft) {
    const double ms = static_cast<double>(frames_per_row(level)) * 1000.0 / FRAMES_PER_SECOND;
    return soft ? std::min(ms, SOFT_DROP_ROW_MS) : ms;
}

uint32_t level_for_lines(uint32_t lines) {
    return lines / 10 + 1;
}

ClearPoints clear_points(uint32_t rows, uint32_t level, bool b2b_before, int32_t combo,
                         bool empty_well) {
    VG_ASSERT(rows >= 1, "clear of no rows");
    // A piece fills at most four rows, but a restored well may already hold full rows:
    // more than four rows score as four.
    const bool four_rows = rows >= 4;
    // In 64 bits with saturation: a restored level or combo may be any 32-bit value.
    uint64_t table_part = ROW_POINTS[std::min<uint32_t>(rows, 4)] * level;
    if (four_rows && b2b_before) table_part = table_part * 3 / 2;
    uint64_t points = table_part;
    if (combo > 0) {
        const uint64_t bonus = vg::saturating_mul(
            vg::saturating_mul(static_cast<uint64_t>(combo), uint64_t{level}), uint64_t{50});
        points = vg::saturating_add(points, bonus);
    }
    if (empty_well) points = vg::saturating_add(points, uint64_t{level} * 2000);
    return ClearPoints{vg::saturating_cast<uint32_t>(points), four_rows};
}

}  // namespace vg_core::puzzlestack
