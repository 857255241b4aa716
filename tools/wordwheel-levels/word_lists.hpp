// The word lists the level tool works from: the system dictionaries, filtered for a
// family game, and the letter counts that decide what a wheel can spell.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "vg_base/result.hpp"

namespace wordwheel_levels {

inline constexpr std::string_view COMMON_WORDS_PATH = "/usr/share/dict/american-english";
inline constexpr std::string_view LARGE_WORDS_PATH = "/usr/share/dict/american-english-large";

// How many of each letter "a" to "z" a word holds.
struct LetterCounts {
    std::array<uint8_t, 26> n{};
    uint32_t mask = 0;
};

[[nodiscard]] LetterCounts letter_counts(std::string_view word);
// True when `word` can be spelled from `wheel`, each wheel letter used at most once.
[[nodiscard]] bool spellable(const LetterCounts& word, const LetterCounts& wheel);

struct Word {
    std::string text;
    LetterCounts letters;
    bool grid_fit = false;  // common enough for a grid word
};

struct WordLists {
    std::vector<Word> words;                 // every playable word, sorted; grid words flagged
    std::unordered_set<std::string> common;  // the common list, 3 to 7 letters, unfiltered
    std::unordered_set<std::string> large;   // the larger list, 3 to 7 letters, unfiltered
};

// Reads both lists and keeps the 3- to 7-letter lower-case words fit for the game.
[[nodiscard]] vg::Result<WordLists> load_word_lists(std::string_view common_path,
                                                    std::string_view large_path);

// Offensive, vulgar or slur words: never in a level.
[[nodiscard]] bool is_blocked(std::string_view word);
// Abbreviations, numerals and other entries that are not words a player would spell.
[[nodiscard]] bool is_not_a_word(std::string_view word);
// Real words kept out of the grid: rare, archaic, foreign or unpleasant.
[[nodiscard]] bool is_grid_avoided(std::string_view word);

}  // namespace wordwheel_levels
