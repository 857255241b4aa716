// The picker's who's-playing panel, which the family screens find and fill.
#pragma once

#include <cstdint>

namespace vorrel_games {

struct WhoRow {
    // The family status generation the row's children were last built from; 0 = never.
    uint64_t shown_generation = 0;
};

}  // namespace vorrel_games
