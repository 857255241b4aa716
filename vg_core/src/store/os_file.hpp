// The platform's file calls behind the file helpers: one POSIX and one Windows file,
// each behind these functions.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "vg_base/result.hpp"

namespace vg_core::os {

// Creates or truncates the file, writes all bytes and flushes data and metadata to the
// disk (fsync / FlushFileBuffers).
[[nodiscard]] vg::Status write_flushed(const std::filesystem::path& path, std::string_view bytes);

enum class NewFile : std::uint8_t { Written, Exists };
// Creates the file only when no file of that name exists, then writes and flushes it.
[[nodiscard]] vg::Result<NewFile> write_new_flushed(const std::filesystem::path& path,
                                                    std::string_view bytes);

// Renames `from` onto `to`, replacing a file there.
[[nodiscard]] vg::Status rename_replace(const std::filesystem::path& from,
                                        const std::filesystem::path& to);

// Flushes a folder's entries to the disk; failures are ignored.
void flush_folder(const std::filesystem::path& folder);

// The whole file, or nullopt when it does not exist.
[[nodiscard]] vg::Result<std::optional<std::string>> read_file(const std::filesystem::path& path);

// Opens (creating, never truncating) the file and waits for an exclusive lock on all
// of it; the open handle, or nullopt.
[[nodiscard]] std::optional<std::intptr_t> open_locked(const std::filesystem::path& path);
// Releases the lock and closes the handle.
void close_locked(std::intptr_t handle);

// The folder to use when vg::private_temp_dir() cannot give this user's folder (its
// name is taken by another user or by a link): the run's own fresh private folder
// (vg::run_private_temp_dir(), the same for every call), or,
// when even that fails, a path where nothing can be created, so every write fails
// visibly instead of landing in a folder another user controls.
[[nodiscard]] std::filesystem::path fallback_temp_folder();

}  // namespace vg_core::os
