/*
 * Loads and saves the file that holds the games of all players. Loading ends in one of three ways:
 * a read failure, a file from a newer version, or a loaded result that may be marked bad. Saving
 * turns the players into text first and then passes it to write_atomic. The text can also be put
 * together from separately written players.
 */
#include "vg_core/store/game_file.hpp"

#include "vg_base/utf8.hpp"
#include "vg_core/json/read.hpp"
#include "vg_core/json/write.hpp"
#include "vg_core/store/files.hpp"
#include "vg_core/store/frame.hpp"

namespace vg_core {

GameFileLoad load_game_file(const std::filesystem::path& path) {
    vg::Result<std::optional<std::string>> read = read_whole_file(path);
    if (!read) {
        return LoadFailed{read.error()};
    }
    return game_file_from_bytes(std::move(*read));
}

GameFileLoad game_file_from_bytes(std::optional<std::string> read) {
    // A missing file and an empty one both count as a fresh start, not as damage.
    if (!read || read->empty()) {
        return GameFileLoaded{};
    }
    std::string bytes = std::move(*read);
    // One parse serves the version test and the frame: both read by the same rules.
    vg::Result<json::Value> parsed = json::parse(bytes, {.max_depth = json::GAMES_MAX_DEPTH});
    if (parsed) {
        // This test comes before the frame is read, so a newer file is reported as newer even if
        // its players have a form this code would call bad.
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
    // The original bytes are kept for good and bad files alike, so a caller can still set a bad
    // one aside.
    out.raw = std::move(bytes);
    return out;
}

vg::Result<json::Object> game_file_from_json(std::string_view bytes) {
    // The version is read but not compared here, unlike in game_file_from_bytes.
    vg::Result<Frame> frame = read_frame(bytes, json::GAMES_MAX_DEPTH);
    if (!frame) {
        return vg::error(frame.error());
    }
    return std::move(frame->players);
}

vg::Result<std::string> game_file_to_json(const json::Object& players) {
    return write_frame(players);
}

vg::Result<std::map<std::string, std::string>> game_file_player_texts(const json::Object& players) {
    std::map<std::string, std::string> out;
    for (const auto& [key, value] : players) {
        vg::Result<std::string> text = json::write(value);
        // Keys are checked here because game_file_text returns a plain string and cannot report a
        // failure.
        if (!text || !vg::is_valid_utf8(key)) {
            return vg::error("cannot write JSON: text is not valid UTF-8");
        }
        out.emplace_hint(out.end(), key, std::move(*text));
    }
    return out;
}

std::string game_file_text(const std::map<std::string, std::string>& players) {
    std::size_t size = 32;
    for (const auto& [key, text] : players) {
        // The 4 covers two quotes, a colon and a comma: key ab with text {} takes 2 + 2 + 4 = 8
        // bytes. Escapes can make a key longer, and the string then simply grows.
        size += key.size() + text.size() + 4;
    }
    std::string out;
    out.reserve(size);
    out += "{\"version\":1,\"players\":{";
    bool first = true;
    for (const auto& [key, text] : players) {
        if (!first) {
            out += ',';
        }
        first = false;
        json::append_string(out, key);
        out += ':';
        // Inserted as it is, so each text must already be complete JSON, as game_file_player_texts
        // produces it.
        out += text;
    }
    out += "}}";
    return out;
}

vg::Status save_game_file(const std::filesystem::path& path, const json::Object& players) {
    vg::Result<std::string> text = game_file_to_json(players);
    if (!text) {
        return vg::error(text.error());
    }
    return write_atomic(path, *text);
}

}  // namespace vg_core
