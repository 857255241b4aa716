/*
 * Covers the bookkeeping of which levels are finished and which comes next, through finishing a
 * level, merging two records and counting. next_level_index records a finished level by its
 * zero-based index and moves current only if that was the current level, skipping finished ones
 * and wrapping at the level count.
 */
#include "vg_core/wordwheel/progress.hpp"

#include <gtest/gtest.h>

using namespace vg_core::wordwheel;

TEST(WordwheelProgress, finishing_the_current_level_skips_finished_ones) {
    WordwheelProgress p{5, {6, 7}};
    next_level_index(p, 5, 240);
    EXPECT_EQ(p.current, 8u);
    EXPECT_EQ(p.finished, (std::set<uint64_t>{5, 6, 7}));
}

TEST(WordwheelProgress, the_last_level_wraps_round) {
    WordwheelProgress p{239, {0, 1, 3}};
    next_level_index(p, 239, 240);
    // After 239 the search goes on at 0. Levels 0 and 1 are finished, so 2 is the first open one.
    EXPECT_EQ(p.current, 2u);

    WordwheelProgress all{239, {}};
    for (uint64_t i = 0; i < 239; ++i) all.finished.insert(i);
    next_level_index(all, 239, 240);
    EXPECT_EQ(all.current, 0u);
    EXPECT_EQ(all.finished.size(), 240u);

    WordwheelProgress every{4, {0, 1, 2, 3, 4, 5}};  // a replay of the current level
    next_level_index(every, 4, 6);
    // With nothing left open, current goes to the plain successor, 4 + 1 = 5.
    EXPECT_EQ(every.current, 5u);
}

TEST(WordwheelProgress, a_replayed_level_leaves_current_and_current_is_clamped) {
    WordwheelProgress p{10, {}};
    next_level_index(p, 3, 240);
    EXPECT_EQ(p.current, 10u);
    EXPECT_EQ(p.finished, (std::set<uint64_t>{3}));

    WordwheelProgress beyond{500, {}};
    next_level_index(beyond, 239, 240);  // clamped to 239, then finished
    EXPECT_EQ(beyond.current, 0u);

    WordwheelProgress no_levels{500, {}};
    next_level_index(no_levels, 2, 0);
    // With no levels there is nothing to clamp to, so current stays while the finished set still
    // grows.
    EXPECT_EQ(no_levels.current, 500u);
    EXPECT_EQ(no_levels.finished, (std::set<uint64_t>{2}));
}

TEST(WordwheelProgress, merge_prefers_the_current_level_still_to_play) {
    const struct {
        WordwheelProgress mine, theirs;
        uint64_t current;
    } cases[] = {
        {{4, {1}}, {9, {9}}, 4},                           // theirs is finished
        {{4, {4}}, {2, {}}, 2},                            // mine is finished
        {{4, {}}, {9, {}}, 9},                             // both to play: the larger
        {{9, {}}, {4, {}}, 9},   {{3, {3}}, {7, {7}}, 7},  // both finished: the larger
        {{3, {}}, {7, {3}}, 7},                            // mine becomes finished by the merge
    };
    // In the first case 9 is the larger but finished, so the open level 4 wins.
    for (const auto& c : cases) {
        WordwheelProgress merged = c.mine;
        merge_progress(merged, c.theirs);
        EXPECT_EQ(merged.current, c.current);
        std::set<uint64_t> both = c.mine.finished;
        both.insert(c.theirs.finished.begin(), c.theirs.finished.end());
        EXPECT_EQ(merged.finished, both);
    }
}

TEST(WordwheelProgress, finished_counts) {
    const WordwheelProgress p{0, {0, 5, 59, 60, 61, 239}};
    EXPECT_EQ(finished_count(p, 0), 0u);
    // The count takes levels below the limit, so 0, 5 and 59 count and 60 does not.
    EXPECT_EQ(finished_count(p, 60), 3u);
    EXPECT_EQ(finished_count(p, 240), 6u);
    // The end is exclusive: 60 and 61 fall within 60 to 169.
    EXPECT_EQ(finished_in_range(p, 60, 170), 2u);
    EXPECT_EQ(finished_in_range(p, 0, 1), 1u);
    EXPECT_EQ(finished_in_range(p, 5, 5), 0u);
    EXPECT_EQ(finished_in_range(p, 239, 1000), 1u);
}
