// Moving each person's Sudoku puzzle and bests between the screen state and the two
// files: who reads what, when a puzzle is written, and what a failed write leaves.
#include "vg_core/sudoku/keeping.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/app/log.hpp"
#include "fixture.hpp"
#include "vg_core/store/files.hpp"
#include "vorrel_games/games/sudoku/keeping.hpp"
#include "vorrel_games/keep/keep.hpp"

using namespace sudoku_screen_test;
using vg_core::PlayerKey;
namespace fs = std::filesystem;

namespace {

fs::path games_path() {
    return vg_core::data_dir() / "sudoku-game.json";
}
fs::path bests_path() {
    return vg_core::data_dir() / "sudoku.json";
}

// Uses the program's own hooks, so the warnings that tests count come from the real logging path.
GameStore open_games() {
    return std::move(vg_core::open_kept_games_at<vg_core::SudokuForm>(
                         games_path(), "sudoku", vorrel_games::keep::keep_hooks())
                         .first);
}
BestsStore open_bests() {
    return BestsStore(vg_core::open_progress_store<vg_core::SudokuBestsStore>(bests_path()).store);
}

std::string file_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
void write_file(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// What the file holds for the player now, read by a store of its own.
std::optional<Saved> in_file(const PlayerKey& who) {
    GameStore probe = open_games();
    return probe.keep_get(who);
}

// Enters as `who` and starts a puzzle of `open` cells with `secs` on the clock.
void enter_and_play(Play& p, const PlayerKey& who, GameStore& games,
                    std::initializer_list<size_t> open, double secs) {
    Intents intents;
    // Loading and then resetting is the order in which a person enters the screen. If a puzzle was
    // restored, `open` and `secs` are ignored; they describe the new one given to a person who has
    // none.
    load_person_game(p, who, nullptr, &games);
    reset_finished(p, intents);
    if (!p.game) {
        p.game = game_with_open(open);
        p.mode = SudokuMode::Playing;
        p.secs = secs;
    }
}

// Each case starts from a data folder without the two files.
class SudokuKeeping : public testing::Test {
protected:
    // Removing a file that isn't there is no error, so this also works on the very first run.
    void SetUp() override {
        fs::remove(games_path());
        fs::remove(bests_path());
    }
};

}  // namespace

TEST_F(SudokuKeeping, each_person_keeps_a_puzzle_and_the_same_person_reads_no_file) {
    const PlayerKey a = PlayerKey::of_person(7);
    const PlayerKey b = PlayerKey::of_person(-3);
    GameStore games = open_games();
    Play p;
    enter_and_play(p, a, games, {0, 1}, 42.0);
    keep_on_exit(p, &games, 0.0);
    ASSERT_TRUE(in_file(a));
    EXPECT_EQ(in_file(a)->secs, 42.0);

    // The same person again: nothing is read, so even a vanished file changes nothing.
    fs::remove(games_path());
    Intents intents;
    load_person_game(p, a, nullptr, &games);
    reset_finished(p, intents);
    EXPECT_EQ(p.mode, SudokuMode::Playing);
    EXPECT_EQ(p.secs, 42.0);
    keep_on_exit(p, &games, 0.0);  // unchanged since the last write: nothing written
    EXPECT_FALSE(fs::exists(games_path()));
    p.secs = 43.0;
    // On exit a change of the clock alone is enough, without autosave's wait. This brings the file
    // back, and the new time must be in it for the return of `a` further down.
    keep_on_exit(p, &games, 0.0);

    enter_and_play(p, b, games, {40}, 5.0);
    EXPECT_EQ(p.game_owner, b);
    // Cell 40 is open in this puzzle and filled in the other person's, so it tells the two apart
    // here and after the switch back.
    EXPECT_EQ(p.game->values[40], 0);
    keep_on_exit(p, &games, 0.0);

    load_person_game(p, a, nullptr, &games);
    reset_finished(p, intents);
    ASSERT_TRUE(p.game);
    EXPECT_EQ(p.mode, SudokuMode::Playing);
    EXPECT_EQ(p.game->values[0], 0);
    EXPECT_EQ(p.game->values[40], answer_at(40));
    EXPECT_EQ(p.secs, 43.0);
    // A restored puzzle comes back with its clock stopped, so time away from it isn't counted.
    EXPECT_FALSE(p.clock_started);
    ASSERT_TRUE(in_file(b));
    EXPECT_EQ(in_file(b)->secs, 5.0);
}

TEST_F(SudokuKeeping, a_clock_only_change_waits_for_ten_seconds_and_focus_loss_writes) {
    const PlayerKey g = PlayerKey::guest();
    GameStore games = open_games();
    Play p;
    enter_and_play(p, g, games, {0, 1}, 0.0);
    // The clock starts at 100, so the time played is `now` - 100. The first autosave writes 0.0;
    // at 109.9 the file is 9.9 seconds behind and is left alone; at 110.0 the gap reaches ten and
    // 10.0 is written. At 111.0 the gap is one second again, until the lost focus at 111.5 writes
    // without waiting.
    p.clock_started = 100.0;
    autosave(p, &games, false, 100.0);
    EXPECT_EQ(in_file(g)->secs, 0.0);
    autosave(p, &games, false, 109.9);
    EXPECT_EQ(in_file(g)->secs, 0.0);
    autosave(p, &games, false, 110.0);
    EXPECT_EQ(in_file(g)->secs, 10.0);
    autosave(p, &games, false, 111.0);
    EXPECT_EQ(in_file(g)->secs, 10.0);
    autosave(p, &games, true, 111.5);
    EXPECT_EQ(in_file(g)->secs, 11.5);
    // Any other change is written at once.
    p.selected = 0;
    // 5 is the right digit for cell 0, but cell 1 is still open, so this changes the board without
    // solving it.
    apply_sudoku_intents(p, {SudokuIntent::digit_of(5)}, 112.0, fixed_sources());
    autosave(p, &games, false, 112.0);
    EXPECT_EQ(in_file(g)->values.substr(0, 1), "5");
}

TEST_F(SudokuKeeping, a_solve_removes_the_puzzle_and_writes_the_best_in_one_step) {
    const PlayerKey g = PlayerKey::guest();
    GameStore games = open_games();
    BestsStore bests = open_bests();
    Play p;
    enter_and_play(p, g, games, {0}, 30.0);
    // Puts the puzzle in the file first; otherwise its absence after the solve would prove
    // nothing.
    autosave(p, &games, false, 0.0);
    ASSERT_TRUE(in_file(g));

    p.selected = 0;
    // Cell 0 is the one open cell and its answer is 5, so this digit solves the puzzle. The clock
    // never started, which leaves the time at 30 seconds.
    apply_sudoku_intents(p, {SudokuIntent::digit_of(5)}, 0.0, fixed_sources());
    ASSERT_EQ(p.mode, SudokuMode::Solved);
    save_bests(p, &bests);
    autosave(p, &games, false, 0.0);
    EXPECT_FALSE(in_file(g));
    EXPECT_FALSE(p.pending_best);
    EXPECT_FALSE(p.last_solve->unsaved);
    // Opened anew, so the figures come from the file and can be compared with those the screen
    // holds.
    const auto stored = vg_core::store_get(open_bests().store(), g);
    EXPECT_EQ(stored[0].secs, 30u);
    EXPECT_EQ(stored[0].points, p.last_solve->points.total);
    EXPECT_EQ(p.bests, stored);

    // New difficulty keeps the solved game in memory but hands none: nothing is written.
    const std::string before = file_text(games_path());
    apply_sudoku_intents(p, {SudokuIntent::of(IntentKind::NewDifficulty)}, 0.0, fixed_sources());
    ASSERT_TRUE(p.game);
    autosave(p, &games, false, 1.0);
    keep_on_exit(p, &games, 1.0);
    EXPECT_EQ(file_text(games_path()), before);
}

TEST_F(SudokuKeeping, a_record_the_rules_refuse_shows_the_chooser_and_is_removed) {
    const PlayerKey g = PlayerKey::guest();
    {
        // The block closes this store before the one under test opens the same file.
        GameStore seed_store = open_games();
        Saved bad = vg_core::sudoku::sudoku_saved_record(game_with_open({0}), 3.0);
        // The length is right, so the store accepts and returns the record; the refusal comes
        // later, when the rules try to restore a game from it.
        bad.solution = std::string(81, '1');  // 81 digits, but no valid answer
        ASSERT_FALSE(vg_core::sudoku::restore_sudoku(bad));
        ASSERT_TRUE(seed_store.keep_write(g, bad));
    }
    ASSERT_TRUE(in_file(g));
    GameStore games = open_games();
    Play p;
    Intents intents;
    load_person_game(p, g, nullptr, &games);
    reset_finished(p, intents);
    EXPECT_EQ(p.mode, SudokuMode::Chooser);
    EXPECT_FALSE(p.game);
    // The screen has no game while the store still has a record for this person, so autosave
    // removes it. Otherwise the refused record would come back at the next entry.
    autosave(p, &games, false, 0.0);
    EXPECT_FALSE(in_file(g));
}

TEST_F(SudokuKeeping, a_newer_games_file_is_never_written_and_warns_once) {
    const std::string newer = R"({"version":2,"players":{"guest":{"x":1}}})";
    write_file(games_path(), newer);
    engine::LogCapture capture;
    GameStore games = open_games();
    EXPECT_TRUE(games.blocked());
    Play p;
    enter_and_play(p, PlayerKey::guest(), games, {0, 1}, 0.0);
    EXPECT_EQ(p.secs, 0.0);  // nothing was restored from the newer file
    autosave(p, &games, false, 0.0);
    p.selected = 0;
    // Gives the second autosave a real change to write, so the single warning counted below isn't
    // just the result of there being nothing to save.
    apply_sudoku_intents(p, {SudokuIntent::digit_of(5)}, 0.0, fixed_sources());
    autosave(p, &games, false, 0.0);
    keep_on_exit(p, &games, 0.0);
    EXPECT_EQ(capture.count_containing("sudoku: game in progress not saved"), 1u);
    // Two autosaves and an exit must leave the newer file byte for byte as it was.
    EXPECT_EQ(file_text(games_path()), newer);
}

TEST_F(SudokuKeeping, a_best_that_could_not_be_written_counts_and_is_written_later) {
    const PlayerKey g = PlayerKey::guest();
    write_file(bests_path(), R"({"version":2,"players":{}})");
    engine::LogCapture capture;
    // Optional so that the test can destroy the store at a chosen moment, since its destructor is
    // one of the things tested.
    std::optional<BestsStore> bests(open_bests());
    Play p = playing();
    p.selected = 0;
    // Fills the other three open cells directly, so that the 5 in cell 0 solves the puzzle.
    for (size_t c : {1, 40, 80}) p.game->values[c] = answer_at(c);
    p.secs = 70.0;
    apply_sudoku_intents(p, {SudokuIntent::digit_of(5)}, 0.0, fixed_sources());
    save_bests(p, &*bests);
    EXPECT_EQ(capture.count_containing("sudoku: best not saved: "), 1u);
    EXPECT_TRUE(p.last_solve->unsaved);
    EXPECT_TRUE(p.last_solve->outcome.new_points);
    // The failed write doesn't hold the record back: the screen's bests already have the new time,
    // and the store keeps it as unwritten.
    EXPECT_EQ(p.bests[0].secs, 70u);  // against the bests in memory
    EXPECT_TRUE(bests->has_unwritten());

    bests->flush();  // still newer: logged again, still unwritten
    EXPECT_EQ(capture.count_containing("sudoku: best not saved: "), 2u);
    // With the newer file gone nothing blocks the write, so the drop on the next line can succeed
    // where flush() did not.
    fs::remove(bests_path());
    bests.reset();  // dropping the store writes what it still holds
    // A new store reads the file here, so 70 seconds can only have come from the write made on
    // destruction.
    EXPECT_EQ(vg_core::store_get(open_bests().store(), g)[0].secs, 70u);
}
