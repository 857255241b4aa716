/*
 * Plays one word wheel level: it starts, resumes and saves a play, judges guesses and gives letter
 * hints. A play holds a found flag per word and revealed and hinted flags per grid cell, and a
 * cell shows its letter when either of its flags is set. Guesses, hints and resuming all go
 * through mark_words_found, which also finds words completed by their crossings. Call it after any
 * change to the hinted flags, or fully shown words stay unfound.
 */
#include "vg_core/wordwheel/play.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "vg_base/panic.hpp"

namespace vg_core::wordwheel {
namespace {

// Changes only A to Z and leaves other bytes as they are. Level and bonus words are compared as
// stored, so they need to be in lower case to match.
std::string lower_ascii(std::string_view word) {
    std::string out(word);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// The same row by row layout that check_level_grid uses for the cells. The position must lie
// inside the grid, as nothing is tested here.
size_t cell_index(const WordwheelPlay& play, Cell at) {
    return at.column + play.width * at.row;
}

// A word with no letters counts as covered, so the next pass of mark_words_found marks it found.
bool word_covered(const WordwheelPlay& play, const PlacedWord& w) {
    for (size_t k = 0; k < w.word.size(); ++k) {
        const size_t i = cell_index(play, letter_cell(w, k));
        if (!play.revealed[i] && !play.hinted[i]) return false;
    }
    return true;
}

// Marks the listed words found, filling their cells, then keeps marking every word
// whose cells have all come to show a letter, until none is left.
std::pair<std::vector<size_t>, std::vector<Cell>> mark_words_found(WordwheelPlay& play,
                                                                   std::vector<size_t> list) {
    std::vector<size_t> words;
    std::vector<Cell> cells;
    for (;;) {
        for (const size_t index : list) {
            // Lets the list hold repeats or words already found. Later rounds list only unfound
            // words, so each of them marks at least one and the loop must end.
            if (play.found[index]) continue;
            play.found[index] = 1;
            words.push_back(index);
            const PlacedWord& w = play.level.words[index];
            for (size_t k = 0; k < w.word.size(); ++k) {
                const Cell at = letter_cell(w, k);
                const size_t i = cell_index(play, at);
                // Looks at revealed alone, so a cell that was only hinted is still reported as
                // filled. A cell shared by two words is reported once.
                if (play.revealed[i]) continue;
                play.revealed[i] = 1;
                cells.push_back(at);
            }
        }
        list.clear();
        // Runs even when the caller's list was empty, which is how a hint or a resumed play picks
        // up words already covered. If guesses fill all the letters of a crossing word, that word
        // joins the next round.
        for (size_t index = 0; index < play.level.words.size(); ++index) {
            if (!play.found[index] && word_covered(play, play.level.words[index])) {
                list.push_back(index);
            }
        }
        if (list.empty()) return {std::move(words), std::move(cells)};
    }
}

// Writes column before row, so a cell in column 2 of row 0 appears as "(2, 0)" and no cells as
// "[]".
std::string format_cells(const std::vector<Cell>& cells) {
    std::string out = "[";
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) out += ", ";
        out += fmt::format("({}, {})", cells[i].column, cells[i].row);
    }
    return out + "]";
}

}  // namespace

std::string format_outcome(const GuessOutcome& outcome) {
    // Has one overload per outcome, so a new kind of outcome without its text here fails to
    // compile.
    struct Formatter {
        std::string operator()(const outcome::TooShort&) const { return "TooShort"; }
        std::string operator()(const outcome::NotAWord&) const { return "NotAWord"; }
        std::string operator()(const outcome::Found& f) const {
            return fmt::format("Found {{ words: [{}], cells: {} }}", fmt::join(f.words, ", "),
                               format_cells(f.cells));
        }
        std::string operator()(const outcome::AlreadyFound& a) const {
            return fmt::format("AlreadyFound({})", a.word);
        }
        std::string operator()(const outcome::Bonus&) const { return "Bonus"; }
        std::string operator()(const outcome::BonusAgain&) const { return "BonusAgain"; }
    };
    return std::visit(Formatter{}, outcome);
}

// Panics on a level that check_level_grid refuses, so check first. The play keeps its own copy of
// the level, and its flag lists are sized to match the grid and the word list.
WordwheelPlay start_level(const WordwheelLevel& level) {
    auto grid = check_level_grid(level);
    VG_ASSERT(grid.ok(), "a checked level");
    WordwheelPlay play;
    play.level = level;
    play.width = grid->width;
    play.height = grid->height;
    play.grid = std::move(grid->cells);
    play.revealed.assign(play.grid.size(), 0);
    play.hinted.assign(play.grid.size(), 0);
    play.found.assign(level.words.size(), 0);
    return play;
}

// Tests in a fixed order: length, level words, then bonus words. A word in both lists therefore
// counts as a level word, and a short guess is turned away even if a list holds it.
GuessOutcome check_guess(WordwheelPlay& play, std::string_view word) {
    const std::string guess = lower_ascii(word);
    if (guess.size() < 3) return outcome::TooShort{};
    for (size_t index = 0; index < play.level.words.size(); ++index) {
        if (play.level.words[index].word != guess) continue;
        // Found words include those completed by crossings or hints, so a word the player never
        // entered can be answered this way.
        if (play.found[index]) return outcome::AlreadyFound{index};
        auto [words, cells] = mark_words_found(play, {index});
        return outcome::Found{std::move(words), std::move(cells)};
    }
    const auto& bonus = play.level.bonus;
    if (std::find(bonus.begin(), bonus.end(), guess) != bonus.end()) {
        const auto& seen = play.bonus_found;
        if (std::find(seen.begin(), seen.end(), guess) != seen.end()) {
            return outcome::BonusAgain{};
        }
        // Stores the lower case form, so "Tea" and "TEA" count as the same bonus word.
        play.bonus_found.push_back(guess);
        return outcome::Bonus{};
    }
    return outcome::NotAWord{};
}

