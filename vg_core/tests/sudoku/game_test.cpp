#include "vg_core/sudoku/game.hpp"

#include <gtest/gtest.h>

#include "fixtures.hpp"

using namespace vg_core::sudoku;
using sudoku_test::grid_from;
using sudoku_test::SOLUTION;

namespace {

// The known grid with givens in row 0 only (cells 0..8) and everything else empty.
SudokuGame row_zero_game() {
    SudokuPuzzle p;
    p.seed = 99;
    p.level = Difficulty::Medium;
    p.solution = grid_from(SOLUTION);
    for (Cell c = 0; c < 9; ++c) p.givens[c] = p.solution[c];
    return new_sudoku_game(p);
}

constexpr Cell EMPTY_CELL = 40;  // solution digit 5
constexpr uint8_t RIGHT = 5;
constexpr uint8_t WRONG = 3;
constexpr uint8_t OTHER_WRONG = 7;

uint16_t bits(std::initializer_list<unsigned> digits) {
    uint16_t out = 0;
    for (const unsigned d : digits) out = static_cast<uint16_t>(out | digit_bit(d));
    return out;
}

}  // namespace

TEST(SudokuGame, new_game_starts_from_the_givens) {
    const SudokuGame g = row_zero_game();
    EXPECT_EQ(g.seed, 99u);
    EXPECT_EQ(g.level, Difficulty::Medium);
    EXPECT_EQ(g.values, g.givens);
    EXPECT_EQ(g.mistakes, 0u);
    EXPECT_TRUE(g.undo.empty());
}

TEST(SudokuGame, place_refusals_change_nothing) {
    struct Case {
        const char* name;
        Cell cell;
        uint8_t digit;
    };
    SudokuGame base = row_zero_game();
    ASSERT_TRUE(place_digit(base, EMPTY_CELL, WRONG));
    ASSERT_TRUE(place_digit(base, 50, 1));  // wrong (solution 4)
    ASSERT_TRUE(place_digit(base, 39, 8));  // right
    base.hinted[30] = true;                 // as a hint leaves it
    base.values[30] = base.solution[30];
    const Case cases[] = {
        {"digit zero", 31, 0},
        {"digit ten", 31, 10},
        {"given", 0, 1},
        {"given, its own digit", 0, 5},
        {"hinted", 30, 2},
        {"same wrong digit again", EMPTY_CELL, WRONG},
        {"over a right digit", 39, 1},
        {"right digit over itself", 39, 8},
    };
    for (const Case& c : cases) {
        SudokuGame g = base;
        EXPECT_FALSE(place_digit(g, c.cell, c.digit)) << c.name;
        EXPECT_EQ(g, base) << c.name;
    }
}

TEST(SudokuGame, wrong_digits_count_a_mistake_each_and_undo_keeps_them) {
    SudokuGame g = row_zero_game();
    g.notes[EMPTY_CELL] = bits({2, 5});
    ASSERT_TRUE(place_digit(g, EMPTY_CELL, WRONG));
    EXPECT_EQ(g.mistakes, 1u);
    EXPECT_EQ(g.notes[EMPTY_CELL], 0);
    ASSERT_TRUE(place_digit(g, EMPTY_CELL, OTHER_WRONG));
    EXPECT_EQ(g.mistakes, 2u);
    ASSERT_EQ(g.undo.size(), 2u);
    EXPECT_EQ(g.undo[1].before, (std::vector<CellBefore>{{EMPTY_CELL, WRONG, 0, false}}));

    EXPECT_EQ(undo_move(g), EMPTY_CELL);
    EXPECT_EQ(g.values[EMPTY_CELL], WRONG);
    EXPECT_EQ(undo_move(g), EMPTY_CELL);
    EXPECT_EQ(g.values[EMPTY_CELL], 0);
    EXPECT_EQ(g.notes[EMPTY_CELL], bits({2, 5}));
    EXPECT_EQ(g.mistakes, 2u);
    EXPECT_EQ(undo_move(g), std::nullopt);
}

