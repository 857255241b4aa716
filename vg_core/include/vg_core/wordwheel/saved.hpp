// The two Wordwheel records that outlive a run: a level in progress and a player's
// place in the level list. The progress store gives them their file forms.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vg_core::wordwheel {

// A level in progress, enough to rebuild it with resume_level.
struct Saved {
    uint64_t level = 0;              // the level number: its index in the list plus 1
    std::string letters;             // the level's wheel letters in stored order
    std::vector<std::string> found;  // found grid words, in word index order
    // Hinted cells as (column, row), row by row from the top, each row from the left.
    std::vector<std::pair<uint64_t, uint64_t>> hinted;
    std::vector<std::string> bonus;  // found bonus words, in the order found
    std::string wheel;               // the wheel letters in their current order

    friend bool operator==(const Saved&, const Saved&) = default;
};

// One player's place in the level list; level indexes count from 0.
struct WordwheelProgress {
    uint64_t current = 0;         // the level index the player is on
    std::set<uint64_t> finished;  // finished level indexes, ascending, each once

    friend bool operator==(const WordwheelProgress&, const WordwheelProgress&) = default;
};

}  // namespace vg_core::wordwheel
