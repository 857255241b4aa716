// The Sudoku bests store: each player's best points and best time per difficulty in
// "sudoku.json", kept as best-of and merged with the file on every write.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "vg_core/json/value.hpp"
#include "vg_core/store/merging_store.hpp"
#include "vg_core/sudoku/bests.hpp"
#include "vg_core/sudoku/difficulty.hpp"

namespace vg_core::sudoku {

struct SudokuBests {
    std::array<LevelBest, 4> bests{};  // indexed by Difficulty
    // Members of the stored object other than the four difficulties, kept unchanged.
    std::map<std::string, json::Value> extra;

    friend bool operator==(const SudokuBests&, const SudokuBests&) = default;
};

// What recording one solve did.
struct Solve {
    LevelBest before;  // the slot just before this solve (after the merge with the file)
    bool new_points = false;
    bool new_time = false;
};

// LevelBest { points: Some(1180), secs: None }
[[nodiscard]] std::string level_best_debug(const LevelBest& best);

// One difficulty member's value: an object with optional "points" and "secs", or an
// array [points, secs] of up to two values.
[[nodiscard]] vg::Result<LevelBest> level_best_from_value(const json::Value& value);
[[nodiscard]] vg::Result<SudokuBests> sudoku_bests_from_value(const json::Value& value);
[[nodiscard]] json::Value sudoku_bests_to_value(const SudokuBests& bests);

// Records a solve in one slot.
[[nodiscard]] Solve record_solve(LevelBest& slot, std::uint32_t points, std::uint64_t secs);

struct SudokuBestsFile {
    using Record = SudokuBests;
    [[nodiscard]] static ParsedPlayers<Record> from_parsed(const vg::Result<json::Value>& parsed);
    [[nodiscard]] static ParsedPlayers<Record> parse(std::string_view bytes);
    [[nodiscard]] static json::Value to_value(const Record& r) { return sudoku_bests_to_value(r); }
    // The better of each best; extra members missing from `into` are added.
    static void merge(Record& into, const Record& from);
};

}  // namespace vg_core::sudoku

namespace vg_core {

using SudokuBestsStore = MergingStore<sudoku::SudokuBestsFile>;

struct SudokuPut {
    sudoku::Solve solve;
    std::optional<std::string> error;  // "sudoku.json" was not written by this call
};

// The player's four slots, or four empty ones. Reads no file, adds nothing.
[[nodiscard]] std::array<sudoku::LevelBest, 4> store_get(const SudokuBestsStore& store,
                                                         const PlayerKey& player);
[[nodiscard]] SudokuPut store_put(SudokuBestsStore& store, const PlayerKey& player,
                                  sudoku::Difficulty difficulty, std::uint32_t points,
                                  std::uint64_t secs);

}  // namespace vg_core

template <>
struct fmt::formatter<vg_core::sudoku::LevelBest> : fmt::formatter<std::string> {
    template <typename Ctx>
    auto format(const vg_core::sudoku::LevelBest& best, Ctx& ctx) const {
        return fmt::formatter<std::string>::format(vg_core::sudoku::level_best_debug(best), ctx);
    }
};
