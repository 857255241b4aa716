/*
 * Saves finished levels and the half-done board of each player, and restores them when the player
 * changes. Finished levels wait in state.unsaved until they pass through ProgressKeeper, which
 * remembers a failed write so that flush can try again. The half-done board lives in LevelStore
 * with a copy in state.kept, which autosave_level uses to avoid needless writes. Progress counts
 * levels from 0 while saved boards count from 1, hence the steps of one between them.
 */
#include "vorrel_games/games/wordwheel/keeping.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "engine/app/log.hpp"
#include "vg_core/wordwheel/progress.hpp"
#include "vorrel_games/crashlog/error_log.hpp"
#include "vorrel_games/games/wordwheel/actions.hpp"

namespace vorrel_games::games::wordwheel {

namespace ww = vg_core::wordwheel;

namespace {

void report_not_saved(const std::string& error) {
    engine::log::warn(LOG_TARGET, "wordwheel: progress not saved: {}", error);
    crashlog::append_error_log(fmt::format("wordwheel progress not saved: {}", error));
}

// True as well when there are no words at all, so autosave_level would treat such a board as
// finished.
bool all_found(const ww::WordwheelPlay& play) {
    return std::all_of(play.found.begin(), play.found.end(), [](uint8_t f) { return f != 0; });
}

bool anything_done(const ww::WordwheelPlay& play) {
    auto set = [](uint8_t f) { return f != 0; };
    return std::any_of(play.found.begin(), play.found.end(), set) ||
           std::any_of(play.hinted.begin(), play.hinted.end(), set) || !play.bonus_found.empty();
}

}  // namespace

void ProgressKeeper::put(const vg_core::PlayerKey& player, uint64_t index, uint64_t levels) {
    std::optional<std::string> error = vg_core::store_put(store_, player, index, levels);
    if (error) {
        // Marks whose write failed, which is what makes the next flush do anything. The index
        // counts from 0, so index 4 is logged as level 5.
        unwritten_ = player;
        report_not_saved(*error);
    } else {
        unwritten_.reset();
        engine::log::info(LOG_TARGET, "wordwheel: saved level {} finished", index + 1);
    }
}

void ProgressKeeper::flush() {
    if (!unwritten_) {
        return;
    }
    // A change that does nothing still merges every record in memory into the file.
    std::optional<std::string> error =
        vg_core::merging_store_change(store_, *unwritten_, [](ww::WordwheelProgress&) {});
    if (error) {
        // The mark stays set on failure, so a later flush tries again.
        report_not_saved(*error);
    } else {
        unwritten_.reset();
    }
}

void save_wordwheel_progress(ProgressKeeper& keeper, const vg_core::PlayerKey& player,
                             std::span<const uint64_t> levels, uint64_t level_count) {
    for (uint64_t level : levels) {
        keeper.put(player, level, level_count);
    }
}

void save_unsaved_levels(Play& state, ProgressKeeper& keeper) {
    if (state.unsaved.empty() || !state.player) {
        return;
    }
    // The list is emptied before writing, so a second call cannot save the same levels twice. From
    // here a failed write is retried through the keeper, not through this list.
    const std::vector<uint64_t> levels = std::exchange(state.unsaved, {});
    const uint64_t n = level_count();
    save_wordwheel_progress(keeper, *state.player, levels, n);
    ww::WordwheelProgress stored = vg_core::store_entry(keeper.store(), *state.player);
    // Keeps current on a real level: with 100 levels, a stored 100 becomes 99. This needs at least
    // one level, as n - 1 is unsigned.
    stored.current = std::min(stored.current, n - 1);
    if (stored != state.progress) {
        state.progress = std::move(stored);
    }
}

void load_person_progress(Play& state, ProgressKeeper& keeper, LevelStore& levels,
                          const vg_core::PlayerKey& who) {
    // The map is closed even when the same person comes back, but their board and path are then
    // left untouched.
    state.on_map = false;
    state.scroll_map = false;
    if (state.player == who) {
        return;
    }
    const uint64_t n = level_count();
    // Taken before the player changes, so these levels are credited to the person who finished
    // them.
    const std::vector<uint64_t> unsaved = std::exchange(state.unsaved, {});
    if (state.player) {
        save_wordwheel_progress(keeper, *state.player, unsaved, n);
    }
    ww::WordwheelProgress progress = vg_core::store_entry(keeper.store(), who);
    progress.current = std::min(progress.current, n - 1);
    engine::log::info(LOG_TARGET, "wordwheel: progress for {}: level {} current, {} finished", who,
                      progress.current + 1, ww::finished_count(progress, n));

    levels.save_if_changed();
    state.kept = levels.keep_get(who);

    uint64_t open = progress.current;
    if (state.kept) {
        const uint64_t number = state.kept->level;
        // A kept board chooses the opening level only if the person may play it. With current at
        // 6, a kept level 7 opens index 6, and a kept level 9 that is not finished is passed over.
        // Testing for at least 1 first stops number - 1 from wrapping.
        if (number >= 1 && number <= n &&
            (number - 1 == progress.current || progress.finished.contains(number - 1))) {
            open = number - 1;
        }
    }
    state.player = who;
    state.progress = std::move(progress);
    open_wordwheel_level(state, open);
    state.rebuild = false;
}

void autosave_level(Play& state, LevelStore& levels) {
    if (!state.player) {
        return;
    }
    if (all_found(state.play)) {
        // Only the record of this very level is removed; finishing another level leaves a kept
        // board alone.
        if (state.kept && state.kept->level == state.level + 1) {
            state.kept.reset();
            levels.keep_set(*state.player, std::nullopt);
            levels.save_if_changed();
        }
        return;
    }
    // An untouched board is not stored, so merely opening a level does not replace the kept one.
    if (!anything_done(state.play)) {
        return;
    }
    // A replay must not wipe the half-done level the person is on.
    if (state.replay && state.kept && state.kept->level == state.progress.current + 1) {
        return;
    }
    ww::Saved record = ww::wordwheel_saved_record(state.play, state.level, state.wheel);
    // Skips the write when nothing has changed since the last save.
    if (state.kept && *state.kept == record) {
        return;
    }
    levels.keep_set(*state.player, record);
    levels.save_if_changed();
    state.kept = std::move(record);
}

}  // namespace vorrel_games::games::wordwheel
