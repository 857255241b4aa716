// A games-in-progress file: the frame with each player's raw value, read (nesting up
// to 128 levels) and written whole.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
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
// The same judgement of bytes already read (nullopt: no file).
[[nodiscard]] GameFileLoad game_file_from_bytes(std::optional<std::string> bytes);
[[nodiscard]] vg::Status save_game_file(const std::filesystem::path& path,
                                        const json::Object& players);
[[nodiscard]] vg::Result<json::Object> game_file_from_json(std::string_view bytes);
[[nodiscard]] vg::Result<std::string> game_file_to_json(const json::Object& players);

// What a games-in-progress file held when a store last read or wrote it: its bytes and
// each player's value as compact JSON. A store that finds exactly these bytes under the
// lock again works from the texts instead of parsing the whole file, and writes only the
// players it changed anew.
struct GameFileImage {
    std::string bytes;
    std::map<std::string, std::string> players;  // key text to compact value text
};

// The compact texts of parsed players; fails only on text that is not valid UTF-8.
[[nodiscard]] vg::Result<std::map<std::string, std::string>> game_file_player_texts(
    const json::Object& players);
// The file's text from player texts: byte for byte what game_file_to_json gives for the
// same values.
[[nodiscard]] std::string game_file_text(const std::map<std::string, std::string>& players);

}  // namespace vg_core
