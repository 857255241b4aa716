/*
 * Starts a game and brings pieces into the well. spawn_piece either draws the next kind through
 * bag_piece or takes the one hold_piece hands it, and ends the game when that kind has no room.
 * After a hold, lock_piece must clear hold_used before another hold is accepted.
 */
#include "vg_core/puzzlestack/pieces.hpp"

#include "vg_base/panic.hpp"
#include "vg_base/saturating.hpp"
#include "vg_core/random.hpp"

namespace vg_core::puzzlestack {

uint8_t bag_piece(uint32_t seed, uint32_t index) {
    // Index 16 is slot 2 of bag 2, which is shuffled with seed ^ (3 * BAG_SEED_STEP).
    const uint32_t bag = index / 7;
    return seven_bag(seed ^ ((bag + 1) * BAG_SEED_STEP))[index % 7];
}

PuzzleStackGame new_puzzlestack_game(uint32_t seed) {
    PuzzleStackGame game;
    game.seed = seed;
    return game;
}

bool piece_fits(const PuzzleStackGame& game, uint8_t kind, uint8_t rot, int32_t x, int32_t y) {
    return piece_fits_well(game.board, kind, rot, x, y);
}

bool spawn_piece(PuzzleStackGame& game, std::optional<uint8_t> kind) {
    if (game.over) return false;
    if (!kind) {
        kind = bag_piece(game.seed, game.next);
        game.next += 1;  // an index into the sequence: wrapping only restarts it
        game.pieces = vg::saturating_add(game.pieces, 1u);
    }
    VG_ASSERT(*kind < KIND_COUNT, "spawn of kind {}", *kind);
    if (!piece_fits(game, *kind, 0, SPAWN_X, 0)) {
        game.over = true;
        game.active.reset();
        return false;
    }
    const int32_t y = piece_fits(game, *kind, 0, SPAWN_X, 1) ? 1 : 0;
    game.active = Piece{SPAWN_X, y, 0, *kind};
    game.lock_resets = 0;
    game.fall_ms = 0.0;
    game.lock_ms = 0.0;
    game.lowest_y = y;
    return true;
}

bool hold_piece(PuzzleStackGame& game) {
    if (game.hold_used || game.over || !game.active) return false;
    // Read before the slot is overwritten. An empty hold passes nullopt on, which makes
    // spawn_piece draw from the sequence.
    const std::optional<uint8_t> incoming = game.hold;
    game.hold = game.active->kind;
    game.hold_used = true;
    game.active.reset();
    spawn_piece(game, incoming);
    return true;
}

}  // namespace vg_core::puzzlestack
