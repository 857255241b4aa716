/*
 * Generates puzzles for many seeds at each level and checks them against the brute-force solver of
 * the fixtures and against the grader. The later tests take the parts singly: the random fill and
 * the solution counter, which share a grid and its unit sets that have to stay in step, and then
 * the grader on full, empty, broken and borderline grids. Two tables of fixed boards pin the
 * generator's output and the techniques the grader needs.
 */
#include "vg_core/sudoku/generator.hpp"

#include <gtest/gtest.h>

#include <set>

#include "fixtures.hpp"
#include "vg_core/sudoku/candidates.hpp"

using namespace vg_core::sudoku;
using sudoku_test::BruteForce;
using sudoku_test::grid_from;
using sudoku_test::SOLUTION;
using vg_core::SplitMix64;

namespace {

// The loop below turns 0 to 299 into seeds 1, 7920 and so on up to 2367782.
constexpr uint64_t SEEDS_PER_LEVEL = 300;

size_t clue_count(const Grid& g) {
    return static_cast<size_t>(std::count_if(g.begin(), g.end(), [](uint8_t d) { return d != 0; }));
}

// What every puzzle of every level must satisfy, checked without the code under test
// where it can be.
void check_puzzle(const SudokuPuzzle& p, uint64_t seed, Difficulty level) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    EXPECT_EQ(p.seed, seed);
    EXPECT_EQ(p.level, level);
    for (Cell c = 0; c < 81; ++c) {
        // Cell 80 - c is c turned half way round the centre: cell 10 (row 1, column 1) pairs with
        // 70 (row 7, column 7), and 40 with itself. Only being filled has to match, not the digit.
        EXPECT_EQ(p.givens[c] == 0, p.givens[80 - c] == 0) << "asymmetric at " << c;
        if (p.givens[c] != 0) {
            EXPECT_EQ(p.givens[c], p.solution[c]) << c;
        }
    }
    BruteForce solver(p.givens);
    // A limit of 2 is enough to tell one solution from several without counting them all. The
    // assertion comes before first_solution is read, since with no solution that grid is still all
    // zeros.
    ASSERT_EQ(solver.count(2), 1);
    EXPECT_EQ(solver.first_solution(), p.solution);
    EXPECT_EQ(grade_puzzle(p.givens), level);
    // With false the advanced techniques are off, so Advanced here would mean that one of them ran
    // anyway.
    EXPECT_NE(grade_logic(p.givens, false), LogicResult::Advanced);
}

class GeneratedLevels : public testing::TestWithParam<Difficulty> {};

}  // namespace

TEST_P(GeneratedLevels, puzzles_are_unique_symmetric_and_graded_as_asked) {
    const Difficulty level = GetParam();
    std::set<size_t> easy_clues;
    for (uint64_t seed = 0; seed < SEEDS_PER_LEVEL; ++seed) {
        const SudokuPuzzle p = generate_puzzle(seed * 7919 + 1, level);
        check_puzzle(p, seed * 7919 + 1, level);
        const size_t clues = clue_count(p.givens);
        if (level == Difficulty::Easy) easy_clues.insert(clues);
        // Easy and Medium both fall to singles and differ only in clue count, split at 36. Hard
        // gets stuck on singles but is solved with the advanced techniques, and Expert stays stuck
        // even with them.
        switch (level) {
            case Difficulty::Easy:
                EXPECT_GE(clues, 36u);
                EXPECT_LE(clues, 40u);
                EXPECT_EQ(grade_logic(p.givens, false), LogicResult::Singles);
                break;
            case Difficulty::Medium:
                EXPECT_LT(clues, 36u);
                EXPECT_EQ(grade_logic(p.givens, false), LogicResult::Singles);
                break;
            case Difficulty::Hard:
                EXPECT_EQ(grade_logic(p.givens, false), LogicResult::Stuck);
                EXPECT_EQ(grade_logic(p.givens, true), LogicResult::Advanced);
                break;
            case Difficulty::Expert:
                EXPECT_EQ(grade_logic(p.givens, true), LogicResult::Stuck);
                break;
        }
        // This break leaves the seed loop, while those above leave only the switch. It is needed
        // because a failed ASSERT in check_puzzle returns from that helper alone, and the
        // remaining seeds would go on running.
        if (testing::Test::HasFailure()) break;
    }
    // Every clue count from 36 to 40 occurs, the lowest included.
    if (level == Difficulty::Easy) {
        EXPECT_EQ(easy_clues, (std::set<size_t>{36, 37, 38, 39, 40}));
    }
}

