/*
 * Exercises the text format of word wheel levels from the smallest piece up: one word entry, one
 * line, a whole text, then the letter grid built from a parsed level. Bars split a line into
 * letters, placed words and bonus words. Parsing and grid checking are separate steps, so a line
 * whose words clash still parses and is refused only by check_level_grid. Error texts are compared
 * in full.
 */
#include "vg_core/wordwheel/levels.hpp"

#include <gtest/gtest.h>

using namespace vg_core::wordwheel;

namespace {

constexpr std::string_view LEVEL_ONE = "hurlc|lurch,1,3,A;curl,1,0,D;hurl,0,1,A|churl cur";

std::string parse_error(std::string_view text) {
    auto levels = parse_levels(text);
    return levels.ok() ? "(parsed)" : levels.error();
}

}  // namespace

TEST(WordwheelParse, level_line_gives_letters_words_and_bonus) {
    auto level = parse_level_line(LEVEL_ONE);
    ASSERT_TRUE(level.ok()) << level.error();
    EXPECT_EQ(level->letters, "hurlc");
    ASSERT_EQ(level->words.size(), 3u);
    EXPECT_EQ(level->words[0], (PlacedWord{"lurch", 1, 3, WordDirection::Across}));
    EXPECT_EQ(level->words[1], (PlacedWord{"curl", 1, 0, WordDirection::Down}));
    EXPECT_EQ(level->words[2], (PlacedWord{"hurl", 0, 1, WordDirection::Across}));
    EXPECT_EQ(level->bonus, (std::vector<std::string>{"churl", "cur"}));
    // lurch starts at column 1 and is 5 long, giving width 6. It lies on row 3, and curl runs down
    // rows 0 to 3, giving height 4.
    EXPECT_EQ(level_grid_size(*level), (std::pair<size_t, size_t>{6, 4}));
}

TEST(WordwheelParse, entry_errors_name_the_entry_and_the_reason) {
    // Numbers are digits with an optional plus: no minus and no spaces. 18446744073709551616 is
    // 2^64, one more than a 64-bit unsigned value holds. Entries with two faults fix which check
    // comes first.
    const struct {
        std::string_view entry;
        std::string_view error;
    } cases[] = {
        {"lurch,1,3,X", "bad direction in lurch,1,3,X"},
        {"lurch,1,3", "bad word lurch,1,3"},
        {"lurch,1,3,A,x", "bad word lurch,1,3,A,x"},
        {"", "bad word "},
        {"lurch,,3,A", "lurch,,3,A: cannot parse integer from empty string"},
        {"lurch,-1,3,A", "lurch,-1,3,A: invalid digit found in string"},
        {"lurch,+,3,A", "lurch,+,3,A: invalid digit found in string"},
        {"lurch,1, 3,A", "lurch,1, 3,A: invalid digit found in string"},
        {"lurch,1,18446744073709551616,A",
         "lurch,1,18446744073709551616,A: number too large to fit in target type"},
        // The direction is checked before the numbers.
        {"lurch,x,3,Q", "bad direction in lurch,x,3,Q"},
        // The column is checked before the row.
        {"lurch,x,,A", "lurch,x,,A: invalid digit found in string"},
    };
    for (const auto& c : cases) {
        auto placed = parse_word_entry(c.entry);
        ASSERT_FALSE(placed.ok()) << c.entry;
        EXPECT_EQ(placed.error(), c.error) << c.entry;
    }
}

TEST(WordwheelParse, entry_numbers_accept_a_plus_and_the_largest_word) {
    auto plus = parse_word_entry("lurch,+1,18446744073709551615,D");
    ASSERT_TRUE(plus.ok()) << plus.error();
    EXPECT_EQ(plus->column, 1u);
    EXPECT_EQ(plus->row, 18446744073709551615u);
    EXPECT_EQ(plus->direction, WordDirection::Down);
}

