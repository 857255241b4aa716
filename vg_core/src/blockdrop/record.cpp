/*
 * Converts a game to its saved form and back. Saving copies the fields and stores each piece as a
 * shape name and colour; restoring checks the grid, tray size, shape names and colours, and
 * returns nothing if one of them is not acceptable. The stuck flag is not saved but worked out
 * from the restored board and tray.
 */
#include "vg_core/blockdrop/record.hpp"

#include "vg_core/blockdrop/rules.hpp"

namespace vg_core::blockdrop {

Saved blockdrop_saved_record(const BlockdropGame& game) {
    Saved saved;
    for (uint32_t r = 0; r < ROWS; ++r)
        for (uint32_t c = 0; c < COLS; ++c) saved.grid[r][c] = game.board[r * COLS + c];
    // Used slots are saved as empty entries, so the remaining pieces keep their slot numbers.
    for (const std::optional<TrayPiece>& piece : game.tray) {
        if (piece)
            saved.tray.emplace_back(SavedPiece{std::string(piece->shape->name), piece->color});
        else
            saved.tray.emplace_back(std::nullopt);
    }
    saved.score = game.score;
    saved.combo = game.combo;
    saved.lines = game.lines;
    saved.placed = game.placed;
    saved.best_combo = game.best_combo;
    saved.second_chance = game.second_chance;
    saved.plan = game.plan;
    saved.clear_plan = game.clear_plan;
    saved.plan_hits = game.plan_hits;
    saved.plan_broken = game.plan_broken;
    saved.perfects = game.perfects;
    saved.seed = game.seed;
    // The generator's state is saved with its draw count, so a restored game goes on with the same
    // sequence instead of starting again from the seed.
    saved.rng = game.rng.state;
    saved.draws = game.rng.draws;
    return saved;
}

std::optional<BlockdropGame> check_restored_board(const Saved& saved) {
    BlockdropGame game;
    for (uint32_t r = 0; r < ROWS; ++r) {
        for (uint32_t c = 0; c < COLS; ++c) {
            if (saved.grid[r][c] > 7) return std::nullopt;
            game.board[r * COLS + c] = saved.grid[r][c];
        }
    }
    if (saved.tray.size() != TRAY_SLOTS) return std::nullopt;
    bool any_piece = false;
    for (size_t i = 0; i < TRAY_SLOTS; ++i) {
        const std::optional<SavedPiece>& entry = saved.tray[i];
        if (!entry) continue;
        const Shape* shape = find_shape(entry->shape);
        // Colour 0 is fine in the grid, where it means empty, but not for a piece: its cells would
        // count as empty once placed.
        if (shape == nullptr || entry->color == 0 || entry->color > 7) return std::nullopt;
        game.tray[i] = TrayPiece{shape, entry->color};
        any_piece = true;
    }
    // A tray with no pieces is refused, since place_piece deals a new one as soon as the last
    // piece is used.
    if (!any_piece) return std::nullopt;

    game.score = saved.score;
    game.combo = saved.combo;
    game.lines = saved.lines;
    game.placed = saved.placed;
    game.best_combo = saved.best_combo;
    game.second_chance = saved.second_chance;
    game.plan = saved.plan;
    game.clear_plan = saved.clear_plan;
    game.plan_hits = saved.plan_hits;
    game.plan_broken = saved.plan_broken;
    game.perfects = saved.perfects;
    game.seed = saved.seed;
    game.rng = Mulberry32{saved.rng, saved.draws};
    // This has to come after the board and tray are filled in, as it reads both.
    game.stuck = tray_is_stuck(game);
    return game;
}

}  // namespace vg_core::blockdrop