// The last argument names each instance after its level, so a failure report shows the level
// instead of an index.
INSTANTIATE_TEST_SUITE_P(Sudoku, GeneratedLevels,
                         testing::Values(Difficulty::Easy, Difficulty::Medium, Difficulty::Hard,
                                         Difficulty::Expert),
                         [](const auto& info) { return std::string(difficulty_name(info.param)); });

TEST(SudokuGenerator, same_seed_and_level_give_the_same_puzzle) {
    for (const Difficulty level : DIFFICULTIES) {
        EXPECT_EQ(generate_puzzle(42, level), generate_puzzle(42, level));
    }
    // Another level starts the generator elsewhere: another full grid.
    EXPECT_NE(generate_puzzle(42, Difficulty::Easy).solution,
              generate_puzzle(42, Difficulty::Medium).solution);
    EXPECT_NE(generate_puzzle(42, Difficulty::Hard).solution,
              generate_puzzle(43, Difficulty::Hard).solution);
}

TEST(SudokuGenerator, the_first_attempt_fills_from_the_seed_mixed_with_the_level) {
    // The solution of a first-attempt puzzle is the grid fill_random makes from
    // seed XOR ((level + 1) * 0xA24BAED4963EE407).
    size_t checked = 0;
    for (uint64_t seed = 0; seed < 40; ++seed) {
        for (const Difficulty level : DIFFICULTIES) {
            const GeneratedPuzzle g = generate_puzzle_counted(seed, level);
            // Only a first attempt can be rebuilt from the seed alone, so the other puzzles are
            // passed over.
            if (g.attempts != 1) continue;
            const uint64_t d = difficulty_index(level);
            // The + 1 keeps index 0 from giving a zero product, which would leave the seed
            // unmixed. The unsigned product may wrap modulo 2^64, which is well defined, and the
            // expected value relies on that.
            SplitMix64 rng{seed ^ ((d + 1) * 0xA24BAED4963EE407ull)};
            Grid grid{};
            UnitSets sets{};
            ASSERT_TRUE(fill_random(grid, sets, rng));
            EXPECT_EQ(grid, g.puzzle.solution) << seed;
            ++checked;
        }
    }
    // Of the 160 seed and level pairs more than 40 must have been compared; otherwise the skip
    // above could let the test pass with nothing checked.
    EXPECT_GT(checked, 40u);
}

TEST(SudokuGenerator, fill_random_makes_a_full_valid_grid_and_keeps_its_sets) {
    SplitMix64 rng{7};
    Grid grid{};
    UnitSets sets{};
    ASSERT_TRUE(fill_random(grid, sets, rng));
    EXPECT_TRUE(build_candidates(grid).has_value());
    EXPECT_EQ(clue_count(grid), 81u);
    // The sets kept up during the fill must equal those computed afresh from the grid. An empty
    // optional compares unequal, so a rejected grid fails here too.
    EXPECT_EQ(unit_sets_of(grid), sets);
    for (const uint16_t s : sets) EXPECT_EQ(s, DIGIT_BITS);
}

TEST(SudokuGenerator, count_solutions_stops_at_two_and_keeps_the_first) {
    Grid full = grid_from(SOLUTION);
    Grid one_hole = full;
    one_hole[40] = 0;
    // The counter takes the sets along with the grid, so they have to describe the same filled
    // cells before the call.
    auto sets = unit_sets_of(one_hole);
    ASSERT_TRUE(sets);
    uint32_t count = 0;
    std::optional<Grid> first;
    count_solutions(one_hole, *sets, count, first);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(first, full);
    EXPECT_EQ(one_hole[40], 0);  // taken back

    Grid empty{};
    UnitSets none{};
    count = 0;
    // Cleared so that the check below sees a grid found by this call and not the one left from the
    // first.
    first.reset();
    count_solutions(empty, none, count, first);
    EXPECT_EQ(count, 2u);
    EXPECT_TRUE(first.has_value());
    // Stopping early at two solutions must still take back every digit tried, in the grid and in
    // the sets alike.
    EXPECT_EQ(empty, Grid{});
    EXPECT_EQ(none, UnitSets{});
}

