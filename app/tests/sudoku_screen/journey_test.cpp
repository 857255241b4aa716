// A whole Sudoku journey from a fresh data folder: the chooser by keys, notes, a wrong
// digit, erase, undo and a hint, the rest by keys and by pointer, the solve and its
// panel, play again, leaving and coming back, and a restart on the same folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "harness.hpp"
#include "vg_core/store/files.hpp"
#include "vorrel_games/games/sudoku/keeping.hpp"
#include "vorrel_games/games/sudoku/panel.hpp"
#include "vorrel_games/keep/keep.hpp"

using namespace sudoku_screen_test;
using namespace vorrel_games::games::sudoku;
namespace fs = std::filesystem;

namespace {

fs::path games_path() {
    return vg_core::data_dir() / "sudoku-game.json";
}

// Opens a separate store on the file, so the answer shows what is on disk and not what the running
// shell holds in memory. The result is empty when the guest has no puzzle there.
std::optional<Saved> guest_in_file() {
    GameStore probe = std::move(
        vg_core::open_kept_games_at<vg_core::SudokuForm>(games_path(), "sudoku", {}).first);
    return probe.keep_get(vg_core::PlayerKey::guest());
}

// Arrow presses from the current selection to `cell`.
void go_to(SudokuShell& shell, uint64_t cell) {
    if (!shell.play().selected) shell.press(KeyCode::ArrowDown);  // selects the centre
    // `at` follows the selection press by press, first along the row and then along the column.
    // From 40 to 3 that is one left to 39, then four up through 30, 21 and 12. The check at the
    // end catches a press that had no effect.
    uint64_t at = *shell.play().selected;
    while (at % 9 < cell % 9) shell.press(KeyCode::ArrowRight), at += 1;
    while (at % 9 > cell % 9) shell.press(KeyCode::ArrowLeft), at -= 1;
    while (at / 9 < cell / 9) shell.press(KeyCode::ArrowDown), at += 9;
    while (at / 9 > cell / 9) shell.press(KeyCode::ArrowUp), at -= 9;
    ASSERT_EQ(shell.play().selected, cell);
}

KeyCode digit_key(uint8_t d) {
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Digit1) + (d - 1));
}

// The points of an Easy solve, written out apart from the screen's own scoring.
uint32_t easy_points(uint64_t secs, uint32_t hints, uint32_t mistakes) {
    // Worked through for 90 seconds, one hint and one mistake: speed is 1000 * 810 / 900 = 900,
    // the bonus is lost to the hint, and 1000 + 900 - 100 - 50 gives 1750. From 900 seconds on,
    // speed adds nothing.
    const double speed =
        std::round(1000.0 * std::max(0.0, 900.0 - static_cast<double>(secs)) / 900.0);
    const int64_t diff = 1000 + static_cast<int64_t>(speed) + (hints == 0 ? 250 : 0) -
                         100 * int64_t{hints} - 50 * int64_t{mistakes};
    // The sum is signed so that many mistakes can take it below zero; the floor of 100 then
    // applies instead of a wrap to a huge number.
    return static_cast<uint32_t>(std::max<int64_t>(diff, 100));
}

}  // namespace

