// The four Sudoku difficulty levels and their display names.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vg_core::sudoku {

enum class Difficulty : uint8_t { Easy = 0, Medium = 1, Hard = 2, Expert = 3 };

inline constexpr std::array<Difficulty, 4> DIFFICULTIES = {Difficulty::Easy, Difficulty::Medium,
                                                           Difficulty::Hard, Difficulty::Expert};

// Indexed by the level.
inline constexpr std::array<std::string_view, 4> DIFFICULTY_NAMES = {"Easy", "Medium", "Hard",
                                                                     "Expert"};

[[nodiscard]] constexpr size_t difficulty_index(Difficulty d) {
    return static_cast<size_t>(d);
}

[[nodiscard]] constexpr std::string_view difficulty_name(Difficulty d) {
    return DIFFICULTY_NAMES[difficulty_index(d)];
}

// The display name in ASCII lower case, as saved records and the bests file write it.
[[nodiscard]] std::string difficulty_key(Difficulty d);

// The level whose display name equals `text` ignoring ASCII case; none for anything else.
[[nodiscard]] std::optional<Difficulty> parse_difficulty(std::string_view text);

}  // namespace vg_core::sudoku
