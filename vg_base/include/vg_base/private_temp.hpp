// The program's private folder inside the shared temporary folder.
//
// The temporary folder is shared between users on Linux, so every fallback into it goes
// through <temp>/vorrel-games-<uid>/, made with mode 0700, owned by the current user
// and never a symbolic link; another user's planted folder or link is refused.
#pragma once

#include <filesystem>

#include "vg_base/result.hpp"

namespace vg {

// Creates the folder when missing and checks it; an error when it cannot be made safe.
[[nodiscard]] Result<std::filesystem::path> private_temp_dir();

// For when private_temp_dir() is refused (its name taken by another user or by a
// link): a fresh private folder of this run, made at the first call. Every later call
// in the process gives the same folder (or the same error), so all of one run's files
// land together and a run leaves at most one such folder behind.
[[nodiscard]] Result<std::filesystem::path> run_private_temp_dir();

}  // namespace vg
