/*
 * Builds a sorted vocabulary from two dictionary files and decides whether one set of letters can
 * spell a word. Loading filters each file by word shape into a set, merges the two sets, drops
 * refused words and attaches letter counts to the rest. The spelling test then works on those
 * counts alone, without the text.
 */
#include "word_lists.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>

namespace wordwheel_levels {
namespace {

bool plain_word(std::string_view w) {
    if (w.size() < 3 || w.size() > 7) return false;
    return std::all_of(w.begin(), w.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

vg::Result<std::unordered_set<std::string>> read_list(std::string_view path) {
    std::ifstream in{std::string(path)};
    if (!in) return vg::error(fmt::format("cannot read the word list {}", path));
    std::unordered_set<std::string> words;
    std::string line;
    while (std::getline(in, line)) {
        // A file with CRLF line ends leaves '\r' on each line, and plain_word would then refuse
        // every word.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (plain_word(line)) words.insert(line);
    }
    return words;
}

}  // namespace

LetterCounts letter_counts(std::string_view word) {
    LetterCounts c;
    for (const char ch : word) {
        if (ch < 'a' || ch > 'z') continue;
        const int i = ch - 'a';
        ++c.n[i];
        c.mask |= 1u << i;
    }
    return c;
}

bool spellable(const LetterCounts& word, const LetterCounts& wheel) {
    // A letter the wheel lacks altogether ends the test here. Repeats need the counts: "noon"
    // against "one" passes the masks, then fails at 'n' with 2 > 1.
    if ((word.mask & ~wheel.mask) != 0) return false;
    for (int i = 0; i < 26; ++i) {
        if (word.n[i] > wheel.n[i]) return false;
    }
    return true;
}

vg::Result<WordLists> load_word_lists(std::string_view common_path, std::string_view large_path) {
    auto common = read_list(common_path);
    if (!common) return vg::error(common.error());
    auto large = read_list(large_path);
    if (!large) return vg::error(large.error());
    WordLists lists;
    lists.common = std::move(*common);
    lists.large = std::move(*large);
    std::vector<std::string> all(lists.large.begin(), lists.large.end());
    for (const auto& w : lists.common) {
        // Words in both lists are already in `all`, so this keeps each text unique.
        if (!lists.large.contains(w)) all.push_back(w);
    }
    std::sort(all.begin(), all.end());
    for (auto& text : all) {
        if (is_blocked(text) || is_not_a_word(text)) continue;
        Word w;
        w.letters = letter_counts(text);
        // Both lookups read `text`, so they must come before the move below.
        w.grid_fit = lists.common.contains(text) && !is_grid_avoided(text);
        w.text = std::move(text);
        lists.words.push_back(std::move(w));
    }
    return lists;
}

}  // namespace wordwheel_levels
