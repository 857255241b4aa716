// Painting the number pad and the tools: finished digits, digits left, notes mode and
// whether there is anything to undo; written only where a value differs.
#pragma once

#include <array>
#include <string>

#include "engine/app.hpp"
#include "engine/render/color.hpp"
#include "engine/ui/node.hpp"
#include "vorrel_games/games/sudoku/play.hpp"
#include "vorrel_games/games/sudoku/screen.hpp"

namespace vorrel_games::games::sudoku {

inline constexpr engine::Color NOTES_FACE = engine::Color::srgb_u8(58, 52, 42);

struct PadLook {
    engine::Color key_fill = BUTTON_FILL;
    engine::Color key_border = BUTTON_BORDER;
    engine::Color digit_colour = CREAM;
    std::string left_text = "9 left";
    engine::Color left_colour = MUTED;
    bool operator==(const PadLook&) const = default;
};

struct ToolLook {
    engine::Color fill = BUTTON_FILL;
    engine::Color border = BUTTON_BORDER;
    engine::Color text_colour = CREAM;
    bool operator==(const ToolLook&) const = default;
};

// Digit d (1..9).
[[nodiscard]] PadLook pad_look(const Play& play, uint8_t digit);
// Tool t (0 Undo, 1 Erase, 2 Notes, 3 Hint).
[[nodiscard]] ToolLook tool_look(const Play& play, uint8_t tool);

void sudoku_draw_pad(engine::Res<Play> play,
                     engine::Query<const PadKey, engine::BackgroundColor, engine::BorderColor> keys,
                     engine::Query<const PadDigit, engine::TextColor> digits,
                     engine::Query<const PadLeft, engine::Text, engine::TextColor> lefts,
                     engine::Query<const Tool, engine::BackgroundColor, engine::BorderColor> tools,
                     engine::Query<const ToolPart, engine::TextColor> parts);

}  // namespace vorrel_games::games::sudoku
