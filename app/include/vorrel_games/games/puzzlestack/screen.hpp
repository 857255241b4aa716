// The Puzzle Stack screen's nodes: the size rule, the markers through which the drawing
// finds its nodes again, and the builder run on entering and after every resize.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/app.hpp"
#include "engine/assets/asset_server.hpp"
#include "engine/platform/window.hpp"
#include "engine/render/color.hpp"
#include "vorrel_games/games/puzzlestack/play.hpp"
#include "vorrel_games/shell/app_state.hpp"

namespace vorrel_games::games::puzzlestack {

// Logical px: a well cell, a side column's width and a preview block.
struct PuzzleStackSizes {
    float cell = 10.0f;
    float side = 66.0f;
    float preview = 6.0f;
    friend bool operator==(const PuzzleStackSizes&, const PuzzleStackSizes&) = default;
};
[[nodiscard]] PuzzleStackSizes puzzlestack_sizes(float width, float height);

struct Root {};
struct Well {};
struct PopBox {};
struct PausedPanel {};
struct OverPanel {};

// The overlay in one well slot (index = grid row * 10 + column) and what it last drew.
struct CellView {
    size_t index = 0;
    uint32_t drawn_level = 0;
    uint8_t mark = 0;  // 0 empty, 1 block, 2 ghost
    uint8_t colour = 0;
};

// One of the four blocks of a preview; no slot in the hold box, else next slot 0 to 2.
struct PreviewBlock {
    std::optional<uint8_t> slot;
    uint8_t block = 0;
};

enum class TxtKind : uint8_t {
    Level = 0,
    Rows = 1,
    Score = 2,
    BestScore = 3,
    Countdown = 4,
    PopTitle = 5,
    PopDetail = 6,
    OverSummary = 7,
    OverBest = 8,
    OverNotice = 9,
    PauseLabel = 10,
    PauseIcon = 11,
};
struct Txt {
    TxtKind kind = TxtKind::Level;
};

// A control the button drawing repaints, with its intent code.
struct Ctl {
    uint8_t code = 0;
};

inline constexpr const char* ICON_FONT_PATH = "puzzlestack/Phosphor-Bold-subset.ttf";
inline constexpr std::string_view ICON_PAUSE = "\uE39E";
inline constexpr std::string_view ICON_PLAY = "\uE3D0";
inline constexpr std::string_view KEY_HELP =
    "Keys: \u2190 \u2192 move \u00B7 \u2191 or X turn \u00B7 Z turn left \u00B7 \u2193 down "
    "\u00B7 Space drop \u00B7 C hold \u00B7 Esc pause \u00B7 Tab for buttons";

// The palette.
inline constexpr engine::Color LIGHT = engine::Color::srgb_u8(243, 241, 234);
inline constexpr engine::Color MUTED = engine::Color::srgb_u8(165, 171, 201);
inline constexpr engine::Color GOLD = engine::Color::srgb_u8(245, 197, 66);
inline constexpr engine::Color DEEP_NAVY = engine::Color::srgb_u8(13, 17, 38);
inline constexpr engine::Color WELL_NAVY = engine::Color::srgb_u8(25, 29, 49);
inline constexpr engine::Color BUTTON_FACE = engine::Color::srgb_u8(28, 33, 64);
inline constexpr engine::Color BUTTON_PRESSED = engine::Color::srgb_u8(47, 56, 112);
inline constexpr engine::Color BUTTON_EDGE_COLOUR = engine::Color::srgb_u8(51, 59, 99);
inline constexpr engine::Color BOX_FACE = engine::Color::srgb_u8(34, 40, 70);
inline constexpr engine::Color GREEN = engine::Color::srgb_u8(63, 191, 106);
inline constexpr engine::Color GREEN_PRESSED = engine::Color::srgb_u8(44, 157, 83);
inline constexpr engine::Color DARK_GREEN = engine::Color::srgb_u8(11, 36, 20);

// Queues the whole tree in its resting state; nothing in it reads the game.
void puzzlestack_spawn_screen_ui(engine::Commands& commands, const Fonts& fonts,
                                 const engine::AssetServer& assets, const PuzzleStackSizes& sizes);

// Systems.
vg::Status puzzlestack_spawn_screen(
    engine::Commands commands,
    engine::Query<const engine::Window, engine::With<engine::PrimaryWindow>> windows,
    engine::Res<Fonts> fonts, engine::Res<engine::AssetServer> assets);
void puzzlestack_rebuild_screen(engine::Commands commands,
                                engine::MessageReader<engine::WindowResized> resized,
                                engine::Query<engine::Entity, engine::With<Root>> roots,
                                engine::ResMut<Controls> controls, engine::Res<Fonts> fonts,
                                engine::Res<engine::AssetServer> assets);

}  // namespace vorrel_games::games::puzzlestack
