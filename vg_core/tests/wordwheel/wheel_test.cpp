/*
 * Checks how a wheel path grows and shrinks, by typing and by dragging, and how many random draws
 * a shuffle uses. A path holds positions in the wheel, not letters, so repeated letters stay
 * distinct. Draws are counted through the generator's state, which moves on by
 * SPLITMIX64_INCREMENT with each one.
 */
#include "vg_core/wordwheel/wheel.hpp"

#include <gtest/gtest.h>

using namespace vg_core;
using namespace vg_core::wordwheel;

TEST(WordwheelWheel, typed_letters_take_repeated_positions_in_turn) {
    WheelPath path;
    EXPECT_TRUE(pick_typed_letter(path, "abca", 'a'));
    EXPECT_TRUE(pick_typed_letter(path, "abca", 'A'));
    // Both a's, at positions 0 and 3, are already picked, so a third is refused and the path stays
    // as it was.
    EXPECT_FALSE(pick_typed_letter(path, "abca", 'a'));
    EXPECT_FALSE(pick_typed_letter(path, "abca", 'z'));
    EXPECT_EQ(path, (WheelPath{0, 3}));
    EXPECT_TRUE(pick_typed_letter(path, "abca", 'C'));
    EXPECT_EQ(path_word(path, "abca"), "AAC");
    WheelPath none;
    EXPECT_FALSE(pick_typed_letter(none, "", 'a'));
    EXPECT_TRUE(none.empty());
}

TEST(WordwheelWheel, drag_steps_forward_and_back) {
    WheelPath path;
    EXPECT_TRUE(drag_path_step(path, 0));
    EXPECT_FALSE(drag_path_step(path, 0));  // only A picked
    EXPECT_TRUE(drag_path_step(path, 1));
    EXPECT_TRUE(drag_path_step(path, 2));
    EXPECT_FALSE(drag_path_step(path, 0));  // not the one before the last
    EXPECT_EQ(path, (WheelPath{0, 1, 2}));
    // Stepping onto the position before the last drops the last one: 0, 1, 2 becomes 0, 1.
    EXPECT_TRUE(drag_path_step(path, 1));
    EXPECT_EQ(path, (WheelPath{0, 1}));
    EXPECT_TRUE(drag_path_step(path, 0));
    EXPECT_EQ(path, (WheelPath{0}));
    EXPECT_EQ(path_word({}, "abc"), "");
}

TEST(WordwheelWheel, shuffle_stops_at_the_first_pass_that_changes_the_order) {
    for (uint64_t seed = 0; seed < 64; ++seed) {
        // With two letters a pass swaps exactly when its one draw is even.
        SplitMix64 copy{seed};
        int passes = 1;
        while (passes < 16 && next_u64(copy) % 2 != 0) ++passes;
        SplitMix64 rng{seed};
        std::string wheel = "ab";
        shuffle_wheel(wheel, rng);
        EXPECT_EQ(rng.state, seed + static_cast<uint64_t>(passes) * SPLITMIX64_INCREMENT);
        // At 16 the counting loop has ended without looking at the sixteenth draw, so either order
        // is possible.
        if (passes < 16) {
            EXPECT_EQ(wheel, "ba") << seed;
        }
    }
}

TEST(WordwheelWheel, shuffle_keeps_the_letters_and_bounds_its_passes) {
    SplitMix64 rng{7};
    std::string wheel = "dnugiel";
    shuffle_wheel(wheel, rng);
    EXPECT_NE(wheel, "dnugiel");
    EXPECT_TRUE(std::is_permutation(wheel.begin(), wheel.end(), std::string("dnugiel").begin()));
    EXPECT_EQ(rng.state, 7 + 6 * SPLITMIX64_INCREMENT);  // this seed changes it in one pass

    SplitMix64 same{1};
    std::string equal = "aaaa";
    shuffle_wheel(equal, same);
    EXPECT_EQ(equal, "aaaa");
    // Equal letters never show a change, so all 16 passes run, with three draws each for four
    // letters.
    EXPECT_EQ(same.state, 1 + 16 * 3 * SPLITMIX64_INCREMENT);

    SplitMix64 untouched{5};
    std::string one = "a";
    shuffle_wheel(one, untouched);
    EXPECT_EQ(untouched.state, 5u);
}