TEST(SudokuGame, right_digit_clears_its_note_from_peers_and_one_undo_brings_all_back) {
    SudokuGame g = row_zero_game();
    // Peers of 40 holding note 5, and two cells that must not be touched.
    g.notes[EMPTY_CELL] = bits({1, 5});
    g.notes[36] = bits({5, 6});  // row peer
    g.notes[4] = 0;              // given
    g.notes[76] = bits({5});     // column peer
    g.notes[30] = bits({4, 5});  // box peer
    g.notes[41] = bits({6});     // peer without the note
    g.notes[0 + 9] = bits({5});  // not a peer
    const SudokuGame before = g;

    ASSERT_TRUE(place_digit(g, EMPTY_CELL, RIGHT));
    EXPECT_EQ(g.mistakes, 0u);
    EXPECT_EQ(g.notes[36], bits({6}));
    EXPECT_EQ(g.notes[76], 0);
    EXPECT_EQ(g.notes[30], bits({4}));
    EXPECT_EQ(g.notes[41], bits({6}));
    EXPECT_EQ(g.notes[9], bits({5}));
    ASSERT_EQ(g.undo.size(), 1u);
    // Aimed cell first, then peers in increasing cell order.
    EXPECT_EQ(g.undo[0].before, (std::vector<CellBefore>{{EMPTY_CELL, 0, bits({1, 5}), false},
                                                         {30, 0, bits({4, 5}), false},
                                                         {36, 0, bits({5, 6}), false},
                                                         {76, 0, bits({5}), false}}));
    EXPECT_EQ(undo_move(g), EMPTY_CELL);
    EXPECT_EQ(g, before);
}

TEST(SudokuGame, notes_toggle_on_empty_cells_only) {
    SudokuGame g = row_zero_game();
    ASSERT_TRUE(place_digit(g, 41, 3));  // right
    ASSERT_TRUE(place_digit(g, 42, 1));  // wrong (solution 7)
    const SudokuGame base = g;
    for (const Cell c : {Cell{0}, Cell{41}, Cell{42}}) {
        SudokuGame h = base;
        EXPECT_FALSE(toggle_note(h, c, 4)) << c;
        EXPECT_EQ(h, base) << c;
    }
    SudokuGame h = base;
    EXPECT_FALSE(toggle_note(h, EMPTY_CELL, 0));
    EXPECT_FALSE(toggle_note(h, EMPTY_CELL, 10));
    EXPECT_EQ(h, base);

    ASSERT_TRUE(toggle_note(h, EMPTY_CELL, 9));
    EXPECT_EQ(h.notes[EMPTY_CELL], bits({9}));
    ASSERT_TRUE(toggle_note(h, EMPTY_CELL, 9));
    EXPECT_EQ(h.notes, base.notes);
    EXPECT_EQ(h.undo.size(), base.undo.size() + 2);
    EXPECT_EQ(h.undo.back().before, (std::vector<CellBefore>{{EMPTY_CELL, 0, bits({9}), false}}));
}

TEST(SudokuGame, erase_takes_a_wrong_digit_else_the_notes) {
    SudokuGame g = row_zero_game();
    g.notes[EMPTY_CELL] = bits({2, 7});
    g.notes[50] = bits({1, 6});
    ASSERT_TRUE(place_digit(g, EMPTY_CELL, WRONG));  // notes cleared by the placement
    g.notes[EMPTY_CELL] = bits({2, 7});              // as if noted under the digit
    ASSERT_TRUE(erase_cell(g, EMPTY_CELL));
    EXPECT_EQ(g.values[EMPTY_CELL], 0);
    EXPECT_EQ(g.notes[EMPTY_CELL], bits({2, 7}));
    EXPECT_EQ(g.undo.back().before,
              (std::vector<CellBefore>{{EMPTY_CELL, WRONG, bits({2, 7}), false}}));
    ASSERT_TRUE(erase_cell(g, 50));
    EXPECT_EQ(g.notes[50], 0);
    EXPECT_EQ(undo_move(g), Cell{50});
    EXPECT_EQ(g.notes[50], bits({1, 6}));
    EXPECT_EQ(g.mistakes, 1u);
}

