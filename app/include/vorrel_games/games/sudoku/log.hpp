// The log target of the Sudoku screen's own lines.
#pragma once

#include <string_view>

namespace vorrel_games::games::sudoku {

inline constexpr std::string_view LOG_TARGET = "vorrel_games::games::sudoku";

}  // namespace vorrel_games::games::sudoku
