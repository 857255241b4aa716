/*
 * Pins the defaults of a new progress record: counters at zero, empty collections, and "glass" as
 * the chosen style.
 */
#include <gtest/gtest.h>

#include "vg_core/marbleglide/progress.hpp"

using namespace vg_core::marbleglide;

TEST(Progress, default_record_is_empty_with_glass_chosen) {
    const Progress p;
    EXPECT_EQ(p.coins, 0u);
    EXPECT_EQ(p.best, 0u);
    EXPECT_EQ(p.runs, 0u);
    EXPECT_TRUE(p.upgrades.empty());
    EXPECT_TRUE(p.styles.empty());
    EXPECT_EQ(p.style, "glass");
    EXPECT_TRUE(p.extra.empty());
}
