// The file helpers every per-player file goes through: the data folder, replacing a
// file in one rename, setting a damaged file's bytes aside, the newer-version test and
// the lock that keeps two running copies of the program from interleaving their
// read-modify-write cycles.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "vg_base/clock.hpp"
#include "vg_base/result.hpp"
#include "vg_core/json/value.hpp"

namespace vg_core {

// The folder that holds every JSON file of the program: $APPDATA/Vorrel Games, else
// $HOME/Library/Application Support/Vorrel Games (a variable set but empty counts as
// set). Without either, a private folder of this user inside the temporary folder,
// <temp>/vorrel-games-<uid>/Library/Application Support/Vorrel Games, whose first
// folder is made here with mode 0700 and checked to be this user's own real folder
// (when it is not, a fresh private folder with a random suffix is used instead). The
// data folder itself is not created here.
[[nodiscard]] std::filesystem::path data_dir();

// The path with a suffix appended to its whole text (".tmp", ".lock").
[[nodiscard]] std::filesystem::path path_with_suffix(const std::filesystem::path& path,
                                                     std::string_view suffix);

// Replaces the file at `path` with exactly `bytes`: written to path + ".tmp", flushed
// to disk, renamed over the path, then the folder flushed (that last step's failure is
// ignored). On failure the file at the path is untouched; the ".tmp" may stay.
[[nodiscard]] vg::Status write_atomic(const std::filesystem::path& path, std::string_view bytes);

// Writes the bytes read from a damaged file to a new file beside it,
// path.<seconds>.bad, or path.<seconds>-<n>.bad for n = 2, 3, … when that name is
// taken; never overwrites a copy. Gives the copy's path.
[[nodiscard]] vg::Result<std::filesystem::path> keep_bad_copy(
    const std::filesystem::path& path, std::string_view bytes,
    const vg::WallClock& clock = vg::system_wall_clock());

struct StoredVersion {
    bool newer = false;
    std::uint64_t version = 0;  // meaningful only when newer
};

// Whether the bytes are a JSON object whose "version" is a non-negative integer above
// `current`. Text that cannot be judged is not newer.
// The same judgement of text already parsed (with the same reading rules).
[[nodiscard]] StoredVersion stored_version_of(const json::Value& parsed, std::uint64_t current);
[[nodiscard]] StoredVersion stored_version_is_newer(std::string_view bytes, std::uint64_t current,
                                                    std::size_t max_depth = 127);

// An exclusive lock on path + ".lock", held until the object is dropped.
class StoreLock {
public:
    StoreLock(StoreLock&& other) noexcept;
    StoreLock& operator=(StoreLock&& other) noexcept;
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    ~StoreLock();

private:
    friend std::optional<StoreLock> lock_store_file(const std::filesystem::path& path);
    explicit StoreLock(std::intptr_t handle) : handle_(handle) {}
    std::intptr_t handle_ = -1;
};

// Opens (creating, never truncating) path + ".lock" and waits for an exclusive lock
// on all of it. Nothing when the file cannot be opened or locked; the caller then goes
// on without the lock.
[[nodiscard]] std::optional<StoreLock> lock_store_file(const std::filesystem::path& path);

// Reads a whole file. nullopt in the value means the file does not exist.
[[nodiscard]] vg::Result<std::optional<std::string>> read_whole_file(
    const std::filesystem::path& path);

// The message of a write refused because the file is from a newer version.
[[nodiscard]] std::string newer_version_message(const std::filesystem::path& path,
                                                std::uint64_t version);

}  // namespace vg_core
