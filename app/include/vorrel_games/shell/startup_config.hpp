// What start-up reads from its surroundings: the window size setting and the asset
// folder beside the program.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vorrel_games::shell {

struct WindowSize {
    uint32_t width = 430;
    uint32_t height = 880;
    bool operator==(const WindowSize&) const = default;
};

inline constexpr WindowSize DEFAULT_WINDOW_SIZE{430, 880};
// Larger sizes are clamped before the window is made.
inline constexpr uint32_t MAX_WINDOW_SIDE = 16384;

// Parses VG_WINDOW's value ("1280x800", " 500 x 900 ", "+500x+900"). Anything
// malformed gives the default for both sides. No range check: 0 passes.
[[nodiscard]] WindowSize parse_window_size(std::optional<std::string_view> value);
// The size handed to the window: each side at most MAX_WINDOW_SIDE.
[[nodiscard]] WindowSize clamp_window_size(WindowSize size);
// Reads VG_WINDOW from the environment (unset or not UTF-8: the default).
[[nodiscard]] WindowSize window_size_from_env();

// The asset folder setting, relative to the program's folder: "../Resources/assets"
// when the program sits in a Contents/MacOS folder that has one, else "assets". With
// the engine's asset-root variable set, always "assets".
[[nodiscard]] std::string asset_folder_for(bool asset_root_set,
                                           const std::optional<std::filesystem::path>& exe_path);
[[nodiscard]] std::string asset_folder_from_env();

}  // namespace vorrel_games::shell
