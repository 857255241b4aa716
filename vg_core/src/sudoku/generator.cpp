/*
 * Builds a puzzle from a seed and a difficulty: fills a random grid, removes clues in symmetric
 * pairs and starts over until grade_puzzle returns the wanted level. One random generator is
 * passed through all of it, so adding, removing or moving a draw changes the puzzle a seed gives.
 */
#include "vg_core/sudoku/generator.hpp"

#include <bit>
#include <numeric>
#include <utility>

#include "next_cell.hpp"
#include "vg_base/panic.hpp"

namespace vg_core::sudoku {

namespace {

constexpr uint64_t LEVEL_SEED_MULTIPLIER = 0xA24BAED4963EE407ull;
constexpr size_t PAIR_COUNT = 41;  // cell i with cell 80 - i; pair 40 is the centre alone
constexpr size_t EASY_MIN_CLUES = 36;

// Fisher-Yates from the back, one draw per swap.
template <typename T, size_t N>
void shuffle_prefix(std::array<T, N>& items, size_t n, SplitMix64& rng) {
    // The body sees k after the decrement: for n = 3 it runs with 2 and 1, and for n of 0 or 1 not
    // at all.
    for (size_t k = n; k-- > 1;) {
        const auto j = static_cast<size_t>(next_u64(rng) % (k + 1));
        std::swap(items[k], items[j]);
    }
}

bool has_one_solution(const Grid& puzzle) {
    auto sets = unit_sets_of(puzzle);
    if (!sets) return false;
    Grid work = puzzle;
    uint32_t count = 0;
    std::optional<Grid> first;
    count_solutions(work, *sets, count, first);
    // count_solutions gives up at 2, so a count of 1 means the whole search found no second
    // solution.
    return count == 1;
}

// One attempt: a fresh full grid, then symmetric pairs taken out while the puzzle stays
// unique (Hard, Expert) or solvable by singles (Easy, Medium).
SudokuPuzzle attempt(uint64_t seed, Difficulty level, SplitMix64& rng) {
    Grid solution{};
    UnitSets sets{};
    const bool filled = fill_random(solution, sets, rng);
    VG_ASSERT(filled, "an empty grid always fills");
    Grid puzzle = solution;

    size_t target = 0;
    // Easy stops at a random 36 to 40 clues. For the other levels the target stays 0, so every
    // pair is tried.
    if (level == Difficulty::Easy) target = static_cast<size_t>(next_u64(rng) % 5) + 36;

    std::array<size_t, PAIR_COUNT> order{};
    std::iota(order.begin(), order.end(), size_t{0});
    shuffle_prefix(order, PAIR_COUNT, rng);

    size_t clues = CELL_COUNT;
    for (const size_t pair : order) {
        if (clues <= target) continue;
        const Cell a = pair;
        const Cell b = CELL_COUNT - 1 - pair;
        const size_t taken = a == b ? 1 : 2;
        // At 37 clues a pair would leave 35, so it is skipped, but the centre alone may still go
        // and leave 36.
        if (level == Difficulty::Easy && clues - taken < EASY_MIN_CLUES) continue;
        const uint8_t digit_a = puzzle[a];
        const uint8_t digit_b = puzzle[b];
        puzzle[a] = 0;
        puzzle[b] = 0;
        // Singles are forced moves, so a puzzle they can finish has one solution and needs no
        // search. Hard and Expert may need more than singles, so their solutions are counted.
        const bool keep = (level == Difficulty::Hard || level == Difficulty::Expert)
                              ? has_one_solution(puzzle)
                              : grade_logic(puzzle, false) != LogicResult::Stuck;
        if (keep) {
            clues -= taken;
        } else {
            puzzle[a] = digit_a;
            puzzle[b] = digit_b;
        }
    }
    return SudokuPuzzle{seed, puzzle, solution, level};
}

}  // namespace

// Fills the grid by backtracking. On success the grid stays full; on failure each digit tried has
// been taken back, so grid and sets are as the caller left them. A cell with no free digit leaves
// n at 0 and fails at once.
bool fill_random(Grid& grid, UnitSets& sets, SplitMix64& rng) {
    const auto next = detail::choose_next_cell(grid, sets);
    if (!next) return true;
    std::array<uint8_t, 9> digits{};
    size_t n = 0;
    // Each round takes the lowest set bit and then clears it: 0b10100 gives digit 2, then 4.
    for (uint16_t free = next->free; free != 0; free &= free - 1) {
        digits[n++] = static_cast<uint8_t>(std::countr_zero(free));
    }
    if (n >= 2) shuffle_prefix(digits, n, rng);
    for (size_t i = 0; i < n; ++i) {
        detail::place(grid, sets, next->cell, digits[i]);
        if (fill_random(grid, sets, rng)) return true;
        detail::unplace(grid, sets, next->cell, digits[i]);
    }
    return false;
}

GeneratedPuzzle generate_puzzle_counted(uint64_t seed, Difficulty level) {
    const uint64_t d = difficulty_index(level);
    // The + 1 keeps the factor from being 0, so the level with index 0 does not run on the bare
    // seed and each level gets its own sequence.
    SplitMix64 rng{seed ^ ((d + 1) * LEVEL_SEED_MULTIPLIER)};
    for (uint32_t attempts = 1;; ++attempts) {
        // The generator carries on from the last attempt; seeding it again would repeat the same
        // rejected puzzle forever. The number of attempts has no limit.
        SudokuPuzzle puzzle = attempt(seed, level, rng);
        if (grade_puzzle(puzzle.givens) == level) return GeneratedPuzzle{puzzle, attempts};
    }
}

SudokuPuzzle generate_puzzle(uint64_t seed, Difficulty level) {
    return generate_puzzle_counted(seed, level).puzzle;
}

}  // namespace vg_core::sudoku
