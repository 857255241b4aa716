// Windows branch of the file calls: FlushFileBuffers, ReplaceFileW and MoveFileExW,
// LockFileEx. Every file is opened sharing read, write and delete; a reader that holds
// the target open keeps the old bytes when ReplaceFileW puts the new file in its place
// (used only where a move is refused because of such a reader).
#ifdef _WIN32

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <chrono>
#include <thread>

#include "os_file.hpp"
#include "vg_base/private_temp.hpp"

namespace vg_core::os {

namespace {

constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

vg::Error win_error(DWORD code) {
    return vg::error(std::system_category().message(static_cast<int>(code)));
}

vg::Status write_all_and_close(HANDLE h, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk =
            static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD wrote = 0;
        if (!WriteFile(h, bytes.data() + done, chunk, &wrote, nullptr)) {
            const DWORD code = GetLastError();
            CloseHandle(h);
            return win_error(code);
        }
        done += wrote;
    }
    if (!FlushFileBuffers(h)) {
        const DWORD code = GetLastError();
        CloseHandle(h);
        return win_error(code);
    }
    CloseHandle(h);
    return vg::success();
}

}  // namespace

vg::Status write_flushed(const std::filesystem::path& path, std::string_view bytes) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, SHARE_ALL, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return win_error(GetLastError());
    }
    return write_all_and_close(h, bytes);
}

vg::Result<NewFile> write_new_flushed(const std::filesystem::path& path, std::string_view bytes) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, SHARE_ALL, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) {
            return NewFile::Exists;
        }
        return win_error(code);
    }
    vg::Status written = write_all_and_close(h, bytes);
    if (!written) {
        return vg::error(written.error());
    }
    return NewFile::Written;
}

namespace {

bool is_sharing_violation(DWORD code) {
    return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION ||
           code == ERROR_ACCESS_DENIED || code == ERROR_UNABLE_TO_MOVE_REPLACEMENT ||
           code == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2;
}

// One attempt. A move replaces the target in one step, so a process killed at any
// moment leaves the old file or the new one; but it is refused whenever any handle
// holds the target open, even one that shares delete. Only then is an existing regular
// file replaced in place with ReplaceFileW, which moves the old file aside first (a
// process killed in between leaves no file under the name). A folder is never a
// ReplaceFileW target.
DWORD try_rename(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return ERROR_SUCCESS;
    }
    const DWORD moved = GetLastError();
    const DWORD attributes = GetFileAttributesW(to.c_str());
    const bool regular_target =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    if (!regular_target || (moved != ERROR_ACCESS_DENIED && moved != ERROR_SHARING_VIOLATION)) {
        return moved;
    }
    if (ReplaceFileW(to.c_str(), from.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                     nullptr)) {
        return ERROR_SUCCESS;
    }
    return GetLastError();
}

}  // namespace

vg::Status rename_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code ec;
    const std::filesystem::path abs_from = std::filesystem::absolute(from, ec);
    const std::filesystem::path abs_to = ec ? to : std::filesystem::absolute(to, ec);
    const std::filesystem::path& source = ec ? from : abs_from;
    const std::filesystem::path& target = ec ? to : abs_to;
    // Another process reading the target for a moment is retried within a bounded time
    // before the write counts as failed.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    for (;;) {
        const DWORD code = try_rename(source, target);
        if (code == ERROR_SUCCESS) {
            return vg::success();
        }
        if (!is_sharing_violation(code) || std::chrono::steady_clock::now() >= give_up) {
            return win_error(code);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void flush_folder(const std::filesystem::path& folder) {
    // A folder opens only with backup semantics; flushing it may be refused, which is
    // ignored like any failure of this step.
    HANDLE h = CreateFileW(folder.c_str(), GENERIC_READ | GENERIC_WRITE, SHARE_ALL, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return;
    }
    (void)FlushFileBuffers(h);
    CloseHandle(h);
}

vg::Result<std::optional<std::string>> read_file(const std::filesystem::path& path) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, SHARE_ALL, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) {
            return std::optional<std::string>();
        }
        return win_error(code);
    }
    std::string out;
    char buf[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(h, buf, sizeof buf, &got, nullptr)) {
            const DWORD code = GetLastError();
            CloseHandle(h);
            return win_error(code);
        }
        if (got == 0) {
            break;
        }
        out.append(buf, got);
    }
    CloseHandle(h);
    return std::optional<std::string>(std::move(out));
}

std::optional<std::intptr_t> open_locked(const std::filesystem::path& path) {
    // Opened without FILE_FLAG_OVERLAPPED, so LockFileEx waits until the lock is ours.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, SHARE_ALL, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    OVERLAPPED ov{};
    ov.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    BOOL ok = LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &ov);
    if (!ok && GetLastError() == ERROR_IO_PENDING) {
        DWORD unused = 0;
        ok = GetOverlappedResult(h, &ov, &unused, TRUE);
    }
    if (ov.hEvent) {
        CloseHandle(ov.hEvent);
    }
    if (!ok) {
        CloseHandle(h);
        return std::nullopt;
    }
    return reinterpret_cast<std::intptr_t>(h);
}

void close_locked(std::intptr_t handle) {
    HANDLE h = reinterpret_cast<HANDLE>(handle);
    OVERLAPPED ov{};
    (void)UnlockFileEx(h, 0, MAXDWORD, MAXDWORD, &ov);
    CloseHandle(h);
}

std::filesystem::path fallback_temp_folder() {
    if (vg::Result<std::filesystem::path> mine = vg::run_private_temp_dir()) return *mine;
    return std::filesystem::path("\\\\.\\NUL") / "vorrel-games";
}

}  // namespace vg_core::os

#endif
