/*
 * Turns the active piece by one step, shifting it if it does not fit where it stands. rotate_piece
 * asks kick_offsets for the four shifts that belong to the kind and the turn, then takes the first
 * position that piece_fits accepts. Rotation states run from 0 to 3, a clockwise turn adds 1, and
 * a negative dy moves the piece up.
 */
#include "vg_core/puzzlestack/rotation.hpp"

#include "puzzlestack/resting.hpp"
#include "vg_base/panic.hpp"

namespace vg_core::puzzlestack {
namespace {

using Kicks = std::array<Offset, 4>;

// Kinds 2 to 6: the kicks depend on the states at both ends of the turn, and from
// state 1 or 3 they are the same whichever way the piece turns.
constexpr Kicks FROM_0_OR_2_TO_1 = {{{-1, 0}, {-1, -1}, {0, 2}, {-1, 2}}};
constexpr Kicks FROM_0_OR_2_TO_3 = {{{1, 0}, {1, -1}, {0, 2}, {1, 2}}};
// The negated shifts of FROM_0_OR_2_TO_1, in the same order; FROM_3 mirrors FROM_0_OR_2_TO_3
// likewise. Change such tables in pairs to keep this symmetry.
constexpr Kicks FROM_1 = {{{1, 0}, {1, 1}, {0, -2}, {1, -2}}};
constexpr Kicks FROM_3 = {{{-1, 0}, {-1, 1}, {0, -2}, {-1, -2}}};

// The line piece: LINE_KICKS[from][to], only for turns of one step.
constexpr Kicks NONE = {};
// NONE fills the entries for no turn and for half turns, which the assertion in kick_offsets keeps
// from being looked up.
constexpr std::array<std::array<Kicks, 4>, 4> LINE_KICKS = {{
    {{NONE, {{{-2, 0}, {1, 0}, {-2, 1}, {1, -2}}}, NONE, {{{-1, 0}, {2, 0}, {-1, -2}, {2, 1}}}}},
    {{{{{2, 0}, {-1, 0}, {2, -1}, {-1, 2}}}, NONE, {{{-1, 0}, {2, 0}, {-1, -2}, {2, 1}}}, NONE}},
    {{NONE, {{{1, 0}, {-2, 0}, {1, 2}, {-2, -1}}}, NONE, {{{2, 0}, {-1, 0}, {2, -1}, {-1, 2}}}}},
    {{{{{1, 0}, {-2, 0}, {1, 2}, {-2, -1}}}, NONE, {{{-2, 0}, {1, 0}, {-2, 1}, {1, -2}}}, NONE}},
}};

}  // namespace

std::array<Offset, 4> kick_offsets(uint8_t kind, uint8_t from, uint8_t to) {
    VG_ASSERT(from < 4 && to < 4 && (to == (from + 1) % 4 || to == (from + 3) % 4),
              "turn from {} to {} is not one step", from, to);
    if (kind == LINE) return LINE_KICKS[from][to];
    switch (from) {
        case 1:
            return FROM_1;
        case 3:
            return FROM_3;
        default:
            return to == 1 ? FROM_0_OR_2_TO_1 : FROM_0_OR_2_TO_3;
    }
}

bool rotate_piece(PuzzleStackGame& game, bool counter_clockwise) {
    if (!game.active || game.over) return false;
    Piece& piece = *game.active;
    if (piece.kind == SQUARE) return true;
    // Adding 3 steps back by one without going negative: from state 0, (0 + 3) % 4 is 3.
    const auto to = static_cast<uint8_t>((piece.rot + (counter_clockwise ? 3 : 1)) % 4);

    // Entry 0 stays zero, so the turn in place is tried before any kick.
    std::array<Offset, 5> tests{};
    const Kicks kicks = kick_offsets(piece.kind, piece.rot, to);
    for (size_t i = 0; i < 4; ++i) tests[i + 1] = kicks[i];
    for (const Offset& o : tests) {
        const int64_t x = int64_t{piece.x} + o.dx;
        const int64_t y = int64_t{piece.y} + o.dy;
        // Only this shift is skipped, as a later one may still be in range.
        if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) continue;
        if (!piece_fits(game, piece.kind, to, static_cast<int32_t>(x), static_cast<int32_t>(y)))
            continue;
        piece.x = static_cast<int32_t>(x);
        piece.y = static_cast<int32_t>(y);
        piece.rot = to;
        detail::reset_lock_after_move(game);
        return true;
    }
    return false;
}

}  // namespace vg_core::puzzlestack
