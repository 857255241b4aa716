/*
 * Pins the random generators, the shuffle and the seven-piece bag to fixed outputs, and the game
 * table to its index rule. A generator is a small struct handed to each draw by reference, so
 * draws within a test continue one stream and the expected values depend on the order of the
 * calls. Loops over several seeds add range, permutation and repeatability checks to the fixed
 * values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "vg_core/games.hpp"
#include "vg_core/random.hpp"

using namespace vg_core;

TEST(Mulberry32, seed_zero_first_draw_matches_reference) {
    Mulberry32 rng = Mulberry32::seeded(0);
    // Doubles are compared exactly, so a result that is off in its last bit fails.
    EXPECT_EQ(next_unit(rng), 0.26642920868471265);
    EXPECT_EQ(rng.draws, 1u);
    // The seed is the starting state and a draw adds the increment once: 0 plus one increment.
    EXPECT_EQ(rng.state, MULBERRY32_INCREMENT);
}

// Reference values worked out independently from the algorithm's description; any
// change to a draw, a choice or a shuffle changes what stored games deal next.
TEST(Mulberry32, stream_choices_and_shuffle_match_reference_vectors) {
    Mulberry32 rng = Mulberry32::seeded(12345);
    EXPECT_EQ(next_unit(rng), 0.9797282677609473);
    EXPECT_EQ(next_unit(rng), 0.3067522644996643);
    EXPECT_EQ(next_unit(rng), 0.484205421525985);
    EXPECT_EQ(rng.draws, 3u);

    Mulberry32 picks = Mulberry32::seeded(7);
    std::vector<uint32_t> got;
    for (int i = 0; i < 8; ++i) got.push_back(pick_below(picks, 7));
    EXPECT_EQ(got, (std::vector<uint32_t>{0, 0, 6, 4, 3, 2, 3, 1}));

    Mulberry32 shuffler = Mulberry32::seeded(42);
    std::vector<int> items(10);
    std::iota(items.begin(), items.end(), 0);
    EXPECT_EQ(shuffle_copy(items, shuffler), (std::vector<int>{0, 7, 3, 5, 2, 1, 8, 9, 4, 6}));
    // Ten items take nine draws: once nine places are settled, the last item has nowhere else to
    // go.
    EXPECT_EQ(shuffler.draws, 9u);
}

TEST(SevenBag, matches_reference_vectors) {
    EXPECT_EQ(seven_bag(0), (std::vector<uint8_t>{3, 2, 4, 5, 6, 0, 1}));
    EXPECT_EQ(seven_bag(1), (std::vector<uint8_t>{1, 5, 6, 3, 2, 0, 4}));
    EXPECT_EQ(seven_bag(0xFFFFFFFFu), (std::vector<uint8_t>{0, 5, 2, 4, 3, 1, 6}));
}

TEST(Mulberry32, draws_count_values_not_calls_and_do_not_change_the_stream) {
    Mulberry32 a = Mulberry32::seeded(12345);
    std::vector<int> items(37);
    std::iota(items.begin(), items.end(), 0);
    const auto shuffled = shuffle_copy(items, a);
    EXPECT_EQ(a.draws, 36u);
    EXPECT_EQ(items[0], 0);  // input untouched
    EXPECT_TRUE(std::is_permutation(shuffled.begin(), shuffled.end(), items.begin()));

    // b takes over a's state but counts from 0. Equal next values show that the count plays no
    // part in the output.
    Mulberry32 b{a.state, 0};
    EXPECT_EQ(next_unit(a), next_unit(b));

    Mulberry32 c = Mulberry32::seeded(1);
    // A single item has nothing to swap with, so no draw is spent.
    EXPECT_EQ(shuffle_copy(std::vector<int>{5}, c), std::vector<int>{5});
    EXPECT_EQ(c.draws, 0u);
}

TEST(Mulberry32, pick_below_never_reaches_n) {
    for (uint32_t seed = 0; seed < 2000; ++seed) {
        Mulberry32 rng = Mulberry32::seeded(seed);
        EXPECT_LT(pick_below(rng, 7), 7u);
        // With n = 1 the only value below n is 0.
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
    EXPECT_EQ(next_u64(rng), 0x6E789E6AA1B965F4ull);
    EXPECT_EQ(next_u64(rng), 0x06C45D188009454Full);
    // Adding to the all-ones state wraps modulo 2^64, which unsigned arithmetic defines.
    SplitMix64 wraps{0xFFFFFFFFFFFFFFFFull};
    EXPECT_EQ(next_u64(wraps), 0xE4D971771B652C20ull);
    EXPECT_EQ(hash_unit(7, 3, 0xD1B54A32D192ED03ull), 0.7367578137478198);
    // hash_unit with offset 0 is the unit value of the index-th stepping output.
    SplitMix64 step{42};
    for (uint64_t i = 1; i <= 5; ++i) {
        // The shift keeps the top 53 bits, as many as a double holds exactly, and the factor is
        // 2^-53, so the result lies in [0, 1).
        const double expected = static_cast<double>(next_u64(step) >> 11) * 1.1102230246251565e-16;
        EXPECT_EQ(hash_unit(42, i, 0), expected);
    }
}

TEST(GameTable, rows_match_their_index_and_unknown_gives_the_last) {
    // The index is a uint8_t, so this loop ends only while the table has at most 255 rows.
    for (uint8_t i = 0; i < GAMES.size(); ++i) EXPECT_EQ(game_info(i).id, i);
    EXPECT_EQ(game_info(6).name, "Marble Glide");
    EXPECT_EQ(game_info(255).name, "Marble Glide");
    EXPECT_EQ(game_info(2).name, "Zavevorid");
}
