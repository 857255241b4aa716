/*
 * Plays one fixed Sudoku game, turns it into a Saved record and checks both directions: what the
 * record holds and which records restore_sudoku takes back. played_game builds the shared history,
 * and tests index its undo list by position, so adding or reordering moves there shifts the
 * expectations. The refusal and limit tests change a copy of one good record, which ties each
 * result to that change.
 */
#include "vg_core/sudoku/keeping.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "fixtures.hpp"

using namespace vg_core::sudoku;
using sudoku_test::grid_from;
using sudoku_test::SOLUTION;

namespace {

// A game with every kind of move in its history.
SudokuGame played_game() {
    SudokuPuzzle p;
    // All 64 bits are set, so a seed that passed through a narrower type or a double would not
    // compare equal in the record test.
    p.seed = 0xFFFFFFFFFFFFFFFFull;
    p.level = Difficulty::Expert;
    p.solution = grid_from(SOLUTION);
    // Even cells become givens and odd ones stay open, which is why the moves below touch only
    // cells 1, 3, 5, 7 and 79.
    for (Cell c = 0; c < 81; c += 2) p.givens[c] = p.solution[c];
    SudokuGame g = new_sudoku_game(p);
    EXPECT_TRUE(toggle_note(g, 1, 3));
    EXPECT_TRUE(toggle_note(g, 3, 3));
    EXPECT_TRUE(toggle_note(g, 3, 9));
    EXPECT_TRUE(place_digit(g, 5, 4));  // wrong
    EXPECT_TRUE(place_digit(g, 1, 3));  // right: clears note 3 of cell 3
    EXPECT_TRUE(erase_cell(g, 5));
    EXPECT_TRUE(give_hint(g, Cell{7}).has_value());
    EXPECT_TRUE(toggle_note(g, 79, 1));
    return g;
}

}  // namespace

TEST(SudokuKeeping, record_holds_the_game_as_text_and_lists) {
    const SudokuGame g = played_game();
    const Saved s = sudoku_saved_record(g, 12.5);
    EXPECT_EQ(s.level, "expert");
    EXPECT_EQ(s.seed, 0xFFFFFFFFFFFFFFFFull);
    EXPECT_EQ(s.solution, SOLUTION);
    // With even cells given, a solution that opens 534 leaves 5040. The 3 placed in cell 1 makes
    // that 5340 in values, while cell 3 holds only notes.
    EXPECT_EQ(s.givens.substr(0, 4), "5040");
    EXPECT_EQ(s.values.substr(0, 4), "5340");
    ASSERT_EQ(s.notes.size(), 81u);
    EXPECT_EQ(s.notes[3], digit_bit(9));
    EXPECT_EQ(s.hinted[7], '1');
    EXPECT_EQ(std::count(s.hinted.begin(), s.hinted.end(), '1'), 1);
    EXPECT_EQ(s.mistakes, 1u);
    EXPECT_EQ(s.hints, 1u);
    ASSERT_EQ(s.undo.size(), 8u);
    // Entry 4 is the placement of 3 in cell 1. Its before list has the placed cell with its old
    // note 3, then cell 3 with notes 3 and 9, 0x0008 + 0x0200 = 0x0208, because the placement
    // removed one of them.
    EXPECT_EQ(s.undo[4], (SavedStep{1, {{1, 0, digit_bit(3), false}, {3, 0, 0x0208, false}}}));
    EXPECT_EQ(s.secs, 12.5);
}

TEST(SudokuKeeping, record_then_restore_gives_back_the_same_game_and_clock) {
    const SudokuGame g = played_game();
    for (const double secs : {0.0, 12.5, 86400.25}) {
        const auto r = restore_sudoku(sudoku_saved_record(g, secs));
        ASSERT_TRUE(r) << secs;
        EXPECT_EQ(r->game, g);
        EXPECT_EQ(r->secs, secs);
    }
    // The restored history still undoes.
    auto r = restore_sudoku(sudoku_saved_record(g, 1.0));
    ASSERT_TRUE(r);
    // The loop runs until undo_move reports nothing left to take back, so the end state must be
    // the bare givens with no notes.
    while (undo_move(r->game)) {
    }
    EXPECT_EQ(r->game.values, g.givens);
    EXPECT_EQ(r->game.notes, (std::array<uint16_t, 81>{}));
}

TEST(SudokuKeeping, restore_accepts_any_case_and_negative_zero) {
    Saved s = sudoku_saved_record(played_game(), 3.0);
    s.level = "EXPERT";
    // The comparison -0.0 < 0.0 is false, so a zero with its sign bit set does not count as a
    // negative clock.
    s.secs = -0.0;
    const auto r = restore_sudoku(s);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->game.level, Difficulty::Expert);
    // Non-given cells may hold any digit and hinted flags are taken as stored.
    s.values[1] = '9';
    s.hinted[1] = '1';
    EXPECT_TRUE(restore_sudoku(s));
}

