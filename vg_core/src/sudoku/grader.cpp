/*
 * Grades a grid by the techniques needed to solve it and counts solutions by search. grade_logic
 * places singles until none is left, then tries eliminations if allowed, and returns to singles
 * after each success. grade_puzzle turns that outcome into a difficulty and falls back on
 * count_solutions where logic gets stuck. The search keeps the grid and its unit sets in step by
 * pairing each place with an unplace.
 */
#include <bit>

#include "next_cell.hpp"
#include "vg_core/sudoku/candidates.hpp"
#include "vg_core/sudoku/generator.hpp"

namespace vg_core::sudoku {

using detail::choose_next_cell;

namespace {

// The working state of the logic solver: the grid and the candidates of its empty cells.
struct Logic {
    Grid grid;
    // Bit d set means digit d is still possible, so a cell that can take 2 or 5 holds 36.
    std::array<uint16_t, CELL_COUNT> cands;
};

void place_single(Logic& s, Cell c, uint8_t digit) {
    const uint16_t keep = static_cast<uint16_t>(~digit_bit(digit));
    s.grid[c] = digit;
    // With no candidates left, the filled cell drops out of the searches for singles, pairs and
    // triples.
    s.cands[c] = 0;
    for (const Cell p : peers()[c]) s.cands[p] &= keep;
}

// Places naked singles (first in cell order), else hidden singles, until neither is left.
void apply_singles(Logic& s) {
    for (;;) {
        bool placed = false;
        for (Cell c = 0; c < CELL_COUNT; ++c) {
            if (s.grid[c] == 0 && bit_count(s.cands[c]) == 1) {
                place_single(s, c, static_cast<uint8_t>(std::countr_zero(s.cands[c])));
                placed = true;
                break;
            }
        }
        // Each placement can create a naked single in an earlier cell, so the scan restarts at
        // cell 0 and hidden singles wait until it finds nothing.
        if (placed) continue;
        SudokuCandidates view;
        view.cands = s.cands;
        view.grid = s.grid;
        const auto hidden = find_hidden_single(view);
        if (!hidden) return;
        place_single(s, hidden->cell, hidden->digit);
    }
}

// Positions (bit k = k-th cell of the unit) whose candidates hold `bit`.
uint16_t positions_of(const Logic& s, const std::array<Cell, 9>& unit, uint16_t bit) {
    uint16_t out = 0;
    for (size_t k = 0; k < 9; ++k) {
        if ((s.cands[unit[k]] & bit) != 0) out = static_cast<uint16_t>(out | (1u << k));
    }
    return out;
}

// Returns true only if a candidate really went. The loop in grade_logic ends because of this: it
// repeats only after a change, and candidates can only run out.
bool remove_candidates(Logic& s, Cell c, uint16_t bits) {
    if ((s.cands[c] & bits) == 0) return false;
    s.cands[c] = static_cast<uint16_t>(s.cands[c] & ~bits);
    return true;
}

// A digit confined to where a unit crosses another leaves the rest of the other unit.
bool locked_candidates_pass(Logic& s) {
    const auto& all = units();
    const auto& crossings = unit_intersections();
    bool removed = false;
    for (size_t u = 0; u < UNIT_COUNT; ++u) {
        for (unsigned d = 1; d <= 9; ++d) {
            const uint16_t bit = digit_bit(d);
            const uint16_t where = positions_of(s, all[u], bit);
            // A single place is left to apply_singles, and no place means there is nothing to
            // confine.
            if (bit_count(where) < 2) continue;
            for (const UnitIntersection& x : crossings[u]) {
                // Both masks count positions within unit u. Places 0b101 with a shared mask of
                // 0b111 leave nothing outside the crossing, so the digit must fall there and the
                // rest of the other unit loses it.
                if ((where & ~x.shared_mask) != 0) continue;
                for (const Cell c : all[x.other]) {
                    const auto& mine = all[u];
                    bool in_this_unit = false;
                    for (const Cell m : mine) in_this_unit = in_this_unit || m == c;
                    // The call stands before `|| removed` so that it still runs once something has
                    // been removed; the other way round it would be skipped.
                    if (!in_this_unit) removed = remove_candidates(s, c, bit) || removed;
                }
            }
        }
    }
    return removed;
}

// Naked and hidden pairs and triples, each mask of SUBSET_MASKS in order per unit.
bool subsets_pass(Logic& s) {
    const auto& all = units();
    bool removed = false;
    for (size_t u = 0; u < UNIT_COUNT; ++u) {
        const auto& unit = all[u];
        // Holds for the whole unit, since this pass removes candidates but never fills a cell.
        uint16_t empty = 0;
        for (size_t k = 0; k < 9; ++k) {
            if (s.grid[unit[k]] == 0) empty = static_cast<uint16_t>(empty | (1u << k));
        }
        for (const uint16_t m : subset_masks()) {
            const int size = bit_count(m);
            if ((m & ~empty) == 0) {
                uint16_t digits = 0;
                for (size_t k = 0; k < 9; ++k) {
                    if ((m >> k) & 1u) digits = static_cast<uint16_t>(digits | s.cands[unit[k]]);
                }
                // As many digits as cells means those cells use them all up. Two cells that both
                // hold just 2 and 5 take these digits from every other empty cell of the unit.
                if (bit_count(digits) == size) {
                    for (size_t k = 0; k < 9; ++k) {
                        if (((empty & ~m) >> k) & 1u) {
                            removed = remove_candidates(s, unit[k], digits) || removed;
                        }
                    }
                }
            }
            // The same mask read as digits: bit k is digit k + 1.
            uint16_t cells = 0;
            // Read as digits, 0b11 stands for 1 and 2. If they fit into only two cells between
            // them, those cells lose all their other candidates.
            bool every_digit_placed_somewhere = true;
            for (size_t k = 0; k < 9 && every_digit_placed_somewhere; ++k) {
                if (((m >> k) & 1u) == 0) continue;
                const uint16_t where =
                    positions_of(s, unit, digit_bit(static_cast<unsigned>(k + 1)));
                // A digit with no place, such as one already filled in, rules out the mask.
                every_digit_placed_somewhere = where != 0;
                cells = static_cast<uint16_t>(cells | where);
            }
            if (every_digit_placed_somewhere && bit_count(cells) == size) {
                // Bit k of m is digit k + 1, but candidate masks keep digit d at bit d, hence the
                // shift: 0b11 becomes 0b110.
                const uint16_t keep = static_cast<uint16_t>(m << 1);
                for (size_t k = 0; k < 9; ++k) {
                    if ((cells >> k) & 1u) {
                        removed =
                            remove_candidates(s, unit[k], static_cast<uint16_t>(~keep)) || removed;
                    }
                }
            }
        }
    }
    return removed;
}

}  // namespace

// Collects the used digits of each unit in one array that the search indexes through CELL_UNITS. A
// digit above 9 or a repeat within a unit gives nullopt.
std::optional<UnitSets> unit_sets_of(const Grid& grid) {
    UnitSets sets{};
    for (Cell c = 0; c < CELL_COUNT; ++c) {
        const uint8_t d = grid[c];
        if (d == 0) continue;
        if (d > 9) return std::nullopt;
        const auto& u = detail::CELL_UNITS[c];
        const uint16_t bit = digit_bit(d);
        if (((sets[u.row] | sets[u.column] | sets[u.box]) & bit) != 0) return std::nullopt;
        sets[u.row] |= bit;
        sets[u.column] |= bit;
        sets[u.box] |= bit;
    }
    return sets;
}

// Adds the solutions found to count, which the caller starts at 0, and stores the first one. The
// sets must match the grid on entry. A final 2 means at least two solutions, not exactly two.
void count_solutions(Grid& grid, UnitSets& sets, uint32_t& count, std::optional<Grid>& first) {
    const auto next = choose_next_cell(grid, sets);
    if (!next) {
        ++count;
        if (!first) first = grid;
        return;
    }
    // The limit is tested again after each branch, so the search unwinds once a second solution
    // turns up. unplace still runs on the way out, which leaves grid and sets unchanged for the
    // caller.
    for (uint16_t free = next->free; free != 0 && count < 2; free &= free - 1) {
        const auto digit = static_cast<uint8_t>(std::countr_zero(free));
        detail::place(grid, sets, next->cell, digit);
        count_solutions(grid, sets, count, first);
        detail::unplace(grid, sets, next->cell, digit);
    }
}

LogicResult grade_logic(const Grid& grid, bool advanced) {
    const auto view = build_candidates(grid);
    // A grid that already breaks the rules is reported as Stuck, just like one that logic cannot
    // finish.
    if (!view) return LogicResult::Stuck;
    Logic s{view->grid, view->cands};
    bool used = false;
    for (;;) {
        apply_singles(s);
        if (!advanced) break;
        // subsets_pass runs only if locked candidates removed nothing. After either success the
        // singles get another turn, so a puzzle counts as Advanced only if singles alone came to a
        // halt.
        if (locked_candidates_pass(s) || subsets_pass(s)) {
            used = true;
            continue;
        }
        break;
    }
    for (const uint8_t d : s.grid) {
        if (d == 0) return LogicResult::Stuck;
    }
    return used ? LogicResult::Advanced : LogicResult::Singles;
}

std::optional<Difficulty> grade_puzzle(const Grid& grid) {
    size_t clues = 0;
    for (const uint8_t d : grid) clues += d != 0 ? 1 : 0;
    switch (grade_logic(grid, true)) {
        case LogicResult::Singles:
            // 36 clues make Easy and 35 make Medium. The limit has to agree with EASY_MIN_CLUES in
            // the generator, whose retry loop waits for this grade.
            return clues >= 36 ? Difficulty::Easy : Difficulty::Medium;
        case LogicResult::Advanced:
            return Difficulty::Hard;
        case LogicResult::Stuck:
            break;
    }
    auto sets = unit_sets_of(grid);
    if (!sets) return std::nullopt;
    Grid work = grid;
    uint32_t count = 0;
    std::optional<Grid> first;
    count_solutions(work, *sets, count, first);
    // No solution, or more than one, gets no grade. The generator sees that as a mismatch and
    // tries again.
    if (count == 1) return Difficulty::Expert;
    return std::nullopt;
}

}  // namespace vg_core::sudoku
