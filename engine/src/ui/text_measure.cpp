// Text leaves: shrink-to-fit width, then as many lines as wrapping at that width gives.
#include "engine/ui/text_measure.hpp"

#include <algorithm>
#include <cmath>

namespace engine::ui {

MeasureResult measure_text_box(std::string_view text, LineBreak mode,
                               const TextStyleMetrics& metrics, const TextWidthFn& width,
                               float known_width, AvailableSpace available_width,
                               TextWidthsMemo* memo) {
    TextWidthsMemo local;
    TextWidthsMemo& m = memo ? *memo : local;
    // Browsers hold lengths in 1/64 px: a text's own widths round up to that unit (the
    // glyphs fit), its line height down.
    const auto ceil64 = [](float v) { return std::ceil(v * 64.0f) / 64.0f; };
    const float line_height = std::floor(metrics.line_height * 64.0f) / 64.0f;
    auto maxc = [&] {
        if (m.max_content < 0) m.max_content = ceil64(max_content_width(text, width));
        return m.max_content;
    };
    auto minc = [&] {
        if (m.min_content < 0) m.min_content = ceil64(min_content_width(text, mode, width));
        return m.min_content;
    };
    float box_w = known_width;
    if (std::isnan(box_w)) {
        if (available_width.kind == AvailableSpace::Kind::MaxContent) {
            box_w = maxc();
        } else if (available_width.kind == AvailableSpace::Kind::MinContent) {
            box_w = minc();
        } else {
            box_w = std::min(maxc(), std::max(minc(), available_width.value));
        }
    }
    // A text without line breaks that fits on one line needs no line breaking.
    const bool one_line = text.find('\n') == std::string_view::npos && box_w + 0.01f >= maxc();
    const size_t lines = one_line ? 1 : break_lines(text, box_w, mode, width).size();
    MeasureResult r;
    r.width = box_w;
    r.height = static_cast<float>(lines) * line_height;
    // Browsers round the font's ascent and descent to whole pixels and floor the leading
    // above the text; doing the same keeps baselines where theirs are.
    const float ascent = std::round(metrics.ascent);
    const float descent = std::round(metrics.descent);
    const float half_leading = std::floor((line_height - (ascent + descent)) / 2);
    r.first_baseline = half_leading + ascent;
    return r;
}

}  // namespace engine::ui
