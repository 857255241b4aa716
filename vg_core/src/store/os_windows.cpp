// Windows branch of the file calls: FlushFileBuffers, MoveFileExW, LockFileEx. Every
// file is opened sharing read, write and delete, so a reader elsewhere never stops a
// rename.
#ifdef _WIN32

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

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

vg::Status rename_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (!MoveFileExW(from.c_str(), to.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return win_error(GetLastError());
    }
    return vg::success();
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
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, SHARE_ALL, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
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
