// POSIX branch of the file calls: fsync, rename, flock.
#ifndef _WIN32

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "os_file.hpp"
#include "vg_base/private_temp.hpp"

namespace vg_core::os {

namespace {

// Takes the code as an argument because a close between the failure and this call may overwrite
// errno.
vg::Error errno_error(int code) {
    return vg::error(std::strerror(code));
}

// Repeats an open that a signal interrupted. O_CLOEXEC keeps the descriptor from leaking into
// programs this process starts, and mode matters only when the flags include O_CREAT.
int open_retry(const char* path, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::open(path, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Writes every byte and fsyncs; the descriptor is closed in every case.
vg::Status write_all_and_close(int fd, std::string_view bytes) {
    // write may take fewer bytes than asked. If 4 of 10 are taken, done becomes 4 and the next
    // call sends the remaining 6 from offset 4. Empty input skips the loop but is still synced.
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            // Saved before close, which can set errno itself.
            const int code = errno;
            ::close(fd);
            return errno_error(code);
        }
        done += static_cast<std::size_t>(n);
    }
    // A successful write may have reached only the system's cache; fsync reports disk errors that
    // would otherwise go unnoticed.
    if (::fsync(fd) != 0) {
        const int code = errno;
        ::close(fd);
        return errno_error(code);
    }
    // An interrupted close is not a failure, as the data is already synced. It is not repeated
    // either: on Linux the descriptor is already released and its number may belong to another
    // thread's file.
    if (::close(fd) != 0 && errno != EINTR) {
        return errno_error(errno);
    }
    return vg::success();
}

}  // namespace

vg::Status write_flushed(const std::filesystem::path& path, std::string_view bytes) {
    // The process's umask narrows mode 0666.
    const int fd = open_retry(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) {
        return errno_error(errno);
    }
    return write_all_and_close(fd, bytes);
}

vg::Result<NewFile> write_new_flushed(const std::filesystem::path& path, std::string_view bytes) {
    // O_EXCL makes the existence test and the creation one step, so when two processes race for a
    // name, one creates it and the other gets Exists.
    const int fd = open_retry(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd < 0) {
        if (errno == EEXIST) {
            return NewFile::Exists;
        }
        return errno_error(errno);
    }
    vg::Status written = write_all_and_close(fd, bytes);
    if (!written) {
        return vg::error(written.error());
    }
    return NewFile::Written;
}

vg::Status rename_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
    // rename swaps the name atomically but works only within one file system; across two it fails
    // with an error.
    if (::rename(from.c_str(), to.c_str()) != 0) {
        return errno_error(errno);
    }
    return vg::success();
}

void flush_folder(const std::filesystem::path& folder) {
    // Syncing a file does not by itself make its folder entry durable, so a new or renamed file
    // needs this too.
    const int fd = open_retry(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) {
        return;
    }
    (void)::fsync(fd);
    ::close(fd);
}

vg::Result<std::optional<std::string>> read_file(const std::filesystem::path& path) {
    const int fd = open_retry(path.c_str(), O_RDONLY);
    if (fd < 0) {
        // Only ENOENT means absent. Other failures, such as denied permission, stay errors so that
        // a caller does not take an existing file for a missing one.
        if (errno == ENOENT) {
            return std::optional<std::string>();
        }
        return errno_error(errno);
    }
    std::string out;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int code = errno;
            ::close(fd);
            return errno_error(code);
        }
        // Zero bytes mark the end of the file; a short read does not, so the loop goes on after
        // one.
        if (n == 0) {
            break;
        }
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return std::optional<std::string>(std::move(out));
}

std::optional<std::intptr_t> open_locked(const std::filesystem::path& path) {
    const int fd = open_retry(path.c_str(), O_WRONLY | O_CREAT, 0666);
    if (fd < 0) {
        return std::nullopt;
    }
    // flock, not fcntl: a record lock would be dropped by any close of the file in
    // this process.
    int rc;
    // The call blocks until the current holder lets go, and a signal during the wait only restarts
    // it.
    do {
        rc = ::flock(fd, LOCK_EX);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        ::close(fd);
        return std::nullopt;
    }
    return fd;
}

void close_locked(std::intptr_t handle) {
    // The handle must come from open_locked, which stores the descriptor number in the wider type.
    const int fd = static_cast<int>(handle);
    (void)::flock(fd, LOCK_UN);
    ::close(fd);
}

std::filesystem::path fallback_temp_folder() {
    if (vg::Result<std::filesystem::path> mine = vg::run_private_temp_dir()) return *mine;
    // /dev/null is a device and not a folder, so creating anything beneath it fails.
    return "/dev/null/vorrel-games";
}

}  // namespace vg_core::os

#endif
