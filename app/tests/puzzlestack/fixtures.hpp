// Small wells for the Puzzle Stack tests: a running game with a piece in place, rows
// filled but for a gap, and a well too full for the next piece.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vg_core/puzzlestack/game.hpp"
#include "vorrel_games/games/puzzlestack/play.hpp"

namespace puzzlestack_fixtures {

namespace rules = vg_core::puzzlestack;
namespace ps = vorrel_games::games::puzzlestack;

inline constexpr uint8_t LINE = 0;
inline constexpr uint8_t T = 2;

// Past the countdown and the "Go!", with the piece at its place and one piece dealt.
inline ps::Play running(rules::Piece piece, uint32_t seed = 7) {
    ps::Play play = ps::new_play(seed);
    play.countdown = 0.0f;
    play.since_go = 5.0f;
    play.game.active = piece;
    play.game.pieces = 1;
    play.game.next = 1;
    return play;
}

// Fills the well rows from `first` to the bottom, leaving the columns [gap_from, gap_to).
inline void fill_rows(rules::PuzzleStackGame& game, int32_t first, int32_t gap_from,
                      int32_t gap_to) {
    for (int32_t row = first; row < rules::HEIGHT; ++row) {
        for (int32_t column = 0; column < rules::WIDTH; ++column) {
            if (column < gap_from || column >= gap_to) {
                game.board[static_cast<size_t>(row * rules::WIDTH + column)] = 3;
            }
        }
    }
}

// A line piece lying over the gap of columns 0 to 3 in the bottom row.
inline ps::Play line_over_gap(int32_t first_full_row = 21) {
    ps::Play play = running({0, 0, 0, LINE});
    fill_rows(play.game, first_full_row, 0, 4);
    return play;
}

// The top four rows full but for their last column, the piece well below them: no new
// piece fits, and no row is cleared.
inline ps::Play topping_out() {
    ps::Play play = running({0, 10, 0, T});
    for (size_t i = 0; i < 40; ++i) play.game.board[i] = i % 10 == 9 ? 0 : 4;
    return play;
}

struct Handed {
    std::vector<ps::FinishedScore> scores;
    ps::HandOver hand_over() {
        return [this](const ps::FinishedScore& s) {
            scores.push_back(s);
            return std::string("handed");
        };
    }
};

}  // namespace puzzlestack_fixtures
