/*
 * Provides private folders under the system's temporary folder. run_private_temp_dir() settles on
 * one folder per process and hands out that same result from then on, while private_temp_dir()
 * uses a fixed name, so later calls and later runs come back to the same folder. On POSIX the
 * fixed name carries the user id, and whatever already stands there is checked before it is
 * returned. On Windows both functions name the same folder.
 */
#include "vg_base/private_temp.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace vg {

namespace {

Result<fs::path> make_run_private_temp_dir();

}  // namespace

// The first result is kept for the whole run, errors included: after a failed first call, later
// calls return that error without trying again.
Result<fs::path> run_private_temp_dir() {
    // Thread-safe once: a second store of the run must not make a second folder.
    static const Result<fs::path> chosen = make_run_private_temp_dir();
    return chosen;
}

#if defined(_WIN32)

namespace {

Result<fs::path> make_run_private_temp_dir() {
    // The temporary folder of a Windows user is already the user's own.
    std::error_code ec;
    fs::path temp = fs::temp_directory_path(ec);
    if (ec) return error(fmt::format("no temporary folder: {}", ec.message()));
    fs::path mine = temp / "vorrel-games";
    // A folder that already exists leaves ec clear, so a second run gets through here too.
    fs::create_directory(mine, ec);
    if (ec) return error(fmt::format("cannot create {}: {}", mine.string(), ec.message()));
    return mine;
}

}  // namespace

Result<fs::path> private_temp_dir() {
    // GetTempPath already names a folder private to the user.
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) return error(fmt::format("no temporary folder: {}", ec.message()));
    fs::path dir = base / "vorrel-games";
    fs::create_directories(dir, ec);
    if (ec) return error(fmt::format("cannot create {}: {}", dir.string(), ec.message()));
    return dir;
}

#else

namespace {

Result<fs::path> make_run_private_temp_dir() {
    std::error_code ec;
    fs::path temp = fs::temp_directory_path(ec);
    // Unlike in private_temp_dir(), failing to find a temporary folder is no error here.
    if (ec || temp.empty()) temp = "/tmp";
    // mkdtemp makes the folder with mode 0700 under a name nobody else can have taken.
    std::string templ = (temp / fmt::format("vorrel-games-{}-XXXXXX", getuid())).string();
    // mkdtemp overwrites the XXXXXX inside templ, so templ holds the real path afterwards.
    if (::mkdtemp(templ.data()) == nullptr) {
        return error(fmt::format("cannot create a private folder in {}: {}", temp.string(),
                                 std::strerror(errno)));
    }
    return fs::path(templ);
}

}  // namespace

Result<fs::path> private_temp_dir() {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) return error(fmt::format("no temporary folder: {}", ec.message()));
    const uid_t uid = getuid();
    fs::path dir = base / fmt::format("vorrel-games-{}", uid);
    // EEXIST is accepted because the folder may be left from an earlier call; the checks below
    // then decide whether it can be used.
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        return error(fmt::format("cannot create {}: {}", dir.string(), std::strerror(errno)));
    }
    struct stat st {};
    // lstat describes a symbolic link itself instead of its target, so a link fails the folder
    // test below.
    if (lstat(dir.c_str(), &st) != 0) {
        return error(fmt::format("cannot inspect {}: {}", dir.string(), std::strerror(errno)));
    }
    if (!S_ISDIR(st.st_mode)) return error(fmt::format("{} is not a folder", dir.string()));
    if (st.st_uid != uid) return error(fmt::format("{} belongs to another user", dir.string()));
    // This comes after the type and owner checks because chmod follows links. For example, 0755 &
    // 077 is 055, so the mode is reset to 0700.
    if ((st.st_mode & 077) != 0 && chmod(dir.c_str(), 0700) != 0) {
        return error(fmt::format("cannot make {} private", dir.string()));
    }
    return dir;
}

#endif

}  // namespace vg
