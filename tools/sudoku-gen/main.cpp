// sudoku-gen: prints generated Sudoku puzzles, or grades puzzles read from stdin, so they
// can be checked against other solvers.
//
//   sudoku-gen LEVEL FIRST_SEED COUNT   one line per seed: <81 digits> <seed> <grade>
//   sudoku-gen --grade                  reads lines of 81 cells ('0' or '.' for empty),
//                                       prints <81 digits> <grade> for each
//
// The grade is the level name, or "none" when the grid is invalid or not unique.
#include <fmt/format.h>

#include <charconv>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "vg_core/sudoku/candidates.hpp"
#include "vg_core/sudoku/generator.hpp"

using namespace vg_core::sudoku;

namespace {

void usage() {
    fmt::print(stderr,
               "usage: sudoku-gen LEVEL FIRST_SEED COUNT\n"
               "       sudoku-gen --grade < puzzles\n"
               "LEVEL is easy, medium, hard or expert\n");
}

std::optional<uint64_t> parse_u64(std::string_view text) {
    uint64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return v;
}

std::string grade_text(std::optional<Difficulty> grade) {
    return grade ? std::string(difficulty_name(*grade)) : std::string("none");
}

// The first 81 characters that are not spaces make the grid; the rest of the line is
// ignored, so lines printed by this tool read back.
std::optional<Grid> parse_line(std::string_view line) {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (line.size() < CELL_COUNT) return std::nullopt;
    Grid grid{};
    for (Cell c = 0; c < CELL_COUNT; ++c) {
        const char ch = line[c];
        if (ch == '.') {
            grid[c] = 0;
        } else if (ch >= '0' && ch <= '9') {
            grid[c] = static_cast<uint8_t>(ch - '0');
        } else {
            return std::nullopt;
        }
    }
    if (line.size() > CELL_COUNT && line[CELL_COUNT] != ' ' && line[CELL_COUNT] != '\t' &&
        line[CELL_COUNT] != '\r') {
        return std::nullopt;
    }
    return grid;
}

int grade_lines() {
    int status = 0;
    std::string line;
    size_t number = 0;
    while (std::getline(std::cin, line)) {
        ++number;
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        const auto grid = parse_line(line);
        if (!grid) {
            fmt::print(stderr, "sudoku-gen: line {}: not a grid of 81 cells\n", number);
            status = 1;
            continue;
        }
        fmt::print("{} {}\n", grid_digit_string(*grid), grade_text(grade_puzzle(*grid)));
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "--grade") return grade_lines();
    if (argc != 4) {
        usage();
        return 2;
    }
    const auto level = parse_difficulty(argv[1]);
    const auto first = parse_u64(argv[2]);
    const auto count = parse_u64(argv[3]);
    if (!level || !first || !count) {
        usage();
        return 2;
    }
    for (uint64_t i = 0; i < *count; ++i) {
        const uint64_t seed = *first + i;
        const SudokuPuzzle puzzle = generate_puzzle(seed, *level);
        fmt::print("{} {} {}\n", grid_digit_string(puzzle.givens), seed,
                   grade_text(grade_puzzle(puzzle.givens)));
    }
    return 0;
}