TEST(SudokuGame, erase_refusals_change_nothing) {
    SudokuGame base = row_zero_game();
    ASSERT_TRUE(place_digit(base, 41, 3));  // right
    ASSERT_TRUE(give_hint(base, Cell{42}) == Cell{42});
    for (const Cell c : {Cell{0}, Cell{41}, Cell{42}, EMPTY_CELL}) {
        SudokuGame g = base;
        EXPECT_FALSE(erase_cell(g, c)) << c;
        EXPECT_EQ(g, base) << c;
    }
}

TEST(SudokuGame, hint_fills_a_selected_empty_or_wrong_cell) {
    SudokuGame g = row_zero_game();
    g.notes[36] = bits({5, 8});
    ASSERT_TRUE(place_digit(g, EMPTY_CELL, WRONG));
    EXPECT_EQ(give_hint(g, EMPTY_CELL), EMPTY_CELL);
    EXPECT_EQ(g.values[EMPTY_CELL], RIGHT);
    EXPECT_TRUE(g.hinted[EMPTY_CELL]);
    EXPECT_EQ(g.mistakes, 1u);  // only the wrong placement counted
    EXPECT_EQ(g.hints, 1u);
    EXPECT_EQ(g.notes[36], bits({8}));

    EXPECT_EQ(undo_move(g), EMPTY_CELL);
    EXPECT_EQ(g.values[EMPTY_CELL], WRONG);
    EXPECT_FALSE(g.hinted[EMPTY_CELL]);
    EXPECT_EQ(g.notes[36], bits({5, 8}));
    EXPECT_EQ(g.hints, 1u);

    EXPECT_EQ(give_hint(g, Cell{80}), Cell{80});
    EXPECT_EQ(g.values[80], 9);
}

namespace {

// A game whose values are the known grid except the cells listed, which are empty;
// every cell is a given so that only the hint's own choice is under test.
SudokuGame game_missing(std::initializer_list<Cell> empty, std::string_view keep = SOLUTION) {
    SudokuPuzzle p;
    p.solution = grid_from(SOLUTION);
    p.givens = grid_from(keep);
    for (const Cell c : empty) p.givens[c] = 0;
    return new_sudoku_game(p);
}

}  // namespace

