/*
 * Checks that a puzzle stack game survives being saved and restored: puzzlestack_saved_clone turns
 * a game into a Saved record, and restore_puzzlestack checks a record and gives back either a game
 * or no value. The records come from a few scripted moves, from random play or from a fresh seed,
 * and several tests then change them by hand before restoring. A falling or held piece counts its
 * kind from 0 in the game but from 1 in the record, as the board cells do. Some restored games are
 * played on, to show that extreme values which pass the restore do not break the rules.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "vg_core/puzzlestack/falling.hpp"
#include "vg_core/puzzlestack/pieces.hpp"
#include "vg_core/puzzlestack/record.hpp"
#include "vg_core/puzzlestack/rotation.hpp"
#include "vg_core/random.hpp"

namespace {

using namespace vg_core;
using namespace vg_core::puzzlestack;

// A game a few pieces in, with something held and a piece falling.
PuzzleStackGame played_game(uint32_t seed) {
    PuzzleStackGame game = new_puzzlestack_game(seed);
    // A new game has no falling piece, so the first one is spawned here; after that, a hard drop
    // locks the piece and brings in the next one.
    EXPECT_TRUE(spawn_piece(game, std::nullopt));
    for (int i = 0; i < 6 && !game.over; ++i) {
        (void)shift_piece(game, i % 2 == 0 ? -1 : 1);
        (void)rotate_piece(game, i % 3 == 0);
        // The hold slot starts empty, so this fills it and takes one more piece from the bag. The
        // clone test needs a held piece.
        if (i == 2) (void)hold_piece(game);
        (void)hard_drop(game);
    }
    (void)gravity_step(game, 100.0, false);
    return game;
}

TEST(PuzzleStackRecord, clone_writes_kinds_one_higher_and_restores_equal) {
    PuzzleStackGame game = played_game(2026);
    ASSERT_TRUE(game.active.has_value());
    ASSERT_TRUE(game.hold.has_value());
    // Unusual values go into the timers and counters, so that a field lost on the way shows up
    // when whole games are compared below.
    game.fall_ms = 12.5;
    game.lock_ms = 3.25;
    game.combo = 2;
    game.b2b = true;
    game.lock_resets = 4;
    const Saved saved = puzzlestack_saved_clone(game);
    // The board is 22 rows of 10 cells, stored row by row: cell (x, y) is at y * 10 + x.
    EXPECT_EQ(saved.board.size(), 220u);
    EXPECT_EQ(saved.active->kind, game.active->kind + 1);
    EXPECT_EQ(saved.active->x, game.active->x);
    EXPECT_EQ(saved.active->y, game.active->y);
    EXPECT_EQ(saved.active->rot, game.active->rot);
    EXPECT_EQ(*saved.hold, *game.hold + 1);
    // Kinds go up by one in the record, but next is a position in the bag sequence and is copied
    // as it is.
    EXPECT_EQ(saved.next, game.next);
    EXPECT_EQ(saved.pieces, game.pieces);
    EXPECT_EQ(saved.fall_ms, 12.5);
    EXPECT_EQ(saved.lowest_y, game.lowest_y);
    const auto restored = restore_puzzlestack(saved);
    ASSERT_TRUE(restored.has_value());
    EXPECT_EQ(*restored, game);
    EXPECT_EQ(puzzlestack_saved_clone(*restored), saved);

    // Nothing falling, nothing held: absent in the record, and not over when restored.
    PuzzleStackGame fresh = new_puzzlestack_game(1);
    const Saved empty = puzzlestack_saved_clone(fresh);
    EXPECT_FALSE(empty.active.has_value() || empty.hold.has_value());
    const auto back = restore_puzzlestack(empty);
    ASSERT_TRUE(back.has_value());
    EXPECT_FALSE(back->over || back->active.has_value());
}

TEST(PuzzleStackRecord, restore_refuses_invalid_records) {
    const Saved valid = puzzlestack_saved_clone(played_game(7));
    // The damage functions write through s.active, so the base record must have a falling piece.
    // It must also restore undamaged, or a refusal below would prove nothing about the damage.
    ASSERT_TRUE(valid.active.has_value());
    ASSERT_TRUE(restore_puzzlestack(valid).has_value());
    // NaN needs a case of its own: a comparison such as NaN < 0 is false, so a check for negative
    // times alone would let it through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* why;
        std::function<void(Saved&)> damage;
    };
    // Each entry does its damage to a fresh copy of the valid record. Index 219 is the last cell,
    // column 9 of row 21. The extreme x and y values also test that adding a cell offset to them
    // does not overflow into a position that seems to fit.
    const Case cases[] = {
        {"219 cells", [](Saved& s) { s.board.pop_back(); }},
        {"221 cells", [](Saved& s) { s.board.push_back(0); }},
        {"cell 8", [](Saved& s) { s.board[219] = 8; }},
        {"hold 0", [](Saved& s) { s.hold = 0; }},
        {"hold 8", [](Saved& s) { s.hold = 8; }},
        {"active kind 0", [](Saved& s) { s.active->kind = 0; }},
        {"active kind 8", [](Saved& s) { s.active->kind = 8; }},
        {"active rot 4", [](Saved& s) { s.active->rot = 4; }},
        {"fall_ms negative", [](Saved& s) { s.fall_ms = -0.5; }},
        {"fall_ms NaN", [nan](Saved& s) { s.fall_ms = nan; }},
        {"lock_ms infinite", [inf](Saved& s) { s.lock_ms = inf; }},
        {"lock_ms minus infinity", [inf](Saved& s) { s.lock_ms = -inf; }},
        {"level 0", [](Saved& s) { s.level = 0; }},
        {"active off the well", [](Saved& s) { s.active->x = 12; }},
        {"active below the floor", [](Saved& s) { s.active->y = 21; }},
        {"active far above the well", [](Saved& s) { s.active->y = -5; }},
        {"active at the lowest y",
         [](Saved& s) { s.active->y = std::numeric_limits<int32_t>::min(); }},
        {"active x at the edge of the range",
         [](Saved& s) { s.active->x = std::numeric_limits<int32_t>::max(); }},
        {"active on a filled cell",
         [](Saved& s) {
             s.active = SavedPiece{2, 0, 3, 5};  // square: cells (4,5) (5,5) (4,6) (5,6)
             s.board[5 * 10 + 4] = 1;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Saved s = valid;
        c.damage(s);
        EXPECT_FALSE(restore_puzzlestack(s).has_value());
    }
}

TEST(PuzzleStackRecord, restore_accepts_values_at_the_edges_of_their_ranges) {
    Saved valid = puzzlestack_saved_clone(new_puzzlestack_game(5));
    // SavedPiece takes kind, rotation, x and y in that order. Kind 3 is the T, which is kind 2 in
    // the game.
    valid.active = SavedPiece{3, 0, 3, 5};
    struct Case {
        const char* why;
        std::function<void(Saved&)> change;
    };
    const Case cases[] = {
        {"cell 7", [](Saved& s) { s.board[219] = 7; }},
        {"hold 1", [](Saved& s) { s.hold = 1; }},
        {"hold 7", [](Saved& s) { s.hold = 7; }},
        {"active kind 1 in state 3",
         [](Saved& s) {
             s.active = SavedPiece{1, 3, 3, 5};
         }},
        {"active kind 7",
         [](Saved& s) {
             s.active = SavedPiece{7, 2, 3, 5};
         }},
        {"active four rows above the well",
         [](Saved& s) {
             // The upright line covers rows y to y + 3, so at y -4 its lowest cell is in row -1,
             // just outside the well. One row higher, y -5, is refused in the test above.
             s.active = SavedPiece{1, 1, 0, -4};
         }},
        {"active resting on the floor",
         [](Saved& s) {
             // The square covers rows 20 and 21 here, and 21 is the last row.
             s.active = SavedPiece{2, 0, 3, 20};
         }},
        {"no active piece", [](Saved& s) { s.active.reset(); }},
        {"timers at 0 and level 1",
         [](Saved& s) {
             s.fall_ms = 0.0;
             s.lock_ms = 0.0;
             s.level = 1;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Saved s = valid;
        c.change(s);
        const auto restored = restore_puzzlestack(s);
        ASSERT_TRUE(restored.has_value());
        EXPECT_FALSE(restored->over);
        // An accepted record must come back unchanged: restoring may not clamp or correct a value
        // without a sign of it.
        EXPECT_EQ(puzzlestack_saved_clone(*restored), s);
    }
}

TEST(PuzzleStackRecord, a_piece_just_above_the_well_restores_and_falls_in) {
    Saved saved = puzzlestack_saved_clone(new_puzzlestack_game(3));
    saved.active = SavedPiece{1, 1, -2, -4};  // the line, upright in column 0, rows -4 to -1
    auto game = restore_puzzlestack(saved);
    ASSERT_TRUE(game.has_value());
    const auto out = hard_drop(*game);
    ASSERT_TRUE(out.has_value());
    // The line falls from y -4 to y 18, which is 22 rows at two points each. Its cells then fill
    // rows 18 to 21 of column 0, stored as kind 0 + 1.
    EXPECT_EQ(game->score, 2u * 22u);
    EXPECT_EQ(game->board[21 * 10 + 0], 1);
    saved.fall_ms = -0.0;  // not below zero
    EXPECT_TRUE(restore_puzzlestack(saved).has_value());
}

TEST(PuzzleStackRecord, extreme_restored_counters_play_on_without_wrapping) {
    Saved saved = puzzlestack_saved_clone(played_game(11));
    saved.combo = std::numeric_limits<int32_t>::max();
    // Two points are enough to pass the top of the range, and a soft drop gives one point a row.
    saved.score = std::numeric_limits<uint32_t>::max() - 1;
    saved.lines = std::numeric_limits<uint32_t>::max();
    saved.level = std::numeric_limits<uint32_t>::max();
    saved.next = std::numeric_limits<uint32_t>::max();
    saved.pieces = std::numeric_limits<uint32_t>::max();
    saved.lock_resets = std::numeric_limits<uint32_t>::max();
    // Since y grows downwards, this lies above any row a piece can be in, and a plain subtraction
    // from it could overflow.
    saved.lowest_y = std::numeric_limits<int32_t>::min();
    // At about 16.6 ms a row this stands for far more rows than an integer can count, so the fall
    // has to end at the floor.
    saved.fall_ms = 1e300;
    auto game = restore_puzzlestack(saved);
    ASSERT_TRUE(game.has_value());
    // A million milliseconds take a piece to the floor and past the 500 ms lock time, so pieces
    // keep locking until the game is over or 50 rounds have passed.
    for (int i = 0; i < 50 && !game->over; ++i) {
        (void)shift_piece(*game, 1);
        (void)rotate_piece(*game, false);
        (void)gravity_step(*game, 1e6, true);
    }
    EXPECT_EQ(game->score, std::numeric_limits<uint32_t>::max());
    EXPECT_EQ(game->pieces, std::numeric_limits<uint32_t>::max());
}

// Plays many seeded games with random inputs: every state must keep the rules'
// invariants, and a record taken at any time restores to the same game.
TEST(PuzzleStackRecord, random_play_keeps_invariants_and_records_round_trip) {
    for (uint32_t seed = 0; seed < 40; ++seed) {
        PuzzleStackGame game = new_puzzlestack_game(seed);
        ASSERT_TRUE(spawn_piece(game, std::nullopt));
        // The inputs have their own seeded generator, so a failing seed can be played again with
        // the same moves.
        Mulberry32 input = Mulberry32::seeded(seed + 1000);
        for (int step = 0; step < 3000 && !game.over; ++step) {
            switch (pick_below(input, 7)) {
                case 0:
                    (void)shift_piece(game, -1);
                    break;
                case 1:
                    (void)shift_piece(game, 1);
                    break;
                case 2:
                    (void)rotate_piece(game, pick_below(input, 2) == 0);
                    break;
                case 3:
                    (void)hold_piece(game);
                    break;
                case 4:
                    // A hard drop is made in one of ten such picks. More of them would end games
                    // early and leave less time for sliding, turning and resting.
                    if (pick_below(input, 10) == 0) (void)hard_drop(game);
                    break;
                default:
                    (void)gravity_step(game, 16.7 * (1 + pick_below(input, 4)),
                                       pick_below(input, 3) == 0);
            }
            for (uint8_t cell : game.board) ASSERT_LE(cell, 7);
            if (game.active) {
                const Piece& p = *game.active;
                ASSERT_TRUE(piece_fits(game, p.kind, p.rot, p.x, p.y));
                ASSERT_LE(game.lock_resets, 15u);
            } else {
                // Between calls, a game without a falling piece can only be a finished one,
                // because a lock brings in the next piece at once.
                ASSERT_TRUE(game.over);
            }
            // Up to 31 records are taken from a game, at steps 0, 97, 194 and so on to 2910.
            if (step % 97 == 0 && !game.over) {  // a finished game is never kept
                const auto restored = restore_puzzlestack(puzzlestack_saved_clone(game));
                ASSERT_TRUE(restored.has_value());
                EXPECT_EQ(*restored, game);
            }
        }
        // Ten rows make a level, counted from 1: 9 rows give 9 / 10 + 1 = 1 and 10 rows give 2.
        EXPECT_EQ(game.level, game.lines / 10 + 1);
        EXPECT_GE(game.pieces, 2u);
    }
}

}  // namespace

namespace {

using namespace vg_core::puzzlestack;

TEST(PuzzleStackRecord, restored_well_with_full_rows_clears_them_with_the_next_lock) {
    // Play never leaves a full row, but a damaged record may: a lock then clears more
    // than four rows, which scores as four.
    Saved saved = puzzlestack_saved_clone(new_puzzlestack_game(4));
    for (size_t i = 10 * 10; i < 220; ++i) saved.board[i] = 3;  // rows 10 to 21 full
    // The square lands on the full rows, with its cells in rows 8 and 9, so it falls 7 rows for 14
    // points.
    saved.active = SavedPiece{2, 0, 3, 1};                      // a square in rows 1 and 2
    auto game = restore_puzzlestack(saved);
    ASSERT_TRUE(game.has_value());
    const auto out = hard_drop(*game);
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(out->cleared, 12u);
    EXPECT_TRUE(out->four_rows);
    EXPECT_EQ(game->lines, 12u);
    // Points use the level before the lock. The 12 rows would give level 12 / 10 + 1 = 2, but the
    // clear still scores 800 times 1.
    EXPECT_EQ(game->score, 2u * 7u + 800u);
    EXPECT_EQ(game->board[9 * 10 + 4], 0);
    // The 12 removed rows were all below the square, so its cells move from rows 8 and 9 to rows
    // 20 and 21.
    EXPECT_EQ(game->board[21 * 10 + 4], 2);  // the square fell to the floor
}

}  // namespace
