// What the built-in Wordwheel level list must be: its size, its fixed lines and the
// counts it keeps. The generator builds to these and the checker holds a list to them.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace wordwheel_levels {

inline constexpr size_t LEVEL_COUNT = 240;
inline constexpr size_t COMMENT_LINES = 3;

// Wheel sizes: levels from `first` (0-based) on have `letters` wheel letters.
struct WheelBlock {
    size_t first;
    size_t count;
    size_t letters;
};
inline constexpr std::array<WheelBlock, 3> WHEEL_BLOCKS = {
    {{0, 60, 5}, {60, 110, 6}, {170, 70, 7}}};

// How many levels have each number of grid words (index = grid word count).
inline constexpr std::array<size_t, 10> GRID_WORD_LEVELS = {0, 0, 0, 29, 55, 25, 54, 52, 24, 1};

inline constexpr size_t MIN_WORD = 3;
inline constexpr size_t MAX_WORD = 7;
inline constexpr size_t MIN_BONUS = 1;
inline constexpr size_t MAX_BONUS = 156;
inline constexpr size_t MAX_SIDE = 10;
inline constexpr size_t SMALLEST_WIDTH = 5;
inline constexpr size_t SMALLEST_HEIGHT = 3;
inline constexpr size_t TEXT_BYTES = 53599;
inline constexpr size_t LONGEST_LINE = 862;

// Lines that stand as they are: level 1 whole, levels 61 and 171 up to the first bonus
// words shown here, the rest of their bonus words coming from the word list.
struct FixedLine {
    size_t level_index;
    std::string_view text;
    bool whole;
};
inline constexpr std::array<FixedLine, 3> FIXED_LINES = {{
    {0, "hurlc|lurch,1,3,A;curl,1,0,D;hurl,0,1,A|churl cur", true},
    {60, "tcsiom|sitcom,0,3,A;most,0,1,D;moist,0,1,A;mist,2,0,D|cis cist cos cost cot cots ism its",
     false},
    {170,
     "dnugiel|indulge,3,2,A;guide,3,0,D;nudge,5,0,D;glide,7,1,D;deign,9,1,D;lieu,0,1,A|deil "
     "del deli den",
     false},
}};

}  // namespace wordwheel_levels
