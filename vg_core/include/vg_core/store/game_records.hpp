// The stored forms of the five games-in-progress records: a reader from a parsed value
// (object or positional form; a refusal carries a reason nobody shows) and a writer to
// a JSON object, which cannot fail.
#pragma once

#include "vg_base/result.hpp"
#include "vg_core/blockdrop/saved.hpp"
#include "vg_core/json/value.hpp"
#include "vg_core/marbleglide/run.hpp"
#include "vg_core/puzzlestack/saved.hpp"
#include "vg_core/sudoku/saved.hpp"
#include "vg_core/wordwheel/saved.hpp"

namespace vg_core {

// A refusal here costs the player the entry: KeptGames::open counts it as skipped, copies the
// file's bytes to a ".bad" file and rewrites the file without it. Making a reader stricter
// therefore drops games already kept.
[[nodiscard]] vg::Result<marbleglide::Run> run_from_value(const json::Value& value);
// Whatever this writes must be accepted by run_from_value, or the next open drops the run.
[[nodiscard]] json::Value run_to_value(const marbleglide::Run& run);

// The rules of the well, such as 220 cells and an active piece that fits, are tested by
// restore_puzzlestack when the record becomes a game again.
[[nodiscard]] vg::Result<puzzlestack::Saved> puzzlestack_saved_from_value(const json::Value& value);
// Kinds are already one higher in the record (the line piece, kind 0, is held as 1), so they must
// not be shifted again here.
[[nodiscard]] json::Value puzzlestack_saved_to_value(const puzzlestack::Saved& saved);

[[nodiscard]] vg::Result<sudoku::Saved> sudoku_saved_from_value(const json::Value& value);
// `level` is written in ASCII lower case.
[[nodiscard]] json::Value sudoku_saved_to_value(const sudoku::Saved& saved);

[[nodiscard]] vg::Result<blockdrop::Saved> blockdrop_saved_from_value(const json::Value& value);
// The tray is always written with exactly three slots, an empty slot as null.
[[nodiscard]] json::Value blockdrop_saved_to_value(const blockdrop::Saved& saved);

[[nodiscard]] vg::Result<wordwheel::Saved> wordwheel_saved_from_value(const json::Value& value);
[[nodiscard]] json::Value wordwheel_saved_to_value(const wordwheel::Saved& saved);

// The record forms the games-in-progress store is opened with.
struct RunForm {
    using Record = marbleglide::Run;
    // Starts the store's log lines; the file is found through FILE_NAME alone.
    static constexpr const char* WORD = "marbleglide";
    // Joined to data_dir() by open_kept_games; under a changed name, games already kept would no
    // longer be found.
    static constexpr const char* FILE_NAME = "marbleglide-game.json";
    static vg::Result<Record> from_value(const json::Value& v) { return run_from_value(v); }
    static json::Value to_value(const Record& r) { return run_to_value(r); }
    // KeptGames skips the write when this holds, so a difference it ignores does not reach the
    // file by itself.
    static bool equal(const Record& a, const Record& b) { return marbleglide::marble_run_eq(a, b); }
};
struct PuzzlestackForm {
    using Record = puzzlestack::Saved;
    static constexpr const char* WORD = "puzzlestack";
    static constexpr const char* FILE_NAME = "puzzlestack-game.json";
    static vg::Result<Record> from_value(const json::Value& v) {
        return puzzlestack_saved_from_value(v);
    }
    static json::Value to_value(const Record& r) { return puzzlestack_saved_to_value(r); }
    // A NaN in fall_ms or lock_ms makes a record unequal even to itself, so save_if_changed would
    // write it at every flush.
    static bool equal(const Record& a, const Record& b) { return a == b; }
};
struct SudokuForm {
    using Record = sudoku::Saved;
    static constexpr const char* WORD = "sudoku";
    static constexpr const char* FILE_NAME = "sudoku-game.json";
    static vg::Result<Record> from_value(const json::Value& v) {
        return sudoku_saved_from_value(v);
    }
    // The value still passes through json::write; if that fails, write_unwritten returns before
    // touching the file and every pending change stays queued.
    static json::Value to_value(const Record& r) { return sudoku_saved_to_value(r); }
    static bool equal(const Record& a, const Record& b) { return a == b; }
};
struct BlockdropForm {
    using Record = blockdrop::Saved;
    static constexpr const char* WORD = "blockdrop";
    static constexpr const char* FILE_NAME = "blockdrop-game.json";
    static vg::Result<Record> from_value(const json::Value& v) {
        return blockdrop_saved_from_value(v);
    }
    static json::Value to_value(const Record& r) { return blockdrop_saved_to_value(r); }
    static bool equal(const Record& a, const Record& b) { return a == b; }
};
struct WordwheelForm {
    using Record = wordwheel::Saved;
    static constexpr const char* WORD = "wordwheel";
    static constexpr const char* FILE_NAME = "wordwheel-level.json";
    static vg::Result<Record> from_value(const json::Value& v) {
        // When a single player is read, a refusal looks the same as having no game in progress.
        return wordwheel_saved_from_value(v);
    }
    static json::Value to_value(const Record& r) { return wordwheel_saved_to_value(r); }
    static bool equal(const Record& a, const Record& b) { return a == b; }
};

}  // namespace vg_core
