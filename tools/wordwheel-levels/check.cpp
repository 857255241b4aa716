/*
 * Goes through a level list from the raw bytes inward: first its size and lines, then the parsed
 * levels one at a time, then totals and trends across the list. Findings are added as text to one
 * vector and the work goes on, so a single run can name many problems. The whole check ends early
 * in two places, when the text does not parse and when the number of levels is off, because later
 * loops index the levels by fixed positions. check_level judges one level and ends early only when
 * its grid check returns an error instead of a size.
 */
#include "check.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <set>

#include "crossword.hpp"
#include "level_rules.hpp"
#include "vg_core/wordwheel/levels.hpp"

namespace wordwheel_levels {

using vg_core::wordwheel::WordwheelLevel;

namespace {

// Both length bounds are inclusive. The letters are compared with 'a' to 'z' directly, so a
// capital, a hyphen or an accented UTF-8 letter fails.
bool lower_word(const std::string& w) {
    return w.size() >= MIN_WORD && w.size() <= MAX_WORD &&
           std::all_of(w.begin(), w.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// Averages over words, not over levels, so a level with many words weighs more: lengths 5, 3, 3 in
// one level and 6, 4 in another give 21 / 5 = 4.2. Without any words the result is 0, which avoids
// a division by zero.
double mean_grid_length(const std::vector<const WordwheelLevel*>& levels) {
    size_t letters = 0, words = 0;
    for (const auto* l : levels) {
        for (const auto& w : l->words) letters += w.word.size();
        words += l->words.size();
    }
    return words == 0 ? 0 : static_cast<double>(letters) / static_cast<double>(words);
}

// The problems of one level; `given` marks the fixed lines, whose words stand as they
// are even where the word lists would not have them.
void check_level(const WordwheelLevel& level, size_t line, bool given, const WordLists& lists,
                 std::vector<std::string>& problems) {
    auto report = [&](const std::string& what) {
        problems.push_back(fmt::format("line {}: {}", line, what));
    };
    const std::string& letters = level.letters;
    if (letters.size() < 5 || letters.size() > 7 ||
        !std::all_of(letters.begin(), letters.end(), [](char c) { return c >= 'a' && c <= 'z'; })) {
        report(fmt::format("wheel letters \"{}\" are not 5 to 7 lower-case letters", letters));
    }
    if (level.words.size() < 3 || level.words.size() > 9) {
        report(fmt::format("{} grid words, not 3 to 9", level.words.size()));
    }
    if (level.bonus.size() < MIN_BONUS || level.bonus.size() > MAX_BONUS) {
        report(
            fmt::format("{} bonus words, not {} to {}", level.bonus.size(), MIN_BONUS, MAX_BONUS));
    }
    const LetterCounts wheel = letter_counts(letters);
    // Shared by grid and bonus words, so a word that stands once in each list is reported as well,
    // when the bonus words are walked after the grid words.
    std::set<std::string> seen;
    auto check_word = [&](const std::string& w, bool grid) {
        const char* kind = grid ? "grid word" : "bonus word";
        if (!lower_word(w))
            report(fmt::format("{} \"{}\" is not 3 to 7 lower-case letters", kind, w));
        if (!spellable(letter_counts(w), wheel) || w.size() > letters.size()) {
            report(fmt::format("{} {} cannot be spelled from {}", kind, w, letters));
        }
        if (!seen.insert(w).second) report(fmt::format("{} is listed twice", w));
        if (is_blocked(w)) report(fmt::format("{} {} is on the block list", kind, w));
        // Fixed lines are excused only from the word-list tests below; spelling, repeats and the
        // block list apply to them too.
        if (given) return;
        if (is_not_a_word(w)) report(fmt::format("{} {} is not a word for the game", kind, w));
        // Grid words meet a stricter rule than bonus words: they must be in the common list and
        // not be avoided, while a bonus word may come from either list.
        if (grid && (!lists.common.contains(w) || is_grid_avoided(w))) {
            report(fmt::format("grid word {} is not a common word", w));
        }
        if (!grid && !lists.common.contains(w) && !lists.large.contains(w)) {
            report(fmt::format("bonus word {} is in neither word list", w));
        }
    };
    for (const auto& w : level.words) check_word(w.word, true);
    for (const auto& w : level.bonus) check_word(w, false);
    if (!level.words.empty()) {
        // Sorting copies of both strings compares them as collections of letters, repeats
        // included: "lurch" and a wheel of "hcurl" both become "chlru". A word that leaves out a
        // letter gives a different string.
        std::string first = level.words.front().word;
        std::string sorted = letters;
        std::sort(first.begin(), first.end());
        std::sort(sorted.begin(), sorted.end());
        if (first != sorted) {
            report(fmt::format("the first grid word {} does not use every wheel letter",
                               level.words.front().word));
        }
    }
    // The size tests below need a width and height, which exist only on success, so an error ends
    // this level here. What was reported above stays in the list.
    auto grid = vg_core::wordwheel::check_level_grid(level);
    if (!grid) {
        report(grid.error());
        return;
    }
    if (grid->width > MAX_SIDE || grid->height > MAX_SIDE) {
        report(fmt::format("grid of {} x {} is larger than {} x {}", grid->width, grid->height,
                           MAX_SIDE, MAX_SIDE));
    }
    if (grid->width < SMALLEST_WIDTH || grid->height < SMALLEST_HEIGHT) {
        report(fmt::format("grid of {} x {} is smaller than {} x {}", grid->width, grid->height,
                           SMALLEST_WIDTH, SMALLEST_HEIGHT));
    }
    if (!is_clean_crossword(level.words)) {
        report("the grid words are not one connected crossword whose every run is a grid word");
    }
}

}  // namespace

std::vector<std::string> check_levels(std::string_view text, const WordLists& lists) {
    std::vector<std::string> problems;
    auto report = [&](std::string what) { problems.push_back(std::move(what)); };

    // The size must match exactly, so an edit that changes the length is reported until TEXT_BYTES
    // changes with it.
    if (text.size() != TEXT_BYTES) report(fmt::format("{} bytes, not {}", text.size(), TEXT_BYTES));
    if (text.find('\r') != std::string_view::npos) report("the text holds a carriage return");
    if (!text.empty() && text.back() != '\n') report("the last line does not end with a line feed");
    std::vector<std::string_view> lines;
    // A missing final line feed makes find return npos, which min turns into the end of the text.
    // A final line feed adds no empty line: "a\nb\n" gives two lines, while an empty line in the
    // middle is kept and counted.
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    if (lines.size() != COMMENT_LINES + LEVEL_COUNT) {
        report(fmt::format("{} lines, not {}", lines.size(), COMMENT_LINES + LEVEL_COUNT));
    }
    size_t longest = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        longest = std::max(longest, lines[i].size());
        const bool comment = !lines[i].empty() && lines[i][0] == '#';
        // Catches both mistakes with one comparison: a '#' line after the opening block, and a
        // line inside the block that does not start with '#', an empty one included.
        if (comment != (i < COMMENT_LINES)) {
            report(fmt::format("line {}: {}", i + 1,
                               comment ? "a comment after the opening comments"
                                       : "not one of the opening comments"));
        }
    }
    // Comment lines count towards the longest, line feeds do not. A shorter maximum is reported
    // just like a longer one.
    if (longest != LONGEST_LINE) {
        report(fmt::format("the longest line has {} bytes, not {}", longest, LONGEST_LINE));
    }

    auto parsed = vg_core::wordwheel::parse_levels(text);
    if (!parsed) {
        report(parsed.error());
        return problems;
    }
    const auto& levels = *parsed;
    // The loop over WHEEL_BLOCKS further down reads levels by index without a bounds check, so a
    // list of the wrong length must not get past this point.
    if (levels.size() != LEVEL_COUNT) {
        report(fmt::format("{} levels, not {}", levels.size(), LEVEL_COUNT));
        return problems;
    }

    for (const auto& fixed : FIXED_LINES) {
        const size_t line = COMMENT_LINES + fixed.level_index;
        const std::string_view got = line < lines.size() ? lines[line] : std::string_view{};
        // When only the start of a line is fixed, the added space makes the last fixed word end
        // there: a text ending in "curl" does not accept a line that goes on with "curls".
        const bool ok =
            fixed.whole ? got == fixed.text : got.starts_with(std::string(fixed.text) + " ");
        if (!ok) {
            report(fmt::format("line {}: level {} is not {}{}", line + 1, fixed.level_index + 1,
                               fixed.text, fixed.whole ? "" : " …"));
        }
    }

    // Indexed by the number of grid words, 0 to 9. A level with more is left out of the tally, but
    // check_level has already reported it.
    std::array<size_t, 10> by_count{};
    size_t fewest_bonus = SIZE_MAX, most_bonus = 0;
    bool smallest_grid = false;
    for (size_t i = 0; i < levels.size(); ++i) {
        const auto& level = levels[i];
        const size_t line = COMMENT_LINES + i + 1;
        const bool given = std::any_of(FIXED_LINES.begin(), FIXED_LINES.end(),
                                       [&](const FixedLine& f) { return f.level_index == i; });
        check_level(level, line, given, lists, problems);
        // A block covers first up to, but not including, first + count: with first 20 and count 30
        // that is index 20 to 49, or levels 21 to 50 in messages.
        for (const auto& block : WHEEL_BLOCKS) {
            if (i >= block.first && i < block.first + block.count &&
                level.letters.size() != block.letters) {
                report(fmt::format("line {}: {} wheel letters, not {}", line, level.letters.size(),
                                   block.letters));
            }
        }
        if (level.words.size() < by_count.size()) ++by_count[level.words.size()];
        fewest_bonus = std::min(fewest_bonus, level.bonus.size());
        most_bonus = std::max(most_bonus, level.bonus.size());
        const auto [w, h] = vg_core::wordwheel::level_grid_size(level);
        smallest_grid = smallest_grid || (w == SMALLEST_WIDTH && h == SMALLEST_HEIGHT);
    }
    // The tally must match the table entry for entry, so moving one level from 5 to 6 grid words
    // gives two reports, one for each count.
    for (size_t n = 0; n < by_count.size(); ++n) {
        if (by_count[n] != GRID_WORD_LEVELS[n]) {
            report(fmt::format("{} levels have {} grid words, not {}", by_count[n], n,
                               GRID_WORD_LEVELS[n]));
        }
    }
    // Staying within the limits is not enough: some level must have exactly MIN_BONUS bonus words
    // and some level exactly MAX_BONUS.
    if (fewest_bonus != MIN_BONUS || most_bonus != MAX_BONUS) {
        report(fmt::format("bonus words run from {} to {} a level, not {} to {}", fewest_bonus,
                           most_bonus, MIN_BONUS, MAX_BONUS));
    }
    if (!smallest_grid) {
        report(fmt::format("no level has the smallest grid, {} x {}", SMALLEST_WIDTH,
                           SMALLEST_HEIGHT));
    }

    // Difficulty rises: within a wheel size no level has fewer grid words than the one
    // before it (the first level of a wheel size may start lower), and each wheel size
    // has longer grid words on average than the one before.
    double previous_mean = 0;
    for (const auto& block : WHEEL_BLOCKS) {
        std::vector<const WordwheelLevel*> members;
        for (size_t i = block.first; i < block.first + block.count; ++i) {
            members.push_back(&levels[i]);
            // Grid word counts of 4, 5, 5, 6 pass, and 5 followed by 4 is reported. The first
            // level of a block is not compared, so the count may drop where the wheel grows.
            if (i > block.first && levels[i].words.size() < levels[i - 1].words.size()) {
                report(fmt::format("line {}: {} grid words after {} in the level before",
                                   COMMENT_LINES + i + 1, levels[i].words.size(),
                                   levels[i - 1].words.size()));
            }
        }
        const double mean = mean_grid_length(members);
        // An equal mean is reported too. As the first block is compared with 0, it fails only if
        // it has no letters in its grid words.
        if (mean <= previous_mean) {
            report(fmt::format("levels {} to {} have shorter grid words than the levels before",
                               block.first + 1, block.first + block.count));
        }
        // Set even after a report, so the next block is measured against its direct neighbour and
        // not against the highest mean so far.
        previous_mean = mean;
    }
    return problems;
}

}  // namespace wordwheel_levels
