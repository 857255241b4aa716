/*
 * Spells a difficulty as a lower-case key and finds one from text in either letter case, both
 * based on difficulty_name.
 */
#include "vg_core/sudoku/difficulty.hpp"

namespace vg_core::sudoku {

namespace {

// Handles ASCII letters only and ignores the locale, so a key does not depend on the machine's
// settings.
char ascii_lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::string difficulty_key(Difficulty d) {
    std::string key(difficulty_name(d));
    for (char& c : key) c = ascii_lower(c);
    return key;
}

std::optional<Difficulty> parse_difficulty(std::string_view text) {
    for (const Difficulty d : DIFFICULTIES) {
        const std::string_view name = difficulty_name(d);
        // Unequal lengths are ruled out first, which keeps text[i] within bounds.
        if (name.size() != text.size()) continue;
        bool same = true;
        for (size_t i = 0; i < name.size() && same; ++i) {
            same = ascii_lower(name[i]) == ascii_lower(text[i]);
        }
        if (same) return d;
    }
    return std::nullopt;
}

}  // namespace vg_core::sudoku
