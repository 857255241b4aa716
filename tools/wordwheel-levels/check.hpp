// Holds a Wordwheel level list to the rules of the built-in list and says, line by
// line, what breaks them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "word_lists.hpp"

namespace wordwheel_levels {

// One text per problem, most starting with "line N: "; empty when the list passes.
[[nodiscard]] std::vector<std::string> check_levels(std::string_view text, const WordLists& lists);

}  // namespace wordwheel_levels
