// The screens' benchmarks run the program headless, in a data folder of their own.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/app/log.hpp"

namespace bench_common {

// Makes a fresh folder from `pattern` (ending in XXXXXX) and points HOME, APPDATA and
// LOCALAPPDATA at it, the assets at the source tree and SDL at its offscreen driver (unless
// the caller chose one), with warnings only in the log. Nothing when the folder can't be made.
inline std::optional<std::filesystem::path> headless_program_folder(std::string pattern) {
    if (!mkdtemp(pattern.data())) return std::nullopt;
    setenv("HOME", pattern.c_str(), 1);
    setenv("APPDATA", pattern.c_str(), 1);
    setenv("LOCALAPPDATA", pattern.c_str(), 1);
    setenv("ENGINE_ASSET_ROOT", VG_SOURCE_DIR, 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
    engine::set_log_level(engine::LogLevel::Warn);
    return std::filesystem::path(pattern);
}

}  // namespace bench_common
