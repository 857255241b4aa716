// The Sudoku screen's node tree: the HUD row, the grid, the tools and the number pad,
// sized from one cell size and built whole on entering and on every resize. The
// drawing systems find the nodes that change again through the markers below.
#pragma once

#include <cstdint>
#include <string>

#include "engine/app.hpp"
#include "engine/assets/asset_server.hpp"
#include "engine/platform/window.hpp"
#include "engine/render/color.hpp"
#include "engine/ui/node.hpp"
#include "vorrel_games/shell/app_state.hpp"

namespace vorrel_games::games::sudoku {

struct Root {};
struct Body {};
struct CellBg {
    uint64_t cell = 0;
};
struct CellValue {
    uint64_t cell = 0;
};
struct CellNote {
    uint64_t cell = 0;
    uint8_t digit = 0;
};
// 0 Undo, 1 Erase, 2 Notes, 3 Hint.
struct Tool {
    uint8_t tool = 0;
};
struct ToolPart {
    uint8_t tool = 0;
};
struct PadKey {
    uint8_t digit = 0;
};
struct PadDigit {
    uint8_t digit = 0;
};
struct PadLeft {
    uint8_t digit = 0;
};
// 0 difficulty name, 1 mistakes, 2 clock, 3 notes state.
struct Txt {
    uint8_t kind = 0;
};
// The "New game" button, hidden while a panel covers it.
struct NewGameButton {};
// The chooser or solved panel, with the mode it was built for.
struct PanelNode {
    uint8_t mode = 0;
};

inline constexpr const char* ICON_FONT_PATH = "blockdrop/Phosphor-Bold.ttf";

// The shared palette of the screen (sRGB).
inline constexpr engine::Color CREAM = engine::Color::srgb_u8(243, 241, 234);
inline constexpr engine::Color MUTED = engine::Color::srgb_u8(165, 171, 201);
inline constexpr engine::Color BUTTON_FILL = engine::Color::srgb_u8(28, 33, 64);
inline constexpr engine::Color BUTTON_BORDER = engine::Color::srgb_u8(51, 59, 99);
inline constexpr engine::Color GRID_FRAME = engine::Color::srgb_u8(86, 96, 154);
inline constexpr engine::Color BOX = engine::Color::srgb_u8(42, 48, 82);
inline constexpr engine::Color CELL = engine::Color::srgb_u8(26, 31, 54);
inline constexpr engine::Color GOLD = engine::Color::srgb_u8(245, 197, 66);
inline constexpr engine::Color PLAYER_BLUE = engine::Color::srgb_u8(124, 200, 255);
inline constexpr engine::Color RED = engine::Color::srgb_u8(255, 107, 107);

// The cell size in logical px for a window of W x H logical px: 20 to 64.
[[nodiscard]] float sudoku_cell_size(float width, float height);
// round(0.62 c) and round(0.28 c).
[[nodiscard]] float digit_size(float cell);
[[nodiscard]] float note_size(float cell);

// One private-use code point as UTF-8.
[[nodiscard]] std::string icon_text(char32_t code_point);

// A text node that ignores the pointer.
[[nodiscard]] inline auto text_parts(std::string text, engine::Handle<engine::Font> font,
                                     float size, engine::Color colour) {
    return std::tuple{engine::Node{}, engine::Text{std::move(text)}, engine::TextFont{font, size},
                      engine::TextColor{colour}, engine::Pickable::IGNORE};
}

// The whole tree, queued under a new game frame.
void spawn_sudoku_screen(engine::Commands& commands, const Fonts& fonts,
                         engine::Handle<engine::Font> icons, float cell);

// On entering, third: builds the screen for the window (exactly one).
vg::Status sudoku_spawn_screen(
    engine::Res<Fonts> fonts, engine::Res<engine::AssetServer> assets,
    engine::Single<const engine::Window, engine::With<engine::PrimaryWindow>> window,
    engine::Commands commands);
// Every frame, first: a resize rebuilds the whole screen for the last size reported.
void sudoku_rebuild_screen(engine::MessageReader<engine::WindowResized> resized,
                           engine::Res<Fonts> fonts, engine::Res<engine::AssetServer> assets,
                           engine::Query<engine::Entity, engine::With<Root>> roots,
                           engine::Commands commands);

}  // namespace vorrel_games::games::sudoku