TEST(SudokuGame, hint_without_a_usable_selection_follows_the_order_of_choice) {
    // Row 4 without its middle box: three cells with candidates {3, 5, 8} each; the rest
    // of the board is empty. No single of either kind; 39 is the lowest of the fewest.
    std::string row_four(81, '0');
    for (const Cell c : {36, 37, 38, 42, 43, 44}) row_four[c] = SOLUTION[c];
    // The 1s at 7, 18, 32 and 67 give row 1 a hidden single at 12; row 8, full but for
    // cell 80, gives 80 a naked single. The naked single wins though its unit comes later.
    std::string both_singles(81, '0');
    for (const Cell c : {7, 18, 32, 67}) both_singles[c] = '1';
    for (Cell c = 72; c < 80; ++c) both_singles[c] = SOLUTION[c];

    struct Case {
        const char* name;
        SudokuGame game;
        std::optional<Cell> selected;
        Cell want;
    };
    const Case cases[] = {
        {"naked single, no selection", game_missing({70, 5}), std::nullopt, 5},
        {"naked single, selected given", game_missing({70, 5}), Cell{0}, 5},
        {"naked single before an earlier unit's hidden single", game_missing({}, both_singles),
         std::nullopt, 80},
        {"fewest candidates", game_missing({}, row_four), std::nullopt, 39},
        {"empty board", game_missing({}, std::string(81, '0')), std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SudokuGame g = c.game;
        EXPECT_EQ(give_hint(g, c.selected), c.want) << c.name;
        EXPECT_EQ(g.values[c.want], g.solution[c.want]) << c.name;
    }
}

TEST(SudokuGame, hint_prefers_a_hidden_single_over_the_fewest_candidates) {
    // The 1s at 7, 18, 32 and 67 leave row 1 one place for a 1: cell 12.
    std::string ones(81, '0');
    for (const Cell c : {7, 18, 32, 67}) ones[c] = '1';
    SudokuGame g = game_missing({}, ones);
    EXPECT_EQ(give_hint(g, std::nullopt), Cell{12});
    EXPECT_EQ(g.values[12], 1);
}

TEST(SudokuGame, hint_skips_given_hinted_and_right_selections_and_a_wrong_digit_is_a_target) {
    SudokuGame g = game_missing({5, 70});
    g.values[5] = 1;  // wrong (solution 8); the copy the hint looks at drops it
    EXPECT_EQ(give_hint(g, Cell{3}), Cell{5});
    EXPECT_EQ(g.values[5], 8);
    EXPECT_EQ(give_hint(g, Cell{5}), Cell{70});  // selected cell is hinted now
    EXPECT_EQ(g.mistakes, 0u);
    EXPECT_EQ(g.hints, 2u);
}

TEST(SudokuGame, hint_on_a_finished_board_does_nothing) {
    SudokuGame g = game_missing({});
    const SudokuGame before = g;
    EXPECT_EQ(give_hint(g, Cell{10}), std::nullopt);
    EXPECT_EQ(give_hint(g, std::nullopt), std::nullopt);
    EXPECT_EQ(g, before);
}

TEST(SudokuGame, digit_complete_needs_all_nine_cells_right) {
    SudokuGame g = game_missing({0});  // 5 missing at cell 0
    EXPECT_FALSE(digit_complete(g, 5));
    EXPECT_TRUE(digit_complete(g, 3));
    g.values[0] = 3;  // wrong: the 3s stay complete, the 5s not
    EXPECT_TRUE(digit_complete(g, 3));
    EXPECT_FALSE(digit_complete(g, 5));
    g.values[0] = 5;
    EXPECT_TRUE(digit_complete(g, 5));
    // A wrong 5 elsewhere does not make up for the missing one.
    g = game_missing({0, 1});
    g.values[1] = 5;
    EXPECT_FALSE(digit_complete(g, 5));
}

TEST(SudokuGame, undo_puts_the_entries_back_from_the_last_to_the_first) {
    // Moves never list a cell twice, but a restored step may; the aimed cell's own entry,
    // listed first, is what it comes back to.
    SudokuGame g = row_zero_game();
    g.undo.push_back(SudokuUndo{
        EMPTY_CELL, {{EMPTY_CELL, WRONG, bits({1}), false}, {EMPTY_CELL, 0, bits({2}), true}}});
    EXPECT_EQ(undo_move(g), EMPTY_CELL);
    EXPECT_EQ(g.values[EMPTY_CELL], WRONG);
    EXPECT_EQ(g.notes[EMPTY_CELL], bits({1}));
    EXPECT_FALSE(g.hinted[EMPTY_CELL]);
}

TEST(SudokuGameDeath, a_cell_above_80_stops_the_program) {
    SudokuGame g = row_zero_game();
    EXPECT_DEATH((void)place_digit(g, 81, 1), "out of range");
}

TEST(SudokuGame, counts_stop_at_their_largest_value_instead_of_wrapping) {
    // A restored record may carry any count; one more must not read as none at all.
    SudokuGame g = row_zero_game();
    g.mistakes = UINT32_MAX;
    g.hints = UINT32_MAX;
    ASSERT_TRUE(place_digit(g, EMPTY_CELL, WRONG));
    ASSERT_TRUE(give_hint(g, Cell{41}).has_value());
    EXPECT_EQ(g.mistakes, UINT32_MAX);
    EXPECT_EQ(g.hints, UINT32_MAX);
}
