/*
 * Checks two pure functions: the log line for a screen change and the number of picker columns for
 * a window width.
 */
#include <gtest/gtest.h>

#include "vorrel_games/desktop/picker_rules.hpp"
#include "vorrel_games/shell/names.hpp"

using namespace vorrel_games;

// The previous screen is optional: none prints as None, a known one as Some(...).
TEST(ScreenChangeLine, uses_option_forms_and_game_display_names) {
    EXPECT_EQ(screen_change_line(Screen::Picker, Screen::Game, 4),
              "screen: Some(Picker) -> Some(Game) (game DevuDivovar)");
    EXPECT_EQ(screen_change_line(std::nullopt, Screen::Picker, 0),
              "screen: None -> Some(Picker) (game Blockdrop)");
    EXPECT_EQ(screen_change_line(Screen::Game, Screen::SignIn, 5),
              "screen: Some(Game) -> Some(SignIn) (game MarbleGlide)");
}

// A band includes its lower edge: 849.9 gives 2 and 850 gives 3, then 1190, 1530 and 1870 add one
// column apiece. Width 0 still gives 2, and 5000 stops at 6.
TEST(PickerColumns, bands_of_340_px) {
    struct Case {
        double width;
        uint16_t columns;
    };
    const Case cases[] = {{360, 2},  {849.9, 2}, {850, 3},  {1189, 3}, {1190, 4}, {1280, 4},
                          {1529, 4}, {1530, 5},  {1869, 5}, {1870, 6}, {5000, 6}, {0, 2}};
    for (const auto& c : cases) EXPECT_EQ(desktop::picker_columns(c.width), c.columns) << c.width;
    // A 2x HiDPI window of 1720 physical px is 860 logical: 3 columns.
    EXPECT_EQ(desktop::picker_columns(1720.0 / 2.0), 3);
}
