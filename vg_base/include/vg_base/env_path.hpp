// A folder named by an environment variable, read the way the system stores it: wide
// on Windows, where the narrow copy goes through the ANSI code page and loses every
// character outside it (a user "Анна 家" would get a folder of question marks).
#pragma once

#include <filesystem>
#include <optional>

namespace vg {

// The variable's value as a path; none when it is not set. A variable set but empty
// counts as set (an empty path).
[[nodiscard]] std::optional<std::filesystem::path> env_path(const char* name);

}  // namespace vg