TEST(SudokuGrader, grades_of_a_full_an_empty_and_a_broken_grid) {
    const Grid full = grid_from(SOLUTION);
    EXPECT_EQ(grade_puzzle(full), Difficulty::Easy);
    EXPECT_EQ(grade_logic(full, false), LogicResult::Singles);
    // An empty grid has many solutions and so gets no grade, whereas grade_logic just reports that
    // it cannot get on.
    EXPECT_EQ(grade_puzzle(Grid{}), std::nullopt);
    EXPECT_EQ(grade_logic(Grid{}, true), LogicResult::Stuck);

    Grid repeat{};
    // Cells 0 and 5 share row 0 but lie in different boxes, so only the row check can find the
    // repeat.
    repeat[0] = 4;
    repeat[5] = 4;
    EXPECT_EQ(grade_puzzle(repeat), std::nullopt);
    EXPECT_EQ(grade_logic(repeat, true), LogicResult::Stuck);
    Grid big = full;
    big[10] = 12;
    EXPECT_EQ(grade_puzzle(big), std::nullopt);
    EXPECT_EQ(unit_sets_of(big), std::nullopt);
    // A full grid with two equal digits in a row is not a solution either.
    Grid swapped = full;
    // Row 0 now starts 5, 5 instead of 5, 3. All 81 cells are still filled, so a grader that
    // looked only for empty cells would call this grid solved.
    swapped[1] = swapped[0];
    EXPECT_EQ(grade_puzzle(swapped), std::nullopt);
}

TEST(SudokuGrader, singles_puzzles_are_easy_from_36_clues_and_medium_below) {
    // A Medium puzzle with clues added back from its solution stays solvable by singles.
    const SudokuPuzzle p = generate_puzzle(5, Difficulty::Medium);
    Grid g = p.givens;
    // Clues go back in cell order until there are 35, and writing a cell that is already a clue
    // changes nothing. The digits come from the solution, so it stays the only one.
    for (Cell c = 0; c < 81 && clue_count(g) < 35; ++c) g[c] = p.solution[c];
    ASSERT_EQ(clue_count(g), 35u);
    EXPECT_EQ(grade_puzzle(g), Difficulty::Medium);
    // Exactly one more clue is added, 35 to 36, so the change of grade comes from the count alone.
    for (Cell c = 0; c < 81 && clue_count(g) < 36; ++c) g[c] = p.solution[c];
    EXPECT_EQ(grade_puzzle(g), Difficulty::Easy);
}

TEST(SudokuGenerator, puzzles_of_a_seed_stay_the_same_across_versions) {
    // Logged seeds and bug reports name puzzles by seed: the order of draws must not drift.
    struct Case {
        Difficulty level;
        const char* givens;
    };
    const Case cases[] = {
        {Difficulty::Easy,
         "004890000018706239000051008100380760700000002059027001900530000635102890000068100"},
        {Difficulty::Medium,
         "003400900200030014040809060500200000030000020000007009020708040350010002006002800"},
        {Difficulty::Hard,
         "040006090200801006600000501060000200000070000007000010908000005100708003030200040"},
        {Difficulty::Expert,
         "000096001008051600000700500000000346070010050943000000001002000004370900300140000"},
    };
    // Only the givens are compared, one character per cell with 0 for empty, all for seed 1.
    for (const Case& c : cases) {
        EXPECT_EQ(grid_digit_string(generate_puzzle(1, c.level).givens), c.givens)
            << difficulty_name(c.level);
    }
}

TEST(SudokuGrader, each_advanced_technique_is_needed_by_some_hard_puzzle) {
    // Each of these is stuck without the technique named (found by switching it off),
    // so a fault in any one of them moves its puzzle out of Hard.
    struct Case {
        const char* technique;
        const char* givens;
    };
    // The first board is also the Hard puzzle pinned for seed 1 above.
    const Case cases[] = {
        {"locked candidates",
         "040006090200801006600000501060000200000070000007000010908000005100708003030200040"},
        {"naked pairs and triples",
         "000090000000600004605001098064000000501203906000000710210300807300005000000070000"},
        {"hidden pairs and triples",
         "070041050005600000800002030509007026000000000360900501050300004000009800020710060"},
    };
    for (const Case& c : cases) {
        const Grid g = grid_from(c.givens);
        // This pair of results brackets the board: singles alone do not finish it and the full set
        // of techniques does.
        EXPECT_EQ(grade_logic(g, false), LogicResult::Stuck) << c.technique;
        EXPECT_EQ(grade_logic(g, true), LogicResult::Advanced) << c.technique;
        EXPECT_EQ(grade_puzzle(g), Difficulty::Hard) << c.technique;
        EXPECT_EQ(BruteForce(g).count(2), 1) << c.technique;
    }
}
