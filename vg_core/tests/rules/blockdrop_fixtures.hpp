// Small builders for Blockdrop test games.
#pragma once

#include <initializer_list>
#include <string_view>

#include "vg_core/blockdrop/game.hpp"
#include "vg_core/blockdrop/shapes.hpp"

namespace blockdrop_fixtures {

using namespace vg_core::blockdrop;

// Seven row texts of eight characters: '.' empty, a digit the colour, anything else 1.
inline Board board_from(std::initializer_list<std::string_view> rows) {
    Board b{};
    uint32_t r = 0;
    for (std::string_view row : rows) {
        for (uint32_t c = 0; c < row.size() && c < COLS; ++c) {
            const char ch = row[c];
            if (ch == '.') continue;
            b[r * COLS + c] = (ch >= '1' && ch <= '7') ? static_cast<uint8_t>(ch - '0') : 1;
        }
        ++r;
    }
    return b;
}

// A game on the board with the named pieces (empty name: empty slot), colour 2.
inline BlockdropGame game_with(const Board& board, std::string_view a, std::string_view b,
                               std::string_view c) {
    BlockdropGame game;
    game.board = board;
    game.rng = vg_core::Mulberry32::seeded(7);
    const std::string_view names[] = {a, b, c};
    for (size_t i = 0; i < TRAY_SLOTS; ++i)
        if (!names[i].empty()) game.tray[i] = shape_by_name(names[i], 2);
    return game;
}

}  // namespace blockdrop_fixtures
