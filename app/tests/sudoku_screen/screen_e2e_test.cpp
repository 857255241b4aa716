// The Sudoku screen run in the program's shell: entering, the chooser, playing by keys,
// pointer and touch, solving, leaving and coming back.
#include <gtest/gtest.h>

#include "harness.hpp"
#include "vorrel_games/games/sudoku/panel.hpp"

using namespace sudoku_screen_test;
using namespace vorrel_games::games::sudoku;

TEST(SudokuScreen, enters_on_the_chooser_and_starts_a_puzzle_by_keys) {
    SudokuShell shell;
    shell.enter_sudoku();
    ASSERT_EQ(shell.screen(), vorrel_games::Screen::Game);
    EXPECT_EQ(shell.world().query<const CellBg>().count(), 81u);
    EXPECT_EQ(shell.world().query<const CellNote>().count(), 729u);
    EXPECT_EQ(shell.world().query<const PanelNode>().count(), 1u);
    EXPECT_TRUE(shell.text_entity("Pick a level"));
    ASSERT_TRUE(shell.focused());
    EXPECT_EQ(shell.text_under(*shell.focused()), "Easy");
    shell.step(30);
    shell.press(KeyCode::Enter);
    EXPECT_EQ(shell.play().mode, SudokuMode::Playing);
    EXPECT_EQ(shell.world().query<const PanelNode>().count(), 0u);
    EXPECT_TRUE(shell.play().clock_started.has_value());
}
