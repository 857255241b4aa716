#include "vg_core/store/game_file.hpp"

#include "vg_core/json/read.hpp"
#include "vg_core/store/files.hpp"
#include "vg_core/store/frame.hpp"

namespace vg_core {

GameFileLoad load_game_file(const std::filesystem::path& path) {
    vg::Result<std::optional<std::string>> read = read_whole_file(path);
    if (!read) {
        return LoadFailed{read.error()};
    }
    if (!read->has_value() || (*read)->empty()) {
        return GameFileLoaded{};
    }
    std::string bytes = std::move(**read);
    // One parse serves the version test and the frame: both read by the same rules.
    vg::Result<json::Value> parsed = json::parse(bytes, {.max_depth = json::GAMES_MAX_DEPTH});
    if (parsed) {
        if (const StoredVersion v = stored_version_of(*parsed, FILE_VERSION); v.newer) {
            return LoadNewer{v.version};
        }
    }
    GameFileLoaded out;
    vg::Result<Frame> frame = parsed ? frame_from_value(std::move(*parsed)) : vg::error("");
    if (frame) {
        out.players = std::move(frame->players);
    } else {
        out.bad = true;
    }
    out.raw = std::move(bytes);
    return out;
}

vg::Result<json::Object> game_file_from_json(std::string_view bytes) {
    vg::Result<Frame> frame = read_frame(bytes, json::GAMES_MAX_DEPTH);
    if (!frame) {
        return vg::error(frame.error());
    }
    return std::move(frame->players);
}

vg::Result<std::string> game_file_to_json(const json::Object& players) {
    return write_frame(players);
}

vg::Status save_game_file(const std::filesystem::path& path, const json::Object& players) {
    vg::Result<std::string> text = game_file_to_json(players);
    if (!text) {
        return vg::error(text.error());
    }
    return write_atomic(path, *text);
}

}  // namespace vg_core
