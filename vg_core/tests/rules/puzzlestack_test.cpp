/*
 * Pins down the rules of the puzzle stack game one at a time: the order of the bag, spawning, fit,
 * turning with kicks, gravity, locking, scoring, the end of a game, holding and themes. Many tests
 * place a piece by hand with game_with_piece and fill rows with fill_row, then make one move and
 * compare the result with numbers worked out from the rules. Moves and gravity change the falling
 * piece, while lock_piece, reached directly or through hard_drop and gravity_step, writes it to
 * the board, clears rows, scores and spawns the next piece. Rows are numbered downwards from 0 to
 * 21, so a smaller y is higher.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <set>

#include "vg_core/puzzlestack/falling.hpp"
#include "vg_core/puzzlestack/pieces.hpp"
#include "vg_core/puzzlestack/record.hpp"
#include "vg_core/puzzlestack/rotation.hpp"
#include "vg_core/puzzlestack/scoring.hpp"
#include "vg_core/puzzlestack/themes.hpp"
#include "vg_core/random.hpp"

namespace {

using namespace vg_core;
using namespace vg_core::puzzlestack;

// These are the game's own kinds, counted from 0. A board cell holds the kind plus one, because 0
// means empty.
constexpr uint8_t LINE_KIND = 0, SQUARE_KIND = 1, T_KIND = 2;

// Fills row y with the value 5, leaving column hole_x empty. The default of -1 matches no column,
// so the row is then full. Rows with a hole can carry a stack without being cleared.
void fill_row(Well& well, int32_t y, int32_t hole_x = -1) {
    for (int32_t x = 0; x < WIDTH; ++x)
        well[static_cast<size_t>(y * WIDTH + x)] = x == hole_x ? 0 : 5;
}

// Reads a cell without checking the range, so x and y must be inside the well.
uint8_t at(const Well& well, int32_t x, int32_t y) {
    return well[static_cast<size_t>(y * WIDTH + x)];
}

// Puts a piece at a chosen place without spawn_piece, so nothing is taken from the bag and the fit
// is not checked. lowest_y must match y, because the lock timer rule compares later rows with it.
// Piece takes x, y, rotation and kind, which is not the order of SavedPiece.
PuzzleStackGame game_with_piece(uint8_t kind, uint8_t rot, int32_t x, int32_t y) {
    PuzzleStackGame game = new_puzzlestack_game(77);
    game.active = Piece{x, y, rot, kind};
    game.lowest_y = y;
    return game;
}

TEST(PuzzleStackBag, every_bag_holds_each_kind_once_and_is_repeatable) {
    for (uint32_t seed : {0u, 1u, 123456u, 0xFFFFFFFFu}) {
        // Bag 613566755 covers indexes 4294967285 to 4294967291. The bag after it would start at
        // 4294967292 and run past the 32-bit range before its seventh piece.
        for (uint32_t bag : {0u, 1u, 5u, 613566755u}) {  // the last is the final whole bag
            std::set<uint8_t> kinds;
            for (uint32_t i = 0; i < 7; ++i) {
                const uint8_t kind = bag_piece(seed, bag * 7 + i);
                EXPECT_EQ(kind, bag_piece(seed, bag * 7 + i));
                kinds.insert(kind);
            }
            // Seven different kinds with the largest below 7 can only be 0 to 6, each once.
            EXPECT_EQ(kinds.size(), 7u);
            EXPECT_LT(*kinds.rbegin(), 7u);
        }
    }
    // Each bag has a generator of its own: seed XOR (bag + 1) * 0x9E3779B1.
    EXPECT_EQ(bag_piece(9, 10), seven_bag(9u ^ (2u * 0x9E3779B1u))[3]);
    (void)bag_piece(9, 0xFFFFFFFFu);  // the last index stays in range

    // Worked out independently from the bag rule: two bags of seed 5.
    std::vector<uint8_t> sequence;
    for (uint32_t i = 0; i < 14; ++i) sequence.push_back(bag_piece(5, i));
    // Fixed numbers catch a change in the generator or the shuffle that the checks above would
    // miss, since those compare the code with itself. Such a change would give existing seeds and
    // records other pieces.
    EXPECT_EQ(sequence, (std::vector<uint8_t>{6, 4, 5, 0, 2, 1, 3, 1, 6, 3, 2, 5, 4, 0}));
}

TEST(PuzzleStackSpawn, row_1_when_it_fits_else_row_0_else_over) {
    PuzzleStackGame game = new_puzzlestack_game(5);
    EXPECT_EQ(game.combo, -1);
    EXPECT_EQ(game.level, 1u);
    ASSERT_TRUE(spawn_piece(game, T_KIND));
    // The piece starts in state 0 at column 3, row 1.
    EXPECT_EQ(*game.active, (Piece{3, 1, 0, T_KIND}));
    EXPECT_EQ(game.lowest_y, 1);
    EXPECT_EQ(game.next, 0u);  // an explicit kind takes nothing from the bag

    // T in state 0 at row 1 covers (4,1) (3,2) (4,2) (5,2).
    game = new_puzzlestack_game(5);
    // The filled cell (4,2) is in the way at row 1. At row 0 the T covers (4,0) (3,1) (4,1) (5,1),
    // which are free.
    game.board[2 * WIDTH + 4] = 1;
    ASSERT_TRUE(spawn_piece(game, T_KIND));
    EXPECT_EQ(game.active->y, 0);
    EXPECT_EQ(game.lowest_y, 0);

    game = new_puzzlestack_game(5);
    // Cell (4,1) is covered by the T at row 1 and also at row 0, so both tries fail.
    game.board[1 * WIDTH + 4] = 1;
    EXPECT_FALSE(spawn_piece(game, T_KIND));
    EXPECT_TRUE(game.over);
    EXPECT_FALSE(game.active.has_value());

    game = new_puzzlestack_game(5);
    // Leftovers from an earlier piece must not carry over, or the new piece could fall or lock too
    // early.
    game.fall_ms = 3;
    game.lock_ms = 4;
    game.lock_resets = 5;
    ASSERT_TRUE(spawn_piece(game, std::nullopt));
    EXPECT_EQ(game.active->kind, bag_piece(5, 0));
    EXPECT_EQ(game.next, 1u);
    EXPECT_EQ(game.pieces, 1u);
    EXPECT_EQ(game.fall_ms, 0.0);
    EXPECT_EQ(game.lock_ms, 0.0);
    EXPECT_EQ(game.lock_resets, 0u);
}

TEST(PuzzleStackFit, walls_floor_and_the_space_above) {
    PuzzleStackGame game = new_puzzlestack_game(1);
    EXPECT_TRUE(piece_fits(game, LINE_KIND, 1, -2, 0));  // its cells are in column 0
    // The upright line sits in the third column of its frame, so x -2 means column 0 and x -3
    // means column -1.
    EXPECT_FALSE(piece_fits(game, LINE_KIND, 1, -3, 0));
    // Lying flat, the line covers columns 7 to 10, and 9 is the last.
    EXPECT_FALSE(piece_fits(game, LINE_KIND, 0, 7, 0));
    EXPECT_TRUE(piece_fits(game, LINE_KIND, 1, 0, -4));  // wholly above the well
    EXPECT_TRUE(piece_fits(game, LINE_KIND, 1, 0, 18));
    // The line covers rows y to y + 3: 18 ends at the last row, 21, and 19 would need row 22.
    EXPECT_FALSE(piece_fits(game, LINE_KIND, 1, 0, 19));
    // Adding an offset to these values in 32 bits would overflow, so they must be judged without
    // wrapping. There is no limit above the well, which is why the smallest y fits.
    EXPECT_FALSE(piece_fits(game, T_KIND, 0, INT32_MAX, 0));
    EXPECT_FALSE(piece_fits(game, T_KIND, 0, INT32_MIN, 0));
    EXPECT_TRUE(piece_fits(game, T_KIND, 0, 0, INT32_MIN));
    EXPECT_FALSE(piece_fits(game, T_KIND, 0, 0, INT32_MAX));
    game.board[21 * WIDTH + 0] = 3;
    EXPECT_FALSE(piece_fits(game, LINE_KIND, 1, -2, 18));
    // Cells above or at the top are given as they are, with no clipping. The order follows the
    // offset table: for the T in state 2 the first offset is (0,1) and the last is (1,2).
    const auto cells = piece_cells(Piece{4, -1, 2, T_KIND});
    EXPECT_EQ(cells[0], (WellCell{4, 0}));
    EXPECT_EQ(cells[3], (WellCell{5, 1}));
}

TEST(PuzzleStackLockResets, fifteen_restarts_then_the_timer_runs_until_a_new_low) {
    PuzzleStackGame game = game_with_piece(SQUARE_KIND, 0, 3, 20);  // resting on the floor
    // Steps right and left alternate, so the square stays on the floor away from the walls. The
    // first 15 moves set the timer back to 0; the 16th still moves the piece but leaves the timer
    // at 100.
    for (int i = 1; i <= 16; ++i) {
        game.lock_ms = 100;
        ASSERT_TRUE(shift_piece(game, i % 2 == 0 ? -1 : 1));
        EXPECT_EQ(game.lock_ms, i <= 15 ? 0.0 : 100.0) << "move " << i;
        EXPECT_EQ(game.lock_resets, static_cast<uint32_t>(std::min(i, 15)));
    }
    // Turning counts the same way; a falling piece does not restart the timer.
    PuzzleStackGame falling = game_with_piece(T_KIND, 0, 3, 5);
    falling.lock_ms = 50;
    ASSERT_TRUE(shift_piece(falling, 1));
    EXPECT_EQ(falling.lock_ms, 50.0);
    EXPECT_EQ(falling.lock_resets, 0u);

    // Reaching a lower row gives fifteen more.
    PuzzleStackGame ledge = game_with_piece(SQUARE_KIND, 0, 0, 18);
    ledge.board[20 * WIDTH + 1] = 1;  // the square rests on it at x 0 (cells 1 and 2)
    ledge.lock_resets = 15;
    ASSERT_TRUE(shift_piece(ledge, 2));  // off the ledge: it can fall again
    (void)gravity_step(ledge, row_time_ms(1, false) * 1.5, false);
    // One and a half row times move it down one row. Row 19 is below the old lowest_y of 18, and
    // that clears the used-up count.
    EXPECT_EQ(ledge.active->y, 19);
    EXPECT_EQ(ledge.lowest_y, 19);
    EXPECT_EQ(ledge.lock_resets, 0u);
}

// kick_offsets gives the four places tried after the plain turn has failed, so index 0 is test 2
// and index 3 is test 5. A negative dy moves the piece up.
TEST(PuzzleStackRotation, kicks_come_from_the_right_table) {
    // Kinds 2 to 6 share one table; from state 1 (or 3) both directions kick alike.
    for (uint8_t kind = 2; kind < 7; ++kind) {
        const auto a = kick_offsets(kind, 1, 0), b = kick_offsets(kind, 1, 2);
        const auto c = kick_offsets(kind, 3, 0), d = kick_offsets(kind, 3, 2);
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(a[i].dx, b[i].dx);
            EXPECT_EQ(a[i].dy, b[i].dy);
            EXPECT_EQ(c[i].dx, d[i].dx);
            EXPECT_EQ(c[i].dy, d[i].dy);
        }
        EXPECT_EQ(kick_offsets(kind, 0, 1)[1].dy, -1);
        EXPECT_EQ(kick_offsets(kind, 1, 0)[3].dy, -2);
    }
    // The line has a table of its own, in which the two directions out of state 1 differ: 2 to the
    // right against 1 to the left.
    EXPECT_EQ(kick_offsets(LINE_KIND, 1, 0)[0].dx, 2);
    EXPECT_EQ(kick_offsets(LINE_KIND, 1, 2)[0].dx, -1);
    EXPECT_EQ(kick_offsets(LINE_KIND, 3, 2)[3].dx, 1);
    EXPECT_EQ(kick_offsets(LINE_KIND, 3, 2)[3].dy, -2);
}

TEST(PuzzleStackRotation, every_turn_uses_its_row_of_the_kick_tables) {
    struct Row {
        uint8_t from, to;
        std::array<std::array<int, 2>, 4> kicks;
    };
    // The two tables as the game's rules give them, turn by turn (dy positive is down).
    const Row shared[] = {
        {0, 1, {{{-1, 0}, {-1, -1}, {0, 2}, {-1, 2}}}},
        {0, 3, {{{1, 0}, {1, -1}, {0, 2}, {1, 2}}}},
        {2, 1, {{{-1, 0}, {-1, -1}, {0, 2}, {-1, 2}}}},
        {2, 3, {{{1, 0}, {1, -1}, {0, 2}, {1, 2}}}},
        {1, 0, {{{1, 0}, {1, 1}, {0, -2}, {1, -2}}}},
        {1, 2, {{{1, 0}, {1, 1}, {0, -2}, {1, -2}}}},
        {3, 0, {{{-1, 0}, {-1, 1}, {0, -2}, {-1, -2}}}},
        {3, 2, {{{-1, 0}, {-1, 1}, {0, -2}, {-1, -2}}}},
    };
    const Row line[] = {
        {0, 1, {{{-2, 0}, {1, 0}, {-2, 1}, {1, -2}}}},
        {0, 3, {{{-1, 0}, {2, 0}, {-1, -2}, {2, 1}}}},
        {1, 0, {{{2, 0}, {-1, 0}, {2, -1}, {-1, 2}}}},
        {1, 2, {{{-1, 0}, {2, 0}, {-1, -2}, {2, 1}}}},
        {2, 1, {{{1, 0}, {-2, 0}, {1, 2}, {-2, -1}}}},
        {2, 3, {{{2, 0}, {-1, 0}, {2, -1}, {-1, 2}}}},
        {3, 0, {{{1, 0}, {-2, 0}, {1, 2}, {-2, -1}}}},
        {3, 2, {{{-2, 0}, {1, 0}, {-2, 1}, {1, -2}}}},
    };
    auto check = [](uint8_t kind, const Row& row) {
        const auto got = kick_offsets(kind, row.from, row.to);
        for (size_t i = 0; i < 4; ++i) {
            // The small integers are widened to int because a uint8_t would be printed as a
            // character.
            SCOPED_TRACE(testing::Message() << "kind " << int{kind} << " turn " << int{row.from}
                                            << " -> " << int{row.to} << " test " << i + 2);
            EXPECT_EQ(got[i].dx, row.kicks[i][0]);
            EXPECT_EQ(got[i].dy, row.kicks[i][1]);
        }
    };
    for (uint8_t kind = 2; kind < 7; ++kind)
        for (const Row& row : shared) check(kind, row);
    for (const Row& row : line) check(LINE_KIND, row);
}

TEST(PuzzleStackPieces, each_state_is_a_quarter_turn_of_the_one_before) {
    // Clockwise with y pointing down: (x, y) turns about the frame's centre to
    // (2c - y, x), c being 1.5 for the line and 1 for the three-wide kinds.
    for (uint8_t kind = 0; kind < KIND_COUNT; ++kind) {
        if (kind == SQUARE_KIND) continue;
        // Twice the centre keeps the sum in whole numbers. For the T, the offsets (1,0) (0,1)
        // (1,1) (2,1) of state 0 become (2,1) (1,0) (1,1) (1,2), which is state 1.
        const int twice_c = kind == LINE_KIND ? 3 : 2;
        for (uint8_t rot = 0; rot < 4; ++rot) {
            // Sets are compared, since the order of the four cells may differ between states.
            // Taking the next state modulo 4 also checks that state 3 leads back to state 0.
            std::set<std::pair<int, int>> turned, next;
            for (const Offset& o : PIECE_OFFSETS[kind][rot]) turned.insert({twice_c - o.dy, o.dx});
            for (const Offset& o : PIECE_OFFSETS[kind][(rot + 1) % 4]) next.insert({o.dx, o.dy});
            EXPECT_EQ(turned, next) << "kind " << int{kind} << " state " << int{rot};
        }
    }
    // The square is left out above because its four states are the same, down to the order of the
    // cells.
    for (uint8_t rot = 1; rot < 4; ++rot) {
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(PIECE_OFFSETS[SQUARE_KIND][rot][i].dx, PIECE_OFFSETS[SQUARE_KIND][0][i].dx);
            EXPECT_EQ(PIECE_OFFSETS[SQUARE_KIND][rot][i].dy, PIECE_OFFSETS[SQUARE_KIND][0][i].dy);
        }
    }
}

TEST(PuzzleStackRotation, turns_with_kicks_or_not_at_all) {
    struct Case {
        const char* why;
        uint8_t kind, rot;
        int32_t x, y;
        bool ccw;
        Piece expected;
    };
    // The T at y 20 would reach row 22 when turned, and so would test 2; test 3 lifts it to rows
    // 19 to 21. The line at the wall would start at column -2, then -3, and fits at 0. The line on
    // the floor needs four rows, and only test 5 raises it, to rows 18 to 21.
    const Case cases[] = {
        {"free turn clockwise", T_KIND, 0, 4, 5, false, {4, 5, 1, T_KIND}},
        {"free turn counter-clockwise", T_KIND, 0, 4, 5, true, {4, 5, 3, T_KIND}},
        {"T on the floor takes test 3 (-1, -1)", T_KIND, 0, 4, 20, false, {3, 19, 1, T_KIND}},
        {"line against the left wall takes (+2, 0)",
         LINE_KIND,
         1,
         -2,
         5,
         false,
         {0, 5, 2, LINE_KIND}},
        {"line 0 -> 1 on the floor takes test 5 (+1, -2)",
         LINE_KIND,
         0,
         3,
         20,
         false,
         {4, 18, 1, LINE_KIND}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        PuzzleStackGame game = game_with_piece(c.kind, c.rot, c.x, c.y);
        ASSERT_TRUE(rotate_piece(game, c.ccw));
        EXPECT_EQ(*game.active, c.expected);
    }

    PuzzleStackGame square = game_with_piece(SQUARE_KIND, 0, 3, 20);
    square.lock_ms = 100;
    // Turning the square counts as done but changes nothing. The lock timer keeps running, so a
    // resting square cannot be kept alive by turning it.
    EXPECT_TRUE(rotate_piece(square, false));
    EXPECT_EQ(*square.active, (Piece{3, 20, 0, SQUARE_KIND}));
    EXPECT_EQ(square.lock_ms, 100.0);

    // Boxed in: no position of the turn fits, nothing changes.
    PuzzleStackGame boxed = game_with_piece(T_KIND, 0, 4, 19);
    // Everything from row 15 down is filled except the T's own four cells. The kicks of this turn
    // lift it by one row at most, so the open rows above are out of reach.
    for (int32_t y = 15; y < HEIGHT; ++y)
        for (int32_t x = 0; x < WIDTH; ++x)
            if (!(y == 19 && x == 5) && !(y == 20 && x >= 4 && x <= 6))
                boxed.board[y * WIDTH + x] = 2;
    // Comparing with a full copy shows that a failed turn leaves the timers and counters alone as
    // well as the piece.
    const PuzzleStackGame before = boxed;
    EXPECT_FALSE(rotate_piece(boxed, false));
    EXPECT_EQ(boxed, before);

    PuzzleStackGame none = new_puzzlestack_game(1);
    EXPECT_FALSE(rotate_piece(none, false));
}

TEST(PuzzleStackGravity, frames_per_row_by_level) {
    // One entry for each level from 1 to 30. From level 29 on a row takes one frame, however high
    // the level.
    const uint32_t expected[] = {43, 38, 33, 28, 23, 18, 13, 8, 6, 5, 5, 5, 4, 4, 4,
                                 3,  3,  3,  2,  2,  2,  2,  2, 2, 2, 2, 2, 2, 1, 1};
    for (uint32_t level = 1; level <= 30; ++level)
        EXPECT_EQ(frames_per_row(level), expected[level - 1]) << "level " << level;
    EXPECT_EQ(frames_per_row(1000000), 1u);
    // Frames become milliseconds at 60.0988 frames a second: 43 frames are about 715.5 ms.
    EXPECT_EQ(row_time_ms(1, false), 43 * 1000 / 60.0988);
    EXPECT_EQ(row_time_ms(1, true), 33.0);
    // Soft drop takes 33 ms a row, or the normal time if that is shorter; one frame is about 16.6
    // ms.
    EXPECT_EQ(row_time_ms(29, true), 1000 / 60.0988);  // soft never slower than normal

    struct Case {
        uint32_t lines, level, frames;
    };
    // A step of 0 ms moves nothing but still works out the level from the rows cleared, replacing
    // the 1 set below: 99 / 10 + 1 = 10, 100 / 10 + 1 = 11 and 290 / 10 + 1 = 30.
    for (const Case c : {Case{99, 10, 5}, Case{100, 11, 5}, Case{290, 30, 1}}) {
        PuzzleStackGame game = game_with_piece(T_KIND, 0, 3, 1);
        game.lines = c.lines;
        game.level = 1;
        (void)gravity_step(game, 0.0, false);
        EXPECT_EQ(game.level, c.level);
        EXPECT_EQ(frames_per_row(game.level), c.frames);
    }
}

TEST(PuzzleStackGravity, falls_by_row_time_soft_scores_and_locks_after_500_ms) {
    PuzzleStackGame game = game_with_piece(T_KIND, 0, 3, 1);
    const double row = row_time_ms(1, false);
    // Two whole rows are taken from the time, from row 1 to row 3, and the half row left over
    // stays in fall_ms for the next step. Normal falling scores nothing.
    EXPECT_FALSE(gravity_step(game, row * 2.5, false).has_value());
    EXPECT_EQ(game.active->y, 3);
    EXPECT_EQ(game.lowest_y, 3);
    EXPECT_DOUBLE_EQ(game.fall_ms, row * 0.5);
    EXPECT_EQ(game.score, 0u);

    // Without this, the half row left from the slow fall would count as about ten more rows at 33
    // ms each.
    game.fall_ms = 0;
    EXPECT_FALSE(gravity_step(game, 33.0 * 3, true).has_value());
    EXPECT_EQ(game.active->y, 6);
    EXPECT_EQ(game.score, 3u);

    // A long step falls to the floor and rests for the same time: it locks at once.
    const auto landed = gravity_step(game, row * 30, false);
    ASSERT_TRUE(landed.has_value());
    EXPECT_EQ(at(game.board, 4, 20), T_KIND + 1);

    // A resting piece gathers time in lock_ms and none in fall_ms. It locks on reaching 500 ms:
    // 499 is not enough, and 1 more is.
    PuzzleStackGame rest = game_with_piece(T_KIND, 0, 3, 20);
    EXPECT_FALSE(gravity_step(rest, 499.0, false).has_value());
    EXPECT_EQ(rest.fall_ms, 0.0);
    EXPECT_EQ(rest.lock_ms, 499.0);
    const auto out = gravity_step(rest, 1.0, false);
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(out->cleared, 0u);
    EXPECT_EQ(at(rest.board, 4, 20), T_KIND + 1);
    ASSERT_TRUE(rest.active.has_value());  // the next bag piece came in
    // The piece placed by hand took nothing from the bag, so the new one is index 0 and next
    // becomes 1.
    EXPECT_EQ(rest.next, 1u);
}

TEST(PuzzleStackGravity, landing_within_a_step_drops_the_rest_of_the_fall_time) {
    // Soft drop, 33 ms a row: 100 ms take the T three rows down onto the floor. The 1 ms
    // left of the fall is dropped, and the lock timer counts the whole step.
    PuzzleStackGame game = game_with_piece(T_KIND, 0, 3, 17);
    EXPECT_FALSE(gravity_step(game, 100.0, true).has_value());
    EXPECT_EQ(game.active->y, 20);
    EXPECT_EQ(game.score, 3u);
    EXPECT_EQ(game.fall_ms, 0.0);
    EXPECT_EQ(game.lock_ms, 100.0);
}

TEST(PuzzleStackDrop, hard_drop_scores_two_a_row_and_locks) {
    PuzzleStackGame game = new_puzzlestack_game(3);
    ASSERT_TRUE(spawn_piece(game, SQUARE_KIND));
    const auto out = hard_drop(game);
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(game.score, 2u * 19u);  // from row 1 to row 20
    EXPECT_EQ(at(game.board, 4, 21), SQUARE_KIND + 1);
    EXPECT_EQ(at(game.board, 5, 20), SQUARE_KIND + 1);
    // The lock opens the hold again for the next piece.
    EXPECT_FALSE(game.hold_used);
    PuzzleStackGame empty = new_puzzlestack_game(3);
    EXPECT_FALSE(hard_drop(empty).has_value());
}

// Four rows full but for column 0, a vertical line ready to fill them, and one cell
// left above unless the well is to empty.
PuzzleStackGame four_row_setup(bool leave_a_cell) {
    // The line stands in column 0, rows 18 to 21, exactly in the holes left by the loop.
    PuzzleStackGame game = game_with_piece(LINE_KIND, 1, -2, 18);
    for (int32_t y = 18; y < HEIGHT; ++y) fill_row(game.board, y, 0);
    if (leave_a_cell) game.board[17 * WIDTH + 6] = 4;
    return game;
}

TEST(PuzzleStackScoring, clears_back_to_back_and_combos) {
    struct Case {
        const char* why;
        bool b2b;
        int32_t combo;
        uint32_t level;
        bool leave_a_cell;
        uint32_t points;
        int32_t new_combo;
    };
    // Four rows give 800, half as much again when back-to-back, plus 50 times the new combo, all
    // times the level. Level 3 gives 1200 * 3 = 3600. The fifth case is 1200 * 2 = 2400, plus 50 *
    // 2 * 2 = 200 for combo 2. Emptying the well adds 2000 at level 1.
    const Case cases[] = {
        {"four rows", false, -1, 1, true, 800, 0},
        {"four rows after four rows", true, -1, 1, true, 1200, 0},
        {"four rows after four rows at level 3", true, -1, 3, true, 3600, 0},
        {"second clearing lock in a row", false, 0, 1, true, 850, 1},
        {"third in a row with back-to-back at level 2", true, 1, 2, true, 2400 + 200, 2},
        {"four rows emptying the well", false, -1, 1, false, 800 + 2000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        PuzzleStackGame game = four_row_setup(c.leave_a_cell);
        game.b2b = c.b2b;
        game.combo = c.combo;
        game.level = c.level;
        // The number of rows must agree with the level, because the level is worked out from it.
        // Four more rows stay below the next ten, so no case changes level.
        game.lines = (c.level - 1) * 10;
        const LockOutcome out = lock_piece(game);
        EXPECT_EQ(out.rows, (std::vector<uint32_t>{18, 19, 20, 21}));
        EXPECT_EQ(out.cleared, 4u);
        EXPECT_TRUE(out.four_rows);
        EXPECT_EQ(out.points, c.points);
        EXPECT_EQ(out.combo, c.new_combo);
        EXPECT_EQ(out.empty_well, !c.leave_a_cell);
        EXPECT_EQ(game.score, c.points);
        EXPECT_TRUE(game.b2b);
        EXPECT_EQ(game.lines, (c.level - 1) * 10 + 4);
        // board_before shows the well with the piece written in but the full rows still there.
        EXPECT_EQ(at(out.board_before, 0, 18), LINE_KIND + 1);
        if (c.leave_a_cell) {
            EXPECT_EQ(at(game.board, 6, 21), 4);  // moved down four rows
        }
    }
}

TEST(PuzzleStackScoring, fewer_rows_clear_b2b_and_no_rows_keep_it) {
    PuzzleStackGame one = game_with_piece(SQUARE_KIND, 0, -1, 20);  // cells x 0 and 1
    // Columns 0 and 1 are left open for the lower half of the square, which then completes row 21.
    fill_row(one.board, 21, 0);
    one.board[21 * WIDTH + 1] = 0;
    one.b2b = true;
    const LockOutcome single = lock_piece(one);
    EXPECT_EQ(single.rows, (std::vector<uint32_t>{21}));
    // One row gives the plain 100 even though b2b was set: the extra half is for four rows, and
    // clearing fewer ends the series.
    EXPECT_EQ(single.points, 100u);
    EXPECT_FALSE(one.b2b);
    EXPECT_EQ(single.combo, 0);
    EXPECT_EQ(at(one.board, 0, 21), SQUARE_KIND + 1);  // the square's top half moved down

    PuzzleStackGame none = game_with_piece(SQUARE_KIND, 0, 3, 20);
    none.b2b = true;
    none.combo = 3;
    const LockOutcome out = lock_piece(none);
    EXPECT_EQ(out.cleared, 0u);
    EXPECT_EQ(out.points, 0u);
    // A lock that clears nothing ends the combo, back to -1, but leaves b2b as it was.
    EXPECT_EQ(none.combo, -1);
    EXPECT_TRUE(none.b2b);
}

// Taking row 20 out first would move row 18 to 19 and make its listed number wrong, so the order
// of removal matters.
TEST(PuzzleStackScoring, rows_apart_are_removed_from_the_top_down_and_levels_rise) {
    PuzzleStackGame game = game_with_piece(LINE_KIND, 1, -2, 18);  // column 0, rows 18 to 21
    fill_row(game.board, 18, 0);
    fill_row(game.board, 20, 0);
    game.board[19 * WIDTH + 5] = 6;  // rows 19 and 21 not full
    game.board[21 * WIDTH + 7] = 7;
    game.lines = 9;
    const LockOutcome out = lock_piece(game);
    EXPECT_EQ(out.rows, (std::vector<uint32_t>{18, 20}));
    // Two rows at the old level 1. The total goes from 9 to 11 and raises the level to 2, but that
    // counts from the next lock.
    EXPECT_EQ(out.points, 300u);
    EXPECT_TRUE(out.level_up);
    EXPECT_EQ(game.level, 2u);
    EXPECT_EQ(at(game.board, 5, 20), 6);  // row 19 dropped one row, to 20
    EXPECT_EQ(at(game.board, 7, 21), 7);  // row 21 stayed
    EXPECT_EQ(at(game.board, 0, 20), LINE_KIND + 1);
    EXPECT_EQ(at(game.board, 0, 21), LINE_KIND + 1);
    // Row 19 is refilled from above, where the well is empty.
    EXPECT_EQ(at(game.board, 0, 19), 0);
}

TEST(PuzzleStackScoring, extreme_restored_values_saturate_instead_of_wrapping) {
    PuzzleStackGame game = four_row_setup(false);
    game.combo = std::numeric_limits<int32_t>::max();
    game.level = std::numeric_limits<uint32_t>::max();
    game.score = 10;
    game.b2b = true;
    // Here the combo, the points and the score would all pass their limits, so each has to stop at
    // the largest value. A wrapped score would suddenly look small.
    const LockOutcome out = lock_piece(game);
    EXPECT_EQ(out.combo, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(out.points, std::numeric_limits<uint32_t>::max());
    EXPECT_EQ(game.score, std::numeric_limits<uint32_t>::max());
    EXPECT_FALSE(out.level_up);
}

TEST(PuzzleStackOver, by_lock_out_in_the_top_two_rows_and_by_spawn) {
    // The stack reaches row 2; a square locking in rows 0 and 1 clears nothing.
    PuzzleStackGame game = game_with_piece(SQUARE_KIND, 0, 3, 0);
    // Column 9 stays open in these rows, so nothing is cleared and the stack still reaches row 2.
    for (int32_t y = 2; y < HEIGHT; ++y) fill_row(game.board, y, 9);
    (void)lock_piece(game);
    EXPECT_TRUE(game.over);
    EXPECT_FALSE(game.active.has_value());
    // After the end each of these calls must refuse, as there is no piece to act on.
    EXPECT_FALSE(shift_piece(game, 1));
    EXPECT_FALSE(hold_piece(game));
    EXPECT_FALSE(hard_drop(game).has_value());
    EXPECT_FALSE(gravity_step(game, 1000, false).has_value());

    // Sticking out above the top: cells above the well are not written.
    PuzzleStackGame above = game_with_piece(SQUARE_KIND, 0, 3, -1);
    // The square covers rows -1 and 0. A cell in row -1 would have a negative index, so only the
    // half in row 0 is written.
    for (int32_t y = 1; y < HEIGHT; ++y) fill_row(above.board, y, 9);
    (void)lock_piece(above);
    EXPECT_TRUE(above.over);
    EXPECT_EQ(at(above.board, 4, 0), SQUARE_KIND + 1);

    // A lock lower down whose next piece cannot appear.
    PuzzleStackGame blocked = game_with_piece(SQUARE_KIND, 0, -1, 20);
    // The square locks on the floor, well below the top two rows. The game ends because the next
    // piece finds no room at row 1 or row 0.
    fill_row(blocked.board, 1, 9);
    (void)lock_piece(blocked);
    EXPECT_TRUE(blocked.over);
    EXPECT_FALSE(blocked.active.has_value());
    // The bag index is used up even though the piece could not appear.
    EXPECT_EQ(blocked.next, 1u);
}

TEST(PuzzleStackOver, a_lock_in_the_top_two_rows_that_clears_a_row_plays_on) {
    // A square in columns 0 and 1, rows 0 and 1, completes row 1.
    PuzzleStackGame game = game_with_piece(SQUARE_KIND, 0, -1, 0);
    fill_row(game.board, 1, 0);
    game.board[1 * WIDTH + 1] = 0;
    // The stack up to row 2 would end the game by the lock-out rule if row 1 were not cleared.
    for (int32_t y = 2; y < HEIGHT; ++y) fill_row(game.board, y, 9);
    const LockOutcome out = lock_piece(game);
    EXPECT_EQ(out.rows, (std::vector<uint32_t>{1}));
    EXPECT_FALSE(game.over);
    ASSERT_TRUE(game.active.has_value());
    EXPECT_EQ(game.active->y, 0);                      // the next piece fits only at row 0
    EXPECT_EQ(at(game.board, 0, 1), SQUARE_KIND + 1);  // the square's top half moved down
}

TEST(PuzzleStackOver, lock_without_a_piece_is_a_broken_invariant) {
    PuzzleStackGame game = new_puzzlestack_game(1);
    // The call runs in a child process that must end with this message on its error output, so the
    // test itself goes on.
    EXPECT_DEATH((void)lock_piece(game), "lock needs a piece");
}

TEST(PuzzleStackHold, once_per_piece_and_swaps_back) {
    PuzzleStackGame game = new_puzzlestack_game(42);
    ASSERT_TRUE(spawn_piece(game, std::nullopt));
    const uint8_t first = game.active->kind;
    // With an empty slot, the hold stores piece 0 and takes piece 1 from the bag, so next and
    // pieces both reach 2.
    ASSERT_TRUE(hold_piece(game));
    EXPECT_EQ(game.hold, first);
    EXPECT_EQ(game.active->kind, bag_piece(42, 1));
    EXPECT_EQ(game.next, 2u);
    EXPECT_EQ(game.pieces, 2u);
    // A second hold is refused until a piece locks; otherwise two pieces could be swapped for ever
    // without falling.
    EXPECT_FALSE(hold_piece(game));
    (void)hard_drop(game);
    ASSERT_FALSE(game.hold_used);
    const uint8_t third = game.active->kind;
    ASSERT_TRUE(hold_piece(game));
    EXPECT_EQ(game.active->kind, first);
    EXPECT_EQ(game.hold, third);
    EXPECT_EQ(game.next, 3u);  // the held piece came back: nothing taken from the bag
    // The swapped-in piece starts again at the spawn place in state 0, wherever it was when it was
    // put away.
    EXPECT_EQ(*game.active, (Piece{3, 1, 0, first}));
}

TEST(PuzzleStackThemes, ten_rows_by_level) {
    EXPECT_EQ(THEMES[0].name, "Arcade");
    EXPECT_EQ(THEMES[9].colors[7], 0x986DCAu);
    // Level 0 must be treated like level 1: taking 1 from an unsigned 0 would wrap to 4294967295
    // and pick index 5.
    EXPECT_EQ(theme_for_level(0).name, "Arcade");
    EXPECT_EQ(theme_for_level(1).name, "Arcade");
    EXPECT_EQ(theme_for_level(10).name, "Galaxy");
    EXPECT_EQ(theme_for_level(11).name, "Arcade");
    // The highest level uses index 4294967294 % 10 = 4. The themes repeat every ten levels, so 11
    // is the same as 1.
    EXPECT_EQ(theme_for_level(4294967295u).name, THEMES[4294967294u % 10].name);
}

}  // namespace
