// The Sudoku screen run in the program's shell: entering, the chooser, playing by keys,
// pointer and touch, solving, leaving and coming back.
#include <gtest/gtest.h>

#include <cmath>

#include "harness.hpp"
#include "vorrel_games/games/sudoku/panel.hpp"
#include "vorrel_games/testing/visits.hpp"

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
    // Enter within 0.4 s of the auto-focus, and a lone Space on it, start nothing.
    shell.press(KeyCode::Enter);
    EXPECT_EQ(shell.play().mode, SudokuMode::Chooser);
    shell.step(30);
    shell.press(KeyCode::Space);
    EXPECT_EQ(shell.play().mode, SudokuMode::Chooser);
    // A digit typed on the chooser hides the outline and is not kept for the puzzle;
    // Tab shows the outline again.
    shell.press(KeyCode::Digit5);
    shell.press(KeyCode::Tab);
    shell.press(KeyCode::Enter);
    EXPECT_EQ(shell.play().mode, SudokuMode::Playing);
    EXPECT_EQ(shell.play().game->values, shell.play().game->givens);
    EXPECT_EQ(shell.world().query<const PanelNode>().count(), 0u);
    EXPECT_TRUE(shell.play().clock_started.has_value());
}

namespace {

// Counts, in Last, every write the screen's drawing could make.
struct Writes {
    uint64_t count = 0;
};
void count_writes(engine::Query<engine::Entity, engine::Changed<engine::Text>> texts,
                  engine::Query<engine::Entity, engine::Changed<engine::TextColor>> colours,
                  engine::Query<engine::Entity, engine::Changed<engine::BackgroundColor>> fills,
                  engine::Query<engine::Entity, engine::Changed<engine::BorderColor>> borders,
                  engine::Query<engine::Entity, engine::Changed<engine::Visibility>> shown,
                  engine::Res<Play> play, engine::Res<engine::UpdateSettings> pacing,
                  engine::ResMut<Writes> writes) {
    writes->count += texts.count() + colours.count() + fills.count() + borders.count() +
                     shown.count() + (play.is_changed() ? 1 : 0) + (pacing.is_changed() ? 1 : 0);
}

std::optional<engine::Entity> button_named(SudokuShell& shell, std::string_view label) {
    for (auto e : shell.world().query<engine::Entity, engine::With<vorrel_games::Focusable>>()) {
        if (shell.text_under(e) == label) return e;
    }
    return std::nullopt;
}

}  // namespace

TEST(SudokuScreen, an_unchanged_frame_writes_nothing) {
    SudokuShell shell;
    shell.world().insert_resource(Writes{});
    shell.harness->app().add_systems(engine::Last, engine::system("count_writes", count_writes));
    shell.enter_sudoku();
    shell.step(30);
    shell.press(KeyCode::Enter);
    shell.step(3);
    // The clock runs: frames inside one second change nothing on screen or in the state.
    const double started = *shell.play().clock_started - shell.play().secs;
    shell.harness->set_now(started + std::ceil(shell.harness->now() - started) + 1.01);
    shell.step();
    shell.world().resource_mut<Writes>().count = 0;
    shell.step(20, 0.01);
    EXPECT_EQ(shell.world().resource<Writes>().count, 0u);
    // The next second writes the clock text only.
    shell.step(1, 0.9);
    EXPECT_EQ(shell.world().resource<Writes>().count, 1u);
}

TEST(SudokuScreen, panels_focus_their_button_and_cover_the_grid) {
    SudokuShell shell;
    shell.enter_sudoku();
    shell.step(30);
    shell.press(KeyCode::Enter);
    const auto new_game = shell.find<NewGameButton>([](const NewGameButton&) { return true; });
    ASSERT_TRUE(new_game);
    EXPECT_EQ(*shell.world().get<engine::Visibility>(*new_game), engine::Visibility::Inherited);
    const auto focused_wait = [&] {
        return shell.world().resource<engine::UpdateSettings>().focused_mode;
    };
    EXPECT_EQ(focused_wait(), engine::UpdateMode::reactive_low_power(0.25));
    // Losing the window's focus stops the clock; getting it back starts it again.
    shell.harness->focus(false);
    shell.step();
    EXPECT_FALSE(shell.play().clock_started);
    EXPECT_EQ(focused_wait(), engine::UpdateMode::reactive_low_power(5.0));
    shell.harness->focus(true);
    shell.step();
    EXPECT_TRUE(shell.play().clock_started);

    // Tab reaches "New game"; Enter opens the chooser over the puzzle.
    shell.press(KeyCode::Tab);
    shell.press(KeyCode::Tab);
    ASSERT_EQ(shell.focused(), new_game);
    shell.press(KeyCode::Enter);
    ASSERT_EQ(shell.play().mode, SudokuMode::ChooserOverPuzzle);
    EXPECT_EQ(focused_wait(), engine::UpdateMode::reactive_low_power(5.0));
    shell.step();
    EXPECT_EQ(*shell.world().get<engine::Visibility>(*new_game), engine::Visibility::Hidden);
    ASSERT_TRUE(shell.focused());
    EXPECT_EQ(shell.text_under(*shell.focused()), "Keep playing");

    // A press on the panel over a cell selects nothing.
    const auto selected = shell.play().selected;
    ASSERT_TRUE(shell.harness->click(*shell.cell(40)));
    EXPECT_EQ(shell.play().selected, selected);

    // Escape goes back to the puzzle; Escape again leaves for the picker.
    shell.press(KeyCode::Escape);
    EXPECT_EQ(shell.play().mode, SudokuMode::Playing);
    EXPECT_EQ(shell.screen(), vorrel_games::Screen::Game);
    shell.press(KeyCode::Escape);
    EXPECT_EQ(shell.screen(), vorrel_games::Screen::Picker);
}