TEST(SudokuJourney, from_a_fresh_folder_to_a_solve_and_back_after_a_restart) {
    // digit_key() adds to Digit1, which works only while the nine digit keys are consecutive.
    ASSERT_TRUE(static_cast<int>(KeyCode::Digit9) - static_cast<int>(KeyCode::Digit1) == 8);
    std::string solution;
    uint64_t kept_secs = 0;
    {
        // This shell lives in an inner block so that it is gone before the second one opens the
        // same files.
        SudokuShell shell;
        shell.enter_sudoku();
        ASSERT_EQ(shell.play().mode, SudokuMode::Chooser);
        ASSERT_TRUE(shell.focused());
        EXPECT_EQ(shell.text_under(*shell.focused()), "Easy");
        shell.step(30);  // past the grace after an auto-focus
        shell.press(KeyCode::Enter);
        ASSERT_EQ(shell.play().mode, SudokuMode::Playing);
        shell.step();

        // Starting a puzzle must already have written it. The solution comes from that file, so
        // the test plays by what was stored.
        const std::optional<Saved> kept = guest_in_file();
        ASSERT_TRUE(kept);
        solution = kept->solution;
        auto answer = [&](uint64_t c) { return static_cast<uint8_t>(solution[c] - '0'); };
        std::vector<uint64_t> open;
        for (uint64_t c = 0; c < 81; ++c)
            if (shell.play().game->values[c] == 0) open.push_back(c);
        // The steps below need two open cells of their own and enough left over for both keys and
        // pointer.
        ASSERT_GT(open.size(), 10u);

        // A note, then a wrong digit (red, one mistake), erased; the note undone; a hint.
        go_to(shell, open[0]);
        shell.press(KeyCode::KeyN);
        shell.press(digit_key(answer(open[0])));
        EXPECT_NE(shell.play().game->notes[open[0]], 0);
        shell.press(KeyCode::KeyN);
        go_to(shell, open[1]);
        // Always a digit from 1 to 9 other than the answer: 4 gives 5, and 9 wraps round to 1.
        const uint8_t wrong = answer(open[1]) % 9 + 1;
        shell.press(digit_key(wrong));
        const auto value =
            shell.find<CellValue>([&](const CellValue& v) { return v.cell == open[1]; });
        ASSERT_TRUE(value);
        EXPECT_EQ(shell.world().get<engine::Text>(*value)->text, std::string(1, '0' + wrong));
        EXPECT_EQ(shell.world().get<engine::TextColor>(*value)->color, RED);
        EXPECT_TRUE(shell.text_entity("1 mistake"));
        shell.press(KeyCode::Backspace);
        EXPECT_EQ(shell.play().game->values[open[1]], 0);
        shell.press(KeyCode::KeyZ);  // takes back the erase
        shell.press(KeyCode::KeyZ);  // and the wrong digit
        shell.press(KeyCode::KeyZ);  // and the note
        EXPECT_EQ(shell.play().game->notes[open[0]], 0);
        // The selection was on the second open cell, so undoing the note has also brought it back
        // to the cell the note was in.
        EXPECT_EQ(shell.play().selected, open[0]);
        shell.press(KeyCode::KeyH);
        EXPECT_EQ(shell.play().game->hints, 1u);

        // Collected again because the hint may have filled one of the cells found earlier.
        std::vector<uint64_t> rest;
        for (uint64_t c = 0; c < 81; ++c)
            if (shell.play().game->values[c] == 0) rest.push_back(c);
        const size_t half = rest.size() / 2;
        for (size_t i = 0; i < half; ++i) {
            go_to(shell, rest[i]);
            shell.press(digit_key(answer(rest[i])));
        }
        for (size_t i = half; i < rest.size(); ++i) {
            // The last cell goes in by touch and the others in this half by mouse, so the solve
            // itself arrives through a tap.
            if (i + 1 == rest.size()) {
                ASSERT_TRUE(shell.harness->tap(*shell.cell(rest[i])));
                ASSERT_TRUE(shell.harness->tap(*shell.pad_key(answer(rest[i]))));
            } else {
                ASSERT_TRUE(shell.harness->click(*shell.cell(rest[i])));
                ASSERT_TRUE(shell.harness->click(*shell.pad_key(answer(rest[i]))));
            }
        }
        ASSERT_EQ(shell.play().mode, SudokuMode::Solved);
        const LastSolve& solve = *shell.play().last_solve;
        // The mistake still counts although the wrong digit was undone.
        const uint32_t want = easy_points(solve.secs, 1, 1);
        EXPECT_EQ(solve.points.total, want);
        EXPECT_TRUE(shell.text_entity(format_points_grouped(want)));
        EXPECT_TRUE(shell.text_entity("Your first Easy solve!"));
        EXPECT_FALSE(shell.text_entity(UNSAVED_LINE));
        // A solved puzzle leaves the file, so a restart wouldn't offer it again.
        EXPECT_FALSE(guest_in_file());
        // Read through a newly opened store, to show that the best reached the disk and not just
        // the panel.
        const auto stored =
            vg_core::store_get(vg_core::open_progress_store<vg_core::SudokuBestsStore>(
                                   vg_core::data_dir() / "sudoku.json")
                                   .store,
                               vg_core::PlayerKey::guest());
        EXPECT_EQ(stored[0].points, want);
        EXPECT_EQ(stored[0].secs, solve.secs);

        // Enter is Play again once the auto-focus grace is over.
        shell.step(30);
        ASSERT_TRUE(shell.focused());
        EXPECT_EQ(shell.text_under(*shell.focused()), "Play again");
        shell.press(KeyCode::Enter);
        ASSERT_EQ(shell.play().mode, SudokuMode::Playing);
        // A copy, because the screen goes on changing its own game; it is compared by value after
        // coming back.
        const vg_core::sudoku::SudokuGame again = *shell.play().game;
        shell.step(60, 0.05);  // three seconds on the clock
        shell.press(KeyCode::Escape);
        ASSERT_EQ(shell.screen(), vorrel_games::Screen::Picker);
        // The fraction is dropped here and after the restart, so the few frames in between don't
        // upset the comparison.
        kept_secs = static_cast<uint64_t>(shell.play().secs);
        EXPECT_GE(kept_secs, 3u);

        fs::remove(games_path());  // coming back as the same person reads nothing
        shell.enter_sudoku();
        EXPECT_EQ(shell.play().mode, SudokuMode::Playing);
        EXPECT_EQ(*shell.play().game, again);
        // Leaving has to write the removed file again, or the restart below would find no puzzle.
        // The frames of this short visit have moved the clock, so there is a change to write.
        shell.press(KeyCode::Escape);
    }

    // Starts without focus and on the same files. The puzzle comes back, but its clock must wait
    // until the window gains focus.
    SudokuShell restarted(430, 880, pinned_clocks(), false, false);
    restarted.enter_sudoku();
    ASSERT_EQ(restarted.play().mode, SudokuMode::Playing);
    EXPECT_EQ(static_cast<uint64_t>(restarted.play().secs), kept_secs);
    EXPECT_FALSE(restarted.play().clock_started);
    restarted.harness->focus(true);
    restarted.step();
    EXPECT_TRUE(restarted.play().clock_started);
    const auto new_game = restarted.text_entity("New game");
    ASSERT_TRUE(new_game);
    ASSERT_TRUE(restarted.harness->click(*new_game));
    restarted.step();
    // The running puzzle isn't thrown away by New game: the chooser opens over it.
    EXPECT_EQ(restarted.play().mode, SudokuMode::ChooserOverPuzzle);
    EXPECT_TRUE(restarted.text_entity("Best"));
    // Both texts are built from the bests in memory, which this shell can have got only from the
    // file.
    EXPECT_TRUE(restarted.text_entity(
        fmt::format("{} pts", format_points_grouped(*restarted.play().bests[0].points))));
    EXPECT_TRUE(restarted.text_entity(format_clock_text(*restarted.play().bests[0].secs)));
}
