// Display names of the screens and games, as log lines write them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorrel_games {

enum class Screen : uint8_t { Picker = 0, Game = 1, SignIn = 2 };

[[nodiscard]] std::string_view screen_name(Screen s);
// The game's name in log lines ("DevuDivovar" for Wordwheel): index 0..5.
[[nodiscard]] std::string_view game_display_name(uint8_t game);
// "screen: Some(Picker) -> Some(Game) (game Sudoku)"; an absent screen reads "None".
[[nodiscard]] std::string screen_change_line(std::optional<Screen> from, std::optional<Screen> to,
                                             uint8_t game);

}  // namespace vorrel_games
