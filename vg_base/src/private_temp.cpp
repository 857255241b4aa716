#include "vg_base/private_temp.hpp"

#include <fmt/format.h>

#include <cerrno>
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

#if defined(_WIN32)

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

Result<fs::path> private_temp_dir() {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) return error(fmt::format("no temporary folder: {}", ec.message()));
    const uid_t uid = getuid();
    fs::path dir = base / fmt::format("vorrel-games-{}", uid);
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        return error(fmt::format("cannot create {}: {}", dir.string(), std::strerror(errno)));
    }
    struct stat st {};
    if (lstat(dir.c_str(), &st) != 0) {
        return error(fmt::format("cannot inspect {}: {}", dir.string(), std::strerror(errno)));
    }
    if (!S_ISDIR(st.st_mode)) return error(fmt::format("{} is not a folder", dir.string()));
    if (st.st_uid != uid) return error(fmt::format("{} belongs to another user", dir.string()));
    if ((st.st_mode & 077) != 0 && chmod(dir.c_str(), 0700) != 0) {
        return error(fmt::format("cannot make {} private", dir.string()));
    }
    return dir;
}

#endif

}  // namespace vg
