// The progress store shape shared by Sudoku bests and Wordwheel progress: no list of
// unwritten changes and no block; every change merges every record in memory into
// what the file holds now, so nothing written earlier, by this copy of the program or
// another, is lost.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "vg_base/result.hpp"
#include "vg_core/json/read.hpp"
#include "vg_core/json/value.hpp"
#include "vg_core/store/files.hpp"
#include "vg_core/store/frame.hpp"
#include "vg_core/store/player_key.hpp"
#include "vg_core/store/progress_store.hpp"

namespace vg_core {

// What a record's file parser found in the bytes.
template <typename Record>
struct ParsedPlayers {
    std::map<std::string, Record> players;
    std::uint64_t skipped = 0;  // entries dropped because they did not read
    bool clean = true;          // false: the file must be copied aside and rewritten
};

template <typename Record>
struct MergedLoaded {
    std::map<std::string, Record> players;
    std::uint64_t skipped = 0;
    bool backed_up = false;  // the load copied the file aside
};

// `File` gives the record's file form:
//   using Record = …;
//   static ParsedPlayers<Record> from_parsed(const vg::Result<json::Value>& parsed);
//     (the text parsed with 127 levels and the last of repeated names winning)
//   static json::Value to_value(const Record&);
//   static void merge(Record& into, const Record& from);  // from memory into the file's
template <typename File>
struct MergingStore {
    using Record = typename File::Record;
    std::filesystem::path path;
    std::map<std::string, Record> players;
};

template <typename File>
using MergedLoadOutcome = std::variant<MergedLoaded<typename File::Record>, LoadNewer, LoadFailed>;

// Reads the file; copies it aside itself when it is damaged or an entry was dropped
// (a failed copy gives LoadFailed). Never locks.
template <typename File>
[[nodiscard]] MergedLoadOutcome<File> merging_store_load(const std::filesystem::path& path) {
    vg::Result<std::optional<std::string>> read = read_whole_file(path);
    if (!read) {
        return LoadFailed{read.error()};
    }
    if (!read->has_value()) {
        return MergedLoaded<typename File::Record>{};
    }
    const std::string& bytes = **read;
    vg::Result<json::Value> value = json::parse(bytes, {.max_depth = json::PROGRESS_MAX_DEPTH});
    if (value) {
        if (const StoredVersion v = stored_version_of(*value, FILE_VERSION); v.newer) {
            return LoadNewer{v.version};
        }
    }
    ParsedPlayers<typename File::Record> parsed = File::from_parsed(value);
    MergedLoaded<typename File::Record> out{std::move(parsed.players), parsed.skipped, false};
    if (parsed.skipped > 0 || !parsed.clean) {
        vg::Result<std::filesystem::path> copy = keep_bad_copy(path, bytes);
        if (!copy) {
            return LoadFailed{copy.error()};
        }
        out.backed_up = true;
    }
    return out;
}

// Writes the frame of these players with write_atomic. Never locks.
template <typename File>
[[nodiscard]] vg::Status merging_store_write(
    const std::filesystem::path& path,
    const std::map<std::string, typename File::Record>& players) {
    json::Object map;
    for (const auto& [key, record] : players) {
        map.set(key, File::to_value(record));
    }
    vg::Result<std::string> text = write_frame(map);
    if (!text) {
        return vg::error(text.error());
    }
    return write_atomic(path, *text);
}

template <typename File>
[[nodiscard]] MergedLoadOutcome<File> store_load(const MergingStore<File>& store) {
    return merging_store_load<File>(store.path);
}
template <typename File>
[[nodiscard]] vg::Status store_write(const MergingStore<File>& store,
                                     const std::map<std::string, typename File::Record>& players) {
    return merging_store_write<File>(store.path, players);
}

// One change under the lock: read, merge what is in memory, apply `change` to the
// player's record (a default one first when missing), write, keep the result in
// memory. When the file cannot be read or is newer, the change is applied in memory
// only. Gives the error that kept the change out of the file.
template <typename File, typename Change>
[[nodiscard]] std::optional<std::string> merging_store_change(MergingStore<File>& store,
                                                              const PlayerKey& player,
                                                              Change&& change) {
    const std::string key = player_key_string(player);
    std::optional<StoreLock> lock = lock_store_file(store.path);
    MergedLoadOutcome<File> loaded = merging_store_load<File>(store.path);
    if (auto* read = std::get_if<MergedLoaded<typename File::Record>>(&loaded)) {
        std::map<std::string, typename File::Record> merged = std::move(read->players);
        for (const auto& [k, mine] : store.players) {
            auto [it, added] = merged.try_emplace(k, mine);
            if (!added) {
                File::merge(it->second, mine);
            }
        }
        change(merged[key]);
        std::optional<std::string> error;
        if (vg::Status written = merging_store_write<File>(store.path, merged); !written) {
            error = written.error();
        }
        store.players = std::move(merged);
        return error;
    }
    change(store.players[key]);
    if (auto* newer = std::get_if<LoadNewer>(&loaded)) {
        return newer_version_message(store.path, newer->version);
    }
    return std::get<LoadFailed>(loaded).error;
}

template <typename File>
struct StoreOpener<MergingStore<File>> {
    static Opened<MergingStore<File>> open(const std::filesystem::path& path) {
        Opened<MergingStore<File>> out;
        out.store.path = path;
        if (std::optional<std::string> failed = make_parent_folders(path)) {
            out.report.error = std::move(failed);
            return out;
        }
        std::optional<StoreLock> lock = lock_store_file(path);
        MergedLoadOutcome<File> loaded = merging_store_load<File>(path);
        if (auto* failed = std::get_if<LoadFailed>(&loaded)) {
            out.report.error = path.string() + ": " + failed->error;
        } else if (auto* newer = std::get_if<LoadNewer>(&loaded)) {
            out.report.newer = newer->version;
        } else {
            auto& read = std::get<MergedLoaded<typename File::Record>>(loaded);
            out.store.players = std::move(read.players);
            out.report.skipped = read.skipped;
            out.report.backed_up = read.backed_up;
            if (read.backed_up) {
                if (vg::Status written = merging_store_write<File>(path, out.store.players);
                    !written) {
                    out.report.error = written.error();
                }
            }
        }
        return out;
    }
};

}  // namespace vg_core
