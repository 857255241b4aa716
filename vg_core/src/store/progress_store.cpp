/*
 * Creates the folders above a file path; nullopt means success, and a string is the failure
 * message.
 */
#include "vg_core/store/progress_store.hpp"

#include <fmt/format.h>

#include <system_error>

namespace vg_core {

std::optional<std::string> make_parent_folders(const std::filesystem::path& path) {
    // A bare file name has no folder to create.
    if (!path.has_parent_path()) {
        return std::nullopt;
    }
    const std::filesystem::path folder = path.parent_path();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        return fmt::format("{}: {}", folder.string(), ec.message());
    }
    return std::nullopt;
}

}  // namespace vg_core
