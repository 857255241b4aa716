// A games-in-progress file: the frame with each player's raw value, read (nesting up
// to 128 levels) and written whole.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

#include "vg_base/result.hpp"
#include "vg_core/json/value.hpp"
#include "vg_core/store/progress_store.hpp"

namespace vg_core {

struct GameFileLoaded {
    std::string raw;       // the bytes as read, for a ".bad" copy
    json::Object players;  // key text to raw value
    bool bad = false;      // not a readable games-in-progress file; no players then
};
using GameFileLoad = std::variant<GameFileLoaded, LoadNewer, LoadFailed>;

// A missing or zero-byte file is Loaded with nothing in it.
[[nodiscard]] GameFileLoad load_game_file(const std::filesystem::path& path);
[[nodiscard]] vg::Status save_game_file(const std::filesystem::path& path,
                                        const json::Object& players);
[[nodiscard]] vg::Result<json::Object> game_file_from_json(std::string_view bytes);
[[nodiscard]] vg::Result<std::string> game_file_to_json(const json::Object& players);

}  // namespace vg_core