// Bonus words play no part. A level without words is complete from the start.
bool level_complete(const WordwheelPlay& play) {
    return std::all_of(play.found.begin(), play.found.end(), [](uint8_t f) { return f != 0; });
}

// Hints one letter and changes the play: it picks the first cell not yet showing in the shortest
// unfound word, sets its hinted flag and returns it with any words this completed.
std::optional<LetterHint> unfound_words(WordwheelPlay& play) {
    if (level_complete(play)) return std::nullopt;
    std::vector<size_t> order;
    for (size_t index = 0; index < play.found.size(); ++index) {
        if (!play.found[index]) order.push_back(index);
    }
    // The stable sort keeps level order among equal lengths: words 0, 1 and 2 of 5, 3 and 3
    // letters are tried as 1, 2, 0.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return play.level.words[a].word.size() < play.level.words[b].word.size();
    });
    for (const size_t index : order) {
        const PlacedWord& w = play.level.words[index];
        for (size_t k = 0; k < w.word.size(); ++k) {
            const Cell at = letter_cell(w, k);
            const size_t i = cell_index(play, at);
            if (play.revealed[i] || play.hinted[i]) continue;
            play.hinted[i] = 1;
            // The empty list asks only for the scan, since the new letter may complete this word
            // and one crossing it.
            auto [words, cells] = mark_words_found(play, {});
            return LetterHint{std::move(words), std::move(cells), at};
        }
    }
    // Reached when no unfound word has a cell left to hint, for example when the only one has no
    // letters.
    return std::nullopt;
}

// Rebuilds the flags from a saved record on a fresh play. Hints, found words or bonus words that
// do not fit the level refuse the whole record, while a wheel that does not fit is merely
// replaced.
std::optional<std::pair<WordwheelPlay, std::string>> resume_level(const WordwheelLevel& level,
                                                                  const Saved& saved) {
    if (saved.letters != level.letters) return std::nullopt;
    std::string wheel = saved.wheel;
    std::string sorted_wheel = wheel;
    std::string sorted_letters = level.letters;
    std::sort(sorted_wheel.begin(), sorted_wheel.end());
    std::sort(sorted_letters.begin(), sorted_letters.end());
    // The saved wheel may be any arrangement of the level's letters. For "cat", "tca" is kept, but
    // "tcc" gives way to "cat".
    if (sorted_wheel != sorted_letters) wheel = level.letters;

    WordwheelPlay play = start_level(level);
    for (const auto& [column, row] : saved.hinted) {
        // Both bounds are tested separately: a column past the width would otherwise land on a
        // cell of a later row.
        if (column >= play.width || row >= play.height) return std::nullopt;
        const size_t i = cell_index(play, Cell{column, row});
        if (!play.grid[i].has_letter) return std::nullopt;
        play.hinted[i] = 1;
    }
    std::vector<size_t> found;
    for (const auto& text : saved.found) {
        const auto& words = level.words;
        const auto it = std::find_if(words.begin(), words.end(),
                                     [&](const PlacedWord& w) { return w.word == text; });
        if (it == words.end()) return std::nullopt;
        // Only indexes are gathered here. Marking waits until every saved word is recognised and
        // the hints are in place, so crossings see both.
        found.push_back(static_cast<size_t>(it - words.begin()));
    }
    (void)mark_words_found(play, found);
    (void)mark_words_found(play, {});
    for (const auto& text : saved.bonus) {
        if (std::find(level.bonus.begin(), level.bonus.end(), text) == level.bonus.end()) {
            return std::nullopt;
        }
        const auto& seen = play.bonus_found;
        // A bonus word saved twice is taken once.
        if (std::find(seen.begin(), seen.end(), text) == seen.end()) {
            play.bonus_found.push_back(text);
        }
    }
    return std::pair{std::move(play), std::move(wheel)};
}

Saved wordwheel_saved_record(const WordwheelPlay& play, size_t level_index,
                             std::string_view wheel) {
    Saved saved;
    // Records count levels from 1, so index 0 is saved as level 1.
    saved.level = static_cast<uint64_t>(level_index) + 1;
    saved.letters = play.level.letters;
    for (size_t index = 0; index < play.level.words.size(); ++index) {
        if (play.found[index]) saved.found.push_back(play.level.words[index].word);
    }
    // Revealed cells are not saved, because marking the found words again restores them. Hints
    // must be saved, as nothing else tells where they were.
    for (size_t row = 0; row < play.height; ++row) {
        for (size_t column = 0; column < play.width; ++column) {
            if (play.hinted[column + play.width * row]) saved.hinted.emplace_back(column, row);
        }
    }
    saved.bonus = play.bonus_found;
    saved.wheel = std::string(wheel);
    return saved;
}

}  // namespace vg_core::wordwheel
