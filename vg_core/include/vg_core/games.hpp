// The game table: every game the picker offers, in picker order. A row's position is
// the game's index everywhere in the program.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace vg_core {

struct GameInfo {
    std::string_view name;
    std::string_view tagline;
    std::string_view poster;  // asset path, relative to the asset folder
    uint8_t id;
};

inline constexpr std::array<GameInfo, 6> GAMES = {{
    {"Blockdrop", "Fit the blocks, clear the lines", "posters/blockdrop.jpg", 0},
    {"Puzzle Stack", "Stack the falling blocks", "posters/puzzlestack.jpg", 1},
    {"Zavevorid", "Paint an army, win the field", "posters/zavevorid.jpg", 2},
    {"Sudoku", "Fill the grid, 1 to 9", "posters/sudoku.jpg", 3},
    {"Wordwheel", "Spin the letters, spell the words", "posters/wordwheel.jpg", 4},
    {"Marble Glide", "Roll the hills, fly past sunset", "posters/marbleglide.jpg", 5},
}};

// The row for a game index; any index without a row gives the last row.
[[nodiscard]] constexpr const GameInfo& game_info(uint8_t index) {
    return index < GAMES.size() ? GAMES[index] : GAMES.back();
}

}  // namespace vg_core
