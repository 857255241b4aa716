// The who's-playing row's sentences and icons, from a family status snapshot (pure).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "vg_family/sync/state.hpp"

namespace vorrel_games::family {

// Icon code points of the family screens' icon font.
inline constexpr char32_t ICON_PERSON = 0xE4C4;
inline constexpr char32_t ICON_SWITCH = 0xE756;
inline constexpr char32_t ICON_SIGN_IN = 0xE428;
inline constexpr char32_t ICON_CHECK = 0xE182;
inline constexpr char32_t ICON_QUESTION = 0xE1E0;
inline constexpr char32_t ICON_NOT_MINE = 0xE4F6;
inline constexpr char32_t ICON_WAITING = 0xE1AE;
inline constexpr char32_t ICON_OFFLINE = 0xE1B6;

inline constexpr std::string_view NOBODY_YET =
    "Nobody yet. You can still play: your scores are kept on this device and go to the "
    "family board once someone signs in.";

// The one code point as UTF-8.
[[nodiscard]] std::string glyph(char32_t code_point);

// The question about the scores played while nobody was signed in.
struct UnclaimedCard {
    std::string question;
    std::string yes_label;
    std::string no_label;
    std::string explanation;
};
// Needs a signed-in person and at least one unclaimed game.
[[nodiscard]] UnclaimedCard unclaimed_card(const vg_family::sync::FamilyStatus& status);

struct WaitingLine {
    char32_t icon = ICON_WAITING;
    std::string text;
};
// `host` is the family server's host name.
[[nodiscard]] std::optional<WaitingLine> waiting_line(const vg_family::sync::FamilyStatus& status,
                                                      std::string_view host);

}  // namespace vorrel_games::family
