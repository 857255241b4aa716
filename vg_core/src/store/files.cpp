/*
 * Finds the data folder and reads, replaces, locks and sets aside the files kept there. The side
 * files for writing, locking and bad copies all get their names from path_with_suffix, so they sit
 * next to the file they belong to. The version helpers tell a caller when a file comes from a
 * newer format and must not be overwritten. The system calls themselves are left to the os
 * functions.
 */
#include "vg_core/store/files.hpp"

#include <fmt/format.h>

#include <cstdlib>

#include "os_file.hpp"
#include "vg_base/env_path.hpp"
#include "vg_base/private_temp.hpp"
#include "vg_core/json/read.hpp"

namespace vg_core {

namespace fs = std::filesystem;

// Tries APPDATA, then HOME, then a private temporary folder, and takes the first that is there.
// The path is only put together here; no folder for it is created.
fs::path data_dir() {
    if (std::optional<fs::path> appdata = vg::env_path("APPDATA")) {
        return *appdata / "Vorrel Games";
    }
    const fs::path tail = fs::path("Library") / "Application Support" / "Vorrel Games";
    if (std::optional<fs::path> home = vg::env_path("HOME")) {
        return *home / tail;
    }
    if (vg::Result<fs::path> mine = vg::private_temp_dir()) {
        return *mine / tail;
    }
    return os::fallback_temp_folder() / tail;
}

fs::path path_with_suffix(const fs::path& path, std::string_view suffix) {
    fs::path out = path;
    // Appends without a separator and keeps the extension: games.json with .tmp gives
    // games.json.tmp.
    out += fs::path(std::string(suffix));
    return out;
}

vg::Status write_atomic(const fs::path& path, std::string_view bytes) {
    // The temporary file shares the target's folder, so the rename does not cross file systems.
    // Its name is the same on each call, so writers of one path must take turns.
    const fs::path tmp = path_with_suffix(path, ".tmp");
    if (vg::Status written = os::write_flushed(tmp, bytes); !written) {
        return written;
    }
    if (vg::Status renamed = os::rename_replace(tmp, path); !renamed) {
        return renamed;
    }
    // The rename is an entry in the folder, so the folder is flushed too, after the rename.
    if (path.has_parent_path()) {
        os::flush_folder(path.parent_path());
    }
    return vg::success();
}

vg::Result<fs::path> keep_bad_copy(const fs::path& path, std::string_view bytes,
                                   const vg::WallClock& clock) {
    const std::int64_t ms = clock();
    const std::int64_t secs = ms < 0 ? 0 : ms / 1000;
    // At 12345 ms the names tried are .12.bad, .12-2.bad, .12-3.bad and so on, until a new file is
    // written or an error ends the search.
    for (std::uint64_t n = 1;; ++n) {
        const std::string suffix =
            n == 1 ? fmt::format(".{}.bad", secs) : fmt::format(".{}-{}.bad", secs, n);
        const fs::path copy = path_with_suffix(path, suffix);
        vg::Result<os::NewFile> made = os::write_new_flushed(copy, bytes);
        if (!made) {
            return vg::error(made.error());
        }
        if (*made == os::NewFile::Written) {
            return copy;
        }
    }
}

StoredVersion stored_version_is_newer(std::string_view bytes, std::uint64_t current,
                                      std::size_t max_depth) {
    vg::Result<json::Value> parsed = json::parse(bytes, {.max_depth = max_depth});
    if (!parsed) {
        return {};
    }
    return stored_version_of(*parsed, current);
}

StoredVersion stored_version_of(const json::Value& parsed, std::uint64_t current) {
    const json::Object* top = parsed.if_object();
    if (top == nullptr) {
        return {};
    }
    const json::Value* version = top->find("version");
    if (version == nullptr || !version->is_integer()) {
        return {};
    }
    const std::optional<std::uint64_t> v = version->as_u64();
    // With current at 1, a stored 2 gives {true, 2}, while 1 or 0 gives the default value.
    if (!v || *v <= current) {
        return {};
    }
    return {true, *v};
}

StoreLock::StoreLock(StoreLock&& other) noexcept : handle_(other.handle_) {
    // -1 marks a lock that holds nothing, so the moved-from object does not close the handle a
    // second time.
    other.handle_ = -1;
}

StoreLock& StoreLock::operator=(StoreLock&& other) noexcept {
    if (this != &other) {
        if (handle_ != -1) {
            os::close_locked(handle_);
        }
        handle_ = other.handle_;
        other.handle_ = -1;
    }
    return *this;
}

StoreLock::~StoreLock() {
    if (handle_ != -1) {
        os::close_locked(handle_);
    }
}

std::optional<StoreLock> lock_store_file(const fs::path& path) {
    // The lock is a separate file because write_atomic replaces the data file, and a lock on that
    // would stay with the replaced one.
    std::optional<std::intptr_t> handle = os::open_locked(path_with_suffix(path, ".lock"));
    if (!handle) {
        return std::nullopt;
    }
    return StoreLock(*handle);
}

vg::Result<std::optional<std::string>> read_whole_file(const fs::path& path) {
    return os::read_file(path);
}

std::string newer_version_message(const fs::path& path, std::uint64_t version) {
    return fmt::format("{} is from a newer version of the app (version {}); not writing over it",
                       path.string(), version);
}

}  // namespace vg_core
