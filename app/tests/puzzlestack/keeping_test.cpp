// Keeping each player's Puzzle Stack game through the real store and file: what writes
// while the game runs, what writes at once, newer files and two players.
#include "vorrel_games/games/puzzlestack/keeping.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/app/log.hpp"
#include "fixtures.hpp"
#include "harness.hpp"
#include "vg_core/puzzlestack/falling.hpp"
#include "vg_core/puzzlestack/pieces.hpp"
#include "vorrel_games/keep/keep.hpp"

using namespace vorrel_games::games::puzzlestack;
using namespace puzzlestack_fixtures;
using puzzlestack_harness::game_file;
using puzzlestack_harness::kept_in_file;
namespace rules = vg_core::puzzlestack;

namespace {

// Runs restore_game, keep_game and keep_on_exit against a store opened on a real file, then reads
// the file back to see what reached the disk. restore_game fills Play, either from the player's
// entry or with a new game from the given seed, and sets Whose, which ties the later writes to
// that player. keep_game stands for one frame, with a last argument that says whether the program
// is in the background, and keep_on_exit stands for leaving the screen. A test that skips
// restore_game has to build Whose with a key itself.
const vg_core::PlayerKey GUEST = vg_core::PlayerKey::guest();

// Makes the directory before opening, because the file's folder may not exist yet, and passes
// empty hooks. Opening the same file again picks up what an earlier store wrote.
KeptPuzzleStack open_store() {
    std::filesystem::create_directories(game_file().parent_path());
    return std::move(
        vg_core::open_kept_games_at<vg_core::PuzzlestackForm>(game_file(), "puzzlestack", {})
            .first);
}

TEST(PuzzleStackKeeping, running_writes_only_a_new_piece_or_hold_and_pausing_writes_exactly) {
    KeptPuzzleStack store = open_store();
    const Whose whose{GUEST};
    Play play = running({4, 5, 0, T});
    // Puts the starting state in the file, so that the first case has an entry to leave unchanged.
    keep_game(whose, play, &store, false);
    ASSERT_EQ(kept_in_file(), rules::puzzlestack_saved_clone(play.game));

    struct Case {
        const char* name;
        void (*change)(Play&);
        bool backgrounded;
        bool writes;
    };
    // The cases run in order on one Play and one store, so their order matters. A change that is
    // not written stays in memory: the write for the hold also carries the move and the gravity
    // step before it.
    const Case cases[] = {
        {"a move", [](Play& p) { rules::shift_piece(p.game, 1); }, false, false},
        {"gravity", [](Play& p) { (void)rules::gravity_step(p.game, 300.0, false); }, false, false},
        {"a hold", [](Play& p) { rules::hold_piece(p.game); }, false, true},
        {"a new piece", [](Play& p) { (void)rules::hard_drop(p.game); }, false, true},
        {"a move, backgrounded", [](Play& p) { rules::shift_piece(p.game, -1); }, true, true},
        {"a move, paused",
         [](Play& p) {
             rules::shift_piece(p.game, 1);
             p.paused = true;
         },
         false, true},
    };
    for (const Case& c : cases) {
        const auto before = kept_in_file();
        c.change(play);
        keep_game(whose, play, &store, c.backgrounded);
        if (c.writes) {
            EXPECT_EQ(kept_in_file(), rules::puzzlestack_saved_clone(play.game)) << c.name;
        } else {
            EXPECT_EQ(kept_in_file(), before) << c.name;
        }
    }

    // Leaving writes the exact state however the running game was throttled.
    play.paused = false;
    rules::shift_piece(play.game, -1);
    keep_game(whose, play, &store, false);
    // Shows that the file lags behind the game here. Without this check the comparison after
    // keep_on_exit could pass even if leaving wrote nothing.
    EXPECT_NE(kept_in_file(), rules::puzzlestack_saved_clone(play.game));
    keep_on_exit(whose, play, &store);
    EXPECT_EQ(kept_in_file(), rules::puzzlestack_saved_clone(play.game));

    // The game over removes the entry in the same frame.
    play.game.over = true;
    keep_game(whose, play, &store, false);
    EXPECT_FALSE(kept_in_file());
}

TEST(PuzzleStackKeeping, leaving_a_new_game_in_its_countdown_writes_nothing) {
    KeptPuzzleStack store = open_store();
    Play play;
    Controls controls;
    Whose whose;
    restore_game(play, controls, whose, &store, GUEST, 77);
    EXPECT_FLOAT_EQ(play.countdown, 3.0f);
    // Passes true for the background, which writes even a plain move in a running game. In the
    // countdown there is still nothing to keep, and since open_store makes only the directory, no
    // file may appear.
    keep_game(whose, play, &store, true);
    keep_on_exit(whose, play, &store);
    EXPECT_FALSE(std::filesystem::exists(game_file()));
}

TEST(PuzzleStackKeeping, a_refused_entry_gives_a_new_game_and_the_first_frame_removes_it) {
    Play kept = running({4, 5, 0, T});
    kept.game.active->y = -9;  // above what a restore accepts
    {
        // The inner scope ends this store before the next one opens the same file, so the refused
        // entry is read from disk and not from memory.
        KeptPuzzleStack store = open_store();
        ASSERT_TRUE(store.keep_write(GUEST, rules::puzzlestack_saved_clone(kept.game)));
    }
    KeptPuzzleStack store = open_store();
    Play play;
    Controls controls;
    Whose whose;
    restore_game(play, controls, whose, &store, GUEST, 77);
    EXPECT_FALSE(play.paused);
    EXPECT_EQ(play.game.seed, 77u);
    // Restoring passes over the refused entry but leaves it in the file. The removal comes with
    // the first keep_game.
    EXPECT_TRUE(kept_in_file());
    keep_game(whose, play, &store, false);
    EXPECT_FALSE(kept_in_file());
}

TEST(PuzzleStackKeeping, a_newer_file_is_neither_read_nor_written_and_says_so_once) {
    std::filesystem::create_directories(game_file().parent_path());
    const std::string newer = R"({"version":2,"players":{}})";
    { std::ofstream(game_file()) << newer; }
    // Capturing starts before the store is opened, so a message logged while opening would count
    // towards the single one expected.
    engine::LogCapture log;
    KeptPuzzleStack store =
        std::move(vg_core::open_kept_games_at<vg_core::PuzzlestackForm>(
                      game_file(), "puzzlestack", vorrel_games::keep::keep_hooks())
                      .first);
    Play play;
    Controls controls;
    Whose whose;
    restore_game(play, controls, whose, &store, GUEST, 5);
    play = running({4, 5, 0, T});
    keep_game(whose, play, &store, true);
    rules::hold_piece(play.game);
    // The background flag and the hold both call for a write, and leaving calls for another, yet
    // the three attempts together log one line.
    keep_game(whose, play, &store, true);
    keep_on_exit(whose, play, &store);
    EXPECT_EQ(log.count_containing("puzzlestack: game in progress not saved"), 1u);
    std::ifstream in(game_file());
    // Compares the whole file byte for byte, so even rewriting the same content in another layout
    // would fail.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), newer);
}

TEST(PuzzleStackKeeping, one_players_game_stays_while_another_plays) {
    KeptPuzzleStack store = open_store();
    const vg_core::PlayerKey ada = vg_core::PlayerKey::of_person(7);
    Play play;
    Controls controls;
    Whose whose;
    restore_game(play, controls, whose, &store, GUEST, 5);
    play = running({4, 5, 0, T});
    keep_game(whose, play, &store, false);
    const auto guest_game = rules::puzzlestack_saved_clone(play.game);

    // Switches whose to Ada with the guest's game still in the store. From here the writes go to
    // the entry "7" and must leave "guest" as it was.
    restore_game(play, controls, whose, &store, ada, 6);
    EXPECT_EQ(play.game.seed, 6u);  // Ada has no kept game
    play = running({2, 3, 0, LINE}, 9);
    keep_game(whose, play, &store, false);
    keep_on_exit(whose, play, &store);
    EXPECT_EQ(kept_in_file("guest"), guest_game);
    EXPECT_EQ(kept_in_file("7"), rules::puzzlestack_saved_clone(play.game));

    // The seed 8 would matter only if the guest had no entry. The kept game comes back instead,
    // and paused.
    restore_game(play, controls, whose, &store, GUEST, 8);
    EXPECT_TRUE(play.paused);
    EXPECT_EQ(rules::puzzlestack_saved_clone(play.game), guest_game);
}

}  // namespace
