// Each player's unfinished Puzzle Stack game, kept in "puzzlestack-game.json": restored
// paused on entering the screen, handed to the store every frame (written while running
// only when a piece is dealt or the hold changes), written exactly on pause, on leaving
// the foreground and on leaving the screen.
#pragma once

#include <optional>

#include "vg_core/puzzlestack/saved.hpp"
#include "vg_core/store/game_records.hpp"
#include "vg_core/store/kept_games.hpp"
#include "vg_core/store/player_key.hpp"
#include "vorrel_games/games/puzzlestack/play.hpp"

namespace vorrel_games::games::puzzlestack {

using KeptPuzzleStack = vg_core::KeptGames<vg_core::PuzzlestackForm>;

// What the store keeps for the game: none once over or before the first piece.
[[nodiscard]] std::optional<vg_core::puzzlestack::Saved> kept_value(const Play& play);

// While the game runs, a record that differs from the last written one only in the
// falling piece and its timers waits for the next flush.
[[nodiscard]] bool same_deal(const std::optional<vg_core::puzzlestack::Saved>& written,
                             const std::optional<vg_core::puzzlestack::Saved>& pending);

// Entering the screen: settles the player and puts in their kept game, paused, or a new
// game for the clock part of the seed.
void restore_game(Play& play, Controls& controls, Whose& whose, KeptPuzzleStack* store,
                  const vg_core::PlayerKey& player, uint32_t clock_part);
// Every frame: hands the game over, writing it at once when paused or backgrounded.
void keep_game(const Whose& whose, const Play& play, KeptPuzzleStack* store, bool backgrounded);
// Leaving the screen: the exact state is written.
void keep_on_exit(const Whose& whose, const Play& play, KeptPuzzleStack* store);

}  // namespace vorrel_games::games::puzzlestack
