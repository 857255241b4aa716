/*
 * Applies the player's moves to a SudokuGame and takes them back. An accepted move pushes one undo
 * step with the earlier state of the cells it changes, and undo_move restores the latest step. A
 * refused move returns false or nullopt and changes nothing. Givens, hinted cells and right digits
 * can be neither overwritten nor erased. Undo restores cells only, so the counts of mistakes and
 * hints stay.
 */
#include "vg_core/sudoku/game.hpp"

#include <bit>

#include "vg_base/panic.hpp"
#include "vg_base/saturating.hpp"
#include "vg_core/sudoku/candidates.hpp"

namespace vg_core::sudoku {

namespace {

void check_cell(Cell cell) {
    // A cell out of range is a caller's error and hits the assertion, while a digit out of range
    // is merely refused by the moves.
    VG_ASSERT(cell < CELL_COUNT, "sudoku cell {} out of range", cell);
}

bool is_valid_digit(uint8_t digit) {
    return digit >= 1 && digit <= 9;
}

bool is_wrong(const SudokuGame& game, Cell cell) {
    return game.values[cell] != 0 && game.values[cell] != game.solution[cell];
}

CellBefore snapshot(const SudokuGame& game, Cell cell) {
    return CellBefore{cell, game.values[cell], game.notes[cell], game.hinted[cell]};
}

// The common step of placing and hinting: a right digit also clears that note from the
// peers, a wrong one counts a mistake.
SudokuUndo set_cell(SudokuGame& game, Cell cell, uint8_t digit, bool hinted) {
    // The snapshot has to be taken before the cell changes. Peers that lose a note are added to
    // the same step, so one undo brings everything back.
    SudokuUndo step{cell, {snapshot(game, cell)}};
    game.values[cell] = digit;
    game.notes[cell] = 0;
    game.hinted[cell] = hinted;
    if (digit == game.solution[cell]) {
        const uint16_t bit = digit_bit(digit);
        for (const Cell peer : peers()[cell]) {
            if ((game.notes[peer] & bit) == 0) continue;
            step.before.push_back(snapshot(game, peer));
            game.notes[peer] = static_cast<uint16_t>(game.notes[peer] & ~bit);
        }
    } else {
        // Saturates: a restored count at the top must not wrap back to zero.
        game.mistakes = vg::saturating_add<uint32_t>(game.mistakes, 1);
    }
    return step;
}

// Picks the cell for a hint in three stages: the first with a single candidate, then a hidden
// single, then the first with the fewest candidates. Returns nothing when every cell is right.
std::optional<Cell> choose_hint_cell(const SudokuGame& game) {
    Grid right = game.values;
    bool has_empty = false;
    for (Cell c = 0; c < CELL_COUNT; ++c) {
        // Wrong digits are cleared in the copy only. Left in, they would rule out right candidates
        // or clash, and build_candidates would then fail.
        if (right[c] != game.solution[c]) right[c] = 0;
        has_empty = has_empty || right[c] == 0;
    }
    if (!has_empty) return std::nullopt;
    const auto view = build_candidates(right);
    if (!view) return std::nullopt;
    for (Cell c = 0; c < CELL_COUNT; ++c) {
        if (right[c] == 0 && bit_count(view->cands[c]) == 1) return c;
    }
    if (const auto single = find_hidden_single(*view)) return single->cell;
    std::optional<Cell> fewest;
    // Above the highest possible count of 9, so the first empty cell is taken. The strict
    // comparison below keeps the earlier cell on a tie.
    int fewest_count = 10;
    for (Cell c = 0; c < CELL_COUNT; ++c) {
        if (right[c] != 0) continue;
        const int count = bit_count(view->cands[c]);
        if (count < fewest_count) {
            fewest_count = count;
            fewest = c;
        }
    }
    return fewest;
}

}  // namespace

SudokuGame new_sudoku_game(const SudokuPuzzle& puzzle) {
    SudokuGame game;
    game.seed = puzzle.seed;
    game.level = puzzle.level;
    game.givens = puzzle.givens;
    game.solution = puzzle.solution;
    // The board starts as the givens, which stay apart in their own grid so that moves can
    // recognise the fixed cells.
    game.values = puzzle.givens;
    return game;
}

// Counts right digits only: nine sevens on the board with one in a wrong cell count as 8, and the
// digit is not complete.
bool digit_complete(const SudokuGame& game, uint8_t digit) {
    size_t count = 0;
    for (Cell c = 0; c < CELL_COUNT; ++c) {
        if (game.values[c] == digit && game.values[c] == game.solution[c]) ++count;
    }
    return count == 9;
}

bool place_digit(SudokuGame& game, Cell cell, uint8_t digit) {
    check_cell(cell);
    if (!is_valid_digit(digit)) return false;
    if (game.givens[cell] != 0 || game.hinted[cell]) return false;
    const uint8_t shown = game.values[cell];
    // Repeating the digit already shown is refused, so entering the same wrong digit twice in a
    // row counts one mistake. A different digit may replace a wrong one.
    if (shown != 0 && (shown == digit || shown == game.solution[cell])) return false;
    game.undo.push_back(set_cell(game, cell, digit, false));
    return true;
}

bool toggle_note(SudokuGame& game, Cell cell, uint8_t digit) {
    check_cell(cell);
    if (!is_valid_digit(digit)) return false;
    if (game.values[cell] != 0) return false;
    game.undo.push_back(
        SudokuUndo{cell, {CellBefore{cell, 0, game.notes[cell], game.hinted[cell]}}});
    // The exclusive or sets the note on the first call and clears it on the second.
    game.notes[cell] = static_cast<uint16_t>(game.notes[cell] ^ digit_bit(digit));
    return true;
}

bool erase_cell(SudokuGame& game, Cell cell) {
    check_cell(cell);
    if (game.givens[cell] != 0 || game.hinted[cell]) return false;
    const uint8_t shown = game.values[cell];
    // With no digit and no notes there is nothing to erase, and no empty undo step is pushed.
    if (shown == 0 && game.notes[cell] == 0) return false;
    if (shown != 0 && shown == game.solution[cell]) return false;
    game.undo.push_back(SudokuUndo{cell, {CellBefore{cell, shown, game.notes[cell], false}}});
    if (shown != 0) {
        game.values[cell] = 0;  // the notes under a wrong digit come back as they were
    } else {
        game.notes[cell] = 0;
    }
    return true;
}

// Prefers the selected cell if it is empty or wrong. A selected cell that is given, hinted or
// already right is not an error; the choice then falls to choose_hint_cell.
std::optional<Cell> give_hint(SudokuGame& game, std::optional<Cell> selected) {
    std::optional<Cell> target;
    if (selected) {
        const Cell c = *selected;
        check_cell(c);
        if (game.givens[c] == 0 && !game.hinted[c] && (game.values[c] == 0 || is_wrong(game, c))) {
            target = c;
        }
    }
    if (!target) target = choose_hint_cell(game);
    if (!target) return std::nullopt;
    // The digit comes from the solution, so set_cell takes its right-digit branch and a hint never
    // counts as a mistake.
    game.undo.push_back(set_cell(game, *target, game.solution[*target], true));
    game.hints = vg::saturating_add<uint32_t>(game.hints, 1);
    return target;
}

std::optional<Cell> undo_move(SudokuGame& game) {
    if (game.undo.empty()) return std::nullopt;
    // Moved out before pop_back, which destroys the stored step.
    const SudokuUndo step = std::move(game.undo.back());
    game.undo.pop_back();
    // Goes backwards, so the moved cell, saved first, is restored last.
    for (auto it = step.before.rbegin(); it != step.before.rend(); ++it) {
        check_cell(it->cell);
        game.values[it->cell] = it->value;
        game.notes[it->cell] = it->notes;
        game.hinted[it->cell] = it->hinted;
    }
    return step.cell;
}

}  // namespace vg_core::sudoku
