/*
 * Grows a crossword word by word from a first word near the middle of an oversized board, and
 * separately tests whether a set of placed words forms a proper crossword. build_layout makes
 * several attempts; in each it lists the legal crossings of unused candidates with words already
 * down, scores them with some chance, places the best and repeats. The highest-scoring complete
 * attempt is returned. Apart from the first word, a word goes to place only after crossings_at has
 * accepted its position. is_clean_crossword works from the words alone and shares no state with
 * the builder.
 */
#include "crossword.hpp"

#include <algorithm>
#include <array>
#include <map>
#include <set>

#include "vg_base/panic.hpp"

namespace wordwheel_levels {

using vg_core::wordwheel::PlacedWord;
using vg_core::wordwheel::WordDirection;

namespace {

// A board large enough that a grid of at most MAX_GRID_SIDE cells a side, grown from
// the middle, never reaches its edge.
constexpr int BOARD = 4 * MAX_GRID_SIDE;
// With a MAX_GRID_SIDE of 10 the board is 40 wide and words start at 15. A grid of at most 10
// columns that includes column 15 stays within 6 to 24, so the neighbouring cells looked at, 5 to
// 25, are on the board too.
constexpr int ORIGIN = 2 * MAX_GRID_SIDE - MAX_GRID_SIDE / 2;

struct Board {
    std::array<std::array<char, BOARD>, BOARD> letter{};
    std::array<std::array<uint8_t, BOARD>, BOARD> dirs{};  // bit 1 across, bit 2 down
    // The box starts inside out, so the first letter placed sets all four edges.
    int min_x = BOARD, max_x = -1, min_y = BOARD, max_y = -1;

