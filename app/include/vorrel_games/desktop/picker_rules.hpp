// The picker grid's column rule: one column per 340 logical px of window width, 2 to 6.
#pragma once

#include <cmath>
#include <cstdint>

namespace vorrel_games::desktop {

[[nodiscard]] inline uint16_t picker_columns(double logical_width) {
    const double n = std::round(logical_width / 340.0);  // halves away from zero
    if (n < 3) return 2;
    if (n > 6) return 6;
    return static_cast<uint16_t>(n);
}

}  // namespace vorrel_games::desktop
