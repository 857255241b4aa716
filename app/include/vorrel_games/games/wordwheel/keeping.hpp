// What of Wordwheel outlives a run: each person's finished levels ("wordwheel.json")
// and level in progress ("wordwheel-level.json"), and loading them on entering.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "vg_core/store/game_records.hpp"
#include "vg_core/store/kept_games.hpp"
#include "vg_core/store/player_key.hpp"
#include "vg_core/store/wordwheel_store.hpp"
#include "vorrel_games/games/wordwheel/state.hpp"

namespace vorrel_games::games::wordwheel {

using LevelStore = vg_core::KeptGames<vg_core::WordwheelForm>;

// The progress store with the player whose last write failed: that write is tried
// again on leaving the screen, in the background and when the store is dropped.
class ProgressKeeper {
public:
    explicit ProgressKeeper(vg_core::WordwheelProgressStore store) : store_(std::move(store)) {}
    ProgressKeeper(ProgressKeeper&& o) noexcept
        : store_(std::move(o.store_)),
          unwritten_(std::move(o.unwritten_)),
          live_(std::exchange(o.live_, false)) {}
    ProgressKeeper& operator=(ProgressKeeper&&) = delete;
    ProgressKeeper(const ProgressKeeper&) = delete;
    ~ProgressKeeper() {
        if (live_) flush();
    }

    [[nodiscard]] vg_core::WordwheelProgressStore& store() { return store_; }
    [[nodiscard]] const vg_core::WordwheelProgressStore& store() const { return store_; }
    [[nodiscard]] bool has_unwritten() const { return unwritten_.has_value(); }

    // Records level `index` as finished for the player, merged into the file.
    void put(const vg_core::PlayerKey& player, uint64_t index, uint64_t levels);
    // Writes what an earlier failed write left in memory, once; logs a failure.
    void flush();

private:
    vg_core::WordwheelProgressStore store_;
    std::optional<vg_core::PlayerKey> unwritten_;
    bool live_ = true;
};

// Writes each level as finished for the player, logging each outcome.
void save_wordwheel_progress(ProgressKeeper& keeper, const vg_core::PlayerKey& player,
                             std::span<const uint64_t> levels, uint64_t level_count);

// Hands the unsaved levels to the store and takes the person's record back.
void save_unsaved_levels(Play& state, ProgressKeeper& keeper);

// On entering: picks up the person `who` (saving what the previous one left) and
// opens that person's level. The map flags are cleared in every case.
void load_person_progress(Play& state, ProgressKeeper& keeper, LevelStore& levels,
                          const vg_core::PlayerKey& who);

// Keeps the level in progress in its file on every change of its record.
void autosave_level(Play& state, LevelStore& levels);

}  // namespace vorrel_games::games::wordwheel
