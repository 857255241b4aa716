// Painting the grid and the HUD texts from the play state; every write happens only
// when the value differs, so a still screen marks nothing changed.
#pragma once

#include <array>
#include <string>

#include "engine/app.hpp"
#include "engine/render/color.hpp"
#include "engine/ui/node.hpp"
#include "vorrel_games/games/sudoku/play.hpp"
#include "vorrel_games/games/sudoku/screen.hpp"

namespace vorrel_games::games::sudoku {

inline constexpr engine::Color PEER = engine::Color::srgb_u8(36, 43, 75);
inline constexpr engine::Color SAME_DIGIT = engine::Color::srgb_u8(47, 63, 120);
inline constexpr engine::Color SELECTED = engine::Color::srgb_u8(106, 90, 52);
inline constexpr engine::Color ERROR_BG = engine::Color::srgb_u8(74, 31, 46);

struct CellLook {
    engine::Color background = CELL;
    engine::Color digit_colour = CREAM;
    uint8_t digit = 0;
    bool operator==(const CellLook&) const = default;
};

[[nodiscard]] std::array<CellLook, 81> cell_looks(const Play& play);

// The note text of digit d in a cell ("" when not shown) and its colour.
struct NoteLook {
    std::string text;
    engine::Color colour = MUTED;
};
[[nodiscard]] NoteLook note_look(const Play& play, uint64_t cell, uint8_t digit);

// "No mistakes", "1 mistake", "3 mistakes".
[[nodiscard]] std::string count_phrase(uint64_t n, std::string_view word);

struct HudText {
    std::string text;
    engine::Color colour = CREAM;
    bool operator==(const HudText&) const = default;
};
[[nodiscard]] HudText hud_text(uint8_t kind, const Play& play, double now);

void sudoku_draw_grid(engine::Res<Play> play,
                      engine::Query<const CellBg, engine::BackgroundColor> cells,
                      engine::Query<const CellValue, engine::Text, engine::TextColor> values,
                      engine::Query<const CellNote, engine::Text, engine::TextColor> notes);

// The HUD texts, and the "New game" button hidden while a panel covers it.
void sudoku_draw_hud(engine::Res<Play> play, engine::Res<engine::RealTime> time,
                     engine::Query<const Txt, engine::Text, engine::TextColor> texts,
                     engine::Query<engine::Visibility, engine::With<NewGameButton>> new_game);

}  // namespace vorrel_games::games::sudoku
