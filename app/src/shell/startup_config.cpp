/*
 * Works out the window size and the asset folder from the environment and the program's own
 * location. Each choice has one function that takes its inputs as arguments and a wrapper that
 * reads them from the process. Bad input is not reported: a size that cannot be read becomes
 * DEFAULT_WINDOW_SIZE, and the folder falls back to "assets". Limiting the size is a separate step
 * that the parsing does not do itself.
 */
#include "vorrel_games/shell/startup_config.hpp"

#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <vector>

#include "vg_base/process.hpp"
#include "vg_base/utf8.hpp"

namespace fs = std::filesystem;

namespace vorrel_games::shell {
namespace {

// Trims Unicode white space at both ends; nullopt when the text is not UTF-8.
std::optional<std::u32string> trimmed(std::string_view part) {
    auto cps = vg::decode_utf8(part);
    if (!cps) return std::nullopt;
    auto begin = cps->begin();
    auto end = cps->end();
    while (begin != end && vg::is_unicode_space(*begin)) ++begin;
    while (end != begin && vg::is_unicode_space(*(end - 1))) --end;
    return std::u32string(begin, end);
}

// Takes decimal digits with at most one leading plus: " +800 " gives 800, while "", "+" and "-1"
// give nullopt.
std::optional<uint32_t> parse_u32(std::string_view part) {
    auto text = trimmed(part);
    if (!text) return std::nullopt;
    size_t i = 0;
    if (i < text->size() && (*text)[i] == U'+') ++i;
    if (i == text->size()) return std::nullopt;
    uint64_t value = 0;
    for (; i < text->size(); ++i) {
        const char32_t c = (*text)[i];
        if (c < U'0' || c > U'9') return std::nullopt;
        value = value * 10 + (c - U'0');
        // Checked after each digit, so value * 10 + 9 always starts from at most UINT32_MAX and
        // cannot overflow 64 bits, however long the text is.
        if (value > UINT32_MAX) return std::nullopt;
    }
    return static_cast<uint32_t>(value);
}

}  // namespace

// Splits at the first x: "1280x720" gives 1280 by 720, while "1x2x3" leaves "2x3" as the height,
// which does not parse, so the default is used. A zero side is accepted.
WindowSize parse_window_size(std::optional<std::string_view> value) {
    if (!value || !vg::is_valid_utf8(*value)) return DEFAULT_WINDOW_SIZE;
    const size_t x = value->find('x');
    if (x == std::string_view::npos) return DEFAULT_WINDOW_SIZE;
    const auto width = parse_u32(value->substr(0, x));
    const auto height = parse_u32(value->substr(x + 1));
    if (!width || !height) return DEFAULT_WINDOW_SIZE;
    return WindowSize{*width, *height};
}

WindowSize clamp_window_size(WindowSize size) {
    return WindowSize{std::min(size.width, MAX_WINDOW_SIDE),
                      std::min(size.height, MAX_WINDOW_SIDE)};
}

WindowSize window_size_from_env() {
    const char* value = std::getenv("VG_WINDOW");
    return parse_window_size(value ? std::optional<std::string_view>(value) : std::nullopt);
}

std::string asset_folder_for(bool asset_root_set, const std::optional<fs::path>& exe_path) {
    if (asset_root_set || !exe_path) return "assets";
    const fs::path folder = exe_path->parent_path();
    if (folder.empty()) return "assets";
    std::vector<fs::path> parts(folder.begin(), folder.end());
    // A trailing separator leaves an empty last component; ignore it.
    if (!parts.empty() && parts.back().empty()) parts.pop_back();
    const size_t n = parts.size();
    // A program at Game.app/Contents/MacOS/game has a folder ending in these two names.
    if (n >= 2 && parts[n - 2] == "Contents" && parts[n - 1] == "MacOS") {
        std::error_code ec;
        // With the error code, a check that fails counts as no folder instead of throwing.
        if (fs::is_directory(folder / "../Resources/assets", ec)) return "../Resources/assets";
    }
    return "assets";
}

std::string asset_folder_from_env() {
    // Only its presence counts, so an empty value is also a set root.
    const bool root_set = std::getenv("ENGINE_ASSET_ROOT") != nullptr;
    return asset_folder_for(root_set, vg::executable_path());
}

}  // namespace vorrel_games::shell
