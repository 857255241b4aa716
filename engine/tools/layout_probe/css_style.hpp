// Reading CSS property values (as written in an HTML style attribute) into a Style.
#pragma once

#include <string_view>

#include "engine/ui/style.hpp"
#include "vg_base/result.hpp"

namespace probe {

// Applies one property; unknown properties and unreadable values are errors.
[[nodiscard]] vg::Status apply_css(engine::ui::Style& style, std::string_view property,
                                   std::string_view value);
[[nodiscard]] vg::Result<engine::ui::Val> parse_val(std::string_view value);

}  // namespace probe