TEST(SudokuScreen, a_resize_rebuilds_the_screen_and_the_chooser_at_the_new_width) {
    SudokuShell shell;
    shell.enter_sudoku();
    ASSERT_TRUE(button_named(shell, "Easy"));
    EXPECT_EQ(shell.world().get<engine::Node>(*button_named(shell, "Easy"))->width,
              engine::Val::px(366));
    const engine::Entity old_body = *shell.find<Body>([](const Body&) { return true; });
    shell.harness->resize(300, 700);
    shell.harness->resize(1280, 800);  // two in one frame: one rebuild, for the later size
    shell.step(2);
    EXPECT_EQ(shell.world().query<const Body>().count(), 1u);
    EXPECT_NE(*shell.find<Body>([](const Body&) { return true; }), old_body);
    EXPECT_EQ(shell.world().query<const PanelNode>().count(), 1u);
    const auto easy = button_named(shell, "Easy");
    ASSERT_TRUE(easy);
    EXPECT_EQ(shell.world().get<engine::Node>(*easy)->width, engine::Val::px(380));
    EXPECT_EQ(shell.focused(), easy);
    EXPECT_EQ(shell.world().get<engine::Node>(*shell.cell(0))->width, engine::Val::auto_());
    EXPECT_EQ(shell.world()
                  .get<engine::TextFont>(
                      *shell.find<CellValue>([](const CellValue& v) { return v.cell == 0; }))
                  ->font_size,
              digit_size(sudoku_cell_size(1280, 800)));
}

TEST(SudokuScreen, two_hundred_visits_leave_nothing_behind) {
    SudokuShell shell;
    vorrel_games::test_support::VisitOptions options;
    options.while_on_screen = [](engine::testing::HeadlessApp& h) {
        h.press(KeyCode::ArrowDown);
        h.press(KeyCode::Digit1);
    };
    vorrel_games::test_support::expect_visits_leave_nothing_behind(*shell.harness, 3, 200, options);
}

TEST(SudokuScreen, the_tools_act_on_a_press_by_mouse_or_touch) {
    SudokuShell shell;
    shell.enter_sudoku();
    shell.step(30);
    shell.press(KeyCode::Enter);
    auto tool = [&](uint8_t t) {
        return *shell.find<Tool>([&](const Tool& x) { return x.tool == t; });
    };
    uint64_t open = 0;
    while (shell.play().game->values[open] != 0) ++open;
    const uint8_t answer = shell.play().game->solution[open];
    const uint8_t wrong = answer % 9 + 1;

    ASSERT_TRUE(shell.harness->click(*shell.cell(open)));
    EXPECT_EQ(shell.play().selected, open);
    ASSERT_TRUE(shell.harness->tap(tool(2)));  // Notes
    EXPECT_TRUE(shell.play().notes_mode);
    ASSERT_TRUE(shell.harness->click(tool(2)));
    EXPECT_FALSE(shell.play().notes_mode);
    ASSERT_TRUE(shell.harness->tap(*shell.pad_key(wrong)));
    EXPECT_EQ(shell.play().game->values[open], wrong);
    ASSERT_TRUE(shell.harness->click(tool(1)));  // Erase
    EXPECT_EQ(shell.play().game->values[open], 0);
    ASSERT_TRUE(shell.harness->tap(tool(0)));  // Undo: the wrong digit is back
    EXPECT_EQ(shell.play().game->values[open], wrong);
    ASSERT_TRUE(shell.harness->click(tool(3)));  // Hint: the selected wrong cell is mended
    EXPECT_EQ(shell.play().game->values[open], answer);
    EXPECT_EQ(shell.play().game->hints, 1u);
    EXPECT_TRUE(shell.text_entity("1 mistake"));
}
