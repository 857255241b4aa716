/*
 * Reads level text into levels and checks that the words of a level fit together on one grid.
 * parse_levels cuts the text into lines, parse_level_line cuts a line into letters, placed words
 * and bonus words, and parse_word_entry reads a single placed word. The first error stops the
 * reading and travels up, gaining the line number on the way. Grid size and letter clashes are not
 * looked at while parsing; check_level_grid does that on a finished level.
 */
#include "vg_core/wordwheel/levels.hpp"

#include <fmt/format.h>

#include <limits>

namespace vg_core::wordwheel {
namespace {

// Grids beyond this many cells are refused instead of allocated: a level text with an
// absurd column must fail the check, not exhaust memory.
constexpr size_t MAX_GRID_CELLS = size_t{1} << 20;

// The range from '\t' to '\r' takes in tab, line feed, vertical tab, form feed and carriage
// return.
constexpr bool is_space(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return s;
}

// Keeps empty parts and gives back at least one: "a;;b" yields "a", "" and "b", and an empty
// string yields a single empty part. The parts are views into s and live no longer than its
// characters.
std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> parts;
    for (;;) {
        const size_t at = s.find(sep);
        if (at == std::string_view::npos) {
            parts.push_back(s);
            return parts;
        }
        parts.push_back(s.substr(0, at));
        s.remove_prefix(at + 1);
    }
}

// Unsigned decimal with one optional leading "+"; the reasons are the ones the level
// format has always reported.
vg::Result<size_t> parse_unsigned(std::string_view s) {
    if (s.empty()) return vg::error("cannot parse integer from empty string");
    // A lone "+" becomes empty here and is reported as an invalid digit, not as an empty string.
    if (s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return vg::error("invalid digit found in string");
    // Digits are read left to right and the first problem met is the one reported.
    size_t value = 0;
    for (const char c : s) {
        if (c < '0' || c > '9') return vg::error("invalid digit found in string");
        const auto digit = static_cast<size_t>(c - '0');
        // Tests before multiplying, because unsigned overflow would wrap silently. If the maximum
        // were 255, digit 6 would allow a value up to 24, so 246 passes and 256 is refused.
        if (value > (std::numeric_limits<size_t>::max() - digit) / 10) {
            return vg::error("number too large to fit in target type");
        }
        value = value * 10 + digit;
    }
    return value;
}

// Sticks at the maximum instead of wrapping, so an absurd position still looks huge to the size
// check.
size_t saturating_add(size_t a, size_t b) {
    return a > std::numeric_limits<size_t>::max() - b ? std::numeric_limits<size_t>::max() : a + b;
}

}  // namespace

// An entry is word, column, row and direction, so "cat,2,0,A" lies across from column 2 in row 0.
// The direction is tested before the numbers, so it is the one reported when both are bad. The
// word's own characters are not checked.
vg::Result<PlacedWord> parse_word_entry(std::string_view entry) {
    const auto fields = split(entry, ',');
    if (fields.size() != 4) return vg::error(fmt::format("bad word {}", entry));
    PlacedWord placed;
    if (fields[3] == "A") {
        placed.direction = WordDirection::Across;
    } else if (fields[3] == "D") {
        placed.direction = WordDirection::Down;
    } else {
        return vg::error(fmt::format("bad direction in {}", entry));
    }
    auto column = parse_unsigned(fields[1]);
    if (!column) return vg::error(fmt::format("{}: {}", entry, column.error()));
    auto row = parse_unsigned(fields[2]);
    if (!row) return vg::error(fmt::format("{}: {}", entry, row.error()));
    placed.column = *column;
    placed.row = *row;
    placed.word = std::string(fields[0]);
    return placed;
}

vg::Result<WordwheelLevel> parse_level_line(std::string_view line) {
    const auto parts = split(trim(line), '|');
    if (parts.size() != 3) return vg::error(fmt::format("not three parts: {}", line));
    WordwheelLevel level;
    level.letters = std::string(parts[0]);
    // An empty middle part still yields one empty entry, which parse_word_entry refuses, so a
    // level needs at least one placed word.
    for (const auto entry : split(parts[1], ';')) {
        auto placed = parse_word_entry(entry);
        if (!placed) return vg::error(placed.error());
        level.words.push_back(std::move(*placed));
    }
    std::string_view rest = parts[2];
    // Skips runs of white space, so extra blanks make no empty bonus words and an empty third part
    // simply leaves the list empty.
    for (;;) {
        while (!rest.empty() && is_space(rest.front())) rest.remove_prefix(1);
        if (rest.empty()) break;
        size_t end = 0;
        while (end < rest.size() && !is_space(rest[end])) ++end;
        level.bonus.emplace_back(rest.substr(0, end));
        rest.remove_prefix(end);
    }
    return level;
}

vg::Result<std::vector<WordwheelLevel>> parse_levels(std::string_view text) {
    std::vector<WordwheelLevel> levels;
    size_t number = 0;
    while (!text.empty()) {
        const size_t at = text.find('\n');
        std::string_view line = text.substr(0, at);
        text = at == std::string_view::npos ? std::string_view{} : text.substr(at + 1);
        if (at != std::string_view::npos && !line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        // Blank and comment lines count too, so the number in an error is the line's place in the
        // text.
        ++number;
        // The blank test comes first, since front() needs a character. A '#' marks a comment only
        // in the first column.
        if (trim(line).empty() || line.front() == '#') continue;
        auto level = parse_level_line(line);
        if (!level) return vg::error(fmt::format("line {}: {}", number, level.error()));
        levels.push_back(std::move(*level));
    }
    return levels;
}

// Gives the smallest size, counted from column 0 and row 0, that holds every word. "cat" across
// from column 2 in row 0 ends at column 4, so the size is 5 x 1.
std::pair<size_t, size_t> level_grid_size(const WordwheelLevel& level) {
    size_t width = 0;
    size_t height = 0;
    for (const auto& w : level.words) {
        // An empty word covers no cell, and size() - 1 would wrap to a huge number.
        if (w.word.empty()) continue;
        const size_t last = w.word.size() - 1;
        const bool across = w.direction == WordDirection::Across;
        const size_t right = across ? saturating_add(w.column, last) : w.column;
        const size_t bottom = across ? w.row : saturating_add(w.row, last);
        width = std::max(width, saturating_add(right, 1));
        height = std::max(height, saturating_add(bottom, 1));
    }
    return {width, height};
}

vg::Result<LevelGrid> check_level_grid(const WordwheelLevel& level) {
    const auto [width, height] = level_grid_size(level);
    // Dividing avoids the overflow that width * height could have. With a height of 1024, a width
    // of 1024 passes and 1025 is refused.
    if (height != 0 && width > MAX_GRID_CELLS / height) {
        return vg::error(fmt::format("grid of {} x {} cells is too large", width, height));
    }
    LevelGrid grid{width, height, std::vector<GridCell>(width * height)};
    for (const auto& w : level.words) {
        for (size_t k = 0; k < w.word.size(); ++k) {
            const Cell at = letter_cell(w, k);
            GridCell& cell = grid.cells[at.column + width * at.row];
            const char letter = w.word[k];
            // Words may cross where they agree on the letter; only a different letter is an error.
            if (cell.has_letter && cell.letter != letter) {
                return vg::error(fmt::format("{} puts {} on {} at column {}, row {}", w.word,
                                             letter, cell.letter, at.column, at.row));
            }
            cell = GridCell{true, letter};
        }
    }
    return grid;
}

}  // namespace vg_core::wordwheel