    [[nodiscard]] char at(int x, int y) const {
        VG_ASSERT(x >= 0 && x < BOARD && y >= 0 && y < BOARD, "cell ({}, {}) off the board", x, y);
        return letter[static_cast<size_t>(y)][static_cast<size_t>(x)];
    }
};

struct Placed {
    size_t candidate;  // index in the pool, or SIZE_MAX for the first word
    std::string text;
    int x, y;
    bool across;
};

constexpr uint8_t dir_bit(bool across) {
    return across ? 1 : 2;
}

// Crossings of a word placed at (x, y), or -1 when it cannot go there.
int crossings_at(const Board& b, const std::string& text, int x, int y, bool across) {
    // (dx, dy) steps along the word; swapped, (dy, dx) steps sideways from it, which is how the
    // neighbours are found below.
    const int dx = across ? 1 : 0;
    const int dy = across ? 0 : 1;
    const int len = static_cast<int>(text.size());
    // The cells just before and after the word must be empty, or the letters would run on: "curl"
    // placed right before an "s" would read as "curls".
    if (b.at(x - dx, y - dy) != 0 || b.at(x + len * dx, y + len * dy) != 0) return -1;
    int crossings = 0;
    for (int k = 0; k < len; ++k) {
        const int cx = x + k * dx;
        const int cy = y + k * dy;
        const char here = b.at(cx, cy);
        // A filled cell must hold the same letter and have no word in this direction yet, so words
        // cross but never overlap lengthwise. An empty cell must have no letter on either side, or
        // the new letter would form a sideways run that nobody placed.
        if (here != 0) {
            if (here != text[static_cast<size_t>(k)] || (b.dirs[cy][cx] & dir_bit(across)) != 0) {
                return -1;
            }
            ++crossings;
        } else if (b.at(cx - dy, cy - dx) != 0 || b.at(cx + dy, cy + dx) != 0) {
            return -1;
        }
    }
    return crossings;
}

// Checks nothing itself. At a crossing the letter is written again unchanged and the direction bit
// is added to the one already there, giving 3.
void place(Board& b, const std::string& text, int x, int y, bool across) {
    for (size_t k = 0; k < text.size(); ++k) {
        const int cx = x + (across ? static_cast<int>(k) : 0);
        const int cy = y + (across ? 0 : static_cast<int>(k));
        b.letter[cy][cx] = text[k];
        b.dirs[cy][cx] |= dir_bit(across);
        b.min_x = std::min(b.min_x, cx);
        b.max_x = std::max(b.max_x, cx);
        b.min_y = std::min(b.min_y, cy);
        b.max_y = std::max(b.max_y, cy);
    }
}

double unit(vg_core::SplitMix64& rng) {
    // Dropping 11 of 64 bits leaves 53, as many as a double holds exactly, so the result is at
    // least 0 and always below 1.
    return static_cast<double>(vg_core::next_u64(rng) >> 11) * 0x1.0p-53;
}

// One legal position for one candidate. The same candidate can appear in many options, at
// different crossings.
struct Option {
    size_t candidate;
    int x, y;
    bool across;
    double score;
};

}  // namespace

// If no attempt reaches word_count, or tries is zero or less, a default-constructed Layout comes
// back. The attempts draw from the same rng one after another, so they differ, while the same
// starting state and input repeat the result.
Layout build_layout(const std::string& first, const std::vector<Candidate>& pool,
                    const LayoutGoal& goal, vg_core::SplitMix64& rng) {
    Layout best;
    bool have_best = false;
    for (int attempt = 0; attempt < goal.tries; ++attempt) {
        Board board;
        std::vector<Placed> placed{{SIZE_MAX, first, ORIGIN, ORIGIN, true}};
        place(board, first, ORIGIN, ORIGIN, true);
        std::vector<bool> used(pool.size(), false);
        double preference = 0;
        while (placed.size() < goal.word_count) {
            std::vector<Option> options;
            // Taken before each pick, so that an option is charged only for the area it adds.
            const int old_area = (board.max_x - board.min_x + 1) * (board.max_y - board.min_y + 1);
            for (size_t c = 0; c < pool.size(); ++c) {
                if (used[c]) continue;
                const std::string& text = pool[c].text;
                for (const Placed& p : placed) {
                    for (size_t i = 0; i < p.text.size(); ++i) {
                        for (size_t j = 0; j < text.size(); ++j) {
                            if (p.text[i] != text[j]) continue;
                            // A new word always runs at right angles to the one it crosses. Say
                            // "lurch" runs across from (15, 15) and "curl" meets it at the u: i =
                            // 1 and j = 1 give the shared cell (16, 15), and stepping back one
                            // letter starts "curl" at (16, 14), going down.
                            const bool across = !p.across;
                            const int cx = p.x + (p.across ? static_cast<int>(i) : 0);
                            const int cy = p.y + (p.across ? 0 : static_cast<int>(i));
                            const int x = cx - (across ? static_cast<int>(j) : 0);
                            const int y = cy - (across ? 0 : static_cast<int>(j));
                            // The size check comes first: it also keeps every cell
                            // the placement looks at inside the board.
                            const int len = static_cast<int>(text.size());
                            const int min_x = std::min(board.min_x, x);
                            const int max_x = std::max(board.max_x, x + (across ? len - 1 : 0));
                            const int min_y = std::min(board.min_y, y);
                            const int max_y = std::max(board.max_y, y + (across ? 0 : len - 1));
                            const int w = max_x - min_x + 1;
                            const int h = max_y - min_y + 1;
                            if (w > MAX_GRID_SIDE || h > MAX_GRID_SIDE) continue;
                            const int crossings = crossings_at(board, text, x, y, across);
                            // Drops both -1, an illegal position, and 0, a word that would stand
                            // apart from the rest.
                            if (crossings < 1) continue;
                            // Crossings beyond the first earn 0.4 each, and chance adds up to 1.5.
                            // In the "lurch" and "curl" case the box grows from 5 x 1 to 5 x 4, so
                            // 15 new cells cost 1.5 times compactness. A word that crosses two
                            // placed words is found once from each, and each find draws its own
                            // chance.
                            const double score = pool[c].preference + 0.4 * (crossings - 1) -
                                                 goal.compactness * (w * h - old_area) / 10.0 +
                                                 1.5 * unit(rng);
                            options.push_back({c, x, y, across, score});
                        }
                    }
                }
            }
            // Nothing fits any more, so the attempt ends short and is thrown away by the size test
            // after the loop.
            if (options.empty()) break;
            const Option& pick = *std::max_element(
                options.begin(), options.end(),
                [](const Option& a, const Option& b) { return a.score < b.score; });
            used[pick.candidate] = true;
            // A word and its plural in one grid reads as a repeat.
            for (size_t c = 0; c < pool.size(); ++c) {
                const std::string& t = pool[c].text;
                const std::string& picked = pool[pick.candidate].text;
                if (t == picked + "s" || picked == t + "s" || t == picked + "es" ||
                    picked == t + "es") {
                    used[c] = true;
                }
            }
            place(board, pool[pick.candidate].text, pick.x, pick.y, pick.across);
            placed.push_back(
                {pick.candidate, pool[pick.candidate].text, pick.x, pick.y, pick.across});
            preference += pool[pick.candidate].preference;
        }
        // Only complete attempts compete; a shorter layout is not kept as a fallback.
        if (placed.size() != goal.word_count) continue;
        const int w = board.max_x - board.min_x + 1;
        const int h = board.max_y - board.min_y + 1;
        // Judges the finished grid by word preference and total area alone; the chance and
        // crossing bonuses only steered the picks.
        const double score = preference - goal.compactness * w * h / 10.0;
        // have_best is needed because a score can be negative, so no starting value would do. On a
        // tie the earlier attempt stays.
        if (have_best && score <= best.score) continue;
        have_best = true;
        best.score = score;
        best.width = static_cast<size_t>(w);
        best.height = static_cast<size_t>(h);
        best.words.clear();
        for (const Placed& p : placed) {
            // Shifts the layout so that its box starts at (0, 0): with "lurch" at (15, 15) and
            // "curl" at (16, 14), they become (0, 1) and (1, 0).
            best.words.push_back({p.text, static_cast<size_t>(p.x - board.min_x),
                                  static_cast<size_t>(p.y - board.min_y),
                                  p.across ? WordDirection::Across : WordDirection::Down});
        }
    }
    return best;
}

bool is_clean_crossword(const std::vector<PlacedWord>& words) {
    if (words.empty()) return false;
    std::map<std::pair<size_t, size_t>, char> cells;
    // Lists the words that cover each cell, which the connection test at the end uses to step from
    // word to word.
    std::map<std::pair<size_t, size_t>, std::vector<size_t>> owners;
    for (size_t i = 0; i < words.size(); ++i) {
        for (size_t k = 0; k < words[i].word.size(); ++k) {
            const auto at = vg_core::wordwheel::letter_cell(words[i], k);
            cells[{at.column, at.row}] = words[i].word[k];
            owners[{at.column, at.row}].push_back(i);
        }
    }
    // Every maximal run of two or more letters must be exactly one placed word.
    std::set<std::tuple<size_t, size_t, size_t, bool>> runs;
    for (const auto& [cell, letter] : cells) {
        (void)letter;
        const auto [x, y] = cell;
        for (const bool across : {true, false}) {
            // A run is counted only from its first cell. The test for 0 comes first because x and
            // y are unsigned and 0 - 1 would wrap round.
            const bool starts = across ? (x == 0 || !cells.contains({x - 1, y}))
                                       : (y == 0 || !cells.contains({x, y - 1}));
            if (!starts) continue;
            size_t len = 1;
            while (cells.contains(across ? std::pair{x + len, y} : std::pair{x, y + len})) ++len;
            // A lone letter is no run in that direction; this is normal for a cell that only one
            // word covers.
            if (len >= 2) runs.insert({x, y, len, across});
        }
    }
    std::set<std::tuple<size_t, size_t, size_t, bool>> placed;
    for (const auto& w : words) {
        placed.insert({w.column, w.row, w.word.size(), w.direction == WordDirection::Across});
    }
    // The sets differ when touching words form an extra or longer run, or when a placed word is
    // not a full run. A word placed twice at the same spot merges in the set, so the sizes are
    // compared as well.
    if (runs != placed || placed.size() != words.size()) return false;
    // Connected: every word reaches the first through shared cells.
    std::vector<bool> reached(words.size(), false);
    std::vector<size_t> stack{0};
    reached[0] = true;
    // Follows shared cells outward from word 0. Marking a word before it is pushed keeps it from
    // being visited twice, so the loop ends even where words cross in a ring.
    while (!stack.empty()) {
        const size_t i = stack.back();
        stack.pop_back();
        for (size_t k = 0; k < words[i].word.size(); ++k) {
            const auto at = vg_core::wordwheel::letter_cell(words[i], k);
            for (const size_t j : owners[{at.column, at.row}]) {
                if (!reached[j]) {
                    reached[j] = true;
                    stack.push_back(j);
                }
            }
        }
    }
    return std::all_of(reached.begin(), reached.end(), [](bool r) { return r; });
}

}  // namespace wordwheel_levels
