/*
 * Looks up an environment variable and copies its value into a path, so the result does not depend
 * on later changes to the environment.
 */
#include "vg_base/env_path.hpp"

#include <cstdlib>
#include <string>

namespace vg {

std::optional<std::filesystem::path> env_path(const char* name) {
#if defined(_WIN32)
    // Widens char by char, which suits ASCII names.
    const std::wstring wide_name(name, name + std::char_traits<char>::length(name));
    if (const wchar_t* value = _wgetenv(wide_name.c_str())) {
        return std::filesystem::path(std::wstring(value));
    }
#else
    if (const char* value = std::getenv(name)) {
        return std::filesystem::path(std::string(value));
    }
#endif
    return std::nullopt;
}

}  // namespace vg
