#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "vg_core/games.hpp"
#include "vg_core/random.hpp"

using namespace vg_core;

TEST(Mulberry32, seed_zero_first_draw_matches_reference) {
    Mulberry32 rng = Mulberry32::seeded(0);
    EXPECT_DOUBLE_EQ(next_unit(rng), 0.26642920868471265);
    EXPECT_EQ(rng.draws, 1u);
    EXPECT_EQ(rng.state, MULBERRY32_INCREMENT);
}

TEST(Mulberry32, draws_count_values_not_calls_and_do_not_change_the_stream) {
    Mulberry32 a = Mulberry32::seeded(12345);
    std::vector<int> items(37);
    std::iota(items.begin(), items.end(), 0);
    const auto shuffled = shuffle_copy(items, a);
    EXPECT_EQ(a.draws, 36u);
    EXPECT_EQ(items[0], 0);  // input untouched
    EXPECT_TRUE(std::is_permutation(shuffled.begin(), shuffled.end(), items.begin()));

    Mulberry32 b{a.state, 0};
    EXPECT_EQ(next_unit(a), next_unit(b));

    Mulberry32 c = Mulberry32::seeded(1);
    EXPECT_EQ(shuffle_copy(std::vector<int>{5}, c), std::vector<int>{5});
    EXPECT_EQ(c.draws, 0u);
}

TEST(Mulberry32, pick_below_never_reaches_n) {
    for (uint32_t seed = 0; seed < 2000; ++seed) {
        Mulberry32 rng = Mulberry32::seeded(seed);
        EXPECT_LT(pick_below(rng, 7), 7u);
        EXPECT_EQ(pick_below(rng, 1), 0u);
    }
}

TEST(SevenBag, is_a_permutation_and_repeatable) {
    for (uint32_t seed : {0u, 1u, 99u, 0xFFFFFFFFu}) {
        auto bag = seven_bag(seed);
        auto sorted = bag;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 6}));
        EXPECT_EQ(bag, seven_bag(seed));
    }
}

TEST(SplitMix64, state_zero_first_output_and_hash_agree) {
    SplitMix64 rng{0};
    const uint64_t first = next_u64(rng);
    EXPECT_EQ(first, 0xE220A8397B1DCDAFull);
    // hash_unit with offset 0 is the unit value of the index-th stepping output.
    SplitMix64 step{42};
    for (uint64_t i = 1; i <= 5; ++i) {
        const double expected = static_cast<double>(next_u64(step) >> 11) * 1.1102230246251565e-16;
        EXPECT_EQ(hash_unit(42, i, 0), expected);
    }
}

TEST(GameTable, rows_match_their_index_and_unknown_gives_the_last) {
    for (uint8_t i = 0; i < GAMES.size(); ++i) EXPECT_EQ(game_info(i).id, i);
    EXPECT_EQ(game_info(6).name, "Marble Glide");
    EXPECT_EQ(game_info(255).name, "Marble Glide");
    EXPECT_EQ(game_info(2).name, "Zavevorid");
}
