// Lays grid words out as a small connected crossword: every word crosses another, and
// every run of two or more letters, across or down, is one of the placed words.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "vg_core/random.hpp"
#include "vg_core/wordwheel/levels.hpp"

namespace wordwheel_levels {

inline constexpr int MAX_GRID_SIDE = 10;

struct Candidate {
    std::string text;
    double preference = 0;  // higher is placed sooner
};

struct LayoutGoal {
    size_t word_count = 0;
    double compactness = 1;  // weight of a small grid against the words' preferences
    int tries = 24;
};

struct Layout {
    std::vector<vg_core::wordwheel::PlacedWord> words;  // the first word first
    double score = 0;
    size_t width = 0;
    size_t height = 0;
};

// Places `first` across and crosses candidates onto it until the goal's count is met;
// empty words when no layout of that many words was found.
[[nodiscard]] Layout build_layout(const std::string& first, const std::vector<Candidate>& pool,
                                  const LayoutGoal& goal, vg_core::SplitMix64& rng);

// True when the placed words form one connected crossword whose every run of two or
// more letters is a placed word (the words must pass the grid check).
[[nodiscard]] bool is_clean_crossword(const std::vector<vg_core::wordwheel::PlacedWord>& words);

}  // namespace wordwheel_levels
