// The Marble Glide screen's interface colours (sRGB) and its icon font.
#pragma once

#include "engine/render/color.hpp"

namespace vorrel_games::games::marbleglide {

// Path handed to the asset server once, when the plugin is built. The strings in the icon
// namespace below draw properly only with this font, because their code points lie in Unicode's
// private use area, where a text font has no agreed glyph.
inline constexpr const char* ICON_FONT_PATH = "blockdrop/Phosphor-Bold.ttf";

inline constexpr engine::Color NIGHT = engine::Color::srgb_u8(18, 21, 39);
inline constexpr engine::Color SLATE = engine::Color::srgb_u8(51, 59, 99);
inline constexpr engine::Color NAVY = engine::Color::srgb_u8(34, 40, 70);
inline constexpr engine::Color BUTTON_FILL_DARK = engine::Color::srgb_u8(28, 33, 64);
inline constexpr engine::Color CREAM = engine::Color::srgb_u8(243, 241, 234);
inline constexpr engine::Color MUTED = engine::Color::srgb_u8(165, 171, 201);
inline constexpr engine::Color GOLD = engine::Color::srgb_u8(245, 197, 66);
inline constexpr engine::Color GREEN = engine::Color::srgb_u8(63, 191, 106);
inline constexpr engine::Color CORAL = engine::Color::srgb_u8(255, 154, 138);
// Alpha 0, so an unfilled upgrade pip shows only its border and the card's own fill behind it.
inline constexpr engine::Color CLEAR = engine::Color::srgba(0, 0, 0, 0);
// GOLD at 18 percent opacity, written as fractions: 245/255 is about 0.96, 197/255 about 0.77 and
// 66/255 about 0.26. A change to GOLD has to be repeated here by hand.
inline constexpr engine::Color PILL_FILL = engine::Color::srgba(0.96f, 0.77f, 0.26f, 0.18f);
inline constexpr engine::Color TRACK_FILL = engine::Color::srgba(1, 1, 1, 0.12f);
inline constexpr engine::Color PRIMARY_TEXT = engine::Color::srgb_u8(11, 36, 20);
inline constexpr engine::Color QUIET_EDGE = engine::Color::srgba(1, 1, 1, 0.16f);

// Icons of the icon font, as UTF-8.
namespace icon {
// Each icon is one code point in three UTF-8 bytes. U+E60E splits into the bits 1110, 011000 and
// 001110, which gives EE, 98 and 8E. The code point in the trailing comment and the bytes must be
// changed together.
inline constexpr const char* COIN = "\xEE\x98\x8E";          // U+E60E
inline constexpr const char* TROPHY = "\xEE\x99\xBE";        // U+E67E
inline constexpr const char* PAUSE = "\xEE\x8E\x9E";         // U+E39E
inline constexpr const char* MOON = "\xEE\x8C\xB0";          // U+E330
inline constexpr const char* SKY = "\xEE\x91\xAA";           // U+E46A
inline constexpr const char* PLAY = "\xEE\x8F\x90";          // U+E3D0
inline constexpr const char* REPLAY = "\xEE\x80\xB8";        // U+E038
inline constexpr const char* BACK = "\xEE\x84\xB8";          // U+E138
inline constexpr const char* CHECK = "\xEE\x86\x82";         // U+E182
inline constexpr const char* LOCK = "\xEE\x8C\x88";          // U+E308
inline constexpr const char* HOLD = "\xEE\xB2\x90";          // U+EC90
inline constexpr const char* LET_GO = "\xEE\x8E\x98";        // U+E398
inline constexpr const char* DIVE = "\xEE\x94\x98";          // U+E518
inline constexpr const char* PUSH = "\xEE\x94\xA4";          // U+E524
inline constexpr const char* COIN_VALUE = "\xEE\x9E\x8E";    // U+E78E
inline constexpr const char* TOP_SPEED = "\xEE\x98\xA8";     // U+E628
inline constexpr const char* STYLES = "\xEE\x9B\x88";        // U+E6C8
}  // namespace icon

}  // namespace vorrel_games::games::marbleglide
