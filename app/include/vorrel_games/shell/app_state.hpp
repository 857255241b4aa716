// The application-wide state every screen reads: which game was chosen, which games
// have a screen, which need steady frames, and the frames still to draw after a change.
#pragma once

#include <cstdint>
#include <unordered_set>

#include "engine/assets/handle.hpp"
#include "engine/assets/kinds.hpp"
#include "vorrel_games/shell/names.hpp"

namespace vorrel_games {

// The game chosen last in the picker, as its game-table index; kept when leaving a game.
struct CurrentGame {
    uint8_t index = 0;
};

// A set of game indexes; only membership is ever asked.
struct GameSet {
    std::unordered_set<uint8_t> games;
    [[nodiscard]] bool contains(uint8_t game) const { return games.contains(game); }
};

// The games that have a game screen in this program (filled by the game plugins).
struct Playable : GameSet {};
// The games whose screen needs a frame every 1/60 s while shown.
struct SteadyFrames : GameSet {};

// Frames still to be drawn after a screen change.
struct SettleFrames {
    uint32_t count = 0;
};

// The UI fonts of every screen: the regular font, then the bold one.
struct Fonts {
    engine::Handle<engine::Font> regular;
    engine::Handle<engine::Font> bold;
};

inline constexpr const char* REGULAR_FONT_PATH = "fonts/Outfit-Regular.ttf";
inline constexpr const char* BOLD_FONT_PATH = "fonts/Outfit-Bold.ttf";

inline constexpr uint32_t SETTLE_FRAMES_AFTER_CHANGE = 30;

// The colour behind every screen, sRGB 18, 21, 39.
inline constexpr float CLEAR_COLOUR[4] = {18.0f / 255.0f, 21.0f / 255.0f, 39.0f / 255.0f, 1.0f};

}  // namespace vorrel_games
