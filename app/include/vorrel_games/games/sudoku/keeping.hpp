// Whose Sudoku bests and puzzle are in play, and moving them between the screen state
// and the two stores: the bests in "sudoku.json", the unfinished puzzle in
// "sudoku-game.json".
#pragma once

#include <optional>
#include <string>

#include "engine/app.hpp"
#include "engine/platform/window.hpp"
#include "vg_core/store/game_records.hpp"
#include "vg_core/store/kept_games.hpp"
#include "vg_core/store/sudoku_store.hpp"
#include "vorrel_games/family/family_handle.hpp"
#include "vorrel_games/games/sudoku/play.hpp"

namespace vorrel_games::games::sudoku {

using GameStore = vg_core::KeptGames<vg_core::SudokuForm>;
using vg_core::sudoku::Saved;

// The bests store, and whether a best it holds in memory has not reached the file yet.
// Such a best is written once more on leaving the screen, on going to the background
// and when the store is dropped.
class BestsStore {
public:
    explicit BestsStore(vg_core::SudokuBestsStore store) : store_(std::move(store)) {}
    BestsStore(BestsStore&& o) noexcept
        : store_(std::move(o.store_)), unwritten_(std::exchange(o.unwritten_, std::nullopt)) {}
    BestsStore& operator=(BestsStore&&) = delete;
    BestsStore(const BestsStore&) = delete;
    ~BestsStore();

    [[nodiscard]] const vg_core::SudokuBestsStore& store() const { return store_; }
    [[nodiscard]] bool has_unwritten() const { return unwritten_.has_value(); }

    // store_put, remembering the player when the file was not written.
    vg_core::SudokuPut put(const vg_core::PlayerKey& player, Difficulty level, uint32_t points,
                           uint64_t secs);
    // Writes what memory holds once more when a put failed; logs a failure again.
    void flush();

private:
    vg_core::SudokuBestsStore store_;
    std::optional<vg_core::PlayerKey> unwritten_;
};

// The record handed to the games store: none without a game, after a solve or on the
// plain chooser; otherwise the game with its elapsed seconds.
[[nodiscard]] std::optional<Saved> unfinished_record(const Play& play, double now);

// The autosave's looser "unchanged": both records, equal but for secs, and the two
// secs less than 10 seconds apart.
[[nodiscard]] bool only_clock_moved(const std::optional<Saved>& written,
                                    const std::optional<Saved>& pending);

// On entering: the bests of `key`, and when the puzzle in memory is somebody else's,
// that person's kept puzzle (or none).
void load_person_game(Play& play, const vg_core::PlayerKey& key, const BestsStore* bests,
                      GameStore* games);
// On entering, after load_person_game: drops queued input and a finished puzzle.
void reset_finished(Play& play, Intents& intents);
// Writes a pending best; the outcome against the stored bests replaces the solve's.
void save_bests(Play& play, BestsStore* bests);
// Every frame: hands the puzzle over; written when it changed, a clock-only change
// once it moved 10 s, and at once when the program went to the background.
void autosave(const Play& play, GameStore* games, bool backgrounded, double now);
// On leaving: stops the clock and writes the puzzle when it changed.
void keep_on_exit(Play& play, GameStore* games, double now);

// On entering the game screen, first: whoever is signed in (else the guest).
void sudoku_load_person_game(engine::MaybeRes<family::FamilyHandle> family,
                             engine::ResMut<Play> play, engine::MaybeRes<BestsStore> bests,
                             engine::MaybeResMut<GameStore> games);
// On entering, second.
void sudoku_reset_finished(engine::ResMut<Play> play, engine::ResMut<Intents> intents);
// Every frame, right after the intents.
void sudoku_save_bests(engine::ResMut<Play> play, engine::MaybeResMut<BestsStore> bests);
// Every frame, last.
void sudoku_autosave(engine::Res<Play> play, engine::Res<engine::RealTime> time,
                     engine::MaybeResMut<GameStore> games, engine::MaybeResMut<BestsStore> bests,
                     engine::MessageReader<engine::AppLifecycle> lifecycle,
                     engine::MessageReader<engine::WindowFocused> focus);
// On leaving the game screen.
void sudoku_keep_on_exit(engine::ResMut<Play> play, engine::Res<engine::RealTime> time,
                         engine::MaybeResMut<GameStore> games,
                         engine::MaybeResMut<BestsStore> bests);

}  // namespace vorrel_games::games::sudoku
