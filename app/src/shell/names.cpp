/*
 * Gives screens and games their names for the log and builds the line written on a screen change.
 */
#include "vorrel_games/shell/names.hpp"

#include <fmt/format.h>

#include <array>

namespace vorrel_games {

std::string_view screen_name(Screen s) {
    switch (s) {
        case Screen::Picker:
            return "Picker";
        case Screen::Game:
            return "Game";
        case Screen::SignIn:
            return "SignIn";
    }
    return "Picker";
}

std::string_view game_display_name(uint8_t game) {
    static constexpr std::array<std::string_view, 6> NAMES = {
        "Blockdrop", "PuzzleStack", "Zavevorid", "Sudoku", "DevuDivovar", "MarbleGlide"};
    // An index past the end takes the last name instead of reading outside the array.
    return game < NAMES.size() ? NAMES[game] : NAMES.back();
}

// Going from the picker to game 3 gives "screen: Some(Picker) -> Some(Game) (game Sudoku)"; a
// missing side is written as None.
std::string screen_change_line(std::optional<Screen> from, std::optional<Screen> to, uint8_t game) {
    auto opt = [](std::optional<Screen> s) {
        return s ? fmt::format("Some({})", screen_name(*s)) : std::string("None");
    };
    return fmt::format("screen: {} -> {} (game {})", opt(from), opt(to), game_display_name(game));
}

}  // namespace vorrel_games
