// Wordwheel levels: the one-line-per-level text format, its parser, the grid check
// every level passes before it is played, and the built-in list of 240 levels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vg_base/result.hpp"

namespace vg_core::wordwheel {

enum class WordDirection : uint8_t {
    Across,  // "A": letter k at (column + k, row)
    Down,    // "D": letter k at (column, row + k)
};

// One grid word and the cell of its first letter (0-based, from the left and the top).
struct PlacedWord {
    std::string word;
    size_t column = 0;
    size_t row = 0;
    WordDirection direction = WordDirection::Across;

    friend bool operator==(const PlacedWord&, const PlacedWord&) = default;
};

struct WordwheelLevel {
    std::string letters;            // the wheel letters in stored order
    std::vector<PlacedWord> words;  // grid words; the position is the word index
    std::vector<std::string> bonus;

    friend bool operator==(const WordwheelLevel&, const WordwheelLevel&) = default;
};

// A grid cell address.
struct Cell {
    size_t column = 0;
    size_t row = 0;

    friend bool operator==(const Cell&, const Cell&) = default;
};

struct GridCell {
    bool has_letter = false;
    char letter = 0;

    friend bool operator==(const GridCell&, const GridCell&) = default;
};

// The letters of a level laid out: width x height cells, row-major.
struct LevelGrid {
    size_t width = 0;
    size_t height = 0;
    std::vector<GridCell> cells;  // index column + width * row
};

// The cell of letter k of a placed word.
[[nodiscard]] constexpr Cell letter_cell(const PlacedWord& w, size_t k) {
    return w.direction == WordDirection::Across ? Cell{w.column + k, w.row}
                                                : Cell{w.column, w.row + k};
}

// Text of the form "hurlc|lurch,1,3,A;curl,1,0,D|churl cur", one level a line.
[[nodiscard]] vg::Result<std::vector<WordwheelLevel>> parse_levels(std::string_view text);
[[nodiscard]] vg::Result<WordwheelLevel> parse_level_line(std::string_view line);
[[nodiscard]] vg::Result<PlacedWord> parse_word_entry(std::string_view entry);

// (width, height): one more than the largest column and row of any letter cell.
[[nodiscard]] std::pair<size_t, size_t> level_grid_size(const WordwheelLevel& level);
// Lays the words out; fails when crossing words disagree on a letter.
[[nodiscard]] vg::Result<LevelGrid> check_level_grid(const WordwheelLevel& level);

// The built-in levels, parsed once on the first call (from any thread).
[[nodiscard]] const std::vector<WordwheelLevel>& bundled_levels();
// The built-in list as text, exactly as it is compiled in.
[[nodiscard]] std::string_view bundled_levels_text();

}  // namespace vg_core::wordwheel
