// Builds the built-in Wordwheel level list from the word lists: deterministic, so the
// same lists always give the same text.
#pragma once

#include <string>

#include "vg_base/result.hpp"
#include "word_lists.hpp"

namespace wordwheel_levels {

// The whole list as it is stored: the comment lines, then one level a line.
[[nodiscard]] vg::Result<std::string> generate_levels(const WordLists& lists);

}  // namespace wordwheel_levels
