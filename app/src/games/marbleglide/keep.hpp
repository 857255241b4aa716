// Whose run the screen shows on entering, and keeping the unfinished run in
// "marbleglide-game.json": every frame (about every 2 s of play while rolling), at
// once on a pause, the background or leaving.
#pragma once

#include <optional>

#include "vg_core/store/game_records.hpp"
#include "vg_core/store/kept_games.hpp"
#include "vg_core/store/marble_store.hpp"
#include "vorrel_games/games/marbleglide/state.hpp"

namespace vorrel_games::games::marbleglide {

using KeptRuns = vg_core::KeptGames<vg_core::RunForm>;

// While rolling in the foreground, a changed run waits until its time has moved 2 s
// from the one last written.
inline constexpr double AUTOSAVE_PLAY_SECS = 2.0;

// Entering the screen as `player`: the record reloaded, the transient state reset, and
// the run kept (same player), restored paused from the store, or prepared afresh.
void enter_screen(Mg& mg, Intents& intents, vg_core::MarbleStore& progress, KeptRuns* kept,
                  const vg_core::PlayerKey& player, uint64_t wall_ticks);

// What the store keeps for the run's owner: the run while rolling or paused.
[[nodiscard]] std::optional<vg_core::marbleglide::Run> run_to_keep(const Mg& mg);

// Whether a pending run may wait for a later write (both runs, less than 2 s apart).
[[nodiscard]] bool may_wait(const std::optional<vg_core::marbleglide::Run>& written,
                            const std::optional<vg_core::marbleglide::Run>& pending);

void autosave(const Mg& mg, KeptRuns& kept, bool background);

// Leaving: a rolling run is paused and written at once.
void keep_on_exit(Mg& mg, KeptRuns* kept);

}  // namespace vorrel_games::games::marbleglide