TEST(WordwheelParse, line_errors) {
    EXPECT_EQ(parse_level_line("abc|cab,0,0,A").error(), "not three parts: abc|cab,0,0,A");
    // The message quotes the line as given, outer spaces included.
    EXPECT_EQ(parse_level_line("  a|b|c|d ").error(), "not three parts:   a|b|c|d ");
    // The semicolon after the first word opens a second, empty entry. An empty middle part is read
    // as one empty entry too, so a level needs at least one word.
    EXPECT_EQ(parse_level_line("abc|cab,0,0,A;|").error(), "bad word ");
    EXPECT_EQ(parse_level_line("abc||x").error(), "bad word ");
}

TEST(WordwheelParse, line_without_bonus_words_and_with_spaces_around_is_valid) {
    auto level = parse_level_line("  abc|cab,0,0,A|   \t");
    ASSERT_TRUE(level.ok()) << level.error();
    EXPECT_EQ(level->letters, "abc");
    EXPECT_TRUE(level->bonus.empty());
    auto spaced = parse_level_line("abc|cab,0,0,A|  ab \t  ba  ");
    ASSERT_TRUE(spaced.ok());
    EXPECT_EQ(spaced->bonus, (std::vector<std::string>{"ab", "ba"}));
}

TEST(WordwheelParse, text_skips_comments_and_blank_lines_but_counts_them) {
    const std::string text = "# one\n# two\n# three\n" + std::string(LEVEL_ONE) +
                             "\r\n\n   \n#x|y\nabc|cab,0,0,A|\nabc|cab,0,0,X|\n";
    EXPECT_EQ(parse_error(text), "line 9: bad direction in cab,0,0,X");
    auto levels = parse_levels("# c\n" + std::string(LEVEL_ONE) + "\r\nabc|cab,0,0,A|");
    ASSERT_TRUE(levels.ok()) << levels.error();
    ASSERT_EQ(levels->size(), 2u);
    EXPECT_EQ((*levels)[0].bonus.back(), "cur");  // the carriage return is gone
    EXPECT_EQ(parse_error("\n\nabc|d\n"), "line 3: not three parts: abc|d");
    // The last line is parsed even without a newline at its end.
    EXPECT_EQ(parse_error("abc|cab,0,0,A|\nnope"), "line 2: not three parts: nope");
    EXPECT_TRUE(parse_levels("").ok());
    EXPECT_TRUE(parse_levels("\n\n").value().empty());
}

TEST(WordwheelGrid, crossing_letters_must_agree) {
    auto bad = parse_level_line("catdog|cat,0,0,A;dog,0,0,D|");
    ASSERT_TRUE(bad.ok());
    auto grid = check_level_grid(*bad);
    ASSERT_FALSE(grid.ok());
    // Words are laid in list order: cat has already put its c in the corner when dog arrives with
    // d.
    EXPECT_EQ(grid.error(), "dog puts d on c at column 0, row 0");

    auto good = parse_level_line(LEVEL_ONE);
    auto filled = check_level_grid(*good);
    ASSERT_TRUE(filled.ok()) << filled.error();
    EXPECT_EQ(filled->width, 6u);
    EXPECT_EQ(filled->height, 4u);
    std::string rows;
    for (size_t y = 0; y < filled->height; ++y) {
        for (size_t x = 0; x < filled->width; ++x) {
            // Cells are stored row by row, so one step down adds the width to the index.
            const GridCell& c = filled->cells[x + filled->width * y];
            rows += c.has_letter ? c.letter : '.';
        }
        rows += '/';
    }
    EXPECT_EQ(rows, ".c..../hurl../.r..../.lurch/");
}

TEST(WordwheelGrid, empty_level_is_zero_by_zero_and_huge_columns_are_refused) {
    EXPECT_EQ(level_grid_size(WordwheelLevel{}), (std::pair<size_t, size_t>{0, 0}));
    auto huge = parse_level_line("abc|cab,18446744073709551615,0,A;ab,0,5,D|");
    ASSERT_TRUE(huge.ok());
    // The start column plus three letters would wrap round to 2. The width stays at the largest
    // value instead, and the grid check turns the level down.
    EXPECT_EQ(level_grid_size(*huge).first, 18446744073709551615u);
    EXPECT_FALSE(check_level_grid(*huge).ok());
}
