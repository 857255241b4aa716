/*
 * Checks that difficulty names parse to levels and back, and that saved-game records compare by
 * value down to their nested undo entries.
 */
#include "vg_core/sudoku/difficulty.hpp"

#include <gtest/gtest.h>

#include "vg_core/sudoku/saved.hpp"

using namespace vg_core::sudoku;

TEST(SudokuDifficulty, parse_ignores_ascii_case_and_nothing_else) {
    struct Case {
        const char* text;
        std::optional<Difficulty> want;
    };
    // The last text is split because a hex escape takes every hex digit after it: unsplit, \x89
    // would swallow the a of "asy".
    const Case cases[] = {
        {"Easy", Difficulty::Easy},
        {"medium", Difficulty::Medium},
        {"HARD", Difficulty::Hard},
        {"eXpErT", Difficulty::Expert},
        {"", std::nullopt},
        {"Eas", std::nullopt},
        {"Easy ", std::nullopt},
        {" easy", std::nullopt},
        {"Experts", std::nullopt},
        {"\xC3\x89"
         "asy",
         std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse_difficulty(c.text), c.want) << c.text;
    }
    // The explicit length 5 keeps the NUL inside the view, which would otherwise end at "hard" and
    // parse.
    EXPECT_EQ(parse_difficulty(std::string_view("hard\0", 5)), std::nullopt);
}

TEST(SudokuDifficulty, keys_are_lower_case_names_that_parse_back) {
    EXPECT_EQ(difficulty_key(Difficulty::Easy), "easy");
    EXPECT_EQ(difficulty_key(Difficulty::Expert), "expert");
    for (const Difficulty d : DIFFICULTIES) {
        EXPECT_EQ(parse_difficulty(difficulty_key(d)), d);
    }
}

TEST(SudokuSaved, equality_is_field_wise_down_to_before_entries) {
    Saved a;
    a.level = "easy";
    a.undo = {SavedStep{3, {SavedBefore{3, 0, 2, false}, SavedBefore{4, 0, 6, false}}}};
    Saved b = a;
    EXPECT_EQ(a, b);
    // Only this innermost flag differs, two vectors down.
    b.undo[0].before[1].hinted = true;
    EXPECT_NE(a, b);
    b = a;
    b.secs = 1.5;
    EXPECT_NE(a, b);
}
