// What the Sudoku plugin does with its two files at start-up, what a player sees when a
// best could not be saved, and the screen without its icon font.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/app/log.hpp"
#include "fixture.hpp"
#include "harness.hpp"
#include "vorrel_games/crashlog/error_log.hpp"
#include "vorrel_games/games/sudoku/log.hpp"
#include "vorrel_games/games/sudoku/panel.hpp"

using namespace sudoku_screen_test;
using namespace vorrel_games::games::sudoku;
namespace fs = std::filesystem;

namespace {

// Makes the folder first, since an ofstream doesn't create missing directories. The stream is a
// temporary, so it is closed, and the text written out, by the end of the statement.
void write_file(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}
// A file that can't be opened reads as an empty string.
std::string file_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Finds the first record whose message contains `text`. The pointer leads into a static copy that
// the next call replaces, so finish with one record before looking for another.
const engine::LogRecord* record_with(const engine::LogCapture& capture, std::string_view text) {
    static std::vector<engine::LogRecord> kept;
    kept = capture.records();
    for (const auto& r : kept)
        if (r.message.find(text) != std::string::npos) return &r;
    return nullptr;
}

}  // namespace

TEST(SudokuFiles, start_up_reports_a_newer_bests_file_and_sets_damaged_entries_aside) {
    const fs::path dir = vg_core::data_dir();
    const std::string newer = R"({"version":2,"players":{"guest":{"easy":{"points":5}}}})";
    write_file(dir / "sudoku.json", newer);
    const std::string good = R"({"level":"easy","seed":1,"givens":"x"})";
    // Neither entry makes a game: player 7's givens are a single character and the guest has
    // nothing but a level. Hence the two skipped entries, the copy set aside and the empty players
    // table expected below.
    write_file(dir / "sudoku-game.json",
               R"({"version":1,"players":{"7":)" + good + R"(,"guest":{"level":"easy"}}})");
    engine::LogCapture capture;
    {
        // The last argument keeps the files just written; with true the constructor would delete
        // them before the plugin could read them.
        SudokuShell shell(430, 880, pinned_clocks(), true, false);
        const engine::LogRecord* bests = record_with(capture, "sudoku: bests in ");
        ASSERT_TRUE(bests);
        EXPECT_EQ(bests->target, LOG_TARGET);
        EXPECT_NE(bests->message.find("(LoadReport { backed_up: false, skipped: 0, newer: "
                                      "Some(2), error: None })"),
                  std::string::npos);
        const engine::LogRecord* games = record_with(capture, "sudoku: game in progress kept in ");
        ASSERT_TRUE(games);
        EXPECT_EQ(games->target, "vorrel_games::keep");
        EXPECT_NE(games->message.find("backed_up: true, skipped: 2"), std::string::npos);
    }
    // A file from a newer version must come through start-up and shutdown byte for byte.
    EXPECT_EQ(file_text(dir / "sudoku.json"), newer);
    bool bad_copy = false;
    for (const auto& entry : fs::directory_iterator(dir))
        bad_copy |= entry.path().filename().string().starts_with("sudoku-game.json.");
    EXPECT_TRUE(bad_copy);
    EXPECT_EQ(file_text(dir / "sudoku-game.json"), R"({"version":1,"players":{}})");
    EXPECT_FALSE(fs::exists(vorrel_games::crashlog::error_log_path()));
}

TEST(SudokuFiles, a_best_that_could_not_be_saved_is_told_under_the_record_lines) {
    // The newer version number makes the store refuse to write, which is how this test gets a save
    // to fail.
    write_file(vg_core::data_dir() / "sudoku.json", R"({"version":2,"players":{}})");
    SudokuShell shell(430, 880, pinned_clocks(), true, false);
    shell.enter_sudoku();
    // Thirty frames are half a second, enough for the focused button to accept Enter.
    shell.step(30);
    shell.press(KeyCode::Enter);
    ASSERT_EQ(shell.play().mode, SudokuMode::Playing);
    // Fill the board but one cell, then enter that one through the screen.
    Play& play = shell.world().resource_mut<Play>();
    // 81 is one past the last cell and means that no open cell has been found yet. The first open
    // one is kept for the key press, and the others are filled straight from the solution.
    uint64_t last = 81;
    for (uint64_t c = 0; c < 81; ++c) {
        if (play.game->values[c] != 0) continue;
        if (last == 81) {
            last = c;
        } else {
            play.game->values[c] = play.game->solution[c];
        }
    }
    ASSERT_LT(last, 81u);
    play.selected = last;
    const uint8_t digit = play.game->solution[last];
    // The digit keys are taken to be consecutive, so digit 5 is Digit1 + 4.
    shell.harness->key_down(static_cast<KeyCode>(static_cast<int>(KeyCode::Digit1) + digit - 1));
    shell.step(2);
    ASSERT_EQ(shell.play().mode, SudokuMode::Solved);
    EXPECT_TRUE(shell.text_entity(UNSAVED_LINE));
    EXPECT_TRUE(shell.text_entity("Your first Easy solve!"));
    EXPECT_TRUE(fs::exists(vorrel_games::crashlog::error_log_path()));

    // An arrow moves the panel's focus from Play again to New difficulty; Enter takes it.
    shell.step(30);
    shell.press(KeyCode::ArrowDown);
    ASSERT_TRUE(shell.focused());
    EXPECT_EQ(shell.text_under(*shell.focused()), "New difficulty");
    shell.press(KeyCode::Enter);
    EXPECT_EQ(shell.play().mode, SudokuMode::Chooser);
}

TEST(SudokuFiles, without_the_icon_font_the_screen_still_plays) {
    // This asset root gets the fonts folder and nothing else. It is emptied first so that files
    // from an earlier run can't supply what should be missing.
    const fs::path root = fs::temp_directory_path() / "sudoku-no-icons";
    fs::remove_all(root);
    fs::create_directories(root / "assets");
    fs::copy(fs::path(VG_SOURCE_DIR) / "assets" / "fonts", root / "assets" / "fonts",
             fs::copy_options::recursive);
    SudokuShell shell(430, 880, pinned_clocks(), true, true, root.string());
    shell.enter_sudoku();
    shell.step(30);
    shell.press(KeyCode::Enter);
    EXPECT_EQ(shell.play().mode, SudokuMode::Playing);
    shell.press(KeyCode::ArrowDown);
    // With nothing selected, the first arrow picks the centre cell: row 4, column 4, so 4 * 9 + 4
    // = 40.
    EXPECT_EQ(shell.play().selected, 40u);
}
