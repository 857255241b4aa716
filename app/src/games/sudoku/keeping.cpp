/*
 * Moves puzzles and best results between Play and the stores. On loading, a person's unfinished
 * puzzle is restored or the board is cleared, and reset_finished settles which mode follows.
 * During play autosave records the puzzle, save_bests files a finished result, and keep_on_exit
 * makes the last save. A best that could not be written is remembered by BestsStore and tried
 * again in flush.
 */
#include "vorrel_games/games/sudoku/keeping.hpp"

#include <cmath>

#include "engine/app/log.hpp"
#include "vg_base/saturating.hpp"
#include "vg_core/store/merging_store.hpp"
#include "vg_core/sudoku/keeping.hpp"
#include "vorrel_games/crashlog/error_log.hpp"
#include "vorrel_games/family/hand_over.hpp"
#include "vorrel_games/games/sudoku/log.hpp"
#include "vorrel_games/keep/backgrounded.hpp"

namespace vorrel_games::games::sudoku {

namespace vs = vg_core::sudoku;

namespace {

void report_best_not_saved(const std::string& error) {
    engine::log::warn(LOG_TARGET, "sudoku: best not saved: {}", error);
    crashlog::append_error_log(fmt::format("sudoku bests: {}", error));
}

}  // namespace

BestsStore::~BestsStore() {
    flush();
}

// A failed write leaves the player in unwritten_ for flush to retry. One key is enough, and a
// later success for any player clears it, because each write carries everything held in memory.
vg_core::SudokuPut BestsStore::put(const vg_core::PlayerKey& player, Difficulty level,
                                   uint32_t points, uint64_t secs) {
    vg_core::SudokuPut out = vg_core::store_put(store_, player, level, points, secs);
    if (out.error) {
        unwritten_ = player;
    } else {
        unwritten_.reset();
    }
    return out;
}

void BestsStore::flush() {
    if (!unwritten_) return;
    // Every write merges the whole of memory into the file, so writing the player's
    // record unchanged writes every unwritten best.
    std::optional<std::string> error =
        vg_core::merging_store_change(store_, *unwritten_, [](vs::SudokuBests&) {});
    if (error) {
        report_best_not_saved(*error);
        return;
    }
    unwritten_.reset();
}

// Gives no record when there is nothing to carry on: no game, a solved one, or the plain chooser.
// A puzzle waiting behind ChooserOverPuzzle still counts as unfinished.
std::optional<Saved> unfinished_record(const Play& play, double now) {
    if (!play.game || play.mode == SudokuMode::Solved || play.mode == SudokuMode::Chooser) {
        return std::nullopt;
    }
    return vs::sudoku_saved_record(*play.game, elapsed_secs(play, now));
}

// Copies the pending record, gives it the written time and compares, so any difference other than
// secs makes this false. With the rest equal, 100 against 107 seconds is true and 100 against 110
// is false. A missing record on either side is false too.
bool only_clock_moved(const std::optional<Saved>& written, const std::optional<Saved>& pending) {
    if (!written || !pending) return false;
    Saved same_clock = *pending;
    same_clock.secs = written->secs;
    return same_clock == *written && std::abs(pending->secs - written->secs) < 10.0;
}

void load_person_game(Play& play, const vg_core::PlayerKey& key, const BestsStore* bests,
                      GameStore* games) {
    play.bests = bests ? vg_core::store_get(bests->store(), key) : std::array<LevelBest, 4>{};
    play.player = key;
    // Bests and player are refreshed on every call, but a game that already belongs to this person
    // stays exactly as it is, clock included.
    if (play.game_owner && *play.game_owner == key) return;
    std::optional<Saved> saved;
    if (games) {
        // Saves any changed record before the next person's is fetched and the board below is
        // replaced.
        games->save_if_changed();
        saved = games->keep_get(key);
    }
    play.selected.reset();
    play.notes_mode = false;
    play.last_solve.reset();
    std::optional<vs::RestoredSudoku> restored;
    if (saved) restored = vs::restore_sudoku(*saved);
    if (restored) {
        const uint64_t whole = vg::saturating_cast_f64<uint64_t>(std::max(0.0, restored->secs));
        engine::log::info(LOG_TARGET, "sudoku: carrying on {}'s {} puzzle at {}", key,
                          vs::difficulty_name(restored->game.level), format_clock_text(whole));
        // The level must be read before the game is moved out. The clock is left stopped with the
        // saved seconds banked, so sudoku_clock starts a new stretch when play may run.
        play.difficulty = restored->game.level;
        play.game = std::move(restored->game);
        play.mode = SudokuMode::Playing;
        play.clock_started.reset();
        play.secs = restored->secs;
    } else {
        // The mode is left alone here; reset_finished turns a Play without a game into the
        // chooser.
        play.game.reset();
        play.clock_started.reset();
        play.secs = 0.0;
    }
    play.game_owner = key;
}

void reset_finished(Play& play, Intents& intents) {
    intents.queue.clear();
    if (play.mode == SudokuMode::Solved || !play.game) {
        play.game.reset();
        play.selected.reset();
        play.mode = SudokuMode::Chooser;
    }
}

void save_bests(Play& play, BestsStore* bests) {
    if (!play.pending_best) return;
    const PendingBest pending = *play.pending_best;
    // Taken out before anything can fail or return, so one solve is filed at most once, and is
    // dropped when there is no store.
    play.pending_best.reset();
    if (!bests) return;
    const vg_core::SudokuPut put =
        bests->put(play.player, pending.level, pending.points, pending.secs);
    if (put.error) report_best_not_saved(*put.error);
    // The outcome feeds the record lines on the solved panel, and unsaved adds its notice there.
    if (play.last_solve) {
        play.last_solve->outcome = put.solve;
        play.last_solve->unsaved = put.error.has_value();
    }
    play.bests = vg_core::store_get(bests->store(), play.player);
}

void autosave(const Play& play, GameStore* games, bool backgrounded, double now) {
    if (!games || !play.game_owner) return;
    games->keep_set(*play.game_owner, unfinished_record(play, now));
    // Going to the background saves on any change; otherwise only_clock_moved is passed along so
    // the store can tell a small clock step from a real change.
    if (backgrounded) {
        games->save_if_changed();
    } else {
        games->save_if_changed_loosely(only_clock_moved);
    }
}

void keep_on_exit(Play& play, GameStore* games, double now) {
    // The open stretch is banked before the store checks, so Play holds the full time even when
    // nothing can be saved.
    if (play.clock_started) {
        play.secs += std::max(0.0, now - *play.clock_started);
        play.clock_started.reset();
    }
    if (!games || !play.game_owner) return;
    games->keep_set(*play.game_owner, unfinished_record(play, now));
    games->save_if_changed();
}

void sudoku_load_person_game(engine::MaybeRes<family::FamilyHandle> family,
                             engine::ResMut<Play> play, engine::MaybeRes<BestsStore> bests,
                             engine::MaybeResMut<GameStore> games) {
    const vg_core::PlayerKey key = family::signed_in_person_id(family);
    load_person_game(*play, key, bests ? &*bests : nullptr, games ? &*games : nullptr);
}

void sudoku_reset_finished(engine::ResMut<Play> play, engine::ResMut<Intents> intents) {
    reset_finished(*play, *intents);
}

void sudoku_save_bests(engine::ResMut<Play> play, engine::MaybeResMut<BestsStore> bests) {
    if (!play.get().pending_best) return;
    save_bests(*play, bests ? &*bests : nullptr);
}

void sudoku_autosave(engine::Res<Play> play, engine::Res<engine::RealTime> time,
                     engine::MaybeResMut<GameStore> games, engine::MaybeResMut<BestsStore> bests,
                     engine::MessageReader<engine::AppLifecycle> lifecycle,
                     engine::MessageReader<engine::WindowFocused> focus) {
    const bool backgrounded = keep::app_backgrounded(lifecycle, focus);
    if (backgrounded && bests && bests.get().has_unwritten()) bests->flush();
    autosave(*play, games ? &*games : nullptr, backgrounded, time->elapsed_secs_f64());
}

void sudoku_keep_on_exit(engine::ResMut<Play> play, engine::Res<engine::RealTime> time,
                         engine::MaybeResMut<GameStore> games,
                         engine::MaybeResMut<BestsStore> bests) {
    keep_on_exit(*play, games ? &*games : nullptr, time->elapsed_secs_f64());
    if (bests && bests.get().has_unwritten()) bests->flush();
}

}  // namespace vorrel_games::games::sudoku
