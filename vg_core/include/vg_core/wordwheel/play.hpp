// Playing one Wordwheel level: judging spelled words, filling the crossword, letter
// hints, and the record of a level in progress.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "vg_core/wordwheel/levels.hpp"
#include "vg_core/wordwheel/saved.hpp"

namespace vg_core::wordwheel {

struct WordwheelPlay {
    WordwheelLevel level;
    std::vector<GridCell> grid;  // the checked level grid, row-major
    size_t width = 0;
    size_t height = 0;
    std::vector<uint8_t> revealed;         // per cell: a found word filled it
    std::vector<uint8_t> hinted;           // per cell: a hint filled it
    std::vector<uint8_t> found;            // per grid word
    std::vector<std::string> bonus_found;  // in the order found, each once

    friend bool operator==(const WordwheelPlay&, const WordwheelPlay&) = default;
};

namespace outcome {
struct TooShort {
    friend bool operator==(const TooShort&, const TooShort&) = default;
};
struct NotAWord {
    friend bool operator==(const NotAWord&, const NotAWord&) = default;
};
// The guessed word first, then the words its letters completed; cells in fill order.
struct Found {
    std::vector<size_t> words;
    std::vector<Cell> cells;
    friend bool operator==(const Found&, const Found&) = default;
};
struct AlreadyFound {
    size_t word = 0;
    friend bool operator==(const AlreadyFound&, const AlreadyFound&) = default;
};
struct Bonus {
    friend bool operator==(const Bonus&, const Bonus&) = default;
};
struct BonusAgain {
    friend bool operator==(const BonusAgain&, const BonusAgain&) = default;
};
}  // namespace outcome

using GuessOutcome = std::variant<outcome::TooShort, outcome::NotAWord, outcome::Found,
                                  outcome::AlreadyFound, outcome::Bonus, outcome::BonusAgain>;

// The log form: "TooShort", "Found { words: [0, 2], cells: [(1, 3), (2, 3)] }",
// "AlreadyFound(2)".
[[nodiscard]] std::string format_outcome(const GuessOutcome& outcome);

struct LetterHint {
    std::vector<size_t> words;  // words the hinted letter completed
    std::vector<Cell> cells;    // cells revealed with them
    Cell cell;                  // the hinted cell

    friend bool operator==(const LetterHint&, const LetterHint&) = default;
};

// A fresh play; stops the program when the level fails the grid check.
[[nodiscard]] WordwheelPlay start_level(const WordwheelLevel& level);

// Judges a spelled word (upper case counts as lower case) and marks what it finds.
GuessOutcome check_guess(WordwheelPlay& play, std::string_view word);

// Fills one letter of the shortest unfound word; none when nothing is left to hint.
std::optional<LetterHint> unfound_words(WordwheelPlay& play);
// The same hint under the name the screen uses.
inline std::optional<LetterHint> reveal_hint_letter(WordwheelPlay& play) {
    return unfound_words(play);
}

// True when every grid word is found.
[[nodiscard]] bool level_complete(const WordwheelPlay& play);

// Rebuilds a level in progress with its wheel order; none when the record does not fit.
[[nodiscard]] std::optional<std::pair<WordwheelPlay, std::string>> resume_level(
    const WordwheelLevel& level, const Saved& saved);
[[nodiscard]] Saved wordwheel_saved_record(const WordwheelPlay& play, size_t level_index,
                                           std::string_view wheel);

}  // namespace vg_core::wordwheel
