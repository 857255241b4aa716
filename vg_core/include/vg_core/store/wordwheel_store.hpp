// The Wordwheel progress store: each player's current level and finished levels in
// "wordwheel.json" (levels counted from 1 there, from 0 in memory), merged with the
// file on every write.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vg_core/json/value.hpp"
#include "vg_core/store/merging_store.hpp"
#include "vg_core/wordwheel/saved.hpp"

namespace vg_core::wordwheel {

// The stored form of a player's progress: level numbers from 1.
struct FilePlayer {
    std::uint64_t current = 0;
    std::vector<std::uint64_t> finished;
};

// Reads one player's value: an object with "current" and optional "finished", or an
// array [current] / [current, finished]. With `strict`, a member repeated in the text
// refuses the record.
[[nodiscard]] vg::Result<FilePlayer> file_player_from_value(const json::Value& value, bool strict);
[[nodiscard]] WordwheelProgress file_player_to_progress(const FilePlayer& stored);
[[nodiscard]] json::Value wordwheel_progress_to_value(const WordwheelProgress& progress);

// The players of the file, the dropped entries and whether the file passed the strict
// reading (a frame with every player readable).
[[nodiscard]] ParsedPlayers<WordwheelProgress> parse_wordwheel_file(std::string_view bytes);
// The same for text already parsed (127 levels, the last of repeated names winning).
[[nodiscard]] ParsedPlayers<WordwheelProgress> parse_wordwheel_value(
    const vg::Result<json::Value>& parsed);

struct WordwheelProgressFile {
    using Record = WordwheelProgress;
    [[nodiscard]] static ParsedPlayers<Record> from_parsed(const vg::Result<json::Value>& parsed) {
        return parse_wordwheel_value(parsed);
    }
    [[nodiscard]] static ParsedPlayers<Record> parse(std::string_view bytes) {
        return parse_wordwheel_file(bytes);
    }
    [[nodiscard]] static json::Value to_value(const Record& r) {
        return wordwheel_progress_to_value(r);
    }
    static void merge(Record& into, const Record& from);
};

}  // namespace vg_core::wordwheel

namespace vg_core {

using WordwheelProgressStore = MergingStore<wordwheel::WordwheelProgressFile>;

// The player's progress, or the default (level 0, nothing finished). Adds nothing.
[[nodiscard]] wordwheel::WordwheelProgress store_entry(const WordwheelProgressStore& store,
                                                       const PlayerKey& player);
// Records level `finished_index` as finished among `level_count` levels; the error
// when "wordwheel.json" was not written by this call.
[[nodiscard]] std::optional<std::string> store_put(WordwheelProgressStore& store,
                                                   const PlayerKey& player,
                                                   std::uint64_t finished_index,
                                                   std::uint64_t level_count);

}  // namespace vg_core
