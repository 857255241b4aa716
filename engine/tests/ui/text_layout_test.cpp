// Line breaking: word boundaries, U+00A0, long words, explicit breaks, justification.
#include "engine/ui/text_layout.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/ui/text_measure.hpp"

namespace {

using namespace engine::ui;

// Every byte is 10 px wide, so widths are easy to reason about.
const TextWidthFn TEN_PER_BYTE = [](std::string_view s) {
    // Bytes are counted, not characters, so a two-byte UTF-8 character is twice as wide as a
    // letter.
    return 10.0f * static_cast<float>(s.size());
};

std::vector<std::string> lines_of(std::string_view text, float width,
                                  LineBreak mode = LineBreak::WordBoundary) {
    std::vector<std::string> out;
    // Lines come back as byte ranges, end exclusive. Spaces at which a line was broken lie outside
    // the ranges, which is why the expected strings have none at their ends.
    for (const TextLine& l : break_lines(text, width, mode, TEN_PER_BYTE)) {
        out.emplace_back(text.substr(l.begin, l.end - l.begin));
    }
    return out;
}

TEST(TextLayout, wraps_at_spaces_and_hangs_trailing_spaces) {
    // "aaa bbb" is exactly 70 px: a line that just fills the width is kept, and one pixel less
    // breaks it.
    EXPECT_EQ(lines_of("aaa bbb ccc", 70), (std::vector<std::string>{"aaa bbb", "ccc"}));
    EXPECT_EQ(lines_of("aaa bbb ccc", 69), (std::vector<std::string>{"aaa", "bbb", "ccc"}));
    // The three spaces run past the 30 px edge without making a line of their own.
    EXPECT_EQ(lines_of("aaa   bbb", 30), (std::vector<std::string>{"aaa", "bbb"}));
}

TEST(TextLayout, never_breaks_at_no_break_space) {
    const std::string nbsp = "\u00a0";  // two bytes: 20 px here
    const std::string text = "10" + nbsp + "000 pts";
    // The number is seven bytes, 70 px, and stays whole although the width is 60. The minimum
    // content width is that same 70 px, the widest piece that can't be broken.
    EXPECT_EQ(lines_of(text, 60), (std::vector<std::string>{"10" + nbsp + "000", "pts"}));
    EXPECT_FLOAT_EQ(min_content_width(text, LineBreak::WordBoundary, TEN_PER_BYTE), 70.0f);
}

TEST(TextLayout, long_word_stays_whole_on_its_own_line) {
    // The 120 px word overflows the 50 px width, and the break after it still applies.
    EXPECT_EQ(lines_of("a verylongword b", 50),
              (std::vector<std::string>{"a", "verylongword", "b"}));
    EXPECT_EQ(lines_of("abcdef", 30, LineBreak::AnyCharacter),
              (std::vector<std::string>{"abc", "def"}));
    // NoWrap ignores the width: 70 px of text stay on one line in 10 px.
    EXPECT_EQ(lines_of("aaa bbb", 10, LineBreak::NoWrap), (std::vector<std::string>{"aaa bbb"}));
}

// The minimum width is that of the widest piece left after cutting wherever allowed. "12:04" falls
// into "1", "2:", "0" and "4", so 20 px. A straight quote holds on to both neighbours, giving 30,
// and the no-break space does the same with its two bytes, giving 40.
TEST(TextLayout, breaking_anywhere_keeps_punctuation_with_its_neighbour) {
    struct Case {
        const char* text;
        float min_content;
    } cases[] = {
        {"abcd", 10}, {"12:04", 20}, {"x, y", 20}, {"(ab)", 20},        {"a!b", 20},
        {"5%", 20},   {"a\"b", 30},  {"a/b", 20},  {"10\u00a0000", 40},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(min_content_width(c.text, LineBreak::AnyCharacter, TEN_PER_BYTE),
                        c.min_content)
            << c.text;
    }
    // "1" and "2:" together need 30 px, so "2:" moves to the next line; "0" would again make 30,
    // and "04" fits with 20.
    EXPECT_EQ(lines_of("12:04", 25, LineBreak::AnyCharacter),
              (std::vector<std::string>{"1", "2:", "04"}));
}

TEST(TextLayout, breaking_anywhere_measures_pieces_inside_their_word) {
    // W is 20 px and kerns 6 px closer to a following o; every other byte is 10 px.
    const TextWidthFn kerned = [](std::string_view s) {
        float w = 0;
        for (size_t i = 0; i < s.size(); ++i) {
            w += s[i] == 'W' ? 20.0f : 10.0f;
            if (s[i] == 'W' && i + 1 < s.size() && s[i + 1] == 'o') w -= 6.0f;
        }
        return w;
    };
    // A W cut from "Wo" is 14 px wide, as it sits in the word.
    EXPECT_FLOAT_EQ(min_content_width("Wo Wo", LineBreak::AnyCharacter, kerned), 14.0f);
    // A lone W has no o to kern with and keeps its full 20 px.
    EXPECT_FLOAT_EQ(min_content_width("W", LineBreak::AnyCharacter, kerned), 20.0f);
    std::vector<std::string> lines;
    for (const TextLine& l : break_lines("oWo", 24, LineBreak::AnyCharacter, kerned))
        lines.emplace_back(std::string_view("oWo").substr(l.begin, l.end - l.begin));
    // Inside the word "oW" is 10 + 14 = 24 px and just fits. Measured on its own it would be 30 px
    // and the W would have to move down.
    EXPECT_EQ(lines, (std::vector<std::string>{"oW", "o"}));
}

TEST(TextLayout, explicit_breaks_make_lines_even_empty_ones) {
    // Two newlines in a row give an empty range, which still counts as a line.
    EXPECT_EQ(lines_of("one\n\nthree", 1000), (std::vector<std::string>{"one", "", "three"}));
    EXPECT_FLOAT_EQ(max_content_width("ab\nabcd\nabc", TEN_PER_BYTE), 40.0f);
}

TEST(TextLayout, justification_offsets) {
    EXPECT_FLOAT_EQ(line_offset(JustifyText::Left, 100, 40), 0);
    // 60 px are free: centring puts half of them before the line, right justification all of them.
    EXPECT_FLOAT_EQ(line_offset(JustifyText::Center, 100, 40), 30);
    EXPECT_FLOAT_EQ(line_offset(JustifyText::Right, 100, 40), 60);
}

// NAN stands for a width that isn't known yet. The whole text is 110 px and its widest word 50, so
// a room of 80 gives two lines and a box that takes the full 80. A room of 500 is not filled, as
// the text fits on one line. The known width of 60 wins over the room offered.
TEST(TextLayout, text_box_fits_the_room_it_gets) {
    const TextStyleMetrics m{24, 20, 5};
    struct Case {
        AvailableSpace room;
        float known;
        float width, height;
    } cases[] = {
        {AvailableSpace::max_content(), NAN, 110, 24},
        {AvailableSpace::min_content(), NAN, 50, 48},
        {AvailableSpace::definite(80), NAN, 80, 48},
        {AvailableSpace::definite(500), NAN, 110, 24},
        {AvailableSpace::max_content(), 60, 60, 48},
    };
    for (const Case& c : cases) {
        const MeasureResult r = measure_text_box("hello world", LineBreak::WordBoundary, m,
                                                 TEN_PER_BYTE, c.known, c.room);
        EXPECT_FLOAT_EQ(r.width, c.width);
        EXPECT_FLOAT_EQ(r.height, c.height);
        EXPECT_FLOAT_EQ(r.first_baseline, 19);  // floor((24 - 25) / 2) + 20
    }
}

TEST(TextLayout, text_box_holds_sizes_in_sixty_fourths_of_a_pixel) {
    // As browsers do: the text's width rounds up, each line's height down.
    const TextWidthFn width = [](std::string_view s) {
        return 10.3f * static_cast<float>(s.size());
    };
    // The 10 px room is narrower than either word, so the box takes the width of a word instead.
    // Each line is 16.8 px, 1075.2 sixty-fourths, and is cut to 1075 before the two are added.
    const MeasureResult r = measure_text_box("ab cd", LineBreak::WordBoundary, {16.8f, 14, 4},
                                             width, NAN, AvailableSpace::definite(10));
    EXPECT_FLOAT_EQ(r.width, 1319.0f / 64);  // "ab" is 20.6 px: 1318.4 sixty-fourths
    EXPECT_FLOAT_EQ(r.height, 2 * 1075.0f / 64);
}

}  // namespace
