/*
 * Checks equality of two games' saved records by changing one member at a time. Each comparison
 * starts from a fresh copy, so a failure points at the member just changed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "vg_core/blockdrop/saved.hpp"
#include "vg_core/puzzlestack/saved.hpp"

namespace {

using namespace vg_core;

TEST(SavedRecords, blockdrop_equality_is_field_wise) {
    blockdrop::Saved a;
    a.tray = {blockdrop::SavedPiece{"dot", 3}, std::nullopt, blockdrop::SavedPiece{"two-h", 1}};
    blockdrop::Saved b = a;
    EXPECT_EQ(a, b);
    b.grid[6][7] = 1;
    EXPECT_NE(a, b);
    b = a;
    b.tray[0]->color = 4;
    EXPECT_NE(a, b);
    b = a;
    b.draws = 1;
    EXPECT_NE(a, b);
}

TEST(SavedRecords, puzzlestack_nan_timer_equals_nothing) {
    puzzlestack::Saved a;
    a.board.assign(220, 0);
    a.active = puzzlestack::SavedPiece{3, 1, 3, -2};
    puzzlestack::Saved b = a;
    EXPECT_EQ(a, b);
    b.active->y = -1;
    EXPECT_NE(a, b);
    // NaN is unequal even to itself, so a record holding it differs from its own exact copy.
    a.fall_ms = std::nan("");
    b = a;
    EXPECT_NE(a, b);
}

}  // namespace
