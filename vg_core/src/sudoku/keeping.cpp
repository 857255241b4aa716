/*
 * Turns a Sudoku game and its seconds into a plain record of digit strings, note masks and undo
 * steps, and back again. Saving copies what it is given without checks. Restoring first tests the
 * level, grids, notes, hint flags, seconds and undo steps, and only then fills a game, so a
 * refused record gives nullopt and not a half-built game. The seed and the mistake and hint
 * counters are carried over untested.
 */
#include "vg_core/sudoku/keeping.hpp"

#include <cmath>
#include <string_view>

#include "vg_core/sudoku/candidates.hpp"

namespace vg_core::sudoku {

namespace {

// Bit d of a note mask stands for digit d, so 0x03FE, with bits 1 to 9 set, is the fullest mask
// that passes.
constexpr uint16_t NOTE_FORBIDDEN_BITS = 0xFC01;  // bit 0 and bits 10..15

// Wants exactly CELL_COUNT characters, with '0' for an empty cell. The length test comes first
// because the loop indexes text without looking at its size.
std::optional<Grid> parse_grid(std::string_view text) {
    if (text.size() != CELL_COUNT) return std::nullopt;
    Grid out{};
    for (Cell c = 0; c < CELL_COUNT; ++c) {
        if (text[c] < '0' || text[c] > '9') return std::nullopt;
        out[c] = static_cast<uint8_t>(text[c] - '0');
    }
    return out;
}

bool is_complete_grid(const Grid& grid) {
    for (const uint8_t d : grid) {
        if (d == 0) return false;
    }
    // With no empty cell, no repeat in any unit means each unit holds 1..9 once.
    return build_candidates(grid).has_value();
}

bool notes_ok(uint64_t notes) {
    return (notes & NOTE_FORBIDDEN_BITS) == 0;
}

}  // namespace

Saved sudoku_saved_record(const SudokuGame& game, double secs) {
    Saved out;
    out.level = difficulty_key(game.level);
    out.seed = game.seed;
    out.givens = grid_digit_string(game.givens);
    out.solution = grid_digit_string(game.solution);
    out.values = grid_digit_string(game.values);
    out.notes.assign(game.notes.begin(), game.notes.end());
    out.hinted.assign(CELL_COUNT, '0');
    // The string already holds one '0' per cell, so only hinted cells are written and its length
    // stays CELL_COUNT, as restoring demands.
    for (Cell c = 0; c < CELL_COUNT; ++c) {
        if (game.hinted[c]) out.hinted[c] = '1';
    }
    out.mistakes = game.mistakes;
    out.hints = game.hints;
    out.undo.reserve(game.undo.size());
    for (const SudokuUndo& step : game.undo) {
        SavedStep saved{step.cell, {}};
        saved.before.reserve(step.before.size());
        for (const CellBefore& b : step.before) {
            saved.before.push_back(SavedBefore{b.cell, b.value, b.notes, b.hinted});
        }
        out.undo.push_back(std::move(saved));
    }
    out.secs = secs;
    return out;
}

std::optional<RestoredSudoku> restore_sudoku(const Saved& saved) {
    const auto level = parse_difficulty(saved.level);
    if (!level) return std::nullopt;
    const auto givens = parse_grid(saved.givens);
    const auto solution = parse_grid(saved.solution);
    const auto values = parse_grid(saved.values);
    if (!givens || !solution || !values) return std::nullopt;
    // The solution must be full and free of repeats, while values may hold empty cells.
    if (!is_complete_grid(*solution)) return std::nullopt;
    for (Cell c = 0; c < CELL_COUNT; ++c) {
        // A given must match both the solution and the current value: a given 5 over a value of 0
        // or 6 is refused. Other cells may differ from the solution, so a game with wrong entries
        // still restores.
        if ((*givens)[c] != 0 && ((*givens)[c] != (*solution)[c] || (*givens)[c] != (*values)[c])) {
            return std::nullopt;
        }
    }
    // The copy loop further down indexes notes and hinted by cell, so both lengths must be settled
    // before it runs.
    if (saved.notes.size() != CELL_COUNT) return std::nullopt;
    for (const uint16_t n : saved.notes) {
        if (!notes_ok(n)) return std::nullopt;
    }
    if (saved.hinted.size() != CELL_COUNT) return std::nullopt;
    for (const char h : saved.hinted) {
        if (h != '0' && h != '1') return std::nullopt;
    }
    // NaN compares false with everything and would slip past the test for negative seconds, so the
    // finite test is needed too.
    if (!std::isfinite(saved.secs) || saved.secs < 0.0) return std::nullopt;
    for (const SavedStep& step : saved.undo) {
        // Ranges are tested on the saved numbers, before the casts to Cell below. A step with an
        // empty before list is accepted.
        if (step.cell >= CELL_COUNT) return std::nullopt;
        for (const SavedBefore& b : step.before) {
            if (b.cell >= CELL_COUNT || b.value > 9 || !notes_ok(b.notes)) return std::nullopt;
        }
    }

    RestoredSudoku out;
    SudokuGame& game = out.game;
    game.seed = saved.seed;
    game.level = *level;
    game.givens = *givens;
    game.solution = *solution;
    game.values = *values;
    for (Cell c = 0; c < CELL_COUNT; ++c) {
        game.notes[c] = saved.notes[c];
        game.hinted[c] = saved.hinted[c] == '1';
    }
    game.mistakes = saved.mistakes;
    game.hints = saved.hints;
    game.undo.reserve(saved.undo.size());
    for (const SavedStep& step : saved.undo) {
        SudokuUndo undo{static_cast<Cell>(step.cell), {}};
        undo.before.reserve(step.before.size());
        for (const SavedBefore& b : step.before) {
            undo.before.push_back(
                CellBefore{static_cast<Cell>(b.cell), b.value, b.notes, b.hinted});
        }
        game.undo.push_back(std::move(undo));
    }
    out.secs = saved.secs;
    return out;
}

}  // namespace vg_core::sudoku
