/*
 * These tests check that a Blockdrop game survives being turned into a saved record and back, and
 * that damaged records are refused. Most of them follow one path: a game is built or played,
 * turned into a record, perhaps edited, then restored and compared, with the restored game
 * sometimes played on. A restored game has to match in its random generator as well as in its
 * board, because later trays are drawn from it. Others push single values to the ends of their
 * ranges or past them.
 */
#include <gtest/gtest.h>

#include <functional>

#include "blockdrop_fixtures.hpp"
#include "vg_core/blockdrop/board.hpp"
#include "vg_core/blockdrop/record.hpp"
#include "vg_core/blockdrop/rules.hpp"

namespace {

using namespace vg_core;
using namespace vg_core::blockdrop;
using blockdrop_fixtures::board_from;
using blockdrop_fixtures::game_with;

// Plays the first fitting placement of the first filled slot, taking the second chance
// when stuck; false once the game is over.
bool play_one(BlockdropGame& game) {
    // A second chance counts as a move here. It yields nothing once it has been spent, and that is
    // how a caller learns that the game is over.
    if (game.stuck) return use_second_chance(game).has_value();
    for (uint32_t slot = 0; slot < TRAY_SLOTS; ++slot) {
        if (!game.tray[slot]) continue;
        // Anchors are tried blindly: a refused placement leaves the game as it was, so the scan
        // can go on. It must return on the first success, since that placement may have dealt a
        // new tray.
        for (int32_t r = 0; r < static_cast<int32_t>(ROWS); ++r)
            for (int32_t c = 0; c < static_cast<int32_t>(COLS); ++c)
                if (place_piece(game, slot, r, c)) return true;
    }
    ADD_FAILURE() << "a game that is not stuck had no placement";
    return false;
}

TEST(BlockdropRecord, a_stored_game_deals_what_the_uninterrupted_one_deals) {
    for (uint32_t seed : {1u, 2024u, 0xFFFFFFFFu}) {
        BlockdropGame game = new_blockdrop_game(seed);
        int moves = 0;
        bool planned_seen = false;
        while (moves < 400 && play_one(game)) {
            ++moves;
            planned_seen = planned_seen || game.plan || game.clear_plan;
            // Seven is not a multiple of the three tray slots, so successive saves catch trays at
            // different stages: after 7 placements two pieces are left, after 14 one, after 21 a
            // full tray. A second chance shifts this pattern.
            if (moves % 7 != 0) continue;
            const Saved saved = blockdrop_saved_record(game);
            std::optional<BlockdropGame> restored = check_restored_board(saved);
            ASSERT_TRUE(restored.has_value());
            EXPECT_EQ(*restored, game);
            EXPECT_EQ(blockdrop_saved_record(*restored), saved);
            // Continue both for a few moves: same trays, same draws.
            BlockdropGame copy = game;
            // The copy moves first and decides when to stop, so the restored game has to find a
            // move whenever the copy does. Three moves use up any tray, which forces a new deal or
            // a second chance unless the game ends.
            for (int i = 0; i < 3 && play_one(copy); ++i) ASSERT_TRUE(play_one(*restored));
            EXPECT_EQ(*restored, copy);
        }
        // The first tray alone takes 42 draws, so a higher count shows that later trays were dealt
        // too.
        EXPECT_GT(game.rng.draws, 42u);
        EXPECT_TRUE(planned_seen);
    }
}

// The counters get different values from 1 to 10, so two swapped fields would show up.
TEST(BlockdropRecord, record_holds_every_field_and_empty_slots_as_none) {
    BlockdropGame game = game_with(board_from({"3.......", "........", "........", "........",
                                               "........", "........", ".......7"}),
                                   "", "l-h", "dot");
    game.score = 1;
    game.combo = 2;
    game.lines = 3;
    game.placed = 4;
    game.best_combo = 5;
    game.second_chance = true;
    game.plan = true;
    game.clear_plan = true;
    game.plan_hits = 6;
    game.plan_broken = true;
    game.perfects = 7;
    game.seed = 8;
    // This state does not come from seed 8. The restored game can only equal the original if state
    // and draw count are taken as stored, not replayed from the seed.
    game.rng = Mulberry32{9, 10};
    const Saved saved = blockdrop_saved_record(game);
    EXPECT_EQ(saved.grid[0][0], 3);
    EXPECT_EQ(saved.grid[6][7], 7);
    ASSERT_EQ(saved.tray.size(), 3u);
    EXPECT_FALSE(saved.tray[0].has_value());
    EXPECT_EQ(saved.tray[1], (SavedPiece{"l-h", 2}));
    EXPECT_EQ(saved.tray[2], (SavedPiece{"dot", 2}));
    EXPECT_EQ(saved.score, 1u);
    EXPECT_EQ(saved.combo, 2u);
    EXPECT_EQ(saved.lines, 3u);
    EXPECT_EQ(saved.placed, 4u);
    EXPECT_EQ(saved.best_combo, 5u);
    EXPECT_TRUE(saved.second_chance && saved.plan && saved.clear_plan && saved.plan_broken);
    EXPECT_EQ(saved.plan_hits, 6u);
    EXPECT_EQ(saved.perfects, 7u);
    EXPECT_EQ(saved.seed, 8u);
    EXPECT_EQ(saved.rng, 9u);
    EXPECT_EQ(saved.draws, 10u);
    const auto restored = check_restored_board(saved);
    ASSERT_TRUE(restored.has_value());
    EXPECT_EQ(*restored, game);
}

TEST(BlockdropRecord, restore_refuses_invalid_records) {
    const Saved valid = blockdrop_saved_record(new_blockdrop_game(3));
    // If the undamaged record were refused, every refusal below would pass without proving
    // anything.
    ASSERT_TRUE(check_restored_board(valid).has_value());
    struct Case {
        const char* why;
        std::function<void(Saved&)> damage;
    };
    const Case cases[] = {
        {"grid cell 8", [](Saved& s) { s.grid[3][4] = 8; }},
        {"grid cell 255", [](Saved& s) { s.grid[0][0] = 255; }},
        {"two slots", [](Saved& s) { s.tray.pop_back(); }},
        {"four slots",
         [](Saved& s) {
             s.tray.push_back(SavedPiece{"dot", 1});
         }},
        {"no slots", [](Saved& s) { s.tray.clear(); }},
        {"three empty slots",
         [](Saved& s) {
             // A tray is refilled as soon as its third piece is placed, so a game between moves
             // has no empty tray.
             s.tray = {std::nullopt, std::nullopt, std::nullopt};
         }},
        {"dot of colour 8",
         [](Saved& s) {
             s.tray[1] = SavedPiece{"dot", 8};
         }},
        {"colour 0",
         [](Saved& s) {
             // Zero marks an empty cell on the board, so a piece of colour 0 would fill nothing.
             s.tray[0] = SavedPiece{"dot", 0};
         }},
        {"unknown shape",
         [](Saved& s) {
             // The name must be refused by the restore itself, because shape_by_name ends the
             // process on an unknown one.
             s.tray[2] = SavedPiece{"triangle", 1};
         }},
        {"name in other case",
         [](Saved& s) {
             s.tray[2] = SavedPiece{"Dot", 1};
         }},
        {"name with a blank",
         [](Saved& s) {
             s.tray[2] = SavedPiece{"dot ", 1};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Saved s = valid;
        c.damage(s);
        EXPECT_FALSE(check_restored_board(s).has_value());
    }
}

TEST(BlockdropRecord, restore_accepts_values_at_the_edges_of_their_ranges) {
    const Saved valid = blockdrop_saved_record(new_blockdrop_game(3));
    struct Case {
        const char* why;
        std::function<void(Saved&)> change;
    };
    const Case cases[] = {
        {"grid cell 7", [](Saved& s) { s.grid[6][7] = 7; }},
        {"colour 7",
         [](Saved& s) {
             // This is the last shape of the table with the highest colour.
             s.tray[0] = SavedPiece{"big-corner-d", 7};
         }},
        {"colour 1",
         [](Saved& s) {
             s.tray[2] = SavedPiece{"dot", 1};
         }},
        {"one piece left",
         [](Saved& s) {
             s.tray = {std::nullopt, std::nullopt, SavedPiece{"dot", 4}};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Saved s = valid;
        c.change(s);
        const auto restored = check_restored_board(s);
        ASSERT_TRUE(restored.has_value());
        EXPECT_EQ(blockdrop_saved_record(*restored), s);
    }
}

TEST(BlockdropRecord, one_piece_in_the_middle_and_a_tray_that_fits_nowhere) {
    Saved saved = blockdrop_saved_record(new_blockdrop_game(3));
    saved.tray = {std::nullopt, SavedPiece{"dot", 3}, std::nullopt};
    auto restored = check_restored_board(saved);
    ASSERT_TRUE(restored.has_value());
    EXPECT_FALSE(restored->tray[0] || restored->tray[2]);
    EXPECT_EQ(restored->tray[1], shape_by_name("dot", 3));
    EXPECT_FALSE(restored->stuck);

    // Only column 7 stays empty, a lane one cell wide. No row is full, yet both pieces below need
    // two columns, so neither fits.
    for (auto& row : saved.grid) row = {1, 2, 3, 4, 5, 6, 7, 0};
    saved.tray = {SavedPiece{"two-h", 1}, std::nullopt, SavedPiece{"square-2", 2}};
    restored = check_restored_board(saved);
    ASSERT_TRUE(restored.has_value());
    // The record was taken from a game that was not stuck, so the flag has to follow from the
    // edited board and tray. Such a record is accepted, and its second chance is still available.
    EXPECT_TRUE(restored->stuck);
    EXPECT_FALSE(place_piece(*restored, 0, 0, 6).has_value());
    EXPECT_TRUE(use_second_chance(*restored).has_value());
}

}  // namespace

namespace {

using namespace vg_core::blockdrop;
using blockdrop_fixtures::board_from;

TEST(BlockdropRecord, restored_combo_at_the_top_of_its_range_does_not_wrap_the_points) {
    Saved saved = blockdrop_saved_record(
        blockdrop_fixtures::game_with(board_from({"1111111.", "........", "........", "........",
                                                  "........", "........", "...1...."}),
                                      "dot", "dot", "dot"));
    // The stored best combo is still 0, far below this value, and the record is accepted all the
    // same.
    saved.combo = 4294967295u;
    saved.score = 1000;
    auto game = check_restored_board(saved);
    ASSERT_TRUE(game.has_value());
    const auto out = place_piece(*game, 0, 0, 7);
    ASSERT_TRUE(out.has_value());
    // The combo stays at its top instead of wrapping to 0, and the points saturate
    // instead of wrapping to a small number.
    EXPECT_EQ(out->combo, 4294967295u);
    // One cell plus 10 times the combo would be about 43 billion, well past 32 bits.
    EXPECT_EQ(out->points, 4294967295u);
    EXPECT_EQ(game->score, 4294967295u);
    EXPECT_EQ(game->best_combo, 4294967295u);
}

}  // namespace