TEST(SudokuKeeping, restore_refuses_each_broken_field) {
    const Saved good = sudoku_saved_record(played_game(), 3.0);
    ASSERT_TRUE(restore_sudoku(good));
    // A grid whose rows and columns are fine but whose boxes repeat digits.
    std::string latin(81, '0');
    // Each row is the one above shifted by one: 123456789, then 234567891. Rows and columns hold
    // every digit once, but the first box reads 123, 234, 345.
    for (size_t c = 0; c < 81; ++c) latin[c] = static_cast<char>('1' + (c / 9 + c % 9) % 9);

    struct Case {
        const char* name;
        std::function<void(Saved&)> breaks;
    };
    // Several cases sit one step past a limit: cell 81, value 10, and ':' which follows '9' in
    // ASCII. The cell 1 << 40 has zero low 32 bits, so narrowing it before the range check would
    // turn it into the valid cell 0.
    const Case cases[] = {
        {"unknown level", [](Saved& s) { s.level = "expert!"; }},
        {"empty level", [](Saved& s) { s.level.clear(); }},
        {"80 givens", [](Saved& s) { s.givens.pop_back(); }},
        {"82 values", [](Saved& s) { s.values.push_back('0'); }},
        {"letter in values", [](Saved& s) { s.values[1] = 'a'; }},
        {"letter in givens", [](Saved& s) { s.givens[1] = ':'; }},
        {"solution with a hole", [](Saved& s) { s.solution[40] = '0'; }},
        {"solution with a repeat in a row", [](Saved& s) { s.solution[1] = s.solution[0]; }},
        {"solution with repeats in boxes",
         [latin](Saved& s) {
             s.solution = latin;
             // Clearing the givens keeps them from clashing with the new solution, so only the
             // boxes are left to refuse.
             s.givens = std::string(81, '0');
         }},
        {"given differs from values", [](Saved& s) { s.values[0] = '1'; }},
        {"given differs from solution",
         [](Saved& s) {
             // Values gets the same 9, so the given agrees with it and only the solution, with 3
             // there, disagrees.
             s.givens[1] = '9';
             s.values[1] = '9';
         }},
        {"80 notes", [](Saved& s) { s.notes.pop_back(); }},
        {"note bit 0", [](Saved& s) { s.notes[3] |= 1; }},
        {"note bit 10", [](Saved& s) { s.notes[3] |= 0x0400; }},
        {"note bit 15", [](Saved& s) { s.notes[80] = 0x8000; }},
        {"hinted 2", [](Saved& s) { s.hinted[4] = '2'; }},
        {"80 hinted", [](Saved& s) { s.hinted.pop_back(); }},
        {"negative secs", [](Saved& s) { s.secs = -0.5; }},
        {"infinite secs", [](Saved& s) { s.secs = std::numeric_limits<double>::infinity(); }},
        {"nan secs", [](Saved& s) { s.secs = std::nan(""); }},
        {"undo cell 81", [](Saved& s) { s.undo[0].cell = 81; }},
        {"before cell 81", [](Saved& s) { s.undo[4].before[1].cell = 81; }},
        {"before cell far away", [](Saved& s) { s.undo[4].before[1].cell = 1ull << 40; }},
        {"before value 10", [](Saved& s) { s.undo[2].before[0].value = 10; }},
        {"before note bit 0", [](Saved& s) { s.undo[2].before[0].notes = 0x0003; }},
    };
    for (const Case& c : cases) {
        Saved s = good;
        c.breaks(s);
        EXPECT_FALSE(restore_sudoku(s)) << c.name;
    }
}

TEST(SudokuKeeping, restore_accepts_undo_entries_at_their_limits) {
    const Saved good = sudoku_saved_record(played_game(), 3.0);
    struct Case {
        const char* name;
        SavedStep step;
    };
    const Case cases[] = {
        {"step at the last cell", {80, {{80, 0, 0, false}}}},
        {"entry at the last cell", {40, {{40, 0, 0, false}, {80, 0, 0, false}}}},
        {"value 9", {40, {{40, 9, 0, false}}}},
        {"notes of every digit", {40, {{40, 0, 0x03FE, false}}}},
        {"hinted entry", {40, {{40, 6, 0, true}}}},
        {"step without entries", {40, {}}},
    };
    for (const Case& c : cases) {
        Saved s = good;
        s.undo.push_back(c.step);
        const auto r = restore_sudoku(s);
        ASSERT_TRUE(r) << c.name;
        EXPECT_EQ(r->game.undo.back().cell, c.step.cell) << c.name;
        EXPECT_EQ(r->game.undo.back().before.size(), c.step.before.size()) << c.name;
    }
}
