// Sizing a text leaf for layout: its width for the room it gets (min-content,
// max-content or fitted), its wrapped height and its first baseline.
#pragma once

#include <string_view>

#include "engine/ui/layout.hpp"
#include "engine/ui/text_layout.hpp"

namespace engine::ui {

struct TextStyleMetrics {
    float line_height = 0.0f;  // px per line
    float ascent = 0.0f;
    float descent = 0.0f;
};

// A text's min- and max-content widths, remembered between measurements (negative:
// not known yet). Reset it when the text, font, size or line breaking changes.
struct TextWidthsMemo {
    float min_content = -1.0f;
    float max_content = -1.0f;
};

// `known_width` is NaN when the layout has not fixed it.
[[nodiscard]] MeasureResult measure_text_box(std::string_view text, LineBreak mode,
                                             const TextStyleMetrics& metrics,
                                             const TextWidthFn& width, float known_width,
                                             AvailableSpace available_width,
                                             TextWidthsMemo* memo = nullptr);

}  // namespace engine::ui
